// A1 address parsing and formatting.
#include "officecomp/office/excel/model/A1.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/office/excel/model/SheetName.h"

#include "NameChars.h"

#include <algorithm>

namespace officecomp::office::excel::model {

namespace {

using chars::IsDigit;
using chars::IsLetter;
using chars::IsPlainNameChar;

// Large enough to tell "beyond the grid" from any real row or column, small enough not to overflow.
constexpr std::int64_t Beyond = std::int64_t{1} << 40;

// One half of an area: a column, a row, or both.
struct Ref {
  // The flags record what was written, and a number means something only when its flag is set; A:A
  // sets only HasColumn, 1:1 only HasRow.
  bool HasColumn = false;
  bool HasRow = false;
  std::int64_t Column = 0;
  std::int64_t Row = 0;
};

// One Parser reads one text once. The parsing methods share the cursor FPos, and the nested ones
// return false after leaving the error in FResult. FText is a view, so the caller's text must
// outlive the parser.
class Parser {
public:
  Parser(std::u16string_view text, const SheetLimits& limits) : FText(text), FLimits(limits) {}

  A1Result Run() {
    A1Result r;
    if (FText.empty()) return Fail(A1Error::Empty, "the address is empty");
    bool haveSheet = false;
    while (true) {
      std::u16string sheet;
      bool hasSheet = false;
      Area area;
      if (!ParsePart(sheet, hasSheet, area)) return std::move(FResult);
      if (hasSheet) {
        // A sheet named in one member holds for the whole union: both "Sheet1!A1,B2" and
        // "A1,Sheet1!B2" give two areas on Sheet1. Repeating the same sheet is accepted and the
        // first spelling is kept.
        if (haveSheet && !SameSheetName(sheet, r.Value.Sheet))
          return Fail(A1Error::MixedSheets, "a union cannot span sheets");
        if (!haveSheet) r.Value.Sheet = std::move(sheet);
        haveSheet = true;
      }
      r.Value.Areas.push_back(area);
      if (FPos == FText.size()) break;
      if (FText[FPos] != u',') return Fail(A1Error::Syntax, "unexpected character");
      ++FPos;
      if (FPos == FText.size()) return Fail(A1Error::Empty, "a union member is empty");
    }
    return r;
  }

private:
  std::u16string_view FText;
  SheetLimits FLimits;
  std::size_t FPos = 0;
  A1Result FResult;

  // The result is both stored and returned, so Run can return it directly while nested parsers
  // pass it up through FResult. The message quotes the whole text, not just the failing member.
  A1Result Fail(A1Error e, std::string_view reason) {
    A1Result r;
    r.Error = e;
    r.Message = "'" + Utf16ToUtf8(FText) + "' is not a valid reference: " + std::string(reason);
    FResult = r;
    return r;
  }
  bool FailPart(A1Error e, std::string_view reason) {
    Fail(e, reason);
    return false;
  }
  bool AtEndOfPart() const noexcept { return FPos == FText.size() || FText[FPos] == u','; }

  // Needs FPos inside the text. Without a sheet prefix it succeeds, leaving hasSheet false and
  // FPos where it was.
  bool ParseSheet(std::u16string& sheet, bool& hasSheet) {
    if (FText[FPos] == u'\'') {
      std::size_t i = FPos + 1;
      while (true) {
        if (i >= FText.size())
          return FailPart(A1Error::BadSheetName, "the sheet name has no closing apostrophe");
        if (FText[i] == u'\'') {
          // A doubled apostrophe stands for one in the name, so 'It''s'!A1 names the sheet It's; a
          // single one ends the name.
          if (i + 1 < FText.size() && FText[i + 1] == u'\'') {
            sheet += u'\'';
            i += 2;
            continue;
          }
          break;
        }
        sheet += FText[i++];
      }
      if (i + 1 >= FText.size() || FText[i + 1] != u'!')
        return FailPart(A1Error::BadSheetName, "a quoted sheet name must be followed by '!'");
      if (sheet.empty()) return FailPart(A1Error::BadSheetName, "the sheet name is empty");
      FPos = i + 2;
      hasSheet = true;
      return true;
    }
    // The same letters can begin a sheet name or a column, so the scan runs on its own index and
    // FPos moves only once a '!' settles it.
    std::size_t i = FPos;
    while (i < FText.size() && IsPlainNameChar(FText[i]))
      ++i;
    if (i < FText.size() && FText[i] == u'!') {
      std::u16string_view name = FText.substr(FPos, i - FPos);
      if (name.empty()) return FailPart(A1Error::BadSheetName, "the sheet name is empty");
      if (SheetNameNeedsQuotes(name))
        return FailPart(A1Error::BadSheetName, "this sheet name must be written in apostrophes");
      sheet.assign(name);
      hasSheet = true;
      FPos = i + 1;
    }
    return true;
  }

