// The range component against the Word double, through its journal: activation through the
// document's Content, start before end, the text and the formatting only with a held text, the
// language identifiers, Kana, the positions after a move, the parent rule, the methods and every
// failure path.
#include "WordTreeSupport.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/Exception.h"

namespace officecomp::word::test {
namespace {

using wd::CallKind;
using wd::testkit::JournalIs;

// Range starts inactive below Doc, so values set before Open are only held, and the journal then
// shows which of them activation sends to Word. Tests that need known positions call OpenDocument
// first, which leaves Range itself inactive.
class RangeTest : public WordTreeTest {
protected:
  // Opens the document (a new one, its text "Dear Ann\r") and forgets what that wrote.
  void OpenDocument() {
    Doc->Open();
    // Two empty bounds give the whole document. The text goes in through this separate Word range,
    // so the Range component keeps its initial held values.
    ComPtr<Word::WordRange> All = Doc->Range(EmptyParam, EmptyParam);
    ASSERT_EQ(All->put_Text(u"Dear Ann"), S_OK);
    // Without this the journals compared later would begin with the calls of starting Word and
    // filling the document.
    Server().Journal().Clear();
  }
  // Only calls made on the range object itself are listed. The "Content get" that fetches it is a
  // call on Document1 and so is left out.
  Lines ContentLines() { return LinesFor("Document1!Content"); }
};

// The held start and end are both 0, while Word's Content runs from 0 to 9. The start reads as
// equal and is not written; the end reads 9, differs and is put as 0. No formatting is even read,
// because the held text is empty.
TEST_F(RangeTest, WithAllHeldValuesInitialOnlyTheEndIsSet) {
  OpenDocument();
  Range->Open();
  EXPECT_TRUE(
      JournalIs(Server().Journal(), {"Document1.Content get", "Document1!Content.Start get",
                                     "Document1!Content.End get", "Document1!Content.End put(VT_I4:0)"}));
  EXPECT_EQ(Doc->Children(), std::vector<TWordComponent*>{Range});
  EXPECT_EQ(Server().DocumentText("Document1"), u"Dear Ann\r") << "nothing written into the document";
  EXPECT_EQ(Range->GetRangeEnd(), 0);
}

// Positions 5 to 8 of "Dear Ann\r" are "Ann", which the held text replaces with "bob". The
// positions must be written before the text, or "bob" would replace the whole content. Most
// formatting follows as a read and then a write only where the held value differs, so Bold and
// Underline are put but Italic is only read. Case is put as 4 although the test never sets it,
// since that is the component's own initial value.
TEST_F(RangeTest, AHeldTextIsWrittenThenTheFormattingThatDiffers) {
  OpenDocument();
  Range->SetRangeStart(5);
  Range->SetRangeEnd(8);
  Range->SetText(u"bob");
  Range->SetBold(-1);
  Range->SetUnderline(1);
  Range->SetLanguageIDFarEast(2052);
  Range->Open();
  EXPECT_TRUE(JournalIs(ContentLines(), {"Document1!Content.Start get",
                                         "Document1!Content.Start put(VT_I4:5)",
                                         "Document1!Content.End get",
                                         "Document1!Content.End put(VT_I4:8)",
                                         "Document1!Content.Text put(VT_BSTR:\"bob\")",
                                         "Document1!Content.Bold get",
                                         "Document1!Content.Bold put(VT_I4:-1)",
                                         "Document1!Content.BoldBi get",
                                         "Document1!Content.CharacterWidth get",
                                         "Document1!Content.CombineCharacters get",
                                         "Document1!Content.DisableCharacterSpaceGrid get",
                                         "Document1!Content.EmphasisMark get",
                                         "Document1!Content.GrammarChecked get",
                                         "Document1!Content.HighlightColorIndex get",
                                         "Document1!Content.HorizontalInVertical get",
                                         "Document1!Content.Italic get",
                                         "Document1!Content.ItalicBi get",
                                         "Document1!Content.LanguageDetected get",
                                         "Document1!Content.LanguageIDFarEast put(VT_I4:2052)",
                                         "Document1!Content.NoProofing get",
                                         "Document1!Content.Orientation get",
                                         "Document1!Content.Case get",
                                         "Document1!Content.Case put(VT_I4:4)",
                                         "Document1!Content.SpellingChecked get",
                                         "Document1!Content.TwoLinesInOne get",
                                         "Document1!Content.Underline get",
                                         "Document1!Content.Underline put(VT_I4:1)"}))
      << "the language identifiers of 0 are not written; the one set is, without a read";
  EXPECT_EQ(Server().DocumentText("Document1"), u"Dear Bob\r") << "RangeCase 4 capitalises the sentence";
  EXPECT_EQ(Range->GetBold(), -1);
}

// While the range is inactive a set value is dropped, so the getter gives 0 and the later
// activation has no 9 to send. Once active, both setter and getter work on Word's range.
TEST_F(RangeTest, KanaIsLiveOnlyAndLostWhileInactive) {
  Range->SetKana(9);
  EXPECT_EQ(Range->GetKana(), 0u);
  OpenDocument();
  Range->SetRangeEnd(4);
  Range->Open();
  EXPECT_EQ(Range->GetKana(), 8u) << "Word's value";
  Range->SetKana(9);
  EXPECT_EQ(Range->GetKana(), 9u);
  // In the writing state the getter answers as if inactive, even though Word still has 9. That
  // keeps Kana out of the form text checked below.
  Range->SetWriting(true);
  EXPECT_EQ(Range->GetKana(), 0u);
  Range->SetWriting(false);
  EXPECT_EQ(ComponentToText(Form.get()).find("Kana"), std::string::npos);
}

// The held positions are 0 and 4, "Dear". Moving by 2 characters collapses the range to its end at
// 4, which uses up one unit, and then steps to 5. Extending the end by 3 gives 5 to 8, "Ann". The
// moves change Word's range only, so the held 0 and 4 remain.
TEST_F(RangeTest, AfterAMoveTheRangeReadsWordsPositionsButAFormFileGetsTheHeldOnes) {
  OpenDocument();
  Range->SetRangeEnd(4);
  Range->Open();
  EXPECT_EQ(Range->GetText(), u"Dear");
  EXPECT_EQ(Range->Move(OleVariant(std::int32_t{1}), OleVariant(std::int32_t{2})), 2);
  EXPECT_EQ(Range->MoveEnd(EmptyParam, OleVariant(std::int32_t{3})), 3);
  EXPECT_EQ(Range->GetRangeStart(), 5);
  EXPECT_EQ(Range->GetRangeEnd(), 8);
  EXPECT_EQ(Range->GetText(), u"Ann");
  // The same getters switch source here: the held 0 and 4 instead of Word's 5 and 8. Streaming
  // depends on this, or a form file would record wherever the range had last been moved.
  Range->SetWriting(true);
  EXPECT_EQ(Range->GetRangeStart(), 0);
  EXPECT_EQ(Range->GetRangeEnd(), 4);
  Range->SetWriting(false);
  const std::string Text = ComponentToText(Form.get());
  EXPECT_NE(Text.find("RangeEnd = 4"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("RangeStart"), std::string::npos) << "0 is the default";
}

TEST_F(RangeTest, OnlyADocumentMayBeItsParentAndItMustHaveOne) {
  try {
    Range->SetParent(App);
    FAIL();
  } catch (const EWordError& E) {
    EXPECT_STREQ(E.what(), "Component App can't be the parent");
  }
  EXPECT_EQ(Range->GetParent(), Doc);
  // A null parent is accepted at this point; its absence is reported only when the range is
  // opened.
  Range->SetParent(nullptr);
  try {
    Range->Open();
    FAIL();
  } catch (const EWordError& E) {
    EXPECT_STREQ(E.what(), "'Range.Parent' property must be set before activating");
  }
  // The parent is checked before anything is opened, so Word is not started for a range that
  // cannot activate.
  EXPECT_FALSE(App->GetActive()) << "nothing else happens";
}

// Opening the range also opens Doc and App. Both ways of moving it must fail before either the
// parent or the child list changes, so that closing Doc afterwards still reaches the range and
// closes it.
TEST_F(RangeTest, AnActiveRangeCannotBeMovedAndStaysWhereItWas) {
  auto* Other = new TTestWordDocument(Form.get());
  Other->SetName("Other");
  Other->SetParent(App);
  Range->Open();
  EXPECT_THROW(Range->SetParent(Other), EAbort);
  EXPECT_THROW(Range->AppendTo(Other), EAbort);
  EXPECT_EQ(Range->GetParent(), Doc);
  EXPECT_EQ(Doc->Children(), std::vector<TWordComponent*>{Range});
  Doc->Close();
  EXPECT_FALSE(Range->GetActive());
}

TEST_F(RangeTest, ActivationFailuresLeaveItInactiveAndNothingOfWordHeld) {
  // The held text is needed for the Bold and Underline faults to be reached, as activation skips
  // the formatting when the text is empty.
  Range->SetText(u"kept");
  const struct {
    const char* Object;
    const char* Member;
    // The rows fail activation at successively later stages: fetching the range, writing a
    // position, reading a format and writing a format.
    std::optional<CallKind> Kind;
  } Faults[] = {{"Document1", "Content", {}},
                {"Document1!Content", "End", CallKind::Put},
                {"Document1!Content", "Bold", CallKind::Get},
                {"Document1!Content", "Underline", CallKind::Put}};
  for (const auto& F : Faults) {
    SCOPED_TRACE(std::string(F.Object) + "." + F.Member);
    // Each round ends with App closed, so the document is opened again, and before the fault is
    // planned so that the fault meets only the range's own activation.
    Doc->Open();
    Range->SetUnderline(3);
    Server().PlanFault({F.Object, F.Member, F.Kind, E_ACCESSDENIED, "Word is busy", 1, true});
    EXPECT_THROW(Range->Open(), EOleException);
    EXPECT_FALSE(Range->GetActive());
    EXPECT_TRUE(Doc->GetActive()) << "the parents opened on the way stay open";
    // A range that failed to activate must not stay listed as a child of the document that remains
    // open.
    EXPECT_TRUE(Doc->Children().empty());
    App->Close();
    // A count of 0 after closing shows that the failed activation kept no reference to a Word
    // object.
    EXPECT_EQ(Server().ObjectCount(), 0u) << Server().LeftOvers();
  }
  EXPECT_EQ(Range->GetText(), u"kept");
  EXPECT_EQ(Range->GetUnderline(), 3u) << "a setter that failed stored nothing new";
}

TEST_F(RangeTest, MethodsNeedAnActiveComponentAndChangeOnlyWordsRange) {
  try {
    Range->InsertAfter(u"x");
    FAIL();
  } catch (const EWordError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an inactive Range component");
  }
  OpenDocument();
  Range->SetRangeEnd(4);
  Range->Open();
  Server().Journal().Clear();
  // The range covers "Dear", so this makes the text "Dear, Ann\r". SetRange then collapses it to
  // position 0, and deleting 5 characters forward removes "Dear,", leaving " Ann\r".
  Range->InsertAfter(u",");
  Range->SetRange(0, 0);
  EXPECT_EQ(Range->Delete(EmptyParam, OleVariant(std::int32_t{5})), 5);
  EXPECT_EQ(Server().DocumentText("Document1"), u" Ann\r");
  ComPtr<Word::WordRange> Whole = Doc->Range(EmptyParam, EmptyParam);
  EXPECT_EQ(Range->InRange(Whole.Get()), WordTrue);
  Range->Select();
  EXPECT_EQ(Server().ActiveDocumentName(), "Document1");
  // These lines carry no argument values. "Document1.Range method" comes from the call on Doc that
  // fetched Whole, not from the range component.
  EXPECT_TRUE(JournalIs(Server().Journal().Lines(true),
                        {"Document1!Content.InsertAfter method", "Document1!Content.SetRange method",
                         "Document1!Content.Delete method", "Document1.Range method",
                         "Document1!Content.InRange method", "Document1!Content.Select method"}));
  EXPECT_EQ(Range->GetRangeStart(), 0);
  Range->SetWriting(true);
  EXPECT_EQ(Range->GetRangeEnd(), 4) << "the held end is unchanged by the methods";
  Range->SetWriting(false);
}

// Inactive, both story properties give 0 without Word. Active, the length is 9: the eight
// characters of "Dear Ann" and the closing paragraph mark.
TEST_F(RangeTest, ReadOnlyPropertiesGiveTheirFixedValuesWhileInactive) {
  EXPECT_EQ(Range->GetStoryLength(), 0);
  EXPECT_EQ(Range->GetStoryType(), 0u);
  OpenDocument();
  Range->Open();
  EXPECT_EQ(Range->GetStoryLength(), 9);
  EXPECT_EQ(Range->GetStoryType(), 1u) << "wdMainTextStory";
  EXPECT_EQ(Range->GetBookmarkID(), 0);
}

TEST_F(RangeTest, EveryMethodReachesItsMemberOnceWithAllItsArguments) {
  OpenDocument();
  Range->Open();
  Server().Journal().Clear();
  std::vector<std::pair<std::string, std::size_t>> Called;
// Each row of the included methods file expands to one block that makes the call and records the
// Word member and argument count expected of it. The count is a sum built by the preprocessor: two
// parameter pairs give 0 + 1 + 1 = 2, and anything that is not a pair adds nothing.
#define OC_METHOD(Result, Name, ...)                                                                         \
  {                                                                                                          \
    (void)Range->Name(OC_PP_LIST(OC_PP_FOR_EACH(WD_TREE_ARG, __VA_ARGS__)));                               \
    Called.emplace_back(MethodMemberOf<TWordRange>(#Name),                                                   \
                        std::size_t(0 OC_PP_FOR_EACH(WD_TREE_ONE, __VA_ARGS__)));                            \
  }
#include "officecomp/word/WordRangeMethods.def"
  const auto& E = Server().Journal().Entries();
  // Entries and expectations are matched by index, so the sizes must agree first. A method that
  // made no call, or a second one, would shift all later pairs.
  ASSERT_EQ(E.size(), Called.size()) << Server().Journal().Diff({});
  for (std::size_t i = 0; i < E.size(); ++i) {
    EXPECT_EQ(E[i].Member, Called[i].first);
    EXPECT_EQ(E[i].ArgTexts().size(), Called[i].second) << Called[i].first;
    EXPECT_EQ(E[i].Result, S_OK) << Called[i].first;
  }
}

} // namespace
} // namespace officecomp::word::test
