// Ranges of the Excel double: A1 addresses resolved on a sheet, and the dispatch-only range object with
// values, formulas, addresses and the sub-ranges a component reaches.
#include "Events.h"
#include "Workbook.h"
#include "officecomp/office/excel/model/SheetName.h"

namespace officecomp::office::excel::server {

namespace {

// A passed 0 or False still counts as given; only the missing-parameter marker and an Empty
// variant do not.
bool Given(const OleVariant& v) {
  return !IsEmptyParam(v) && !v.IsEmpty();
}

// The single area a range object works on (Excel's members read the first area of a union).
model::Area FirstArea(const RangeNode& r) {
  return r.Address.Areas.front();
}

// Each call reads the address and the sheet from the node, and a member not handled here goes on
// to ObjectCore.
class RangeObject : public RowsOf_ExcelRange {
public:
  using RowsOf_ExcelRange::RowsOf_ExcelRange;

protected:
  RangeNode& Range() const { return static_cast<RangeNode&>(GetNode()); }
  model::CellStore& Cells() const { return Range().Sheet->Cells; }

  // Makes a new node and object on each call, so asking twice for the same cell gives two distinct
  // objects.
  ComPtr<IDispatch> Sub(model::Area area) const {
    return RangeFace(Server(), Range().Sheet, model::Address{{}, {area}});
  }

  // Call it after the cells are written: the sinks run inside this call and may read them. Saved
  // is cleared first, so a sink finds the workbook already marked as changed.
  void Changed() {
    Range().Sheet->Book()->Saved = false;
    SheetChain(Server(), *Range().Sheet, u"Change", u"SheetChange", u"SheetChange",
               {OleVariant(GetNode().Face(Server()))});
  }

