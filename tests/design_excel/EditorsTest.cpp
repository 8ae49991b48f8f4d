// The Excel editors: the parent selector, the variant editor, the workbook dialog, the constant lists
// and the checked editors on a dead Excel.
#include "DesignFixture.h"

#include "officecomp/excel/ExcelChart.h"
#include "officecomp/excel/ExcelRange.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/SysUtils.h"

#include <optional>

namespace officecomp::excel::design::test {
namespace {

// Exercises property editors the way a designer does: an editor is taken from the registry with
// EditorFor, or built directly with Editor, then read, set, listed or opened, and the component
// behind it is checked. ParentTest supplies a small tree of Excel components for the parent and
// pick list cases, and TLoose stands in where a property must hold arbitrary values. The file
// dialog is replaced by a double that records its starting state and gives a prepared answer.
// Editors read the component at each GetValue, so a test may change the component underneath an
// existing editor.
class ParentTest : public DesignTest {
protected:
  // The order of these members matters twice: a parent must exist before Make passes it on, and
  // the parent lists expected below follow the order of creation.
  TExcelApplication* App = Make<TExcelApplication>("App");
  TExcelApplication* App2 = Make<TExcelApplication>("App2");
  TExcelWorkbook* Book = Make<TExcelWorkbook>("Book", App);
  // Left without an application, to show that a component may be offered as a parent without
  // having one itself.
  TExcelWorkbook* Book2 = Make<TExcelWorkbook>("Book2");
  TExcelWorksheet* Sheet = Make<TExcelWorksheet>("Sheet", Book);
  TExcelWorksheet* Sheet2 = Make<TExcelWorksheet>("Sheet2", Book2);
  TExcelChart* Chart = Make<TExcelChart>("Chart", Book);
  TExcelRange* Range = Make<TExcelRange>("Range", Sheet);
};

TEST_F(ParentTest, TheDropDownOffersOnlyTheParentsTheComponentAccepts) {
  struct Case {
    TComponent* Edited;
    std::vector<std::string> Offered;
  };
  // The kind of the edited component decides: workbooks take applications, sheets and charts take
  // workbooks, ranges take worksheets. The present parent stays in the list, as App does for Book.
  const Case Cases[] = {{Book, {"App", "App2"}},
                        {Book2, {"App", "App2"}},
                        {Sheet, {"Book", "Book2"}},
                        {Chart, {"Book", "Book2"}},
                        {Range, {"Sheet", "Sheet2"}}};
  for (const Case& C : Cases) {
    auto Parent = EditorFor(C.Edited, "Parent");
    EXPECT_EQ(ValuesOf(*Parent), C.Offered) << C.Edited->GetName();
  }
  // several selected: the list is the first one's
  Designer->SetSelections({Sheet, Book});
  auto Parent = GetComponentProperties(*Designer);
  auto It = std::find_if(Parent.begin(), Parent.end(), [](auto& I) { return I.PropInfo->Name == "Parent"; });
  // An assertion that ends the test, because the iterator is dereferenced next.
  ASSERT_NE(It, Parent.end());
  EXPECT_EQ(ValuesOf(*It->Editor), (std::vector<std::string>{"Book", "Book2"}));
}

TEST_F(ParentTest, TheParentIsShownAndSetByNameAndAnUnsuitableOneIsRefused) {
  auto Parent = EditorFor(Sheet, "Parent");
  EXPECT_EQ(Parent->GetValue(), "Book");
  // Component names are matched without regard to case: "book2" finds Book2.
  Parent->SetValue("book2");
  EXPECT_EQ(Sheet->GetParent(), Book2);
  try {
    Parent->SetValue("App2");
    ADD_FAILURE() << "took an application";
  } catch (const EExcelError& E) {
    EXPECT_EQ(E.Message(), "Component App2 can't be the parent");
  }
  // The refused value leaves the parent set before it in place.
  EXPECT_EQ(Sheet->GetParent(), Book2);
  EXPECT_GE(Designer->ModifiedCount(), 1);
}

TEST_F(ParentTest, NoComponentThatWouldCloseACycleIsOffered) {
  // components that accept any Excel component as parent: their own child and grandchild would make
  // the tree a cycle, which SetParent refuses, so the list must not offer them either
  auto* Top = Make<TLoose>("Top");
  auto* Child = Make<TLoose>("Child", Top);
  auto* Grandchild = Make<TLoose>("Grandchild", Child);
  auto Parent = Editor<TParentProperty>(Top, "Parent");
  const auto Offered = ValuesOf(*Parent);
  // Top, Child and Grandchild are missing: the component itself and everything below it would
  // close a cycle.
  EXPECT_EQ(Offered, (std::vector<std::string>{"App", "App2", "Book", "Book2", "Sheet", "Sheet2", "Chart", "Range"}));
  for (const std::string& Name : Offered) { // each one offered is accepted
    Parent->SetValue(Name);
    EXPECT_EQ(Top->GetParent()->GetName(), Name);
  }
  // Leaving a name out of the list does not stop it from being typed, so the refusal has to hold
  // for SetValue as well.
  EXPECT_THROW(Parent->SetValue("Grandchild"), EExcelError);
  // Seen from the bottom of the tree, Top and Child are ancestors and make no cycle, so both are
  // offered. Only Grandchild itself is left out.
  EXPECT_EQ(ValuesOf(*Editor<TParentProperty>(Grandchild, "Parent")),
            (std::vector<std::string>{"App", "App2", "Book", "Book2", "Sheet", "Sheet2", "Chart", "Range", "Top",
                                      "Child"}));
}

// ---- The variant editor ---------------------------------------------------------------------------

TEST_F(DesignTest, TheVariantEditorShowsNullEmptyAndNumbersAndStoresTextAsAString) {
  auto* Loose = Make<TLoose>("Loose");
  auto Data = Editor<TOleVariantProperty>(Loose, "Data");
  struct Case {
    OleVariant Value;
    std::string_view Shown;
  };
  // The Null variant and the string "Null" look alike in the editor, so the shown text does not
  // tell which of them is stored.
  const Case Cases[] = {{OleVariant::Null(), "Null"},
                        {OleVariant(), ""},
                        {OleVariant(2.5), "2.5"},
                        {OleVariant(WideString(u"Null")), "Null"},
                        {OleVariant(std::int32_t{-7}), "-7"}};
  for (const Case& C : Cases) {
    Loose->FData = C.Value;
    EXPECT_EQ(Data->GetValue(), C.Shown) << C.Value.DebugString();
  }
  SafeArray Array(VT_VARIANT, {{0, 2}});
  // An array has no text form. The editor shows the conversion error in parentheses instead of
  // letting it escape.
  Loose->FData = OleVariant(std::move(Array));
  const std::string Shown = Data->GetValue();
  EXPECT_EQ(Shown.front(), '(');
  EXPECT_NE(Shown.find("Could not convert variant"), std::string::npos) << Shown;
  // From here on GetData throws, and the editor turns the getter's message into the shown value in
  // the same way.
  Loose->Failure = "no value";
  EXPECT_EQ(Data->GetValue(), "(no value)");

  // No text is interpreted: "1.5" does not become a number, "Null" not the Null variant, and ""
  // becomes an empty string, not an empty variant. The check reads FData directly because Failure
  // is still set and GetData would throw.
  for (const char* Text : {"1.5", "Null", ""}) {
    Data->SetValue(Text);
    EXPECT_EQ(Loose->FData, OleVariant(WideString(Utf8ToUtf16(Text)))) << Text;
  }
}

TEST_F(ParentTest, TheRangesVariantsAndPickListsUseTheirEditors) {
  auto Value = EditorFor(Range, "Value");
  Value->SetValue("42");
  EXPECT_EQ(Range->GetValue(), OleVariant(WideString(u"42"))); // typed digits stay a string
  EXPECT_EQ(Value->GetValue(), "42");
  EXPECT_EQ(EditorFor(Range, "Range")->GetValue(), "A1");
  auto Order = EditorFor(Range, "ReadingOrder");
  EXPECT_EQ(Order->GetValue(), "xlLTR");
  // The names come in the order of the table, not of the alphabet; sorting is only requested
  // through paSortList.
  EXPECT_EQ(ValuesOf(*Order), (std::vector<std::string>{"xlRTL", "xlLTR", "xlContext"}));
  EXPECT_EQ(EditorFor(Chart, "ChartType")->GetAttributes(), (TPropertyAttributes{paValueList, paSortList}));
  EXPECT_EQ(ValuesOf(*EditorFor(Chart, "ChartType")).size(), 73u);
  EXPECT_EQ(ValuesOf(*EditorFor(Chart, "Visible")), (std::vector<std::string>{"xlSheetVisible", "xlSheetHidden",
                                                                              "xlSheetVeryHidden"}));
}

// ---- The workbook file dialog ---------------------------------------------------------------------

struct DialogDouble : IOpenDialogService {
  std::optional<std::string> Answer; // the file the user picks; none: cancel
  int Shown = 0;
  std::string FileName, InitialDir, Filter;
  std::int32_t FilterIndex = 0;
  TOpenOptions Options;
  // The starting state is copied before the answer is applied, otherwise FileName would record the
  // picked file. On cancel the dialog is left as it was.
  bool Execute(TOpenDialog& Dialog) override {
    ++Shown;
    FileName = Dialog.GetFileName();
    InitialDir = Dialog.GetInitialDir();
    Filter = Dialog.GetFilter();
    FilterIndex = Dialog.GetFilterIndex();
    Options = Dialog.GetOptions();
    if (!Answer) return false;
    Dialog.SetFileName(*Answer);
    return true;
  }
};

class WorkbookDialogTest : public DesignTest {
protected:
  DialogDouble Dialogs;
  // Holds the address of Dialogs, so it is declared after it and destroyed before it.
  TDialogServiceScope Services{nullptr, &Dialogs};
  TExcelApplication* App = Make<TExcelApplication>("App");
  TExcelWorkbook* Book = Make<TExcelWorkbook>("Book", App);
};

TEST_F(WorkbookDialogTest, TheDialogStartsAtTheCurrentFileAndConfirmingSetsTheFullName) {
  auto Name = EditorFor(Book, "WorkbookName");
  EXPECT_EQ(Name->GetAttributes(), (TPropertyAttributes{paDialog, paRevertable}));
  struct Case {
    std::u16string Current;
    std::string_view Dir, File;
  };
  // The split falls after the last slash of either kind, or after the drive's colon if there is
  // none, and the separator stays with the directory: "D:Q2.xls" gives "D:" and "Q2.xls". A bare
  // name has an empty directory.
  const Case Cases[] = {{u"C:\\Reports\\Q1.xls", "C:\\Reports\\", "Q1.xls"},
                        {u"/srv/books/Plan.xlsx", "/srv/books/", "Plan.xlsx"},
                        {u"D:Q2.xls", "D:", "Q2.xls"},
                        {u"Q3.xls", "", "Q3.xls"},
                        {u"", "", ""}};
  Dialogs.Answer = "/srv/books/Chosen.xlsx";
  for (const Case& C : Cases) {
    // Set again for each case, since the previous round left the chosen file as the name.
    Book->SetWorkbookName(C.Current);
    Name->Edit();
    EXPECT_EQ(Dialogs.InitialDir, C.Dir);
    EXPECT_EQ(Dialogs.FileName, C.File);
    EXPECT_EQ(Book->GetWorkbookName(), u"/srv/books/Chosen.xlsx");
  }
  EXPECT_EQ(Dialogs.Filter, "Excel files (*.xls; *.xlsx)|*.xls;*.xlsx|All files (*.*)|*.*");
  EXPECT_EQ(Dialogs.FilterIndex, 1);
  EXPECT_EQ(Dialogs.Options, (TOpenOptions{ofHideReadOnly, ofEnableSizing, ofPathMustExist, ofFileMustExist}));
  // One for each of the five confirmed dialogs; the direct calls of SetWorkbookName do not count.
  EXPECT_EQ(Designer->ModifiedCount(), 5);
}

TEST_F(WorkbookDialogTest, CancellingChangesNothing) {
  Book->SetWorkbookName(u"/srv/books/Plan.xlsx");
  EditorFor(Book, "WorkbookName")->Edit();
  EXPECT_EQ(Dialogs.Shown, 1);
  EXPECT_EQ(Book->GetWorkbookName(), u"/srv/books/Plan.xlsx");
  EXPECT_EQ(Designer->ModifiedCount(), 0);
}

TEST_F(WorkbookDialogTest, AnActiveWorkbookStartsWithoutADirectoryAndRefusesTheChange) {
  Book->SetActive(true); // a new workbook: Excel's name, no path
  auto Name = EditorFor(Book, "WorkbookName");
  Dialogs.Answer = "/srv/books/Other.xlsx";
  // The dialog is shown and confirmed first; the exception comes from setting the name of an open
  // workbook, and Edit passes it on.
  EXPECT_THROW(Name->Edit(), EExcelError);
  EXPECT_EQ(Dialogs.InitialDir, "");
  EXPECT_EQ(Dialogs.FileName, "Book1");
  EXPECT_EQ(Book->GetWorkbookName(), u"Book1");
  Dialogs.Answer.reset(); // and the dialog works again afterwards
  Name->Edit();
  EXPECT_EQ(Dialogs.Shown, 2);
  // Activating the workbook also started App's Excel. With this set, closing App at teardown ends
  // it, as the double must have nothing left running.
  App->SetQuitOnClose(true);
}

// ---- The constant lists ---------------------------------------------------------------------------

TEST_F(DesignTest, EveryConstantListHasItsEntriesAndOnlyTheFileFormatsShareValues) {
  struct Table {
    std::string_view Editor;
    TConstantTable Entries;
    std::size_t Count;
  };
  const Table Tables[] = {
      {"TXlCalculationProperty", TXlCalculationProperty::Table(), 3},
      {"TXlCommandUnderlinesProperty", TXlCommandUnderlinesProperty::Table(), 3},
      {"TXlMousePointerProperty", TXlMousePointerProperty::Table(), 4},
      {"TXlCursorMovementProperty", TXlCursorMovementProperty::Table(), 2},
      {"TXlCutCopyModeProperty", TXlCutCopyModeProperty::Table(), 2},
      {"TXlDataEntryModeProperty", TXlDataEntryModeProperty::Table(), 3},
      {"TXlDefaultSheetDirectionProperty", TXlDefaultSheetDirectionProperty::Table(), 2},
      {"TXlCommentDisplayModeProperty", TXlCommentDisplayModeProperty::Table(), 3},
      {"TXlEnableCancelKeyProperty", TXlEnableCancelKeyProperty::Table(), 3},
      {"TXlMailSystemProperty", TXlMailSystemProperty::Table(), 3},
      {"TXlDirectionProperty", TXlDirectionProperty::Table(), 4},
      {"TXlReferenceStyleProperty", TXlReferenceStyleProperty::Table(), 2},
      {"TXlTransitionMenuKeyActionProperty", TXlTransitionMenuKeyActionProperty::Table(), 2},
      {"TXlWindowStateProperty", TXlWindowStateProperty::Table(), 3},
      {"TXlSaveConflictResolutionProperty", TXlSaveConflictResolutionProperty::Table(), 3},
      {"TXlDisplayDrawingObjectsProperty", TXlDisplayDrawingObjectsProperty::Table(), 3},
      {"TXlFileFormatProperty", TXlFileFormatProperty::Table(), 54},
      {"TXlConsolidationFunctionProperty", TXlConsolidationFunctionProperty::Table(), 12},
      {"TXlEnableSelectionProperty", TXlEnableSelectionProperty::Table(), 3},
      {"TXlSheetTypeProperty", TXlSheetTypeProperty::Table(), 5},
      {"TXlSheetVisibilityProperty", TXlSheetVisibilityProperty::Table(), 3},
      {"TXlBarShapeProperty", TXlBarShapeProperty::Table(), 6},
      {"TXlChartTypeProperty", TXlChartTypeProperty::Table(), 73},
      {"TXlDisplayBlanksAsProperty", TXlDisplayBlanksAsProperty::Table(), 3},
      {"TXlLocationInTableProperty", TXlLocationInTableProperty::Table(), 9},
      {"TXlReadingOrderProperty", TXlReadingOrderProperty::Table(), 3},
  };
  // Catches a row dropped from the list above, whose table would otherwise go unchecked without
  // notice.
  EXPECT_EQ(std::size(Tables), 26u);
  for (const Table& T : Tables) {
    EXPECT_EQ(T.Entries.size(), T.Count) << T.Editor;
    std::vector<std::string> Shared;
    // Compares each pair once, with the earlier entry named first. That order counts, since the
    // earlier name is the one shown for a shared value.
    for (std::size_t i = 0; i < T.Entries.size(); ++i)
      for (std::size_t j = i + 1; j < T.Entries.size(); ++j)
        if (T.Entries[i].Value == T.Entries[j].Value)
          Shared.push_back(std::string(T.Entries[i].Name) + "=" + std::string(T.Entries[j].Name));
    if (T.Editor == "TXlFileFormatProperty")
      EXPECT_EQ(Shared, (std::vector<std::string>{"xlAddIn=xlAddIn8", "xlExcel5=xlExcel7", "xlTemplate=xlTemplate8",
                                                  "xlOpenXMLWorkbook=xlWorkbookDefault"}));
    else
      EXPECT_TRUE(Shared.empty()) << T.Editor;
  }
  // 51 to 112 ascending, xlBubble (15) between 86 and 87, then the ten basic types
  const TConstantTable Charts = TXlChartTypeProperty::Table();
  // 51 to 86 are 36 entries and fill the indexes 0 to 35, so xlBubble has 36. 87 to 112 are 26
  // more, at 37 to 62, and the ten basic types fill 63 to 72, which makes 73 in all.
  EXPECT_EQ(Charts[36].Name, "xlBubble");
  EXPECT_EQ(Charts[35].Value, 86);
  EXPECT_EQ(Charts[37].Value, 87);
  EXPECT_EQ(Charts[63].Name, "xl3DColumn");
  EXPECT_EQ(Charts[72].Name, "xlRadar");
}

TEST_F(DesignTest, ConstantListsShowAndTakeTheirNames) {
  auto* App = Make<TExcelApplication>("App");
  auto* Sheet = Make<TExcelWorksheet>("Sheet");
  auto WindowState = EditorFor(App, "WindowState");
  // A number is accepted as well as a name, and is shown by its name if the table has one.
  WindowState->SetValue("-4137");
  EXPECT_EQ(WindowState->GetValue(), "xlMaximized");
  WindowState->SetValue("-4143");
  // TOleEnum is unsigned, hence the cast for a negative constant.
  EXPECT_EQ(App->GetWindowState(), TOleEnum(-4143));
  EXPECT_EQ(WindowState->GetValue(), "xlNormal");
  EXPECT_EQ(WindowState->GetAttributes(), (TPropertyAttributes{paValueList, paSortList}));

  auto SaveFormat = EditorFor(App, "DefaultSaveFormat");
  SaveFormat->SetValue("xlExcel7");
  EXPECT_EQ(App->GetDefaultSaveFormat(), 39u);
  // xlExcel7 and xlExcel5 share the value 39. Only the value is stored, so reading back gives the
  // first name in the table, not the one that was set.
  EXPECT_EQ(SaveFormat->GetValue(), "xlExcel5");
  SaveFormat->SetValue("xlWorkbookDefault");
  EXPECT_EQ(SaveFormat->GetValue(), "xlOpenXMLWorkbook");
  const auto Names = ValuesOf(*SaveFormat);
  EXPECT_EQ(Names.size(), 54u); // both names of a shared value
  EXPECT_EQ(std::count(Names.begin(), Names.end(), "xlTemplate8"), 1);
  // Unlike component names, constant names must match exactly, case and prefix included.
  for (const char* Text : {"xlexcel7", "XLEXCEL7", "Excel7"}) {
    EXPECT_THROW(SaveFormat->SetValue(Text), EConvertError) << Text;
  }
  // Still the 51 stored through xlWorkbookDefault: none of the three refused texts changed it.
  EXPECT_EQ(App->GetDefaultSaveFormat(), 51u);

  EXPECT_EQ(EditorFor(App, "DisplayCommentIndicator")->GetValue(), "xlCommentIndicatorOnly"); // -1
  EXPECT_EQ(EditorFor(Sheet, "Visible")->GetValue(), "xlSheetVisible");                     // -1
  EXPECT_EQ(EditorFor(App, "Cursor")->GetValue(), "xlDefault");
  EXPECT_EQ(EditorFor(App, "CursorMovement")->GetValue(), "0"); // an Integer held value in no entry

  // any table on an enumeration field: the value in no entry as a signed number
  auto* Loose = Make<TLoose>("Loose");
  struct Case {
    std::unique_ptr<TPropertyEditor> Editor;
    TOleEnum Value;
    std::string_view Shown;
  };
  // The same value depends on the table for its name: -4105 is xlCalculationAutomatic in one and
  // in no entry of the mouse pointers, where it appears as "-4105" and not as a large unsigned
  // number.
  Case Cases[] = {{Editor<TXlConsolidationFunctionProperty>(Loose, "Code"), 1000, "xlUnknown"},
                  {Editor<TXlChartTypeProperty>(Loose, "Code"), 51, "xlColumnClustered"},
                  {Editor<TXlChartTypeProperty>(Loose, "Code"), 0, "0"},
                  {Editor<TXlReadingOrderProperty>(Loose, "Code"), TOleEnum(-5002), "xlContext"},
                  {Editor<TXlSheetVisibilityProperty>(Loose, "Code"), 7, "7"},
                  {Editor<TXlCalculationProperty>(Loose, "Code"), TOleEnum(-4105), "xlCalculationAutomatic"},
                  {Editor<TXlMousePointerProperty>(Loose, "Code"), TOleEnum(-4105), "-4105"}};
  for (Case& C : Cases) {
    // All the editors look at the same field of Loose, so each case stores its value just before
    // its editor reads it.
    Loose->FCode = C.Value;
    EXPECT_EQ(C.Editor->GetValue(), C.Shown) << C.Value;
  }
  EXPECT_EQ(ValuesOf(*Editor<TXlChartTypeProperty>(Loose, "Code")).size(), 73u);
}

// ---- The checked editors on a dead Excel ----------------------------------------------------------

TEST_F(DesignTest, LivePropertiesOfADeadExcelShowTheAutomationError) {
  auto* App = Make<TExcelApplication>("App");
  App->SetActive(true);
  auto Caption = EditorFor(App, "Caption");
  // An error would be shown in parentheses, so this establishes that the caption is a real one
  // while Excel is alive.
  EXPECT_NE(Caption->GetValue().substr(0, 1), "(");
  Server().Quit(); // the user closes Excel; the component still holds it
  // The expected text is built from the system's message for the lost server, so the test does not
  // depend on its wording.
  const std::string Gone = "(" + OleErrorMessage(RPC_S_SERVER_UNAVAILABLE) + ")";
  for (const char* Property : {"Caption", "Build", "DisplayAlerts", "StandardFontSize", "ActivePrinter"})
    EXPECT_EQ(EditorFor(App, Property)->GetValue(), Gone) << Property;
  EXPECT_EQ(EditorFor(App, "WindowState")->GetValue(), Gone); // a constant list too
  EXPECT_EQ(EditorFor(App, "QuitOnClose")->GetValue(), "False"); // a plain field reads on
  // Uses the editor made before Excel quit. Reading hides the failure behind a text, but a failed
  // write has to be reported as an exception.
  EXPECT_THROW(Caption->SetValue("x"), EOleSysError);           // setting is never guarded
}

} // namespace
} // namespace officecomp::excel::design::test
