// WideString <-> the system's strings (NUL-terminated OLESTR, BSTR) at the Windows backend's edges.
// Both sides are UTF-16: wchar_t is 16 bits wide on Windows.
#pragma once

#include <string_view>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/WideString.h"

namespace officecomp::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "OLECHAR is a UTF-16 unit");

// The string as the system's NUL-terminated OLESTR; valid as long as s is.
inline LPOLESTR OleStr(const WideString& s) noexcept {
  return const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(s.c_str()));
}

// The BSTR's text (a null BSTR is the empty string), valid as long as b is.
inline std::u16string_view BstrView(BSTR b) noexcept {
  return b ? std::u16string_view(reinterpret_cast<const char16_t*>(b), ::SysStringLen(b))
           : std::u16string_view();
}

// The BSTR's text (a null BSTR is the empty string).
inline WideString FromBstr(BSTR b) {
  return WideString(BstrView(b));
}

// Takes the text of a BSTR handed to us and frees it.
inline WideString TakeBstr(BSTR b) {
  WideString s = FromBstr(b);
  ::SysFreeString(b);
  return s;
}

} // namespace officecomp::win
