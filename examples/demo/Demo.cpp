// The officecomp demo: an Excel application component configured before Excel runs, activated against
// the Excel double (the in-process stand-in for Excel that tests use), what activation wrote into
// Excel, handlers reacting to the user (one of them cancels closing a workbook), the whole tree below
// it (a workbook, a worksheet with cells written through two range components, a chart sheet added;
// configured while inactive, activated, an event handled at every level), and the form file written
// and read back; then a short Word scenario against the Word double: a Word application, a document
// and a range component configured, activated together (the range writing its text and formatting
// into the new document), and deactivated by the user quitting Word.
#include "officecomp/automation/ComInit.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelChart.h"
#include "officecomp/excel/ExcelClasses.h"
#include "officecomp/excel/ExcelRange.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"
#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"
#include "officecomp/office/excel/ExcelDouble.h"
#include "officecomp/office/word/WordDouble.h"
#include "officecomp/word/WordApplication.h"
#include "officecomp/word/WordDocument.h"
#include "officecomp/word/WordRange.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

using namespace officecomp;
using namespace officecomp::excel;
namespace xl = officecomp::office::excel;
namespace wd = officecomp::office::word;

namespace {

// The host's form: it owns the component and its handlers, registered by name so that the form file
// can name them.
class TDemoForm : public TComponent {
public:
  explicit TDemoForm(TComponent* AOwner) : TComponent(AOwner) {
    RegisterMethod("ExcelSheetChange", MethodOf<&TDemoForm::ExcelSheetChange>(this));
    RegisterMethod("ExcelWorkbookBeforeClose", MethodOf<&TDemoForm::ExcelWorkbookBeforeClose>(this));
    RegisterMethod("TotalsChange", MethodOf<&TDemoForm::TotalsChange>(this));
    RegisterMethod("BudgetNewSheet", MethodOf<&TDemoForm::BudgetNewSheet>(this));
    RegisterMethod("SalesMouseDown", MethodOf<&TDemoForm::SalesMouseDown>(this));
  }
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info{"TDemoForm", &TComponent::ClassInfo(), &CreateComponentOf<TDemoForm>, {}};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  void ExcelSheetChange(IDispatch* Sh, Excel::ExcelRange* Target, HRESULT&) {
    const std::string Sheet = DispGetByName(Sh, u"Name").ToString();
    const std::string Address = DispGetByName(Target, u"Address").ToString();
    std::printf("  handler: SheetChange on %s!%s\n", Sheet.c_str(), Address.c_str());
  }
  void ExcelWorkbookBeforeClose(Excel::_Workbook* Wb, WordBool& Cancel, HRESULT&) {
    const std::string Name = DispGetByName(Wb, u"Name").ToString();
    Cancel = FirstClose ? WordTrue : WordFalse;
    std::printf("  handler: WorkbookBeforeClose of %s: %s\n", Name.c_str(),
                FirstClose ? "cancelled" : "allowed");
    FirstClose = false;
  }
  void TotalsChange(Excel::ExcelRange* Target, HRESULT&) {
    std::printf("  handler: the Totals sheet's Change at %s\n",
                DispGetByName(Target, u"Address").ToString().c_str());
  }
  void BudgetNewSheet(IDispatch* Sh, HRESULT&) {
    std::printf("  handler: the Budget workbook's NewSheet %s\n",
                DispGetByName(Sh, u"Name").ToString().c_str());
  }
  void SalesMouseDown(std::int32_t Button, std::int32_t, std::int32_t x, std::int32_t y, HRESULT&) {
    std::printf("  handler: the Sales chart's MouseDown, button %d at (%d, %d)\n", static_cast<int>(Button),
                static_cast<int>(x), static_cast<int>(y));
  }
  bool FirstClose = true;
};

void Heading(const char* Text) {
  std::printf("\n== %s\n", Text);
}

// The Word side: TWordApplication connects its sink whenever it is active; a TWordDocument under it
// adds a new document, and a TWordRange under that writes text and its formatting into it; Word
// quitting by itself deactivates all three, the range first.
bool RunWord() {
  Heading("Word: an application, a new document and a range of text, configured, then activated against the "
          "Word double");
  std::shared_ptr<wd::WordServer> Word;
  auto Double = wd::RegisterWordDouble({u"16.0", [&](wd::WordServer& S) { Word = S.shared_from_this(); }});
  {
    word::TWordApplication App(nullptr);
    App.SetName("WordApp");
    App.SetUserName(u"Ann");
    App.SetQuitOnClose(true);
    App.SetApplicationQuit([](HRESULT&) { std::printf("  handler: ApplicationQuit\n"); });
    word::TWordDocument Letter(nullptr);
    Letter.SetName("Letter");
    Letter.SetParent(&App);
    Letter.SetTrackRevisions(WordTrue);
    Letter.SetDocumentClose([](HRESULT&) { std::printf("  handler: DocumentClose\n"); });
    word::TWordRange Greeting(nullptr);
    Greeting.SetName("Greeting");
    Greeting.SetParent(&Letter);
    Greeting.SetText(u"dear ann,");
    Greeting.SetRangeCase(4); // wdTitleSentence: "Dear ann,"
    Greeting.SetBold(-1);
    Greeting.SetUnderline(1); // wdUnderlineSingle
    Greeting.SetActive(true); // starts Word, adds the document, writes the text, then its formatting
    std::printf("  Word %s (WordMajorVersion %d); what the range's activation wrote:\n",
                WideToString(App.GetVersion()).c_str(), static_cast<int>(word::WordMajorVersion()));
    const std::string Doc = WideToString(Letter.GetDocumentName());
    for (const std::string& Line : Word->Journal().LinesFor(Doc + "!Content", wd::CallKind::Put))
      std::printf("    %s\n", Line.c_str());
    Greeting.InsertAfter(u" thank you for your letter.");
    std::u16string Body = Word->DocumentText(Doc);
    if (!Body.empty() && Body.back() == u'\r') Body.pop_back(); // the final paragraph mark
    std::printf("  %s now reads \"%s\" (bold: %d)\n", Doc.c_str(), WideToString(Body).c_str(),
                static_cast<int>(Greeting.GetBold()));
    std::printf("  user: closes %s, then Word\n", Doc.c_str());
    Word->CloseDocument(Doc);
    Word->Quit();
    std::printf("  the range is %s, the document %s, the application %s\n",
                Greeting.GetActive() ? "active" : "inactive", Letter.GetActive() ? "active" : "inactive",
                App.GetActive() ? "active" : "inactive");
  }
  Word.reset();
  const std::string Left = wd::WordDouble::LeftOvers();
  std::printf("\n== Done: %s\n", Left.empty() ? "nothing of Word is left alive" : Left.c_str());
  return Left.empty();
}

int Run() {
  TComInitializer Com; // the host's COM apartment (the system's runtime needs one)
  RegisterExcelClasses();
  RegisterClass(TDemoForm::ClassInfo());
  std::shared_ptr<xl::ExcelServer> Excel;
  auto Double = xl::RegisterExcelDouble({u"16.0", [&](xl::ExcelServer& S) { Excel = S.shared_from_this(); }});

  Heading("Configure an application component while Excel is not running");
  auto Form = std::make_unique<TDemoForm>(nullptr);
  Form->SetName("DemoForm");
  auto* App = new TExcelApplication(Form.get());
  App->SetName("ExcelApp");
  App->SetCaption(u"officecomp demo");
  App->SetDisplayAlerts(WordFalse);
  App->SetSheetsInNewWorkbook(2);
  App->SetStandardFont(u"Arial");
  App->SetSheetChange(MethodOf<&TDemoForm::ExcelSheetChange>(Form.get()));
  App->SetWorkbookBeforeClose(MethodOf<&TDemoForm::ExcelWorkbookBeforeClose>(Form.get()));
  std::printf("  Active = %s, Caption = %s, SheetsInNewWorkbook = %d (held values)\n",
              App->GetActive() ? "true" : "false", WideToString(App->GetCaption()).c_str(),
              App->GetSheetsInNewWorkbook());

  Heading("Activate: Excel starts and receives the settings that differ");
  App->SetActive(true);
  for (const auto& Entry : Excel->Journal().Entries())
    if (Entry.Kind != xl::CallKind::Get) std::printf("  %s\n", Entry.ToString().c_str());
  std::printf("  (%zu calls in all, reads included; version %s, ExcelMajorVersion %d)\n",
              Excel->Journal().Size(), WideToString(App->GetVersion()).c_str(), ExcelMajorVersion());

  Heading("The user works in Excel");
  const std::string Book = Excel->NewWorkbook();
  std::printf("  user: new workbook %s, types 42 into A1\n", Book.c_str());
  Excel->EditCell(Book, "Sheet1", "A1", OleVariant(std::int32_t{42}));
  std::printf("  user: closes %s\n", Book.c_str());
  const bool Cancelled = Excel->CloseWorkbook(Book);
  std::printf("  Excel: the close was %s; open workbooks: %zu\n", Cancelled ? "cancelled" : "done",
              Excel->WorkbookNames().size());
  std::printf("  user: closes %s again\n", Book.c_str());
  Excel->CloseWorkbook(Book);
  std::printf("  Excel: open workbooks: %zu\n", Excel->WorkbookNames().size());

  Heading("The whole tree below the application, configured while inactive");
  auto* Budget = new TExcelWorkbook(Form.get());
  Budget->SetName("Budget");
  Budget->SetParent(App);
  Budget->SetTitle(u"Budget 2027"); // no WorkbookName: activation adds a new workbook
  auto* Totals = new TExcelWorksheet(Form.get());
  Totals->SetName("Totals");
  Totals->SetParent(Budget);
  Totals->SetStandardWidth(12.5); // no WorksheetName: activation adds a new sheet
  Totals->SetChange(MethodOf<&TDemoForm::TotalsChange>(Form.get()));
  Budget->SetNewSheet(MethodOf<&TDemoForm::BudgetNewSheet>(Form.get()));
  auto* Amount = new TExcelRange(Form.get()); // cells of the sheet, written when activated
  Amount->SetName("Amount");
  Amount->SetParent(Totals);
  Amount->SetRange(OleVariant(u"B2"));
  Amount->SetValue(OleVariant(u"1250")); // text, as a form file keeps it: Excel takes it as a number
  Amount->SetColumnWidth(OleVariant(14.0));
  auto* Total = new TExcelRange(Form.get());
  Total->SetName("Total");
  Total->SetParent(Totals);
  Total->SetRange(OleVariant(u"B3"));
  Total->SetFormula(OleVariant(u"=B2*1.2"));
  auto* Sales = new TExcelChart(Form.get()); // no ChartName: activation adds a chart sheet
  Sales->SetName("Sales");
  Sales->SetParent(Budget);
  Sales->SetChartType(4); // xlLine
  Sales->SetHasLegend(WordFalse);
  Sales->SetMouseDown(MethodOf<&TDemoForm::SalesMouseDown>(Form.get()));
  std::printf("  Budget.Title = %s, Totals.StandardWidth = %g, Amount.Value = %s, Sales.ChartType = %u (held "
              "values)\n",
              WideToString(Budget->GetTitle()).c_str(), Totals->GetStandardWidth(),
              Amount->GetValue().ToString().c_str(), static_cast<unsigned>(Sales->GetChartType()));

  Heading(
      "Activate the worksheet: its workbook is added first, then the sheet, each written where it differs");
  Excel->Journal().Clear();
  Totals->SetActive(true);
  for (const auto& Entry : Excel->Journal().Entries())
    if (Entry.Kind != xl::CallKind::Get) std::printf("  %s\n", Entry.ToString().c_str());
  const std::string BookName = WideToString(Budget->GetWorkbookName());
  const std::string SheetName = WideToString(Totals->GetWorksheetName());
  std::printf("  Excel named them %s and %s\n", BookName.c_str(), SheetName.c_str());
  std::printf("  user: types 7 into A1 of %s\n", SheetName.c_str());
  Excel->EditCell(BookName, SheetName, "A1", OleVariant(std::int32_t{7}));

  Heading("Activate the ranges and the chart: the cells are written, a chart sheet is added");
  Excel->Journal().Clear();
  Amount->SetActive(true);
  Total->SetActive(true);
  Sales->SetActive(true);
  for (const auto& Entry : Excel->Journal().Entries())
    if (Entry.Kind != xl::CallKind::Get) std::printf("  %s\n", Entry.ToString().c_str());
  std::printf("  %s!B2 holds %s (a number: %s), B3 computes %s; the chart sheet is %s\n", SheetName.c_str(),
              Amount->GetText().ToString().c_str(), Amount->GetValue().VType() == VT_R8 ? "yes" : "no",
              Total->GetText().ToString().c_str(), WideToString(Sales->GetChartName()).c_str());
  const std::string ChartSheet = WideToString(Sales->GetChartName());
  std::printf("  user: clicks the chart\n");
  Excel->ChartEvent(BookName, ChartSheet, "MouseDown", {1, 0, 120, 80});

  Heading("The form file (held values, handlers by name; Active is true)");
  const std::string Text = ComponentToText(Form.get());
  std::fputs(Text.c_str(), stdout);

  Heading("Deactivate, then read the form file back: Loaded starts a new Excel");
  App->SetActive(false);
  Form.reset();
  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* Copy = dynamic_cast<TExcelApplication*>(Read->FindComponent("ExcelApp"));
  if (!Copy) throw Exception("the form file has no ExcelApp");
  std::printf("  read back: Active = %s, Caption = %s, handlers %s\n", Copy->GetActive() ? "true" : "false",
              WideToString(Copy->GetCaption()).c_str(),
              Copy->GetSheetChange().Assigned() && Copy->GetWorkbookBeforeClose().Assigned() ? "assigned"
                                                                                             : "missing");
  const std::string Again = ComponentToText(Read.get());
  std::fputs(Again.c_str(), stdout);
  std::printf("  the form file %s\n", Again == Text ? "reads back unchanged" : "CHANGED");

  Read.reset();
  Excel.reset();
  const std::string Left = xl::ExcelDouble::LeftOvers();
  std::printf("\n== Done: %s\n", Left.empty() ? "nothing of Excel is left alive" : Left.c_str());
  return Left.empty() && Again == Text && RunWord() ? 0 : 1;
}

} // namespace

int main() {
  // By the time the handler prints, Run's locals have been destroyed, so components and the COM
  // apartment are already closed down.
  try {
    return Run();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "officecomp_demo: %s\n", E.what());
    return 1;
  }
}
