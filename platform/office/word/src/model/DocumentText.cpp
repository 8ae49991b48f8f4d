// The main text of a Word double document: positions, edits, format runs and the case of text.
#include "officecomp/office/word/model/DocumentText.h"

#include <algorithm>

namespace officecomp::office::word::model {

namespace {

// Keeps the text of a document as one string with a parallel list of format runs whose lengths add
// up to the length of the string. Edits go through SetText, which changes both, moves the tracked
// ranges by way of Adjust and raises the revision. The story always ends with a paragraph mark
// that edits cannot remove, so it is never empty. Spans from callers are clamped before use, as
// they may be stale. The case functions work on ASCII and Latin-1 letters and replace characters
// one for one.
bool IsUpper(char16_t c) noexcept {
  return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
// 0xF7 is the division sign, lying among the lower-case letters as the multiplication sign 0xD7
// lies among the upper-case ones.
bool IsLower(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}
char16_t ToUpper(char16_t c) noexcept {
  // U+00DF and U+00FF have no upper-case form in Latin-1.
  return IsLower(c) && c != 0xDF && c != 0xFF ? static_cast<char16_t>(c - 0x20) : c;
}
char16_t ToLower(char16_t c) noexcept {
  return IsUpper(c) ? static_cast<char16_t>(c + 0x20) : c;
}
bool IsLetter(char16_t c) noexcept {
  return IsUpper(c) || IsLower(c);
}
bool EndsSentence(char16_t c) noexcept {
  return c == u'.' || c == u'!' || c == u'?' || c == ParagraphMark || c == u'\n' || c == 0x0B;
}

// What each letter of a text should be for one of the cases: true where it is the first letter of a
// word (title word) or of a sentence (title sentence).
std::vector<bool> Initials(std::u16string_view text, bool sentences) {
  std::vector<bool> first(text.size(), false);
  bool atStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsLetter(c)) {
      first[i] = atStart;
      atStart = false;
    } else if (sentences ? EndsSentence(c) : !(c >= u'0' && c <= u'9') && c != u'\'') {
      atStart = true;
    }
  }
  return first;
}

bool Matches(std::u16string_view text, const std::vector<bool>& initials) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsLetter(text[i])) continue;
    // The two letters without an upper-case form count as correct initials, because ToUpper leaves
    // them as they are.
    if (initials[i] ? !IsUpper(text[i]) && text[i] != 0xDF && text[i] != 0xFF : !IsLower(text[i]))
      return false;
  }
  return true;
}

} // namespace

DocumentText::DocumentText(const CharFormat& format) : FText(1, ParagraphMark), FRuns{{1, format}} {}

// Works on local copies until all checks have passed, so a false return leaves the document
// unchanged. Empty runs are skipped, and the text must end with a paragraph mark.
bool DocumentText::Assign(std::vector<TextRun> runs) {
  std::u16string text;
  std::vector<Run> formats;
  for (TextRun& r : runs) {
    if (r.Text.empty()) continue;
    // Subtracting the length so far from the limit avoids a sum that could overflow.
    if (r.Text.size() > static_cast<std::size_t>(MaxStoryLength) - text.size()) return false;
    formats.push_back({static_cast<std::int32_t>(r.Text.size()), std::move(r.Format)});
    text += r.Text;
  }
  if (text.empty() || text.back() != ParagraphMark) return false;
  FText = std::move(text);
  FRuns = std::move(formats);
  Join();
  // New text has no relation to the old positions, so live ranges keep their numbers and are only
  // cut to the new length.
  for (auto& w : FTracked)
    if (auto s = w.lock()) *s = Clamped(*s);
  ++FRevision;
  return true;
}

std::vector<TextRun> DocumentText::Runs() const {
  std::vector<TextRun> out;
  std::size_t at = 0;
  for (const Run& r : FRuns) {
    out.push_back({FText.substr(at, static_cast<std::size_t>(r.Length)), r.Format});
    at += static_cast<std::size_t>(r.Length);
  }
  return out;
}

// ---- Ranges -----------------------------------------------------------------------------------

std::shared_ptr<TextSpan> DocumentText::Content() {
  return Track({0, StoryLength()});
}

std::shared_ptr<TextSpan> DocumentText::Range(std::optional<std::int32_t> start,
                                              std::optional<std::int32_t> end, WordStatus& status) {
  // Starts as the whole story, so a missing bound keeps its default. The end is set last and wins:
  // start 5 with end 2 gives {2, 2}.
  TextSpan span{0, StoryLength()};
  status = SetStart(span, start.value_or(0));
  if (status) status = SetEnd(span, end.value_or(StoryLength()));
  if (!status) return nullptr;
  return Track(span);
}

