// The test API of an Excel double server: looking at its state without a journal entry, and acting as
// the user, which raises the events Excel raises, in its order.
#include "Events.h"
#include "Workbook.h"
#include "officecomp/office/excel/model/SheetName.h"

namespace officecomp::office::excel {

using namespace server;

namespace {

// Workbook names are matched with the rule used for sheet names, and the first match in the
// application's list wins. The function throws instead of returning null, so callers dereference
// the result without a test.
std::shared_ptr<WorkbookNode> FindBook(const ExcelServer& s, std::string_view name) {
  const std::u16string wide = StringToWide(name);
  for (const auto& b : s.App().Workbooks)
    if (model::SameSheetName(b->Name, wide)) return b;
  throw EExcelDoubleError("Excel " + std::to_string(s.Id()) + " has no open workbook '" + std::string(name) +
                          "'");
}

// Looks the workbook up first, so the error tells a missing workbook from a missing sheet. Like
// FindBook it throws and does not return null.
std::shared_ptr<SheetNode> FindSheet(const ExcelServer& s, std::string_view book, std::string_view sheet) {
  auto b = FindBook(s, book);
  if (auto found = b->FindSheet(StringToWide(sheet))) return found;
  throw EExcelDoubleError("workbook '" + std::string(book) + "' has no sheet '" + std::string(sheet) + "'");
}

// Parses against the limits of this sheet's own grid, so an address is judged by the size of the
// workbook it is used on. A parse failure is rethrown with the parser's message.
model::Address ParseAddress(const SheetNode& sheet, std::string_view text) {
  model::A1Result r = model::ParseA1(text, sheet.Cells.Limits());
  if (!r) throw EExcelDoubleError(r.Message);
  // The caller has already chosen the sheet, so a sheet named inside the text is dropped and the
  // address applies to the given one.
  r.Value.Sheet.clear();
  return std::move(r.Value);
}

// Maps a node's kind to the interface whose member table describes it. The four kinds listed get a
// leading underscore, so "Workbook" gives "_Workbook"; "Range" has a name of its own, and other
// kinds such as "Window" are used as they stand.
const InterfaceInfo& InterfaceOfNode(const Node& node) {
  const std::string& kind = node.KindName();
  if (kind == "Application" || kind == "Workbook" || kind == "Worksheet" || kind == "Chart")
    return Interface("_" + kind);
  if (kind == "Range") return Interface("ExcelRange");
  return Interface(kind);
}

// Every node a journal path can name.
std::shared_ptr<Node> FindNode(const ExcelServer& s, std::string_view path) {
  // The candidates are gathered afresh for each lookup, so nodes added or removed since the last
  // call are taken into account. Asking a workbook or sheet for a collection creates that node if
  // nobody has used it yet.
  std::vector<std::shared_ptr<Node>> all;
  AppNode& app = s.App();
  all.push_back(std::static_pointer_cast<Node>(app.shared_from_this()));
  for (const char* c : {"Workbooks", "Windows", "Names", "AddIns", "Dialogs", "RecentFiles", "ODBCErrors",
                        "OLEDBErrors", "CommandBars", "COMAddIns"})
    all.push_back(app.Collection(c));
  for (const auto& b : app.Workbooks) {
    all.push_back(b);
    for (const char* c : {"Worksheets", "Charts", "Sheets", "Windows", "Names"})
      all.push_back(b->Collection(c));
    all.insert(all.end(), b->Windows.begin(), b->Windows.end());
    for (const auto& sh : b->Sheets) {
      all.push_back(sh);
      all.push_back(sh->HyperlinksCollection());
      all.insert(all.end(), sh->Hyperlinks.begin(), sh->Hyperlinks.end());
    }
  }
  // Paths are compared exactly, and a node in the list wins over reading the path as a range.
  for (const auto& n : all)
    if (n->Path() == path) return n;
  // A range: "<book>!<sheet>!<address>".
  const auto last = path.rfind('!');
  // A range path needs two separate '!' marks. In "Book1!Sheet1!B2" they stand at 5 and 12, so the
  // workbook is "Book1", the sheet is the 6 characters from 6, "Sheet1", and the address is "B2".
  // With a single mark first equals last, and the path ends in the error below.
  if (last != std::string_view::npos) {
    const auto first = path.find('!');
    if (first != last) {
      auto sheet = FindSheet(s, path.substr(0, first), path.substr(first + 1, last - first - 1));
      return std::make_shared<RangeNode>(sheet, ParseAddress(*sheet, path.substr(last + 1)));
    }
  }
  throw EExcelDoubleError("Excel " + std::to_string(s.Id()) + " has no object '" + std::string(path) + "'");
}

// A double or right click on a range: sheetEvent on the sheet, then chainEvent on its workbook and the
// application, all with the same Cancel; true when a sink cancelled.
bool Click(ExcelServer& server, std::string_view workbook, std::string_view sheet, std::string_view range,
           std::u16string_view sheetEvent, std::u16string_view chainEvent) {
  const auto keep = server.shared_from_this(); // sinks may release every object of this server meanwhile
  auto s = FindSheet(server, workbook, sheet);
  // CancelRef hands the sinks a reference to this local, so it must outlive the whole chain. It is
  // read once the chain has returned, which gives the final answer after the sheet, the workbook
  // and the application.
  WordBool cancel = WordFalse;
  // chainEvent is passed twice because the workbook and the application raise this event under the
  // same name, while the sheet has a shorter one.
  SheetChain(server, *s, sheetEvent, chainEvent, chainEvent,
             {OleVariant(RangeFace(server, s, ParseAddress(*s, range))), CancelRef(cancel)});
  return cancel != WordFalse;
}

} // namespace

ComPtr<Excel::_Workbook> ExcelServer::Workbook(std::string_view name) {
  return FindBook(*this, name)->FaceAs<Excel::_Workbook>(*this);
}

std::vector<std::string> ExcelServer::WorkbookNames() const {
  std::vector<std::string> out;
  for (const auto& b : FApp->Workbooks)
    out.push_back(WideToString(b->Name));
  return out;
}

std::vector<std::string> ExcelServer::SheetNames(std::string_view workbook) const {
  std::vector<std::string> out;
  // The loop relies on the application's list to own the workbook, since the pointer FindBook
  // returns need not live longer than the range expression. Nothing in the loop may close the
  // workbook.
  for (const auto& s : FindBook(*this, workbook)->Sheets)
    out.push_back(WideToString(s->Name));
  return out;
}

// Resolves the path to a node, checks that the member is a property of the node's interface, and
// reads it with Peek on the server object. Unknown members, methods and failed reads all throw.
OleVariant ExcelServer::Property(std::string_view path, std::string_view member) const {
  auto node = FindNode(*this, path);
  const MemberInfo* m = InterfaceOfNode(*node).Find(StringToWide(member));
  if (!m || m->Kind != MemberKind::Property) throw EExcelDoubleError("no property " + std::string(member));
  // Making a face needs a mutable server, although this call is a read for its caller.
  ExcelServer& self = const_cast<ExcelServer&>(*this);
  ComPtr<IDispatch> face = node->Face(self);
  OleVariant v;
  HRESULT hr = CoreOf(face.Get())->Peek(*m, v);
  if (FAILED(hr)) throw EExcelDoubleError("reading " + std::string(member) + " failed");
  // An object result is replaced by its path, which can be passed back in as the path argument. A
  // reference with no server object behind it becomes an empty string.
  if (v.VType() == VT_DISPATCH)
    v = OleVariant(CoreOf(v.AsDispatch()) ? StringToWide(CoreOf(v.AsDispatch())->Path()) : u"");
  return v;
}

// Writes the node's stored value directly, after converting it to the member's declared type. No
// DoPut runs, so the checks made there do not apply and no event is raised. Just the member's kind
// is tested, not whether it is writable, so a test can also set a value that clients may not.
void ExcelServer::SetProperty(std::string_view path, std::string_view member, const OleVariant& value) {
  auto node = FindNode(*this, path);
  const MemberInfo* m = InterfaceOfNode(*node).Find(StringToWide(member));
  if (!m || m->Kind != MemberKind::Property) throw EExcelDoubleError("no property " + std::string(member));
  OleVariant v;
  if (FAILED(CoerceArg(value, m->Type, v)))
    throw EExcelDoubleError("a value of the wrong type for " + std::string(member));
  node->Value(*m) = std::move(v);
}

OleVariant ExcelServer::CellValue(std::string_view workbook, std::string_view sheet,
                                  std::string_view cell) const {
  auto s = FindSheet(*this, workbook, sheet);
  model::Address a = ParseAddress(*s, cell);
  OleVariant v;
  // Just the first area counts: for "A1:B2,D4" the values of A1:B2 are returned.
  s->Cells.GetValues(a.Areas.front(), v);
  return v;
}

std::u16string ExcelServer::CellFormula(std::string_view workbook, std::string_view sheet,
                                        std::string_view cell) const {
  auto s = FindSheet(*this, workbook, sheet);
  model::Address a = ParseAddress(*s, cell);
  // The formula comes from the top left cell of the first area, so "B2:C5" answers for B2.
  return s->Cells.Formula(a.Areas.front().Top, a.Areas.front().Left).ToWideString();
}

// Puts a value in place silently: unlike EditCell it raises no event, leaves the workbook's Saved
// flag alone and writes the first area alone.
void ExcelServer::SetCell(std::string_view workbook, std::string_view sheet, std::string_view cell,
                          const OleVariant& value) {
  auto s = FindSheet(*this, workbook, sheet);
  model::Address a = ParseAddress(*s, cell);
  if (s->Cells.PutValues(a.Areas.front(), value) != model::CellError::None)
    throw EExcelDoubleError("the cell refused the value");
}

// ---- The user ------------------------------------------------------------------------------------------

void ExcelServer::EditCell(std::string_view workbook, std::string_view sheet, std::string_view range,
                           const OleVariant& value) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  auto s = FindSheet(*this, workbook, sheet);
  model::Address a = ParseAddress(*s, range);
  // Each area of the address receives the same value. If one refuses it, the areas before it keep
  // what was written, and neither the Saved flag nor the event is reached.
  for (const auto& area : a.Areas)
    if (s->Cells.PutValues(area, value) != model::CellError::None)
      throw EExcelDoubleError("the cell refused the value");
  // The flag is cleared before the event, so a sink that reads Saved while handling the change
  // finds the workbook modified.
  s->Book()->Saved = false;
  // One event covers the whole address, even when it has several areas.
  SheetChain(*this, *s, u"Change", u"SheetChange", u"SheetChange", {OleVariant(RangeFace(*this, s, a))});
}

