// Sheet-name rules, comparison and quoting.
#include "officecomp/office/excel/model/SheetName.h"

#include "NameChars.h"
#include "officecomp/office/excel/model/A1.h"

namespace officecomp::office::excel::model {

namespace {

// Folds one UTF-16 unit for comparison, for example 0xE9 to 0xC9. Letters beyond Latin-1 are
// returned unchanged and so must match exactly.
char16_t Fold(char16_t c) noexcept {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  // Latin-1 lower-case letters (except the division sign and y-diaeresis, which has no Latin-1 capital)
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

using chars::IsPlainNameChar;

} // namespace

// Reports the first broken rule in this order. The empty test has to precede front() and back(),
// which need a character. The length counts UTF-16 units, and the reserved name is matched without
// regard to case.
SheetNameError CheckSheetName(std::u16string_view name) noexcept {
  if (name.empty()) return SheetNameError::Empty;
  if (name.size() > 31) return SheetNameError::TooLong;
  for (char16_t c : name)
    if (c == u':' || c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' || c == u']')
      return SheetNameError::BadCharacter;
  if (name.front() == u'\'' || name.back() == u'\'') return SheetNameError::EdgeApostrophe;
  if (SameSheetName(name, u"History")) return SheetNameError::Reserved;
  return SheetNameError::None;
}

bool SameSheetName(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

bool SheetNameNeedsQuotes(std::u16string_view name) {
  if (name.empty()) return true;
  for (char16_t c : name)
    if (!IsPlainNameChar(c)) return true;
  if ((name.front() >= u'0' && name.front() <= u'9') || name.front() == u'.') return true;
  // A name that reads as a cell of either reference style would be taken for one.
  if (ParseA1(name)) return true;
  // Strips R, digits, C and digits in turn; a name used up on the way reads as a row, column or
  // cell of the R1C1 style. "R", "R12", "RC" and "R1C5" need quotes, while "Rate" stops at "ate"
  // and does not.
  std::u16string_view rest = name;
  if (!rest.empty() && Fold(rest.front()) == u'R') {
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() >= u'0' && rest.front() <= u'9')
      rest.remove_prefix(1);
    if (rest.empty()) return true;
    if (Fold(rest.front()) == u'C') {
      rest.remove_prefix(1);
      while (!rest.empty() && rest.front() >= u'0' && rest.front() <= u'9')
        rest.remove_prefix(1);
      if (rest.empty()) return true;
    }
  } else if (!rest.empty() && Fold(rest.front()) == u'C') {
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() >= u'0' && rest.front() <= u'9')
      rest.remove_prefix(1);
    if (rest.empty()) return true;
  }
  return false;
}

// Adds quotes only where needed and doubles an apostrophe inside them: Year's end becomes 'Year''s
// end'.
std::u16string QuoteSheetName(std::u16string_view name) {
  if (!SheetNameNeedsQuotes(name)) return std::u16string(name);
  std::u16string out = u"'";
  for (char16_t c : name) {
    out += c;
    if (c == u'\'') out += u'\'';
  }
  out += u'\'';
  return out;
}

} // namespace officecomp::office::excel::model
