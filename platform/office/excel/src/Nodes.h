// The Excel double's state (private): one node per thing Excel keeps (the application, its collections,
// workbooks, sheets, windows, hyperlinks, ranges). A node outlives the client's references; its server
// object (the "face") is made when a client asks for it and dies with the client's last reference.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core.h"
#include "officecomp/office/excel/model/A1.h"
#include "officecomp/office/excel/model/CellStore.h"

namespace officecomp::office::excel::server {

class Node : public std::enable_shared_from_this<Node> {
public:
  Node(std::string kind, std::u16string name) : Name(std::move(name)), FKind(std::move(kind)) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  virtual ~Node() = default;

  const std::string& KindName() const noexcept { return FKind; }
  // The journal path: the parent's path + "!" + Name, or Name alone under the application.
  virtual std::string Path() const;

  // The face: the live server object, made now when there is none. A new reference.
  ComPtr<IDispatch> Face(ExcelServer& server);
  template <class I> ComPtr<I> FaceAs(ExcelServer& server) { return IntfCast<I>(Face(server).Get()); }
  // The live face, if any (no reference taken).
  ObjectCore* LiveFace() const noexcept { return FFace; }
  void Attach(ObjectCore* face) noexcept { FFace = face; }
  void Detach(ObjectCore* face) noexcept {
    if (FFace == face) FFace = nullptr;
  }

  // The value store of the generic properties, by DISPID.
  OleVariant& Value(const MemberInfo& m);
  bool HasValue(DISPID id) const { return Values.count(id) != 0; }

  // Closed, deleted or quit: later calls on its face fail as on a disconnected object.
  virtual void Kill();
  virtual bool IsConnected() const { return Alive; }

  std::u16string Name;
  std::weak_ptr<Node> Parent;
  bool Alive = true;
  std::map<DISPID, OleVariant> Values;

protected:
  virtual ComPtr<IDispatch> MakeFace(ExcelServer& server) = 0;

private:
  std::string FKind;
  ObjectCore* FFace = nullptr;
};

class WorkbookNode;
class SheetNode;
class WindowNode;

// The node's owner (a sheet's workbook, a hyperlink's sheet, ...) as T. Owners outlive what they own,
// so a missing one is a fault of the double (raises).
template <class T> std::shared_ptr<T> OwnerOf(const Node& node) {
  std::shared_ptr<Node> parent = node.Parent.lock();
  if (!parent) throw EExcelDoubleError("the Excel double lost the owner of " + node.Path());
  return std::static_pointer_cast<T>(std::move(parent));
}

// A node whose face is RowsOf_<I> with no behaviour of its own (the application's lesser collections).
template <class F> class PlainNode : public Node {
public:
  using Node::Node;

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override;
};

// Makes node's face of class F and attaches it. A new reference.
template <class F> ComPtr<IDispatch> NewFace(Node& node, ExcelServer& server) {
  auto* face = new F(server.shared_from_this(), node.shared_from_this());
  node.Attach(face);
  return ComPtr<IDispatch>(face->Dispatch());
}

template <class F> ComPtr<IDispatch> PlainNode<F>::MakeFace(ExcelServer& server) {
  return NewFace<F>(*this, server);
}

class AppNode : public Node {
public:
  AppNode() : Node("Application", u"Application") {}
  std::string Path() const override { return "Application"; }
  void Kill() override;

  // The application's collections, made on first use and kept.
  std::shared_ptr<Node> Collection(const std::string& kind);

  std::vector<std::shared_ptr<WorkbookNode>> Workbooks;
  std::weak_ptr<WorkbookNode> ActiveWorkbook;
  int NextBook = 1;

  // What Range.Copy / Range.Cut without a destination put on the clipboard, for Range.PasteSpecial.
  struct Clipboard {
    std::weak_ptr<SheetNode> Sheet;
    model::Area Area;
    bool Cut = false;
  };
  std::optional<Clipboard> Clip;
  // The settings of the last Range.Find, which FindNext and FindPrevious search with.
  struct FindSettings {
    std::u16string What;
    bool Values = false; // LookIn xlValues; else formulas
    bool Whole = false;  // LookAt xlWhole; else a part
    bool MatchCase = false;
    bool ByColumns = false;
  };
  FindSettings LastFind;

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override;

private:
  std::map<std::string, std::shared_ptr<Node>> FCollections;
};

// The node of one of the application's collections ("Workbooks", "Windows", "CommandBars", ...).
std::shared_ptr<Node> MakeAppCollection(const std::string& kind);

inline void QuitServer(ExcelServer& server) {
  server.RequestQuit(false);
}

} // namespace officecomp::office::excel::server
