// The worksheet-name list: read from the live workbook, which it opens (and so Excel) and leaves open;
// nothing without a parent; the names gathered before a failure; components destroyed meanwhile.
#include "DesignFixture.h"

#include "officecomp/excel/ExcelChart.h"

namespace officecomp::excel::design::test {
namespace {

class NameListTest : public DesignTest {
protected:
  TExcelApplication* App = Make<TExcelApplication>("App");
  TExcelWorkbook* Book = Make<TExcelWorkbook>("Book", App);
  TExcelWorksheet* Sheet = Make<TExcelWorksheet>("Sheet", Book);
  NameListTest() { App->SetQuitOnClose(true); }
};

TEST_F(NameListTest, TheListOpensTheWorkbookAndItsApplicationAndLeavesThemOpen) {
  auto Names = EditorFor(Sheet, "WorksheetName");
  EXPECT_EQ(Names->GetAttributes(), (TPropertyAttributes{paValueList, paSortList}));
  EXPECT_EQ(ValuesOf(*Names), (std::vector<std::string>{"Sheet1", "Sheet2", "Sheet3"}));
  EXPECT_TRUE(App->GetActive());
  EXPECT_TRUE(Book->GetActive());
  EXPECT_FALSE(Sheet->GetActive());
  Server().AddSheet("Book1");
  EXPECT_EQ(ValuesOf(*Names).size(), 4u); // read again from Excel each time
  Names->SetValue("Sheet2");               // and set as typed: the component's own setter
  EXPECT_EQ(Sheet->GetWorksheetName(), u"Sheet2");
}

TEST_F(NameListTest, WithoutAParentTheListIsEmptyAndNothingStarts) {
  auto* Orphan = Make<TExcelWorksheet>("Orphan");
  EXPECT_TRUE(ValuesOf(*EditorFor(Orphan, "WorksheetName")).empty());
  EXPECT_TRUE(xl::ExcelDouble::Servers().empty());
  // several selected (an editor with an entry for each): the first one's list
  TWorksheetNameProperty Both(*Designer, 2);
  Both.SetPropEntry(0, Orphan, Orphan->GetClassInfo().FindProperty("WorksheetName"));
  Both.SetPropEntry(1, Sheet, Sheet->GetClassInfo().FindProperty("WorksheetName"));
  Both.Initialize();
  EXPECT_TRUE(ValuesOf(Both).empty());
  EXPECT_FALSE(App->GetActive());
  // no multi-selection: the designer offers the list only for one component
  Designer->SetSelections({Orphan, Sheet});
  for (auto& Item : GetComponentProperties(*Designer))
    EXPECT_NE(Item.PropInfo->Name, "WorksheetName");
}

TEST_F(NameListTest, AFailureEndsTheListWithTheNamesGatheredSoFar) {
  App->SetActive(true);
  Book->SetActive(true);
  Server().FailOnce("Book1!Sheet3", "Name", E_FAIL, "Excel is busy");
  EXPECT_EQ(ValuesOf(*EditorFor(Sheet, "WorksheetName")), (std::vector<std::string>{"Sheet1", "Sheet2"}));
}

TEST_F(NameListTest, AWorkbookThatCannotOpenGivesAnEmptyList) {
  Book->SetWorkbookName(u"/nonexistent/folder/Missing.xlsx");
  EXPECT_TRUE(ValuesOf(*EditorFor(Sheet, "WorksheetName")).empty());
  EXPECT_FALSE(Book->GetActive());
  EXPECT_TRUE(App->GetActive()); // the application was started for it and stays
}

TEST_F(NameListTest, AHandlerMayDestroyTheEditedComponentOrItsWorkbookMeanwhile) {
  auto Names = EditorFor(Sheet, "WorksheetName");
  App->SetNewWorkbook([this](auto&&...) {
    delete Sheet;
    Sheet = nullptr;
  });
  EXPECT_EQ(ValuesOf(*Names).size(), 3u);
  EXPECT_EQ(Form->FindComponent("Sheet"), nullptr);
  EXPECT_TRUE(Designer->GetSelections().empty());

  // the parent workbook itself, while it opens: the list ends there
  auto* Book2 = Make<TExcelWorkbook>("Book2", App);
  auto* Sheet2 = Make<TExcelWorksheet>("Sheet2", Book2);
  auto Names2 = EditorFor(Sheet2, "WorksheetName");
  App->SetNewWorkbook([&](auto&&...) { delete Book2; });
  EXPECT_TRUE(ValuesOf(*Names2).empty());
  EXPECT_EQ(Sheet2->GetParent(), nullptr);
}

TEST_F(NameListTest, TheChartListOpensTheWorkbookAndListsItsChartSheets) {
  auto* Chart = Make<TExcelChart>("Chart", Book);
  auto Names = EditorFor(Chart, "ChartName");
  EXPECT_EQ(Names->GetAttributes(), (TPropertyAttributes{paValueList, paSortList}));
  EXPECT_TRUE(ValuesOf(*Names).empty()); // a new workbook has no chart sheets: no error either
  EXPECT_TRUE(App->GetActive());
  EXPECT_TRUE(Book->GetActive());
  EXPECT_FALSE(Chart->GetActive());
  const ComPtr<Excel::Sheets> Charts = Book->GetExcelCharts();
  for (int i = 0; i < 2; ++i) {
    IDispatch* Raw = nullptr;
    ASSERT_EQ(Charts->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, 0, &Raw), S_OK);
    ComPtr<IDispatch>::Attach(Raw);
  }
  // in Excel's order (a new sheet goes before the active one); the designer sorts them (paSortList)
  std::vector<std::string> Listed = ValuesOf(*Names);
  EXPECT_EQ(Listed, (std::vector<std::string>{"Chart2", "Chart1"}));
  std::sort(Listed.begin(), Listed.end());
  EXPECT_EQ(Listed, (std::vector<std::string>{"Chart1", "Chart2"}));
  EXPECT_FALSE(Chart->GetActive());
  EXPECT_TRUE(ValuesOf(*EditorFor(Make<TExcelChart>("Orphan"), "ChartName")).empty());
}

} // namespace
} // namespace officecomp::excel::design::test
