// The Office doubles out of process (Windows, the system's runtime): one executable,
// officecomp_office_server, serves the Excel or the Word double in a process of its own, as a real
// Office does when the system starts it for a client. What a host and a test need of it:
//
// - Registration, written only when asked and only for the current user: the class of the application
//   (CLASS_ExcelApplication / CLASS_WordApplication) with its LocalServer32 and its ProgID
//   ("Excel.Application", "Word.Application"), the double's private control class, and the interfaces
//   its objects and events cross the process boundary by (each marshalled as a dispatch interface).
//   It never goes over a registration it did not write: where a real Excel or Word is registered,
//   RegisterLocalServer refuses with ELocalServerError naming what is there and writes nothing.
//   UnregisterLocalServer removes exactly the keys that carry the double's mark, nothing else.
// - The control object: each server process offers a private automation object (its own class,
//   CLSID_ExcelDoubleControl / CLSID_WordDoubleControl) that starts the double in that process and
//   carries its journal, planned faults, user actions and the census of what is alive to the test.
//   LocalDoubleServer is the test's end of it; RegisterLocalExcelDouble / RegisterLocalWordDouble
//   install, in the calling apartment, a class factory for the application's class that starts a new
//   server process per creation through the control class, so a component reaches a double in
//   another process exactly as it reaches one in-process.
//
// A server process ends when nothing holds its application's objects (or Excel/Word quit) and no
// control reference is held; it also ends when the process that started it through the control class
// ends. Every wait here has a time limit.
//
// Failures: registration raises ELocalServerError with the key and the system's reason; the control
// calls raise the automation errors of the calls they make (a server that is gone gives the system's
// RPC code and text).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/base/Exception.h"

namespace officecomp::office::excel {
class ExcelServer;
}
namespace officecomp::office::word {
class WordServer;
}

namespace officecomp::office::local {

class ELocalServerError : public Exception {
public:
  using Exception::Exception;
};

enum class DoubleKind { Excel, Word };

// "excel" / "word", and the application's name ("Excel", "Word").
const char* KindName(DoubleKind kind) noexcept;
const char* ApplicationName(DoubleKind kind) noexcept;

// The private control classes and their dispatch interfaces (one per double).
extern const GUID CLSID_ExcelDoubleControl;
extern const GUID CLSID_WordDoubleControl;
extern const GUID DIID_ExcelDoubleControl;
extern const GUID DIID_WordDoubleControl;

// Where the classes are written. The default is the current user's classes: HKCU\Software\Classes on
// Windows; under Wine, which reads classes only from HKLM\Software\Classes of the prefix (the prefix
// itself belongs to one user), that key. Tests of the registration rules pass a scratch key of their
// own under HKEY_CURRENT_USER ("Software\\officecomp-tests\\Classes"); it is then also where existing
// registrations are looked for.
struct ClassesRoot {
  std::u16string UserSubkey; // empty: the user's classes as above
};

// The interfaces the double's objects, events and control cross the process boundary by (each
// marshalled as a dispatch interface), the type library that describes them so, and its file name
// (written beside the server executable by RegisterLocalServer, removed by UnregisterLocalServer).
std::vector<std::pair<GUID, std::u16string>> MarshalledInterfaces(DoubleKind kind);
const GUID& TypeLibraryId(DoubleKind kind) noexcept;
std::u16string TypeLibraryFileName(DoubleKind kind);
// Writes the type library of kind's interfaces to path (replacing the file); ELocalServerError names
// the file and the system's reason when it cannot.
void WriteTypeLibrary(DoubleKind kind, const std::u16string& path);

// True under Wine (the system's runtime as Wine provides it).
bool RunningUnderWine() noexcept;

// The keys written for kind, relative to the classes root ("CLSID\\{...}", "Excel.Application",
// "Interface\\{...}"), in the order they are written.
std::vector<std::u16string> RegistrationKeys(DoubleKind kind);

// Writes the registration of `serverPath` (the server executable, absolute) for kind. Refuses, writing
// nothing, when any of its keys is already there without the double's mark for the same kind (what a
// real Office writes), naming the key and what it holds; a registration of the double itself is
// replaced. Returns the keys written.
std::vector<std::u16string> RegisterLocalServer(DoubleKind kind, const std::u16string& serverPath,
                                                const ClassesRoot& root = {});
// Removes the keys that carry the double's mark for kind; anything else stays. Returns the keys removed.
std::vector<std::u16string> UnregisterLocalServer(DoubleKind kind, const ClassesRoot& root = {});
// The LocalServer32 command registered for the application's class of kind; empty when none.
std::u16string RegisteredServerCommand(DoubleKind kind, const ClassesRoot& root = {});

// The test's end of one server process: its control object, its process id and handle.
class LocalDoubleServer {
public:
  LocalDoubleServer(DoubleKind kind, ComPtr<IDispatch> control);
  ~LocalDoubleServer();
  LocalDoubleServer(const LocalDoubleServer&) = delete;
  LocalDoubleServer& operator=(const LocalDoubleServer&) = delete;

