// The document and range components in a process that only meets a Word 8 (WordMajorVersion is
// process-wide and never reset): Word 8's two-argument Documents.Add, the gated steps of both
// activations skipped, the gated properties held while active, the ungated ones still live.
#include "WordTreeSupport.h"

namespace officecomp::word::test {
namespace {

using wd::CallKind;
using wd::testkit::JournalIs;

class Version8TreeTest : public WordTreeTest {
protected:
  // The base fixture asks for the version through this virtual function, so the override is enough
  // to make the double report itself as Word 8.
  std::u16string Version() override { return u"8.0"; }
};

TEST_F(Version8TreeTest, ANewDocumentIsAddedWithTwoArgumentsAndTheEightGatedStepsAreSkipped) {
  Doc->Open();
  EXPECT_EQ(WordMajorVersion(), 8);
  // A newer Word gets four arguments here. The version has to be known before the call, so the
  // application is opened first.
  EXPECT_TRUE(JournalIs(LinesFor("Documents"), {"Documents.Add method(EmptyParam, EmptyParam)"}));
  // Compared with the list for version 16, eight properties are missing: FarEastLineBreakLanguage,
  // GridOriginFromMargin, both GridSpaceBetween ones, KerningByAlgorithm, LanguageDetected,
  // OptimizeForWord97 and SnapToShapes. HasRoutingSlip is read in addition, since its getter is
  // live below version 12.
  EXPECT_TRUE(JournalIs(LinesFor("Document1"), {"Document1.AutoHyphenation get",
                                                "Document1.ConsecutiveHyphensLimit get",
                                                "Document1.EmbedTrueTypeFonts get",
                                                "Document1.GrammarChecked get",
                                                "Document1.HasRoutingSlip get",
                                                "Document1.HyphenateCaps get",
                                                "Document1.HyphenationZone get",
                                                "Document1.HyphenationZone put(VT_I4:21)",
                                                "Document1.Kind get",
                                                "Document1.PrintFormsData get",
                                                "Document1.PrintPostScriptOverText get",
                                                "Document1.PrintRevisions get",
                                                "Document1.ReadOnlyRecommended get",
                                                "Document1.Saved get",
                                                "Document1.Saved put(VT_BOOL:-1)",
                                                "Document1.SaveFormsData get",
                                                "Document1.SaveSubsetFonts get",
                                                "Document1.SpellingChecked get",
                                                "Document1.ShowGrammaticalErrors get",
                                                "Document1.ShowSpellingErrors get",
                                                "Document1.ShowRevisions get",
                                                "Document1.TrackRevisions get",
                                                "Document1.UpdateStylesOnOpen get",
                                                "Document1.UserControl get",
                                                "Document1.UserControl put(VT_BOOL:-1)"}));
  Server().Journal().Clear();
  // On Word 8 the setter stores the value without a put, and the getter returns it from there, so
  // a form keeps the setting even though Word is not told.
  Doc->SetFarEastLineBreakLanguage(2052);
  EXPECT_EQ(Doc->GetFarEastLineBreakLanguage(), 2052u) << "held while active";
  EXPECT_EQ(Doc->GetLanguageDetected(), WordFalse);
  EXPECT_EQ(Doc->GetOptimizeForWord97(), WordFalse);
  EXPECT_EQ(Doc->GetActiveTheme(), u"");
  EXPECT_EQ(Doc->GetActiveThemeDisplayName(), u"");
  EXPECT_EQ(Doc->GetVBASigned(), WordFalse);
  EXPECT_TRUE(Server().Journal().Empty()) << Server().Journal().Diff({});
  // Both properties are skipped during activation, yet their accessors do not look at the version.
  // Skipping a step and gating a property are separate decisions, so changing one does not change
  // the other.
  Doc->SetSnapToShapes(WordTrue);
  EXPECT_EQ(Doc->GetGridSpaceBetweenVerticalLines(), 1);
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Document1.SnapToShapes put(VT_BOOL:-1)",
                                             "Document1.GridSpaceBetweenVerticalLines get"}))
      << "the ungated ones still reach Word";
}

TEST_F(Version8TreeTest, ARangeSkipsItsTwelveGatedStepsAndKanaReadsZero) {
  Doc->Open();
  Range->SetText(u"hi");
  // EmphasisMark and BoldBi are set to see what becomes of a held value whose activation step is
  // skipped: neither appears among the calls below.
  Range->SetEmphasisMark(2);
  Range->SetBoldBi(-1);
  Server().Journal().Clear();
  Range->Open();
  // The bounds are settled before the text is put, so "hi" goes into the empty range from 0 to 0.
  // Start already matches its held value and is not written, whereas End differs and is set to 0.
  EXPECT_TRUE(JournalIs(LinesFor("Document1!Content"),
                        {"Document1!Content.Start get", "Document1!Content.End get",
                         "Document1!Content.End put(VT_I4:0)", "Document1!Content.Text put(VT_BSTR:\"hi\")",
                         "Document1!Content.Bold get", "Document1!Content.GrammarChecked get",
                         "Document1!Content.HighlightColorIndex get", "Document1!Content.Italic get",
                         "Document1!Content.Case get", "Document1!Content.Case put(VT_I4:4)",
                         "Document1!Content.SpellingChecked get", "Document1!Content.Underline get"}));
  Server().Journal().Clear();
  // Kana gives a fixed 0 on Word 8 without a call, so it leaves no entry in the journal.
  EXPECT_EQ(Range->GetKana(), 0u);
  EXPECT_EQ(Range->GetBoldBi(), -1) << "held";
  // The held 2 was not written during activation and this getter asks Word, so it reads 0. BoldBi
  // is gated and still returns the -1 set before.
  EXPECT_EQ(Range->GetEmphasisMark(), 0u) << "live: not gated";
  Range->SetOrientation(1);
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Document1!Content.EmphasisMark get",
                                             "Document1!Content.Orientation put(VT_I4:1)"}));
}

} // namespace
} // namespace officecomp::word::test
