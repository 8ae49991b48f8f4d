// Workbooks, sheets, windows and hyperlinks of the Excel double: their nodes, their server objects and
// the operations Excel performs on them (with the events it raises).
#include "Workbook.h"

#include <cstdio>
#include <filesystem>

#include "Events.h"
#include "officecomp/office/excel/model/SheetName.h"
#include "officecomp/office/excel/model/WorkbookFile.h"

namespace officecomp::office::excel::server {

namespace {

// Simulates Excel's workbooks, sheets, windows and hyperlinks for automation clients. The state
// lives in a tree of nodes, owned from the top down and linked upwards through Parent; server
// objects made by MakeFace turn property and method calls into reads and changes of that tree.
// Larger changes go through shared operations such as OpenBook, SaveBook and AddSheetTo, which
// also raise events. Cancellable events come before the change they announce, while Open, NewSheet
// and the activation events come after the nodes hold the new state. Sinks can call back into the
// tree at those points, so the order of steps matters.
constexpr std::int32_t xlChart = -4109;     // also xlWBATChart
constexpr std::int32_t xlWorksheet = -4167; // also xlWBATWorksheet

// A missing or disconnected node gives an empty dispatch pointer instead of an error, so a client
// asking for the active sheet of a dead book gets nothing back.
ComPtr<IDispatch> FaceOrNull(ExcelServer& server, const std::shared_ptr<Node>& node) {
  return node && node->IsConnected() ? node->Face(server) : ComPtr<IDispatch>();
}

// Returns null both for an omitted argument and for one that is no sheet, so a caller that must
// tell them apart has to test separately whether the argument was given, as Add of SheetsObject
// does.
std::shared_ptr<SheetNode> SheetOfArg(const OleVariant& v) {
  if (IsEmptyParam(v) || v.IsEmpty()) return nullptr;
  OleVariant d = v.Deref();
  if (d.VType() != VT_DISPATCH) return nullptr;
  ObjectCore* core = CoreOf(d.AsDispatch());
  if (!core) return nullptr;
  return std::dynamic_pointer_cast<SheetNode>(core->NodePtr());
}

// A collection object: Count, Item and _Default by number or name over the nodes Items() lists.
template <class Rows> class CollectionObject : public Rows {
public:
  using Rows::Rows;
  using Id = typename Rows::Id;

protected:
  // The order of this list is the numbering clients see: its first node is item 1, and its length
  // is Count.
  virtual std::vector<std::shared_ptr<Node>> Items() const = 0;

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Count)) {
      result = OleVariant(static_cast<std::int32_t>(Items().size()));
      return S_OK;
    }
    // Without an index there is nothing to look up, so the call goes on to the inherited handling.
    if ((m.Is(Id::Item) || m.Is(Id::_Default)) && !args.empty()) {
      auto items = Items();
      // Built from the same snapshot and in the same order as items, so the position ItemIndex
      // finds is valid for both.
      std::vector<std::u16string> names;
      for (const auto& n : items)
        names.push_back(n->Name);
      auto i = ItemIndex(args[0], names);
      if (!i) return ObjectCore::Fail(DISP_E_BADINDEX, "Subscript out of range");
      result = OleVariant(items[*i]->Face(this->Server()));
      return S_OK;
    }
    return Rows::DoGet(m, args, result);
  }
};

// ---- Workbook ------------------------------------------------------------------------------------------

class WorkbookObject : public RowsOf__Workbook {
public:
  WorkbookObject(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node)
      : RowsOf__Workbook(std::move(server), std::move(node)) {
    // Adds the connection point through which clients attach workbook event sinks.
    AddEvents(DIID_WorkbookEvents, "WorkbookEvents");
  }

protected:
  // The cast is unchecked. It holds because WorkbookNode::MakeFace creates this object for its own
  // node.
  WorkbookNode& Book() const { return static_cast<WorkbookNode&>(GetNode()); }
  std::shared_ptr<WorkbookNode> BookPtr() const { return std::static_pointer_cast<WorkbookNode>(NodePtr()); }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    WorkbookNode& b = Book();
    if (m.Is(Id::Name)) {
      result = OleVariant(b.Name);
    } else if (m.Is(Id::FullName)) {
      // A book that was never saved has an empty FullName. It then reports its plain name here,
      // such as Book1, and an empty Path.
      result = OleVariant(b.FullName.empty() ? b.Name : b.FullName);
    } else if (m.Is(Id::Path)) {
      result = OleVariant(b.FullName.empty() ? WideString()
                                             : std::filesystem::path(b.FullName).parent_path().u16string());
    } else if (m.Is(Id::Saved)) {
      result = OleVariant(b.Saved);
    } else if (m.Is(Id::Worksheets) || m.Is(Id::Charts) || m.Is(Id::Sheets) || m.Is(Id::Windows) ||
               m.Is(Id::Names)) {
      // The member's own name is the collection key, so WorkbookNode::Collection and SheetsOf must
      // understand exactly these names.
      result = OleVariant(b.Collection(std::string(m.NameUtf8))->Face(Server()));
    } else if (m.Is(Id::ActiveSheet)) {
      result = OleVariant(FaceOrNull(Server(), b.ActiveSheet.lock()));
    } else if (m.Is(Id::ActiveChart)) {
      // Only a chart sheet counts as the active chart; with a worksheet active the result is an
      // empty object.
      auto s = b.ActiveSheet.lock();
      result = OleVariant(s && s->IsChart ? FaceOrNull(Server(), s) : ComPtr<IDispatch>());
    } else {
      return ObjectCore::DoGet(m, args, result);
    }
    return S_OK;
  }

  HRESULT DoPut(const MemberInfo& m, std::span<const OleVariant> args, const OleVariant& value) override {
    if (m.Is(Id::Saved)) {
      Book().Saved = value.ToBool();
      return S_OK;
    }
    return ObjectCore::DoPut(m, args, value);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    ExcelServer& s = Server();
    WorkbookNode& b = Book();
    // An argument is missing if the list is too short, if it holds the marker for an omitted
    // parameter, or if it is empty.
    auto given = [&](std::size_t i) {
      return i < args.size() && !IsEmptyParam(args[i]) && !args[i].IsEmpty();
    };
    if (m.Is(Id::Activate)) {
      ActivateBookNode(s, b);
    } else if (m.Is(Id::Close)) {
      // Close(SaveChanges, Filename, RouteWorkbook)
      if (given(0) && args[0].ToBool()) {
        // The Filename argument wins over the book's own file. A never-saved book closed without
        // one has neither, so the call fails and the book stays open.
        std::u16string file = given(1) ? args[1].ToWideString() : b.FullName;
        if (file.empty()) return Fail(XL_E_OBJECTDEFINED, "Close method of Workbook class failed");
        // Saving comes before closing, so when the file cannot be written the book is still open
        // with its changes.
        HRESULT hr = SaveBook(s, b, file, false);
        if (FAILED(hr)) return hr;
      }
      // The answer of CloseBook is not used: when a sink cancels, the book stays open and the
      // client still gets S_OK.
      CloseBook(s, BookPtr(), true);
    } else if (m.Is(Id::Save)) {
      // A cancel from a sink is not an error: nothing is written and the method still succeeds.
      if (RaiseBeforeSave(s, b, false)) return S_OK;
      std::u16string file = b.FullName;
      if (file.empty()) {
        // A book without a file goes to the application's default folder under its own name, so
        // Book1 is written as Book1.xlsx there.
        const MemberInfo& dir = Row(id::_Application::DefaultFilePath);
        file = (std::filesystem::path(s.App().Value(dir).ToWideString()) / (b.Name + u".xlsx")).u16string();
      }
      return SaveBook(s, b, file, false);
    } else if (m.Is(Id::SaveAs)) {
      if (!given(0)) return Fail(XL_E_OBJECTDEFINED, "SaveAs method of Workbook class failed");
      if (RaiseBeforeSave(s, b, false)) return S_OK;
      // With copy false the book takes over the new file name and counts as saved.
      return SaveBook(s, b, args[0].ToWideString(), false);
    } else if (m.Is(Id::SaveCopyAs)) {
      if (!given(0)) return Fail(XL_E_OBJECTDEFINED, "SaveCopyAs method of Workbook class failed");
      // With copy true the book keeps its name, its file and its Saved state, and no before-save
      // event is raised.
      return SaveBook(s, b, args[0].ToWideString(), true);
    } else if (m.Is(Id::PrintOut) || m.Is(Id::_PrintOut)) {
      // Nothing is printed here, so the cancel answer makes no difference and is dropped.
      RaiseBeforePrint(s, b);
    } else if (m.Is(Id::NewWindow)) {
      // MakeBook gives each book a Window1, so the first extra window becomes Window2.
      auto w = std::make_shared<WindowNode>(u"Window" + StringToWide(std::to_string(b.Windows.size() + 1)));
      w->Parent = BookPtr();
      b.Windows.push_back(w);
      result = OleVariant(w->Face(s));
    } else {
      return ObjectCore::DoMethod(m, args, result);
    }
    return S_OK;
  }
};

