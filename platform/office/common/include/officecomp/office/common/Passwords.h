// The one rule both Office doubles follow for passwords: an argument is a password when its name in
// the member's row says so, and a journal keeps of a password only whether it was given, empty, and
// its length. A member added to a double's rows with an argument named so is covered without more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/office/common/CallJournal.h"

namespace officecomp::office {

// Whether an argument of this name carries a password: its name holds "Password" in any case
// (Password, WriteResPassword, SharingPassword, PasswordDocument, WritePasswordTemplate,
// UserPassword, ...). Names are ASCII, as the rows spell them.
template <class Char> constexpr bool IsPasswordArgumentName(std::basic_string_view<Char> name) noexcept {
  constexpr std::string_view word = "password";
  if (name.size() < word.size()) return false;
  for (std::size_t at = 0; at + word.size() <= name.size(); ++at) {
    std::size_t i = 0;
    for (; i < word.size(); ++i) {
      Char c = name[at + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
      if (c != static_cast<Char>(word[i])) break;
    }
    if (i == word.size()) return true;
  }
  return false;
}
constexpr bool IsPasswordArgumentName(std::string_view name) noexcept {
  return IsPasswordArgumentName<char>(name);
}
constexpr bool IsPasswordArgumentName(std::u16string_view name) noexcept {
  return IsPasswordArgumentName<char16_t>(name);
}

// The positions among names (given as one list, each name followed by a comma: "Filename,Password,")
// whose names are passwords, as bits (bit i: argument i). Up to 32 arguments.
template <class Char>
constexpr std::uint32_t PasswordArgumentMask(std::basic_string_view<Char> names) noexcept {
  std::uint32_t mask = 0;
  std::size_t index = 0, begin = 0;
  for (std::size_t i = 0; i < names.size() && index < 32; ++i) {
    if (names[i] != ',') continue;
    if (IsPasswordArgumentName<Char>(names.substr(begin, i - begin))) mask |= std::uint32_t{1} << index;
    ++index;
    begin = i + 1;
  }
  return mask;
}

// What a journal shows of a password argument: "Password(empty)", "Password(length 6)", or
// "Password(not a string)"; an omitted one (EmptyParam) stays "EmptyParam". By-reference values are
// read through. Never the text itself.
std::string PasswordArgumentText(const OleVariant& argument);

// Keeps a password argument in a journal record: its value is replaced by the text above, so neither
// the line, its diff nor the record's values hold the password.
void AddPasswordArgument(CallRecord& record, const OleVariant& argument);

} // namespace officecomp::office
