// The automation string type: a length-counted UTF-16 string in which empty and absent are the same
// value. Write literals as u"text".
#pragma once

#include <string>
#include <string_view>

#include "officecomp/base/SysUtils.h"

namespace officecomp {

using WideString = std::u16string;

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD, nothing raises.
inline WideString StringToWide(std::string_view utf8) {
  return Utf8ToUtf16(utf8);
}
inline std::string WideToString(std::u16string_view wide) {
  return Utf16ToUtf8(wide);
}

// Equal when equal after upper-casing ASCII letters (other characters compare as they are).
bool WideSameText(std::u16string_view a, std::u16string_view b) noexcept;

} // namespace officecomp
