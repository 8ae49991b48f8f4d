// ExcelServer: one running "Excel" of the double (journal, faults, version, quit, what is alive), the
// process-wide list of servers, and the class factory registration that starts them.
#include <algorithm>
#include <cstdio>

#include "Nodes.h"
#include "Workbook.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelIds.h"

namespace officecomp::office::excel {

namespace {

// Runs the lifetime of simulated Excel instances inside one process. Creating the registered class
// calls Start, which lists the new server by weak reference in the process-wide registry and hands
// back its application object. While a server runs, planned faults are matched against member
// calls, and live objects are tracked through Register and Unregister so that counts and leftovers
// can be reported. Quitting first offers each open workbook's before-close event to the sinks; if
// none cancels, MarkQuit kills the node tree and detaches the sinks.
struct Registry {
  // Weak, so being listed does not keep a server alive. Expired entries are swept by Start and
  // skipped by Servers().
  std::vector<std::weak_ptr<ExcelServer>> Servers;
  int NextId = 1;
  // Held here rather than in a server, so it can still be read after that server is gone.
  std::u16string VersionLastRead;
};

// A function-local static is built on first use, so code running during static initialisation can
// reach it too.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

} // namespace

// ---- ExcelServer -----------------------------------------------------------------------------------------

ExcelServer::ExcelServer(int id, std::u16string_view version)
    : FId(id), FApp(std::make_shared<server::AppNode>()) {
  // Goes through SetVersion so that the text and the major number derived from it start out in
  // step.
  SetVersion(version);
}

ExcelServer::~ExcelServer() = default;

// The caller receives the owning reference; if nobody keeps it, the server ends and its registry
// entry expires.
std::shared_ptr<ExcelServer> ExcelServer::Start(std::u16string_view version) {
  Registry& r = TheRegistry();
  // The counter only moves forward, so an id in a message is not reused after its server has gone.
  std::shared_ptr<ExcelServer> s(new ExcelServer(r.NextId++, version));
  std::erase_if(r.Servers, [](const std::weak_ptr<ExcelServer>& w) { return w.expired(); });
  r.Servers.push_back(s);
  return s;
}

// FVersion and FMajorVersion must change together: the major number decides the grid size of
// workbooks made later.
void ExcelServer::SetVersion(std::u16string_view version) {
  FVersion = version;
  FMajorVersion = MajorVersionOf(version);
}

// Throws a C++ exception instead of returning an HRESULT.
void ExcelServer::CheckRunning() const {
  if (FQuit) throw EExcelDoubleError("Excel " + std::to_string(FId) + " has quit");
}

ComPtr<Excel::_Application> ExcelServer::Application() {
  return FApp->FaceAs<Excel::_Application>(*this);
}

// Accepts a plan only if some call could match it: the plan must be consistent, its member must
// exist, and the member must be callable in the planned way. A refused plan throws and leaves
// FFaults unchanged.
void ExcelServer::PlanFault(PlannedFault fault) {
  // A fault that could never happen would test nothing: refuse it now.
  if (std::string flaw = PlannedFaultFlaw(fault); !flaw.empty())
    throw EExcelDoubleError("the planned fault " + PlannedFaultName(fault) + " would never happen: " + flaw);
  const std::u16string member = StringToWide(fault.Member);
  // This name is accepted without a look in the interface tables, and with any kind of call.
  bool known = WideSameText(member, u"FindConnectionPoint");
  bool callable = known; // with the kind of call planned
  // Called for one interface after another; the flags are only ever raised, so one interface that
  // fits is enough. A planned Put passes if the member is read-only on one interface but writable
  // on another.
  auto consider = [&](const server::InterfaceInfo& info) {
    const server::MemberInfo* m = info.Find(member);
    if (!m) return;
    known = true;
    if (!fault.Kind) {
      callable = true;
    } else if (m->Kind == server::MemberKind::Property) {
      callable = callable || *fault.Kind == CallKind::Get || (*fault.Kind == CallKind::Put && m->Writable);
    } else {
      callable = callable || *fault.Kind == CallKind::Method;
    }
  };
  // Only Application is tied to its own interface. For another object name, or the * wildcard, a
  // member found on any interface is enough.
  if (fault.Object == "Application") {
    consider(server::Interface(server::Iface::_Application));
  } else {
    for (const auto& info : server::Interfaces())
      consider(info);
  }
  if (!known) {
    throw EExcelDoubleError("the Excel double has no member " +
                            (fault.Object == "*" ? std::string() : fault.Object + ".") + fault.Member +
                            " to fail: the planned fault would never happen");
  }
  if (!callable) {
    throw EExcelDoubleError("the planned fault " + PlannedFaultName(fault) +
                            " would never happen: " + fault.Member + " is never called so");
  }
  // The count starts at 0, so calls made before the plan do not count towards FromCall.
  FFaults.push_back(FaultState{std::move(fault), 0});
}

// A fault counts as unhit while fewer matching calls than FromCall have come. One planned for the
// third call and matched twice is listed with "2 matching call(s)".
std::vector<std::string> ExcelServer::UnhitFaults() const {
  std::vector<std::string> out;
  for (const auto& f : FFaults)
    if (f.Seen < f.Plan.FromCall)
      out.push_back(PlannedFaultName(f.Plan) + ": " + std::to_string(f.Seen) + " matching call(s)");
  return out;
}

// Matches any kind of call, since no kind is given, and fails only call number nth: with nth 2,
// calls 1 and 3 go through.
void ExcelServer::FailOnce(std::string object, std::string member, HRESULT code, std::string description,
                           int nth) {
  PlanFault(PlannedFault{std::move(object), std::move(member), std::nullopt, code, std::move(description),
                         nth, true});
}

// Like FailOnce, but call nth and all later matching calls fail until ClearFaults.
void ExcelServer::FailFrom(std::string object, std::string member, HRESULT code, std::string description,
                           int nth) {
  PlanFault(PlannedFault{std::move(object), std::move(member), std::nullopt, code, std::move(description),
                         nth, false});
}

void ExcelServer::ClearFaults() noexcept {
  FFaults.clear();
}

// Reports whether this call must fail and, if so, copies the plan into hit; otherwise hit is left
// untouched. Calling it changes the counters, so it must run once per real call.
bool ExcelServer::MatchFault(const std::string& object, std::string_view member, CallKind kind,
                             PlannedFault& hit) {
  bool failed = false;
  for (auto& f : FFaults) {
    if (f.Plan.Object != "*" && f.Plan.Object != object) continue;
    if (!WideSameText(StringToWide(f.Plan.Member), StringToWide(member))) continue;
    if (f.Plan.Kind && *f.Plan.Kind != kind) continue;
    // Counted even when an earlier plan already fails this call, so each plan's count covers all
    // its matching calls.
    ++f.Seen;
    const bool now = f.Plan.Once ? f.Seen == f.Plan.FromCall : f.Seen >= f.Plan.FromCall;
    // The plan made first wins. With FailOnce at nth 2 followed by FailFrom at nth 1, call 1 fails
    // by the second plan and call 2 by the first.
    if (now && !failed) {
      hit = f.Plan;
      failed = true;
    }
  }
  return failed;
}

// The list holds raw pointers, so an object must be unregistered before it is destroyed.
void ExcelServer::Register(server::ObjectCore* object) {
  FLive.push_back(object);
}

void ExcelServer::Unregister(server::ObjectCore* object) noexcept {
  std::erase(FLive, object);
}

// Safe to repeat: the second call returns at once. The nodes are killed before the sinks are
// released, so code run by a released sink already meets dead nodes.
void ExcelServer::MarkQuit() {
  if (FQuit) return;
  // Set before any sink is released, so a quit requested from there returns at once and
  // CheckRunning throws.
  FQuit = true;
  FApp->Kill();
  // The process is gone: its connections let go of their sinks.
  std::vector<server::ObjectCore*> live = FLive;
  // Walks a copy, because releasing a sink can destroy objects, and those take themselves out of
  // FLive.
  for (server::ObjectCore* o : live) {
    if (std::find(FLive.begin(), FLive.end(), o) == FLive.end()) continue; // gone with an earlier sink
    ComPtr<IDispatch> keep(o->Dispatch()); // a sink may hold the last reference to its own source
    for (const auto& p : o->Points().Points())
      p->UnadviseAll();
  }
}

// Returns true only when a sink cancelled. False covers both a completed quit and a call that had
// nothing to do.
bool ExcelServer::RequestQuit(bool) {
  // A quit asked for by a sink while the before-close events of a quit run joins that quit.
  if (FQuit || FQuitting) return false;
  const auto keep = shared_from_this(); // the last object may go with the sinks
  FQuitting = true;
  // Clears the flag on every way out, exceptions included. It is declared after keep and so
  // destroyed before it, while the server that owns the flag still exists.
  struct Done {
    bool& Flag;
    ~Done() { Flag = false; }
  } done{FQuitting};
  // A copy, since a sink may open or close workbooks during the loop; a book closed that way is
  // skipped by the Alive check.
  std::vector<std::shared_ptr<server::WorkbookNode>> books = FApp->Workbooks;
  for (const auto& b : books) {
    if (!b->Alive) continue;
    if (server::RaiseBeforeClose(*this, b)) return true; // a sink cancelled: Excel keeps running
  }
  // Nothing is killed until all books have been asked, so a cancel from the third book leaves the
  // first two open.
  MarkQuit();
  return false;
}

// Unlike RequestQuit, this throws if the server has already quit.
bool ExcelServer::Quit() {
  CheckRunning();
  return RequestQuit(true);
}

std::vector<LiveObject> ExcelServer::LiveObjects() const {
  std::vector<LiveObject> out;
  out.reserve(FLive.size());
  for (server::ObjectCore* o : FLive)
    out.push_back(LiveObject{o->Kind(), o->Path(), o->References(), o->Points().SinkCount()});
  return out;
}

std::size_t ExcelServer::ObjectCount() const noexcept {
  return FLive.size();
}

std::size_t ExcelServer::ObjectCount(std::string_view kind) const {
  return static_cast<std::size_t>(
      std::count_if(FLive.begin(), FLive.end(), [&](server::ObjectCore* o) { return o->Kind() == kind; }));
}

std::size_t ExcelServer::SinkCount() const noexcept {
  std::size_t n = 0;
  for (server::ObjectCore* o : FLive)
    n += o->Points().SinkCount();
  return n;
}

// Gives one line for each live object, and an empty string when there is none.
std::string ExcelServer::LeftOvers() const {
  std::string out;
  for (const auto& o : LiveObjects()) {
    out += "Excel " + std::to_string(FId) + ": " + o.Kind + " " + o.Path + " (refs " +
           std::to_string(o.References) + ", sinks " + std::to_string(o.Sinks) + ")\n";
  }
  return out;
}

// ---- Process-wide --------------------------------------------------------------------------------------

std::vector<std::shared_ptr<ExcelServer>> ExcelDouble::Servers() {
  std::vector<std::shared_ptr<ExcelServer>> out;
  // The locked pointers keep these servers alive for as long as the caller holds the result. The
  // order is the order of starting, since Start appends.
  for (const auto& w : TheRegistry().Servers)
    if (auto s = w.lock()) out.push_back(std::move(s));
  return out;
}

// The most recently started server that is still alive, or null when there is none.
std::shared_ptr<ExcelServer> ExcelDouble::LastServer() {
  auto all = Servers();
  return all.empty() ? nullptr : all.back();
}

std::size_t ExcelDouble::ObjectCount() {
  std::size_t n = 0;
  for (const auto& s : Servers())
    n += s->ObjectCount();
  return n;
}

std::size_t ExcelDouble::SinkCount() {
  std::size_t n = 0;
  for (const auto& s : Servers())
    n += s->SinkCount();
  return n;
}

std::string ExcelDouble::LeftOvers() {
  std::string out;
  for (const auto& s : Servers())
    out += s->LeftOvers();
  return out;
}

std::u16string ExcelDouble::VersionLastRead() {
  return TheRegistry().VersionLastRead;
}

void ExcelDouble::NoteVersionRead(std::u16string_view version) {
  TheRegistry().VersionLastRead = version;
}

ExcelDoubleRegistration::ExcelDoubleRegistration(ExcelDoubleOptions options)
    : FOptions(std::make_shared<ExcelDoubleOptions>(std::move(options))) {
  // The factory holds the options weakly, so a factory that outlives the registration cannot start
  // servers with options nobody owns any more.
  std::weak_ptr<ExcelDoubleOptions> weak = FOptions;
  FRegistration =
      ClassRegistration(Excel::CLASS_ExcelApplication, MakeClassFactory([weak]() -> ComPtr<IUnknown> {
                          auto opts = weak.lock();
                          if (!opts) throw EOleSysError(CO_E_SERVER_EXEC_FAILURE);
                          auto s = ExcelServer::Start(opts->Version);
                          // Runs before the client gets the application object, so faults planned
                          // here are in place for its first call.
                          if (opts->OnCreate) opts->OnCreate(*s);
                          // The local owning reference ends here and the registry has only a weak
                          // one, so the server then lives through whoever else shares it.
                          return s->Application().As<IUnknown>();
                        }));
  RegisterProgID(u"Excel.Application", Excel::CLASS_ExcelApplication); // the portable runtime's table
}

ExcelDoubleRegistration RegisterExcelDouble(ExcelDoubleOptions options) {
  return ExcelDoubleRegistration(std::move(options));
}

} // namespace officecomp::office::excel