// The caller owns the span and the document holds only a weak pointer, so a dropped range stops
// being adjusted. Expired entries are cleared on each call, which keeps the list from growing
// without end.
std::shared_ptr<TextSpan> DocumentText::Track(const TextSpan& span) {
  std::erase_if(FTracked, [](const std::weak_ptr<TextSpan>& w) { return w.expired(); });
  auto s = std::make_shared<TextSpan>(Clamped(span));
  FTracked.push_back(s);
  return s;
}

std::size_t DocumentText::TrackedRanges() const {
  return static_cast<std::size_t>(
      std::count_if(FTracked.begin(), FTracked.end(), [](const auto& w) { return !w.expired(); }));
}

TextSpan DocumentText::Clamped(const TextSpan& span) const noexcept {
  const std::int32_t length = StoryLength();
  TextSpan s{std::clamp(span.Start, 0, length), std::clamp(span.End, 0, length)};
  if (s.Start > s.End) s.Start = s.End;
  return s;
}

// A negative position fails, and one past the end is cut to the story length. A start beyond the
// end takes the end along: {2, 4} with start 6 becomes {6, 6}.
WordStatus DocumentText::SetStart(TextSpan& span, std::int32_t start) const {
  if (start < 0) return WordStatus::OutOfRange();
  span = Clamped(span);
  span.Start = std::min(start, StoryLength());
  if (span.End < span.Start) span.End = span.Start;
  return {};
}

WordStatus DocumentText::SetEnd(TextSpan& span, std::int32_t end) const {
  if (end < 0) return WordStatus::OutOfRange();
  span = Clamped(span);
  span.End = std::min(end, StoryLength());
  if (span.Start > span.End) span.Start = span.End;
  return {};
}

WordStatus DocumentText::SetRange(TextSpan& span, std::int32_t start, std::int32_t end) const {
  if (start < 0 || end < 0) return WordStatus::OutOfRange();
  // Both steps run on a copy, so a failure leaves the caller's span unchanged.
  TextSpan s = span;
  WordStatus st = SetStart(s, start);
  if (st) st = SetEnd(s, end);
  if (st) span = s;
  return st;
}

// ---- Text -------------------------------------------------------------------------------------

std::u16string DocumentText::TextOf(const TextSpan& given) const {
  const TextSpan span = Clamped(given);
  return FText.substr(static_cast<std::size_t>(span.Start), static_cast<std::size_t>(span.End - span.Start));
}

