// Case-insensitive comparison of wide strings (ASCII letters).
#include "officecomp/automation/WideString.h"

namespace officecomp {

// Compares UTF-16 units one by one and folds only a-z to A-Z, so "Ab" equals "aB" while accented
// letters must match exactly; unequal lengths end it early.
bool WideSameText(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
    if (x != y) return false;
  }
  return true;
}

} // namespace officecomp
