// The cells of one worksheet of the Excel double: a sparse store of values and formulas, with Excel's
// handling of typed input, the values of an area as a 2-D variant array, and the used range.
//
// Values are what Range.Value reports: Empty, Double (every number written as an integer or Single is
// kept as a Double, as Excel keeps it), Currency, Date, String, Boolean, or an Excel error value
// (VT_ERROR holding 0x800A0000 + the xlErr code). A formula ("=..." text) is kept as written; its value
// is computed when read for plain arithmetic on numbers and same-sheet cell references ("=A1+B1*2",
// "=-(A1-3)/$B$2"), a reference cycle reading 0 as in Excel; any other formula reports the value last
// stored for it with SetFormulaValue (Empty until then). Nothing here raises: operations that Excel
// refuses return a CellError.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/office/excel/model/A1.h"

namespace officecomp::office::excel::model {

// Excel's error values (xlErr constants) and their cell texts ("#DIV/0!").
enum class CellErrorValue : std::int32_t {
  Null = 2000,  // #NULL!
  Div0 = 2007,  // #DIV/0!
  Value = 2015, // #VALUE!
  Ref = 2023,   // #REF!
  Name = 2029,  // #NAME?
  Num = 2036,   // #NUM!
  NA = 2042,    // #N/A
};
// The variant Excel reports for an error value: VT_ERROR with 0x800A0000 + code.
OleVariant ErrorVariant(CellErrorValue e);
// The error value a variant holds, if it holds one of the seven.
bool IsErrorValue(const OleVariant& v, CellErrorValue* which = nullptr);
std::u16string ErrorText(CellErrorValue e);

// What a refused operation reports.
enum class CellError : std::uint8_t {
  None,
  TypeMismatch, // an interface, an array where one cell is meant, or an error code Excel does not know
  TooLarge,     // an area too large to hand out or take as an array (more than MaxArrayCells)
  OutOfRange,   // a row or column outside the grid
};

// One stored cell. A cell with neither value nor formula is not kept.
struct Cell {
  OleVariant Value;        // the constant, or the last value stored for a formula
  std::u16string Formula;  // "=..." when the cell holds a formula, else empty
  bool TextPrefix = false; // entered with a leading apostrophe ("'12" keeps the text "12")
  bool HasFormula() const noexcept { return !Formula.empty(); }
  friend bool operator==(const Cell&, const Cell&) = default;
};

class CellStore {
public:
  // Areas above this size are refused as arrays (Range("A:A").Value on a large grid is fine, the whole
  // sheet is not).
  static constexpr std::int64_t MaxArrayCells = std::int64_t{1} << 22;

  explicit CellStore(SheetLimits limits = {}) : FLimits(limits) {}

  const SheetLimits& Limits() const noexcept { return FLimits; }

  // ---- One cell (row and column 1-based) ----

  // Writes as Range.Value = v and Range.Formula = v do. Empty, Null and the empty string clear the
  // cell; integers, Single and Double become Double; Currency, Date, Boolean and the seven error values
  // are kept; text is taken as typed input: "=..." a formula, "'..." the text after the apostrophe,
  // "TRUE"/"FALSE" (any case) a Boolean, a decimal number ("12", "-1.5e3", blanks around allowed) a
  // Double, an error text ("#N/A") its error value, anything else the text itself. By-reference values
  // are read through. An interface, array or other error code gives TypeMismatch and leaves the cell.
  CellError Put(std::int32_t row, std::int32_t col, const OleVariant& v);
  // The value Range.Value reads: the constant, the computed value of a plain-arithmetic formula, or
  // the stored value of any other formula; Empty for an empty cell.
  OleVariant Value(std::int32_t row, std::int32_t col) const;
  // What Range.Formula reads: the formula text, or the constant as text ("12", "TRUE", "#N/A", the
  // string itself); "" for an empty cell. Always a string.
  OleVariant Formula(std::int32_t row, std::int32_t col) const;
  // What Range.Text shows: the value in the general format (numbers as FloatToStr, dates as
  // DateTimeToStr, Booleans "TRUE"/"FALSE", errors "#DIV/0!").
  std::u16string Text(std::int32_t row, std::int32_t col) const;
  bool HasFormula(std::int32_t row, std::int32_t col) const;
  // The stored cell; null for an empty one.
  const Cell* Find(std::int32_t row, std::int32_t col) const;