// Returns the index of the run that starts at the position, cutting a run in two where needed.
// With lengths 5 and 3, position 2 gives 2, 3, 3 and index 1; position 5 cuts nothing and position
// 8 returns the run count. Callers use Join afterwards to merge equal neighbours again.
std::size_t DocumentText::SplitAt(std::int32_t position) {
  std::int32_t at = 0;
  for (std::size_t i = 0; i < FRuns.size(); ++i) {
    if (at == position) return i;
    if (position < at + FRuns[i].Length) {
      Run tail{at + FRuns[i].Length - position, FRuns[i].Format};
      FRuns[i].Length = position - at;
      FRuns.insert(FRuns.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    at += FRuns[i].Length;
  }
  return FRuns.size();
}

void DocumentText::Join() {
  std::vector<Run> joined;
  for (Run& r : FRuns) {
    if (r.Length == 0) continue;
    if (!joined.empty() && joined.back().Format == r.Format)
      joined.back().Length += r.Length;
    else
      joined.push_back(std::move(r));
  }
  FRuns = std::move(joined);
}

const CharFormat& DocumentText::FormatAt(std::int32_t position) const {
  std::int32_t at = 0;
  for (const Run& r : FRuns) {
    if (position < at + r.Length) return r.Format;
    at += r.Length;
  }
  return FRuns.back().Format;
}

// Moves the other live ranges after [from, to) was replaced by inserted characters. A start inside
// the replaced part goes to its beginning and an end inside it goes behind the new text, so a
// range that overlapped the edit covers the replacement. With [2, 5) replaced by one character,
// start 3 becomes 2, end 4 becomes 3 and end 7 becomes 5.
void DocumentText::Adjust(const TextSpan* edited, std::int32_t from, std::int32_t to, std::int32_t inserted) {
  const std::int32_t delta = inserted - (to - from);
  auto start = [&](std::int32_t p) {
    // At a pure insertion a start at that very position moves behind the new text, while an end
    // there stays, so adjoining ranges do not grow.
    if (p < from || (p == from && to > from)) return p;
    if (p < to) return from;
    return p + delta;
  };
  auto end = [&](std::int32_t p) {
    if (p <= from) return p;
    if (p < to) return from + inserted;
    return p + delta;
  };
  for (auto& w : FTracked) {
    auto s = w.lock();
    if (!s || s.get() == edited) continue;
    TextSpan moved{start(s->Start), end(s->End)};
    // A collapsed range at an insertion point has its start moved but not its end; this brings the
    // end along, so it ends up behind the new text.
    if (moved.End < moved.Start) moved.End = moved.Start;
    *s = moved;
  }
}

WordStatus DocumentText::SetText(TextSpan& span, std::u16string_view text) {
  const TextSpan c = Clamped(span);
  // The final paragraph mark stays: what is written over it or after it goes in before it.
  const std::int32_t last = StoryLength() - 1;
  const std::int32_t from = std::min(c.Start, last);
  const std::int32_t to = std::min(c.End, last);
  // Compares with the room left once the replaced part is gone, before anything is changed, so a
  // refusal leaves the document intact.
  if (text.size() > static_cast<std::size_t>(MaxStoryLength - (StoryLength() - (to - from))))
    return WordStatus::OutOfRange();
  const auto inserted = static_cast<std::int32_t>(text.size());
  // Replacing text takes the format of the first replaced character; inserting takes that of the
  // character before, or of the first one at the start of the story. It is copied because the runs
  // are about to change.
  const CharFormat format = to > from ? FormatAt(from) : FormatAt(from > 0 ? from - 1 : 0);

  // The lower position is split first: a later split at or after it cannot shift the index already
  // found.
  const std::size_t first = SplitAt(from);
  const std::size_t past = SplitAt(to);
  FRuns.erase(FRuns.begin() + static_cast<std::ptrdiff_t>(first),
              FRuns.begin() + static_cast<std::ptrdiff_t>(past));
  if (inserted > 0) FRuns.insert(FRuns.begin() + static_cast<std::ptrdiff_t>(first), Run{inserted, format});
  Join();
  FText.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), text);

  // The edited span is left out because it is set to exactly the new text below.
  Adjust(&span, from, to, inserted);
  span = {from, from + inserted};
  ++FRevision;
  return {};
}

WordStatus DocumentText::InsertBefore(TextSpan& span, std::u16string_view text) {
  const TextSpan c = Clamped(span);
  const auto after = Track({c.End, c.End}); // where the span ends, moved by the insertion
  TextSpan at{c.Start, c.Start};
  if (WordStatus st = SetText(at, text); !st) return st;
  // For {1, 3} and two new characters, at becomes {1, 3} and after moves to 5, giving {1, 5}. A
  // collapsed span covers just the new text.
  span = {at.Start, std::max(at.End, c.End == c.Start ? at.End : after->End)};
  return {};
}

WordStatus DocumentText::InsertAfter(TextSpan& span, std::u16string_view text) {
  const TextSpan c = Clamped(span);
  const auto after = Track({c.End, c.End}); // a span over the final mark keeps it
  TextSpan at{c.End, c.End};
  if (WordStatus st = SetText(at, text); !st) return st;
  // In a story of length 6, {0, 6} with two characters added inserts at 5, before the final mark,
  // and after moves to 8, giving {0, 8}. The min matters for a collapsed span at 6, whose text
  // also starts at 5.
  span = {std::min(c.Start, at.Start), c.End == c.Start ? at.End : std::max(at.End, after->End)};
  return {};
}

// ---- Formatting -------------------------------------------------------------------------------

OleVariant DocumentText::Format(const TextSpan& given, FormatAttr attr) const {
  const TextSpan span = Clamped(given);
  // A collapsed span reports the format of the character before it, the same one SetText gives to
  // inserted text.
  if (span.Start == span.End) return GetAttr(FormatAt(span.Start > 0 ? span.Start - 1 : 0), attr);
  std::optional<OleVariant> shared;
  bool allTrue = true;
  std::int32_t at = 0;
  for (const Run& r : FRuns) {
    const std::int32_t runEnd = at + r.Length;
    if (runEnd > span.Start && at < span.End) {
      OleVariant v = GetAttr(r.Format, attr);
      if (Info(attr).Kind == FormatKind::Flag) allTrue = allTrue && v.AsBool() != 0;
      if (!shared)
        shared = std::move(v);
      else if (!(*shared == v))
        return Info(attr).Kind == FormatKind::Flag ? OleVariant(allTrue && shared->AsBool() != 0)
                                                   : MixedValue(attr);
    }
    at = runEnd;
  }
  return shared.value_or(MixedValue(attr));
}