// ---- Sheets collections ---------------------------------------------------------------------------------

class SheetsObject : public CollectionObject<RowsOf_Sheets> {
public:
  using CollectionObject::CollectionObject;

protected:
  std::shared_ptr<WorkbookNode> Book() const { return OwnerOf<WorkbookNode>(GetNode()); }
  std::vector<std::shared_ptr<Node>> Items() const override {
    // One class serves three collections: the node's name, Sheets, Worksheets or Charts, selects
    // which sheets are listed.
    auto sheets = Book()->SheetsOf(WideToString(GetNode().Name));
    return {sheets.begin(), sheets.end()};
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Add)) {
      // Add(Before, After, Count, Type)
      auto book = Book();
      const std::string which = WideToString(GetNode().Name);
      // Reads the arguments without a length check, unlike its namesake in WorkbookObject, so the
      // caller must supply all four, with markers for omitted ones.
      auto given = [&](std::size_t i) { return !IsEmptyParam(args[i]) && !args[i].IsEmpty(); };
      // The Charts collection makes chart sheets whatever Type says; the other two look at Type.
      bool chart = which == "Charts" || (given(3) && args[3].ToInt32() == xlChart);
      if (which == "Worksheets" && chart)
        return Fail(XL_E_OBJECTDEFINED, "Add method of Sheets class failed");
      auto before = SheetOfArg(args[0]);
      auto after = SheetOfArg(args[1]);
      // An argument that was given but is no sheet, or a sheet of another workbook, refuses the
      // whole call before anything is added.
      if ((given(0) && !before) || (given(1) && !after) || (before && before->Book() != book) ||
          (after && after->Book() != book))
        return Fail(XL_E_OBJECTDEFINED, "Add method of Sheets class failed");
      const std::int32_t count = given(2) ? args[2].ToInt32() : 1;
      // Besides refusing a senseless count, this makes sure the loop runs at least once, so added
      // is set when it is used below.
      if (count < 1) return Fail(XL_E_OBJECTDEFINED, "Add method of Sheets class failed");
      std::shared_ptr<SheetNode> added;
      // With Count 3 and Before set to Sheet1, in a book whose next number is 4, the order becomes
      // Sheet6, Sheet5, Sheet4, Sheet1. With After, only the first sheet uses it and the rest go
      // before that one. The sheet added last is returned.
      for (std::int32_t i = 0; i < count; ++i) {
        // Each further sheet goes before the one just added, as Excel stacks them.
        added = AddSheetTo(Server(), *book, chart, added ? added.get() : before.get(),
                           added ? nullptr : after.get());
      }
      result = OleVariant(added->Face(Server()));
      return S_OK;
    }
    return CollectionObject::DoMethod(m, args, result);
  }
};

// ---- Windows -------------------------------------------------------------------------------------------

class WindowsObject : public CollectionObject<RowsOf_Windows> {
public:
  using CollectionObject::CollectionObject;

protected:
  // Serves two kinds of owner. Under a workbook it lists that book's windows; under anything else
  // it lists the windows of all open books, book by book.
  std::vector<std::shared_ptr<Node>> Items() const override {
    std::vector<std::shared_ptr<Node>> out;
    auto owner = GetNode().Parent.lock();
    if (auto book = std::dynamic_pointer_cast<WorkbookNode>(owner)) {
      out.assign(book->Windows.begin(), book->Windows.end());
    } else {
      for (const auto& b : Server().App().Workbooks)
        out.insert(out.end(), b->Windows.begin(), b->Windows.end());
    }
    return out;
  }
};

