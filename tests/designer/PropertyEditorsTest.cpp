// The plain editors of each kind: shown text, typed text, drop-downs and attributes, several components
// at once.
#include "DesignerTestComponents.h"

#include "officecomp/designer/SharedEditors.h"
#include "officecomp/framework/Application.h"
#include "officecomp/framework/Screen.h"

#include <stdexcept>

namespace officecomp::designtest {
namespace {

using PropertyEditorsTest = DesignerTest;

// One integer editor serves all three properties, so the accepted range has to come from the
// property's type and not from the editor.
TEST_F(PropertyEditorsTest, NumbersShowAndTakeTheirTypesRange) {
  A->FMode = 0xFFFFEFF7; // -4105 as a Cardinal
  auto Mode = EditorFor(A, "Mode");
  // The same 32 bits are read in two ways: unsigned they are 4294967296 - 4105 = 4294963191, and
  // GetOrdValue returns them signed as -4105.
  EXPECT_EQ(Mode->GetValue(), "4294963191");
  EXPECT_EQ(Mode->GetOrdValue(), -4105);
  Mode->SetValue("4294967295");
  EXPECT_EQ(A->FMode, 0xFFFFFFFFu);

  struct Case {
    std::string_view Property, Text, Error;
  };
  const Case Refused[] = {
      {"Mode", "-1", "Value must be between 0 and 4294967295"},
      {"Level", "256", "Value must be between 0 and 255"},
      {"Count", "2147483648", "Value must be between -2147483648 and 2147483647"},
      {"Count", "12a", "'12a' is not a valid integer value"},
  };
  // The message is compared too, hence a try block instead of EXPECT_THROW. ADD_FAILURE reports
  // the case in which the setter returns without raising.
  for (const Case& C : Refused) {
    auto E = EditorFor(A, C.Property);
    try {
      E->SetValue(std::string(C.Text));
      ADD_FAILURE() << C.Property << " took " << C.Text;
    } catch (const Exception& X) {
      EXPECT_EQ(X.Message(), C.Error) << C.Property;
    }
  }
  EXPECT_EQ(A->FLevel, 0);
  auto Level = EditorFor(A, "Level");
  Level->SetValue("255");
  EXPECT_EQ(Level->GetValue(), "255");
  // The two accepted sets count, Mode to 4294967295 and Level to 255. The four refused texts and
  // the direct write to FMode do not.
  EXPECT_EQ(Designer->ModifiedCount(), 2);
}

TEST_F(PropertyEditorsTest, BooleansAreFalseAndTrueAndAWordBoolTrueIsMinusOne) {
  auto Shown = EditorFor(A, "Shown");
  EXPECT_EQ(Shown->GetAttributes(), (TPropertyAttributes{paMultiSelect, paValueList, paSortList, paRevertable}));
  EXPECT_EQ(ValuesOf(*Shown), (std::vector<std::string>{"False", "True"}));
  Shown->SetValue("true");
  EXPECT_EQ(A->FShown, WordTrue);
  A->FShown = 1; // any non-zero value is True
  EXPECT_EQ(Shown->GetValue(), "True");
  // Case is ignored, as "true" and "TRUE" show, but a word other than the two listed values is
  // refused rather than read as False.
  EXPECT_THROW(Shown->SetValue("yes"), EPropertyError);
  auto Enabled = EditorFor(A, "Enabled");
  Enabled->SetValue("TRUE");
  EXPECT_TRUE(A->FEnabled);
  EXPECT_EQ(Enabled->GetValue(), "True");
}

TEST_F(PropertyEditorsTest, FloatsStringsAndVariants) {
  auto Ratio = EditorFor(A, "Ratio");
  Ratio->SetValue("0.1");
  // An exact comparison is meant here: the text must parse to the same double as the literal, and
  // reading it back must give the short form, not a long expansion of the binary value.
  EXPECT_EQ(A->FRatio, 0.1);
  EXPECT_EQ(Ratio->GetValue(), "0.1");
  EXPECT_THROW(Ratio->SetValue("a tenth"), EConvertError);

  auto Caption = EditorFor(A, "Caption");
  // The literal is split before the "e" because a hex escape takes every hex digit that follows,
  // so \x9F and e would merge into one escape that is too large. The bytes are UTF-8 for the two
  // non-ASCII letters, while the field holds UTF-16.
  Caption->SetValue("Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(A->FCaption, WideString(u"Grüße"));
  EXPECT_EQ(Caption->GetValue(), "Gr\xC3\xBC\xC3\x9F" "e");

  auto Data = EditorFor(A, "Data");
  A->FData = OleVariant::Null();
  EXPECT_EQ(Data->GetValue(), "Null");
  // Typed text is stored as a string variant: "12" does not become the number 12.
  Data->SetValue("12");
  EXPECT_EQ(A->FData, OleVariant(WideString(u"12")));
}

TEST_F(PropertyEditorsTest, AComponentReferenceIsShownAndSetByName) {
  auto Link = EditorFor(A, "Link");
  EXPECT_EQ(Link->GetValue(), "");
  EXPECT_EQ(ValuesOf(*Link), (std::vector<std::string>{"A", "B", "Sub"})); // the gadgets of the form
  // The lookup ignores case, and the value read back is the component's own spelling, "Sub".
  Link->SetValue("sub");
  EXPECT_EQ(A->FLink, Sub);
  EXPECT_EQ(Link->GetValue(), "Sub");
  // The cast is unchecked, so it holds only as long as the editor picked for Link is a
  // TComponentProperty or derives from it.
  auto* Ref = static_cast<TComponentProperty*>(Link.get());
  EXPECT_EQ(Ref->GetComponentReference(), Sub);
  EXPECT_EQ(Ref->GetSelections(), (std::vector<TComponent*>{Sub}));
  for (const char* Bad : {"Nobody", "Form1"}) // no such component; not a TGadget
    EXPECT_THROW(Link->SetValue(Bad), EPropertyError) << Bad;
  EXPECT_EQ(A->FLink, Sub);
  Link->SetValue("");
  EXPECT_EQ(A->FLink, nullptr);
}

TEST_F(PropertyEditorsTest, AnEventIsShownAndSetByItsHandlersName) {
  auto OnPing = EditorFor(A, "OnPing");
  OnPing->SetValue("Ping");
  EXPECT_TRUE(A->FOnPing.Assigned());
  EXPECT_EQ(OnPing->GetValue(), "Ping");
  // An unknown handler name is refused, whereas an empty text is valid and unassigns the event.
  EXPECT_THROW(OnPing->SetValue("Pong"), EPropertyError);
  OnPing->SetValue("");
  EXPECT_FALSE(A->FOnPing.Assigned());
}

TEST_F(PropertyEditorsTest, TheFontNameEditorListsTheScreensFonts) {
  // The font list belongs to the screen and outlives this test, so it is put back at the end. A
  // failed EXPECT does not leave the function, so the last line still runs.
  const std::vector<std::string> Saved = Screen().GetFonts();
  Screen().SetFonts({"Serif", "arial", "Arial", "Mono"});
  // The editor is built by hand for one component: its single entry is filled at index 0, and
  // Initialize follows.
  TFontNameProperty Fonts(*Designer, 1);
  Fonts.SetPropEntry(0, A, A->GetClassInfo().FindProperty("Caption"));
  Fonts.Initialize();
  // "arial" and "Arial" count as one font and the first spelling stays. Sorting ignores case as
  // well; by character code "arial" would come last.
  EXPECT_EQ(ValuesOf(Fonts), (std::vector<std::string>{"arial", "Mono", "Serif"}));
  EXPECT_TRUE(Fonts.GetAttributes().Contains(paValueList));
  Fonts.SetValue("Mono");
  EXPECT_EQ(A->FCaption, WideString(u"Mono"));
  Screen().SetFonts(Saved);
}

TEST_F(PropertyEditorsTest, GuardedTextShowsTheFrameworksExceptionsOnly) {
  // The lambda needs its explicit return type, since a body that only throws would be deduced as
  // returning void.
  EXPECT_EQ(GuardedText([]() -> std::string { throw EConvertError("bad"); }), "(bad)");
  EXPECT_EQ(GuardedText([] { return std::string("fine"); }), "fine");
  EXPECT_THROW(GuardedText([]() -> std::string { throw std::runtime_error("other"); }), std::runtime_error);
}

TEST_F(PropertyEditorsTest, SeveralComponentsShareTheirCommonPropertiesAndOneSetWritesAll) {
  Designer->SetSelections({A, Sub});
  auto Items = GetComponentProperties(*Designer);
  std::vector<std::string> Names;
  for (auto& I : Items)
    Names.push_back(std::string(I.PropInfo->Name));
  // Name and Tag first (TComponent's), then the gadget's own that allow several components
  EXPECT_EQ(Names, (std::vector<std::string>{"Name", "Tag", "Count", "Mode", "Level", "Enabled", "Shown", "Ratio",
                                             "Title", "Caption", "Note", "Data", "Link", "OnPing"}));
  auto& Count = *std::find_if(Items.begin(), Items.end(), [](auto& I) { return I.PropInfo->Name == "Count"; });
  EXPECT_EQ(Count.EditorClass, &EditorClass<TIntegerProperty>());
  EXPECT_TRUE(Count.Editor->AllEqual());
  // The field is changed behind the editor's back, so AllEqual must compare the current values and
  // not a result kept from the call before.
  A->FCount = 3;
  EXPECT_FALSE(Count.Editor->AllEqual());
  // Differing values (3 in A, another in Sub) are shown as an empty text instead of the first
  // component's value.
  EXPECT_EQ(Count.Editor->GetVisualValue(), "");
  Count.Editor->SetValue("7");
  EXPECT_EQ(A->FCount, 7);
  EXPECT_EQ(Sub->FCount, 7);
  EXPECT_EQ(Count.Editor->GetVisualValue(), "7");
  EXPECT_THROW(GetPropertyEditor(*Designer, A, "Nothing"), EPropertyError);
}

} // namespace
} // namespace officecomp::designtest

namespace officecomp::designtest {
namespace {

// Plays the user of the open dialog: it records what the dialog was filled with, then cancels when
// Answer is empty or picks Answer otherwise.
struct PickFile : IOpenDialogService {
  std::string Answer, SeenName, SeenDir;
  bool Execute(TOpenDialog& Dialog) override {
    // Both values are read before SetFileName replaces the name below.
    SeenName = Dialog.GetFileName();
    SeenDir = Dialog.GetInitialDir();
    if (Answer.empty()) return false;
    Dialog.SetFileName(Answer);
    return true;
  }
};

TEST_F(PropertyEditorsTest, AFileNameIsEditedThroughTheFileDialog) {
  struct Case {
    std::string Path, Dir, Name;
  };
  // The split falls after the last slash, backslash or drive colon, so Dir followed by Name gives
  // Path again in each row: "D:e.xls" is "D:" and "e.xls".
  const Case Cases[] = {{"C:\\A\\b.xls", "C:\\A\\", "b.xls"}, {"/a/b/c.doc", "/a/b/", "c.doc"},
                        {"D:e.xls", "D:", "e.xls"},           {"f.xls", "", "f.xls"},
                        {"dir/", "dir/", ""},                 {"", "", ""}};
  for (const Case& C : Cases) {
    EXPECT_EQ(ExtractFilePath(C.Path), C.Dir) << C.Path;
    EXPECT_EQ(ExtractFileName(C.Path), C.Name) << C.Path;
  }
  PickFile Files;
  // Declared after Files so that it is destroyed first and the service outlives its installation.
  TDialogServiceScope Services(nullptr, &Files);
  auto Caption = EditorFor(A, "Caption");
  A->FCaption = u"/srv/x/old.xls";
  EditFileName(*Caption, "All files (*.*)|*.*");
  EXPECT_EQ(Files.SeenDir, "/srv/x/");
  EXPECT_EQ(Files.SeenName, "old.xls");
  EXPECT_EQ(A->FCaption, u"/srv/x/old.xls"); // cancelled
  Files.Answer = "/srv/y/new.xls";
  EditFileName(*Caption, "All files (*.*)|*.*");
  EXPECT_EQ(A->FCaption, u"/srv/y/new.xls");
  // Only the confirmed dialog counts as a change; the cancelled one sets nothing, and the direct
  // write to FCaption bypasses the designer.
  EXPECT_EQ(Designer->ModifiedCount(), 1);
}

TEST_F(PropertyEditorsTest, AGuardedEditorShowsAFailingReadInParentheses) {
  TGuardedProperty<TIntegerProperty> Count(*Designer, 1);
  Count.SetPropEntry(0, A, A->GetClassInfo().FindProperty("Count"));
  A->FCount = 5;
  EXPECT_EQ(Count.GetValue(), "5");
  A->Failure = "server gone";
  EXPECT_EQ(Count.GetValue(), "(server gone)");
  // Failure still holds its text, but the read now raises a std::runtime_error, which the guard
  // lets through as GuardedText does.
  A->Foreign = true;
  EXPECT_THROW(Count.GetValue(), std::runtime_error);
  A->Failure.clear();
  Count.SetValue("9"); // setting is the base editor's
  EXPECT_EQ(A->FCount, 9);
}

} // namespace
} // namespace officecomp::designtest