  // Stores a cell exactly as given (file reading); an empty cell removes it. OutOfRange outside the grid.
  CellError SetCell(std::int32_t row, std::int32_t col, Cell cell);
  // Stores the value a formula that is not computed here reports (a test plays Excel's calculation).
  // TypeMismatch when the cell holds no formula.
  CellError SetFormulaValue(std::int32_t row, std::int32_t col, const OleVariant& v);

  // ---- Areas ----

  // Range.Value / Range.Formula of an area: the single cell's variant, or a 2-D VT_VARIANT array with
  // bounds 1..rows and 1..columns. TooLarge above MaxArrayCells.
  CellError GetValues(const Area& area, OleVariant& out) const;
  CellError GetFormulas(const Area& area, OleVariant& out) const;
  // Range.HasFormula of an area: true when every cell has a formula, false when none has, else Null.
  OleVariant HasFormulas(const Area& area) const;
  // Writes an area as Range.Value = v does: a scalar goes to every cell; a 2-D array fills the area
  // from its first element, a 1-D array fills each row; cells beyond the array get #N/A. Checks every
  // element before writing any, so a refused array changes nothing.
  CellError PutValues(const Area& area, const OleVariant& v);
  // Range.ClearContents: empties every cell of the area.
  void ClearContents(const Area& area);

  // ---- Moving cells ----

  // Range.Copy with a destination: the cells of from (in source, which may be this store) written with
  // their top-left cell at (row, col), replacing what the target area held; formulas move as a copy
  // moves them (ShiftFormula). OutOfRange when the target leaves the grid (nothing written then).
  CellError CopyFrom(const CellStore& source, const Area& from, std::int32_t row, std::int32_t col);
  // Range.Sort of an area: its rows ordered by their cell in column key (byColumns: its columns by their
  // cell in row key), as Excel orders: numbers, then text ignoring case, then FALSE and TRUE, then error
  // values; blanks last either way. Stable; formulas move with their line.
  void Sort(const Area& area, std::int32_t key, bool descending, bool byColumns = false);
  // Range.Delete: empties the area and moves the cells below it (up) or right of it (left) into its
  // place, within the area's columns or rows. Range.Insert: the reverse, moving them down or right;
  // what is pushed off the grid is lost. References in formulas are not adjusted.
  void DeleteShift(const Area& area, bool up);
  void InsertShift(const Area& area, bool down);

  // ---- The sheet ----

  // The smallest area covering every stored cell; A1 for an empty sheet, as Excel reports it.
  Area UsedRange() const;
  std::size_t CellCount() const noexcept { return FCells.size(); }
  bool IsEmpty() const noexcept { return FCells.empty(); }
  void Clear() noexcept { FCells.clear(); }

  // Stored cells in row order, then column order. Key: (row, column).
  using Key = std::pair<std::int32_t, std::int32_t>;
  const std::map<Key, Cell>& Cells() const noexcept { return FCells; }

  friend bool operator==(const CellStore&, const CellStore&) = default;

private:
  bool InGrid(std::int32_t row, std::int32_t col) const noexcept {
    return row >= 1 && row <= FLimits.Rows && col >= 1 && col <= FLimits.Columns;
  }

  SheetLimits FLimits;
  std::map<Key, Cell> FCells;
};

// A formula moved by (rows, cols), as Excel adjusts relative references when one formula is written to
// many cells: "=B1" written to A1:A3 gives "=B1", "=B2", "=B3". '$' parts stay; text constants and
// quoted sheet names are left alone; a reference pushed off the grid becomes "#REF!".
std::u16string ShiftFormula(std::u16string_view formula, std::int32_t rows, std::int32_t cols,
                            const SheetLimits& limits = {});

// Excel's reading of typed text (what Put does with a string), for the server's other typed inputs.
Cell ParseTypedInput(std::u16string_view text);

} // namespace officecomp::office::excel::model
