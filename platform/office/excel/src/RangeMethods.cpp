// The range methods of the Excel double that have an effect a test can see: clearing, copying and
// pasting, sorting, fitting, filling, indenting, merging, deleting and inserting cells, notes, finding
// and replacing, special cells, goal seek. The other methods of the range do nothing but are journalled
// like every call. Each raises Change where Excel does.
#include <algorithm>
#include <cmath>
#include <optional>

#include "Events.h"
#include "Workbook.h"

namespace officecomp::office::excel::server {

namespace {

using Id = id::ExcelRange::RowId;

// Excel's constants the methods take.
constexpr std::int32_t xlDescending = 2;
constexpr std::int32_t xlYes = 1;
constexpr std::int32_t xlSortRows = 2; // Orientation: sort the columns, left to right
constexpr std::int32_t xlShiftUp = -4162;
constexpr std::int32_t xlShiftToLeft = -4159;
constexpr std::int32_t xlShiftDown = -4121;
constexpr std::int32_t xlShiftToRight = -4161;
constexpr std::int32_t xlPasteValues = -4163;
constexpr std::int32_t xlPasteFormats = -4122;
constexpr std::int32_t xlValues = -4163; // LookIn
constexpr std::int32_t xlWhole = 1;      // LookAt
constexpr std::int32_t xlByColumns = 2;  // SearchOrder
constexpr std::int32_t xlPrevious = 2;   // SearchDirection
constexpr std::int32_t xlFillSeries = 2;
constexpr std::int32_t xlCellTypeConstants = 2;
constexpr std::int32_t xlCellTypeBlanks = 4;
constexpr std::int32_t xlCellTypeFormulas = -4123;
constexpr std::int32_t xlCellTypeLastCell = 11;
constexpr std::int32_t xlCellTypeVisible = 12;

// The text carries the member's own name, so a failed sort reads "Sort method of Range class
// failed".
HRESULT Failed(const MemberInfo& m) {
  return ObjectCore::Fail(XL_E_OBJECTDEFINED, std::string(m.NameUtf8) + " method of Range class failed");
}

// An argument can be absent in three ways, and each counts as not given: the list is too short,
// the caller passed the missing-parameter marker, or the value is Empty, also behind a reference.
// Since the length is tested first, callers may ask for any position.
bool Given(std::span<const OleVariant> args, std::size_t i) {
  return i < args.size() && !IsEmptyParam(args[i]) && !args[i].Deref().IsEmpty();
}

// A value that does not convert to a number gives nullopt, just like an absent one, so callers
// fall back to their default with value_or instead of failing the call.
std::optional<std::int32_t> IntArg(std::span<const OleVariant> args, std::size_t i) {
  if (!Given(args, i)) return std::nullopt;
  OleVariant n;
  if (FAILED(VariantChangeType(n, args[i].Deref(), VT_I4))) return std::nullopt;
  return n.AsI4();
}

// As with IntArg, a value that cannot be converted counts as absent; the exception stops here and
// the caller gets its default.
bool BoolArg(std::span<const OleVariant> args, std::size_t i, bool otherwise) {
  if (!Given(args, i)) return otherwise;
  try {
    return args[i].Deref().ToBool();
  } catch (const Exception&) {
    return otherwise;
  }
}

// Only a to z change, so accented letters still differ by case. One character always gives one
// character, and Replace depends on that: positions found in the folded text are used in the
// original.
char16_t Fold(char16_t c) noexcept {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

std::u16string Folded(std::u16string_view s, bool matchCase) {
  std::u16string out(s);
  if (!matchCase)
    for (char16_t& c : out)
      c = Fold(c);
  return out;
}

// A union of single cells in the order given, neighbours in a row joined into one area.
model::Address CellsAsAddress(const std::vector<std::pair<std::int32_t, std::int32_t>>& cells) {
  // A cell joins the last area only when it directly follows it in the same row, so the callers
  // pass cells row by row. (1,1), (1,2), (2,1) give two areas, the first two columns wide; rows
  // are not joined with each other.
  model::Address out;
  for (const auto& [r, c] : cells) {
    if (!out.Areas.empty()) {
      model::Area& last = out.Areas.back();
      if (last.Top == r && last.Bottom == r && last.Right + 1 == c) {
        last.Right = c;
        continue;
      }
    }
    out.Areas.push_back(model::Area{r, c, r, c});
  }
  return out;
}

// One object serves one call: it holds references to the caller's server, range, arguments and
// result and must not outlive them. Run picks the method by member id, and the methods read Args
// by zero-based position in the order of Excel's signature.
class Methods {
public:
  Methods(ExcelServer& server, RangeNode& range, std::span<const OleVariant> args, OleVariant& result)
      : S(server), R(range), Args(args), Result(result) {}

  // Each branch ends the call, and what it returns decides what the caller sees: Changed() raises
  // Change and answers True, True() answers without the event, and a plain S_OK leaves Result as
  // it was.
  HRESULT Run(const MemberInfo& m) {
    // Both empty the cells and raise Change once, after the last area; only Clear also drops
    // formats and notes. Removing just formats or notes, below, raises no Change.
    if (m.Is(Id::Clear) || m.Is(Id::ClearContents)) {
      for (const auto& a : Areas()) {
        Cells().ClearContents(a);
        if (m.Is(Id::Clear)) {
          Format().ClearFormats(a);
          Format().ClearNotes(a);
        }
      }
      return Changed();
    }
    if (m.Is(Id::ClearFormats)) {
      for (const auto& a : Areas())
        Format().ClearFormats(a);
      return True();
    }
    if (m.Is(Id::ClearNotes) || m.Is(Id::ClearComments)) {
      for (const auto& a : Areas())
        Format().ClearNotes(a);
      return True();
    }
    if (m.Is(Id::AddComment)) return AddComment();
    if (m.Is(Id::NoteText)) return NoteText();
    if (m.Is(Id::Copy) || m.Is(Id::Cut)) return CopyOrCut(m, m.Is(Id::Cut));
    if (m.Is(Id::PasteSpecial)) return PasteSpecial(m);
    if (m.Is(Id::Sort)) return Sort(m);
    if (m.Is(Id::AutoFit)) return AutoFit();
    if (m.Is(Id::FillDown) || m.Is(Id::FillUp) || m.Is(Id::FillRight) || m.Is(Id::FillLeft))
      return Fill(m.Is(Id::FillDown) || m.Is(Id::FillUp), m.Is(Id::FillUp) || m.Is(Id::FillLeft));
    if (m.Is(Id::AutoFill)) return AutoFill(m);
    if (m.Is(Id::InsertIndent)) return InsertIndent(m);
    if (m.Is(Id::Merge)) return Merge();
    if (m.Is(Id::UnMerge)) {
      for (const auto& a : Areas())
        Format().UnMerge(a);
      return S_OK;
    }
    if (m.Is(Id::Delete) || m.Is(Id::Insert)) return Shift(m, m.Is(Id::Insert));
    if (m.Is(Id::Find)) return Find();
    if (m.Is(Id::FindNext) || m.Is(Id::FindPrevious)) return FindAgain(m.Is(Id::FindPrevious));
    if (m.Is(Id::Replace)) return Replace();
    if (m.Is(Id::AutoComplete)) return AutoComplete();
    if (m.Is(Id::SpecialCells)) return SpecialCells();
    if (m.Is(Id::GoalSeek)) return GoalSeek(m);
    // The sheet is activated before the selection events go out, so a handler already finds it
    // active. The events carry the range itself as their argument, and Show activates the sheet
    // without raising them.
    if (m.Is(Id::Select) || m.Is(Id::Activate)) {
      ActivateSheetNode(S, *R.Sheet);
      SheetChain(S, *R.Sheet, u"SelectionChange", u"SheetSelectionChange", u"SheetSelectionChange",
                 {OleVariant(R.Face(S))});
      return True();
    }
    if (m.Is(Id::Show)) {
      ActivateSheetNode(S, *R.Sheet);
      return True();
    }
    if (m.Is(Id::PrintOut) || m.Is(Id::_PrintOut)) {
      RaiseBeforePrint(S, *R.Sheet->Book());
      return True();
    }
    if (m.Is(Id::Calculate)) return True();
    // Members without a branch above succeed with an empty result.
    Result.Clear();
    return S_OK;
  }

private:
  model::CellStore& Cells() const { return R.Sheet->Cells; }
  model::SheetFormat& Format() const { return R.Sheet->Format; }
  const std::vector<model::Area>& Areas() const { return R.Address.Areas; }
  // Needs an address with at least one area. Methods built on First() ignore further areas of the
  // range, among them copying, sorting, filling, finding and goal seek; clearing, merging,
  // shifting and replacing go through all of them.
  const model::Area& First() const { return R.Address.Areas.front(); }
  const model::SheetLimits& Limits() const { return Cells().Limits(); }

  HRESULT True() {
    Result = OleVariant(true);
    return S_OK;
  }
  // Call it after the cells are written, since handlers of the event may read them.
  HRESULT Changed() {
    RangeChanged(S, R);
    return True();
  }
  // Answers with a range object for the address, which is how Find and SpecialCells return cells.
  HRESULT Face(const std::shared_ptr<SheetNode>& sheet, model::Address address) {
    Result = OleVariant(RangeFace(S, sheet, std::move(address)));
    return S_OK;
  }

  // ---- Notes ----

  HRESULT AddComment() {
    const model::Area& a = First();
    // A cell holds one note at most, so adding to a cell that has one is an error; NoteText is the
    // way to change it.
    if (Format().Note(a.Top, a.Left))
      return ObjectCore::Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
    Format().SetNote(a.Top, a.Left, Given(Args, 0) ? Args[0].Deref().ToWideString() : WideString());
    Result = OleVariant(static_cast<IDispatch*>(nullptr));
    return S_OK;
  }

  // NoteText(Text, Start, Length): Text replaces Length characters from Start (1-based); the result
  // is the note's text from Start, Length characters long (all of it when not given).
  HRESULT NoteText() {
    const model::Area& a = First();
    const std::u16string* note = Format().Note(a.Top, a.Left);
    std::u16string text = note ? *note : std::u16string();
    // Start counts from 1 and is turned into an offset from 0; anything below 1 counts as 1.
    const std::size_t start = static_cast<std::size_t>(std::max(1, IntArg(Args, 1).value_or(1)) - 1);
    const std::optional<std::int32_t> length = IntArg(Args, 2);
    if (Given(Args, 0)) {
      const std::u16string given = Args[0].Deref().ToWideString();
      // A start beyond the end is cut to the end, so the text is appended. With the note "Hello
      // world", Text "there", Start 7 and Length 5, offset 6 is replaced for 5 characters and the
      // note becomes "Hello there". Without Length everything from the start on is replaced; a
      // negative Length counts as 0 and only inserts.
      const std::size_t at = std::min(start, text.size());
      const std::size_t count = length ? static_cast<std::size_t>(std::max(0, *length)) : text.size() - at;
      text.replace(at, std::min(count, text.size() - at), given);
      Format().SetNote(a.Top, a.Left, text);
    }
    // The offset is worked out again because the replacement may have changed the length of the
    // text. substr throws when it starts beyond the end, so the limit is needed here too.
    const std::size_t at = std::min(start, text.size());
    Result = OleVariant(
        text.substr(at, length ? static_cast<std::size_t>(std::max(0, *length)) : std::u16string::npos));
    return S_OK;
  }

  // ---- Copy, cut and paste ----

  HRESULT CopyOrCut(const MemberInfo& m, bool cut) {
    const model::Area from = First();
    if (!Given(Args, 0)) {
      // Without a destination no cell changes and no event is raised. The clipboard notes the
      // sheet and the area, not the contents, so PasteSpecial reads the cells as they are when it
      // runs.
      S.App().Clip = AppNode::Clipboard{R.Sheet, from, cut};
      return True();
    }
    auto to = RangeOfArg(S, R.Sheet, Args[0]);
    if (!to) return Failed(m);
    const model::Area target = to->Address.Areas.front();
    // Only the top-left cell of the destination counts; the size comes from the source. A refused
    // copy returns here, before a cut has emptied anything.
    if (to->Sheet->Cells.CopyFrom(Cells(), from, target.Top, target.Left) != model::CellError::None)
      return Failed(m);
    if (cut) {
      // On the same sheet the moved block may overlap its source, and the overlap already holds
      // the new cells. Cutting A1:B2 to B2 fills B2:C3, so only A1, B1 and A2 are emptied. On
      // another sheet nothing overlaps and the whole source is emptied.
      const model::Area moved{target.Top, target.Left,
                              static_cast<std::int32_t>(target.Top + from.RowCount() - 1),
                              static_cast<std::int32_t>(target.Left + from.ColumnCount() - 1)};
      ClearOutside(from, to->Sheet == R.Sheet ? std::optional<model::Area>(moved) : std::nullopt);
      // A cut changes two ranges, so Change is raised for the source first and then for the
      // destination; a copy raises only the second.
      RangeChanged(S, R);
    }
    RangeChanged(S, *to);
    return True();
  }

  // Empties the cells of from that are not in keep.
  void ClearOutside(const model::Area& from, std::optional<model::Area> keep) {
    for (std::int32_t r = from.Top; r <= from.Bottom; ++r)
      for (std::int32_t c = from.Left; c <= from.Right; ++c)
        if (!keep || !keep->Contains(r, c)) Cells().SetCell(r, c, {});
  }

  // PasteSpecial(Paste, Operation, SkipBlanks, Transpose): what Copy or Cut put on the clipboard, at
  // this range's top-left cell; values only for xlPasteValues, nothing of the cells for xlPasteFormats.
  HRESULT PasteSpecial(const MemberInfo& m) {
    auto& clip = S.App().Clip;
    // The clipboard does not keep the sheet alive: lock() gives null once the sheet is gone, and a
    // sheet that still exists but is no longer connected is refused as well.
    std::shared_ptr<SheetNode> source = clip ? clip->Sheet.lock() : nullptr;
    if (!source || !source->IsConnected()) return Failed(m);
    const model::Area from = clip->Area;
    const model::Area& to = First();
    const std::int32_t paste = IntArg(Args, 0).value_or(-4104);
    // Returns before a cut is used up, so a later paste can still take it, and raises no Change.
    if (paste == xlPasteFormats) return True();
    if (paste == xlPasteValues) {
      const model::CellStore& src = source->Cells;
      // The values go into a temporary store with the source's limits and at the source's own
      // positions, so that CopyFrom can take the same area as in a full paste. Formulas stay
      // behind because only each cell's value is put in; cells missing in the source stay missing
      // here.
      model::CellStore values(src.Limits());
      for (std::int32_t r = from.Top; r <= from.Bottom; ++r)
        for (std::int32_t c = from.Left; c <= from.Right; ++c)
          if (src.Find(r, c)) values.SetCell(r, c, model::Cell{src.Value(r, c), {}, false});
      if (Cells().CopyFrom(values, from, to.Top, to.Left) != model::CellError::None) return Failed(m);
    } else if (Cells().CopyFrom(source->Cells, from, to.Top, to.Left) != model::CellError::None) {
      return Failed(m);
    }
    if (clip->Cut) clip.reset(); // a cut pastes once
    return Changed();
  }

  // ---- Sort ----

  // Sort(Key1, Order1, Key2, Type, Order2, Key3, Order3, Header, OrderCustom, MatchCase, Orientation,
  // ...): up to three keys (ranges or addresses; the first column or row when none), a header line kept
  // in place with xlYes.
  HRESULT Sort(const MemberInfo& m) {
    model::Area a = First();
    const bool byColumns = IntArg(Args, 10).value_or(1) == xlSortRows;
    // The header leaves the sorted area: the first row, or the first column when sorting left to
    // right. If it is the only line there is nothing to sort, and the call succeeds without
    // raising Change.
    if (IntArg(Args, 7).value_or(0) == xlYes) {
      if (byColumns ? a.Left == a.Right : a.Top == a.Bottom) return True();
      (byColumns ? a.Left : a.Top) += 1;
    }
    // Line is the column to compare by when rows are sorted, and the row when columns are sorted.
    struct Key {
      std::int32_t Line;
      bool Descending;
    };
    std::vector<Key> keys;
    // Pairs of argument positions, each key with its order. Type stands at position 3 between Key2
    // and Order2, hence 2 with 4 and not with 3.
    for (const auto& [key, order] : {std::pair<std::size_t, std::size_t>{0, 1}, {2, 4}, {5, 6}}) {
      // Only the first key has a default, the first column or row of the area; a missing second or
      // third key is left out.
      if (!Given(Args, key)) {
        if (key == 0)
          keys.push_back({byColumns ? a.Top : a.Left, IntArg(Args, order).value_or(1) == xlDescending});
        continue;
      }
      auto k = RangeOfArg(S, R.Sheet, Args[key]);
      // All keys are resolved before the first sort, so a key that is unusable or on another sheet
      // fails the call with the cells untouched.
      if (!k || k->Sheet != R.Sheet) return Failed(m);
      const model::Area& ka = k->Address.Areas.front();
      keys.push_back({byColumns ? ka.Top : ka.Left, IntArg(Args, order).value_or(1) == xlDescending});
    }
    // Stable sorts from the last key to the first order by all keys.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
      Cells().Sort(a, it->Line, it->Descending, byColumns);
    return Changed();
  }

  // ---- Widths, fills, indents, merges, shifts ----

  // Whole rows get the standard height; otherwise each column of the range becomes as wide as its
  // longest text within the range (the standard width when it has none).
  HRESULT AutoFit() {
    for (const auto& a : Areas()) {
      // A range that spans every column counts as whole rows, and only its row heights are set.
      if (a.Left == 1 && a.Right == Limits().Columns) {
        Format().RowHeights().Assign(a.Top, a.Bottom, model::StandardRowHeight);
        continue;
      }
      std::vector<std::size_t> longest(static_cast<std::size_t>(a.ColumnCount()), 0);
      const auto& map = Cells().Cells();
      // The map is ordered by row, then column, so the walk starts at the top-left cell and stops
      // after the last row. Cells beside the area lie in between: for B2:C3 the walk also meets D2
      // and A3, which the column test skips.
      for (auto it = map.lower_bound({a.Top, a.Left}); it != map.end() && it->first.first <= a.Bottom; ++it) {
        if (it->first.second < a.Left || it->first.second > a.Right) continue;
        auto& n = longest[static_cast<std::size_t>(it->first.second - a.Left)];
        n = std::max(n, Cells().Text(it->first.first, it->first.second).size());
      }
      for (std::int32_t c = a.Left; c <= a.Right; ++c) {
        const std::size_t n = longest[static_cast<std::size_t>(c - a.Left)];
        // The width is the character count of the longest displayed text plus a margin, up to the
        // maximum: 5 characters give 5.71. A column without text in the range goes back to the
        // standard width.
        const double width = n == 0 ? model::StandardColumnWidth
                                    : std::min(model::MaxColumnWidth, static_cast<double>(n) + 0.71);
        Format().ColumnWidths().Assign(c, c, width);
      }
    }
    return True();
  }

  // FillDown / FillUp / FillRight / FillLeft: the first (or last) line of the range copied into the rest.
  HRESULT Fill(bool vertical, bool backwards) {
    const model::Area a = First();
    // A range of one line has nothing to copy into, so the loop does not run, but Change is still
    // raised.
    const std::int32_t lines = static_cast<std::int32_t>(vertical ? a.RowCount() : a.ColumnCount());
    const model::Area source =
        vertical ? model::Area{backwards ? a.Bottom : a.Top, a.Left, backwards ? a.Bottom : a.Top, a.Right}
                 : model::Area{a.Top, backwards ? a.Right : a.Left, a.Bottom, backwards ? a.Right : a.Left};
    // Walks away from the source line. FillUp on rows 2 to 5 takes row 5 and writes rows 4, 3 and
    // 2; the source line itself is never a target.
    for (std::int32_t i = 1; i < lines; ++i) {
      const std::int32_t row = vertical ? (backwards ? a.Bottom - i : a.Top + i) : a.Top;
      const std::int32_t col = vertical ? a.Left : (backwards ? a.Right - i : a.Left + i);
      Cells().CopyFrom(Cells(), source, row, col);
    }
    return Changed();
  }

  // AutoFill(Destination, Type): the destination, which starts with this range, filled by repeating it;
  // xlFillSeries continues a number by its step (1 for a single number).
  HRESULT AutoFill(const MemberInfo& m) {
    const model::Area from = First();
    auto to = RangeOfArg(S, R.Sheet, Args[0]);
    if (!to || to->Sheet != R.Sheet) return Failed(m);
    const model::Area dest = to->Address.Areas.front();
    // The destination must start at the same cell and grow in one direction only, down or to the
    // right; growing both ways, up or to the left fails. An equal destination passes and copies
    // nothing.
    const bool down = dest.Left == from.Left && dest.Right == from.Right && dest.Top == from.Top &&
                      dest.Bottom >= from.Bottom;
    const bool right = dest.Top == from.Top && dest.Bottom == from.Bottom && dest.Left == from.Left &&
                       dest.Right >= from.Right;
    if (!down && !right) return Failed(m);
    const bool series = IntArg(Args, 1).value_or(0) == xlFillSeries;
    const std::int64_t size = down ? from.RowCount() : from.ColumnCount();
    const std::int64_t total = down ? dest.RowCount() : dest.ColumnCount();
    for (std::int64_t i = size; i < total; ++i) {
      const std::int32_t offset = static_cast<std::int32_t>(i);
      const std::int32_t line = static_cast<std::int32_t>(i % size);
      const model::Area src = down ? model::Area{from.Top + line, from.Left, from.Top + line, from.Right}
                                   : model::Area{from.Top, from.Left + line, from.Bottom, from.Left + line};
      const std::int32_t row = down ? from.Top + offset : from.Top;
      const std::int32_t col = down ? from.Left : from.Left + offset;
      Cells().CopyFrom(Cells(), src, row, col);
      if (!series) continue;
      // Each cell of the new line continues its own series of numbers.
      for (std::int32_t k = 0; k < (down ? from.ColumnCount() : from.RowCount()); ++k) {
        // Gives the row and column of the k-th cell in line n, so the code below serves both
        // directions.
        auto at = [&](std::int64_t n) {
          return down ? std::pair{static_cast<std::int32_t>(from.Top + n), from.Left + k}
                      : std::pair{from.Top + k, static_cast<std::int32_t>(from.Left + n)};
        };
        const OleVariant first = Cells().Value(at(0).first, at(0).second);
        // Cells that do not start with a number keep the repeated copy made above; the same holds
        // when the second line is not a number.
        if (first.VType() != VT_R8) continue;
        double step = 1;
        if (size > 1) {
          const OleVariant second = Cells().Value(at(1).first, at(1).second);
          if (second.VType() != VT_R8) continue;
          step = second.AsR8() - first.AsR8();
        }
        const auto [r, c] = at(i);
        Cells().Put(r, c, OleVariant(first.AsR8() + step * static_cast<double>(i)));
      }
    }
    RangeChanged(S, *to);
    return True();
  }

  HRESULT InsertIndent(const MemberInfo& m) {
    const std::int32_t by = IntArg(Args, 0).value_or(0);
    // The highest level depends on the emulated version: going from 14 by 2 fails below version
    // 12, where 15 is the limit, and works from 12 on.
    const std::int32_t most = S.MajorVersion() < 12 ? 15 : 250;
    // All areas are checked before any is changed, so a failing call leaves every indent as it
    // was.
    for (const auto& a : Areas()) {
      const std::int32_t level = Format().Format(a.Top, a.Left).IndentLevel + by;
      if (level < 0 || level > most) return Failed(m);
    }
    for (const auto& a : Areas())
      Format().SetIndentLevel(a, Format().Format(a.Top, a.Left).IndentLevel + by);
    return S_OK;
  }

  // Merge(Across): each area (or each of its rows) becomes one cell keeping its top-left value.
  HRESULT Merge() {
    const bool across = BoolArg(Args, 0, false);
    for (const auto& a : Areas()) {
      // With across each row is merged on its own; otherwise the first pass covers the whole area
      // and the step past Bottom ends the loop.
      for (std::int32_t top = a.Top; top <= a.Bottom; top = across ? top + 1 : a.Bottom + 1) {
        const model::Area block{top, a.Left, across ? top : a.Bottom, a.Right};
        // The other cells are emptied before the merge, so no hidden values stay under the merged
        // cell.
        ClearOutside(block, model::Area{block.Top, block.Left, block.Top, block.Left});
        Format().Merge(block);
      }
    }
    return S_OK;
  }

  // Delete(Shift) / Insert(Shift, CopyOrigin): cells move up or left (down or right); without Shift,
  // whole columns move sideways and anything else vertically.
  HRESULT Shift(const MemberInfo& m, bool insert) {
    const std::optional<std::int32_t> shift = IntArg(Args, 0);
    for (const auto& a : Areas()) {
      const bool wholeColumns = a.Top == 1 && a.Bottom == Limits().Rows;
      bool vertical = !wholeColumns;
      if (shift) {
        // An explicit direction overrides the one taken from the shape, but it must suit the call:
        // Insert takes only down and right, Delete only up and left. The argument is the same for
        // every area, so a wrong one fails at the first, before any cell has moved.
        if (*shift == (insert ? xlShiftDown : xlShiftUp))
          vertical = true;
        else if (*shift == (insert ? xlShiftToRight : xlShiftToLeft))
          vertical = false;
        else
          return Failed(m);
      }
      if (insert)
        Cells().InsertShift(a, vertical);
      else
        Cells().DeleteShift(a, vertical);
    }
    return Changed();
  }

  // ---- Find and replace ----

  bool Matches(std::int32_t r, std::int32_t c, const AppNode::FindSettings& f) const {
    // Searching values compares the displayed text, otherwise the formula text, so a cell showing
    // 3 from =1+2 is found by "3" only in the first case.
    const OleVariant v = f.Values ? OleVariant(Cells().Text(r, c)) : Cells().Formula(r, c);
    const std::u16string text = Folded(v.AsBstr(), f.MatchCase);
    const std::u16string what = Folded(f.What, f.MatchCase);
    return f.Whole ? text == what : text.find(what) != std::u16string::npos;
  }

  // The matching cells of the first area in search order.
  std::vector<std::pair<std::int32_t, std::int32_t>> Matching(const AppNode::FindSettings& f) const {
    std::vector<std::pair<std::int32_t, std::int32_t>> hits;
    const model::Area& a = First();
    const auto& map = Cells().Cells();
    // Only stored cells are visited, so cells the map does not hold are never found.
    for (auto it = map.lower_bound({a.Top, a.Left}); it != map.end() && it->first.first <= a.Bottom; ++it)
      if (a.Contains(it->first.first, it->first.second) && Matches(it->first.first, it->first.second, f))
        hits.push_back(it->first);
    // The walk gives hits row by row; a search by columns needs A1, A2, B1 instead of A1, B1, A2.
    if (f.ByColumns)
      std::stable_sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) {
        return x.second != y.second ? x.second < y.second : x.first < y.first;
      });
    return hits;
  }

