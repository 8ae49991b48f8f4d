// Sheet names as Excel allows them: the rules a rename and a new sheet must pass, the case-insensitive
// comparison Excel uses for sheet lookup, and the quoting an external address needs.
#pragma once

#include <string>
#include <string_view>

namespace officecomp::office::excel::model {

enum class SheetNameError : unsigned char {
  None,
  Empty,          // ""
  TooLong,        // more than 31 characters
  BadCharacter,   // one of : \ / ? * [ ]
  EdgeApostrophe, // begins or ends with '
  Reserved,       // "History", which Excel keeps for its change history
};

// Why a name cannot be a sheet name (None when it can).
SheetNameError CheckSheetName(std::u16string_view name) noexcept;
inline bool IsValidSheetName(std::u16string_view name) noexcept {
  return CheckSheetName(name) == SheetNameError::None;
}

// Excel's comparison of sheet names: equal ignoring case. Folds ASCII and the Latin-1 letters; other
// characters compare exactly.
bool SameSheetName(std::u16string_view a, std::u16string_view b) noexcept;

// True when a reference must write the name in apostrophes: anything but letters, digits, '_' and '.',
// a leading digit or '.', or a name that reads as a cell reference ("A1", "R1C1").
bool SheetNameNeedsQuotes(std::u16string_view name);
// The name as a reference prefix writes it, without the "!": "Sheet1", "'My Sheet'", "'Bob''s'".
std::u16string QuoteSheetName(std::u16string_view name);

} // namespace officecomp::office::excel::model
