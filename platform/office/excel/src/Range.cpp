// Ranges of the Excel double: A1 addresses resolved on a sheet, and the dispatch-only range object with
// values, formulas, addresses and the sub-ranges a component reaches.
#include "Events.h"
#include "Workbook.h"
#include "officecomp/office/excel/model/SheetName.h"

#include <optional>

namespace officecomp::office::excel::server {

namespace {

// An argument counts as given only when it is neither the missing-parameter marker nor Empty, so
// Item(Empty) is read like Item without an index.
bool Given(const OleVariant& v) {
  return !IsEmptyParam(v) && !v.IsEmpty();
}

// The single area a range object works on (Excel's members read the first area of a union).
model::Area FirstArea(const RangeNode& r) {
  // The address must hold at least one area, because front() on an empty list is undefined.
  return r.Address.Areas.front();
}

// The face of a RangeNode. Cell contents go through the sheet's CellStore and sizes, indents and
// reading order through its SheetFormat, so range objects over the same cells share them. A member
// without a branch of its own falls back to ObjectCore's value store, which belongs to this one
// node.
class RangeObject : public RowsOf_ExcelRange {
public:
  using RowsOf_ExcelRange::RowsOf_ExcelRange;

protected:
  // The cast holds because RangeNode::MakeFace is the only place that creates a RangeObject, and
  // it passes its own node.
  RangeNode& Range() const { return static_cast<RangeNode&>(GetNode()); }
  model::CellStore& Cells() const { return Range().Sheet->Cells; }

  // Each call makes a new node and face for the area on the same sheet, so generic property values
  // stored on this range do not carry over to the sub-range.
  ComPtr<IDispatch> Sub(model::Area area) const {
    return RangeFace(Server(), Range().Sheet, model::Address{{}, {area}});
  }

  void Changed() { RangeChanged(Server(), Range()); }
  model::SheetFormat& Format() const { return Range().Sheet->Format; }