  // The first match after the cell `after` (the search wraps round; the start cell itself comes last).
  HRESULT FindFrom(std::pair<std::int32_t, std::int32_t> after, bool previous) {
    // The settings belong to the application, not to the range, so FindNext on another range looks
    // for the same text among that range's cells.
    const AppNode::FindSettings& f = S.App().LastFind;
    auto hits = Matching(f);
    if (hits.empty()) {
      Result = OleVariant(static_cast<IDispatch*>(nullptr));
      return S_OK;
    }
    // Must order cells exactly as Matching does, because the loops below take the first hit that
    // passes.
    auto before = [&](const std::pair<std::int32_t, std::int32_t>& x,
                      const std::pair<std::int32_t, std::int32_t>& y) {
      return f.ByColumns ? (x.second != y.second ? x.second < y.second : x.first < y.first) : x < y;
    };
    // Starts with the wrapped result, which stays when no hit lies beyond the start. With hits in
    // A1, A3 and A5, the next after A3 is A5 and the next after A5 is A1; backwards from A1 it is
    // A5. A single hit in the start cell is returned this way too.
    std::pair<std::int32_t, std::int32_t> hit = previous ? hits.back() : hits.front();
    if (previous) {
      for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        if (before(*it, after)) {
          hit = *it;
          break;
        }
    } else {
      for (const auto& h : hits)
        if (before(after, h)) {
          hit = h;
          break;
        }
    }
    return Face(R.Sheet, model::Address{{}, {model::Area{hit.first, hit.second, hit.first, hit.second}}});
  }