void ExcelServer::Select(std::string_view workbook, std::string_view sheet, std::string_view range) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  auto s = FindSheet(*this, workbook, sheet);
  model::Address a = ParseAddress(*s, range);
  // The sheet is not activated first; a test that wants the activation events calls ActivateSheet
  // before this.
  SheetChain(*this, *s, u"SelectionChange", u"SheetSelectionChange", u"SheetSelectionChange",
             {OleVariant(RangeFace(*this, s, a))});
}

// Returns true when a sink set Cancel. The hold on the server that the other user actions take
// here is taken inside Click.
bool ExcelServer::DoubleClick(std::string_view workbook, std::string_view sheet, std::string_view range) {
  CheckRunning();
  return Click(*this, workbook, sheet, range, u"BeforeDoubleClick", u"SheetBeforeDoubleClick");
}

bool ExcelServer::RightClick(std::string_view workbook, std::string_view sheet, std::string_view range) {
  CheckRunning();
  return Click(*this, workbook, sheet, range, u"BeforeRightClick", u"SheetBeforeRightClick");
}

void ExcelServer::ActivateSheet(std::string_view workbook, std::string_view sheet) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  // The pointer FindSheet returns lives until the end of this statement, so the sheet node
  // outlasts sinks that close its workbook during the call.
  ActivateSheetNode(*this, *FindSheet(*this, workbook, sheet));
}