  // The kind of cell error is not passed on: anything but None becomes the same HRESULT and text
  // for the client.
  static HRESULT CellFailure(model::CellError e) {
    return e == model::CellError::None
               ? S_OK
               : Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
  }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    const model::Area a = FirstArea(Range());
    const auto& limits = Cells().Limits();
    // Item and _Default serve two purposes: with an index they return a cell object, without one
    // the range's values. This test must therefore come before the value branch below, which
    // matches the same members.
    const bool indexed = (m.Is(Id::_Default) || m.Is(Id::Item)) && !args.empty() && Given(args[0]);
    if (indexed) {
      // Item(RowIndex, ColumnIndex): the cell at that offset inside the range.
      const std::int64_t row = args[0].ToInt32();
      // Indexes count from 1, so an omitted column means the first one: on B2:D5, Item(3) gives
      // B4.
      const std::int64_t col = args.size() > 1 && Given(args[1]) ? args[1].ToInt32() : 1;
      auto cell = model::CellOfArea(a, row, col, limits);
      if (!cell) return Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
      result = OleVariant(Sub(*cell));
    } else if (m.Is(Id::Value) || m.Is(Id::Value2) || m.Is(Id::_Default) || m.Is(Id::Item)) {
      return CellFailure(Cells().GetValues(a, result));
    } else if (m.Is(Id::Formula) || m.Is(Id::FormulaLocal)) {
      return CellFailure(Cells().GetFormulas(a, result));
    } else if (m.Is(Id::HasFormula)) {
      result = Cells().HasFormulas(a);
    } else if (m.Is(Id::Text)) {
      result = AreaText(a);
    } else if (m.Is(Id::PrefixCharacter)) {
      // Only the top-left cell is looked at. A cell that was never stored gives a null pointer and
      // reads as having no prefix.
      const model::Cell* cell = Cells().Find(a.Top, a.Left);
      result = OleVariant(cell && cell->TextPrefix ? u"'" : u"");
    } else if (m.Is(Id::ColumnWidth)) {
      // Uniform gives no value when the columns differ in width, and OrNull turns that into Null,
      // the usual automation answer for a mixed range.
      result = OrNull(Format().ColumnWidths().Uniform(a.Left, a.Right));
    } else if (m.Is(Id::RowHeight)) {
      result = OrNull(Format().RowHeights().Uniform(a.Top, a.Bottom));
    } else if (m.Is(Id::IndentLevel)) {
      result = OrNull(Format().UniformIndentLevel(a));
    } else if (m.Is(Id::ReadingOrder)) {
      result = OrNull(Format().UniformReadingOrder(a));
    } else if (m.Is(Id::Left)) {
      result = OleVariant(Format().Left(a));
    } else if (m.Is(Id::Top)) {
      result = OleVariant(Format().Top(a));
    } else if (m.Is(Id::Width)) {
      result = OleVariant(Format().Width(a));
    } else if (m.Is(Id::Height)) {
      result = OleVariant(Format().Height(a));
    } else if (m.Is(Id::Row)) {
      result = OleVariant(a.Top);
    } else if (m.Is(Id::Column)) {
      result = OleVariant(a.Left);
    } else if (m.Is(Id::Count)) {
      // The sum covers every area of a union, and cells in overlapping areas count more than once.
      // It is kept in 64 bits because a sheet of 1,048,576 rows by 16,384 columns has
      // 17,179,869,184 cells; the result is then capped at INT32_MAX.
      std::int64_t n = 0;
      for (const auto& area : Range().Address.Areas)
        n += area.CellCount();
      result = OleVariant(static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX)));
    } else if (m.Is(Id::Address)) {
      // Omitted row and column flags mean absolute, while an omitted external flag, the fourth
      // argument, means false.
      const bool rowAbs = args.size() < 1 || !Given(args[0]) || args[0].ToBool();
      const bool colAbs = args.size() < 2 || !Given(args[1]) || args[1].ToBool();
      const bool external = args.size() > 3 && Given(args[3]) && args[3].ToBool();
      // Works on a copy, because RangeFace clears the sheet name in a node's address; the name is
      // filled in here from the sheet as it is called now.
      model::Address addr = Range().Address;
      addr.Sheet = Range().Sheet->Name;
      result = OleVariant(model::FormatAddress(addr, rowAbs, colAbs, external, limits));
    } else if (m.Is(Id::Worksheet)) {
      result = OleVariant(Range().Sheet->Face(Server()));
    } else if (m.Is(Id::Cells) || m.Is(Id::Rows) || m.Is(Id::Columns)) {
      result = OleVariant(GetNode().Face(Server()));
    } else if (m.Is(Id::EntireRow)) {
      result = OleVariant(Sub(model::Area{a.Top, 1, a.Bottom, limits.Columns}));
    } else if (m.Is(Id::EntireColumn)) {
      result = OleVariant(Sub(model::Area{1, a.Left, limits.Rows, a.Right}));
    } else if (m.Is(Id::Offset) || m.Is(Id::Resize)) {
      const bool offset = m.Is(Id::Offset);
      // Both entries of args are read without a size test, so the caller must supply two, using
      // the missing marker for an omitted one. An omitted Offset argument moves by 0; an omitted
      // Resize argument keeps the present size.
      const std::int64_t r = Given(args[0]) ? args[0].ToInt32() : (offset ? 0 : a.RowCount());
      const std::int64_t c = Given(args[1]) ? args[1].ToInt32() : (offset ? 0 : a.ColumnCount());
      // The arithmetic is in 64 bits so that a large 32-bit argument cannot wrap before the bounds
      // test. For B2:C4, Offset(1, 2) gives rows 3 to 5 and columns 4 to 5, that is D3:E5.
      std::int64_t top = a.Top, left = a.Left, bottom = a.Bottom, right = a.Right;
      if (offset) {
        top += r, bottom += r, left += c, right += c;
      } else {
        // The new size includes the first cell, hence the minus 1: Resize(1, 1) on B2:C4 gives
        // bottom 2 and right 2, which is B2.
        bottom = top + r - 1, right = left + c - 1;
      }
      // The bottom < top and right < left tests catch a zero or negative size: Resize(0, 1) from
      // row 2 gives bottom 1. Once past this test the casts below lose nothing.
      if (top < 1 || left < 1 || bottom < top || right < left || bottom > limits.Rows ||
          right > limits.Columns)
        return Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
      result =
          OleVariant(Sub(model::Area{static_cast<std::int32_t>(top), static_cast<std::int32_t>(left),
                                     static_cast<std::int32_t>(bottom), static_cast<std::int32_t>(right)}));
    } else if (m.Is(Id::Range)) {
      model::Address inner;
      // The text is first resolved as if it were an address on the sheet, then its row and column
      // numbers are reused as 1-based offsets: on C3:F10, Range("B2") becomes row 2, column 2 of
      // the range, which is D4.
      HRESULT hr = ResolveRange(*Range().Sheet, args[0], args[1], inner);
      if (FAILED(hr)) return hr;
      // Relative to the range's top-left cell.
      for (auto& area : inner.Areas) {
        auto moved = model::CellOfArea(a, area.Top, area.Left, limits);
        auto end = model::CellOfArea(a, area.Bottom, area.Right, limits);
        if (!moved || !end) return Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
        area = model::BoundingArea(*moved, *end);
      }
      result = OleVariant(RangeFace(Server(), Range().Sheet, std::move(inner)));
    } else if (m.Is(Id::Hyperlinks)) {
      result = OleVariant(Range().Sheet->HyperlinksCollection()->Face(Server()));
    } else if (m.Is(Id::Parent)) {
      result = OleVariant(Range().Sheet->Face(Server()));
    } else {
      return ObjectCore::DoGet(m, args, result);
    }
    return S_OK;
  }

  HRESULT DoPut(const MemberInfo& m, std::span<const OleVariant> args, const OleVariant& given) override {
    const model::Area a = FirstArea(Range());
    // A range given as the value stands for its own value (its default member).
    OleVariant value = given.Deref();
    // An object from elsewhere, one that is not a range, or a range no longer connected is
    // refused. The source's values are copied out before anything is written, so a source
    // overlapping the target is read in its old state.
    if (value.VType() == VT_DISPATCH) {
      ObjectCore* core = CoreOf(value.AsDispatch());
      auto source = core ? std::dynamic_pointer_cast<RangeNode>(core->NodePtr()) : nullptr;
      if (!source || !source->IsConnected())
        return Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
      OleVariant v;
      HRESULT hr = CellFailure(source->Sheet->Cells.GetValues(FirstArea(*source), v));
      if (FAILED(hr)) return hr;
      value = std::move(v);
    }
    const bool indexed = (m.Is(Id::_Default) || m.Is(Id::Item)) && !args.empty() && Given(args[0]);
    if (!indexed && (m.Is(Id::Value) || m.Is(Id::Value2) || m.Is(Id::_Default) || m.Is(Id::Item) ||
                     m.Is(Id::Formula) || m.Is(Id::FormulaLocal))) {
      // A single value goes to every area of a union; an array fills the first area.
      const auto& areas = Range().Address.Areas;
      // With A1:A2 and C1:C2 as the target, the number 5 is put into both areas, while an array is
      // put into A1:A2 alone.
      const std::size_t n = value.IsArray() ? 1 : areas.size();
      for (std::size_t i = 0; i < n; ++i) {
        HRESULT hr = CellFailure(Cells().PutValues(areas[i], value));
        if (FAILED(hr)) return hr;
      }
      // Raised once after all areas are written, so a put to a union gives one Change event
      // instead of one for each area.
      Changed();
      return S_OK;
    }
    if (m.Is(Id::ColumnWidth) || m.Is(Id::RowHeight)) {
      // Text is taken as Excel takes typed input: "20" is the number 20.
      OleVariant number;
      // Empty and Null are turned away before the conversion, since Empty converts to 0 under
      // automation rules and would then pass the range test as a real size.
      if (value.IsEmpty() || value.IsNull() || FAILED(VariantChangeType(number, value, VT_R8)))
        return RefusePut(m);
      const double v = number.AsR8();
      const bool width = m.Is(Id::ColumnWidth);
      // Written as a negated condition so that NaN, for which every comparison is false, is
      // refused too.
      if (!(v >= 0 && v <= (width ? model::MaxColumnWidth : model::MaxRowHeight))) return RefusePut(m);
      for (const auto& area : Range().Address.Areas) {
        if (width)
          Format().ColumnWidths().Assign(area.Left, area.Right, v);
        else
          Format().RowHeights().Assign(area.Top, area.Bottom, v);
      }
      // Sizes, like the indent and reading order below, are set without calling Changed: the
      // workbook's Saved flag stays as it was and no Change event is raised.
      return S_OK;
    }
    if (m.Is(Id::IndentLevel) || m.Is(Id::ReadingOrder)) {
      OleVariant number;
      if (value.IsEmpty() || value.IsNull() || FAILED(VariantChangeType(number, value, VT_I4)))
        return RefusePut(m);
      const std::int32_t v = number.AsI4();
      if (m.Is(Id::IndentLevel)) {
        // The limit follows the server's version: an indent of 16 is refused at version 11 and
        // accepted at version 12.
        if (v < 0 || v > MaxIndent()) return RefusePut(m);
        for (const auto& area : Range().Address.Areas)
          Format().SetIndentLevel(area, v);
      } else {
        if (v != model::xlContext && v != model::xlLTR && v != model::xlRTL) return RefusePut(m);
        for (const auto& area : Range().Address.Areas)
          Format().SetReadingOrder(area, v);
      }
      return S_OK;
    }
    if (indexed) {
      const std::int64_t row = args[0].ToInt32();
      const std::int64_t col = args.size() > 1 && Given(args[1]) ? args[1].ToInt32() : 1;
      auto cell = model::CellOfArea(a, row, col, Cells().Limits());
      if (!cell) return Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
      HRESULT hr = CellFailure(Cells().PutValues(*cell, value));
      if (SUCCEEDED(hr)) Changed();
      return hr;
    }
    // Passes on the resolved value, not the original argument, so the store receives a range's
    // values and not a reference to the range object.
    return ObjectCore::DoPut(m, args, value);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    return RangeMethod(Server(), Range(), m, args, result);
  }

  // The most indent Excel takes: 15 up to Excel 11, 250 later.
  std::int32_t MaxIndent() const { return Server().MajorVersion() < 12 ? 15 : 250; }

  // The two overloads keep the variant type apart: widths and heights come out as doubles, indent
  // and reading order as 32-bit integers.
  static OleVariant OrNull(const std::optional<double>& v) { return v ? OleVariant(*v) : OleVariant::Null(); }
  static OleVariant OrNull(const std::optional<std::int32_t>& v) {
    return v ? OleVariant(*v) : OleVariant::Null();
  }

  // Range.Text: the text every cell of the area shows, Null when they differ.
  OleVariant AreaText(const model::Area& a) const {
    const model::CellStore& cells = Cells();
    if (a.IsSingleCell()) return OleVariant(cells.Text(a.Top, a.Left));
    std::optional<std::u16string> seen;
    std::int64_t stored = 0;
    const auto& map = cells.Cells();
    // The map is ordered by row, then column, and holds stored cells only, so the cost does not
    // grow with the empty part of the area. For B2:C3 the walk starts at (2, 2), skips a stored
    // (2, 5) by its column and stops at row 4.
    for (auto it = map.lower_bound({a.Top, a.Left}); it != map.end() && it->first.first <= a.Bottom; ++it) {
      if (it->first.second < a.Left || it->first.second > a.Right) continue;
      ++stored;
      std::u16string t = cells.Text(it->first.first, it->first.second);
      if (seen && *seen != t) return OleVariant::Null();
      seen = std::move(t);
    }
    // If A1:A3 stores only "x" in A1, one of three cells is stored, so "x" differs from the two
    // blanks and the result is Null. If the stored cells show empty text, the result is an empty
    // string.
    if (stored < a.CellCount()) { // the empty cells show nothing
      if (seen && !seen->empty()) return OleVariant::Null();
      seen = std::u16string();
    }
    // A value is present here: either the block above set it, or every cell was stored and the
    // loop did.
    return OleVariant(*seen);
  }
};