class WindowObject : public RowsOf_Window {
public:
  using RowsOf_Window::RowsOf_Window;

protected:
  WindowNode& Win() const { return static_cast<WindowNode&>(GetNode()); }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    auto book = Win().Book();
    // Until a caption has been stored for the window, it shows the workbook's current name and so
    // follows a save under another name.
    if (m.Is(Id::Caption) && !GetNode().HasValue(m.DispId)) {
      result = OleVariant(book->Name);
    } else if (m.Is(Id::Index)) {
      // Counts from 1 and finds the window by identity, not by name.
      std::int32_t i = 1;
      for (const auto& w : book->Windows) {
        if (w.get() == &Win()) break;
        ++i;
      }
      result = OleVariant(i);
    } else if (m.Is(Id::ActiveSheet)) {
      result = OleVariant(FaceOrNull(Server(), book->ActiveSheet.lock()));
    } else if (m.Is(Id::ActiveChart)) {
      auto s = book->ActiveSheet.lock();
      result = OleVariant(s && s->IsChart ? FaceOrNull(Server(), s) : ComPtr<IDispatch>());
    } else if (m.Is(Id::ActiveCell)) {
      auto s = book->ActiveSheet.lock();
      // A chart sheet has no cells, so there is no active cell to give.
      if (!s || s->IsChart) {
        result = OleVariant(ComPtr<IDispatch>());
      } else {
        // No selection is consulted: the result is the default Area of the active sheet on each
        // call.
        result = OleVariant(RangeFace(Server(), s, model::Address{{}, {model::Area{}}}));
      }
    } else {
      return ObjectCore::DoGet(m, args, result);
    }
    return S_OK;
  }

  HRESULT DoPut(const MemberInfo& m, std::span<const OleVariant> args, const OleVariant& value) override {
    if (m.Is(Id::WindowState)) {
      const std::int32_t v = value.ToInt32();
      // Only these three values are accepted; any other is refused before it can be stored.
      if (v != -4143 && v != -4137 && v != -4140) return RefusePut(m);
    }
    return ObjectCore::DoPut(m, args, value);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Activate)) {
      ActivateWindowNode(Server(), Win());
      return S_OK;
    }
    if (m.Is(Id::Close)) {
      auto book = Win().Book();
      // Closing one of several windows leaves the book open and raises no before-close event.
      if (book->Windows.size() > 1) {
        std::erase_if(book->Windows, [&](const std::shared_ptr<WindowNode>& w) { return w.get() == &Win(); });
        Win().Kill();
        result = OleVariant(true);
        return S_OK;
      }
      // The last window takes the workbook with it. CloseBook returns true when a sink cancelled,
      // so the answer is turned round: true to the client means closed.
      result = OleVariant(!CloseBook(Server(), book, true));
      return S_OK;
    }
    return ObjectCore::DoMethod(m, args, result);
  }
};

// ---- Worksheets and chart sheets -------------------------------------------------------------------------

template <class Rows> class SheetObject : public Rows {
public:
  using Rows::Rows;
  using Id = typename Rows::Id;

protected:
  SheetNode& Sheet() const { return static_cast<SheetNode&>(this->GetNode()); }
  std::shared_ptr<SheetNode> SheetPtr() const { return std::static_pointer_cast<SheetNode>(this->NodePtr()); }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    SheetNode& s = Sheet();
    if (m.Is(Id::Name)) {
      result = OleVariant(s.Name);
    } else if (m.Is(Id::Index)) {
      // Counts over all sheets of the book, charts included: a worksheet that follows one
      // worksheet and one chart has index 3.
      std::int32_t i = 1;
      for (const auto& other : s.Book()->Sheets) {
        if (other.get() == &s) break;
        ++i;
      }
      result = OleVariant(i);
    } else {
      return Rows::DoGet(m, args, result);
    }
    return S_OK;
  }

  HRESULT DoPut(const MemberInfo& m, std::span<const OleVariant> args, const OleVariant& value) override {
    // A new name is not simply stored, because it must first pass the validity and duplicate
    // checks of RenameSheet.
    if (m.Is(Id::Name)) return RenameSheet(Sheet(), value.ToWideString());
    return Rows::DoPut(m, args, value);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    // Select does the same as Activate: it makes this the one active sheet.
    if (m.Is(Id::Activate) || m.Is(Id::Select)) {
      ActivateSheetNode(this->Server(), Sheet());
      return S_OK;
    }
    if (m.Is(Id::Delete)) return DeleteSheet(this->Server(), Sheet());
    if (m.Is(Id::PrintOut) || m.Is(Id::_PrintOut)) {
      RaiseBeforePrint(this->Server(), *Sheet().Book());
      return S_OK;
    }
    return Rows::DoMethod(m, args, result);
  }
};

class WorksheetObject : public SheetObject<RowsOf__Worksheet> {
public:
  WorksheetObject(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node)
      : SheetObject(std::move(server), std::move(node)) {
    // Adds the connection point for the sheet's own events, besides those raised at the workbook
    // and the application.
    AddEvents(DIID_DocEvents, "DocEvents");
  }

protected:
  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    SheetNode& s = Sheet();
    if (m.Is(Id::Range)) {
      model::Address a;
      // Both corner arguments are read without a length check, so the caller must supply the
      // second one even when it was omitted. A failure code goes back to the client unchanged.
      HRESULT hr = ResolveRange(s, args[0], args[1], a);
      if (FAILED(hr)) return hr;
      result = OleVariant(RangeFace(Server(), SheetPtr(), std::move(a)));
    } else if (m.Is(Id::Cells) || m.Is(Id::Rows) || m.Is(Id::Columns)) {
      // Cells, Rows and Columns all give one range over the whole sheet. Its size comes from the
      // cell store's limits, which follow the grid chosen for the book's Excel version.
      result = OleVariant(
          RangeFace(Server(), SheetPtr(), model::Address{{}, {model::WholeSheet(s.Cells.Limits())}}));
    } else if (m.Is(Id::UsedRange)) {
      result = OleVariant(RangeFace(Server(), SheetPtr(), model::Address{{}, {s.Cells.UsedRange()}}));
    } else if (m.Is(Id::Hyperlinks)) {
      result = OleVariant(s.HyperlinksCollection()->Face(Server()));
    } else if (m.Is(Id::CodeName) && !s.HasValue(m.DispId)) {
      // Follows the sheet's name until a code name has been stored, for example by loading a file
      // that has one.
      result = OleVariant(s.Name);
    } else {
      return SheetObject::DoGet(m, args, result);
    }
    return S_OK;
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Calculate)) {
      // Nothing is recalculated here; the call only raises the events.
      SheetChain(Server(), Sheet(), u"Calculate", u"SheetCalculate", u"SheetCalculate", {});
      return S_OK;
    }
    if (m.Is(Id::SaveAs)) {
      // Saves the whole workbook, not just this sheet, and like the workbook's own SaveAs returns
      // S_OK when a sink cancels.
      if (RaiseBeforeSave(Server(), *Sheet().Book(), false)) return S_OK;
      return SaveBook(Server(), *Sheet().Book(), args[0].ToWideString(), false);
    }
    return SheetObject::DoMethod(m, args, result);
  }
};