  std::pair<std::int32_t, std::int32_t> AfterCell(std::size_t i) const {
    // Without a usable After the search starts from the range's top-left cell, which is therefore
    // looked at last.
    if (auto after = Given(Args, i) ? RangeOfArg(S, R.Sheet, Args[i]) : nullptr) {
      const model::Area& a = after->Address.Areas.front();
      return {a.Top, a.Left};
    }
    return {First().Top, First().Left};
  }

  // Find(What, After, LookIn, LookAt, SearchOrder, SearchDirection, MatchCase, ...): the matching cell
  // or Nothing; its settings stay for FindNext and FindPrevious.
  HRESULT Find() {
    AppNode::FindSettings f;
    f.What = Given(Args, 0) ? Args[0].Deref().ToWideString() : WideString();
    f.Values = IntArg(Args, 2).value_or(0) == xlValues;
    f.Whole = IntArg(Args, 3).value_or(0) == xlWhole;
    f.ByColumns = IntArg(Args, 4).value_or(1) == xlByColumns;
    f.MatchCase = BoolArg(Args, 6, false);
    // Stored before the search because FindFrom reads the settings from there. They are moved, so
    // f must not be used afterwards.
    S.App().LastFind = std::move(f);
    return FindFrom(AfterCell(1), IntArg(Args, 5).value_or(1) == xlPrevious);
  }

