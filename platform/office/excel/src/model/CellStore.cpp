// A worksheet's cells: typed input, the small formula evaluator, area arrays and the used range.
#include "officecomp/office/excel/model/CellStore.h"

#include "NameChars.h"
#include "officecomp/base/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace officecomp::office::excel::model {

namespace {

// ErrorVariant adds a CellErrorValue to this base and IsErrorValue compares against the same sum,
// so the two must keep using one constant or stored errors stop being recognised.
constexpr HRESULT ExcelErrorBase = static_cast<HRESULT>(0x800A0000);

struct ErrorName {
  CellErrorValue Value;
  const char16_t* Text;
};
// The single list of errors a cell can hold. ParseTypedInput matches typed text against it,
// IsErrorValue matches codes and ErrorText goes back to text, so an error left out here would be
// typed as plain text and refused by ToCell.
constexpr ErrorName ErrorNames[] = {
    {CellErrorValue::Null, u"#NULL!"},   {CellErrorValue::Div0, u"#DIV/0!"},
    {CellErrorValue::Value, u"#VALUE!"}, {CellErrorValue::Ref, u"#REF!"},
    {CellErrorValue::Name, u"#NAME?"},   {CellErrorValue::Num, u"#NUM!"},
    {CellErrorValue::NA, u"#N/A"},
};

// Folds a to z only; other letters come back unchanged. Both SameAscii and the text order in
// SortLess rest on it, so "é" and "É" count as different there.
char16_t Upper(char16_t c) noexcept {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}
bool SameAscii(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}
using chars::IsDigit;
using chars::IsLetter;
// The dollar sign is deliberately not a name character: ShiftFormula has to see it separately as
// the mark of an absolute column or row.
bool IsNameChar(char16_t c) noexcept {
  return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'.';
}

// A decimal number over the whole text (blanks around allowed), finite.
bool ParseNumber(std::u16string_view text, double& out) {
  // Text with any character outside ASCII is refused before conversion, so it stays text in a
  // cell. On every failure out is left as it was.
  for (char16_t c : text)
    if (c > 0x7F) return false;
  double v = 0;
  if (!TryStrToFloat(Utf16ToUtf8(text), v) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The conversion may throw for a serial outside the range of dates; catching it here lets Text and
// Formula return a string for such a cell instead of failing.
std::u16string DateText(double serial) {
  try {
    return Utf8ToUtf16(DateTimeToStr(serial));
  } catch (const Exception&) {
    return u"#####"; // what a cell shows for a date it cannot display
  }
}

// The constant a variant stands for as a cell; false for what no cell can hold.
bool ToCell(const OleVariant& given, Cell& out) {
  OleVariant v = given.Deref();
  // Reset first, so a caller sees a blank cell and not leftovers when the variant is empty or is
  // refused.
  out = Cell{};
  if (v.IsArray()) return false;
  switch (v.VType()) {
  case VT_EMPTY:
  // Null is treated like an empty variant: the result is a blank cell, and storing that through
  // SetCell erases whatever was there.
  case VT_NULL: return true;
  case VT_I1:
  case VT_UI1:
  case VT_I2:
  case VT_UI2:
  case VT_I4:
  case VT_UI4:
  case VT_INT:
  case VT_UINT:
  case VT_I8:
  case VT_UI8:
  case VT_R4:
  // All plain number types become a double, so the evaluator, the sort and ConstantText need to
  // know only doubles, currency and dates. Integers beyond 2^53 are rounded to the nearest double.
  case VT_R8: out.Value = OleVariant(v.ToDouble()); return true;
  case VT_CY:
  case VT_DATE:
  case VT_BOOL: out.Value = v; return true;
  case VT_ERROR:
    // Only the codes listed in ErrorNames are cell values. Another VT_ERROR, such as the one
    // Automation passes for an omitted argument, is refused.
    if (!IsErrorValue(v)) return false;
    out.Value = v;
    return true;
  // Strings go through the same path as typing, so putting "12" stores a number and putting "=A1"
  // stores a formula. Callers that can't accept a formula must check for one, as SetFormulaValue
  // does.
  case VT_BSTR: out = ParseTypedInput(v.AsBstr()); return true;
  default: return false;
  }
}

// The prefix flag counts as content: a cell typed as a lone apostrophe shows nothing but must stay
// stored.
bool IsEmptyCell(const Cell& c) noexcept {
  return c.Value.IsEmpty() && c.Formula.empty() && !c.TextPrefix;
}

// Serves both the shown text of a value and the Formula of a constant cell, so a change here
// alters both properties.
std::u16string ConstantText(const OleVariant& v) {
  switch (v.VType()) {
  case VT_EMPTY: return u"";
  case VT_R8: return Utf8ToUtf16(FloatToStr(v.AsR8()));
  case VT_CY: return Utf8ToUtf16(FloatToStr(v.AsCurrency().ToDouble()));
  case VT_DATE: return DateText(v.AsDate());
  case VT_BOOL: return v.AsBool() ? u"TRUE" : u"FALSE";
  case VT_BSTR: return std::u16string(v.AsBstr());
  case VT_ERROR: {
    CellErrorValue e{};
    if (IsErrorValue(v, &e)) return ErrorText(e);
    return u"#N/A";
  }
  default: return Utf8ToUtf16(v.ToString());
  }
}

} // namespace

// ---- Error values ------------------------------------------------------------------------------

OleVariant ErrorVariant(CellErrorValue e) {
  return OleVariant::Error(ExcelErrorBase + static_cast<HRESULT>(e));
}

// Writes which only on success, and which may be null. FromValue relies on this: it presets #N/A
// and keeps it when the code is unknown.
bool IsErrorValue(const OleVariant& v, CellErrorValue* which) {
  if (v.VType() != VT_ERROR) return false;
  HRESULT code = v.AsError();
  for (const ErrorName& n : ErrorNames)
    if (code == ExcelErrorBase + static_cast<HRESULT>(n.Value)) {
      if (which) *which = n.Value;
      return true;
    }
  return false;
}

std::u16string ErrorText(CellErrorValue e) {
  for (const ErrorName& n : ErrorNames)
    if (n.Value == e) return n.Text;
  return u"#N/A";
}

Cell ParseTypedInput(std::u16string_view text) {
  Cell c;
  if (text.empty()) return c;
  // The formula is kept with its equals sign and isn't checked here; its stored value stays empty
  // until SetFormulaValue supplies one. A lone "=" fails the length test and ends up as text.
  if (text.front() == u'=' && text.size() > 1) {
    c.Formula.assign(text);
    return c;
  }
  // This must come before the tests for booleans, errors and numbers, since the apostrophe forces
  // text: '12 is stored as the text 12 with the prefix flag set, not as a number.
  if (text.front() == u'\'') {
    c.Value = OleVariant(text.substr(1));
    c.TextPrefix = true;
    return c;
  }
  if (SameAscii(text, u"TRUE") || SameAscii(text, u"FALSE")) {
    c.Value = OleVariant(SameAscii(text, u"TRUE"));
    return c;
  }
  for (const ErrorName& n : ErrorNames)
    if (SameAscii(text, n.Text)) {
      c.Value = ErrorVariant(n.Value);
      return c;
    }
  double d = 0;
  if (ParseNumber(text, d)) {
    c.Value = OleVariant(d);
    return c;
  }
  c.Value = OleVariant(text);
  return c;
}

// ---- The formula evaluator ---------------------------------------------------------------------

namespace {

// Plain arithmetic: numbers, same-sheet cell references, + - * /, unary signs and parentheses. Anything
// else (functions, names, ranges, other sheets, text, comparisons) is "not computed here": the cell
// then reports its stored value. A circular reference evaluates as 0, as Excel shows it; a chain of
// references deeper than MaxDepth, or nesting deeper than MaxLevels, is not computed (the stack stays
// bounded whatever the formulas).
class FormulaEvaluator {
public:
  static constexpr int MaxDepth = 256;
  static constexpr int MaxLevels = 1024;         // signs, parentheses and references nested, in all
  static constexpr std::size_t MaxLength = 8192; // Excel's longest formula

  explicit FormulaEvaluator(const CellStore& store) : FStore(store) {}

  // The value of the cell; nullopt when its formula is not computed here. Every cell of a cycle reads 0.
  std::optional<OleVariant> Evaluate(std::int32_t row, std::int32_t col) {
    // Not computed takes priority over circular. With A1 "=B1+1" and B1 "=A1+1", asking for A1
    // meets A1 again as 0, makes B1 1 and A1 2; the flag then replaces that 2 by 0.
    std::optional<OleVariant> v = CellValue(row, col);
    if (v && FCircular) return OleVariant(0.0);
    return v;
  }

private:
  // The recursion runs from here through Expr down to Reference, which calls back for the cell it
  // names. An empty variant means a blank cell, while nullopt means a formula that can't be
  // computed; nullopt passes up through every caller and ends the whole evaluation.
  std::optional<OleVariant> CellValue(std::int32_t row, std::int32_t col) {
    const Cell* cell = FStore.Find(row, col);
    if (!cell) return OleVariant();
    if (!cell->HasFormula()) return cell->Value;
    CellStore::Key key{row, col};
    // A formula cell that is still being evaluated has been reached again, so the references form
    // a loop. Returning a number here stops the recursion and lets the outer formulas finish
    // parsing.
    if (FVisiting.count(key)) {
      FCircular = true;
      return OleVariant(0.0);
    }
    // The set holds just the formula cells open at this moment, so its size is the depth of the
    // reference chain. Constants have returned above and don't count.
    if (static_cast<int>(FVisiting.size()) >= MaxDepth || cell->Formula.size() > MaxLength)
      return std::nullopt;
    FVisiting.insert(key);
    Parse p{std::u16string_view(cell->Formula).substr(1)};
    std::optional<Operand> r = Expr(p);
    Skip(p);
    // Taken out on success and failure alike. If the cell stayed in the set, the second A1 in
    // "=A1+A1" would look like a loop.
    FVisiting.erase(key);
    // Text left after a complete expression means the formula has something this grammar doesn't
    // know: "=1 2" parses 1 and leaves "2", so it is not computed.
    if (!r || !p.Text.empty()) return std::nullopt;
    if (r->Error) return ErrorVariant(*r->Error);
    // Overflow shows up only here: 1E308*10 becomes infinity in Combine and is turned into #NUM!
    // for the cell.
    if (!std::isfinite(r->Number)) return ErrorVariant(CellErrorValue::Num);
    return OleVariant(r->Number);
  }

  // When Error is set, Number has no meaning. An error is still a computed result, unlike an empty
  // optional of Operand.
  struct Operand {
    double Number = 0;
    std::optional<CellErrorValue> Error;
  };
  // The part of the formula not yet read. The parser methods share it by reference and cut what
  // they accept from the front.
  struct Parse {
    std::u16string_view Text;
  };

  const CellStore& FStore;
  std::set<CellStore::Key> FVisiting;
  // Counts across all cells of one evaluation, not per formula, because a reference nests inside
  // the formula that names it.
  int FLevels = 0;
  bool FCircular = false;

  static void Skip(Parse& p) {
    while (!p.Text.empty() && p.Text.front() == u' ')
      p.Text.remove_prefix(1);
  }
  // Leading blanks are consumed even when the answer is false, so callers can look at the front
  // character straight afterwards.
  static bool Eat(Parse& p, char16_t c) {
    Skip(p);
    if (p.Text.empty() || p.Text.front() != c) return false;
    p.Text.remove_prefix(1);
    return true;
  }

  static Operand Combine(const Operand& a, const Operand& b, char16_t op) {
    // The left error wins when both sides have one, and no arithmetic is done on an operand with
    // an error.
    if (a.Error) return a;
    if (b.Error) return b;
    Operand r;
    switch (op) {
    case u'+': r.Number = a.Number + b.Number; break;
    case u'-': r.Number = a.Number - b.Number; break;
    case u'*': r.Number = a.Number * b.Number; break;
    default:
      // Tested before dividing, so the cell gets #DIV/0! and not the #NUM! that an infinite result
      // would give.
      if (b.Number == 0)
        r.Error = CellErrorValue::Div0;
      else
        r.Number = a.Number / b.Number;
    }
    return r;
  }

  // One precedence level: operands of `next` joined left to right by the operators in `ops`.
  std::optional<Operand> Level(Parse& p, std::u16string_view ops,
                               std::optional<Operand> (FormulaEvaluator::*next)(Parse&)) {
    // Each result becomes the left operand of the next operator: 10-4-3 goes 10, 6, 3. Precedence
    // comes from the nesting: for 2+3*4, Expr reads 2, then Term consumes 3*4 as 12, giving 14.
    std::optional<Operand> a = (this->*next)(p);
    while (a) {
      Skip(p);
      if (p.Text.empty() || ops.find(p.Text.front()) == std::u16string_view::npos) break;
      char16_t op = p.Text.front();
      p.Text.remove_prefix(1);
      std::optional<Operand> b = (this->*next)(p);
      if (!b) return std::nullopt;
      a = Combine(*a, *b, op);
    }
    return a;
  }
  std::optional<Operand> Expr(Parse& p) { return Level(p, u"+-", &FormulaEvaluator::Term); }
  std::optional<Operand> Term(Parse& p) { return Level(p, u"*/", &FormulaEvaluator::Unary); }

  std::optional<Operand> Unary(Parse& p) {
    // Signs, parentheses and references can nest only by coming back through this method, so one
    // counter here bounds the stack for all of them. It is lowered on the way out, so operands
    // side by side don't add up.
    if (FLevels >= MaxLevels) return std::nullopt;
    ++FLevels;
    std::optional<Operand> r = SignedPrimary(p);
    --FLevels;
    return r;
  }

  std::optional<Operand> SignedPrimary(Parse& p) {
    if (Eat(p, u'-')) {
      std::optional<Operand> a = Unary(p);
      if (a && !a->Error) a->Number = -a->Number;
      return a;
    }
    if (Eat(p, u'+')) return Unary(p);
    return Primary(p);
  }

  std::optional<Operand> Primary(Parse& p) {
    Skip(p);
    if (p.Text.empty()) return std::nullopt;
    if (Eat(p, u'(')) {
      std::optional<Operand> a = Expr(p);
      if (!a || !Eat(p, u')')) return std::nullopt;
      return a;
    }
    char16_t c = p.Text.front();
    // A leading letter may also begin a function or a defined name; Reference tells them apart and
    // refuses what isn't a single cell.
    if (IsDigit(c) || c == u'.') return Number(p);
    if (IsLetter(c) || c == u'$') return Reference(p);
    return std::nullopt;
  }

  static std::optional<Operand> Number(Parse& p) {
    std::string digits;
    std::size_t i = 0;
    auto take = [&](auto pred) {
      while (i < p.Text.size() && pred(p.Text[i]))
        digits += static_cast<char>(p.Text[i++]);
    };
    take(IsDigit);
    if (i < p.Text.size() && p.Text[i] == u'.') {
      digits += '.';
      ++i;
      take(IsDigit);
    }
    if (i < p.Text.size() && (p.Text[i] == u'e' || p.Text[i] == u'E')) {
      digits += 'e';
      ++i;
      if (i < p.Text.size() && (p.Text[i] == u'+' || p.Text[i] == u'-'))
        digits += static_cast<char>(p.Text[i++]);
      take(IsDigit);
    }
    Operand r;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), r.Number);
    // The conversion must use up every character gathered. For "1e" it stops after the 1, and for
    // "." it fails, so both are not computed. The text is cut from p only after success.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    p.Text.remove_prefix(i);
    return r;
  }

  std::optional<Operand> Reference(Parse& p) {
    std::size_t i = 0;
    if (p.Text[i] == u'$') ++i;
    std::size_t lettersAt = i;
    while (i < p.Text.size() && IsLetter(p.Text[i]))
      ++i;
    if (i == lettersAt) return std::nullopt;
    // Dollar signs are dropped, since absolute or relative matters only when a formula moves: $B$3
    // is looked up as B3.
    std::u16string cell(p.Text.substr(lettersAt, i - lettersAt));
    if (i < p.Text.size() && p.Text[i] == u'$') ++i;
    std::size_t digitsAt = i;
    while (i < p.Text.size() && IsDigit(p.Text[i]))
      ++i;
    if (i == digitsAt) return std::nullopt;
    cell.append(p.Text.substr(digitsAt, i - digitsAt));
    // A longer name, a function call, a range or a sheet prefix is not plain arithmetic.
    if (i < p.Text.size() &&
        (IsNameChar(p.Text[i]) || p.Text[i] == u'(' || p.Text[i] == u':' || p.Text[i] == u'!'))
      return std::nullopt;
    // The store's own grid decides what a cell is; letters and digits beyond its last column or
    // row are refused here as not computed.
    A1Result a = ParseA1(std::u16string_view(cell), FStore.Limits());
    if (!a) return std::nullopt;
    p.Text.remove_prefix(i);
    const Area& at = a.Value.Areas.front();
    std::optional<OleVariant> v = CellValue(at.Top, at.Left);
    if (!v) return std::nullopt;
    return FromValue(*v);
  }

  // How a referenced cell counts in arithmetic: blank is 0, TRUE is 1, text holding a number is
  // that number, and other text is #VALUE!. Errors carry over as they are.
  static Operand FromValue(const OleVariant& v) {
    Operand r;
    switch (v.VType()) {
    case VT_EMPTY: break;
    case VT_R8: r.Number = v.AsR8(); break;
    case VT_CY: r.Number = v.AsCurrency().ToDouble(); break;
    case VT_DATE: r.Number = v.AsDate(); break;
    case VT_BOOL: r.Number = v.AsBool() ? 1 : 0; break;
    case VT_BSTR:
      if (!ParseNumber(v.AsBstr(), r.Number)) r.Error = CellErrorValue::Value;
      break;
    case VT_ERROR: {
      CellErrorValue e = CellErrorValue::NA;
      IsErrorValue(v, &e);
      r.Error = e;
      break;
    }
    default: r.Error = CellErrorValue::Value;
    }
    return r;
  }
};

} // namespace