class ChartObject : public SheetObject<RowsOf__Chart> {
public:
  ChartObject(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node)
      : SheetObject(std::move(server), std::move(node)) {
    AddEvents(DIID_ChartEvents, "ChartEvents");
  }

protected:
  // The 3-D view settings take what Excel takes.
  HRESULT DoPut(const MemberInfo& m, std::span<const OleVariant> args, const OleVariant& value) override {
    // Both ends of a range are allowed: Elevation takes 90 and refuses 91.
    struct Limit {
      Id Member;
      std::int32_t Low, High;
    };
    static constexpr Limit Limits[] = {{Id::DepthPercent, 20, 2000},
                                       {Id::Elevation, -90, 90},
                                       {Id::GapDepth, 0, 500},
                                       {Id::HeightPercent, 5, 500},
                                       {Id::Perspective, 0, 100}};
    for (const Limit& l : Limits) {
      if (!m.Is(l.Member)) continue;
      OleVariant n;
      // The value is converted to an integer only for the test, and one that cannot be converted
      // is refused as well.
      if (FAILED(VariantChangeType(n, value.Deref(), VT_I4)) || n.AsI4() < l.Low || n.AsI4() > l.High)
        return RefusePut(m);
    }
    // Passes on the value as the client gave it, not the converted integer.
    return SheetObject::DoPut(m, args, value);
  }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    // As for worksheets, the sheet's name serves until a code name has been stored.
    if (m.Is(Id::CodeName) && !Sheet().HasValue(m.DispId)) {
      result = OleVariant(Sheet().Name);
      return S_OK;
    }
    return SheetObject::DoGet(m, args, result);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Export)) {
      // Export(Filename, FilterName, Interactive): the picture of a chart with no data.
      const std::filesystem::path path(args[0].ToWideString());
      // An omitted filter is passed on as an empty string, which leaves the choice of format to
      // WriteChartPicture.
      const bool filter = !IsEmptyParam(args[1]) && !args[1].IsEmpty();
      if (path.empty() || !WriteChartPicture(path, filter ? args[1].ToString() : std::string()))
        return Fail(XL_E_OBJECTDEFINED, "Export method of Chart class failed");
      result = OleVariant(true);
      return S_OK;
    }
    if (m.Is(Id::Location)) {
      // Nothing is moved: the client gets this same chart sheet back.
      result = OleVariant(Sheet().Face(Server()));
      return S_OK;
    }
    if (m.Is(Id::GetChartElement)) {
      // The first two arguments are the point asked about; the outputs start at the third. Each
      // one passed as a reference to a 32-bit integer is set to 0, and other types are left alone.
      for (std::size_t i = 2; i < args.size(); ++i)
        if (args[i].VType() == (VT_I4 | VT_BYREF)) *static_cast<std::int32_t*>(args[i].RefPtr()) = 0;
      return S_OK;
    }
    return SheetObject::DoMethod(m, args, result);
  }
};

// ---- Hyperlinks ----------------------------------------------------------------------------------------

class HyperlinksObject : public CollectionObject<RowsOf_Hyperlinks> {
public:
  using CollectionObject::CollectionObject;

protected:
  std::shared_ptr<SheetNode> Sheet() const { return OwnerOf<SheetNode>(GetNode()); }
  std::vector<std::shared_ptr<Node>> Items() const override {
    auto s = Sheet();
    return {s->Hyperlinks.begin(), s->Hyperlinks.end()};
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    auto sheet = Sheet();
    if (m.Is(Id::Add)) {
      // Add(Anchor, Address, SubAddress, ScreenTip, TextToDisplay)
      std::u16string range = u"A1";
      // Only a range object of this double sets the place of the link. With any other anchor it
      // stays at A1.
      if (ObjectCore* anchor =
              CoreOf(args[0].Deref().VType() == VT_DISPATCH ? args[0].Deref().AsDispatch() : nullptr)) {
        // The place is kept as address text and parsed again each time the link's Range is read.
        if (auto r = std::dynamic_pointer_cast<RangeNode>(anchor->NodePtr())) range = r->Name;
      }
      auto h = std::make_shared<HyperlinkNode>(u"Hyperlink" +
                                               StringToWide(std::to_string(sheet->Hyperlinks.size() + 1)));
      // The parent must be set before the link is used: its sheet is found through it.
      h->Parent = sheet;
      h->Address = args[1].ToWideString();
      h->Range = range;
      sheet->Hyperlinks.push_back(h);
      result = OleVariant(h->Face(Server()));
      return S_OK;
    }
    if (m.Is(Id::Delete)) {
      // Killed before the list is cleared, because clearing drops the sheet's references and
      // clients may still hold objects for these nodes.
      for (auto& h : sheet->Hyperlinks)
        h->Kill();
      sheet->Hyperlinks.clear();
      return S_OK;
    }
    return CollectionObject::DoMethod(m, args, result);
  }
};

