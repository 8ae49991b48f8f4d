// The character classes the model's name and reference parsers share (A1 references, sheet names,
// cell formulas).
#pragma once

namespace officecomp::office::excel::model::chars {

inline bool IsLetter(char16_t c) noexcept {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
inline bool IsDigit(char16_t c) noexcept {
  return c >= u'0' && c <= u'9';
}
// A character of a sheet name that needs no quotes: letters, digits, '_', '.' and anything beyond ASCII.
inline bool IsPlainNameChar(char16_t c) noexcept {
  return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'.' || c >= 0x80;
}

} // namespace officecomp::office::excel::model::chars