// ---- One cell ----------------------------------------------------------------------------------

CellError CellStore::Put(std::int32_t row, std::int32_t col, const OleVariant& v) {
  if (!InGrid(row, col)) return CellError::OutOfRange;
  Cell c;
  if (!ToCell(v, c)) return CellError::TypeMismatch;
  return SetCell(row, col, std::move(c));
}

OleVariant CellStore::Value(std::int32_t row, std::int32_t col) const {
  const Cell* cell = Find(row, col);
  if (!cell) return OleVariant();
  if (!cell->HasFormula()) return cell->Value;
  // Nothing is cached. Each read evaluates the formula from the current cells with a new
  // evaluator, so changed inputs show at once and no circular flag carries over between reads. A
  // formula that isn't computed falls back to its stored value.
  std::optional<OleVariant> v = FormulaEvaluator(*this).Evaluate(row, col);
  return v ? *v : cell->Value;
}

OleVariant CellStore::Formula(std::int32_t row, std::int32_t col) const {
  const Cell* cell = Find(row, col);
  // An absent cell has the empty string as its formula, whereas Value returns an empty variant for
  // it.
  if (!cell) return OleVariant(u"");
  if (cell->HasFormula()) return OleVariant(cell->Formula);
  return OleVariant(ConstantText(cell->Value));
}

