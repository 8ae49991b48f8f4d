// Workbooks, sheets, windows, hyperlinks and ranges of the Excel double (private): their nodes and the
// event chains that run through them (sheet, then workbook, then application).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <optional>

#include "Nodes.h"
#include "officecomp/office/excel/model/SheetFormat.h"

namespace officecomp::office::excel::server {

class SheetNode;
class WindowNode;
class HyperlinkNode;

class WorkbookNode : public Node {
public:
  explicit WorkbookNode(std::u16string name) : Node("Workbook", std::move(name)) {}
  void Kill() override;

  std::u16string FullName;                        // the file it was opened from or saved to; empty when new
  std::vector<std::shared_ptr<SheetNode>> Sheets; // tab order
  std::vector<std::shared_ptr<WindowNode>> Windows;
  std::weak_ptr<SheetNode> ActiveSheet;
  std::weak_ptr<WindowNode> ActiveWindow;
  int NextSheet = 1;
  int NextChart = 1;
  bool Saved = true;
  model::SheetLimits Grid; // Excel 8 to 11 have the IV/65536 grid, later versions XFD/1048576

  std::shared_ptr<Node> Collection(const std::string& which); // "Worksheets", "Charts", "Sheets", "Windows"
  std::vector<std::shared_ptr<SheetNode>> SheetsOf(const std::string& which) const;
  std::shared_ptr<SheetNode> FindSheet(std::u16string_view name) const;

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override;

private:
  std::map<std::string, std::shared_ptr<Node>> FCollections;
};

class SheetNode : public Node {
public:
  SheetNode(bool chart, std::u16string name)
      : Node(chart ? "Chart" : "Worksheet", std::move(name)), IsChart(chart) {}
  void Kill() override;

  const bool IsChart;
  model::CellStore Cells;
  model::SheetFormat Format; // widths, heights, cell formats, merged areas, notes
  std::vector<std::shared_ptr<HyperlinkNode>> Hyperlinks;
  std::shared_ptr<Node> HyperlinksCollection();
  std::shared_ptr<WorkbookNode> Book() const;

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override;

private:
  std::shared_ptr<Node> FHyperlinks;
};

class WindowNode : public Node {
public:
  explicit WindowNode(std::u16string name) : Node("Window", std::move(name)) {}
  std::shared_ptr<WorkbookNode> Book() const { return OwnerOf<WorkbookNode>(*this); }

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override;
};

class HyperlinkNode : public Node {
public:
  explicit HyperlinkNode(std::u16string name) : Node("Hyperlink", std::move(name)) {}
  std::u16string Address;
  std::u16string Range;

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override;
};

// A range: made for each request, as Excel hands out a new range object every time.
class RangeNode : public Node {
public:
  RangeNode(std::shared_ptr<SheetNode> sheet, model::Address address);
  std::string Path() const override;
  void Kill() override {}

