// The inspector on a form file of the Excel tree: the listing with every property's editor and text,
// the drop-downs, --set through the editors writing the file as the designer does, the errors.
#include "Inspector.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/design/excel/ExcelRegister.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/framework/FormFile.h"
#include "officecomp/framework/TypeInfo.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace officecomp::tools::test {
namespace {

namespace fs = std::filesystem;
namespace xl = officecomp::office::excel;

// Runs the inspector in process on a private copy of Report.dfm and compares its exit code, output
// and error text. The fixture makes a new copy for each test, Run puts its path in place of the
// word FORM, and the tests read the file back from disk to see what --set wrote. LineOf and
// Collapse cut one property's row out of a listing, so the expected rows need not know the column
// widths. Each Run starts from the file as the step before left it, so the order of steps within a
// writing test matters.
std::string ReadFile(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

class InspectTest : public xl::testkit::ExcelDoubleTest {
protected:
  // The base fixture is set up before anything of this one, and TearDown goes the other way round:
  // the directory first, the base last.
  void SetUp() override {
    xl::testkit::ExcelDoubleTest::SetUp();
    // The test's name is part of the directory's, so two tests of one run don't write to the same
    // form.
    Dir = fs::temp_directory_path() / ("inspect-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off before TearDown may have left the directory behind. It has to go
    // first, since copy_file without options fails when the target exists.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Form = Dir / "Report.dfm";
    // The tests work on a copy because --set rewrites the form in place; the example itself must
    // stay as it is for the next test.
    fs::copy_file(fs::path(OFFICECOMP_EXAMPLES_DIR) / "inspect" / "Report.dfm", Form);
  }
  void TearDown() override {
    fs::remove_all(Dir);
    xl::testkit::ExcelDoubleTest::TearDown();
  }
  struct Result {
    // The tests below expect 0 for success, 1 for a form or request that is refused, 2 for a wrong
    // command line and 3 for a file that can't be read.
    int Code;
    std::string Out, Err;
  };
  // Takes the arguments by value because the path is written into them. Just an argument that is
  // FORM as a whole is replaced; "Totals.Parent" or "--set" passes as it stands.
  Result Run(std::vector<std::string> Args) {
    for (std::string& A : Args)
      if (A == "FORM") A = Form.string();
    std::ostringstream Out, Err;
    const int Code = RunInspector(Args, Out, Err);
    return {Code, Out.str(), Err.str()};
  }
  // "  Name = text  (Editor [...])" of one property in a component's listing.
  static std::string LineOf(const std::string& Listing, const std::string& Property) {
    std::istringstream In(Listing);
    for (std::string Line; std::getline(In, Line);) {
      // The first " = " splits the row, so a value that holds the same characters does no harm to
      // the name on the left.
      const std::size_t Eq = Line.find(" = ");
      // rfind with position 0 tests whether the line starts with two blanks, which leaves out the
      // category headings at the left edge. The trimmed name must match in full, so asking for
      // "Range" doesn't find a longer name. A property that isn't listed gives an empty string.
      if (Line.rfind("  ", 0) == 0 && Eq != std::string::npos && std::string(Trim(Line.substr(0, Eq))) == Property)
        return std::string(Trim(Line));
    }
    return {};
  }
  // A blank is kept when the last character kept isn't one, so "Caption   = x" becomes "Caption =
  // x". The empty() test comes before back(), which must not be called on an empty string.
  static std::string Collapse(const std::string& Line) { // runs of blanks as one
    std::string Out;
    for (char C : Line)
      if (C != ' ' || Out.empty() || Out.back() != ' ') Out += C;
    return Out;
  }

  fs::path Dir, Form;
};

TEST_F(InspectTest, TheFormListsItsComponents) {
  const Result R = Run({"FORM"});
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "MainForm: TMainForm\n  ExcelApp: TExcelApplication\n  Book: TExcelWorkbook\n  Totals: TExcelWorksheet\n"
                   "  Trend: TExcelChart\n  Sums: TExcelRange\n");
  EXPECT_EQ(R.Err, "");
}

TEST_F(InspectTest, EveryPropertyIsShownWithItsEditorsTextByCategory) {
  TDesignRegistryScope Scope;
  // The test loads the inspector's package itself so that it can ask the registry below which
  // editor a property gets, and compare that with the one the listing names.
  LoadPackage(InspectorPackage());
  const std::pair<const char*, const char*> Components[] = {{"ExcelApp", "TExcelApplication"},
                                                           {"Book", "TExcelWorkbook"},
                                                           {"Totals", "TExcelWorksheet"},
                                                           {"Trend", "TExcelChart"},
                                                           {"Sums", "TExcelRange"}};
  for (const auto& [Name, ClassName] : Components) {
    const Result R = Run({"FORM", Name});
    ASSERT_EQ(R.Code, 0) << R.Err;
    const TClassInfo& Class = FindClass(ClassName);
    // The properties come from the class's type information, not from a list kept here, so a
    // property added to a component is checked with no change to this test.
    for (const TPropInfo* P : Class.AllProperties()) {
      const std::string Line = LineOf(R.Out, std::string(P->Name));
      ASSERT_FALSE(Line.empty()) << Name << "." << P->Name << " not listed";
      const std::string Editor(DesignRegistry().GetEditorClass(*P, Class).Name);
      // The bracket before and the " [" after the name make it match as a whole; an editor whose
      // name merely begins or ends the same way would not pass.
      EXPECT_NE(Line.find("(" + Editor + " ["), std::string::npos) << Line;
    }
  }
  const std::string App = Run({"FORM", "ExcelApp"}).Out;
  const std::string Book = Run({"FORM", "Book"}).Out;
  const std::string Trend = Run({"FORM", "Trend"}).Out;
  const std::string Sums = Run({"FORM", "Sums"}).Out;
  struct Case {
    // A reference, so the listing must outlive the case. That is why the four listings above are
    // named variables and not calls to Run inside the table.
    const std::string& Listing;
    std::string Property, Line;
  };
  // The rows are compared after Collapse. An empty value therefore leaves a single blank between
  // "=" and the bracket, as for StandardFont.
  const Case Cases[] = {
      {App, "WindowState", "WindowState = xlMaximized (TXlWindowStateProperty [paValueList, paSortList])"},
      {App, "Caption", "Caption = Quarterly report (TCheckedStringProperty [paMultiSelect, paRevertable])"},
      {App, "StandardFont",
       "StandardFont = (TFontNameProperty [paValueList, paMultiSelect, paSortList, paRevertable])"},
      {App, "Creator", "Creator = 1480803660 (TIntegerProperty [paMultiSelect, paRevertable])"},
      {App, "SheetChange", "SheetChange = ExcelSheetChange (TMethodProperty [paMultiSelect, paRevertable])"},
      {App, "Active", "Active = True (TBoolProperty [paValueList, paMultiSelect, paSortList, paRevertable])"},
      {Book, "Parent", "Parent = ExcelApp (TParentProperty [paValueList, paMultiSelect, paSortList, paRevertable])"},
      {Book, "WorkbookName", "WorkbookName = C:\\Reports\\Q1.xlsx (TWorkbookNameProperty [paDialog, paRevertable])"},
      {Book, "Password", "Password = (not shown) (TCheckedStringProperty [paMultiSelect, paRevertable])"},
      {Trend, "ChartName", "ChartName = Trend (TChartNameProperty [paValueList, paSortList])"},
      {Trend, "ChartType", "ChartType = xlLine (TXlChartTypeProperty [paValueList, paSortList])"},
      {Trend, "HasLegend", "HasLegend = True (TCheckedBoolProperty [paValueList, paMultiSelect, paSortList, paRevertable])"},
      {Sums, "Range", "Range = B2:C3 (TOleVariantProperty [paMultiSelect, paRevertable])"},
      {Sums, "Value", "Value = 42 (TOleVariantProperty [paMultiSelect, paRevertable])"},
      {Sums, "ReadingOrder", "ReadingOrder = xlLTR (TXlReadingOrderProperty [paValueList, paSortList])"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(Collapse(LineOf(C.Listing, C.Property)), C.Line);
  // Searches the whole listing and not just the Password row, so the text may not turn up under
  // another property either.
  EXPECT_EQ(Book.find("secret"), std::string::npos);
  // grouped: the registry's categories in their order, then the rest and the events
  EXPECT_LT(App.find("\nAction\n"), App.find("\nDrag, Drop and Docking\n"));
  // The line breaks around each heading make it match as a line of its own, not as a word inside
  // some value.
  EXPECT_LT(App.find("\nVisual\n"), App.find("\nMiscellaneous\n"));
  EXPECT_LT(App.find("\nMiscellaneous\n"), App.find("\nEvents\n"));
}

TEST_F(InspectTest, JsonCarriesTheSameAndNoPassword) {
  const Result R = Run({"--json", "FORM", "Book"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  // The object is looked for as one piece, which fixes the order of its keys and the spacing as
  // well as the values.
  EXPECT_NE(R.Out.find("{\"name\": \"Parent\", \"category\": \"Action\", \"type\": \"TExcelComponent\", \"editor\": "
                       "\"TParentProperty\", \"attributes\": [\"paValueList\", \"paMultiSelect\", \"paSortList\", "
                       "\"paRevertable\"], \"value\": \"ExcelApp\"}"),
            std::string::npos)
      << R.Out;
  // A password is given as null with an extra "hidden" key, so whoever reads the JSON can tell it
  // from an empty string.
  EXPECT_NE(R.Out.find("\"name\": \"Password\", \"category\": \"Miscellaneous\", \"type\": \"WideString\", \"editor\": "
                       "\"TCheckedStringProperty\", \"attributes\": [\"paMultiSelect\", \"paRevertable\"], \"value\": "
                       "null, \"hidden\": true}"),
            std::string::npos);
  // Escaped twice: four backslashes in this source are two in the JSON text, which stand for one
  // in the path.
  EXPECT_NE(R.Out.find("\"value\": \"C:\\\\Reports\\\\Q1.xlsx\""), std::string::npos);
  EXPECT_EQ(R.Out.find("secret"), std::string::npos);
  EXPECT_EQ(Run({"--json", "FORM"}).Out,
            "{\"form\": {\"name\": \"MainForm\", \"class\": \"TMainForm\"}, \"components\": [{\"name\": \"ExcelApp\", "
            "\"class\": \"TExcelApplication\"}, {\"name\": \"Book\", \"class\": \"TExcelWorkbook\"}, {\"name\": "
            "\"Totals\", \"class\": \"TExcelWorksheet\"}, {\"name\": \"Trend\", \"class\": \"TExcelChart\"}, "
            "{\"name\": \"Sums\", \"class\": \"TExcelRange\"}]}\n");
}

TEST_F(InspectTest, ValuesAreTheEditorsDropDownSortedWhereItSaysSo) {
  struct Case {
    std::string Target, Out;
  };
  // A parent drop-down offers the component one level up: Totals gets Book but not ExcelApp. A
  // property without a list, such as Password, gives empty output and still exit code 0.
  const Case Cases[] = {
      {"ExcelApp.Cursor", "xlDefault\nxlIBeam\nxlNorthwestArrow\nxlWait\n"}, // the table is xlIBeam first
      {"Totals.Parent", "Book\n"},
      {"Book.Parent", "ExcelApp\n"},
      {"Trend.Parent", "Book\n"},
      {"Sums.Parent", "Totals\n"},
      {"Sums.ReadingOrder", "xlContext\nxlLTR\nxlRTL\n"},
      {"ExcelApp.DisplayAlerts", "False\nTrue\n"},
      {"Book.Password", ""},
  };
  for (const Case& C : Cases) {
    const Result R = Run({"FORM", "--values", C.Target});
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_EQ(R.Out, C.Out) << C.Target;
  }
  EXPECT_EQ(Run({"--json", "FORM", "--values", "Totals.Parent"}).Out,
            "{\"component\": \"Totals\", \"property\": \"Parent\", \"editor\": \"TParentProperty\", \"sorted\": true, "
            "\"values\": [\"Book\"]}\n");
}

TEST_F(InspectTest, TheWorksheetNamesComeFromTheLiveWorkbook) {
  // a workbook without a file: the double adds one with its three sheets
  std::string Text = ReadFile(Form);
  // 41 is the length of the whole line: 4 blanks, 12 for the name, 3 for " = ", 20 for the quoted
  // path and 2 for the line end. If the example's path changes, the count must change with it; if
  // the line isn't found, replace throws.
  Text.replace(Text.find("    WorkbookName = 'C:\\Reports\\Q1.xlsx'\r\n"), 41, "");
  // The unnamed stream is closed at the end of the statement, so the text is on disk before Run
  // opens the file.
  std::ofstream(Form, std::ios::binary) << Text;
  const Result R = Run({"FORM", "--values", "Totals.WorksheetName"});
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "Sheet1\nSheet2\nSheet3\n");
}

TEST_F(InspectTest, SetGoesThroughTheEditorAndRewritesTheFormAsTheDesignerDoes) {
  const std::string Before = ReadFile(Form);
  // Joins the listings of the five components, so that one comparison shows whether a --set
  // changed anything besides its target.
  auto Listing = [&] {
    std::string All;
    for (const char* Name : {"ExcelApp", "Book", "Totals", "Trend", "Sums"})
      All += Run({"FORM", Name}).Out;
    return All;
  };
  const std::string Shown = Listing();

  Result R = Run({"FORM", "--set", "ExcelApp.WindowState=xlMinimized"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "ExcelApp.WindowState = xlMinimized\n");
  const std::string After = ReadFile(Form);
  // The file stores the constant's number; its name appears in the listing and on the command
  // line.
  EXPECT_NE(After.find("    WindowState = -4140\r\n"), std::string::npos);
  // the rest as it was: the handler and Active = True kept where they stand, the password not written
  EXPECT_NE(After.find("    Active = True\r\n    ActivePrinter"), std::string::npos) << After;
  EXPECT_NE(After.find("    SheetChange = ExcelSheetChange\r\n"), std::string::npos);
  EXPECT_EQ(After.find("secret"), std::string::npos);
  std::string Expected = Shown;
  // Both strings are 12 characters long with their trailing blank, so the columns stay where they
  // were and the listings can be compared without Collapse.
  Expected.replace(Expected.find("xlMaximized "), 12, "xlMinimized ");
  EXPECT_EQ(Listing(), Expected);

  R = Run({"FORM", "--set", "Totals.Parent=Book"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  // the designer's own write of a form it read is stable: a second write changes nothing
  EXPECT_EQ(ReadFile(Form), After);

  // a binary form stays binary and a handler can be named
  const std::string Binary = ObjectTextToBinary(After);
  std::ofstream(Form, std::ios::binary | std::ios::trunc) << Binary;
  R = Run({"FORM", "--set", "Book.BeforeClose=BookBeforeClose"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(DetectFormFileFormat(ReadFile(Form)), TFormFileFormat::Binary);
  // The binary form is turned back into text first, since the "name = value" line exists just in
  // the text format.
  EXPECT_NE(ObjectBinaryToText(ReadFile(Form)).find("BeforeClose = BookBeforeClose"), std::string::npos);
}

TEST_F(InspectTest, AnErrorIsOneLineAndAFailedSetLeavesTheFileAsItWas) {
  const std::string Before = ReadFile(Form);
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Err;
  };
  // Constant names are case-sensitive: xlminimized matches none and is reported as a bad integer.
  // A parent that exists but is of the wrong kind and one that isn't on the form get different
  // messages.
  const Case Cases[] = {
      {{"FORM", "--set", "ExcelApp.WindowState=xlminimized"}, 1, "inspect: 'xlminimized' is not a valid integer value\n"},
      {{"FORM", "--set", "Totals.Parent=ExcelApp"}, 1, "inspect: Component ExcelApp can't be the parent\n"},
      {{"FORM", "--set", "Book.Parent=Nobody"}, 1, "inspect: Invalid property value\n"},
      {{"FORM", "--set", "Book.BeforeClose=not a name"}, 1, "inspect: 'not a name' is not a valid handler name\n"},
      {{"FORM", "Nobody"}, 1, "inspect: the form has no component Nobody\n"},
      {{"FORM", "--values", "Book.Nothing"}, 1, "inspect: Book (TExcelWorkbook) has no property Nothing\n"},
      {{(Dir / "missing.dfm").string()}, 3, "inspect: cannot read " + (Dir / "missing.dfm").string() + ": No such file or directory\n"},
  };
  for (const Case& C : Cases) {
    const Result R = Run(C.Args);
    EXPECT_EQ(R.Code, C.Code) << C.Args.back();
    EXPECT_EQ(R.Err, C.Err);
    EXPECT_EQ(R.Out, "");
  }
  // One comparison after the loop covers the failed sets together, because Before was read ahead
  // of the first of them.
  EXPECT_EQ(ReadFile(Form), Before);
  // In turn an unknown option, no arguments, --set without an assignment and --values with a
  // component but no property. Here just the code and the start of the message are fixed, not its
  // wording.
  for (const std::vector<std::string>& Args :
       std::vector<std::vector<std::string>>{{"--bogus", "FORM"}, {}, {"FORM", "--set"}, {"FORM", "--values", "Book"}}) {
    const Result R = Run(Args);
    EXPECT_EQ(R.Code, 2);
    EXPECT_EQ(R.Err.rfind("inspect: ", 0), 0u) << R.Err;
  }
  // The unknown class stands on the second line of this text, which is the line the message must
  // name. The file can be read, so the code is 1 and not 3.
  std::ofstream(Form, std::ios::binary | std::ios::trunc) << "object MainForm: TMainForm\r\n  object X: TNoSuchClass\r\n  end\r\nend\r\n";
  const Result R = Run({"FORM"});
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Err, "inspect: Class TNoSuchClass not found (line 2)\n");
}

} // namespace
} // namespace officecomp::tools::test
