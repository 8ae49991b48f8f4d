// The call journal's text forms and the line diff tests read.
#include "officecomp/office/common/CallJournal.h"

#include <algorithm>
#include <cstdio>

namespace officecomp::office {

std::string_view CallKindName(CallKind kind) noexcept {
  switch (kind) {
  case CallKind::Get: return "get";
  case CallKind::Put: return "put";
  case CallKind::Method: return "method";
  }
  return "?";
}

// The index is taken before the push, so Args.size() is the position the value is about to get:
// the third argument's text is filed under 2, where ArgText looks it up.
void CallRecord::AddArg(OleVariant value, std::string text) {
  FFixedTexts.emplace_back(Args.size(), std::move(text));
  Args.push_back(std::move(value));
}

namespace {

void AppendCall(const CallRecord& r, std::string& s) {
  s += r.Object;
  s += '.';
  s += r.Member;
  s += ' ';
  s += CallKindName(r.Kind);
}

} // namespace

// A text fixed by AddArg wins over the value's own form. Without one, an index past the last
// argument raises std::out_of_range from at().
std::string CallRecord::ArgText(std::size_t i) const {
  for (const auto& [at, text] : FFixedTexts)
    if (at == i) return text;
  const OleVariant& a = Args.at(i);
  return IsEmptyParam(a) ? std::string("EmptyParam") : a.DebugString();
}

std::vector<std::string> CallRecord::ArgTexts() const {
  std::vector<std::string> texts;
  texts.reserve(Args.size());
  for (std::size_t i = 0; i < Args.size(); ++i)
    texts.push_back(ArgText(i));
  return texts;
}

std::string CallRecord::Call() const {
  std::string s;
  AppendCall(*this, s);
  return s;
}

// Adds each part only where it applies, so a successful call without arguments or locale reads
// just as Call() gives it. A failed one reads, for example, "Book1.Close method(x) lcid=1033 ->
// 0x80004005".
std::string CallRecord::ToString() const {
  std::string s;
  AppendCall(*this, s);
  if (!Args.empty()) {
    s += '(';
    for (std::size_t i = 0; i < Args.size(); ++i) {
      if (i) s += ", ";
      s += ArgText(i);
    }
    s += ')';
  }
  if (Locale) {
    s += " lcid=";
    s += std::to_string(*Locale);
  }
  // Failure codes have the sign bit set and so are negative; S_OK and S_FALSE add nothing to the
  // line.
  if (Result < 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(Result));
    s += " -> ";
    s += buf;
  }
  return s;
}

std::vector<std::string> CallJournal::Lines(bool callsOnly) const {
  std::vector<std::string> lines;
  lines.reserve(FEntries.size());
  for (const auto& e : FEntries)
    lines.push_back(callsOnly ? e.Call() : e.ToString());
  return lines;
}

// The path must match exactly: "Book1" does not select the calls on "Book1!Sheet1".
std::vector<std::string> CallJournal::LinesFor(std::string_view object, bool callsOnly) const {
  std::vector<std::string> lines;
  for (const auto& e : FEntries)
    if (e.Object == object) lines.push_back(callsOnly ? e.Call() : e.ToString());
  return lines;
}

std::vector<std::string> CallJournal::LinesOf(CallKind kind, bool callsOnly) const {
  std::vector<std::string> lines;
  for (const auto& e : FEntries)
    if (e.Kind == kind) lines.push_back(callsOnly ? e.Call() : e.ToString());
  return lines;
}

std::vector<std::string> CallJournal::LinesFor(std::string_view object, CallKind kind, bool callsOnly) const {
  std::vector<std::string> lines;
  for (const auto& e : FEntries)
    if (e.Kind == kind && e.Object == object) lines.push_back(callsOnly ? e.Call() : e.ToString());
  return lines;
}

// The expected lines must be in the form callsOnly chooses, since whole lines are compared as
// text.
std::string CallJournal::Diff(const std::vector<std::string>& expected, bool callsOnly) const {
  return DiffLines(expected, Lines(callsOnly));
}

std::string DiffLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  if (expected == actual) return {};
  // Longest common subsequence, then walk it: common lines "  ", missing "- ", extra "+ ".
  const std::size_t n = expected.size(), m = actual.size();
  // lcs[i][j] is the number of common lines still reachable from expected[i] and actual[j] on. The
  // extra row and column of zeros stand for an exhausted side, so the fill, which runs from the
  // end, needs no bounds checks.
  std::vector<std::vector<std::size_t>> lcs(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      lcs[i][j] = expected[i] == actual[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  std::string out = "journal differs (- expected, + actual):\n";
  std::size_t i = 0, j = 0;
  // On a tie the extra line goes first, so a changed line shows "+" before "-". Expected a, b
  // against actual b, c gives "- a", "  b", "+ c": skipping a keeps one common line, skipping b
  // keeps none.
  while (i < n || j < m) {
    if (i < n && j < m && expected[i] == actual[j]) {
      out += "  " + expected[i] + "\n";
      ++i;
      ++j;
    } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
      out += "+ " + actual[j] + "\n";
      ++j;
    } else {
      out += "- " + expected[i] + "\n";
      ++i;
    }
  }
  return out;
}

} // namespace officecomp::office