class HyperlinkObject : public RowsOf_Hyperlink {
public:
  using RowsOf_Hyperlink::RowsOf_Hyperlink;

protected:
  HyperlinkNode& Link() const { return static_cast<HyperlinkNode&>(GetNode()); }
  std::shared_ptr<SheetNode> Sheet() const { return OwnerOf<SheetNode>(GetNode()); }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    // Name and Address both report the link's address, so a change of Address shows in both.
    if (m.Is(Id::Name) || m.Is(Id::Address)) {
      result = OleVariant(Link().Address);
    } else if (m.Is(Id::Range)) {
      // Text that does not parse as an A1 address gives an empty object instead of an error.
      model::A1Result a = model::ParseA1(Link().Range);
      result = OleVariant(a ? RangeFace(Server(), Sheet(), a.Value) : ComPtr<IDispatch>());
    } else {
      return ObjectCore::DoGet(m, args, result);
    }
    return S_OK;
  }

  HRESULT DoPut(const MemberInfo& m, std::span<const OleVariant> args, const OleVariant& value) override {
    if (m.Is(Id::Address)) {
      Link().Address = value.ToWideString();
      return S_OK;
    }
    return ObjectCore::DoPut(m, args, value);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Follow)) {
      auto sheet = Sheet();
      // Nothing is opened: following a link only raises the events, with the link itself as their
      // argument.
      SheetChain(Server(), *sheet, u"FollowHyperlink", u"SheetFollowHyperlink", u"SheetFollowHyperlink",
                 {OleVariant(GetNode().Face(Server()))});
      return S_OK;
    }
    if (m.Is(Id::Delete)) {
      auto sheet = Sheet();
      // Removed by identity, so another link with the same address stays.
      std::erase_if(sheet->Hyperlinks,
                    [&](const std::shared_ptr<HyperlinkNode>& h) { return h.get() == &Link(); });
      Link().Kill();
      return S_OK;
    }
    return ObjectCore::DoMethod(m, args, result);
  }
};

} // namespace

// ---- Nodes ---------------------------------------------------------------------------------------------

ComPtr<IDispatch> WorkbookNode::MakeFace(ExcelServer& server) {
  return NewFace<WorkbookObject>(*this, server);
}

// Disconnects the book and everything below it, so that objects still held by clients no longer
// count as connected. Sheets pass this on to their hyperlinks, and only collections that were
// asked for exist to be killed.
void WorkbookNode::Kill() {
  Node::Kill();
  for (auto& s : Sheets)
    s->Kill();
  for (auto& w : Windows)
    w->Kill();
  for (auto& [k, c] : FCollections)
    c->Kill();
}

namespace {
class BookWindowsNode : public Node {
public:
  BookWindowsNode() : Node("Windows", u"Windows") {}

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override { return NewFace<WindowsObject>(*this, server); }
};
// One node type for the Sheets, Worksheets and Charts collections. The name given here is what
// SheetsObject later uses to choose the sheets.
class SheetsNode : public Node {
public:
  explicit SheetsNode(std::u16string which) : Node("Sheets", std::move(which)) {}

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override { return NewFace<SheetsObject>(*this, server); }
};
class HyperlinksNode : public Node {
public:
  HyperlinksNode() : Node("Hyperlinks", u"Hyperlinks") {}

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override {
    return NewFace<HyperlinksObject>(*this, server);
  }
};
} // namespace

// The new node has no parent yet. WindowsObject decides by the parent whether it lists one book's
// windows or those of all books.
std::shared_ptr<Node> MakeWindowsCollection() {
  return std::make_shared<BookWindowsNode>();
}

// Creates the collection on first request and keeps it, so later requests for the same name get
// the same node.
std::shared_ptr<Node> WorkbookNode::Collection(const std::string& which) {
  auto& slot = FCollections[which];
  if (!slot) {
    if (which == "Windows")
      slot = std::make_shared<BookWindowsNode>();
    else if (which == "Names")
      slot = std::make_shared<PlainNode<RowsOf_Names>>("Names", u"Names");
    else
      slot = std::make_shared<SheetsNode>(StringToWide(which));
    // Without a parent, SheetsObject could not find the book whose sheets it lists.
    slot->Parent = std::static_pointer_cast<WorkbookNode>(shared_from_this());
  }
  return slot;
}

// Keeps the book's sheet order. Sheets selects all, Charts the chart sheets, and any other name
// the worksheets.
std::vector<std::shared_ptr<SheetNode>> WorkbookNode::SheetsOf(const std::string& which) const {
  std::vector<std::shared_ptr<SheetNode>> out;
  for (const auto& s : Sheets) {
    // The second test compares two truths: for Charts a sheet passes when IsChart is true, for
    // Worksheets when it is false.
    if (which == "Sheets" || (which == "Charts") == s->IsChart) out.push_back(s);
  }
  return out;
}

// Compares by the rules of SameSheetName, the same ones item lookup uses, and returns null when no
// sheet matches.
std::shared_ptr<SheetNode> WorkbookNode::FindSheet(std::u16string_view name) const {
  for (const auto& s : Sheets)
    if (model::SameSheetName(s->Name, name)) return s;
  return nullptr;
}

ComPtr<IDispatch> SheetNode::MakeFace(ExcelServer& server) {
  return IsChart ? NewFace<ChartObject>(*this, server) : NewFace<WorksheetObject>(*this, server);
}

// The hyperlinks collection exists only if it was asked for, hence the test; the links themselves
// are killed either way.
void SheetNode::Kill() {
  Node::Kill();
  for (auto& h : Hyperlinks)
    h->Kill();
  if (FHyperlinks) FHyperlinks->Kill();
}

std::shared_ptr<WorkbookNode> SheetNode::Book() const {
  return OwnerOf<WorkbookNode>(*this);
}

// Made on first use and then kept. Its parent is this sheet, which HyperlinksObject needs to find
// the links.
std::shared_ptr<Node> SheetNode::HyperlinksCollection() {
  if (!FHyperlinks) {
    FHyperlinks = std::make_shared<HyperlinksNode>();
    FHyperlinks->Parent = shared_from_this();
  }
  return FHyperlinks;
}

ComPtr<IDispatch> WindowNode::MakeFace(ExcelServer& server) {
  return NewFace<WindowObject>(*this, server);
}

ComPtr<IDispatch> HyperlinkNode::MakeFace(ExcelServer& server) {
  return NewFace<HyperlinkObject>(*this, server);
}

// ---- Operations ----------------------------------------------------------------------------------------