// Reduces a union argument to one box spanning its first and last areas: A1 and C3 together give
// A1:C3.
model::Area AreaOfArg(const RangeNode& r) {
  return model::BoundingArea(r.Address.Areas.front(), r.Address.Areas.back());
}

} // namespace

// The base class is initialised before the members, so the name is formatted while sheet and
// address are still intact; they are moved from only afterwards. Sheet keeps the sheet node alive,
// whereas Parent is just a weak link to it.
RangeNode::RangeNode(std::shared_ptr<SheetNode> sheet, model::Address address)
    : Node("Range", model::FormatAddress(address, false, false, false, sheet->Cells.Limits())),
      Sheet(std::move(sheet)), Address(std::move(address)) {
  Parent = Sheet;
}

std::string RangeNode::Path() const {
  return Sheet->Path() + "!" + WideToString(Name);
}

ComPtr<IDispatch> RangeNode::MakeFace(ExcelServer& server) {
  return NewFace<RangeObject>(*this, server);
}

ComPtr<IDispatch> RangeFace(ExcelServer& server, const std::shared_ptr<SheetNode>& sheet,
                            model::Address address) {
  // The sheet pointer alone says where the range lies, so a sheet name left in the address is
  // dropped.
  address.Sheet.clear();
  // The node must be owned by a shared_ptr before Face is called, because NewFace uses
  // shared_from_this. The face then holds the node, which keeps it alive after this function
  // returns.
  auto node = std::make_shared<RangeNode>(sheet, std::move(address));
  return node->Face(server);
}