  // ['$'] letters [['$'] digits] | ['$'] digits
  bool ParseRef(Ref& ref) {
    // The '$' marks are accepted but not recorded: "$A$1" and "A1" give the same Ref.
    bool dollar = FPos < FText.size() && FText[FPos] == u'$';
    if (dollar) ++FPos;
    while (FPos < FText.size() && IsLetter(FText[FPos])) {
      char16_t c = FText[FPos++];
      int v = (c >= u'a' ? c - u'a' : c - u'A') + 1;
      // Letters are digits from 1 to 26 in base 26, in either case: AB is 1 * 26 + 2 = 28. Capping
      // at Beyond on each step keeps an endless run of letters from overflowing and still leaves a
      // value that CheckLimits rejects; rows below work the same way.
      ref.Column = std::min(ref.Column * 26 + v, Beyond);
      ref.HasColumn = true;
    }
    if (ref.HasColumn && FPos < FText.size() && FText[FPos] == u'$') {
      ++FPos;
      if (FPos >= FText.size() || !IsDigit(FText[FPos]))
        return FailPart(A1Error::Syntax, "'$' must be followed by a row");
    }
    while (FPos < FText.size() && IsDigit(FText[FPos])) {
      ref.Row = std::min(ref.Row * 10 + (FText[FPos++] - u'0'), Beyond);
      ref.HasRow = true;
    }
    if (!ref.HasColumn && !ref.HasRow) return FailPart(A1Error::Syntax, "expected a column or a row");
    return true;
  }

  // Must pass before ParsePart narrows the values to 32 bits. Row 0 can be written, as in "A0",
  // but a column has no zero because its first letter already counts at least 1.
  bool CheckLimits(const Ref& ref) {
    if (ref.HasRow && ref.Row == 0) return FailPart(A1Error::RowOutOfRange, "row 0 does not exist");
    if (ref.HasRow && ref.Row > FLimits.Rows)
      return FailPart(A1Error::RowOutOfRange,
                      "the row is beyond the last row " + std::to_string(FLimits.Rows));
    if (ref.HasColumn && ref.Column > FLimits.Columns)
      return FailPart(A1Error::ColumnOutOfRange,
                      "the column is beyond the last column " + Utf16ToUtf8(ColumnName(FLimits.Columns)));
    return true;
  }