std::optional<std::size_t> ItemIndex(const OleVariant& index, const std::vector<std::u16string>& names) {
  // Turns a client's index into a position from 0, or nothing if there is no such item.
  // Dereferenced first, since clients may pass the index by reference.
  OleVariant v = index.Deref();
  // Text is always taken as a name: "2" looks for an item called 2, not for the second one.
  if (v.VType() == VT_BSTR) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (model::SameSheetName(names[i], v.AsBstr())) return i;
    return std::nullopt;
  }
  OleVariant n;
  // Other types are converted to an integer, and one that cannot be converted finds nothing.
  if (FAILED(VariantChangeType(n, v, VT_I4))) return std::nullopt;
  const std::int32_t i = n.AsI4();
  // Clients count from 1: with three names, 3 gives position 2, while 0 and 4 give nothing. The
  // lower bound is tested first so that a negative number is never cast to an unsigned size.
  if (i < 1 || static_cast<std::size_t>(i) > names.size()) return std::nullopt;
  return static_cast<std::size_t>(i - 1);
}

namespace {

// Adds an open book with one window and no sheets, and makes it active without raising events. The
// caller must add the sheets, set the active one and raise whatever events fit.
std::shared_ptr<WorkbookNode> MakeBook(ExcelServer& server, std::u16string name) {
  AppNode& app = server.App();
  auto book = std::make_shared<WorkbookNode>(std::move(name));
  book->Parent = std::static_pointer_cast<AppNode>(app.shared_from_this());
  // Versions before 12 get the small grid. Each sheet of the book takes its limits from here, so
  // this must be set before MakeSheet.
  book->Grid = server.MajorVersion() < 12 ? model::SmallGrid : model::LargeGrid;
  auto window = std::make_shared<WindowNode>(u"Window1");
  window->Parent = book;
  book->Windows.push_back(window);
  book->ActiveWindow = window;
  app.Workbooks.push_back(book);
  app.ActiveWorkbook = book;
  return book;
}

// Inserts the sheet at position at, which must not exceed the number of sheets. It neither
// activates the sheet nor raises events.
std::shared_ptr<SheetNode> MakeSheet(WorkbookNode& book, bool chart, std::u16string name, std::size_t at) {
  auto sheet = std::make_shared<SheetNode>(chart, std::move(name));
  // The cells and the format must use the same grid as the book.
  sheet->Cells = model::CellStore(book.Grid);
  sheet->Format = model::SheetFormat(book.Grid);
  sheet->Parent = std::static_pointer_cast<WorkbookNode>(book.shared_from_this());
  book.Sheets.insert(book.Sheets.begin() + static_cast<std::ptrdiff_t>(at), sheet);
  return sheet;
}

std::u16string Numbered(const char16_t* stem, int n) {
  return stem + StringToWide(std::to_string(n));
}

} // namespace

std::shared_ptr<WorkbookNode> AddBook(ExcelServer& server, bool newWorkbookEvent, std::int32_t templateKind) {
  AppNode& app = server.App();
  // Read from the application's settings at the time of the call, so a client can change how many
  // sheets new books get.
  const int count = app.Value(Row(id::_Application::SheetsInNewWorkbook)).ToInt32();
  // The number goes up with each new book, so closing Book1 does not free its name: the next one
  // is Book2.
  auto book = MakeBook(server, Numbered(u"Book", app.NextBook++));
  if (templateKind == xlChart) {
    MakeSheet(*book, true, Numbered(u"Chart", book->NextChart++), 0);
  } else {
    // A worksheet template gives exactly one sheet; any other kind that is not a chart gives the
    // number from the settings.
    const int sheets = templateKind == xlWorksheet ? 1 : count;
    for (int i = 0; i < sheets; ++i)
      MakeSheet(*book, false, Numbered(u"Sheet", book->NextSheet++), book->Sheets.size());
  }
  // Set directly, so a new book raises no sheet activation event.
  book->ActiveSheet = book->Sheets.front();
  // The event comes last, so sinks find the book complete with its sheets.
  if (newWorkbookEvent && EventsEnabled(server))
    FireOn(server, app, u"NewWorkbook", {OleVariant(book->Face(server))});
  return book;
}

HRESULT OpenBook(ExcelServer& server, const std::u16string& file, std::shared_ptr<WorkbookNode>& out,
                 const std::u16string* password) {
  namespace fs = std::filesystem;
  const fs::path path(file);
  std::error_code ec;
  // Made absolute so that a relative path can be compared with FullName, which is stored as an
  // absolute path.
  const fs::path full = fs::absolute(path, ec);
  for (const auto& b : server.App().Workbooks) {
    if (!b->FullName.empty() && fs::path(b->FullName) == full) {
      // A file that is already open gives the same book again, without reading the file or raising
      // Open.
      out = b;
      return S_OK;
    }
  }
  if (!fs::is_regular_file(path, ec)) {
    return ObjectCore::Fail(XL_E_OBJECTDEFINED, "Sorry, we couldn't find " + WideToString(file) +
                                                    ". Is it possible it was moved, renamed or deleted?");
  }
  model::WorkbookData data;
  // Loading comes before MakeBook, so a file that cannot be read leaves the application with no
  // half-made book.
  try {
    data = model::LoadWorkbookFile(path, server.MajorVersion() < 12 ? model::SmallGrid : model::LargeGrid);
  } catch (const model::EWorkbookFileError&) {
    return ObjectCore::Fail(XL_E_OBJECTDEFINED,
                            "Excel cannot open the file '" + path.filename().string() +
                                "' because the file format or file extension is not valid.");
  }
  // The file's password is never reported, not even in the failure's text.
  bool protectedFile = false;
  if (auto it = data.Properties.find("Password"); it != data.Properties.end()) {
    protectedFile = true;
    if (password && *password != it->second.ToWideString())
      return ObjectCore::Fail(
          XL_E_OBJECTDEFINED,
          "The password you supplied is not correct. Verify that the CAPS LOCK key is off "
          "and be sure to use the correct capitalization.");
  }
  auto book = MakeBook(server, path.filename().u16string());
  if (protectedFile) book->Value(Row(id::_Workbook::HasPassword)) = OleVariant(true);
  book->FullName = full.u16string();
  const InterfaceInfo& wb = Interface("_Workbook");
  // A stored property whose name the interface does not know is skipped.
  for (const auto& [name, value] : data.Properties)
    if (const MemberInfo* m = wb.Find(StringToWide(name))) book->Values[m->DispId] = value;
  for (auto& sd : data.Sheets) {
    const bool chart = sd.Kind == model::SheetKind::Chart;
    auto sheet = MakeSheet(*book, chart, sd.Name, book->Sheets.size());
    // Replaces the empty store from MakeSheet. The file was loaded with the grid for the same
    // version, so the limits agree.
    sheet->Cells = std::move(sd.Cells);
    const InterfaceInfo& si = Interface(chart ? "_Chart" : "_Worksheet");
    for (const auto& [name, value] : sd.Properties)
      if (const MemberInfo* m = si.Find(StringToWide(name))) sheet->Values[m->DispId] = value;
  }
  // Numbering goes on after the loaded sheets: with two worksheets in the file, the next new one
  // is Sheet3. Charts are counted separately.
  book->NextSheet = static_cast<int>(book->SheetsOf("Worksheets").size()) + 1;
  book->NextChart = static_cast<int>(book->SheetsOf("Charts").size()) + 1;
  // A file without sheets leaves the book with no active sheet.
  if (!book->Sheets.empty()) book->ActiveSheet = book->Sheets.front();
  out = book;
  // Raised last, when properties, sheets and counters are all in place for the sinks.
  BookChain(server, *book, u"Open", u"WorkbookOpen", {});
  return S_OK;
}

