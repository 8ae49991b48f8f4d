// The Excel double: an in-process automation server that plays Excel for tests. RegisterExcelDouble()
// installs its class factory for CLASS_ExcelApplication, so Excel::CoExcelApplication::Create() (and so
// any component) reaches it exactly as it would reach Excel; each creation starts a new, independent
// ExcelServer. A test reaches the servers it started through ExcelDouble::Servers()/LastServer() or
// the OnCreate hook, reads and compares their call journals, plans faults, chooses the version, acts as
// the user (raising events through the connection points) and counts what is still alive.
//
// Calls on a server's objects: a closed workbook, a deleted sheet (and their ranges, windows, ...) fail
// with RPC_E_DISCONNECTED; after Quit every call, FindConnectionPoint and GetIDsOfNames included, fails
// with RPC_S_SERVER_UNAVAILABLE, and the connections have let go of their sinks (AddRef, Release and
// QueryInterface keep working, as on a proxy). Invoke takes left-out arguments as EmptyParam, and
// named ones by Automation's rules: GetIDsOfNames gives each argument name after the member's its
// position, Invoke places a named argument there and refuses a DISPID that is no argument of the
// member, or one already given, with DISP_E_PARAMNOTFOUND. Each Invoke and GetIDsOfNames clears the
// thread's error info first, so a failure carries only what that call set. The journal shows a
// password (an argument named so, office/common/Passwords.h) only as empty or by its length.
//
// Failures: the test API raises EExcelDoubleError for what a test got wrong (an unknown workbook, sheet
// or address, an action on a server that has quit); the server's own objects never raise across an
// interface, they return Excel's failure codes (with error info for planned faults and value checks).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/base/Exception.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/office/common/ServerParts.h"
#include "officecomp/office/excel/CallJournal.h"

namespace officecomp::office::excel {

class EExcelDoubleError : public Exception {
public:
  using Exception::Exception;
};

// Excel's failure code for a refused value, a missing file, a bad address ... (with error info); a
// collection item that does not exist fails with DISP_E_BADINDEX ("Subscript out of range").
inline constexpr HRESULT XL_E_OBJECTDEFINED = static_cast<HRESULT>(0x800A03EC);

// Planned faults and the census of live objects, shared with the Word double.
using office::LiveObject;
using office::PlannedFault;

namespace server {
class AppNode;
class ObjectCore;
class Node;
} // namespace server

// One running "Excel".
class ExcelServer : public std::enable_shared_from_this<ExcelServer> {
public:
  ~ExcelServer();
  ExcelServer(const ExcelServer&) = delete;
  ExcelServer& operator=(const ExcelServer&) = delete;

  // 1 for the first server of the process, then 2, 3, ...
  int Id() const noexcept { return FId; }

  // ---- Journal and faults ----
  CallJournal& Journal() noexcept { return FJournal; }
  const CallJournal& Journal() const noexcept { return FJournal; }
  // Refused at once with EExcelDoubleError naming the call when the fault could never happen: a
  // member no object of that kind has, a kind of call the member is never called with, a code that is
  // no failure, a call count below 1.
  void PlanFault(PlannedFault fault);
  // Shorthands: fail the nth call only, or the nth and every later one.
  void FailOnce(std::string object, std::string member, HRESULT code, std::string description = {},
                int nth = 1);
  void FailFrom(std::string object, std::string member, HRESULT code, std::string description = {},
                int nth = 1);
  void ClearFaults() noexcept;
  // The planned faults whose call has not come (by PlannedFaultName, with the matching calls seen): a
  // test whose planned fault never happened tests nothing, and the fixture fails it.
  std::vector<std::string> UnhitFaults() const;

  // ---- Version ----
  // The text Application.Version reports, any text ("8.0", "9.0", "16.0", "20.0", "7.5", "1.5", ""):
  // its leading digits are the major version (none: 0). Members that exist only from Excel 9 are
  // unknown while the major version is below 9; below 12 sheets have the small grid (IV, 65536).
  void SetVersion(std::u16string_view version);
  const std::u16string& Version() const noexcept { return FVersion; }
  int MajorVersion() const noexcept { return FMajorVersion; }

  // ---- State ----
  bool HasQuit() const noexcept { return FQuit; }
  // The application object (a new reference; it counts as live while held).
  ComPtr<Excel::_Application> Application();
  // An open workbook by name ("Book1", "report.xlsx"); raises EExcelDoubleError when none is open.
  ComPtr<Excel::_Workbook> Workbook(std::string_view name);
  // Names of the open workbooks in opening order, and of a workbook's sheets in tab order.
  std::vector<std::string> WorkbookNames() const;
  std::vector<std::string> SheetNames(std::string_view workbook) const;
  // A property's current value as Excel holds it, read and written without a journal entry, a fault or
  // an event ("the user changed it"). path as in the journal; member its name. An object-valued
  // property reads as its path (a string).
  OleVariant Property(std::string_view path, std::string_view member) const;
  void SetProperty(std::string_view path, std::string_view member, const OleVariant& value);
  // A cell's value and formula text, read and written without journal or events.
  OleVariant CellValue(std::string_view workbook, std::string_view sheet, std::string_view cell) const;
  std::u16string CellFormula(std::string_view workbook, std::string_view sheet, std::string_view cell) const;
  void SetCell(std::string_view workbook, std::string_view sheet, std::string_view cell,
               const OleVariant& value);