std::u16string CellStore::Text(std::int32_t row, std::int32_t col) const {
  return ConstantText(Value(row, col));
}

bool CellStore::HasFormula(std::int32_t row, std::int32_t col) const {
  const Cell* cell = Find(row, col);
  return cell && cell->HasFormula();
}

const Cell* CellStore::Find(std::int32_t row, std::int32_t col) const {
  auto it = FCells.find(Key{row, col});
  return it == FCells.end() ? nullptr : &it->second;
}

CellError CellStore::SetCell(std::int32_t row, std::int32_t col, Cell cell) {
  if (!InGrid(row, col)) return CellError::OutOfRange;
  // Blank cells are erased and never stored. UsedRange takes every entry of the map as content, so
  // code that writes to FCells directly must keep this rule too.
  if (IsEmptyCell(cell))
    FCells.erase(Key{row, col});
  else
    FCells[Key{row, col}] = std::move(cell);
  return CellError::None;
}

CellError CellStore::SetFormulaValue(std::int32_t row, std::int32_t col, const OleVariant& v) {
  // This supplies the result of a formula the evaluator doesn't compute, so there must already be
  // a formula cell here; a constant is left alone.
  auto it = FCells.find(Key{row, col});
  if (it == FCells.end() || !it->second.HasFormula()) return CellError::TypeMismatch;
  Cell c;
  // The value passes through ToCell, where a string beginning with an equals sign becomes a
  // formula; that can't be a result and is refused.
  if (!ToCell(v, c) || c.HasFormula()) return CellError::TypeMismatch;
  it->second.Value = std::move(c.Value);
  return CellError::None;
}