void ExcelServer::ActivateWorkbook(std::string_view workbook) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  ActivateBookNode(*this, *FindBook(*this, workbook));
}

void ExcelServer::ActivateWindow(std::string_view workbook, int window) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  auto b = FindBook(*this, workbook);
  // Windows are numbered from 1. Zero needs its own test: it would pass the size comparison and
  // then index the element before the first.
  if (window < 1 || static_cast<std::size_t>(window) > b->Windows.size())
    throw EExcelDoubleError("no such window");
  ActivateWindowNode(*this, *b->Windows[static_cast<std::size_t>(window - 1)]);
}

void ExcelServer::Calculate(std::string_view workbook, std::string_view sheet) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  // Nothing is computed here; for a client the recalculation consists of the events.
  SheetChain(*this, *FindSheet(*this, workbook, sheet), u"Calculate", u"SheetCalculate", u"SheetCalculate",
             {});
}

int ExcelServer::AddHyperlink(std::string_view workbook, std::string_view sheet, std::string_view range,
                              std::u16string_view address) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  auto s = FindSheet(*this, workbook, sheet);
  // The result is dropped on purpose: parsing here makes a bad range throw before the link is
  // added. The text itself is what the link keeps, and HyperlinkObject parses it again when its
  // Range is read.
  ParseAddress(*s, range);
  auto h =
      std::make_shared<HyperlinkNode>(u"Hyperlink" + StringToWide(std::to_string(s->Hyperlinks.size() + 1)));
  h->Parent = s;
  h->Address = address;
  h->Range = StringToWide(range);
  s->Hyperlinks.push_back(h);
  // The number returned counts from 1 and is the one FollowHyperlink expects.
  return static_cast<int>(s->Hyperlinks.size());
}

void ExcelServer::FollowHyperlink(std::string_view workbook, std::string_view sheet, int hyperlink) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  auto s = FindSheet(*this, workbook, sheet);
  if (hyperlink < 1 || static_cast<std::size_t>(hyperlink) > s->Hyperlinks.size())
    throw EExcelDoubleError("no such hyperlink");
  // Copying the pointer keeps the link alive if a sink deletes it while the event runs.
  auto h = s->Hyperlinks[static_cast<std::size_t>(hyperlink - 1)];
  SheetChain(*this, *s, u"FollowHyperlink", u"SheetFollowHyperlink", u"SheetFollowHyperlink",
             {OleVariant(h->Face(*this))});
}