// Returns true only when a sink cancelled. False means the book is closed, whether by this call or
// earlier; with events false nobody is asked.
bool CloseBook(ExcelServer& server, const std::shared_ptr<WorkbookNode>& book, bool events) {
  if (!book->Alive) return false;
  if (events && RaiseBeforeClose(server, book)) return true;
  AppNode& app = server.App();
  std::erase(app.Workbooks, book);
  // If the active book goes, the last one in the list takes its place, without activation events.
  // With none left, no book is active.
  if (app.ActiveWorkbook.lock() == book) {
    app.ActiveWorkbook.reset();
    if (!app.Workbooks.empty()) app.ActiveWorkbook = app.Workbooks.back();
  }
  book->Kill();
  return false;
}

// Gathers the book into plain data first and writes the file in one step at the end. The book
// itself changes only after a successful write that is not a copy.
HRESULT SaveBook(ExcelServer&, WorkbookNode& book, const std::u16string& file, bool copy) {
  namespace fs = std::filesystem;
  model::WorkbookData data;
  // Copies stored values under their property names. Read-only members, objects and arrays are
  // left out, so they do not reach the file.
  auto scalars = [](const std::map<DISPID, OleVariant>& values, const InterfaceInfo& info,
                    std::map<std::string, OleVariant>& to) {
    for (const auto& [id, value] : values) {
      const MemberInfo* m = info.FindDispId(id);
      if (!m || m->Kind != MemberKind::Property || !m->Writable) continue;
      if (value.VType() == VT_DISPATCH || value.VType() == VT_UNKNOWN || value.IsArray()) continue;
      to[std::string(m->NameUtf8)] = value;
    }
  };
  scalars(book.Values, Interface("_Workbook"), data.Properties);
  for (const auto& s : book.Sheets) {
    model::SheetData sd;
    sd.Name = s->Name;
    sd.Kind = s->IsChart ? model::SheetKind::Chart : model::SheetKind::Worksheet;
    // Chart sheets are written without cells.
    if (!s->IsChart) sd.Cells = s->Cells;
    scalars(s->Values, Interface(s->IsChart ? "_Chart" : "_Worksheet"), sd.Properties);
    // The sheet's name is already in sd.Name, which holds the current one after a rename; a stored
    // Name value must not compete with it.
    sd.Properties.erase("Name");
    data.Sheets.push_back(std::move(sd));
  }
  const fs::path path(file);
  try {
    model::SaveWorkbookFile(path, data);
  } catch (const model::EWorkbookFileError& e) {
    // Returns before the book is touched, so after a failed save it keeps its old name and its
    // unsaved state.
    return ObjectCore::Fail(XL_E_OBJECTDEFINED, std::string("Microsoft Excel cannot access the file '") +
                                                    path.string() + "'. " + e.what());
  }
  // The book now belongs to the new file: Book1 saved as report.xlsx is called report.xlsx from
  // here on.
  if (!copy) {
    std::error_code ec;
    book.FullName = fs::absolute(path, ec).u16string();
    book.Name = path.filename().u16string();
    book.Saved = true;
  }
  return S_OK;
}

bool RaiseBeforeClose(ExcelServer& server, const std::shared_ptr<WorkbookNode>& book) {
  // Sinks write their answer into this variable through a reference. It starts as false, so with
  // no sink, or one that ignores it, the action goes ahead.
  WordBool cancel = WordFalse;
  BookChain(server, *book, u"BeforeClose", u"WorkbookBeforeClose", {CancelRef(cancel)});
  return cancel != WordFalse;
}

bool RaiseBeforeSave(ExcelServer& server, WorkbookNode& book, bool saveAsUI) {
  WordBool cancel = WordFalse;
  // The saveAsUI value reaches the sinks as their first argument, ahead of the cancel reference.
  BookChain(server, book, u"BeforeSave", u"WorkbookBeforeSave", {OleVariant(saveAsUI), CancelRef(cancel)});
  return cancel != WordFalse;
}

bool RaiseBeforePrint(ExcelServer& server, WorkbookNode& book) {
  WordBool cancel = WordFalse;
  BookChain(server, book, u"BeforePrint", u"WorkbookBeforePrint", {CancelRef(cancel)});
  return cancel != WordFalse;
}

std::shared_ptr<SheetNode> AddSheetTo(ExcelServer& server, WorkbookNode& book, bool chart, SheetNode* before,
                                      SheetNode* after) {
  // Gives the number of sheets when the sheet is not in this book; the limit below relies on that.
  auto position = [&](SheetNode* s) {
    std::size_t i = 0;
    while (i < book.Sheets.size() && book.Sheets[i].get() != s)
      ++i;
    return i;
  };
  std::size_t at;
  if (before) {
    at = position(before);
  } else if (after) {
    at = position(after) + 1;
  } else {
    // With neither neighbour given, the new sheet goes before the active one, or first if there is
    // none.
    auto active = book.ActiveSheet.lock();
    at = active ? position(active.get()) : 0;
  }
  // A neighbour from elsewhere would give a position past the end: with three sheets, an unknown
  // after gives 4, which is cut to 3.
  at = std::min(at, book.Sheets.size());
  auto sheet = MakeSheet(
      book, chart, chart ? Numbered(u"Chart", book.NextChart++) : Numbered(u"Sheet", book.NextSheet++), at);
  book.Saved = false;
  // Sinks hear of the new sheet before it is activated, so the previous sheet is still active in
  // this event.
  BookChain(server, book, u"NewSheet", u"WorkbookNewSheet", {OleVariant(sheet->Face(server))});
  ActivateSheetNode(server, *sheet);
  return sheet;
}

