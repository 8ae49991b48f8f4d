// The inspector on a form file of the Word tree: every property listed with its editor's text, the
// Word editors' drop-downs, --set through a constant list and through the parent editor, and no
// password shown.
#include "Inspector.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/designer/Registry.h"
#include "officecomp/framework/TypeInfo.h"
#include "officecomp/office/word/WordDoubleTesting.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace officecomp::tools::test {
namespace {

namespace fs = std::filesystem;
namespace wd = officecomp::office::word;

// Runs the inspector in process on a private copy of Letter.dfm, whose components are a Word
// application, a document and a range. Run puts the copy's path in place of the word FORM and
// returns exit code, output and error text; LineOf picks a property's row out of a listing, and
// File reads the form back after a --set. The last test overwrites the copy with a form that mixes
// Excel and Word components, to see that each gets the editors and parents of its own side.
class InspectWordTest : public wd::testkit::WordDoubleTest {
protected:
  void SetUp() override {
    wd::testkit::WordDoubleTest::SetUp();
    // The prefix differs from that of the Excel inspector tests, so the two sets of tests keep
    // apart in the temporary directory even where seed and test name agree.
    Dir = fs::temp_directory_path() /
          ("inspect-word-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what a broken-off run may have left; copy_file would otherwise fail on the existing
    // form.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Form = Dir / "Letter.dfm";
    fs::copy_file(fs::path(OFFICECOMP_EXAMPLES_DIR) / "inspect" / "Letter.dfm", Form);
  }
  void TearDown() override {
    fs::remove_all(Dir);
    wd::testkit::WordDoubleTest::TearDown();
  }
  struct Result {
    int Code;
    std::string Out, Err;
  };
  Result Run(std::vector<std::string> Args) {
    for (std::string& A : Args)
      if (A == "FORM") A = Form.string();
    std::ostringstream Out, Err;
    const int Code = RunInspector(Args, Out, Err);
    return {Code, Out.str(), Err.str()};
  }
  // Reads the disk at each call, so it shows what the last Run left there; a test that needs an
  // earlier state must keep the string. Binary mode leaves the "\r\n" line ends as they are, and
  // the tests look for them.
  std::string File() const {
    std::ifstream In(Form, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
  }
  // "Name = text (Editor [...])" of one property in a listing, blanks collapsed.
  static std::string LineOf(const std::string& Listing, const std::string& Property) {
    std::istringstream In(Listing);
    for (std::string Line; std::getline(In, Line);) {
      const std::size_t Eq = Line.find(" = ");
      // Skips headings, which don't start with two blanks, lines without " = " and rows of other
      // properties. The name is compared in full once its padding is trimmed.
      if (Line.rfind("  ", 0) != 0 || Eq == std::string::npos || Trim(Line.substr(0, Eq)) != Property)
        continue;
      std::string Out;
      // Keeps the first blank of each run, so "Kana     = 0" becomes "Kana = 0" and the expected
      // rows don't depend on the column width. The empty() test guards back() on the first
      // character.
      for (char C : Trim(Line))
        if (C != ' ' || Out.empty() || Out.back() != ' ') Out += C;
      return Out;
    }
    return {};
  }

  fs::path Dir, Form;
};

TEST_F(InspectWordTest, EveryPropertyOfTheWordTreeIsShownWithItsEditorsText) {
  EXPECT_EQ(Run({"FORM"}).Out, "LetterForm: TLetterForm\n  WordApp: TWordApplication\n  Letter: "
                               "TWordDocument\n  Greeting: TWordRange\n");
  TDesignRegistryScope Scope;
  // Loaded here too, so that the registry can be asked below for the editor each property should
  // have.
  LoadPackage(InspectorPackage());
  // Keeps each listing under its component's name for the cases further down. A name missing from
  // the loop above them would give an empty listing there, and the comparison would fail.
  std::map<std::string, std::string> Listing;
  for (const auto& [Name, ClassName] :
       {std::pair{"WordApp", "TWordApplication"}, std::pair{"Letter", "TWordDocument"},
        std::pair{"Greeting", "TWordRange"}}) {
    const Result R = Run({"FORM", Name});
    ASSERT_EQ(R.Code, 0) << R.Err;
    const TClassInfo& Class = FindClass(ClassName);
    // Goes through the class's own type information, so a new property of a Word component is
    // covered without being added here.
    for (const TPropInfo* P : Class.AllProperties()) {
      const std::string Line = LineOf(R.Out, std::string(P->Name));
      ASSERT_FALSE(Line.empty()) << Name << "." << P->Name << " not listed";
      const std::string Editor(DesignRegistry().GetEditorClass(*P, Class).Name);
      EXPECT_NE(Line.find("(" + Editor + " ["), std::string::npos) << Line;
    }
    Listing[Name] = R.Out;
  }
  struct Case {
    std::string Component, Property, Line;
  };
  // A constant is shown by name where the editor has one for the value. Underline = 5 and Kana = 0
  // have none and appear as plain numbers, though their editors offer a list.
  const Case Cases[] = {
      {"WordApp", "Caption", "Caption = Letters (TCheckedStringProperty [paMultiSelect, paRevertable])"},
      {"WordApp", "Visible",
       "Visible = False (TCheckedBoolProperty [paValueList, paMultiSelect, paSortList, paRevertable])"},
      {"WordApp", "DocumentOpen",
       "DocumentOpen = WordDocumentOpen (TMethodProperty [paMultiSelect, paRevertable])"},
      {"Letter", "Parent",
       "Parent = WordApp (TParentProperty [paValueList, paMultiSelect, paSortList, paRevertable])"},
      {"Letter", "DocumentName",
       "DocumentName = C:\\Letters\\Offer.docx (TDocumentNameProperty [paDialog, paRevertable])"},
      {"Letter", "Password", "Password = (not shown) (TCheckedStringProperty [paMultiSelect, paRevertable])"},
      {"Letter", "WritePassword",
       "WritePassword = (not shown) (TCheckedStringProperty [paMultiSelect, paRevertable])"},
      {"Letter", "ProtectionType",
       "ProtectionType = wdAllowOnlyRevisions (TWdProtectionTypeProperty [paValueList, paSortList])"},
      {"Greeting", "Parent",
       "Parent = Letter (TParentProperty [paValueList, paMultiSelect, paSortList, paRevertable])"},
      {"Greeting", "HighlightColorIndex",
       "HighlightColorIndex = wdYellow (TWdColorIndexProperty [paValueList, paSortList])"},
      {"Greeting", "LanguageID", "LanguageID = wdKirghiz (TWdLanguageIDProperty [paValueList, paSortList])"},
      {"Greeting", "LanguageIDOther",
       "LanguageIDOther = wdLanguageNone (TWdLanguageIDProperty [paValueList, paSortList])"},
      {"Greeting", "Underline", "Underline = 5 (TWdUnderlineProperty [paValueList, paSortList])"},
      {"Greeting", "Kana", "Kana = 0 (TWdKanaProperty [paValueList, paSortList])"},
      {"Greeting", "Text", "Text = Dear Madam, (TCheckedStringProperty [paMultiSelect, paRevertable])"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(LineOf(Listing[C.Component], C.Property), C.Line);
  // The document has two hidden properties, Password and WritePassword; searching the whole
  // listing covers both.
  EXPECT_EQ(Listing["Letter"].find("secret"), std::string::npos);
  // grouped by the Word side's categories, in their order
  const std::string& Range = Listing["Greeting"];
  // The three comparisons chain the headings: Action, Readonly, Visual, Miscellaneous. The line
  // breaks keep a heading from matching text inside a value.
  EXPECT_LT(Range.find("\nAction\n"), Range.find("\nReadonly\n"));
  EXPECT_LT(Range.find("\nReadonly\n"), Range.find("\nVisual\n"));
  EXPECT_LT(Range.find("\nVisual\n"), Range.find("\nMiscellaneous\n"));
}

TEST_F(InspectWordTest, TheWordEditorsDropDowns) {
  struct Case {
    std::string Target, Out;
  };
  // Each parent list holds just the component one level up: the range is offered the document and
  // not the application.
  const Case Cases[] = {
      {"Greeting.Parent", "Letter\n"},
      {"Letter.Parent", "WordApp\n"},
      {"Greeting.Kana", "wdKanaHiragana\nwdKanaKatakana\n"}, // sorted, as the editor says
  };
  for (const Case& C : Cases) {
    const Result R = Run({"FORM", "--values", C.Target});
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_EQ(R.Out, C.Out) << C.Target;
  }
  const Result Languages = Run({"FORM", "--values", "Greeting.LanguageIDFarEast"});
  // Both spellings are entries of their own in the list, so either can be chosen.
  EXPECT_NE(Languages.Out.find("wdKirghiz\n"), std::string::npos);
  EXPECT_NE(Languages.Out.find("wdKyrgyz\n"), std::string::npos);
  // Each entry ends with a line break, so counting those counts the entries. The number has to
  // change when a language constant is added or removed.
  EXPECT_EQ(std::count(Languages.Out.begin(), Languages.Out.end(), '\n'), 204);
}

TEST_F(InspectWordTest, SetGoesThroughTheWordEditors) {
  Result R = Run({"FORM", "--set", "Greeting.Underline=wdUnderlineDouble"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "Greeting.Underline = wdUnderlineDouble\n");
  // The name given on the command line is stored as its number, here 3, in place of the 5 that the
  // listing test sees.
  EXPECT_NE(File().find("    Underline = 3\r\n"), std::string::npos) << File();
  // wdNoHighlight and wdAuto both stand for 0. The reply shows the stored value's name and not the
  // text typed in, so the two differ here.
  R = Run({"FORM", "--set", "Greeting.HighlightColorIndex=wdNoHighlight"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "Greeting.HighlightColorIndex = wdAuto\n") << "0 shown by its first name";
  EXPECT_EQ(File().find("HighlightColorIndex"), std::string::npos) << "0 is the default: not stored";

  // Taken after the two successful sets, so the comparison below asks that the refused ones leave
  // those changes in place and add none.
  const std::string Before = File();
  // WordApp is on the form and is a Word component, but an application can't hold a range
  // directly; that takes a document.
  R = Run({"FORM", "--set", "Greeting.Parent=WordApp"});
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Err, "inspect: Component WordApp can't be the parent\n");
  // Names of constants are matched with their case. In capitals the name isn't found, and the text
  // is then refused as an integer.
  R = Run({"FORM", "--set", "Greeting.Underline=WDUNDERLINEDOUBLE"});
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Err, "inspect: 'WDUNDERLINEDOUBLE' is not a valid integer value\n");
  EXPECT_EQ(File(), Before);
  EXPECT_EQ(File().find("secret"), std::string::npos);
}

TEST_F(InspectWordTest, AFormOfBothSidesGetsEachSidesEditors) {
  // Replaces the copied letter with a form that has an application and a child of it from each
  // side. The stream is closed at the end of the statement, before the first Run reads the file.
  std::ofstream(Form, std::ios::binary | std::ios::trunc) << "object Both: TBothForm\r\n"
                                                             "  object XlApp: TExcelApplication\r\n"
                                                             "  end\r\n"
                                                             "  object Book: TExcelWorkbook\r\n"
                                                             "    Parent = XlApp\r\n"
                                                             "  end\r\n"
                                                             "  object WdApp: TWordApplication\r\n"
                                                             "  end\r\n"
                                                             "  object Doc: TWordDocument\r\n"
                                                             "    Parent = WdApp\r\n"
                                                             "  end\r\n"
                                                             "end\r\n";
  // Both applications are on the form, yet each child is offered just the one from its own side.
  EXPECT_EQ(Run({"FORM", "--values", "Book.Parent"}).Out, "XlApp\n");
  EXPECT_EQ(Run({"FORM", "--values", "Doc.Parent"}).Out, "WdApp\n");
  const std::string Book = Run({"FORM", "Book"}).Out;
  const std::string Doc = Run({"FORM", "Doc"}).Out;
  // The file name properties of the two sides have different editors, so a mix-up between the
  // sides would show in these rows.
  EXPECT_NE(LineOf(Book, "WorkbookName").find("(TWorkbookNameProperty ["), std::string::npos);
  EXPECT_NE(LineOf(Doc, "DocumentName").find("(TDocumentNameProperty ["), std::string::npos);
  // The message differs from the one for a Word component at the wrong level, "can't be the
  // parent": XlApp is refused as a value before its level matters.
  const Result Refused = Run({"FORM", "--set", "Doc.Parent=XlApp"});
  EXPECT_EQ(Refused.Code, 1);
  EXPECT_EQ(Refused.Err, "inspect: Invalid property value\n") << "an Excel component is no Word component";
}

} // namespace
} // namespace officecomp::tools::test
