// The Word editors on a form against the Word double: the parent drop-downs, the document file
// dialog, the constant lists (shared values, the language editor, values in no entry, names in other
// case) and the checked editors showing a failing read in parentheses.
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/Exception.h"
#include "officecomp/design/word/WordEditors.h"
#include "officecomp/design/word/WordRegister.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/designer/Registry.h"
#include "officecomp/framework/Application.h"
#include "officecomp/office/word/WordDoubleTesting.h"
#include "officecomp/word/WordApplication.h"
#include "officecomp/word/WordDocument.h"
#include "officecomp/word/WordRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace officecomp::word::design::test {
namespace {

namespace wd = officecomp::office::word;
using Texts = std::vector<std::string>;

// Drives the registered Word editors the way the designer would, on a form whose components talk
// to the Word double. The fixture registers the editors in a scoped registry, links parents and
// routes the open dialog to a scripted answer. EditorOf selects a component and fetches its
// editor, and Shown, Values and Set are built on it. Tests then compare the text, the component's
// value and the designer's count of modifications, which together show whether an edit took
// effect.
class TWordDesignForm : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& ClassInfo() {
    // The link to TComponent's info is what makes this class known as a component. The property
    // list is empty because the form publishes nothing of its own.
    static const TClassInfo Info{
        "TWordDesignForm", &TComponent::ClassInfo(), &CreateComponentOf<TWordDesignForm>, {}};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
};

// The file-open dialog as the user answers it: records what it was shown, then confirms Chosen or
// cancels.
struct ScriptedOpenDialog : IOpenDialogService {
  // Copies what the editor prepared before anything is changed, since a confirmed answer
  // overwrites the file name in the same dialog object.
  bool Execute(TOpenDialog& Dialog) override {
    ++Shown;
    FileName = Dialog.GetFileName();
    InitialDir = Dialog.GetInitialDir();
    Filter = Dialog.GetFilter();
    FilterIndex = Dialog.GetFilterIndex();
    Options = Dialog.GetOptions();
    // Runs before the answer is given, so a test can delete the document while the editor is still
    // waiting inside Execute.
    if (During) During(); // the host's handlers run while the dialog is up
    if (!Confirm) return false;
    Dialog.SetFileName(Chosen);
    return true;
  }
  // Cancel is the default; a test that wants a file sets both Confirm and Chosen.
  bool Confirm = false;
  std::string Chosen;
  std::function<void()> During;
  int Shown = 0;
  std::string FileName, InitialDir, Filter;
  std::int32_t FilterIndex = 0;
  TOpenOptions Options;
};

// A form of two applications, two documents and two ranges, designed; the Word editors registered.
class WordEditorsTest : public wd::testkit::WordDoubleTest {
protected:
  TDesignRegistryScope Registry;
  std::unique_ptr<TWordDesignForm> Form = std::make_unique<TWordDesignForm>(nullptr);
  TWordApplication* App = Make<TWordApplication>("App");
  TWordApplication* App2 = Make<TWordApplication>("App2");
  TWordDocument* Doc = Make<TWordDocument>("Doc");
  TWordDocument* Doc2 = Make<TWordDocument>("Doc2");
  TWordRange* Range = Make<TWordRange>("Range");
  TWordRange* Range2 = Make<TWordRange>("Range2");
  std::unique_ptr<TFormDesigner> Designer;
  ScriptedOpenDialog Dialog;
  // Declared after Dialog, so it is destroyed first and the service is uninstalled while the
  // dialog it points to still exists.
  TDialogServiceScope Dialogs{nullptr, &Dialog};

