// What the form-file readers and writers share: the nesting bound, identifiers, UTF-8 <-> UTF-16 and
// the decimal digits of an 80-bit float (private to the framework's sources).
#pragma once

#include "officecomp/framework/FormFile.h"

#include <cstddef>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace officecomp::formfile {

// Objects, lists and collections nest at most this deep; deeper input is rejected as malformed, so that
// no input can exhaust the stack.
inline constexpr int kMaxNestingDepth = 256;

// Names (classes, objects, properties, identifiers) are short strings in the binary format.
inline constexpr std::size_t kMaxNameLength = 255;

inline bool IsIdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
inline bool IsIdentChar(unsigned char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

// A name the text format can carry: identifiers joined by dots (dots only when allowDots), at most
// kMaxNameLength bytes.
inline bool IsValidName(std::string_view s, bool allowDots) {
  if (s.empty() || s.size() > kMaxNameLength) return false;
  bool atStart = true;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (atStart) {
      if (!IsIdentStart(c)) return false;
      atStart = false;
    } else if (c == '.' && allowDots) {
      atStart = true;
    } else if (!IsIdentChar(c)) {
      return false;
    }
  }
  return !atStart;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Strict UTF-8 decoding: nullopt for malformed bytes, overlong forms and encoded surrogates.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);

// Each byte as the code unit of the same value (what raw 8-bit text becomes when no UTF-8 fits).
std::u16string WidenLatin1(std::string_view bytes);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view units);

// Appends code point cp (<= 0x10FFFF) as UTF-16.
void AppendUtf16(std::u16string& out, char32_t cp);

// The 16 significant decimal digits of a finite 80-bit float, correctly rounded (ties to even) as
// std::to_chars(value, scientific, 15) gives them, and the decimal exponent of the first digit:
// |value| ~ d.ddddddddddddddd * 10^exponent (zero: sixteen '0' and exponent 0). Returns the sign bit.
bool ExtendedDigits(const TFormExtended& value, char (&digits)[16], int& exponent);

// The entries of one list being read (an object's properties), gathered in a list of their nesting
// depth that the parser keeps, then moved into their object at once: one allocation of the exact size
// per object, where growing the object's own list entry by entry would allocate and move several times.
template <class T> class TGatherLists {
public:
  // The empty list of that depth (a deeper one may be in use meanwhile: the lists do not move).
  std::vector<T>& Start(int Depth) {
    while (FLists.size() <= static_cast<std::size_t>(Depth))
      FLists.emplace_back();
    std::vector<T>& list = FLists[static_cast<std::size_t>(Depth)];
    list.clear();
    return list;
  }
  // Moves the gathered entries into Into (which is empty) and empties the list.
  static void Finish(std::vector<T>& List, std::vector<T>& Into) {
    Into.reserve(List.size());
    Into.insert(Into.end(), std::make_move_iterator(List.begin()), std::make_move_iterator(List.end()));
    List.clear();
  }

private:
  std::deque<std::vector<T>> FLists;
};

} // namespace officecomp::formfile