// ---- Areas -------------------------------------------------------------------------------------

namespace {

template <class F> CellError AreaArray(const Area& area, OleVariant& out, F&& element) {
  // A single cell gives a bare value, not a one-by-one array, and this comes before the size
  // check. Larger areas give a two-dimensional array with lower bounds of 1: for C5:D6, cell D6
  // lands at {2, 2}.
  if (area.IsSingleCell()) {
    out = element(area.Top, area.Left);
    return CellError::None;
  }
  if (area.CellCount() > CellStore::MaxArrayCells) return CellError::TooLarge;
  SafeArray a(VT_VARIANT, {SafeArrayBound{1, static_cast<std::uint32_t>(area.RowCount())},
                           SafeArrayBound{1, static_cast<std::uint32_t>(area.ColumnCount())}});
  for (std::int32_t r = area.Top; r <= area.Bottom; ++r)
    for (std::int32_t c = area.Left; c <= area.Right; ++c)
      a.Put({r - area.Top + 1, c - area.Left + 1}, element(r, c));
  out = OleVariant(std::move(a));
  return CellError::None;
}

} // namespace

CellError CellStore::GetValues(const Area& area, OleVariant& out) const {
  // Only stored cells can be non-empty, so a large sparse area is filled from the map.
  if (area.IsSingleCell() || area.CellCount() > MaxArrayCells)
    return AreaArray(area, out, [&](std::int32_t r, std::int32_t c) { return Value(r, c); });
  SafeArray a(VT_VARIANT, {SafeArrayBound{1, static_cast<std::uint32_t>(area.RowCount())},
                           SafeArrayBound{1, static_cast<std::uint32_t>(area.ColumnCount())}});
  // Keys are ordered by row, then column, so the walk starts at the area's first row and ends
  // after its last. Cells of those rows outside the columns are met on the way and skipped.
  for (auto it = FCells.lower_bound(Key{area.Top, area.Left});
       it != FCells.end() && it->first.first <= area.Bottom; ++it) {
    auto [r, c] = it->first;
    if (c < area.Left || c > area.Right) continue;
    a.Put({r - area.Top + 1, c - area.Left + 1}, Value(r, c));
  }
  out = OleVariant(std::move(a));
  return CellError::None;
}

