// The main text of a Word double document: Word's rules for ranges by start and end, text written
// into a range around the final paragraph mark, ranges that follow edits, format runs with Word's
// mixed values, and the case of text.
#include "officecomp/office/word/model/DocumentText.h"

#include <gtest/gtest.h>

#include <optional>

using namespace officecomp;
using namespace officecomp::office::word::model;

namespace {

// A new text holds the paragraph mark alone, and writing over the whole story keeps that mark. The
// result is therefore one character longer than the argument: 11 characters of "Hello world" give
// a story of 12. Pass the text without its final "\r".
DocumentText WithText(std::u16string_view text) {
  DocumentText t;
  TextSpan all{0, t.StoryLength()};
  EXPECT_TRUE(t.SetText(all, text).Ok());
  return t;
}

// The literal does not fit a signed 32-bit HRESULT as a positive number, so the cast is needed to
// compare it with a status code.
constexpr HRESULT OutOfRange = static_cast<HRESULT>(0x800A1200);

TEST(DocumentText, ANewDocumentHoldsTheParagraphMarkAlone) {
  DocumentText t;
  EXPECT_EQ(t.Text(), u"\r");
  auto content = t.Content();
  // Spans count from 0 and exclude their end, so {0, 1} is the one mark.
  EXPECT_EQ(*content, (TextSpan{0, 1}));
  EXPECT_EQ(t.TextOf(*content), u"\r");
}

TEST(DocumentText, RangesByStartAndEndFollowWordsRules) {
  DocumentText t = WithText(u"Hello world"); // "Hello world\r", 12 characters
  // An absent Start means the beginning of the story and an absent End its end, which is why both
  // absent give {0, 12}.
  struct Case {
    std::optional<std::int32_t> Start, End;
    std::optional<TextSpan> Expected; // none: refused with "Value out of range"
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, TextSpan{0, 12}},
      {0, 5, TextSpan{0, 5}},
      {5, std::nullopt, TextSpan{5, 12}},
      {3, 100, TextSpan{3, 12}}, // beyond the story: its end
      {100, 200, TextSpan{12, 12}},
      {8, 3, TextSpan{3, 3}}, // start beyond end: empty at the end
      {4, 4, TextSpan{4, 4}},
      {-1, 3, std::nullopt},
      {0, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    WordStatus st;
    auto r = t.Range(c.Start, c.End, st);
    // The -99 only labels an omitted position in a failure message; the call above receives the
    // empty optional.
    const std::string label =
        std::to_string(c.Start.value_or(-99)) + ", " + std::to_string(c.End.value_or(-99));
    if (c.Expected) {
      // Fatal, because the next line dereferences the range, which is null after a refusal.
      ASSERT_TRUE(st.Ok()) << label;
      EXPECT_EQ(*r, *c.Expected) << label;
    } else {
      EXPECT_EQ(r, nullptr) << label;
      EXPECT_EQ(st.Code(), OutOfRange) << label;
      EXPECT_EQ(st.Description(), "Value out of range");
    }
  }

  // Start beyond End pulls End along, End before Start pulls Start along; a refusal changes nothing.
  TextSpan s{2, 5};
  EXPECT_TRUE(t.SetStart(s, 7).Ok());
  EXPECT_EQ(s, (TextSpan{7, 7}));
  s = {2, 5};
  EXPECT_TRUE(t.SetEnd(s, 1).Ok());
  EXPECT_EQ(s, (TextSpan{1, 1}));
  s = {2, 5};
  // The end is cut to the story's 12 characters, while the start is within it and stays at 9.
  EXPECT_TRUE(t.SetRange(s, 9, 50).Ok());
  EXPECT_EQ(s, (TextSpan{9, 12}));
  EXPECT_EQ(t.SetStart(s, -1).Code(), OutOfRange);
  // The start of 1 would be valid by itself. That the span is still {9, 12} afterwards shows both
  // ends are checked before either is stored.
  EXPECT_EQ(t.SetRange(s, 1, -2).Code(), OutOfRange);
  EXPECT_EQ(s, (TextSpan{9, 12}));
}

TEST(DocumentText, WrittenTextIsCoveredByTheRangeAndTheFinalMarkStays) {
  // SetText takes the span by reference and rewrites it: Span is what goes in, Covered what must
  // come out.
  struct Case {
    const char* Label;
    TextSpan Span;
    std::u16string_view Text;
    std::u16string_view After;
    TextSpan Covered;
  };
  // In "over the final mark" the span takes in "world" and the mark. The mark is kept, so "you"
  // ends at 6 + 3 = 9 and the mark lies outside the span. A position of 12, behind the mark, is
  // moved to 11 first, so the "!" lands in front of it.
  const Case cases[] = {
      {"replace a word", {6, 11}, u"there!", u"Hello there!\r", {6, 12}},
      {"insert", {5, 5}, u",", u"Hello, world\r", {5, 6}},
      {"over the final mark", {6, 12}, u"you", u"Hello you\r", {6, 9}},
      {"after the final mark", {12, 12}, u"!", u"Hello world!\r", {11, 12}},
      {"delete", {5, 11}, u"", u"Hello\r", {5, 5}},
      {"the whole story", {0, 12}, u"", u"\r", {0, 0}},
      {"paragraphs", {0, 12}, u"One\rTwo", u"One\rTwo\r", {0, 7}},
  };
  for (const Case& c : cases) {
    DocumentText t = WithText(u"Hello world");
    TextSpan s = c.Span;
    const auto before = t.Revision();
    ASSERT_TRUE(t.SetText(s, c.Text).Ok()) << c.Label;
    EXPECT_EQ(t.Text(), c.After) << c.Label;
    EXPECT_EQ(s, c.Covered) << c.Label;
    EXPECT_EQ(t.TextOf(s), c.Text) << c.Label;
    // Every write here has to raise the revision, the deletions with empty text included.
    EXPECT_GT(t.Revision(), before) << c.Label;
  }
}

TEST(DocumentText, InsertedTextJoinsTheRange) {
  struct Case {
    const char* Label;
    bool After;
    TextSpan Span;
    std::u16string_view Text;
    TextSpan Covered;
  };
  // The inserted "big " has 4 characters, and the span grows by them on either side: {6, 11}
  // becomes {6, 15}. With the whole story as span, InsertAfter still puts the text before the
  // final mark, and the span runs to 16 with the mark inside it. From {12, 12} the insertion falls
  // back to 11 and covers {11, 15}.
  const Case cases[] = {
      {"before a word", false, {6, 11}, u"Hello big world\r", {6, 15}},
      {"after a word", true, {0, 5}, u"Hellobig  world\r", {0, 9}},
      {"before the whole story", false, {0, 12}, u"big Hello world\r", {0, 16}},
      {"after the whole story", true, {0, 12}, u"Hello worldbig \r", {0, 16}},
      {"at an empty range", true, {5, 5}, u"Hellobig  world\r", {5, 9}},
      {"after the final mark", false, {12, 12}, u"Hello worldbig \r", {11, 15}},
  };
  for (const Case& c : cases) {
    DocumentText t = WithText(u"Hello world");
    TextSpan s = c.Span;
    ASSERT_TRUE((c.After ? t.InsertAfter(s, u"big ") : t.InsertBefore(s, u"big ")).Ok()) << c.Label;
    EXPECT_EQ(t.Text(), c.Text) << c.Label;
    EXPECT_EQ(s, c.Covered) << c.Label;
  }
  DocumentText t = WithText(u"Hello world");
  WordStatus st;
  auto tracked = t.Range(0, 5, st);
  // The span passed in is itself a tracked range, so both the edit and the tracking could move it.
  // It must end up at {0, 6}, grown once and not twice.
  ASSERT_TRUE(t.InsertAfter(*tracked, u"!").Ok());
  EXPECT_EQ(t.TextOf(*tracked), u"Hello!");
  EXPECT_EQ(t.TrackedRanges(), 1u); // the helpers track nothing of their own
}

TEST(DocumentText, TrackedRangesFollowEditsAroundThem) {
  DocumentText t = WithText(u"Hello big world");
  // The handles must stay alive for as long as the ranges are to be followed, since releasing one
  // ends its tracking.
  WordStatus st;
  auto hello = t.Range(0, 5, st);
  auto big = t.Range(6, 9, st);
  auto world = t.Range(10, 15, st);
  auto around = t.Range(4, 11, st); // "o big w"
  auto caret = t.Range(10, 10, st); // just before "world"
  auto mark = t.Range(15, 16, st);

  // A copy is edited so that the tracked range itself is moved by the tracking and not by the
  // call's own update of its argument.
  TextSpan edit = *big;
  // The new word is two characters longer, so what lies behind it moves by two: the caret goes
  // from 10 to 12, and "around" grows from {4, 11} to {4, 13}.
  ASSERT_TRUE(t.SetText(edit, u"small").Ok()); // "Hello small world\r"
  EXPECT_EQ(t.TextOf(*hello), u"Hello");
  EXPECT_EQ(t.TextOf(*big), u"small"); // a range over exactly the replaced text covers the new text
  EXPECT_EQ(t.TextOf(*world), u"world");
  EXPECT_EQ(t.TextOf(*around), u"o small w");
  EXPECT_EQ(*caret, (TextSpan{12, 12}));
  EXPECT_EQ(t.TextOf(*mark), u"\r");

  // Text inserted where a range begins goes before it, where one ends stays outside it.
  TextSpan at = {12, 12};
  ASSERT_TRUE(t.SetText(at, u"wide ").Ok()); // "Hello small wide world\r"
  EXPECT_EQ(t.TextOf(*world), u"world");
  EXPECT_EQ(t.TextOf(*big), u"small");
  // The five inserted characters push the empty range from 12 to 17, so it still sits just before
  // "world".
  EXPECT_EQ(*caret, (TextSpan{17, 17}));

  // Deleting a range's whole text leaves it empty where the text was.
  TextSpan all = {0, t.StoryLength()};
  // The span includes the final mark, which stays. The range over the mark therefore keeps its
  // character and moves to {0, 1}, while the range over "world" becomes empty.
  ASSERT_TRUE(t.SetText(all, u"").Ok());
  EXPECT_EQ(*world, (TextSpan{0, 0}));
  EXPECT_EQ(*mark, (TextSpan{0, 1}));

  EXPECT_EQ(t.TrackedRanges(), 6u);
  hello.reset();
  big.reset();
  // Six ranges were made and two handles released, which leaves four.
  EXPECT_EQ(t.TrackedRanges(), 4u);
}

TEST(DocumentText, FormatsAreRunsWithWordsMixedValues) {
  DocumentText t = WithText(u"Hello world");
  const TextSpan hello{0, 5}, world{6, 11}, both{0, 11}, empty{5, 5}, start{0, 0};
  // These writes leave four stretches of different format: 0 to 3 bold Arial, 3 to 5 bold Calibri,
  // the plain space at 5, and the underlined 6 to 11.
  ASSERT_TRUE(t.SetFormat(hello, FormatAttr::Bold, OleVariant(true)).Ok());
  ASSERT_TRUE(t.SetFormat(TextSpan{0, 3}, FormatAttr::Name, OleVariant(u"Arial")).Ok());
  ASSERT_TRUE(t.SetFormat(hello, FormatAttr::Size, OleVariant(std::int32_t{14})).Ok());
  ASSERT_TRUE(t.SetFormat(hello, FormatAttr::GrammarChecked, OleVariant(true)).Ok());
  ASSERT_TRUE(t.SetFormat(world, FormatAttr::Underline, OleVariant(std::int32_t{1})).Ok());

  struct Read {
    TextSpan Span;
    FormatAttr Attr;
    OleVariant Expected;
  };
  // A mixed span answers according to the attribute: wdUndefined for bold and underline, an empty
  // string for the name, 9999999 for the size, and false for the grammar mark. The name of "Hello"
  // is mixed because only its first three letters are Arial. Color was never set, so it reads the
  // same throughout.
  const Read reads[] = {
      {hello, FormatAttr::Bold, OleVariant(std::int32_t{-1})},
      {world, FormatAttr::Bold, OleVariant(std::int32_t{0})},
      {both, FormatAttr::Bold, OleVariant(wdUndefined)},
      {both, FormatAttr::Underline, OleVariant(wdUndefined)},
      {world, FormatAttr::Underline, OleVariant(std::int32_t{1})},
      {hello, FormatAttr::Name, OleVariant(u"")},
      {world, FormatAttr::Name, OleVariant(u"Calibri")},
      {hello, FormatAttr::Size, OleVariant(14.0f)},
      {both, FormatAttr::Size, OleVariant(9999999.0f)},
      {hello, FormatAttr::GrammarChecked, OleVariant(true)},
      {both, FormatAttr::GrammarChecked, OleVariant(false)},
      {both, FormatAttr::Color, OleVariant(std::int32_t{-16777216})},
      {empty, FormatAttr::Bold, OleVariant(std::int32_t{-1})}, // the character before
      {start, FormatAttr::Name, OleVariant(u"Arial")},         // the first character
  };
  for (const Read& r : reads)
    EXPECT_EQ(t.Format(r.Span, r.Attr), r.Expected)
        << Info(r.Attr).Name << " of " << r.Span.Start << ".." << r.Span.End << ": "
        << t.Format(r.Span, r.Attr).DebugString();

  // New text takes the format of what it replaces, or of the character before it.
  TextSpan bang{5, 5};
  // Position 5 lies between the bold "o" and the plain space, and the new text takes the bold. It
  // also moves "world" to {8, 13}, the span replaced next.
  ASSERT_TRUE(t.SetText(bang, u"!!").Ok());
  EXPECT_EQ(t.Format(bang, FormatAttr::Bold), OleVariant(std::int32_t{-1}));
  TextSpan there{8, 13};
  ASSERT_TRUE(t.SetText(there, u"there").Ok());
  EXPECT_EQ(t.Format(there, FormatAttr::Underline), OleVariant(std::int32_t{1}));
}

TEST(DocumentText, TogglesAndRefusedValues) {
  DocumentText t = WithText(u"Hello world");
  const TextSpan all{0, 11};
  ASSERT_TRUE(t.SetFormat(TextSpan{0, 5}, FormatAttr::Italic, OleVariant(std::int32_t{5})).Ok());
  EXPECT_EQ(t.Format(TextSpan{0, 5}, FormatAttr::Italic), OleVariant(std::int32_t{-1})); // non-zero is true
  ASSERT_TRUE(t.SetFormat(all, FormatAttr::Italic, OleVariant(wdToggle)).Ok());          // mixed: on
  EXPECT_EQ(t.Format(all, FormatAttr::Italic), OleVariant(std::int32_t{-1}));
  ASSERT_TRUE(t.SetFormat(all, FormatAttr::Italic, OleVariant(wdToggle)).Ok()); // all on: off
  EXPECT_EQ(t.Format(all, FormatAttr::Italic), OleVariant(std::int32_t{0}));
  // The single run takes in the final mark too: it was never italic, and the rest has just
  // returned to the same format.
  EXPECT_EQ(t.Runs().size(), 1u); // equal formats join again

  // In half points 12.3 is 24.6, which rounds to 25 and so to 12.5.
  ASSERT_TRUE(t.SetFormat(all, FormatAttr::Size, OleVariant(12.3)).Ok());
  EXPECT_EQ(t.Format(all, FormatAttr::Size), OleVariant(12.5f)); // half points

  struct Refused {
    FormatAttr Attr;
    OleVariant Value;
    HRESULT Code;
  };
  // A value of the wrong kind gives a type mismatch, and a number outside the limits gives out of
  // range. The undefined value that a mixed span reads back cannot be written, and 2 to the 40th
  // does not fit a 32-bit colour.
  const Refused refused[] = {
      {FormatAttr::Size, OleVariant(0.5), OutOfRange},
      {FormatAttr::Size, OleVariant(2000), OutOfRange},
      {FormatAttr::Size, OleVariant(u"big"), DISP_E_TYPEMISMATCH},
      {FormatAttr::Underline, OleVariant(wdUndefined), OutOfRange},
      {FormatAttr::Bold, OleVariant(u"yes"), DISP_E_TYPEMISMATCH},
      {FormatAttr::Name, OleVariant(static_cast<IDispatch*>(nullptr)), DISP_E_TYPEMISMATCH},
      {FormatAttr::Color, OleVariant(std::int64_t{1} << 40), OutOfRange},
  };
  // Taken before the refused writes, so that one that changed runs or revision before failing
  // would be noticed.
  const auto revision = t.Revision();
  const auto runs = t.Runs();
  for (const Refused& r : refused)
    EXPECT_EQ(t.SetFormat(all, r.Attr, r.Value).Code(), r.Code)
        << Info(r.Attr).Name << " " << r.Value.DebugString();
  EXPECT_EQ(t.Revision(), revision);
  EXPECT_EQ(t.Runs(), runs);
  // Names are found regardless of case, and an unknown one gives no attribute instead of an error.
  EXPECT_EQ(FindFormatAttr("bold"), FormatAttr::Bold);
  EXPECT_EQ(FindFormatAttr("Weight"), std::nullopt);
}

TEST(DocumentText, CaseReadsAndRewritesLetters) {
  struct Read {
    std::u16string_view Text;
    std::int32_t Case;
  };
  // Some texts fit more than one answer, and the order of choice is fixed here: a single
  // capitalised word counts as a sentence, not as words, and a text without letters counts as
  // lower case.
  const Read reads[] = {
      {u"hello world", wdLowerCase},
      {u"HELLO WORLD", wdUpperCase},
      {u"Hello world. Next one", wdTitleSentence},
      {u"Hello World", wdTitleWord},
      {u"hELLo", wdUndefined},
      {u"12 + 3", wdLowerCase},
      {u"Hello", wdTitleSentence},
      {u"\u00C9t\u00E9", wdTitleSentence},
  };
  for (const Read& r : reads) {
    DocumentText t = WithText(r.Text);
    // The span leaves out the final mark. Its length is in UTF-16 units, as positions in the story
    // are.
    EXPECT_EQ(t.Case(TextSpan{0, static_cast<std::int32_t>(r.Text.size())}), r.Case)
        << std::string(r.Text.begin(), r.Text.end());
  }

  struct Write {
    std::u16string_view Text;
    std::int32_t Case;
    std::u16string_view After;
  };
  // The three wdNextCase rows form a cycle from lower to upper to sentence case and back. Full
  // width adds FEE0 to a character, so "a" at 0061 becomes FF41, but the space is an exception and
  // becomes 3000. Katakana lie 60 (hex) above hiragana: 3072 becomes 30D2.
  const Write writes[] = {
      {u"hello world. next one", wdUpperCase, u"HELLO WORLD. NEXT ONE"},
      {u"HELLO WORLD. NEXT ONE", wdLowerCase, u"hello world. next one"},
      {u"hello world. next one", wdTitleWord, u"Hello World. Next One"},
      {u"HELLO WORLD. NEXT ONE", wdTitleSentence, u"Hello world. Next one"},
      {u"Hello \u00E9t\u00E9", wdToggleCase, u"hELLO \u00C9T\u00C9"},
      {u"hello", wdNextCase, u"HELLO"},
      {u"HELLO", wdNextCase, u"Hello"},
      {u"Hello", wdNextCase, u"hello"},
      {u"ab 1", wdFullWidth, u"\uFF41\uFF42\u3000\uFF11"},
      {u"\uFF41\uFF42\u3000\uFF11", wdHalfWidth, u"ab 1"},
      {u"\u3072\u3089", wdKatakana, u"\u30D2\u30E9"},
      {u"\u30D2\u30E9", wdHiragana, u"\u3072\u3089"},
  };
  for (const Write& w : writes) {
    DocumentText t = WithText(w.Text);
    ASSERT_TRUE(t.SetCase(TextSpan{0, static_cast<std::int32_t>(w.Text.size())}, w.Case).Ok());
    EXPECT_EQ(t.Text(), std::u16string(w.After) + u"\r") << "case " << w.Case;
  }
  DocumentText t = WithText(u"abc");
  // The value 3 is not accepted as a case, and the refusal must leave the letters alone.
  EXPECT_EQ(t.SetCase(TextSpan{0, 3}, 3).Code(), OutOfRange);
  EXPECT_EQ(t.Text(), u"abc\r");
}

} // namespace
