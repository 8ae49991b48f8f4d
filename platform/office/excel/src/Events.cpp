// The event chains of the Excel double.
#include "Events.h"

namespace officecomp::office::excel::server {

// Both chains ask this once, before their first level, so a sink that turns EnableEvents off
// midway does not stop the later levels of that chain.
bool EventsEnabled(ExcelServer& server) {
  AppNode& app = server.App();
  return app.Value(Row(id::_Application::EnableEvents)).ToBool();
}

// Quit is tested on each call, so when a sink at the sheet level quits the server, the workbook
// and application levels raise nothing more. Does not look at EnableEvents; the chains do that.
void FireOn(ExcelServer& server, Node& node, std::u16string_view event, std::vector<OleVariant> args) {
  ObjectCore* face = node.LiveFace();
  if (!face || server.HasQuit()) return;
  ComPtr<IDispatch> keep(face->Dispatch()); // a sink may drop the last client reference meanwhile
  face->Fire(event, args);
}

void SheetChain(ExcelServer& server, SheetNode& sheet, std::u16string_view sheetEvent,
                std::u16string_view bookEvent, std::u16string_view appEvent,
                const std::vector<OleVariant>& args) {
  if (!EventsEnabled(server)) return;
  if (!sheetEvent.empty()) FireOn(server, sheet, sheetEvent, args);
  std::vector<OleVariant> withSheet;
  withSheet.reserve(args.size() + 1);
  // The sheet goes in front of the event's own arguments: (Target) on the sheet becomes (Sh,
  // Target) on the two upper levels. Face makes the sheet's object when no client holds one.
  withSheet.push_back(OleVariant(sheet.Face(server)));
  withSheet.insert(withSheet.end(), args.begin(), args.end());
  auto book = sheet.Book();
  if (book && !bookEvent.empty()) FireOn(server, *book, bookEvent, withSheet);
  if (!appEvent.empty()) FireOn(server, server.App(), appEvent, withSheet);
}

void BookChain(ExcelServer& server, WorkbookNode& book, std::u16string_view bookEvent,
               std::u16string_view appEvent, const std::vector<OleVariant>& args) {
  if (!EventsEnabled(server)) return;
  if (!bookEvent.empty()) FireOn(server, book, bookEvent, args);
  std::vector<OleVariant> withBook;
  withBook.reserve(args.size() + 1);
  withBook.push_back(OleVariant(book.Face(server)));
  withBook.insert(withBook.end(), args.begin(), args.end());
  if (!appEvent.empty()) FireOn(server, server.App(), appEvent, withBook);
}

} // namespace officecomp::office::excel::server