  std::shared_ptr<SheetNode> Sheet;
  model::Address Address;
  bool IsConnected() const override { return Alive && Sheet->IsConnected(); }

protected:
  ComPtr<IDispatch> MakeFace(ExcelServer& server) override;
};

// Raises BeforeClose on the workbook, then WorkbookBeforeClose on the application, with one Cancel;
// true when a sink cancelled.
bool RaiseBeforeClose(ExcelServer& server, const std::shared_ptr<WorkbookNode>& book);

// ---- Operations (each raises the events Excel raises for it) ----

// The position of an Item(index) argument among count items: a 1-based number or a name (compared as
// Excel compares sheet names); empty when there is none.
std::optional<std::size_t> ItemIndex(const OleVariant& index, const std::vector<std::u16string>& names);

// A new workbook "BookN", active: with SheetsInNewWorkbook worksheets, or for the template kinds
// xlWBATWorksheet (-4167) one worksheet and xlWBATChart (-4109) one chart sheet; newWorkbookEvent
// raises NewWorkbook.
std::shared_ptr<WorkbookNode> AddBook(ExcelServer& server, bool newWorkbookEvent,
                                      std::int32_t templateKind = 0);
// Opens a file of the double's format (the open workbook of that name when it is open already); Excel's
// failure code with error info for a missing or unreadable file. Raises Open / WorkbookOpen. A file
// with a "Password" property opens only when password is that text (else Excel's wrong-password
// failure); a null password (the user's File > Open) is not checked.
HRESULT OpenBook(ExcelServer& server, const std::u16string& file, std::shared_ptr<WorkbookNode>& out,
                 const std::u16string* password = nullptr);
// BeforeClose / WorkbookBeforeClose when events is true (a Cancel keeps the workbook and returns true),
// then the workbook is closed: its objects disconnect.
bool CloseBook(ExcelServer& server, const std::shared_ptr<WorkbookNode>& book, bool events);
// Writes the workbook to file; unless copy, the workbook takes the file's name and is saved.
HRESULT SaveBook(ExcelServer& server, WorkbookNode& book, const std::u16string& file, bool copy);
// BeforeSave / WorkbookBeforeSave; true when a sink cancelled.
bool RaiseBeforeSave(ExcelServer& server, WorkbookNode& book, bool saveAsUI);
// BeforePrint / WorkbookBeforePrint; true when a sink cancelled.
bool RaiseBeforePrint(ExcelServer& server, WorkbookNode& book);
// A new worksheet "SheetN" or chart sheet "ChartN" before `before` (or after `after`; neither: before
// the active sheet), made active; raises NewSheet / WorkbookNewSheet.
std::shared_ptr<SheetNode> AddSheetTo(ExcelServer& server, WorkbookNode& book, bool chart, SheetNode* before,
                                      SheetNode* after);
HRESULT DeleteSheet(ExcelServer& server, SheetNode& sheet);
HRESULT RenameSheet(SheetNode& sheet, const std::u16string& name);
void ActivateSheetNode(ExcelServer& server, SheetNode& sheet);
void ActivateBookNode(ExcelServer& server, WorkbookNode& book);
void ActivateWindowNode(ExcelServer& server, WindowNode& window);
// A range method with an effect Excel shows (Clear, Copy, Sort, AutoFit, Fill..., Find, ...): S_OK and
// an empty result for the others, which are journalled all the same (RangeMethods.cpp).
HRESULT RangeMethod(ExcelServer& server, RangeNode& range, const MemberInfo& m,
                    std::span<const OleVariant> args, OleVariant& result);
// The range an argument names: a range object of the double (on any sheet of this server) or an address
// text on sheet; null for anything else.
std::shared_ptr<RangeNode> RangeOfArg(ExcelServer& server, const std::shared_ptr<SheetNode>& sheet,
                                      const OleVariant& arg);
// Raises Change on the range's sheet chain and marks its workbook changed.
void RangeChanged(ExcelServer& server, RangeNode& range);
// A new range object on a sheet.
ComPtr<IDispatch> RangeFace(ExcelServer& server, const std::shared_ptr<SheetNode>& sheet,
                            model::Address address);
// The address of a Range(Cell1, Cell2) argument pair on a sheet; Excel's failure code for what it rejects.
HRESULT ResolveRange(SheetNode& sheet, const OleVariant& cell1, const OleVariant& cell2, model::Address& out);

// Chart.Export's picture: a one-pixel image in the format filter names ("GIF", "PNG", "BMP", any case),
// or without one the file's extension; false for another format or a file that cannot be written.
bool WriteChartPicture(const std::filesystem::path& file, std::string filter);

// The application's Windows collection (every workbook's windows).
std::shared_ptr<Node> MakeWindowsCollection();

// Recalculates every worksheet of every open workbook: Calculate on each sheet, then SheetCalculate on
// its workbook and on the application.
void CalculateAll(ExcelServer& server);

} // namespace officecomp::office::excel::server
