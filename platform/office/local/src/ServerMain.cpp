// The server process: the control object a test reaches the double through, the class objects the
// process registers (the application's class when the system starts it for a client, the control
// class when a test starts it), and the message loop that serves them until nothing needs the process.
#include "officecomp/office/local/LocalServer.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/SysUtils.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/office/excel/ExcelDouble.h"
#include "officecomp/office/word/WordDouble.h"

namespace officecomp::office::local {

namespace {

namespace xl = office::excel;
namespace wd = office::word;

// The control members, by DISPID.
enum ControlId : DISPID {
  idStart = 1,
  idJournal,
  idClearJournal,
  idFailOnce,
  idFailFrom,
  idClearFaults,
  idLeftOvers,
  idObjectCount,
  idSinkCount,
  idProcessId,
  idHasQuit,
  idWatchProcess,
  idAct,
  idActLater,
};

const TDispatchTable& ControlTable() {
  static const TDispatchTable table{{u"Start", idStart},
                                    {u"Journal", idJournal},
                                    {u"ClearJournal", idClearJournal},
                                    {u"FailOnce", idFailOnce},
                                    {u"FailFrom", idFailFrom},
                                    {u"ClearFaults", idClearFaults},
                                    {u"LeftOvers", idLeftOvers},
                                    {u"ObjectCount", idObjectCount},
                                    {u"SinkCount", idSinkCount},
                                    {u"ProcessId", idProcessId},
                                    {u"HasQuit", idHasQuit},
                                    {u"WatchProcess", idWatchProcess},
                                    {u"Act", idAct},
                                    {u"ActLater", idActLater}};
  return table;
}

// What the process serves: one double's server, once started; what holds the process open.
struct ProcessState {
  DoubleKind Kind = DoubleKind::Excel;
  std::shared_ptr<xl::ExcelServer> Excel;
  std::shared_ptr<wd::WordServer> Word;
  bool Started = false;
  int Controls = 0;         // control objects alive
  bool Created = false;     // the class object made its one object
  DWORD ClassCookie = 0;    // the class object's registration, while it lasts
  HANDLE Watched = nullptr; // the process that started this one through the control class
  DWORD ThreadId = 0;
  std::vector<std::pair<std::string, std::vector<OleVariant>>> Later; // actions to run from the loop
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

constexpr UINT WM_RUN_LATER = WM_APP + 1;

std::string Text(const OleVariant& v) {
  return v.Deref().ToString();
}

std::size_t LiveCount() {
  ProcessState& s = State();
  if (s.Excel) return s.Excel->ObjectCount();
  if (s.Word) return s.Word->ObjectCount();
  return 0;
}

bool Quit() {
  ProcessState& s = State();
  return (s.Excel && s.Excel->HasQuit()) || (s.Word && s.Word->HasQuit());
}

OleVariant RunAction(const std::string& name, const std::vector<OleVariant>& a) {
  ProcessState& s = State();
  if (s.Excel) return ExcelAction(*s.Excel, name, a);
  if (s.Word) return WordAction(*s.Word, name, a);
  throw ELocalServerError("the double has not been started (Start) in this server");
}

// The control object: one per control reference the class hands out; the process stays while any lives.
class TControl final : public TDispatchObject<IDispatch> {
public:
  TControl() { ++State().Controls; }
  ~TControl() override { --State().Controls; }