WordStatus DocumentText::SetFormat(const TextSpan& given, FormatAttr attr, const OleVariant& value) {
  const TextSpan span = Clamped(given);
  OleVariant coerced;
  // Only a span that is on throughout is switched off; a mixed one reads as wdUndefined, not -1,
  // and is switched on.
  if (Toggles(attr, value))
    coerced = OleVariant(std::int32_t{Format(span, attr) == OleVariant(std::int32_t{-1}) ? 0 : -1});
  else if (WordStatus st = CoerceAttr(attr, value, coerced); !st)
    return st;
  // The value has been checked by now, so a bad one fails on a collapsed span too, while a good
  // one succeeds without changing anything.
  if (span.Start == span.End) return {};
  const std::size_t first = SplitAt(span.Start);
  const std::size_t past = SplitAt(span.End);
  for (std::size_t i = first; i < past; ++i)
    SetAttr(FRuns[i].Format, attr, coerced);
  Join();
  ++FRevision;
  return {};
}

// ---- Case -------------------------------------------------------------------------------------

std::int32_t DocumentText::Case(const TextSpan& span) const {
  const std::u16string text = TextOf(span);
  bool anyUpper = false, anyLower = false;
  for (char16_t c : text) {
    anyUpper = anyUpper || IsUpper(c);
    anyLower = anyLower || IsLower(c);
  }
  // Text without letters has no upper case and so reports lower case.
  if (!anyUpper) return wdLowerCase;
  if (!anyLower) return wdUpperCase;
  // The sentence form is tested first, so a single word such as "Hello", which fits both forms,
  // reports wdTitleSentence.
  if (Matches(text, Initials(text, true))) return wdTitleSentence;
  if (Matches(text, Initials(text, false))) return wdTitleWord;
  return wdUndefined;
}

WordStatus DocumentText::SetCase(const TextSpan& given, std::int32_t value) {
  const TextSpan span = Clamped(given);
  std::u16string text = TextOf(span);
  if (value == wdNextCase) {
    const std::int32_t now = Case(span);
    // Cycles from lower to upper to title word and back; title, sentence and mixed forms go to
    // lower case.
    value = now == wdLowerCase ? wdUpperCase : now == wdUpperCase ? wdTitleWord : wdLowerCase;
  }
  switch (value) {
  case wdLowerCase: std::transform(text.begin(), text.end(), text.begin(), ToLower); break;
  case wdUpperCase: std::transform(text.begin(), text.end(), text.begin(), ToUpper); break;
  case wdTitleWord:
  case wdTitleSentence: {
    const std::vector<bool> initials = Initials(text, value == wdTitleSentence);
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = initials[i] ? ToUpper(text[i]) : ToLower(text[i]);
    break;
  }
  case wdToggleCase:
    for (char16_t& c : text)
      c = IsUpper(c) ? ToLower(c) : ToUpper(c);
    break;
  case wdHalfWidth:
    for (char16_t& c : text) {
      // Full-width forms lie 0xFEE0 above ASCII, so 0xFF21 becomes 0x41, the letter A. The space
      // lies outside that block and is handled apart.
      if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
      if (c == 0x3000) c = u' ';
    }
    break;
  case wdFullWidth:
    for (char16_t& c : text) {
      if (c >= 0x21 && c <= 0x7E) c = static_cast<char16_t>(c + 0xFEE0);
      if (c == u' ') c = 0x3000;
    }
    break;
  case wdKatakana:
    for (char16_t& c : text)
      if (c >= 0x3041 && c <= 0x3096) c = static_cast<char16_t>(c + 0x60);
    break;
  case wdHiragana:
    for (char16_t& c : text)
      if (c >= 0x30A1 && c <= 0x30F6) c = static_cast<char16_t>(c - 0x60);
    break;
  default: return WordStatus::OutOfRange();
  }
  // The length is unchanged, so runs and tracked ranges stay valid without adjustment, and the
  // revision rises only if a character really changed.
  if (text != TextOf(span)) {
    FText.replace(static_cast<std::size_t>(span.Start), text.size(), text);
    ++FRevision;
  }
  return {};
}

} // namespace officecomp::office::word::model