  DoubleKind Kind() const noexcept { return FKind; }
  std::uint32_t ProcessId() const noexcept { return FProcessId; }

  // The journal's lines, as the in-process double's Journal().Lines() gives them; Clear starts over.
  std::vector<std::string> Journal() const;
  void ClearJournal();
  // Planned faults, as the in-process double plans them (a member the double lacks is refused).
  void FailOnce(const std::string& object, const std::string& member, HRESULT code,
                const std::string& description = {}, int nth = 1);
  void FailFrom(const std::string& object, const std::string& member, HRESULT code,
                const std::string& description = {}, int nth = 1);
  void ClearFaults();
  // The census: "" when nothing of the double is alive in the server, else its LeftOvers lines.
  std::string LeftOvers() const;
  std::size_t ObjectCount() const;
  std::size_t SinkCount() const;
  bool HasQuit() const;

  // A user action of the double by name with its arguments in declared order ("EditCell", "Quit",
  // "NewWorkbook", "NewDocument", ...); its result (a Cancel left by the sinks as VT_BOOL). Events reach
  // the client's sinks while the call waits, through the system's dispatch of incoming calls.
  OleVariant Act(const std::string& action, std::vector<OleVariant> args = {});
  // The same action started by the server after this call has returned: its events arrive while the
  // client's thread waits in a message loop (PumpMessagesUntil).
  void ActLater(const std::string& action, std::vector<OleVariant> args = {});

  // Is the process still running; waits up to `timeout` for it to end (true when it did).
  bool Running() const;
  bool WaitForExit(std::chrono::milliseconds timeout) const;
  // Ends the process at once, as a crash would (the control reference is dropped unreleased).
  void Kill();
  // Lets go of the control object: the process may then end when its clients let go of the double.
  void ReleaseControl() noexcept;
  bool HasControl() const noexcept { return static_cast<bool>(FControl); }

  // A member of the control object by name, arguments in declared order.
  OleVariant Call(const char16_t* name, std::vector<OleVariant> args) const;

private:
  DoubleKind FKind;
  ComPtr<IDispatch> FControl;
  std::uint32_t FProcessId = 0;
  void* FProcess = nullptr; // the process handle (SYNCHRONIZE | PROCESS_TERMINATE)
};

// The version a new server reports and a hook called with each new server before the creator gets
// the application.
struct LocalDoubleOptions {
  std::u16string Version = u"16.0";
  std::function<void(const std::shared_ptr<LocalDoubleServer>&)> OnCreate;
};

// The in-apartment class factory for the application's class whose creations start a server process
// each (through the control class, which must be registered). Revokes itself when destroyed.
class LocalDoubleRegistration {
public:
  LocalDoubleRegistration() = default;
  LocalDoubleRegistration(DoubleKind kind, LocalDoubleOptions options);
  LocalDoubleOptions& Options() { return *FOptions; }
  void Revoke() noexcept { FRegistration.Revoke(); }
  bool Registered() const noexcept { return FRegistration.Cookie() != 0; }

private:
  std::shared_ptr<LocalDoubleOptions> FOptions = std::make_shared<LocalDoubleOptions>();
  ClassRegistration FRegistration;
};

[[nodiscard]] LocalDoubleRegistration RegisterLocalExcelDouble(LocalDoubleOptions options = {});
[[nodiscard]] LocalDoubleRegistration RegisterLocalWordDouble(LocalDoubleOptions options = {});

// A new server process of kind reached through its control class (registered), not yet serving an
// application: Start returns its application.
std::shared_ptr<LocalDoubleServer> LaunchLocalServer(DoubleKind kind);
ComPtr<IDispatch> StartApplication(LocalDoubleServer& server, const std::u16string& version);

// The user actions a control's Act names, on a double of this process: Excel "EditCell" (workbook,
// sheet, range, value), "NewWorkbook", "AddSheet" (workbook), "DoubleClick" / "RightClick" (workbook,
// sheet, range), "ActivateSheet" (workbook, sheet), "CloseWorkbook" (workbook), "Quit"; Word
// "NewDocument", "CloseDocument" / "DoubleClick" / "RightClick" / "ActivateWindow" (document), "Quit".
// The result is the action's (a name, or the Cancel the sinks left); an unknown action raises
// ELocalServerError, the double's own errors pass.
OleVariant ExcelAction(office::excel::ExcelServer& server, const std::string& action,
                       const std::vector<OleVariant>& args);
OleVariant WordAction(office::word::WordServer& server, const std::string& action,
                      const std::vector<OleVariant>& args);

// What a host's thread does while it waits for events from another process: dispatches the thread's
// messages (the system delivers incoming calls through them) until done() is true or the timeout
// passes. True when done() became true.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// The server executable's main: "register|unregister excel|word|all [<scratch subkey>]" and
// "excel|word|excel-control|word-control [-Embedding]" (what the system starts). Returns the exit code.
int RunOfficeServer(int argc, wchar_t** argv);

} // namespace officecomp::office::local