std::string ExcelServer::NewWorkbook() {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  return WideToString(AddBook(*this, true)->Name);
}

std::string ExcelServer::AddSheet(std::string_view workbook) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  // The arguments ask for a worksheet and give neither neighbour, so AddSheetTo places it before
  // the active sheet.
  return WideToString(AddSheetTo(*this, *FindBook(*this, workbook), false, nullptr, nullptr)->Name);
}

std::string ExcelServer::OpenWorkbook(std::string_view fileName) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  std::shared_ptr<WorkbookNode> book;
  // A file that is already open gives S_OK and the existing workbook, so its name is returned
  // without a second Open event. Failures arrive as an HRESULT with error info, whose description
  // becomes the exception's text.
  HRESULT hr = OpenBook(*this, StringToWide(fileName), book);
  if (FAILED(hr)) {
    throw EExcelDoubleError(WideToString(ErrorInfoDescription(GetErrorInfo().Get())));
  }
  return WideToString(book->Name);
}

// Returns true when a sink cancelled, in which case nothing is written and Saved keeps its value.
// saveAsUI is merely reported to the sinks; no dialog is involved.
bool ExcelServer::SaveWorkbook(std::string_view workbook, bool saveAsUI) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  auto b = FindBook(*this, workbook);
  if (RaiseBeforeSave(*this, *b, saveAsUI)) return true;
  // A workbook that has no file yet skips the write and is just marked as saved below. On failure
  // the error info is cleared, because the exception carries the report.
  if (!b->FullName.empty() && FAILED(SaveBook(*this, *b, b->FullName, false))) {
    ClearErrorInfo();
    throw EExcelDoubleError("saving " + std::string(workbook) + " failed");
  }
  b->Saved = true;
  return false;
}

bool ExcelServer::PrintWorkbook(std::string_view workbook) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  // Printing consists of the event alone, and true means that a sink cancelled it.
  return RaiseBeforePrint(*this, *FindBook(*this, workbook));
}

bool ExcelServer::CloseWorkbook(std::string_view workbook) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  // True means a sink cancelled and the workbook is still open.
  return CloseBook(*this, FindBook(*this, workbook), true);
}

void ExcelServer::ResizeWindow(std::string_view workbook, int window, double width, double height) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  auto b = FindBook(*this, workbook);
  if (window < 1 || static_cast<std::size_t>(window) > b->Windows.size())
    throw EExcelDoubleError("no such window");
  auto w = b->Windows[static_cast<std::size_t>(window - 1)];
  // Both sizes are stored before the event is raised, so a sink reading the window's Width or
  // Height gets the new ones.
  w->Value(Row(id::Window::Width)) = OleVariant(width);
  w->Value(Row(id::Window::Height)) = OleVariant(height);
  BookChain(*this, *b, u"WindowResize", u"WindowResize", {OleVariant(w->Face(*this))});
}

void ExcelServer::InstallAddin(std::string_view workbook) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  // Raises the install events on the workbook and the application; the workbook itself is not
  // changed.
  BookChain(*this, *FindBook(*this, workbook), u"AddinInstall", u"WorkbookAddinInstall", {});
}

void ExcelServer::UninstallAddin(std::string_view workbook) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  BookChain(*this, *FindBook(*this, workbook), u"AddinUninstall", u"WorkbookAddinUninstall", {});
}

bool ExcelServer::ChartEvent(std::string_view workbook, std::string_view chart, std::string_view event,
                             std::vector<std::int32_t> args) {
  CheckRunning();
  const auto keep = shared_from_this(); // sinks may release every object of this server meanwhile
  auto s = FindSheet(*this, workbook, chart);
  if (!s->IsChart) throw EExcelDoubleError("'" + std::string(chart) + "' is not a chart sheet");
  std::vector<OleVariant> vs;
  for (std::int32_t a : args)
    vs.push_back(OleVariant(a));
  WordBool cancel = WordFalse;
  // Cancel is appended as the last argument for these two events, so callers pass just the numbers
  // that come before it.
  if (event == "BeforeRightClick" || event == "BeforeDoubleClick") vs.push_back(CancelRef(cancel));
  // Checked ahead of the EventsEnabled test, so a misspelled event name throws even while events
  // are switched off.
  EventDispId("ChartEvents", StringToWide(event)); // raises for an unknown event
  // The event goes to the chart's own sinks and is not passed on to the workbook or the
  // application, unlike the events sent through SheetChain.
  if (EventsEnabled(*this)) FireOn(*this, *s, StringToWide(event), std::move(vs));
  return cancel != WordFalse;
}

} // namespace officecomp::office::excel