  HRESULT OFFICECOMP_STDCALL Invoke(DISPID id, const IID&, LCID, std::uint16_t, DISPPARAMS* dp,
                                    VARIANT* result, EXCEPINFO* info, std::uint32_t*) override {
    std::vector<OleVariant> args;
    if (dp)
      for (std::uint32_t i = 0; i < dp->cArgs; ++i)
        args.push_back(DispParamAt(dp, i) ? DispParamAt(dp, i)->Deref() : OleVariant());
    try {
      OleVariant r = Call(id, args);
      if (result) *AsOleVariant(result) = std::move(r);
      return S_OK;
    } catch (const std::exception& e) {
      ClearErrorInfo();
      const auto* ole = dynamic_cast<const EOleSysError*>(&e);
      SetExcepInfo(info, ole && FAILED(ole->ErrorCode()) ? ole->ErrorCode() : E_FAIL, StringToWide(e.what()),
                   u"officecomp double server");
      return DISP_E_EXCEPTION;
    }
  }

protected:
  const TDispatchTable* DispatchTable() const noexcept override { return &ControlTable(); }

private:
  OleVariant Call(DISPID id, const std::vector<OleVariant>& a) {
    ProcessState& s = State();
    auto need = [&](std::size_t n) {
      if (a.size() < n) throw EOleSysError(DISP_E_BADPARAMCOUNT);
    };
    auto journal = [&]() -> CallJournal& {
      if (s.Excel) return s.Excel->Journal();
      if (s.Word) return s.Word->Journal();
      throw ELocalServerError("the double has not been started (Start) in this server");
    };
    switch (id) {
    case idStart: {
      if (s.Started) throw ELocalServerError("this server already serves a double");
      const std::u16string version = a.empty() ? u"16.0" : a[0].ToWideString();
      s.Started = true;
      if (s.Kind == DoubleKind::Excel) {
        s.Excel = xl::ExcelServer::Start(version);
        return OleVariant(s.Excel->Application().As<IDispatch>());
      }
      s.Word = wd::WordServer::Start(version);
      return OleVariant(s.Word->Application().As<IDispatch>());
    }
    case idJournal: {
      std::string lines;
      for (const std::string& line : journal().Lines())
        lines += line + "\n";
      return OleVariant(lines);
    }
    case idClearJournal: journal().Clear(); return {};
    case idFailOnce:
    case idFailFrom: {
      need(3);
      const std::string object = Text(a[0]), member = Text(a[1]);
      const HRESULT code = static_cast<HRESULT>(a[2].ToInt32());
      const std::string description = a.size() > 3 ? Text(a[3]) : std::string();
      const int nth = a.size() > 4 ? a[4].ToInt32() : 1;
      PlannedFault fault{object, member, std::nullopt, code, description, nth, id == idFailOnce};
      if (s.Excel)
        s.Excel->PlanFault(std::move(fault));
      else if (s.Word)
        s.Word->PlanFault(std::move(fault));
      else
        throw ELocalServerError("the double has not been started (Start) in this server");
      return {};
    }
    case idClearFaults:
      if (s.Excel) s.Excel->ClearFaults();
      if (s.Word) s.Word->ClearFaults();
      return {};
    case idLeftOvers: return OleVariant(s.Excel ? s.Excel->LeftOvers() : s.Word ? s.Word->LeftOvers() : "");
    case idObjectCount: return OleVariant(static_cast<std::int32_t>(LiveCount()));
    case idSinkCount:
      return OleVariant(static_cast<std::int32_t>(s.Excel  ? s.Excel->SinkCount()
                                                  : s.Word ? s.Word->SinkCount()
                                                           : 0));
    case idProcessId: return OleVariant(static_cast<std::int32_t>(::GetCurrentProcessId()));
    case idHasQuit: return OleVariant(Quit());
    case idWatchProcess: {
      need(1);
      if (s.Watched) ::CloseHandle(s.Watched);
      s.Watched = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(a[0].ToInt32()));
      // Should this thread be stuck in a call to that process when it ends, it still ends this one.
      HANDLE watched = nullptr;
      if (s.Watched && ::DuplicateHandle(::GetCurrentProcess(), s.Watched, ::GetCurrentProcess(), &watched, 0,
                                         FALSE, DUPLICATE_SAME_ACCESS)) {
        std::thread([watched] {
          ::WaitForSingleObject(watched, INFINITE);
          ::Sleep(5'000); // the loop's own way out first
          ::TerminateProcess(::GetCurrentProcess(), 0);
        }).detach();
      }
      return {};
    }
    case idAct: {
      need(1);
      return RunAction(Text(a[0]), std::vector<OleVariant>(a.begin() + 1, a.end()));
    }
    case idActLater: {
      need(1);
      s.Later.emplace_back(Text(a[0]), std::vector<OleVariant>(a.begin() + 1, a.end()));
      ::PostThreadMessageW(s.ThreadId, WM_RUN_LATER, 0, 0);
      return {};
    }
    default: throw EOleSysError(DISP_E_MEMBERNOTFOUND);
    }
  }
};

// One object per process, as an application that starts a new instance for every client: the class
// object is withdrawn as it makes it (Wine keeps handing out a single-use class object until it is
// revoked), and one asked again meanwhile refuses, so a client never shares a server.
void OneCreation() {
  ProcessState& s = State();
  if (s.Created) throw EOleSysError(CO_E_SERVER_STOPPING);
  s.Created = true;
  if (s.ClassCookie) ::CoRevokeClassObject(std::exchange(s.ClassCookie, 0));
}

// The application's class as the system starts it for a client: the double it serves.
ComPtr<IClassFactory> ApplicationFactory(DoubleKind kind) {
  return MakeClassFactory([kind]() -> ComPtr<IUnknown> {
    ProcessState& s = State();
    OneCreation();
    s.Started = true;
    if (kind == DoubleKind::Excel) {
      s.Excel = xl::ExcelServer::Start(u"16.0");
      return s.Excel->Application().As<IUnknown>();
    }
    s.Word = wd::WordServer::Start(u"16.0");
    return s.Word->Application().As<IUnknown>();
  });
}

ComPtr<IClassFactory> ControlFactory() {
  return MakeClassFactory([]() -> ComPtr<IUnknown> {
    OneCreation();
    ComPtr<IDispatch> control(new TControl());
    return control.As<IUnknown>();
  });
}

// Done: nothing holds the double (after it started) or it quit, and no control is held; or the
// process that started this one is gone; or nobody came within a minute.
bool Done(ULONGLONG started) {
  ProcessState& s = State();
  if (s.Watched && ::WaitForSingleObject(s.Watched, 0) == WAIT_OBJECT_0) return true;
  if (s.Controls > 0) return false;
  if (s.Started) return Quit() || LiveCount() == 0;
  if (s.Created) return true; // a control let go before it started anything
  return ::GetTickCount64() - started > 60'000;
}

void RunLater() {
  ProcessState& s = State();
  auto later = std::move(s.Later);
  s.Later.clear();
  for (auto& [name, args] : later) {
    try {
      RunAction(name, args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "officecomp_office_server: %s failed: %s\n", name.c_str(), e.what());
    }
  }
}

int Serve(DoubleKind kind, bool control, bool embedded) {
  // Started by the system for a client: the client's standard handles, where this process got them,
  // are not ours to keep open (a client waiting for its output to end would wait for this process).
  if (embedded) {
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      const HANDLE h = ::GetStdHandle(which);
      if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
      ::SetStdHandle(which, nullptr);
    }
  }
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  int code = 0;
  {
    ProcessState& s = State();
    s.Kind = kind;
    s.ThreadId = ::GetCurrentThreadId();
    const GUID& clsid =
        control ? (kind == DoubleKind::Excel ? CLSID_ExcelDoubleControl : CLSID_WordDoubleControl)
                : (kind == DoubleKind::Excel ? Excel::CLASS_ExcelApplication : Word::CLASS_WordApplication);
    ComPtr<IClassFactory> factory = control ? ControlFactory() : ApplicationFactory(kind);
    DWORD cookie = 0;
    // One creation per process (see OneCreation).
    HRESULT hr =
        ::CoRegisterClassObject(clsid, factory.Get(), CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
    s.ClassCookie = cookie;
    if (FAILED(hr)) {
      std::fprintf(stderr, "officecomp_office_server: cannot register the class object: %s\n",
                   OleErrorMessage(hr).c_str());
      code = 3;
    } else {
      const ULONGLONG started = ::GetTickCount64();
      const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, nullptr);
      MSG msg;
      while (!Done(started)) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) break;
        if (msg.hwnd == nullptr && msg.message == WM_RUN_LATER) {
          RunLater();
          continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      ::KillTimer(nullptr, timer);
      if (s.ClassCookie) ::CoRevokeClassObject(std::exchange(s.ClassCookie, 0));
    }
  }
  // Whatever clients still hold is cut off with the process, as when an application ends. The process
  // ends here, without the runtime's orderly shutdown: a client's call arriving meanwhile on one of the
  // runtime's threads must not hold that shutdown up (it could wait for that thread for ever).
  // The reply to the call that ended it (Quit, the last Release) leaves on one of the runtime's threads:
  // it is given a moment, pumping whatever arrives meanwhile.
  const ULONGLONG until = ::GetTickCount64() + 300;
  while (::GetTickCount64() < until) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  std::fflush(nullptr);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  return code;
}

std::u16string ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::u16string(path.begin(), path.end());
}

int Usage() {
  std::fprintf(stderr,
               "usage: officecomp_office_server register|unregister excel|word|all [scratch-subkey]\n"
               "       officecomp_office_server excel|word|excel-control|word-control [-Embedding]\n");
  return 2;
}

} // namespace