void RangeChanged(ExcelServer& server, RangeNode& range) {
  // Cleared before the events are raised, so a handler that reads Saved already sees the workbook
  // as modified.
  range.Sheet->Book()->Saved = false;
  SheetChain(server, *range.Sheet, u"Change", u"SheetChange", u"SheetChange",
             {OleVariant(range.Face(server))});
}

std::shared_ptr<RangeNode> RangeOfArg(ExcelServer& server, const std::shared_ptr<SheetNode>& sheet,
                                      const OleVariant& arg) {
  const OleVariant v = arg.Deref();
  if (v.VType() == VT_DISPATCH) {
    ObjectCore* core = CoreOf(v.AsDispatch());
    // A range belonging to another server is refused, but one on a different sheet of the same
    // server is accepted; ResolveRange is stricter and insists on the given sheet.
    if (!core || &core->Server() != &server) return nullptr;
    auto r = std::dynamic_pointer_cast<RangeNode>(core->NodePtr());
    return r && r->IsConnected() ? r : nullptr;
  }
  if (v.VType() != VT_BSTR) return nullptr;
  model::Address a;
  if (FAILED(ResolveRange(*sheet, v, EmptyParam, a))) return nullptr;
  // The new node has no face yet; one is made only if a client later needs the object.
  return std::make_shared<RangeNode>(sheet, std::move(a));
}