  template <class T> T* Make(const char* Name) {
    auto* C = new T(Form.get());
    C->SetName(Name);
    return C;
  }
  void SetUp() override {
    WordDoubleTest::SetUp();
    Form->SetName("Form1");
    Register();
    // Range2 is left without a parent for the test that sets one. Doc2 shares App with Doc, which
    // leaves App2 as an application without documents.
    Doc->SetParent(App);
    Doc2->SetParent(App);
    Range->SetParent(Doc);
    Designer = std::make_unique<TFormDesigner>(Form.get());
  }
  void TearDown() override {
    // The designer refers to the form and goes first. The base TearDown comes last because
    // components may still hold objects of the double until the form is gone.
    Designer.reset();
    Form.reset();
    ClearErrorInfo();
    WordDoubleTest::TearDown();
  }
  // Selects first, since the designer's selection is part of what some editors work from. The
  // returned item owns the editor, so a caller that keeps using the editor has to keep the item.
  TPropertyEditorItem EditorOf(TComponent* Component, std::string_view Property) {
    Designer->Select(Component);
    return GetPropertyEditor(*Designer, Component, Property);
  }
  std::string Shown(TComponent* Component, std::string_view Property) {
    return EditorOf(Component, Property).Editor->GetValue();
  }
  Texts Values(TComponent* Component, std::string_view Property) {
    Texts Out;
    EditorOf(Component, Property).Editor->GetValues([&](const std::string& S) { Out.push_back(S); });
    return Out;
  }
  void Set(TComponent* Component, std::string_view Property, const std::string& Text) {
    EditorOf(Component, Property).Editor->SetValue(Text);
  }
};

TEST_F(WordEditorsTest, TheParentDropDownListsOnlyTheParentsTheComponentAccepts) {
  EXPECT_EQ(Values(Range, "Parent"), (Texts{"Doc", "Doc2"})) << "documents only, never a range or itself";
  EXPECT_EQ(Values(Range2, "Parent"), (Texts{"Doc", "Doc2"}));
  EXPECT_EQ(Values(Doc, "Parent"), (Texts{"App", "App2"})) << "applications only";
  // Showing and setting stay the component reference editor's; SetParent refuses another kind.
  EXPECT_EQ(Shown(Range, "Parent"), "Doc");
  Set(Range2, "Parent", "Doc2");
  EXPECT_EQ(Range2->GetParent(), Doc2);
  try {
    // The setter refuses the wrong kind by raising, and the editor passes the error on. The parent
    // set just before must survive it.
    Set(Range2, "Parent", "App");
    FAIL() << "an application accepted as a range's parent";
  } catch (const officecomp::word::EWordError& E) {
    EXPECT_STREQ(E.what(), "Component App can't be the parent");
  }
  EXPECT_EQ(Range2->GetParent(), Doc2);
}

TEST_F(WordEditorsTest, TheParentDropDownIsBuiltForTheFirstSelectedComponent) {
  // Two kinds of component are selected, which accept different parents. The expected list is the
  // one for Doc; a list made for Range would hold the documents.
  Designer->SetSelections({Doc, Range});
  auto Item = GetPropertyEditor(*Designer, Doc, "Parent");
  Texts Out;
  Item.Editor->GetValues([&](const std::string& S) { Out.push_back(S); });
  EXPECT_EQ(Out, (Texts{"App", "App2"}));
}

TEST_F(WordEditorsTest, AComponentDestroyedWhileTheParentListIsBuiltIsSkipped) {
  Designer->Select(Range);
  auto Item = GetPropertyEditor(*Designer, Range, "Parent");
  Texts Out;
  Item.Editor->GetValues([&](const std::string& S) {
    Out.push_back(S);
    // Doc2 is deleted after its name was gathered but before it is reported. The editor has to
    // look the name up again and leave it out, so the list ends after "Doc".
    if (S == "Doc") delete Doc2; // the designer gathered the names first
  });
  EXPECT_EQ(Out, (Texts{"Doc"}));
}

TEST_F(WordEditorsTest, TheDocumentNameDialogOpensOnTheCurrentValue) {
  Doc->SetDocumentName(u"C:\\Letters\\Offer.docx");
  auto Item = EditorOf(Doc, "DocumentName");
  EXPECT_EQ(Item.Editor->GetAttributes(), (TPropertyAttributes{paDialog, paRevertable}));
  Item.Editor->Edit();
  ASSERT_EQ(Dialog.Shown, 1);
  // The path is split after its last separator: the folder keeps its trailing backslash and the
  // rest becomes the file name.
  EXPECT_EQ(Dialog.InitialDir, "C:\\Letters\\");
  EXPECT_EQ(Dialog.FileName, "Offer.docx");
  EXPECT_EQ(Dialog.Filter, "Word files (*.doc; *.docx)|*.doc;*.docx|All files (*.*)|*.*");
  // Filter entries count from 1, so this is the entry for Word files.
  EXPECT_EQ(Dialog.FilterIndex, 1);
  EXPECT_EQ(Dialog.Options, (TOpenOptions{ofHideReadOnly, ofEnableSizing, ofPathMustExist, ofFileMustExist}));
  EXPECT_EQ(Doc->GetDocumentName(), u"C:\\Letters\\Offer.docx") << "a cancel changes nothing";
  EXPECT_EQ(Designer->ModifiedCount(), 0);

  // The same editor is used again, which shows that the value is read at each Edit and not when
  // the editor is made.
  Doc->SetDocumentName(u"Offer.docx"); // no directory
  Item.Editor->Edit();
  EXPECT_EQ(Dialog.InitialDir, "");
  EXPECT_EQ(Dialog.FileName, "Offer.docx");
}

TEST_F(WordEditorsTest, AConfirmedFileDeactivatesTheActiveDocumentAndStoresThePath) {
  Doc->SetActive(true);
  ASSERT_TRUE(App->GetActive());
  // An active document reports the name Word gives it, "Document1", and not a stored path.
  const std::string WordName = Shown(Doc, "DocumentName"); // Word's name, no folder
  EXPECT_EQ(WordName, "Document1");
  Dialog.Confirm = true;
  Dialog.Chosen = "/home/ann/Letters/Offer.docx";
  EditorOf(Doc, "DocumentName").Editor->Edit();
  EXPECT_EQ(Dialog.InitialDir, "") << "Word's name has no folder";
  EXPECT_EQ(Dialog.FileName, "Document1");
  // The document must be closed before the new path is stored, because the name belongs to the
  // open document while it is active. The application stays up for its other documents.
  EXPECT_FALSE(Doc->GetActive());
  EXPECT_TRUE(App->GetActive()) << "only the document is deactivated";
  EXPECT_EQ(Doc->GetDocumentName(), u"/home/ann/Letters/Offer.docx");
  // Deactivating and storing count as one modification of the form.
  EXPECT_EQ(Designer->ModifiedCount(), 1);
}

TEST_F(WordEditorsTest, ADocumentDestroyedWhileTheDialogIsUpIsNotSet) {
  Doc->SetActive(true);
  auto Item = EditorOf(Doc, "DocumentName");
  Dialog.Confirm = true;
  Dialog.Chosen = "/home/ann/Offer.docx";
  // Exchange clears the fixture's pointer before the delete runs, so nothing can reach the dead
  // document through Doc. The editor itself has to notice that its component is gone, although the
  // user confirms a file.
  Dialog.During = [&] { delete std::exchange(Doc, nullptr); };
  Item.Editor->Edit();
  EXPECT_EQ(Dialog.Shown, 1);
  EXPECT_EQ(Designer->ModifiedCount(), 0) << "nothing was set";
  EXPECT_TRUE(App->GetActive());
}

TEST_F(WordEditorsTest, SharedValuesShowTheirFirstNameAndEveryNameSetsTheValue) {
  // wdAuto and wdNoHighlight both stand for 0. Reading picks the first name in the table, so
  // setting wdNoHighlight shows wdAuto afterwards.
  EXPECT_EQ(Shown(Range, "HighlightColorIndex"), "wdAuto");
  Set(Range, "HighlightColorIndex", "wdRed");
  EXPECT_EQ(Range->GetHighlightColorIndex(), 6u);
  Set(Range, "HighlightColorIndex", "wdNoHighlight");
  EXPECT_EQ(Range->GetHighlightColorIndex(), 0u);
  EXPECT_EQ(Shown(Range, "HighlightColorIndex"), "wdAuto");
  Set(Range, "HighlightColorIndex", "wdByAuthor");
  // The property is unsigned, so a constant of -1 is held as 4294967295. The editor still has to
  // find its name from that form.
  EXPECT_EQ(Range->GetHighlightColorIndex(), 0xFFFFFFFFu) << "-1 in its two's-complement form";
  EXPECT_EQ(Shown(Range, "HighlightColorIndex"), "wdByAuthor");

  struct Case {
    std::string_view Property, Name, Shown;
    TOleEnum Value;
  };
  // Name is what is typed and Shown what is read back. They differ where two names share a value:
  // typing wdKyrgyz stores 1088, which reads as wdKirghiz, the earlier entry.
  const Case Cases[] = {
      {"LanguageID", "wdKirghiz", "wdKirghiz", 1088},
      {"LanguageID", "wdKyrgyz", "wdKirghiz", 1088},
      {"LanguageIDFarEast", "wdSutu", "wdSesotho", 1072},
      {"LanguageIDOther", "wdSesotho", "wdSesotho", 1072},
      {"LanguageIDOther", "wdSpanishPuertoRico", "wdSpanishPuertoRico", 20490},
      {"LanguageIDFarEast", "wdEnglishUS", "wdEnglishUS", 1033},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Property) + " " + std::string(C.Name));
    Set(Range, C.Property, std::string(C.Name));
    // Read through the property's own info, so one loop can check three different properties
    // without naming their getters.
    EXPECT_EQ(Range->GetClassInfo().FindProperty(C.Property)->GetValue(*Range), TPropValue(C.Value));
    EXPECT_EQ(Shown(Range, C.Property), C.Shown);
  }
  const Texts Languages = Values(Range, "LanguageIDOther");
  // Counts names and not distinct values. A second name for a value is still offered, as the check
  // for wdKyrgyz shows.
  ASSERT_EQ(Languages.size(), 204u);
  EXPECT_EQ(Languages[0], "wdLanguageNone");
  EXPECT_EQ(Languages[1], "wdNoProofing");
  EXPECT_EQ(std::count(Languages.begin(), Languages.end(), "wdKyrgyz"), 1);
  EXPECT_EQ(Values(Range, "LanguageID"), Languages);
  EXPECT_EQ(Values(Range, "HighlightColorIndex").back(), "wdNoHighlight");
}