int RunOfficeServer(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring verb = argv[1];
  if (verb == L"register" || verb == L"unregister") {
    if (argc < 3) return Usage();
    const std::wstring which = argv[2];
    std::vector<DoubleKind> kinds;
    if (which == L"excel" || which == L"all") kinds.push_back(DoubleKind::Excel);
    if (which == L"word" || which == L"all") kinds.push_back(DoubleKind::Word);
    if (kinds.empty()) return Usage();
    ClassesRoot root;
    if (argc > 3) root.UserSubkey = std::u16string(argv[3], argv[3] + std::wcslen(argv[3]));
    try {
      for (DoubleKind kind : kinds) {
        const auto keys = verb == L"register" ? RegisterLocalServer(kind, ModulePath(), root)
                                              : UnregisterLocalServer(kind, root);
        std::printf("%s the %s double: %zu keys\n", verb == L"register" ? "registered" : "unregistered",
                    ApplicationName(kind), keys.size());
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "officecomp_office_server: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  bool embedded = false;
  for (int i = 2; i < argc; ++i)
    embedded = embedded || _wcsicmp(argv[i], L"-Embedding") == 0 || _wcsicmp(argv[i], L"/Embedding") == 0;
  if (verb == L"excel") return Serve(DoubleKind::Excel, false, embedded);
  if (verb == L"word") return Serve(DoubleKind::Word, false, embedded);
  if (verb == L"excel-control") return Serve(DoubleKind::Excel, true, embedded);
  if (verb == L"word-control") return Serve(DoubleKind::Word, true, embedded);
  return Usage();
}

namespace {
std::string ArgText(const std::vector<OleVariant>& a, std::size_t i) {
  if (i >= a.size()) throw EOleSysError(DISP_E_BADPARAMCOUNT);
  return a[i].Deref().ToString();
}
} // namespace

OleVariant ExcelAction(office::excel::ExcelServer& x, const std::string& name,
                       const std::vector<OleVariant>& a) {
  auto arg = [&](std::size_t i) { return ArgText(a, i); };
  if (name == "EditCell") {
    if (a.size() < 4) throw EOleSysError(DISP_E_BADPARAMCOUNT);
    x.EditCell(arg(0), arg(1), arg(2), a[3].Deref());
    return {};
  }
  if (name == "NewWorkbook") return OleVariant(x.NewWorkbook());
  if (name == "AddSheet") return OleVariant(x.AddSheet(arg(0)));
  if (name == "DoubleClick") return OleVariant(x.DoubleClick(arg(0), arg(1), arg(2)));
  if (name == "RightClick") return OleVariant(x.RightClick(arg(0), arg(1), arg(2)));
  if (name == "CloseWorkbook") return OleVariant(x.CloseWorkbook(arg(0)));
  if (name == "ActivateSheet") {
    x.ActivateSheet(arg(0), arg(1));
    return {};
  }
  if (name == "Quit") return OleVariant(x.Quit());
  throw ELocalServerError("the Excel double has no user action " + name);
}

OleVariant WordAction(office::word::WordServer& w, const std::string& name,
                      const std::vector<OleVariant>& a) {
  auto arg = [&](std::size_t i) { return ArgText(a, i); };
  if (name == "NewDocument") return OleVariant(w.NewDocument());
  if (name == "CloseDocument") return OleVariant(w.CloseDocument(arg(0)));
  if (name == "DoubleClick") return OleVariant(w.DoubleClick(arg(0)));
  if (name == "RightClick") return OleVariant(w.RightClick(arg(0)));
  if (name == "ActivateWindow") {
    w.ActivateWindow(arg(0));
    return {};
  }
  if (name == "Quit") return OleVariant(w.Quit());
  throw ELocalServerError("the Word double has no user action " + name);
}

} // namespace officecomp::office::local