  // ---- The user (events raised synchronously: sheet, then workbook, then application) ----
  // Each returns the Cancel value the sinks left where the event has one (true: cancelled).
  void EditCell(std::string_view workbook, std::string_view sheet, std::string_view range,
                const OleVariant& value);
  void Select(std::string_view workbook, std::string_view sheet, std::string_view range);
  bool DoubleClick(std::string_view workbook, std::string_view sheet, std::string_view range);
  bool RightClick(std::string_view workbook, std::string_view sheet, std::string_view range);
  void ActivateSheet(std::string_view workbook, std::string_view sheet);
  void ActivateWorkbook(std::string_view workbook);
  void ActivateWindow(std::string_view workbook, int window = 1);
  void Calculate(std::string_view workbook, std::string_view sheet);
  void FollowHyperlink(std::string_view workbook, std::string_view sheet, int hyperlink = 1);
  // Adds a hyperlink to a worksheet (no events); returns its index.
  int AddHyperlink(std::string_view workbook, std::string_view sheet, std::string_view range,
                   std::u16string_view address);
  std::string NewWorkbook();                           // as File > New: returns the new workbook's name
  std::string AddSheet(std::string_view workbook);     // a new worksheet: returns its name
  std::string OpenWorkbook(std::string_view fileName); // as File > Open: returns the workbook's name
  bool SaveWorkbook(std::string_view workbook, bool saveAsUI = false);
  bool PrintWorkbook(std::string_view workbook);
  bool CloseWorkbook(std::string_view workbook);
  void ResizeWindow(std::string_view workbook, int window = 1, double width = 400, double height = 300);
  void InstallAddin(std::string_view workbook);
  void UninstallAddin(std::string_view workbook);
  // Chart sheet events by Excel's name ("MouseDown", "Select", "SeriesChange", "Resize", ...) with their
  // integer arguments in declared order; events with a Cancel return it.
  bool ChartEvent(std::string_view workbook, std::string_view chart, std::string_view event,
                  std::vector<std::int32_t> args = {});
  // Quits as the user closing Excel: before-close events of every open workbook (a Cancel stops the
  // quit and returns true), then the server goes away. A quit a sink asks for meanwhile (through this
  // or Application.Quit) joins the one under way.
  bool Quit();

  // ---- What is alive ----
  std::vector<LiveObject> LiveObjects() const;
  std::size_t ObjectCount() const noexcept;
  std::size_t ObjectCount(std::string_view kind) const;
  std::size_t SinkCount() const noexcept;
  // "" when nothing is alive; else one line per live object: "Excel 1: Workbook Book1 (refs 1, sinks 1)".
  std::string LeftOvers() const;

  // ---- For the server's own objects ----
  server::AppNode& App() const noexcept { return *FApp; }
  void Register(server::ObjectCore* object);
  void Unregister(server::ObjectCore* object) noexcept;
  bool MatchFault(const std::string& object, std::string_view member, CallKind kind, PlannedFault& hit);
  void MarkQuit();
  // Before-close events of the open workbooks, then the server goes away; true when a sink cancelled.
  bool RequestQuit(bool fromUser);
  static std::shared_ptr<ExcelServer> Start(std::u16string_view version);

private:
  ExcelServer(int id, std::u16string_view version);
  struct FaultState {
    PlannedFault Plan;
    int Seen = 0;
  };
  void CheckRunning() const;

  int FId;
  std::u16string FVersion;
  int FMajorVersion = 16;
  bool FQuit = false;
  bool FQuitting = false; // the before-close events of a quit are running
  CallJournal FJournal;
  std::vector<FaultState> FFaults;
  std::vector<server::ObjectCore*> FLive; // creation order
  std::shared_ptr<server::AppNode> FApp;
  friend class server::AppNode;
};

struct ExcelDoubleOptions {
  std::u16string Version = u"16.0";
  // Called with each new server right after it starts, before the creator gets the application.
  std::function<void(ExcelServer&)> OnCreate;
};

// The class factory registration; revokes itself when destroyed. Options apply to servers started
// after they are changed.
class ExcelDoubleRegistration {
public:
  ExcelDoubleRegistration() = default;
  explicit ExcelDoubleRegistration(ExcelDoubleOptions options);
  ExcelDoubleRegistration(ExcelDoubleRegistration&&) noexcept = default;
  ExcelDoubleRegistration& operator=(ExcelDoubleRegistration&&) noexcept = default;
  ~ExcelDoubleRegistration() = default;

  ExcelDoubleOptions& Options() { return *FOptions; }
  void SetVersion(std::u16string_view version) { FOptions->Version = version; }
  bool Registered() const noexcept { return FRegistration.Cookie() != 0; }
  void Revoke() noexcept { FRegistration.Revoke(); }

private:
  std::shared_ptr<ExcelDoubleOptions> FOptions = std::make_shared<ExcelDoubleOptions>();
  ClassRegistration FRegistration;
};

// Installs the double for CLASS_ExcelApplication on this machine, as RegisterClassObject registers a
// class (keep one registration at a time: the system's runtime answers with the first).
[[nodiscard]] ExcelDoubleRegistration RegisterExcelDouble(ExcelDoubleOptions options = {});

// Every server of the process that is still alive (held by a client, a test, or an object of its own).
struct ExcelDouble {
  static std::vector<std::shared_ptr<ExcelServer>> Servers();
  // The most recently started server still alive; null when none.
  static std::shared_ptr<ExcelServer> LastServer();
  static std::size_t ObjectCount();
  static std::size_t SinkCount();
  // All servers' LeftOvers, "" when nothing is alive anywhere.
  static std::string LeftOvers();
  // The version text a client of this process read last from Application.Version ("" before any):
  // what a component's version variable, which is never reset, was set from.
  static std::u16string VersionLastRead();
  static void NoteVersionRead(std::u16string_view version);
};

} // namespace officecomp::office::excel
