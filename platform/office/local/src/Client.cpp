// The test's end of a server process (LocalDoubleServer), the in-apartment class factories that start
// one per creation, and the message loop a host's thread waits in.
#include "officecomp/office/local/LocalServer.h"

#include <windows.h>

#include <algorithm>

#include "officecomp/automation/Dispatch.h"
#include "officecomp/base/SysUtils.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/WordIds.h"

namespace officecomp::office::local {

namespace {

// The server ends each journal line with '\n', so the loop stops once `start` reaches the end
// instead of adding an empty last entry: "a\nb\n" gives "a" and "b", while "a\n\nb" keeps the
// empty line between them. Empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // Without a further '\n', `end` is npos and the count runs far past the text; substr clips it
    // to what is left.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

} // namespace

// ---- LocalDoubleServer ---------------------------------------------------------------------------

LocalDoubleServer::LocalDoubleServer(DoubleKind kind, ComPtr<IDispatch> control)
    : FKind(kind), FControl(std::move(control)) {
  // The id comes from the server itself, through the control. The handle carries just the rights
  // to wait for the process and to end it, which Running, WaitForExit and Kill need.
  FProcessId = static_cast<std::uint32_t>(Call(u"ProcessId", {}).ToInt32());
  FProcess = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, FProcessId);
  if (!FProcess) throw ELocalServerError("cannot reach the server process " + std::to_string(FProcessId));
}

// Letting go of the control allows the server to end by itself. The destructor neither waits for
// that nor ends the process.
LocalDoubleServer::~LocalDoubleServer() {
  ReleaseControl();
  if (FProcess) ::CloseHandle(FProcess);
}

// Other methods reach the control by member name through here. After ReleaseControl or Kill the
// reference is empty, and this throws before it could be used.
OleVariant LocalDoubleServer::Call(const char16_t* name, std::vector<OleVariant> args) const {
  if (!FControl) throw ELocalServerError("the control of this server has been released");
  const DISPID id = DispGetIDOfName(FControl.Get(), name);
  return DispInvoke(FControl.Get(), id, DISPATCH_METHOD, std::span<const OleVariant>(args));
}

std::vector<std::string> LocalDoubleServer::Journal() const {
  return SplitLines(Call(u"Journal", {}).ToString());
}

void LocalDoubleServer::ClearJournal() {
  Call(u"ClearJournal", {});
}

// The HRESULT crosses as a signed 32-bit integer, which the server casts back. The description and
// `nth` are sent each time, so the server's own defaults for them do not come into play here.
void LocalDoubleServer::FailOnce(const std::string& object, const std::string& member, HRESULT code,
                                 const std::string& description, int nth) {
  Call(u"FailOnce", {OleVariant(object), OleVariant(member), OleVariant(static_cast<std::int32_t>(code)),
                     OleVariant(description), OleVariant(static_cast<std::int32_t>(nth))});
}

// Takes the same arguments in the same order as FailOnce; the server tells the two apart by the
// member called and clears the fault's last flag for this one.
void LocalDoubleServer::FailFrom(const std::string& object, const std::string& member, HRESULT code,
                                 const std::string& description, int nth) {
  Call(u"FailFrom", {OleVariant(object), OleVariant(member), OleVariant(static_cast<std::int32_t>(code)),
                     OleVariant(description), OleVariant(static_cast<std::int32_t>(nth))});
}

void LocalDoubleServer::ClearFaults() {
  Call(u"ClearFaults", {});
}

std::string LocalDoubleServer::LeftOvers() const {
  return Call(u"LeftOvers", {}).ToString();
}

std::size_t LocalDoubleServer::ObjectCount() const {
  return static_cast<std::size_t>(Call(u"ObjectCount", {}).ToInt32());
}

std::size_t LocalDoubleServer::SinkCount() const {
  return static_cast<std::size_t>(Call(u"SinkCount", {}).ToInt32());
}

bool LocalDoubleServer::HasQuit() const {
  return Call(u"HasQuit", {}).ToBool();
}

// The server takes its first argument as the action's name and hands on the rest, so the name is
// put in front: "EditCell" with four arguments travels as five values and reaches ExcelAction as
// four again.
OleVariant LocalDoubleServer::Act(const std::string& action, std::vector<OleVariant> args) {
  args.insert(args.begin(), OleVariant(action));
  return Call(u"Act", std::move(args));
}

// Returns as soon as the action is queued. The server runs it from its message loop, so an action
// that fails there is reported on the server's stderr and not to this caller.
void LocalDoubleServer::ActLater(const std::string& action, std::vector<OleVariant> args) {
  args.insert(args.begin(), OleVariant(action));
  Call(u"ActLater", std::move(args));
}

// A process handle is signalled once the process has ended, so a wait of zero that times out means
// it still runs.
bool LocalDoubleServer::Running() const {
  return ::WaitForSingleObject(FProcess, 0) == WAIT_TIMEOUT;
}