CellError CellStore::GetFormulas(const Area& area, OleVariant& out) const {
  // Every cell is visited here, unlike in GetValues, because a blank one must yield an empty
  // string and not an empty variant.
  return AreaArray(area, out, [&](std::int32_t r, std::int32_t c) { return Formula(r, c); });
}

OleVariant CellStore::HasFormulas(const Area& area) const {
  std::int64_t count = 0;
  for (auto it = FCells.lower_bound(Key{area.Top, area.Left});
       it != FCells.end() && it->first.first <= area.Bottom; ++it)
    if (it->first.second >= area.Left && it->first.second <= area.Right && it->second.HasFormula()) ++count;
  // Three answers: false for no formulas, true when every cell has one, and Null for a mixture.
  // Two formulas in A1:A3 give Null.
  if (count == 0) return OleVariant(false);
  if (count == area.CellCount()) return OleVariant(true);
  return OleVariant::Null();
}

CellError CellStore::PutValues(const Area& area, const OleVariant& given) {
  if (area.Top < 1 || area.Left < 1 || area.Bottom > FLimits.Rows || area.Right > FLimits.Columns ||
      area.Top > area.Bottom || area.Left > area.Right)
    return CellError::OutOfRange;
  OleVariant v = given.Deref();
  if (!v.IsArray()) {
    Cell c;
    if (!ToCell(v, c)) return CellError::TypeMismatch;
    // Handled before the size limit, because clearing only removes stored cells and so works for
    // areas too large to fill.
    if (IsEmptyCell(c)) {
      ClearContents(area);
      return CellError::None;
    }
    if (area.CellCount() > MaxArrayCells) return CellError::TooLarge;
    for (std::int32_t r = area.Top; r <= area.Bottom; ++r)
      for (std::int32_t col = area.Left; col <= area.Right; ++col) {
        Cell one = c;
        // The formula is taken as written for the top left cell and moved for the others: "=A1"
        // put into B1:B3 gives =A1, =A2 and =A3. It is shifted from c each time, not from the
        // previous cell, so the offsets don't build up.
        if (one.HasFormula()) one.Formula = ShiftFormula(c.Formula, r - area.Top, col - area.Left, FLimits);
        FCells[Key{r, col}] = std::move(one);
      }
    return CellError::None;
  }
  const SafeArray& a = v.AsArray();
  if (a.DimCount() > 2) return CellError::TypeMismatch;
  if (area.CellCount() > MaxArrayCells) return CellError::TooLarge;
  // A one-dimensional array is one row. A dimension of one element is repeated; beyond the array: #N/A.
  const bool twoD = a.DimCount() == 2;
  const SafeArrayBound first = a.Bound(1), second = twoD ? a.Bound(2) : SafeArrayBound{};
  // With a one-dimensional array of three put into A1:D2, rows is 1 and cols is 3: both rows
  // receive the same three values, and column D gets #N/A.
  const std::int64_t rows = twoD ? first.Count : 1;
  const std::int64_t cols = twoD ? second.Count : first.Count;
  // All elements are converted before the first write, so a value that no cell can hold leaves the
  // sheet unchanged.
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>(area.CellCount()));
  for (std::int64_t r = 0; r < area.RowCount(); ++r)
    for (std::int64_t c = 0; c < area.ColumnCount(); ++c) {
      std::int64_t ar = rows == 1 ? 0 : r;
      std::int64_t ac = cols == 1 ? 0 : c;
      Cell cell;
      if (ar >= rows || ac >= cols) {
        cell.Value = ErrorVariant(CellErrorValue::NA);
      } else {
        // Offsets are added to the array's own lower bounds, so arrays starting at 0, 1 or
        // elsewhere work alike. The second bound is read only for two dimensions.
        const OleVariant e = twoD ? a.Get({static_cast<std::int32_t>(first.LowerBound + ar),
                                           static_cast<std::int32_t>(second.LowerBound + ac)})
                                  : a.Get({static_cast<std::int32_t>(first.LowerBound + ac)});
        if (!ToCell(e, cell)) return CellError::TypeMismatch;
      }
      cells.push_back(std::move(cell));
    }
  std::size_t i = 0;
  for (std::int32_t r = area.Top; r <= area.Bottom; ++r)
    for (std::int32_t c = area.Left; c <= area.Right; ++c)
      SetCell(r, c, std::move(cells[i++]));
  return CellError::None;
}

