// The worksheet-name list: read from the live workbook, which it opens (and so Excel) and leaves open;
// nothing without a parent; the names gathered before a failure; components destroyed meanwhile.
#include "DesignFixture.h"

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

TEST_F(NameListTest, AHandlerMayDestroyTheEditedComponentMeanwhile) {
  auto Names = EditorFor(Sheet, "WorksheetName");
  App->SetNewWorkbook([this](auto&&...) {
    delete Sheet;
    Sheet = nullptr;
  });
  EXPECT_EQ(ValuesOf(*Names).size(), 3u);
  EXPECT_EQ(Form->FindComponent("Sheet"), nullptr);
  EXPECT_TRUE(Designer->GetSelections().empty());
}

} // namespace
} // namespace officecomp::excel::design::test