TEST_F(WordEditorsTest, NumbersInNoEntryAndNamesInOtherCase) {
  Set(Range, "Underline", "5"); // in no entry of the table
  EXPECT_EQ(Range->GetUnderline(), 5u);
  EXPECT_EQ(Shown(Range, "Underline"), "5");
  // A negative number goes through the unsigned property and comes back with its sign.
  Set(Range, "Underline", "-7");
  EXPECT_EQ(Shown(Range, "Underline"), "-7");
  Set(Range, "Underline", "wdUnderlineDouble");
  EXPECT_EQ(Range->GetUnderline(), 3u);
  // Taken after the successful edits, so the final check proves that the refused names did not
  // mark the form as modified.
  const std::int64_t Modified = Designer->ModifiedCount();
  // Names must match exactly: other case, a leading space and an empty text are all refused, and
  // the value stays at 3.
  for (const char* Typed : {"WDUNDERLINESINGLE", "wdunderlinesingle", " wdUnderlineSingle", ""}) {
    SCOPED_TRACE(Typed);
    EXPECT_THROW(Set(Range, "Underline", Typed), EConvertError);
    EXPECT_EQ(Range->GetUnderline(), 3u);
  }
  EXPECT_EQ(Designer->ModifiedCount(), Modified);
}

TEST_F(WordEditorsTest, InactiveReadsShowTheirFixedValuesByName) {
  EXPECT_EQ(Shown(Doc, "ProtectionType"), "wdAllowOnlyRevisions");
  EXPECT_EQ(Shown(Doc, "DocumentType"), "wdTypeDocument");
  // 0 belongs to neither of the two Kana names listed next, so the plain number is shown.
  EXPECT_EQ(Shown(Range, "Kana"), "0");
  EXPECT_EQ(Values(Range, "Kana"), (Texts{"wdKanaKatakana", "wdKanaHiragana"}));
  EXPECT_EQ(Shown(Range, "RangeCase"), "wdTitleSentence");
  EXPECT_EQ(Shown(Range, "CharacterWidth"), "wdWidthHalfWidth");
  auto Item = EditorOf(Range, "StoryType");
  EXPECT_EQ(Item.Editor->GetAttributes(), (TPropertyAttributes{paValueList, paSortList}));
}

// The message a getter raises, to compare with what the editor shows.
template <class F> std::string MessageOf(F Read) {
  try {
    Read();
  } catch (const Exception& E) {
    return E.Message();
  }
  // A text no getter would raise, which lets the caller tell a successful read from a failure.
  return "(no failure)";
}

TEST_F(WordEditorsTest, AConstantListGetterFailingIsShownInParentheses) {
  Range->SetActive(true);
  const std::string Message = MessageOf([&] {
    // A fault set with FailOnce is used up by one read. It is therefore set twice: here for the
    // direct read that supplies the message, and again before the editor reads.
    Server().FailOnce("Document1!Content", "Underline", RPC_E_DISCONNECTED, "gone");
    Range->GetUnderline();
  });
  // If the first read had not failed, the comparison below would be made against this placeholder
  // instead of a real message.
  ASSERT_NE(Message, "(no failure)");
  Server().FailOnce("Document1!Content", "Underline", RPC_E_DISCONNECTED, "gone");
  EXPECT_EQ(Shown(Range, "Underline"), "(" + Message + ")");
}

} // namespace
} // namespace officecomp::word::design::test