void CellStore::ClearContents(const Area& area) {
  for (auto it = FCells.lower_bound(Key{area.Top, area.Left});
       it != FCells.end() && it->first.first <= area.Bottom;) {
    if (it->first.second >= area.Left && it->first.second <= area.Right)
      it = FCells.erase(it);
    else
      ++it;
  }
}

// ---- Moving cells ------------------------------------------------------------------------------

namespace {

// Where a value goes in a sort: numbers, text, booleans, errors; blanks always after them.
int SortRank(const OleVariant& v) {
  // Currency and dates share rank 0 with doubles and are compared by their numeric value. Sort
  // tests for the blank rank 4 by its number, so the two must change together.
  switch (v.VType()) {
  case VT_EMPTY: return 4;
  case VT_BSTR: return 1;
  case VT_BOOL: return 2;
  case VT_ERROR: return 3;
  default: return 0;
  }
}

// Ascending order of two values of one rank.
bool SortLess(const OleVariant& a, const OleVariant& b, int rank) {
  // Equal values must give false in both directions, as std::stable_sort requires. "apple" and
  // "Apple" therefore tie and keep their earlier order.
  switch (rank) {
  case 0: return a.ToDouble() < b.ToDouble();
  case 1: {
    const std::u16string_view x = a.AsBstr(), y = b.AsBstr();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](char16_t p, char16_t q) { return Upper(p) < Upper(q); });
  }
  case 2: return !a.AsBool() && b.AsBool();
  case 3: return a.AsError() < b.AsError();
  default: return false;
  }
}

} // namespace