  HRESULT FindAgain(bool previous) { return FindFrom(AfterCell(0), previous); }

  // Replace(What, Replacement, LookAt, SearchOrder, MatchCase, ...): in every cell's formula or constant
  // text, the text becomes typed input again ("1" replaced by "2" in "12" gives the number 22).
  HRESULT Replace() {
    const std::u16string what = Given(Args, 0) ? Args[0].Deref().ToWideString() : WideString();
    const std::u16string with = Given(Args, 1) ? Args[1].Deref().ToWideString() : WideString();
    const bool whole = IntArg(Args, 2).value_or(0) == xlWhole;
    const bool matchCase = BoolArg(Args, 4, false);
    // An empty needle would be found at the same position for ever, and the loop below would never
    // end.
    if (what.empty()) return True();
    const std::u16string needle = Folded(what, matchCase);
    bool changed = false;
    for (const auto& a : Areas()) {
      // Edits are collected first and written after the walk, because Put changes the cells whose
      // map is being iterated.
      std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, std::u16string>> edits;
      const auto& map = Cells().Cells();
      for (auto it = map.lower_bound({a.Top, a.Left}); it != map.end() && it->first.first <= a.Bottom; ++it) {
        if (!a.Contains(it->first.first, it->first.second)) continue;
        const std::u16string text(Cells().Formula(it->first.first, it->first.second).AsBstr());
        const std::u16string folded = Folded(text, matchCase);
        if (whole) {
          if (folded == needle) edits.push_back({it->first, with});
          continue;
        }
        std::u16string out;
        std::size_t from = 0, at;
        // Hits are looked up in the folded text but the pieces between them are copied from the
        // original, so they keep their case. The search goes on after each hit and hits do not
        // overlap: "aa" replaced by "b" in "aaa" gives "ba".
        while ((at = folded.find(needle, from)) != std::u16string::npos) {
          out.append(text, from, at - from).append(with);
          from = at + needle.size();
        }
        // The needle is not empty, so any hit moves from beyond 0; still 0 means no hit, and the
        // cell is left alone.
        if (from == 0) continue;
        out.append(text, from);
        edits.push_back({it->first, std::move(out)});
      }
      for (const auto& [cell, text] : edits)
        Cells().Put(cell.first, cell.second, OleVariant(text));
      changed = changed || !edits.empty();
    }
    // Raised once for the whole range, after all areas are written, and not at all when nothing
    // matched.
    if (changed) RangeChanged(S, R);
    return True();
  }

