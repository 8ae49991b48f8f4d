// The application's collections of the Excel double: Workbooks with Add, Open and Close, and the lesser
// collections that only keep their values.
#include "Events.h"
#include "Nodes.h"
#include "Workbook.h"

namespace officecomp::office::excel::server {

namespace {

// Keeps no list of its own: each member works on the application node's Workbooks, and opening,
// adding and closing go through AddBook, OpenBook and CloseBook. Members not handled here fall
// back to ObjectCore.
class WorkbooksObject : public RowsOf_Workbooks {
public:
  using RowsOf_Workbooks::RowsOf_Workbooks;

protected:
  // Taken from the server, since this object's own node is a WorkbooksNode, which holds no books.
  AppNode& App() const { return Server().App(); }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Count)) {
      result = OleVariant(static_cast<std::int32_t>(App().Workbooks.size()));
      return S_OK;
    }
    if (m.Is(Id::Item) || m.Is(Id::_Default)) {
      // Built in the order of the book list, so the position ItemIndex finds among the names is
      // also the book's position in that list.
      std::vector<std::u16string> names;
      for (const auto& b : App().Workbooks)
        names.push_back(b->Name);
      auto i = ItemIndex(args[0], names);
      if (!i) return Fail(DISP_E_BADINDEX, "Subscript out of range");
      result = OleVariant(App().Workbooks[*i]->Face(Server()));
      return S_OK;
    }
    return ObjectCore::DoGet(m, args, result);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Add)) {
      // Add(Template): a template kind (xlWBATWorksheet, xlWBATChart) or nothing.
      std::int32_t kind = 0;
      // An omitted argument and an Empty value both mean no template and leave kind at 0.
      if (!IsEmptyParam(args[0]) && !args[0].IsEmpty()) {
        OleVariant k;
        // AsI4 is read only after the conversion has succeeded. A template given as a file name
        // does not convert and is refused like an unknown number.
        if (FAILED(VariantChangeType(k, args[0], VT_I4)) || (k.AsI4() != -4167 && k.AsI4() != -4109))
          return Fail(XL_E_OBJECTDEFINED, "Add method of Workbooks class failed");
        kind = k.AsI4();
      }
      result = OleVariant(AddBook(Server(), true, kind)->Face(Server()));
      return S_OK;
    }
    if (m.Is(Id::Open)) {
      // Open(Filename, UpdateLinks, ReadOnly, Format, Password, ...): Excel takes thirteen to fifteen
      // arguments; left-out ones arrive as EmptyParam.
      std::shared_ptr<WorkbookNode> book;
      // A left-out password and an empty one reach OpenBook alike, as an empty string.
      const std::u16string password =
          IsEmptyParam(args[4]) || args[4].IsEmpty() ? std::u16string() : args[4].ToWideString();
      HRESULT hr = OpenBook(Server(), args[0].ToWideString(), book, &password);
      // Must come before any use of book, which is still null if OpenBook failed without setting
      // it.
      if (FAILED(hr)) return hr;
      // Open(Filename, UpdateLinks, ReadOnly, ...): a read-only opening shows in ReadOnly.
      if (!IsEmptyParam(args[2]) && !args[2].IsEmpty() && args[2].ToBool())
        book->Value(Row(id::_Workbook::ReadOnly)) = OleVariant(true);
      result = OleVariant(book->Face(Server()));
      return S_OK;
    }
    if (m.Is(Id::Close)) {
      // Loops over a copy, because closing a book may change the application's list during the
      // loop; the copy also keeps each node alive until the end.
      std::vector<std::shared_ptr<WorkbookNode>> books = App().Workbooks;
      for (const auto& b : books)
        if (CloseBook(Server(), b, true)) break;
      return S_OK;
    }
    return ObjectCore::DoMethod(m, args, result);
  }
};

// Supplies only the name and the face; the books themselves belong to the AppNode.
class WorkbooksNode : public Node {
public:
  WorkbooksNode() : Node("Workbooks", u"Workbooks") {}

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override { return NewFace<WorkbooksObject>(*this, server); }
};

} // namespace

// Called by AppNode::Collection when a kind is first asked for; that caller sets Parent
// afterwards. Kinds are compared exactly, case included.
std::shared_ptr<Node> MakeAppCollection(const std::string& kind) {
  const std::u16string name = StringToWide(kind);
  if (kind == "Workbooks") return std::make_shared<WorkbooksNode>();
  if (kind == "Windows") return MakeWindowsCollection();
  // From here on the collections differ only in their interface rows, having no behaviour of their
  // own in this file.
  if (kind == "Names") return std::make_shared<PlainNode<RowsOf_Names>>(kind, name);
  if (kind == "AddIns") return std::make_shared<PlainNode<RowsOf_AddIns>>(kind, name);
  if (kind == "Dialogs") return std::make_shared<PlainNode<RowsOf_Dialogs>>(kind, name);
  if (kind == "RecentFiles") return std::make_shared<PlainNode<RowsOf_RecentFiles>>(kind, name);
  if (kind == "ODBCErrors") return std::make_shared<PlainNode<RowsOf_ODBCErrors>>(kind, name);
  if (kind == "OLEDBErrors") return std::make_shared<PlainNode<RowsOf_OLEDBErrors>>(kind, name);
  if (kind == "CommandBars") return std::make_shared<PlainNode<RowsOf_CommandBars>>(kind, name);
  if (kind == "COMAddIns") return std::make_shared<PlainNode<RowsOf_COMAddIns>>(kind, name);
  // During a client's call, ObjectCore::Call catches this and returns a failure code.
  throw EExcelDoubleError("the Excel double has no collection " + kind);
}

} // namespace officecomp::office::excel::server