CellError CellStore::CopyFrom(const CellStore& source, const Area& from, std::int32_t row, std::int32_t col) {
  const Area to{row, col, static_cast<std::int32_t>(row + from.RowCount() - 1),
                static_cast<std::int32_t>(col + from.ColumnCount() - 1)};
  // Checked before anything is cleared, so a copy that doesn't fit leaves the target untouched.
  if (row < 1 || col < 1 || to.Bottom > FLimits.Rows || to.Right > FLimits.Columns)
    return CellError::OutOfRange;
  // Taken first: the source may be this store, overlapping the target.
  std::vector<std::pair<Key, Cell>> taken;
  for (auto it = source.FCells.lower_bound(Key{from.Top, from.Left});
       it != source.FCells.end() && it->first.first <= from.Bottom; ++it)
    if (it->first.second >= from.Left && it->first.second <= from.Right) taken.push_back(*it);
  // Blank source cells aren't in the list of taken cells, so clearing the target first is what
  // makes them blank there.
  ClearContents(to);
  // Relative references move by the same distance as the cells: copying A1 to C5 gives dr 4 and dc
  // 2, so "=B1" arrives as "=D5".
  const std::int32_t dr = row - from.Top, dc = col - from.Left;
  for (auto& [key, cell] : taken) {
    if (cell.HasFormula()) cell.Formula = ShiftFormula(cell.Formula, dr, dc, FLimits);
    FCells[Key{key.first + dr, key.second + dc}] = std::move(cell);
  }
  return CellError::None;
}

void CellStore::Sort(const Area& area, std::int32_t key, bool descending, bool byColumns) {
  // A line is a row, or a column when byColumns is set. The key is a sheet coordinate across the
  // lines, not an offset into the area: a column number when sorting rows, a row number when
  // sorting columns.
  const std::int32_t first = byColumns ? area.Left : area.Top;
  const std::int32_t last = byColumns ? area.Right : area.Bottom;
  const std::size_t count = static_cast<std::size_t>(std::int64_t{last} - first + 1);
  // Key values are read before any cell moves, since a formula's result could change once the
  // cells it refers to are elsewhere.
  std::vector<OleVariant> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t line = first + static_cast<std::int32_t>(i);
    keys[i] = byColumns ? Value(key, line) : Value(line, key);
  }
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const int rx = SortRank(keys[x]), ry = SortRank(keys[y]);
    if (rx == 4 || ry == 4) return rx < ry; // blanks last, ascending or not
    // Descending order swaps the operands and doesn't negate the result, so equal keys still
    // compare as false and keep their original order.
    if (descending) return rx != ry ? rx > ry : SortLess(keys[y], keys[x], rx);
    return rx != ry ? rx < ry : SortLess(keys[x], keys[y], rx);
  });
  // Every line's cells, then written back at its new place.
  std::vector<std::vector<std::pair<Key, Cell>>> lines(count);
  for (auto it = FCells.lower_bound(Key{area.Top, area.Left});
       it != FCells.end() && it->first.first <= area.Bottom;) {
    if (it->first.second < area.Left || it->first.second > area.Right) {
      ++it;
      continue;
    }
    const std::int32_t line = byColumns ? it->first.second : it->first.first;
    // All lines leave the map before any is written back; otherwise a line could overwrite one
    // that hasn't moved yet.
    lines[static_cast<std::size_t>(line - first)].push_back(*it);
    it = FCells.erase(it);
  }
  for (std::size_t i = 0; i < count; ++i) {
    // order[i] is the old position of the line that goes to place i. Keys 3, 1, 2 give the order
    // 1, 2, 0, so the deltas are -1, -1 and 2: the first line moves down two and the others move
    // up one.
    const std::int32_t delta = static_cast<std::int32_t>(i) - static_cast<std::int32_t>(order[i]);
    for (auto& [k, cell] : lines[order[i]]) {
      const std::int32_t dr = byColumns ? 0 : delta, dc = byColumns ? delta : 0;
      if (cell.HasFormula()) cell.Formula = ShiftFormula(cell.Formula, dr, dc, FLimits);
      FCells[Key{k.first + dr, k.second + dc}] = std::move(cell);
    }
  }
}

void CellStore::DeleteShift(const Area& area, bool up) {
  ClearContents(area);
  // The shift equals the area's size in the direction of the move: deleting B2:B3 upwards gives 2,
  // so B4 moves to B2. Columns beside the area stay where they are.
  const std::int32_t by = static_cast<std::int32_t>(up ? area.RowCount() : area.ColumnCount());
  std::vector<std::pair<Key, Cell>> moved;
  for (auto it = FCells.begin(); it != FCells.end();) {
    const auto [r, c] = it->first;
    const bool moves = up ? (r > area.Bottom && c >= area.Left && c <= area.Right)
                          : (c > area.Right && r >= area.Top && r <= area.Bottom);
    if (!moves) {
      ++it;
      continue;
    }
    moved.push_back({up ? Key{r - by, c} : Key{r, c - by}, std::move(it->second)});
    it = FCells.erase(it);
  }
  // Written back only after the walk, so that a moved cell can't be met again under its new key
  // and moved twice.
  for (auto& [k, cell] : moved)
    FCells[k] = std::move(cell);
}

void CellStore::InsertShift(const Area& area, bool down) {
  const std::int32_t by = static_cast<std::int32_t>(down ? area.RowCount() : area.ColumnCount());
  std::vector<std::pair<Key, Cell>> moved;
  for (auto it = FCells.begin(); it != FCells.end();) {
    const auto [r, c] = it->first;
    const bool moves = down ? (r >= area.Top && c >= area.Left && c <= area.Right)
                            : (c >= area.Left && r >= area.Top && r <= area.Bottom);
    if (!moves) {
      ++it;
      continue;
    }
    Key k = down ? Key{r + by, c} : Key{r, c + by};
    // Cells pushed past the edge of the grid are dropped: with 65536 rows, inserting one row
    // discards what stood in row 65536 of those columns.
    if (k.first <= FLimits.Rows && k.second <= FLimits.Columns) moved.push_back({k, std::move(it->second)});
    it = FCells.erase(it);
  }
  for (auto& [k, cell] : moved)
    FCells[k] = std::move(cell);
}

