// A1-style cell addresses as the Excel double accepts them in Range(...): cells ("A1", "$A$1"), areas
// ("A1:B2"), whole rows ("1:3") and columns ("A:C"), comma-separated unions and an optional sheet prefix
// ("Sheet1!A1", "'My Sheet'!A1"); their canonical text ("$A$1:$B$2", "A1:B2") and Cells(row, col).
//
// Parsing never throws: a rejected text gives a result whose Error says why and whose Message is a
// readable sentence naming the text. The server turns a rejection into Excel's own failure code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace officecomp::office::excel::model {

// The grid of a sheet. The default is the grid of Excel 12 and later (XFD, 1048576); Excel 8 to 11 had
// IV and 65536.
struct SheetLimits {
  std::int32_t Rows = 1048576;
  std::int32_t Columns = 16384;
  friend constexpr bool operator==(const SheetLimits&, const SheetLimits&) = default;
};
inline constexpr SheetLimits LargeGrid{1048576, 16384};
inline constexpr SheetLimits SmallGrid{65536, 256};

// A rectangle of cells, 1-based and inclusive, always with Top <= Bottom and Left <= Right.
struct Area {
  std::int32_t Top = 1;
  std::int32_t Left = 1;
  std::int32_t Bottom = 1;
  std::int32_t Right = 1;

  std::int64_t RowCount() const noexcept { return std::int64_t{Bottom} - Top + 1; }
  std::int64_t ColumnCount() const noexcept { return std::int64_t{Right} - Left + 1; }
  std::int64_t CellCount() const noexcept { return RowCount() * ColumnCount(); }
  bool IsSingleCell() const noexcept { return Top == Bottom && Left == Right; }
  bool Contains(std::int32_t row, std::int32_t col) const noexcept {
    return row >= Top && row <= Bottom && col >= Left && col <= Right;
  }
  friend constexpr bool operator==(const Area&, const Area&) = default;
};

// A parsed address: the sheet named by its prefix (empty when none was given) and its areas in the
// order written. Never empty after a successful parse.
struct Address {
  std::u16string Sheet;
  std::vector<Area> Areas;
  friend bool operator==(const Address&, const Address&) = default;
};

enum class A1Error : std::uint8_t {
  None,
  Empty,            // nothing but the empty text (or an empty union member)
  Syntax,           // not a reference at all: a name, stray characters, spaces, a lone "A" or "1"
  RowOutOfRange,    // row 0 or beyond the grid
  ColumnOutOfRange, // column beyond the grid
  BadSheetName,     // an empty, unterminated or malformed sheet prefix
  MixedSheets,      // union members naming different sheets
};

struct A1Result {
  Address Value; // valid only when Error is None
  A1Error Error = A1Error::None;
  std::string Message; // empty on success; else e.g. "'A0' is not a valid reference: row 0 ..."
  explicit operator bool() const noexcept { return Error == A1Error::None; }
};

// Parses an address as Range(text) takes it. Letters may be of either case; every part must fit the
// grid. Not accepted (as a reference): defined names, R1C1 text, spaces (Excel's intersection operator),
// chained ranges ("A1:B2:C3") and a sheet prefix on the second half of an area.
A1Result ParseA1(std::u16string_view text, const SheetLimits& limits = {});
// The same for UTF-8 text.
A1Result ParseA1(std::string_view utf8, const SheetLimits& limits = {});

// Column letters of a 1-based column number ("A", "Z", "AA", "XFD"); empty for numbers below 1.
std::u16string ColumnName(std::int32_t column);

// One area as Excel's Address writes it: "$A$1", "$A$1:$B$2"; an area spanning every column is written
// as rows ("$1:$3"), one spanning every row as columns ("$A:$C"), the whole sheet as rows ("$1:$1048576").
// rowAbsolute/columnAbsolute false leave out the '$' signs ("A1:B2", "1:3").
std::u16string FormatArea(const Area& area, bool rowAbsolute = true, bool columnAbsolute = true,
                          const SheetLimits& limits = {});
// All areas joined with ","; with external, prefixed by the sheet (quoted where it needs quotes) and "!".
std::u16string FormatAddress(const Address& address, bool rowAbsolute = true, bool columnAbsolute = true,
                             bool external = false, const SheetLimits& limits = {});

// The single cell Cells(row, col); empty when either is outside the grid.
std::optional<Area> CellArea(std::int64_t row, std::int64_t column, const SheetLimits& limits = {});
// The cell at a 1-based row/column offset inside (or beyond) an area, as Range.Cells(row, col) gives it;
// empty when that lands outside the grid.
std::optional<Area> CellOfArea(const Area& area, std::int64_t row, std::int64_t column,
                               const SheetLimits& limits = {});
// The whole sheet, as Worksheet.Cells covers it.
Area WholeSheet(const SheetLimits& limits = {});
// The smallest area covering both, as Range(cell1, cell2) gives it.
Area BoundingArea(const Area& a, const Area& b) noexcept;

} // namespace officecomp::office::excel::model
