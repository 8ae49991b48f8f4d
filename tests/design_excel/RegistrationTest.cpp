// The Excel side's registration through the registry: the palette, the editor of every published
// property of the components, the editor table in its order, and the categories.
#include "DesignFixture.h"

#include "officecomp/excel/ExcelChart.h"
#include "officecomp/excel/ExcelRange.h"

#include <map>
#include <set>

namespace officecomp::excel::design::test {
namespace {

using RegistrationTest = DesignTest;

// Checks what loading the Excel design package leaves in the registry by comparing it with tables
// written out by hand here. EditorRows repeats the editor registrations row for row, and ByType
// gives the fallback for a property that no row names. Two tests read EditorRows from opposite
// ends: one walks the registry's entries against the rows, the other walks the published
// properties and asks the registry which editor wins. Components() supplies the classes for the
// palette check and for that second walk. A changed registration therefore needs its row changed
// here, at the same position.
struct EditorRow {
  // Plain names instead of class references, so a row can be compared with the registry's entries
  // and printed in a failure. An empty Property marks a row for a whole type.
  std::string_view Type, Class, Property, Editor;
};

// The editor table: type, component class, property (empty: every property of the type), editor.
const EditorRow EditorRows[] = {
    {"Cardinal", "TExcelApplication", "Calculation", "TXlCalculationProperty"},
    {"Cardinal", "TExcelApplication", "CommandUnderlines", "TXlCommandUnderlinesProperty"},
    {"Cardinal", "TExcelApplication", "Cursor", "TXlMousePointerProperty"},
    {"Integer", "TExcelApplication", "CursorMovement", "TXlCursorMovementProperty"},
    {"Cardinal", "TExcelApplication", "CutCopyMode", "TXlCutCopyModeProperty"},
    {"Cardinal", "TExcelApplication", "DataEntryMode", "TXlDataEntryModeProperty"},
    {"Cardinal", "TExcelApplication", "DefaultSaveFormat", "TXlFileFormatProperty"},
    {"Integer", "TExcelApplication", "DefaultSheetDirection", "TXlDefaultSheetDirectionProperty"},
    {"Cardinal", "TExcelApplication", "DisplayCommentIndicator", "TXlCommentDisplayModeProperty"},
    {"Cardinal", "TExcelApplication", "EnableCancelKey", "TXlEnableCancelKeyProperty"},
    {"Cardinal", "TExcelApplication", "MailSystem", "TXlMailSystemProperty"},
    {"Cardinal", "TExcelApplication", "MoveAfterReturnDirection", "TXlDirectionProperty"},
    {"Cardinal", "TExcelApplication", "ReferenceStyle", "TXlReferenceStyleProperty"},
    {"WideString", "TExcelApplication", "StandardFont", "TFontNameProperty"},
    {"Integer", "TExcelApplication", "TransitionMenuKeyAction", "TXlTransitionMenuKeyActionProperty"},
    {"Cardinal", "TExcelApplication", "WindowState", "TXlWindowStateProperty"},
    {"Cardinal", "TExcelWorkbook", "ConflictResolution", "TXlSaveConflictResolutionProperty"},
    {"Cardinal", "TExcelWorkbook", "DisplayDrawingObjects", "TXlDisplayDrawingObjectsProperty"},
    {"Cardinal", "TExcelWorkbook", "FileFormat", "TXlFileFormatProperty"},
    {"TExcelComponent", "TExcelWorkbook", "Parent", "TParentProperty"},
    {"WideString", "TExcelWorkbook", "WorkbookName", "TWorkbookNameProperty"},
    {"Cardinal", "TExcelWorksheet", "ConsolidationFunction", "TXlConsolidationFunctionProperty"},
    {"Cardinal", "TExcelWorksheet", "EnableSelection", "TXlEnableSelectionProperty"},
    {"TExcelComponent", "TExcelWorksheet", "Parent", "TParentProperty"},
    {"Cardinal", "TExcelWorksheet", "WorksheetType", "TXlSheetTypeProperty"},
    {"Cardinal", "TExcelWorksheet", "Visible", "TXlSheetVisibilityProperty"},
    {"WideString", "TExcelWorksheet", "WorksheetName", "TWorksheetNameProperty"},
    {"Cardinal", "TExcelChart", "BarShape", "TXlBarShapeProperty"},
    {"WideString", "TExcelChart", "ChartName", "TChartNameProperty"},
    {"Cardinal", "TExcelChart", "ChartType", "TXlChartTypeProperty"},
    {"Cardinal", "TExcelChart", "DisplayBlanksAs", "TXlDisplayBlanksAsProperty"},
    {"TExcelComponent", "TExcelChart", "Parent", "TParentProperty"},
    {"Cardinal", "TExcelChart", "Visible", "TXlSheetVisibilityProperty"},
    {"OleVariant", "TExcelRange", "ColumnWidth", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "Formula", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "FormulaLocal", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "HasArray", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "HasFormula", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "RangeHeight", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "IndentLevel", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "RangeLeft", "TOleVariantProperty"},
    {"TExcelComponent", "TExcelRange", "Parent", "TParentProperty"},
    {"OleVariant", "TExcelRange", "PrefixCharacter", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "RowHeight", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "Text", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "RangeTop", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "Value", "TOleVariantProperty"},
    {"OleVariant", "TExcelRange", "RangeWidth", "TOleVariantProperty"},
    {"Cardinal", "TExcelRange", "LocationInTable", "TXlLocationInTableProperty"},
    {"Cardinal", "TExcelRange", "ReadingOrder", "TXlReadingOrderProperty"},
    {"OleVariant", "TExcelRange", "Range", "TOleVariantProperty"},
    {"WideString", "TExcelComponent", "", "TCheckedStringProperty"},
    {"Integer", "TExcelComponent", "", "TCheckedIntegerProperty"},
    {"Byte", "TExcelComponent", "", "TCheckedIntegerProperty"},
    {"WordBool", "TExcelComponent", "", "TCheckedBoolProperty"},
    {"Double", "TExcelComponent", "", "TCheckedFloatProperty"},
};

// What a property named in no row gets, by its type: the checked editors for the types the last rows
// register, the designer's plain editors for the others (a TOleEnum keeps the integer editor).
const std::map<std::string_view, std::string_view> ByType = {
    {"WideString", "TCheckedStringProperty"}, {"Integer", "TCheckedIntegerProperty"},
    {"Byte", "TCheckedIntegerProperty"},      {"WordBool", "TCheckedBoolProperty"},
    {"Double", "TCheckedFloatProperty"},      {"Cardinal", "TIntegerProperty"},
    {"Boolean", "TBoolProperty"},             {"String", "TStringProperty"},
    {"Method", "TMethodProperty"},
};

// The order is part of the expectation: the palette test compares this whole vector with the
// page's classes, so swapping two entries here fails it.
const std::vector<const TClassInfo*>& Components() {
  // Built on the first call, which keeps it independent of the order in which other source files
  // initialise their statics. The pointers refer to the classes' own info objects, so comparisons
  // with the registry are by identity, not by name.
  static const std::vector<const TClassInfo*> Classes{&TExcelApplication::ClassInfo(), &TExcelWorkbook::ClassInfo(),
                                                      &TExcelWorksheet::ClassInfo(), &TExcelChart::ClassInfo(),
                                                      &TExcelRange::ClassInfo()};
  return Classes;
}

TEST_F(RegistrationTest, ThePalettePageExcelListsTheComponentsInOrder) {
  // Asserted rather than expected, because the next line indexes the first page and must not run
  // on an empty palette. The size of 1 also says that no other page is registered.
  ASSERT_EQ(DesignRegistry().Palette().size(), 1u);
  EXPECT_EQ(DesignRegistry().Palette()[0].Name, "Excel");
  EXPECT_EQ(DesignRegistry().PaletteClasses("Excel"), Components());
  // The class can also be looked up by its name, and the lookup yields the same info object, not
  // an equal copy.
  EXPECT_EQ(GetClass("TExcelWorksheet"), &TExcelWorksheet::ClassInfo());
}

// Compares by position, so a row that is moved fails even if the set of rows is unchanged. The
// five rows for whole types stand last, after the 51 that name a property.
TEST_F(RegistrationTest, TheEditorTableIsRegisteredInItsOrder) {
  const auto& Entries = DesignRegistry().PropertyEditors();
  // The loop below indexes EditorRows with the registry's count, so a longer registry would read
  // past the array. Equal sizes also rule out an extra or a lost registration: 51 named rows and 5
  // for whole types make 56.
  ASSERT_EQ(Entries.size(), std::size(EditorRows));
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const EditorRow& Row = EditorRows[i];
    // The message counts rows from 1, so "row 1" is Calculation of the application.
    EXPECT_EQ(TypeName(Entries[i].PropertyType), Row.Type) << "row " << i + 1;
    EXPECT_EQ(Entries[i].ComponentClass->Name, Row.Class) << "row " << i + 1;
    EXPECT_EQ(Entries[i].PropertyName, Row.Property) << "row " << i + 1;
    EXPECT_EQ(Entries[i].EditorClass->Name, Row.Editor) << "row " << i + 1;
  }
}

// Asks the registry for the winning editor of each published property and works out the expected
// one separately: from the row that names the property, else from ByType. It also works backwards,
// since rows that match no published property are left over and reported.
TEST_F(RegistrationTest, EveryPublishedPropertyGetsTheEditorOfItsRowElseOfItsType) {
  // Counts the properties that took their editor from a named row, for the total checked after the
  // loops.
  int Named = 0;
  for (const TClassInfo* Class : Components()) {
    // The names still waiting for a published property of this class. The set is made afresh for
    // each class because names recur: Parent has a row for four of the classes and Visible for
    // two.
    std::set<std::string_view> Rows;
    for (const EditorRow& Row : EditorRows)
      if (Row.Class == Class->Name) Rows.insert(Row.Property);
    for (const TPropInfo* Prop : Class->AllProperties()) {
      // The class is passed along with the property because the registrations are bound to
      // component classes. The same name can get different editors, or none of its own, in
      // different classes.
      const std::string_view Picked = DesignRegistry().GetEditorClass(*Prop, *Class).Name;
      std::string_view Expected;
      // The rows for whole types carry the class name TExcelComponent, which is none of the five
      // classes walked here, so they cannot match. A property without a named row leaves Expected
      // empty and falls through to ByType.
      for (const EditorRow& Row : EditorRows)
        if (Row.Class == Class->Name && SameText(Row.Property, Prop->Name)) Expected = Row.Editor;
      if (!Expected.empty()) {
        ++Named;
        // This erase needs the exact spelling, while the match above ignores case. A row whose
        // name differs from the property in case alone would find its editor but stay in the set,
        // and the check after the loop would report it.
        Rows.erase(Prop->Name);
      } else {
        // Stops the test with the property's name before at() could throw for an unlisted type.
        // OleVariant and TExcelComponent are left out of ByType, so a new property of either type
        // fails here until it gets a row of its own.
        ASSERT_TRUE(ByType.count(TypeName(TypeOf(*Prop)))) << Class->Name << "." << Prop->Name;
        Expected = ByType.at(TypeName(TypeOf(*Prop)));
      }
      EXPECT_EQ(Picked, Expected) << Class->Name << "." << Prop->Name << " (" << TypeName(TypeOf(*Prop)) << ")";
    }
    // The message dereferences begin(), which would be invalid on an empty set. It is evaluated
    // only when the expectation fails, and then the set holds at least one name.
    EXPECT_TRUE(Rows.empty()) << Class->Name << " publishes no " << *Rows.begin();
  }
  // 16 for the application, 5 for the workbook, 6 for the worksheet, 6 for the chart and 18 for
  // the range. A named row added to or taken from the table changes this number too.
  EXPECT_EQ(Named, 51);
  // the cases that matter most, spelled out
  auto Pick = [](const TClassInfo& C, std::string_view P) {
    // P has to name a published property, because the result of FindProperty is dereferenced and
    // is null for an unknown name, as the last check of this test shows.
    return DesignRegistry().GetEditorClass(*C.FindProperty(P), C).Name;
  };
  // StandardFont and ActivePrinter are both WideString properties of the application. The first
  // has a named row, which wins over the row for the type; the second has none and gets the
  // checked string editor.
  EXPECT_EQ(Pick(TExcelApplication::ClassInfo(), "StandardFont"), "TFontNameProperty");
  EXPECT_EQ(Pick(TExcelApplication::ClassInfo(), "ActivePrinter"), "TCheckedStringProperty");
  EXPECT_EQ(Pick(TExcelApplication::ClassInfo(), "LocaleID"), "TCheckedIntegerProperty");
  // Creator is a Cardinal without a row. No row covers Cardinal as a whole, so the designer's
  // plain integer editor remains.
  EXPECT_EQ(Pick(TExcelWorksheet::ClassInfo(), "Creator"), "TIntegerProperty");
  EXPECT_EQ(Pick(TExcelChart::ClassInfo(), "ChartName"), "TChartNameProperty");
  EXPECT_EQ(Pick(TExcelChart::ClassInfo(), "LocaleID"), "TCheckedIntegerProperty");
  EXPECT_EQ(Pick(TExcelChart::ClassInfo(), "HasLegend"), "TCheckedBoolProperty");
  EXPECT_EQ(Pick(TExcelChart::ClassInfo(), "Creator"), "TIntegerProperty");
  EXPECT_EQ(Pick(TExcelChart::ClassInfo(), "Visible"), "TXlSheetVisibilityProperty");
  EXPECT_EQ(Pick(TExcelRange::ClassInfo(), "ReadingOrder"), "TXlReadingOrderProperty");
  EXPECT_EQ(Pick(TExcelRange::ClassInfo(), "Count"), "TCheckedIntegerProperty");
  EXPECT_EQ(TExcelApplication::ClassInfo().FindProperty("Parent"), nullptr); // the application has none
}

// One registration: a category, the class it applies to and the property names in the order they
// were given. A category recurs with different classes, so Category alone does not identify a row.
struct CategoryRow {
  std::string_view Category, Class;
  std::vector<std::string_view> Properties;
};

// Holds the 21 expected registrations and compares them by position, down to the order of the
// names within a row.
TEST_F(RegistrationTest, TheCategoriesAreRegisteredInTheirOrder) {
  const std::vector<CategoryRow> Rows = {
      {"Action", "TExcelApplication", {"Active"}},
      {"Drag, Drop and Docking", "TExcelApplication", {"CellDragAndDrop"}},
      {"Locale", "TExcelApplication", {"LocaleID"}},
      {"Input", "TExcelApplication", {"DataEntryMode", "EditDirectlyInCell", "EnableCancelKey", "Interactive",
                                      "MoveAfterReturn", "MoveAfterReturnDirection", "RollZoom", "TransitionMenuKey",
                                      "TransitionMenuKeyAction", "TransitionNavigKeys", "UserControl"}},
      {"Readonly", "TExcelApplication", {"Creator", "CalculationVersion", "Build", "CanPlaySounds", "CanRecordSounds",
                                         "CustomListCount", "LibraryPath", "MailSystem", "MathCoprocessorAvailable",
                                         "MouseAvailable", "MemoryFree", "MemoryUsed", "MemoryTotal",
                                         "NetworkTemplatesPath", "OperatingSystem", "OrganizationName", "Path",
                                         "PathSeparator", "RecordRelative", "StartupPath", "TemplatesPath",
                                         "UsableHeight", "UsableWidth", "UserLibraryPath", "Value", "Version",
                                         "WindowsForPens"}},
      {"Visual", "TExcelApplication", {"ApplicationHeight", "ApplicationLeft", "ApplicationTop", "ApplicationWidth",
                                       "ColorButtons", "Cursor", "DisplayCommentIndicator", "DisplayExcel4Menus",
                                       "DisplayFormulaBar", "DisplayFullScreen", "DisplayNoteIndicator",
                                       "DisplayRecentFiles", "DisplayScrollBars", "DisplayStatusBar", "EnableAnimations",
                                       "LargeButtons", "ScreenUpdating", "ShowChartTipNames", "ShowChartTipValues",
                                       "ShowToolTips", "ShowWindowsInTaskbar", "StandardFont", "StandardFontSize",
                                       "WindowState"}},
      {"Action", "TExcelWorkbook", {"Active", "Parent", "WorkbookName"}},
      {"Locale", "TExcelWorkbook", {"LocaleID"}},
      {"Readonly", "TExcelWorkbook", {"CodeName", "CreateBackup", "FileFormat", "FullName", "HasPassword",
                                      "MultiUserEditing", "Path", "ProtectStructure", "ProtectWindows", "ReadOnly",
                                      "ReadOnlyRecommended", "RevisionNumber", "Routed", "WriteReserved",
                                      "WriteReservedBy", "IsInplace", "CalculationVersion", "VBASigned"}},
      {"Action", "TExcelWorksheet", {"Active", "Parent", "WorksheetName"}},
      {"Locale", "TExcelWorksheet", {"LocaleID"}},
      {"Readonly", "TExcelWorksheet", {"Creator", "CodeName", "Index", "ProtectContents", "ProtectDrawingObjects",
                                       "ProtectionMode", "ProtectScenarios", "ConsolidationFunction", "FilterMode",
                                       "StandardHeight", "WorksheetType"}},
      {"Visual", "TExcelWorksheet", {"DisplayAutomaticPageBreaks", "DisplayPageBreaks", "DisplayRightToLeft",
                                     "StandardWidth"}},
      {"Action", "TExcelChart", {"Active", "ChartName", "Parent"}},
      {"Locale", "TExcelChart", {"LocaleID"}},
      {"Readonly", "TExcelChart", {"Creator", "CodeName", "Index", "ProtectContents", "ProtectDrawingObjects",
                                   "ProtectionMode"}},
      {"Visual", "TExcelChart", {"AutoScaling", "BarShape", "ChartType", "DepthPercent", "DisplayBlanksAs",
                                 "Elevation", "GapDepth", "HasDataTable", "HasLegend", "HasPivotFields", "HasTitle",
                                 "HeightPercent", "Perspective", "PlotVisibleOnly", "SizeWithWindow", "SubType",
                                 "WallsAndGridlines2D"}},
      {"Action", "TExcelRange", {"Active", "Parent", "Range"}},
      {"Input", "TExcelRange", {"Formula", "FormulaLocal", "Value"}},
      {"Readonly", "TExcelRange", {"Column", "Creator", "Count", "HasArray", "HasFormula", "ListHeaderRows",
                                   "LocationInTable", "PrefixCharacter", "RangeHeight", "RangeLeft", "RangeTop",
                                   "RangeWidth", "Row", "Text"}},
      {"Visual", "TExcelRange", {"ColumnWidth", "IndentLevel", "RowHeight"}},
  };
  const auto& Entries = DesignRegistry().Categories();
  // Asserted because the loop indexes the registry's entries with the row count.
  ASSERT_EQ(Entries.size(), Rows.size());
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    EXPECT_EQ(Entries[i].Category, Rows[i].Category) << "row " << i + 1;
    EXPECT_EQ(Entries[i].ComponentClass->Name, Rows[i].Class) << "row " << i + 1;
    // The registered names are copied into a vector of views so that both sides have the same type
    // and compare in one step. A missing, extra or moved name all fail here.
    EXPECT_EQ(std::vector<std::string_view>(Entries[i].PropertyNames.begin(), Entries[i].PropertyNames.end()),
              Rows[i].Properties)
        << "row " << i + 1;
    // Checked against the class itself, not the registry. A name misspelled both in the
    // registration and in this table would pass the comparison above and be caught here.
    for (std::string_view P : Rows[i].Properties) // each names a published property of its class
      EXPECT_NE(FindClass(Rows[i].Class).FindProperty(P), nullptr) << Rows[i].Class << "." << P;
  }
  // Typed in lower case on purpose: the lookup must find the row that holds "Parent".
  EXPECT_EQ(DesignRegistry().PropertyCategories(TExcelWorkbook::ClassInfo(), "parent"),
            (std::vector<std::string>{"Action"}));
  // No workbook row lists Name, so the answer is an empty list and not an error.
  EXPECT_TRUE(DesignRegistry().PropertyCategories(TExcelWorkbook::ClassInfo(), "Name").empty());
}

TEST_F(RegistrationTest, LoadingThePackageAgainRegistersNothingTwice) {
  // Taken before the second load. Running the registration again would raise the count from 56 to
  // 112.
  const std::size_t Editors = DesignRegistry().PropertyEditors().size();
  // False means that the package was loaded already, which the fixture has seen to before the test
  // body runs.
  EXPECT_FALSE(LoadPackage(ExcelDesignPackage()));
  EXPECT_EQ(DesignRegistry().PropertyEditors().size(), Editors);
}

} // namespace
} // namespace officecomp::excel::design::test