Area CellStore::UsedRange() const {
  // A store without cells returns a default Area, which callers must be ready to handle.
  if (FCells.empty()) return Area{};
  // The map is ordered by row first, so its first and last keys give the top and bottom, but the
  // columns need a full pass. Cells B5 and A7 give rows 5 to 7 and columns 1 to 2.
  Area a{FCells.begin()->first.first, FCells.begin()->first.second, FCells.rbegin()->first.first,
         FCells.begin()->first.second};
  for (const auto& [key, cell] : FCells) {
    a.Left = std::min(a.Left, key.second);
    a.Right = std::max(a.Right, key.second);
  }
  return a;
}

// ---- Formula text ------------------------------------------------------------------------------

std::u16string ShiftFormula(std::u16string_view formula, std::int32_t rows, std::int32_t cols,
                            const SheetLimits& limits) {
  if (rows == 0 && cols == 0) return std::u16string(formula);
  std::u16string out;
  std::size_t i = 0;
  while (i < formula.size()) {
    char16_t ch = formula[i];
    // The scan stops at the next quote, so a doubled quote ends one piece and starts another; both
    // are copied unchanged. The length is capped for a constant that never closes.
    if (ch == u'"') { // a text constant is copied as it is ("" inside is an escaped quote)
      std::size_t j = i + 1;
      while (j < formula.size() && formula[j] != u'"')
        ++j;
      out.append(formula.substr(i, std::min(j + 1, formula.size()) - i));
      i = j + 1;
      continue;
    }
    if (ch == u'\'') { // a quoted sheet name, likewise
      std::size_t j = i + 1;
      while (j < formula.size() && formula[j] != u'\'')
        ++j;
      out.append(formula.substr(i, std::min(j + 1, formula.size()) - i));
      i = j + 1;
      continue;
    }
    // A reference can't begin inside a longer token: in 1E5 the E follows a digit, so E5 isn't
    // taken for a cell.
    bool startsToken = i == 0 || !(IsNameChar(formula[i - 1]) || formula[i - 1] == u'$');
    if (startsToken && (IsLetter(ch) || ch == u'$')) {
      // [$]letters[$]digits not followed by a name character or '(' is a cell reference.
      std::size_t j = i;
      bool colAbs = formula[j] == u'$';
      if (colAbs) ++j;
      std::size_t lettersAt = j;
      while (j < formula.size() && IsLetter(formula[j]))
        ++j;
      std::size_t lettersEnd = j;
      bool rowAbs = j < formula.size() && formula[j] == u'$';
      if (rowAbs) ++j;
      std::size_t digitsAt = j;
      while (j < formula.size() && IsDigit(formula[j]))
        ++j;
      // The character after the digits decides: LOG10( is a function because of the parenthesis,
      // and A1_x is a name.
      bool isRef = lettersEnd > lettersAt && j > digitsAt &&
                   !(j < formula.size() && (IsNameChar(formula[j]) || formula[j] == u'('));
      if (isRef) {
        std::u16string cell(formula.substr(lettersAt, lettersEnd - lettersAt));
        cell.append(formula.substr(digitsAt, j - digitsAt));
        A1Result a = ParseA1(std::u16string_view(cell), limits);
        if (a) {
          const Area& at = a.Value.Areas.front();
          // Only parts without a dollar sign move: $A1 shifted by 2 rows and 3 columns becomes
          // $A3. The sum is 64-bit so that a large offset can't overflow before the grid check. A1
          // moved up one row gives row 0 and becomes #REF!.
          std::int64_t r = at.Top + (rowAbs ? 0 : std::int64_t{rows});
          std::int64_t c = at.Left + (colAbs ? 0 : std::int64_t{cols});
          if (!CellArea(r, c, limits)) {
            out += u"#REF!";
          } else {
            if (colAbs) out += u'$';
            out += ColumnName(static_cast<std::int32_t>(c));
            if (rowAbs) out += u'$';
            out += Utf8ToUtf16(std::to_string(r));
          }
          i = j;
          continue;
        }
      }
      // Not a reference: copy the whole name so that its tail is not taken for one.
      std::size_t k = i + (colAbs ? 1 : 0);
      while (k < formula.size() && IsNameChar(formula[k]))
        ++k;
      out.append(formula.substr(i, std::max(k, i + 1) - i));
      // At least one character is always passed, even for a lone dollar sign, so the loop can't
      // stall.
      i = std::max(k, i + 1);
      continue;
    }
    out += ch;
    ++i;
  }
  return out;
}

} // namespace officecomp::office::excel::model