  // Turns every error of the cell store into the one HRESULT a client sees, whatever the store's
  // reason was.
  static HRESULT CellFailure(model::CellError e) {
    return e == model::CellError::None
               ? S_OK
               : Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
  }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    const model::Area a = FirstArea(Range());
    const auto& limits = Cells().Limits();
    // _Default and Item have two meanings: with a first argument they look up a cell, without one
    // they stand for the range's value.
    const bool indexed = (m.Is(Id::_Default) || m.Is(Id::Item)) && !args.empty() && Given(args[0]);
    if (indexed) {
      // Item(RowIndex, ColumnIndex): the cell at that offset inside the range.
      const std::int64_t row = args[0].ToInt32();
      // A column left out means the first one: on B2:D5, Item(2) is row 2, column 1 of the range,
      // which is cell B3.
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
      result = OleVariant(Cells().Text(a.Top, a.Left));
    } else if (m.Is(Id::Row)) {
      result = OleVariant(a.Top);
    } else if (m.Is(Id::Column)) {
      result = OleVariant(a.Left);
    } else if (m.Is(Id::Count)) {
      // Summed in 64 bits and capped at INT32_MAX, because a sheet of 1,048,576 rows by 16,384
      // columns has 17,179,869,184 cells. All areas of a union count here, not just the first.
      std::int64_t n = 0;
      for (const auto& area : Range().Address.Areas)
        n += area.CellCount();
      result = OleVariant(static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX)));
    } else if (m.Is(Id::Address)) {
      // Row and column are absolute unless the caller passes False, so a call without arguments
      // gives the $B$2 form.
      const bool rowAbs = args.size() < 1 || !Given(args[0]) || args[0].ToBool();
      const bool colAbs = args.size() < 2 || !Given(args[1]) || args[1].ToBool();
      const bool external = args.size() > 3 && Given(args[3]) && args[3].ToBool();
      // Works on a copy, because RangeFace strips the sheet name from a node's address. Taking the
      // name from the sheet now also follows a rename.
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
      // A missing argument leaves its dimension alone: a shift of 0 for Offset, the present row or
      // column count for Resize.
      const std::int64_t r = Given(args[0]) ? args[0].ToInt32() : (offset ? 0 : a.RowCount());
      const std::int64_t c = Given(args[1]) ? args[1].ToInt32() : (offset ? 0 : a.ColumnCount());
      // 64-bit corners keep a large argument from overflowing before the limits are checked below.
      std::int64_t top = a.Top, left = a.Left, bottom = a.Bottom, right = a.Right;
      if (offset) {
        // B2:C3 with Offset(1, 2) moves from rows 2-3, columns 2-3 to rows 3-4, columns 4-5, which
        // is D3:E4.
        top += r, bottom += r, left += c, right += c;
      } else {
        // The top-left cell stays: B2:C3 with Resize(1, 3) ends at row 2 + 1 - 1 = 2 and column 2
        // + 3 - 1 = 4, giving B2:D2.
        bottom = top + r - 1, right = left + c - 1;
      }
      // A Resize to 0 rows gives bottom = top - 1 and is refused here. The narrowing casts below
      // rely on this check having passed.
      if (top < 1 || left < 1 || bottom < top || right < left || bottom > limits.Rows ||
          right > limits.Columns)
        return Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
      result =
          OleVariant(Sub(model::Area{static_cast<std::int32_t>(top), static_cast<std::int32_t>(left),
                                     static_cast<std::int32_t>(bottom), static_cast<std::int32_t>(right)}));
    } else if (m.Is(Id::Range)) {
      model::Address inner;
      // The arguments are first resolved as if they were addresses on the sheet; the loop below
      // then shifts each area into place.
      HRESULT hr = ResolveRange(*Range().Sheet, args[0], args[1], inner);
      if (FAILED(hr)) return hr;
      // Relative to the range's top-left cell.
      for (auto& area : inner.Areas) {
        // On C3:E5 the inner address B2 is row 2, column 2 counted from C3, so it becomes D4. Both
        // corners must map to a cell, or the whole call fails.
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
    if (value.VType() == VT_DISPATCH) {
      ObjectCore* core = CoreOf(value.AsDispatch());
      auto source = core ? std::dynamic_pointer_cast<RangeNode>(core->NodePtr()) : nullptr;
      // Any other object, or a range whose node is no longer connected, is refused before a cell
      // is touched.
      if (!source || !source->IsConnected())
        return Fail(XL_E_OBJECTDEFINED, "Application-defined or object-defined error");
      OleVariant v;
      // The source is read before the target is written, so a range can be assigned to one that
      // overlaps it. Only the first area of the source counts.
      HRESULT hr = CellFailure(source->Sheet->Cells.GetValues(FirstArea(*source), v));
      if (FAILED(hr)) return hr;
      value = std::move(v);
    }
    const bool indexed = (m.Is(Id::_Default) || m.Is(Id::Item)) && !args.empty() && Given(args[0]);
    // Values and formulas take the same path into the store.
    if (!indexed && (m.Is(Id::Value) || m.Is(Id::Value2) || m.Is(Id::_Default) || m.Is(Id::Item) ||
                     m.Is(Id::Formula) || m.Is(Id::FormulaLocal))) {
      HRESULT hr = CellFailure(Cells().PutValues(a, value));
      // A failed write returns before Changed, so it raises no event and leaves Saved as it was.
      if (FAILED(hr)) return hr;
      Changed();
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
    // Hands on the resolved value, not the given one: a range passed in has already been replaced
    // by its contents.
    return ObjectCore::DoPut(m, args, value);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    // Unlike the reads, clearing covers every area of a union, yet raises a single Change for all
    // of them.
    if (m.Is(Id::ClearContents) || m.Is(Id::Clear)) {
      for (const auto& area : Range().Address.Areas)
        Cells().ClearContents(area);
      Changed();
      result = OleVariant(true);
      return S_OK;
    }
    if (m.Is(Id::Select) || m.Is(Id::Activate)) {
      // The sheet is activated before the selection events are raised, so their sinks run after
      // the switch.
      ActivateSheetNode(Server(), *Range().Sheet);
      SheetChain(Server(), *Range().Sheet, u"SelectionChange", u"SheetSelectionChange",
                 u"SheetSelectionChange", {OleVariant(GetNode().Face(Server()))});
      result = OleVariant(true);
      return S_OK;
    }
    if (m.Is(Id::Calculate)) {
      result = OleVariant(true);
      return S_OK;
    }
    return ObjectCore::DoMethod(m, args, result);
  }
};

// Reduces a range argument to one box spanned by its first and last areas: A1:B2,D4 gives A1:D4,
// and a single area gives itself.
model::Area AreaOfArg(const RangeNode& r) {
  return model::BoundingArea(r.Address.Areas.front(), r.Address.Areas.back());
}

} // namespace

// The base is initialised first, so the name is formatted from sheet and address before either is
// moved into its member. Parent is only a weak reference; the Sheet member is what keeps the
// sheet's node alive.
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

// The node is held here only by a local pointer, so after the return it lives through the object
// made for it. The sheet is given by the pointer, which makes a name in the address redundant.
ComPtr<IDispatch> RangeFace(ExcelServer& server, const std::shared_ptr<SheetNode>& sheet,
                            model::Address address) {
  address.Sheet.clear();
  auto node = std::make_shared<RangeNode>(sheet, std::move(address));
  return node->Face(server);
}

// Turns the one or two arguments of a Range call into an address on this sheet. The first is
// required, the second optional, and out is written only on success.
HRESULT ResolveRange(SheetNode& sheet, const OleVariant& cell1, const OleVariant& cell2,
                     model::Address& out) {
  auto one = [&](const OleVariant& arg, model::Address& a) -> bool {
    OleVariant v = arg.Deref();
    if (v.VType() == VT_DISPATCH) {
      ObjectCore* core = CoreOf(v.AsDispatch());
      auto r = core ? std::dynamic_pointer_cast<RangeNode>(core->NodePtr()) : nullptr;
      // A range of another sheet is refused, since the result carries no sheet of its own.
      if (!r || r->Sheet.get() != &sheet) return false;
      a = model::Address{{}, {AreaOfArg(*r)}};
      return true;
    }
    if (v.VType() != VT_BSTR) return false;
    model::A1Result parsed = model::ParseA1(v.AsBstr(), sheet.Cells.Limits());
    if (!parsed) return false;
    // A sheet prefix is accepted only when it names this sheet; an address without one passes.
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
    // Two arguments give the smallest box around both: B2:C3 and A5 span rows 2 to 5 and columns 1
    // to 3, so A2:C5.
    model::Area box = model::BoundingArea(model::BoundingArea(first.Areas.front(), first.Areas.back()),
                                          model::BoundingArea(second.Areas.front(), second.Areas.back()));
    first.Areas = {box};
  }
  first.Sheet.clear();
  out = std::move(first);
  return S_OK;
}

} // namespace officecomp::office::excel::server