  // AutoComplete(String): the one text of the range's column that begins with String; "" when none or
  // several do.
  HRESULT AutoComplete() {
    const std::u16string start =
        Folded(Given(Args, 0) ? Args[0].Deref().ToWideString() : WideString(), false);
    std::optional<std::u16string> found;
    bool several = false;
    // Goes through every stored cell of the sheet and keeps the text constants in the column of
    // the first area's left edge, so rows outside the range count too; formulas and numbers are
    // passed over.
    for (const auto& [key, cell] : Cells().Cells()) {
      if (key.second != First().Left || cell.HasFormula() || cell.Value.VType() != VT_BSTR) continue;
      const std::u16string_view text = cell.Value.AsBstr();
      if (start.empty() || Folded(text, false).rfind(start, 0) != 0) continue;
      // The same text in different case is no second candidate, and the last one met is returned.
      // Once two different texts begin with the input the answer stays "", however many follow.
      if (found && Folded(*found, false) != Folded(text, false)) several = true;
      found = std::u16string(text);
    }
    Result = OleVariant(found && !several ? *found : std::u16string());
    return S_OK;
  }

  // SpecialCells(Type, Value): constants, formulas or blanks of the first area (blanks within the used
  // range), the last used cell, or the visible cells (all); "No cells were found." when none.
  HRESULT SpecialCells() {
    const std::int32_t type = IntArg(Args, 0).value_or(0);
    const model::Area& a = First();
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    if (type == xlCellTypeVisible) return Face(R.Sheet, R.Address);
    if (type == xlCellTypeLastCell) {
      const model::Area used = Cells().UsedRange();
      return Face(R.Sheet,
                  model::Address{{}, {model::Area{used.Bottom, used.Right, used.Bottom, used.Right}}});
    }
    if (type == xlCellTypeConstants || type == xlCellTypeFormulas) {
      const auto& map = Cells().Cells();
      for (auto it = map.lower_bound({a.Top, a.Left}); it != map.end() && it->first.first <= a.Bottom; ++it)
        if (a.Contains(it->first.first, it->first.second) &&
            it->second.HasFormula() == (type == xlCellTypeFormulas))
          cells.push_back(it->first);
    } else if (type == xlCellTypeBlanks) {
      const model::Area used = Cells().UsedRange();
      // The used range bounds the search, so a whole column does not yield all its empty rows. An
      // area wholly below or to the right of it gives no cells and ends in the error below.
      const std::int32_t bottom = std::min(a.Bottom, used.Bottom), right = std::min(a.Right, used.Right);
      for (std::int32_t r = a.Top; r <= bottom; ++r)
        for (std::int32_t c = a.Left; c <= right; ++c)
          if (!Cells().Find(r, c)) cells.emplace_back(r, c);
    } else {
      return ObjectCore::Fail(XL_E_OBJECTDEFINED,
                              "Unable to get the SpecialCells property of the Range class");
    }
    if (cells.empty()) return ObjectCore::Fail(XL_E_OBJECTDEFINED, "No cells were found.");
    return Face(R.Sheet, CellsAsAddress(cells));
  }

