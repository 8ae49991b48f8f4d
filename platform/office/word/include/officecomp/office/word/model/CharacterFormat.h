// The character formatting of the Word double: one value per attribute of CharacterFormat.def, read
// and written by attribute as the Range and Font members read and write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/office/word/model/WordStatus.h"

namespace officecomp::office::word::model {

// Word's value of a mixed number or enumeration (wdUndefined), and the value that toggles a tri-state
// attribute when written (wdToggle).
inline constexpr std::int32_t wdUndefined = 9999999;
inline constexpr std::int32_t wdToggle = 9999998;

enum class FormatKind : std::uint8_t { TriState, Enum, Flag, Text, Points };

enum class FormatAttr : std::uint8_t {
#define OFFICECOMP_WORD_FORMAT(Name, Kind, Default) Name,
#include "officecomp/office/word/model/CharacterFormat.def"
};
inline constexpr std::size_t FormatAttrCount = 0
#define OFFICECOMP_WORD_FORMAT(Name, Kind, Default) +1
#include "officecomp/office/word/model/CharacterFormat.def"
    ;

// The stored type of each kind.
template <FormatKind K> struct FormatStorage { using Type = std::int32_t; };
template <> struct FormatStorage<FormatKind::Text> { using Type = std::u16string; };
template <> struct FormatStorage<FormatKind::Points> { using Type = float; };

// The formatting of one character. Tri-state attributes hold -1 or 0, flags -1 or 0.
struct CharFormat {
#define OFFICECOMP_WORD_FORMAT(Name, Kind, Default) FormatStorage<FormatKind::Kind>::Type Name = Default;
#include "officecomp/office/word/model/CharacterFormat.def"
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct FormatAttrInfo {
  std::string_view Name;
  FormatKind Kind;
};
const FormatAttrInfo& Info(FormatAttr attr) noexcept;
// The attribute of a name, compared ignoring ASCII case ("bold", "Name").
std::optional<FormatAttr> FindFormatAttr(std::string_view name) noexcept;

// The value as the member reads it for a single format: VT_I4 (TriState, Enum), VT_BOOL (Flag),
// VT_BSTR (Text), VT_R4 (Points).
OleVariant GetAttr(const CharFormat& format, FormatAttr attr);
// The value a mixed range reports: wdUndefined (as VT_I4 or VT_R4), false for a flag, "" for a text.
OleVariant MixedValue(FormatAttr attr);

// Checks and converts a written value to what is stored: tri-states and flags any non-zero value as
// -1 (wdToggle is left for the caller, see Toggles), enumerations as given but not wdUndefined or
// wdToggle, sizes rounded to half points within 1..1638. A value of the wrong type gives "Type
// mismatch", a value Word refuses "Value out of range"; out is unchanged then.
WordStatus CoerceAttr(FormatAttr attr, const OleVariant& value, OleVariant& out);
// True when the written value is wdToggle on a tri-state attribute.
bool Toggles(FormatAttr attr, const OleVariant& value);
// Stores a value CoerceAttr produced.
void SetAttr(CharFormat& format, FormatAttr attr, const OleVariant& coerced);

} // namespace officecomp::office::word::model
