// The application object of the Excel double: its collections, value checks, Quit and the few methods
// whose results a test can see.
#include <cmath>
#include <utility>

#include "Nodes.h"
#include "Workbook.h"

namespace officecomp::office::excel::server {

namespace {

// Window states that DoPut accepts for WindowState; the first also decides whether the window's
// position and size may be written.
constexpr std::int32_t xlNormal = -4143;
constexpr std::int32_t xlMaximized = -4137;
constexpr std::int32_t xlMinimized = -4140;

// Answers the members that depend on live state or need a check and leaves the rest to ObjectCore,
// which reads and writes the node's stored values. ObjectCore::Call runs first: it has already
// journalled the call and turned away members newer than the server's version, and it converts an
// exception thrown here into a failure code.
class ApplicationObject : public RowsOf__Application {
public:
  ApplicationObject(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node)
      : RowsOf__Application(std::move(server), std::move(node)) {
    // Fire does nothing until an event interface has been registered, so this must happen before
    // any application event can reach a sink.
    AddEvents(DIID_AppEvents, "AppEvents");
  }

protected:
  // The unchecked cast holds because AppNode::MakeFace creates this object for the AppNode itself.
  AppNode& App() const { return static_cast<AppNode&>(GetNode()); }

  HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Version)) {
      ExcelDouble::NoteVersionRead(Server().Version());
      result = OleVariant(Server().Version());
      return S_OK;
    }
    // Object members not matched in this block, Application and Parent among them, fall through to
    // ObjectCore::DoGet.
    if (m.Type == VT_DISPATCH) {
      // The texts must match those MakeAppCollection compares with; it throws for any other.
      static constexpr std::pair<Id, const char*> collections[] = {
          {Id::Workbooks, "Workbooks"},   {Id::Windows, "Windows"},         {Id::Names, "Names"},
          {Id::AddIns, "AddIns"},         {Id::Dialogs, "Dialogs"},         {Id::RecentFiles, "RecentFiles"},
          {Id::ODBCErrors, "ODBCErrors"}, {Id::OLEDBErrors, "OLEDBErrors"}, {Id::CommandBars, "CommandBars"},
          {Id::COMAddIns, "COMAddIns"}};
      for (const auto& [member, kind] : collections) {
        if (m.Is(member)) {
          result = OleVariant(App().Collection(kind)->Face(Server()));
          return S_OK;
        }
      }
      // The reference is weak, and a closed book can outlive its closing while someone still holds
      // it, so Alive is checked too. Without a live book the three members below give a null
      // object and S_OK, not an error.
      auto book = App().ActiveWorkbook.lock();
      if (book && !book->Alive) book.reset();
      if (m.Is(Id::ActiveWorkbook)) {
        result = OleVariant(book ? book->Face(Server()) : ComPtr<IDispatch>());
        return S_OK;
      }
      if (m.Is(Id::ActiveSheet)) {
        auto sheet = book ? book->ActiveSheet.lock() : nullptr;
        result = OleVariant(sheet ? sheet->Face(Server()) : ComPtr<IDispatch>());
        return S_OK;
      }
      if (m.Is(Id::ActiveWindow)) {
        result = OleVariant(book && !book->Windows.empty() ? book->Windows.front()->Face(Server())
                                                           : ComPtr<IDispatch>());
        return S_OK;
      }
    }
    return ObjectCore::DoGet(m, args, result);
  }

  HRESULT DoPut(const MemberInfo& m, std::span<const OleVariant> args, const OleVariant& value) override {
    OleVariant v;
    // Conversion to the member's declared type comes first, so the checks below and the stored
    // value both use v; text "3" for an integer member is checked as 3.
    if (FAILED(CoerceArg(value, m.Type, v))) return DISP_E_TYPEMISMATCH;
    auto in = [&](std::initializer_list<std::int32_t> allowed) {
      for (std::int32_t a : allowed)
        if (v.ToInt32() == a) return true;
      return false;
    };
    if (m.Is(Id::WindowState) && !in({xlNormal, xlMaximized, xlMinimized})) return RefusePut(m);
    if (m.Is(Id::Calculation) && !in({-4105, -4135, 2})) return RefusePut(m);
    if (m.Is(Id::Cursor) && !in({-4143, 1, 2, 4})) return RefusePut(m);
    // Both ends are allowed: 1 and 255 pass, 0 and 256 are refused.
    if (m.Is(Id::SheetsInNewWorkbook) && (v.ToInt32() < 1 || v.ToInt32() > 255)) return RefusePut(m);
    // The negated comparison refuses a NaN as well as zero and negative sizes.
    if (m.Is(Id::StandardFontSize) && !(v.ToDouble() > 0)) return RefusePut(m);
    if (m.Is(Id::Height) || m.Is(Id::Left) || m.Is(Id::Top) || m.Is(Id::Width)) {
      // Excel moves and sizes only a window in the normal state.
      if (GetNode().Value(Row(Id::WindowState)).ToInt32() != xlNormal) return RefusePut(m);
    }
    return ObjectCore::DoPut(m, args, v);
  }

  HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result) override {
    if (m.Is(Id::Quit)) {
      QuitServer(Server());
      return S_OK;
    }
    if (m.Is(Id::CentimetersToPoints)) {
      // An inch is 2.54 cm or 72 points, so 5.08 cm gives 144.
      result = OleVariant(args[0].ToDouble() * 72.0 / 2.54);
      return S_OK;
    }
    if (m.Is(Id::InchesToPoints)) {
      result = OleVariant(args[0].ToDouble() * 72.0);
      return S_OK;
    }
    // Neither does any work: no text is checked and no time passes before the answer.
    if (m.Is(Id::CheckSpelling) || m.Is(Id::Wait)) {
      result = OleVariant(true);
      return S_OK;
    }
    if (m.Is(Id::Evaluate) || m.Is(Id::_Evaluate)) {
      OleVariant number;
      // Only a value that converts to a Double is evaluated, so "12" gives 12; formulas and
      // references are not worked out here.
      if (SUCCEEDED(VariantChangeType(number, args[0], VT_R8))) {
        result = number;
      } else {
        result = OleVariant::Error(static_cast<HRESULT>(0x800A07FD)); // #NAME?
      }
      return S_OK;
    }
    if (m.Is(Id::Calculate) || m.Is(Id::CalculateFull)) {
      CalculateAll(Server());
      return S_OK;
    }
    return ObjectCore::DoMethod(m, args, result);
  }
};

} // namespace

ComPtr<IDispatch> AppNode::MakeFace(ExcelServer& server) {
  return NewFace<ApplicationObject>(*this, server);
}

// Only marks the nodes as dead, from the application down; the lists keep their entries. Whoever
// still holds a node can tell from Alive that it is gone.
void AppNode::Kill() {
  Node::Kill();
  for (auto& [kind, c] : FCollections)
    c->Kill();
  for (auto& b : Workbooks)
    b->Kill();
}

// Makes a collection at the first request and keeps it, so later reads reach the same node and the
// values stored in it.
std::shared_ptr<Node> AppNode::Collection(const std::string& kind) {
  auto& slot = FCollections[kind];
  if (!slot) {
    slot = MakeAppCollection(kind);
    // The parent link is weak while the map owns the collection, so the two do not keep each other
    // alive. It also gives the collection its Parent member.
    slot->Parent = std::static_pointer_cast<AppNode>(shared_from_this());
  }
  return slot;
}

} // namespace officecomp::office::excel::server