  // GoalSeek(Goal, ChangingCell): the changing cell's number is searched (secant steps) until this cell's
  // formula gives the goal; false when it does not get there.
  HRESULT GoalSeek(const MemberInfo& m) {
    auto changing = RangeOfArg(S, R.Sheet, Args[1]);
    const model::Area& a = First();
    OleVariant goalVariant;
    if (!changing || changing->Sheet != R.Sheet || !Cells().HasFormula(a.Top, a.Left) ||
        FAILED(VariantChangeType(goalVariant, Args[0].Deref(), VT_R8)))
      return Failed(m);
    const model::Area& c = changing->Address.Areas.front();
    // The changing cell must hold a constant, since the search overwrites it with trial numbers.
    if (Cells().HasFormula(c.Top, c.Left)) return Failed(m);
    const double goal = goalVariant.AsR8();
    // Each try writes x into the real cell and reads the formula's new value, so the cell keeps
    // the last number tried, also when the search fails. A result that is not a number gives
    // nullopt and ends the search.
    auto f = [&](double x) -> std::optional<double> {
      Cells().Put(c.Top, c.Left, OleVariant(x));
      const OleVariant v = Cells().Value(a.Top, a.Left);
      if (v.VType() != VT_R8) return std::nullopt;
      return v.AsR8() - goal;
    };
    const OleVariant start = Cells().Value(c.Top, c.Left);
    // The start must be read before the first try overwrites it. An empty or non-numeric cell
    // starts at 0, and the second point is 1 further on.
    double x0 = start.VType() == VT_R8 ? start.AsR8() : 0, x1 = x0 + 1;
    std::optional<double> f0 = f(x0), f1 = f(x1);
    bool found = false;
    for (int i = 0; i < 100 && f0 && f1; ++i) {
      if (std::fabs(*f1) < 1e-9) {
        found = true;
        break;
      }
      // Two equal results would mean dividing by zero below. This happens, for example, when the
      // formula does not depend on the changing cell.
      if (*f1 == *f0) break;
      // The line through the last two points is followed to zero. For a formula of twice the cell,
      // goal 10 and start 0, the differences are -10 and -8, so x2 = 1 + 8 * 1 / 2 = 5, which
      // meets the goal.
      const double x2 = x1 - *f1 * (x1 - x0) / (*f1 - *f0);
      x0 = x1, f0 = f1, x1 = x2, f1 = f(x2);
    }
    // The loop tests a point at the start of the following pass, so the point from its last pass
    // is tested here.
    if (!found && f1 && std::fabs(*f1) < 1e-9) found = true;
    // Raised for the changing cell, not for the formula's cell, and also on failure, because trial
    // numbers were written to it.
    RangeChanged(S, *changing);
    Result = OleVariant(found);
    return S_OK;
  }

  ExcelServer& S;
  RangeNode& R;
  std::span<const OleVariant> Args;
  OleVariant& Result;
};

} // namespace

// The entry point for calls on a range; result is filled in place, and the arguments are only read
// during the call.
HRESULT RangeMethod(ExcelServer& server, RangeNode& range, const MemberInfo& m,
                    std::span<const OleVariant> args, OleVariant& result) {
  return Methods(server, range, args, result).Run(m);
}

} // namespace officecomp::office::excel::server
