// The Word double's servers: starting one per creation, the journal's faults, the version, the user's
// actions raising Word's events, quitting, and the census of live objects.
#include "Objects.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/WordIds.h"

#include <algorithm>

namespace officecomp::office::word {

using server::Iface;
using server::MakeObject;
using server::WordObject;

namespace {

// Keeps the running WordServers and lets a caller play the user of each one. A server tracks its
// COM objects as raw pointers in FLive, which Register fills and Unregister empties, and finds an
// event's receivers by walking that list. Events that can be cancelled are fired before the model
// change they announce, and the server's state is read again afterwards, because a sink may close
// the document or quit Word meanwhile. EndServer sets FQuit, after which CheckRunning refuses the
// user's actions. Objects own their server through a shared pointer, while this registry only
// watches it.
struct Registry {
  // Weak, so that being listed doesn't keep a server alive; entries of dead servers stay until the
  // next Start sweeps them out.
  std::vector<std::weak_ptr<WordServer>> Servers;
  // Only ever counts up, so the number in a message or leftover report belongs to one server even
  // after others have gone.
  int NextId = 1;
};
// The registry is built on the first call, so it exists even when that call comes from another
// file's static initialisation.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

} // namespace

WordServer::WordServer(int id, std::u16string_view version) : FId(id) {
  SetVersion(version);
}

WordServer::~WordServer() = default;

// The server is owned by a shared_ptr from its first moment because the later methods call
// shared_from_this. New servers go to the back of the list, the order LastServer depends on.
std::shared_ptr<WordServer> WordServer::Start(std::u16string_view version) {
  auto& r = TheRegistry();
  std::shared_ptr<WordServer> s(new WordServer(r.NextId++, version));
  std::erase_if(r.Servers, [](const auto& w) { return w.expired(); });
  r.Servers.push_back(s);
  return s;
}

// Passes while a quit is still under way: FQuit is set only after the Quit event has been fired,
// so sinks of that event can still use the server.
void WordServer::CheckRunning() const {
  if (FQuit) throw EWordDoubleError("Word " + std::to_string(FId) + " has quit");
}

void WordServer::SetVersion(std::u16string_view version) {
  FVersion = version;
  FMajorVersion = MajorVersionOf(version);
}

// ---- Faults -------------------------------------------------------------------------------------------

void WordServer::PlanFault(PlannedFault fault) {
  // A fault that could never happen would test nothing: refuse it now.
  if (std::string flaw = PlannedFaultFlaw(fault); !flaw.empty())
    throw EWordDoubleError("the planned fault " + PlannedFaultName(fault) + " would never happen: " + flaw);
  const std::u16string member = StringToWide(fault.Member);
  bool known = WideSameText(member, u"FindConnectionPoint");
  bool callable = known; // with the kind of call planned
  auto consider = [&](Iface i) {
    const server::MemberRow* m = server::Rows(i).Find(member);
    if (!m) return;
    known = true;
    if (!fault.Kind)
      callable = true;
    else if (m->Property)
      callable = callable || (*fault.Kind == CallKind::Get && m->Readable) ||
                 (*fault.Kind == CallKind::Put && m->Writable);
    else
      callable = callable || *fault.Kind == CallKind::Method;
  };
  // The objects a server makes, and so the members a call can reach (the event interfaces have none).
  const Iface objects[] = {Iface::_Application, Iface::Documents, Iface::_Document,
                           Iface::WordRange,    Iface::Window,    Iface::WordSelection};
  if (fault.Object == "Application") {
    consider(Iface::_Application);
  } else {
    for (Iface i : objects)
      consider(i);
  }
  if (!known)
    throw EWordDoubleError("the Word double has no member " +
                           (fault.Object == "*" ? std::string() : fault.Object + ".") + fault.Member +
                           " to fail: the planned fault would never happen");
  if (!callable)
    throw EWordDoubleError("the planned fault " + PlannedFaultName(fault) +
                           " would never happen: " + fault.Member + " is never called so");
  FFaults.push_back({std::move(fault), 0});
}

std::vector<std::string> WordServer::UnhitFaults() const {
  std::vector<std::string> out;
  for (const auto& f : FFaults)
    if (f.Seen < f.Plan.FromCall)
      out.push_back(PlannedFaultName(f.Plan) + ": " + std::to_string(f.Seen) + " matching call(s)");
  return out;
}
void WordServer::FailOnce(std::string object, std::string member, HRESULT code, std::string description) {
  PlanFault({std::move(object), std::move(member), std::nullopt, code, std::move(description), 1, true});
}
void WordServer::FailFrom(std::string object, std::string member, HRESULT code, std::string description) {
  PlanFault({std::move(object), std::move(member), std::nullopt, code, std::move(description), 1, false});
}

bool WordServer::MatchFault(const std::string& object, std::string_view member, CallKind kind,
                            PlannedFault& hit) {
  for (auto& f : FFaults) {
    const auto& p = f.Plan;
    if ((p.Object != "*" && p.Object != object) ||
        !WideSameText(StringToWide(p.Member), StringToWide(member)) || (p.Kind && *p.Kind != kind))
      continue;
    ++f.Seen;
    if (f.Seen == p.FromCall || (!p.Once && f.Seen > p.FromCall)) {
      hit = p;
      return true;
    }
  }
  return false;
}

// ---- State --------------------------------------------------------------------------------------------

ComPtr<Word::_Application> WordServer::Application() {
  CheckRunning();
  // A live Application object is handed out again rather than a second one made, so callers share
  // its connection points. FLive holds no reference; the returned pointer does.
  for (auto* o : FLive)
    if (o->Kind() == Iface::_Application)
      return IntfCast<Word::_Application>(ComPtr<IDispatch>(o->Dispatch()));
  return IntfCast<Word::_Application>(MakeObject(shared_from_this(), Iface::_Application, "Application"));
}

std::vector<std::string> WordServer::DocumentNames() const {
  std::vector<std::string> names;
  for (const auto& d : FDocuments.All())
    names.push_back(WideToString(d->Name()));
  return names;
}

// Throws for a server that has quit and for an unknown name, so callers can use the result without
// a null test.
std::shared_ptr<model::Document> WordServer::Doc(std::string_view name) const {
  CheckRunning();
  auto d = FDocuments.Find(StringToWide(name));
  if (!d) throw EWordDoubleError("no document named " + std::string(name) + " is open");
  return d;
}

std::u16string WordServer::DocumentText(std::string_view name) const {
  return Doc(name)->Text().Text();
}

OleVariant WordServer::Property(std::string_view member) const {
  // A value stored by SetProperty wins over the row's default. Only without one is the name
  // checked against the Application rows, and a property with no default reads as an empty
  // variant.
  if (auto it = FValues.find(member); it != FValues.end()) return it->second;
  const auto* m = server::Rows(Iface::_Application).Find(StringToWide(member));
  if (!m || !m->Property) throw EWordDoubleError("Application has no property " + std::string(member));
  return m->Default ? m->Default() : OleVariant();
}

void WordServer::SetProperty(std::string_view member, const OleVariant& value) {
  FValues[std::string(member)] = value;
}

std::shared_ptr<model::Document> WordServer::ActiveDocument() const {
  if (auto d = FActive.lock(); d && d->IsOpen()) return d;
  return FDocuments.All().empty() ? nullptr : FDocuments.All().front();
}

void WordServer::Activate(const std::shared_ptr<model::Document>& document) {
  FActive = document;
}

std::shared_ptr<model::TextSpan> WordServer::Selection() {
  auto d = ActiveDocument();
  if (!d) return nullptr;
  if (!FSelection || FSelectionDocument.lock() != d) {
    FSelection = d->Text().Track({0, 0});
    FSelectionDocument = d;
  }
  return FSelection;
}

void WordServer::Select(const std::shared_ptr<model::Document>& document, const model::TextSpan& span) {
  Activate(document);
  FSelection = document->Text().Track(span);
  FSelectionDocument = document;
}

std::string WordServer::ActiveDocumentName() const {
  auto d = ActiveDocument();
  return d ? WideToString(d->Name()) : std::string();
}

model::TextSpan WordServer::SelectionSpan() const {
  auto d = ActiveDocument();
  if (!d || !FSelection || FSelectionDocument.lock() != d) return {};
  return *FSelection;
}

std::size_t WordServer::ApplicationSinks(const IID& eventInterface) const {
  for (auto* o : FLive)
    if (o->Kind() == Iface::_Application)
      if (auto* p = o->Points().Find(eventInterface)) return p->SinkCount();
  return 0;
}

// ---- Events -------------------------------------------------------------------------------------------

void WordServer::FireApplication(std::u16string_view event, std::span<const OleVariant> args) {
  // Holds a reference across the calls below, since a sink may release the last outside one while
  // it runs.
  ComPtr<IDispatch> app;
  WordObject* core = nullptr;
  for (auto* o : FLive)
    if (o->Kind() == Iface::_Application) {
      app = ComPtr<IDispatch>(o->Dispatch());
      core = o;
    }
  // Without a live Application object there is nobody to tell, and the event is dropped.
  if (!core) return;
  for (const auto& point : core->Points().Points()) {
    const Iface i = IsEqualGUID(point->EventIID(), Word::DIID_ApplicationEvents2) ? Iface::ApplicationEvents2
                                                                                  : Iface::ApplicationEvents;
    // The same event name is looked up in the rows of each point's own interface, as the dispatch
    // ids come from there; a point whose interface lacks the event is skipped.
    if (const auto* e = server::Rows(i).Find(event)) point->Fire(e->DispId, args);
  }
}

void WordServer::FireDocument(model::Document& document, std::u16string_view event) {
  // The handlers may release objects (and so change FLive) or quit Word: the objects are held first.
  std::vector<std::pair<ComPtr<IDispatch>, WordObject*>> targets;
  for (auto* o : FLive)
    if (o->Kind() == Iface::_Document && o->Doc.get() == &document)
      targets.emplace_back(ComPtr<IDispatch>(o->Dispatch()), o);
  const DISPID id = server::Rows(Iface::DocumentEvents).Find(event)->DispId;
  for (auto& target : targets) {
    if (FQuit) return;
    if (auto* p = target.second->Points().Find(Word::DIID_DocumentEvents)) p->Fire(id, {});
  }
}

// Sinks answer by writing through the by-reference arguments, which come in the order first,
// extra, cancel. Cancel starts as false, so with no sink the action goes ahead, and any nonzero
// value written counts as a cancel.
bool WordServer::FireCancellable(std::u16string_view event, OleVariant first, WordBool* extra) {
  WordBool cancel = WordFalse;
  std::vector<OleVariant> args{std::move(first)};
  if (extra) args.push_back(OleVariant::ByRef(VT_BOOL, extra));
  args.push_back(OleVariant::ByRef(VT_BOOL, &cancel));
  FireApplication(event, args);
  return cancel != WordFalse;
}

// ---- The user -----------------------------------------------------------------------------------------

std::string WordServer::NewDocument(std::string_view basedOn) {
  CheckRunning();
  auto base = basedOn.empty() ? nullptr : Doc(basedOn);
  auto d = FDocuments.Add();
  Activate(d);
  const std::string name = WideToString(d->Name());
  auto doc = MakeObject(shared_from_this(), Iface::_Document, name, d);
  if (base) FireDocument(*base, u"New");
  const OleVariant arg[] = {OleVariant(doc)};
  FireApplication(u"NewDocument", arg);
  FireApplication(u"DocumentChange", {});
  return name;
}

std::string WordServer::OpenDocument(std::string_view fileName, std::string_view basedOn) {
  CheckRunning();
  auto base = basedOn.empty() ? nullptr : Doc(basedOn);
  model::WordStatus status;
  auto d = FDocuments.Open(StringToWide(fileName), {}, status);
  if (!status) throw EWordDoubleError(status.Description());
  Activate(d);
  const std::string name = WideToString(d->Name());
  auto doc = MakeObject(shared_from_this(), Iface::_Document, name, d);
  FireDocument(*d, u"Open");
  if (base && base != d && !FQuit && base->IsOpen()) FireDocument(*base, u"Open");
  const OleVariant arg[] = {OleVariant(doc)};
  FireApplication(u"DocumentOpen", arg);
  FireApplication(u"DocumentChange", {});
  return name;
}

bool WordServer::CloseDocument(std::string_view name) {
  auto d = Doc(name);
  // A sink may drop the last outside reference to the server, which must last until this method
  // returns.
  auto keep = shared_from_this();
  if (FireCancellable(u"DocumentBeforeClose",
                      OleVariant(MakeObject(keep, Iface::_Document, std::string(name), d))))
    return true;
  // The sink may have closed the document or quit Word itself; nothing is left to do then, and
  // that doesn't count as a cancel.
  if (FQuit || !d->IsOpen()) return false;
  // Fired while the document is still open, so that sinks can still read it.
  FireDocument(*d, u"Close");
  FDocuments.Close(*d);
  FireApplication(u"DocumentChange", {});
  return false;
}

bool WordServer::SaveDocument(std::string_view name, bool saveAsUI, bool* saveAsUIOut) {
  auto d = Doc(name);
  // Goes to the sinks by reference: they see whether the dialog is wanted and may change it. The
  // value they leave is reported even when the save is cancelled.
  WordBool ui = saveAsUI ? WordTrue : WordFalse;
  const bool cancelled = FireCancellable(
      u"DocumentBeforeSave",
      OleVariant(MakeObject(shared_from_this(), Iface::_Document, std::string(name), d)), &ui);
  if (saveAsUIOut) *saveAsUIOut = ui != WordFalse;
  // A document without a file isn't written. The result tells only whether a sink cancelled, not
  // whether anything was saved.
  if (!cancelled && !FQuit && d->IsOpen() && d->HasFile()) (void)FDocuments.Save(*d, {});
  return cancelled;
}

bool WordServer::PrintDocument(std::string_view name) {
  auto d = Doc(name);
  // Only the event is raised; the returned flag is the sinks' answer.
  return FireCancellable(u"DocumentBeforePrint",
                         OleVariant(MakeObject(shared_from_this(), Iface::_Document, std::string(name), d)));
}

void WordServer::ActivateWindow(std::string_view name) {
  auto d = Doc(name);
  auto self = shared_from_this();
  // Each document is shown with one window, whose path is built from the name: "A.doc" gives
  // "A.doc!Window1".
  const OleVariant args[] = {OleVariant(MakeObject(self, Iface::_Document, std::string(name), d)),
                             OleVariant(MakeObject(self, Iface::Window, std::string(name) + "!Window1", d))};
  FireApplication(u"WindowActivate", args);
}

void WordServer::DeactivateWindow(std::string_view name) {
  auto d = Doc(name);
  auto self = shared_from_this();
  const OleVariant args[] = {OleVariant(MakeObject(self, Iface::_Document, std::string(name), d)),
                             OleVariant(MakeObject(self, Iface::Window, std::string(name) + "!Window1", d))};
  FireApplication(u"WindowDeactivate", args);
}

void WordServer::SelectText(std::string_view name, std::int32_t start, std::int32_t end) {
  auto d = Doc(name);
  model::WordStatus status;
  auto span = d->Text().Range(start, end, status);
  if (!status) throw EWordDoubleError(status.Description());
  Select(d, *span);
  const OleVariant args[] = {
      OleVariant(MakeObject(shared_from_this(), Iface::WordSelection, "Selection", d, span))};
  FireApplication(u"WindowSelectionChange", args);
}

bool WordServer::DoubleClick(std::string_view name) {
  auto d = Doc(name);
  // The selection passed spans the text's Content(), not the range last given to SelectText, which
  // isn't stored.
  return FireCancellable(
      u"WindowBeforeDoubleClick",
      OleVariant(MakeObject(shared_from_this(), Iface::WordSelection, "Selection", d, d->Text().Content())));
}

bool WordServer::RightClick(std::string_view name) {
  auto d = Doc(name);
  return FireCancellable(
      u"WindowBeforeRightClick",
      OleVariant(MakeObject(shared_from_this(), Iface::WordSelection, "Selection", d, d->Text().Content())));
}

// Returns true when a sink cancels a close, and the server then runs on. Documents closed before
// that stay closed: with A, B and C open and B cancelled, A is gone while B and C remain.
bool WordServer::Quit() {
  CheckRunning();
  if (FQuitting) return false;
  auto keep = shared_from_this();
  // Walks a copy of the names, since closing changes the document list, and looks each one up
  // again because a sink may have closed it or quit Word.
  for (const auto& name : DocumentNames())
    if (!FQuit && FDocuments.Find(StringToWide(name)) && CloseDocument(name)) return true;
  EndServer();
  return false;
}

void WordServer::EndServer() {
  if (FQuit || FQuitting) return; // a quit asked for meanwhile joins the one under way
  auto keep = shared_from_this();
  FQuitting = true;
  // Comes before FQuit is set so that sinks can still call Word, while FQuitting stops a Quit made
  // from a sink from starting over.
  FireApplication(u"Quit", {});
  FQuit = true;
  FQuitting = false;
  FDocuments.CloseAll();
  // Every connection lets go of its sink; objects still held stay alive but refuse every call.
  std::vector<std::pair<ComPtr<IDispatch>, WordObject*>> held;
  // References are collected first, because letting go of sinks can release objects, and these
  // would leave FLive in the middle of a walk.
  for (auto* o : FLive)
    held.emplace_back(ComPtr<IDispatch>(o->Dispatch()), o);
  for (auto& h : held)
    for (const auto& p : h.second->Points().Points())
      p->UnadviseAll();
}

// ---- What is alive ------------------------------------------------------------------------------------

void WordServer::Register(WordObject* object) {
  // Stores the bare pointer without a reference, so an object must be unregistered before its
  // memory goes.
  FLive.push_back(object);
}
void WordServer::Unregister(WordObject* object) noexcept {
  std::erase(FLive, object);
}

std::size_t WordServer::SinkCount() const noexcept {
  std::size_t n = 0;
  for (auto* o : FLive)
    n += o->Points().SinkCount();
  return n;
}

std::vector<LiveObject> WordServer::LiveObjects() const {
  std::vector<LiveObject> out;
  for (auto* o : FLive) {
    const std::string kind(server::Rows(o->Kind()).Name);
    // A leading underscore is dropped for the report: "_Document" is listed as "Document".
    out.push_back(
        {kind.starts_with('_') ? kind.substr(1) : kind, o->Path(), o->References(), o->Points().SinkCount()});
  }
  return out;
}

// Gives one line per live object, such as "Word 2: Document A.doc (refs 1, sinks 0)", and an empty
// text when nothing is left.
std::string WordServer::LeftOvers() const {
  std::string text;
  for (const auto& o : LiveObjects())
    text += "Word " + std::to_string(FId) + ": " + o.Kind + " " + o.Path + " (refs " +
            std::to_string(o.References) + ", sinks " + std::to_string(o.Sinks) + ")\n";
  return text;
}

std::vector<std::shared_ptr<WordServer>> WordDouble::Servers() {
  std::vector<std::shared_ptr<WordServer>> out;
  for (const auto& w : TheRegistry().Servers)
    if (auto s = w.lock()) out.push_back(std::move(s));
  return out;
}

// The youngest server still alive, not necessarily the last one started: if the third of three has
// gone, this is the second. Null when none is alive.
std::shared_ptr<WordServer> WordDouble::LastServer() {
  auto all = Servers();
  return all.empty() ? nullptr : all.back();
}

std::string WordDouble::LeftOvers() {
  std::string text;
  for (const auto& s : Servers())
    text += s->LeftOvers();
  return text;
}

// ---- Registration -------------------------------------------------------------------------------------

WordDoubleRegistration::WordDoubleRegistration(WordDoubleOptions options)
    : FOptions(std::make_shared<WordDoubleOptions>(std::move(options))) {
  std::weak_ptr<WordDoubleOptions> weak = FOptions;
  FRegistration =
      ClassRegistration(Word::CLASS_WordApplication, MakeClassFactory([weak]() -> ComPtr<IUnknown> {
                          auto opts = weak.lock();
                          if (!opts) throw EOleSysError(CO_E_SERVER_EXEC_FAILURE);
                          auto s = WordServer::Start(opts->Version);
                          if (opts->OnCreate) opts->OnCreate(*s);
                          return s->Application().As<IUnknown>();
                        }));
  RegisterProgID(u"Word.Application", Word::CLASS_WordApplication); // the portable runtime's table
}

WordDoubleRegistration RegisterWordDouble(WordDoubleOptions options) {
  return WordDoubleRegistration(std::move(options));
}

} // namespace officecomp::office::word