bool LocalDoubleServer::WaitForExit(std::chrono::milliseconds timeout) const {
  // The thread keeps dispatching its messages meanwhile: the server may call back before it ends.
  const HANDLE process = static_cast<HANDLE>(FProcess);
  // The end is fixed once, so that arriving messages do not start the timeout afresh.
  const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    const DWORD wait = now >= end ? 0 : static_cast<DWORD>(end - now);
    // With one handle, WAIT_OBJECT_0 means the process ended and WAIT_OBJECT_0 + 1 that messages
    // are waiting. Anything else is the timeout or a failed wait.
    const DWORD r = ::MsgWaitForMultipleObjects(1, &process, FALSE, wait, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    // The queue is emptied before the next wait, because messages already seen but left in it
    // would not wake MsgWaitForMultipleObjects again.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

void LocalDoubleServer::Kill() {
  ::TerminateProcess(static_cast<HANDLE>(FProcess), 9);
  ::WaitForSingleObject(static_cast<HANDLE>(FProcess), 10'000);
  // The reference is to a process that is gone: detached, never released (a release would only fail).
  (void)FControl.Detach();
}

// The process handle is kept, so Running and WaitForExit still work afterwards, while Call throws.
void LocalDoubleServer::ReleaseControl() noexcept {
  FControl = nullptr;
}

// ---- Starting servers ----------------------------------------------------------------------------

std::shared_ptr<LocalDoubleServer> LaunchLocalServer(DoubleKind kind) {
  const GUID& clsid = kind == DoubleKind::Excel ? CLSID_ExcelDoubleControl : CLSID_WordDoubleControl;
  ComPtr<IDispatch> control;
  HRESULT hr = E_FAIL;
  // A server that has just made its one object may still be reached once (it refuses, stopping): the
  // next attempt starts a new one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // This creates the control class, not the application's: the double itself starts later, with
    // StartApplication.
    hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                            control.ReleaseAndGetVoidAddressOf());
    // CO_E_SERVER_STOPPING is what a server that has made its one object answers, and the one
    // result worth another attempt. Success and other failures leave the loop at once.
    if (hr != CO_E_SERVER_STOPPING) break;
  }
  if (FAILED(hr)) OleError(hr);
  auto server = std::make_shared<LocalDoubleServer>(kind, std::move(control));
  // The server ends with this process, should this one end without letting go.
  server->Call(u"WatchProcess", {OleVariant(static_cast<std::int32_t>(::GetCurrentProcessId()))});
  return server;
}

// A server accepts Start once and refuses a second call. The application returned is a reference
// apart from the control, and the server stays while the control is held even if the application
// is let go.
ComPtr<IDispatch> StartApplication(LocalDoubleServer& server, const std::u16string& version) {
  return server.Call(u"Start", {OleVariant(version)}).ToDispatch();
}

LocalDoubleRegistration::LocalDoubleRegistration(DoubleKind kind, LocalDoubleOptions options)
    : FOptions(std::make_shared<LocalDoubleOptions>(std::move(options))) {
  // The factory holds the options weakly, so one that outlives them fails the creation instead of
  // using them.
  std::weak_ptr<LocalDoubleOptions> weak = FOptions;
  const GUID& clsid = kind == DoubleKind::Excel ? Excel::CLASS_ExcelApplication : Word::CLASS_WordApplication;
  FRegistration = ClassRegistration(clsid, MakeClassFactory([weak, kind]() -> ComPtr<IUnknown> {
                                      auto opts = weak.lock();
                                      if (!opts) throw EOleSysError(CO_E_SERVER_EXEC_FAILURE);
                                      auto server = LaunchLocalServer(kind);
                                      ComPtr<IDispatch> app = StartApplication(*server, opts->Version);
                                      // Called after Start, since planning a fault needs a started
                                      // double, and before the client receives the application. If
                                      // OnCreate keeps no copy of `server`, its control is
                                      // released on return and the process then lives on the
                                      // application's objects alone.
                                      if (opts->OnCreate) opts->OnCreate(server);
                                      return app.As<IUnknown>();
                                    }));
}

LocalDoubleRegistration RegisterLocalExcelDouble(LocalDoubleOptions options) {
  return LocalDoubleRegistration(DoubleKind::Excel, std::move(options));
}

LocalDoubleRegistration RegisterLocalWordDouble(LocalDoubleOptions options) {
  return LocalDoubleRegistration(DoubleKind::Word, std::move(options));
}

// ---- The host's message loop ---------------------------------------------------------------------

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  // The condition is tested before the clock, so one that already holds gives true even with a
  // timeout of zero.
  while (!done()) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end) return false;
    // The wait is cut to 50 ms because `done` may turn true without a message arriving here. With
    // 120 ms left and no messages, it is looked at again after about 50, 100 and 120 ms.
    const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50));
    if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT) == WAIT_OBJECT_0) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
  }
  return true;
}

} // namespace officecomp::office::local