  bool ParsePart(std::u16string& sheet, bool& hasSheet, Area& area) {
    // Catches a leading or doubled comma, and guarantees ParseSheet a character to look at.
    if (AtEndOfPart()) return FailPart(A1Error::Empty, "a union member is empty");
    if (!ParseSheet(sheet, hasSheet)) return false;
    Ref a;
    if (!ParseRef(a)) return false;
    Ref b = a;
    if (FPos < FText.size() && FText[FPos] == u':') {
      ++FPos;
      // ParseRef adds on to what the Ref already holds, so b must start empty; otherwise "A1:B2"
      // would read its second half as column 28, row 12.
      b = Ref{};
      std::size_t i = FPos;
      // Looks ahead for a sheet name so that "A1:Sheet1!B2" gets this message instead of a plain
      // "unexpected character".
      while (i < FText.size() && IsPlainNameChar(FText[i]))
        ++i;
      if ((FPos < FText.size() && FText[FPos] == u'\'') || (i < FText.size() && FText[i] == u'!'))
        return FailPart(A1Error::Syntax, "only the first half of an area may name a sheet");
      if (!ParseRef(b)) return false;
      // Rejects mixtures such as "A1:B" or "A:5"; from here on the flags of a speak for both ends.
      if (a.HasColumn != b.HasColumn || a.HasRow != b.HasRow)
        return FailPart(A1Error::Syntax, "both ends of an area must be of the same kind");
      if (FPos < FText.size() && FText[FPos] == u':')
        return FailPart(A1Error::Syntax, "chained ranges are not supported");
    } else if (!a.HasColumn || !a.HasRow) {
      return FailPart(A1Error::Syntax, "a lone column or row needs ':' (\"A:A\", \"1:1\")");
    }
    if (!AtEndOfPart()) return FailPart(A1Error::Syntax, "unexpected character");
    if (!CheckLimits(a) || !CheckLimits(b)) return false;
    auto lo = [](std::int64_t x, std::int64_t y) { return static_cast<std::int32_t>(std::min(x, y)); };
    auto hi = [](std::int64_t x, std::int64_t y) { return static_cast<std::int32_t>(std::max(x, y)); };
    // Corners may come in any order: "C5:A2" becomes rows 2 to 5, columns 1 to 3. A direction that
    // was not written spans the grid, so "B:D" takes every row up to FLimits.Rows.
    area.Top = a.HasRow ? lo(a.Row, b.Row) : 1;
    area.Bottom = a.HasRow ? hi(a.Row, b.Row) : FLimits.Rows;
    area.Left = a.HasColumn ? lo(a.Column, b.Column) : 1;
    area.Right = a.HasColumn ? hi(a.Column, b.Column) : FLimits.Columns;
    return true;
  }
};

std::u16string RowText(std::int32_t row, bool absolute) {
  std::u16string out = absolute ? u"$" : u"";
  for (char c : std::to_string(row))
    out += static_cast<char16_t>(c);
  return out;
}

} // namespace

A1Result ParseA1(std::u16string_view text, const SheetLimits& limits) {
  return Parser(text, limits).Run();
}

A1Result ParseA1(std::string_view utf8, const SheetLimits& limits) {
  // The converted text is held in a local because Parser only views it while Run works.
  std::u16string text = Utf8ToUtf16(utf8);
  return Parser(text, limits).Run();
}

// Inverse of the letter sum in ParseRef. There is no zero digit, hence the minus 1 on each step:
// 28 gives B and leaves 1, which gives A, so "AB"; 26 gives Z and leaves 0. Zero or less yields an
// empty string.
std::u16string ColumnName(std::int32_t column) {
  std::u16string out;
  while (column > 0) {
    int rem = (column - 1) % 26;
    out.insert(out.begin(), static_cast<char16_t>(u'A' + rem));
    column = (column - 1) / 26;
  }
  return out;
}

std::u16string FormatArea(const Area& area, bool rowAbsolute, bool columnAbsolute,
                          const SheetLimits& limits) {
  const std::u16string cd = columnAbsolute ? u"$" : u"";
  // Full width is tested before full height, so the whole sheet is written as rows, such as
  // "1:65536". The limits must be those of the area's own grid, or whole rows and columns are not
  // recognised.
  if (area.Left == 1 && area.Right == limits.Columns)
    return RowText(area.Top, rowAbsolute) + u":" + RowText(area.Bottom, rowAbsolute);
  if (area.Top == 1 && area.Bottom == limits.Rows)
    return cd + ColumnName(area.Left) + u":" + cd + ColumnName(area.Right);
  std::u16string out = cd + ColumnName(area.Left) + RowText(area.Top, rowAbsolute);
  if (!area.IsSingleCell()) out += u":" + cd + ColumnName(area.Right) + RowText(area.Bottom, rowAbsolute);
  return out;
}

std::u16string FormatAddress(const Address& address, bool rowAbsolute, bool columnAbsolute, bool external,
                             const SheetLimits& limits) {
  std::u16string out;
  // The sheet is written once, before the first area, which ParseA1 reads back as applying to all
  // of them.
  if (external && !address.Sheet.empty()) out = QuoteSheetName(address.Sheet) + u"!";
  for (std::size_t i = 0; i < address.Areas.size(); ++i) {
    if (i) out += u',';
    out += FormatArea(address.Areas[i], rowAbsolute, columnAbsolute, limits);
  }
  return out;
}

std::optional<Area> CellArea(std::int64_t row, std::int64_t column, const SheetLimits& limits) {
  // The check is made on the 64-bit values, so the casts below cannot lose anything.
  if (row < 1 || row > limits.Rows || column < 1 || column > limits.Columns) return std::nullopt;
  auto r = static_cast<std::int32_t>(row);
  auto c = static_cast<std::int32_t>(column);
  return Area{r, c, r, c};
}

// Row and column count from 1 at the area's top left cell and may leave the area, even with zero
// or negative values: in B2:C3, row 0 and column 3 give D1. Only leaving the grid yields nothing.
std::optional<Area> CellOfArea(const Area& area, std::int64_t row, std::int64_t column,
                               const SheetLimits& limits) {
  return CellArea(std::int64_t{area.Top} + row - 1, std::int64_t{area.Left} + column - 1, limits);
}

Area WholeSheet(const SheetLimits& limits) {
  return Area{1, 1, limits.Rows, limits.Columns};
}

// The result also covers cells in neither area: A1 and C3 give A1:C3. Both areas need ordered
// corners, as ParseA1 produces.
Area BoundingArea(const Area& a, const Area& b) noexcept {
  return Area{std::min(a.Top, b.Top), std::min(a.Left, b.Left), std::max(a.Bottom, b.Bottom),
              std::max(a.Right, b.Right)};
}

} // namespace officecomp::office::excel::model