HRESULT DeleteSheet(ExcelServer& server, SheetNode& sheet) {
  auto book = sheet.Book();
  // A book must keep at least one sheet. The code below counts on it when it picks the next active
  // sheet.
  if (book->Sheets.size() <= 1)
    return ObjectCore::Fail(XL_E_OBJECTDEFINED, "A workbook must contain at least one visible worksheet.");
  const bool wasActive = book->ActiveSheet.lock().get() == &sheet;
  std::size_t at = 0;
  while (at < book->Sheets.size() && book->Sheets[at].get() != &sheet)
    ++at;
  // Holds the node for the rest of the call: erasing it may drop the last owning reference, while
  // sheet still refers to it.
  auto keep = book->Sheets[at];
  book->Sheets.erase(book->Sheets.begin() + static_cast<std::ptrdiff_t>(at));
  sheet.Kill();
  book->Saved = false;
  if (wasActive) {
    // The sheet that moves into the gap becomes active, or the new last one. Deleting the third of
    // three takes min(2, 1), so the second; deleting the second takes the old third.
    book->ActiveSheet = book->Sheets[std::min(at, book->Sheets.size() - 1)];
    // Only the new sheet gets an event; no Deactivate is raised for the deleted one.
    if (auto next = book->ActiveSheet.lock())
      SheetChain(server, *next, u"Activate", u"SheetActivate", u"SheetActivate", {});
  }
  return S_OK;
}

// Changes the name only after both checks pass, so a refused name leaves the sheet as it was.
HRESULT RenameSheet(SheetNode& sheet, const std::u16string& name) {
  if (model::CheckSheetName(name) != model::SheetNameError::None)
    return ObjectCore::Fail(XL_E_OBJECTDEFINED, "You typed an invalid name for a sheet or chart.");
  auto other = sheet.Book()->FindSheet(name);
  // A match with the sheet itself is allowed, so it can take another spelling that compares equal
  // to its present name.
  if (other && other.get() != &sheet)
    return ObjectCore::Fail(XL_E_OBJECTDEFINED, "That name is already taken. Try a different one.");
  sheet.Name = name;
  sheet.Book()->Saved = false;
  return S_OK;
}

void ActivateSheetNode(ExcelServer& server, SheetNode& sheet) {
  auto book = sheet.Book();
  // The book is activated first, so its events come before those of the sheet.
  ActivateBookNode(server, *book);
  // Read only after the book's events, because a sink may have switched sheets during them.
  auto previous = book->ActiveSheet.lock();
  if (previous.get() == &sheet) return;
  // Stored before the events, so sinks see the new active sheet, and a sink that activates the
  // same sheet again returns early instead of looping.
  book->ActiveSheet = std::static_pointer_cast<SheetNode>(sheet.shared_from_this());
  if (previous && previous->IsConnected())
    SheetChain(server, *previous, u"Deactivate", u"SheetDeactivate", u"SheetDeactivate", {});
  SheetChain(server, sheet, u"Activate", u"SheetActivate", u"SheetActivate", {});
}

// Does nothing for the book that is already active. Otherwise the old book's events come first,
// then the new one's, with the book's event ahead of its window's in each pair.
void ActivateBookNode(ExcelServer& server, WorkbookNode& book) {
  AppNode& app = server.App();
  auto previous = app.ActiveWorkbook.lock();
  if (previous.get() == &book) return;
  app.ActiveWorkbook = std::static_pointer_cast<WorkbookNode>(book.shared_from_this());
  // A previous book that is no longer connected gets no events.
  if (previous && previous->IsConnected()) {
    BookChain(server, *previous, u"Deactivate", u"WorkbookDeactivate", {});
    // The active window is held weakly, so it may be gone; the window event is then left out.
    if (auto w = previous->ActiveWindow.lock())
      BookChain(server, *previous, u"WindowDeactivate", u"WindowDeactivate", {OleVariant(w->Face(server))});
  }
  BookChain(server, book, u"Activate", u"WorkbookActivate", {});
  if (auto w = book.ActiveWindow.lock())
    BookChain(server, book, u"WindowActivate", u"WindowActivate", {OleVariant(w->Face(server))});
}

void ActivateWindowNode(ExcelServer& server, WindowNode& window) {
  auto book = window.Book();
  if (server.App().ActiveWorkbook.lock() != book) {
    // Set before the book is activated, so that WindowActivate names this window. Returning
    // afterwards avoids raising that event twice.
    book->ActiveWindow = std::static_pointer_cast<WindowNode>(window.shared_from_this());
    ActivateBookNode(server, *book);
    return;
  }
  auto previous = book->ActiveWindow.lock();
  if (previous.get() == &window) return;
  // Within the active book only the window changes, so no workbook activation events are raised.
  // The new window is stored first, so sinks see it.
  book->ActiveWindow = std::static_pointer_cast<WindowNode>(window.shared_from_this());
  if (previous && previous->IsConnected())
    BookChain(server, *book, u"WindowDeactivate", u"WindowDeactivate", {OleVariant(previous->Face(server))});
  BookChain(server, *book, u"WindowActivate", u"WindowActivate", {OleVariant(window.Face(server))});
}

void CalculateAll(ExcelServer& server) {
  // Walks copies of both lists, since a sink may open, close, add or delete during the events.
  std::vector<std::shared_ptr<WorkbookNode>> books = server.App().Workbooks;
  for (const auto& b : books) {
    std::vector<std::shared_ptr<SheetNode>> sheets = b->Sheets;
    for (const auto& s : sheets) {
      // Skips sheets that an earlier sink has disconnected, and charts, which get no Calculate
      // event here.
      if (!s->IsConnected() || s->IsChart) continue;
      SheetChain(server, *s, u"Calculate", u"SheetCalculate", u"SheetCalculate", {});
    }
  }
}

} // namespace officecomp::office::excel::server