HRESULT ResolveRange(SheetNode& sheet, const OleVariant& cell1, const OleVariant& cell2,
                     model::Address& out) {
  // Turns one argument, a range object or A1 text, into an address. Any other type gives false,
  // which the callers below turn into Excel's error.
  auto one = [&](const OleVariant& arg, model::Address& a) -> bool {
    OleVariant v = arg.Deref();
    if (v.VType() == VT_DISPATCH) {
      ObjectCore* core = CoreOf(v.AsDispatch());
      auto r = core ? std::dynamic_pointer_cast<RangeNode>(core->NodePtr()) : nullptr;
      if (!r || r->Sheet.get() != &sheet) return false;
      a = model::Address{{}, {AreaOfArg(*r)}};
      return true;
    }
    if (v.VType() != VT_BSTR) return false;
    model::A1Result parsed = model::ParseA1(v.AsBstr(), sheet.Cells.Limits());
    if (!parsed) return false;
    // Text may carry a sheet name only if it names this very sheet; "Other!A1" fails here rather
    // than resolving on the other sheet.
    if (!parsed.Value.Sheet.empty() && !model::SameSheetName(parsed.Value.Sheet, sheet.Name)) return false;
    a = std::move(parsed.Value);
    return true;
  };
  model::Address first;
  if (!one(cell1, first))
    return ObjectCore::Fail(XL_E_OBJECTDEFINED, "Method 'Range' of object '_Worksheet' failed");
  if (Given(cell2)) {
    model::Address second;
    if (!one(cell2, second))
      return ObjectCore::Fail(XL_E_OBJECTDEFINED, "Method 'Range' of object '_Worksheet' failed");
    // Two arguments give one box around both, in either order: "B2" with "D5" and "D5" with "B2"
    // are both B2:D5. With a single text argument a union keeps its separate areas.
    model::Area box = model::BoundingArea(model::BoundingArea(first.Areas.front(), first.Areas.back()),
                                          model::BoundingArea(second.Areas.front(), second.Areas.back()));
    first.Areas = {box};
  }
  first.Sheet.clear();
  // out is written only on success, so after a failure the caller's address is unchanged.
  out = std::move(first);
  return S_OK;
}

} // namespace officecomp::office::excel::server
