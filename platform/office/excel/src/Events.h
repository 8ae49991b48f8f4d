// Raising events of the Excel double (private): on one object's sinks, and along the chains Excel uses
// (sheet, then workbook, then application). Nothing is raised while Application.EnableEvents is false.
#pragma once

#include <initializer_list>
#include <vector>

#include "Workbook.h"

namespace officecomp::office::excel::server {

bool EventsEnabled(ExcelServer& server);

// Fires event on node's live face (nothing when it has none or no sinks).
void FireOn(ExcelServer& server, Node& node, std::u16string_view event, std::vector<OleVariant> args);

// A by-reference Cancel argument pointing at cancel.
inline OleVariant CancelRef(WordBool& cancel) {
  return OleVariant::ByRef(VT_BOOL, &cancel);
}

// DocEvents/ChartEvents `sheetEvent`(args) on the sheet, then WorkbookEvents `bookEvent`(Sh, args) and
// AppEvents `appEvent`(Sh, args); an empty name skips that level.
void SheetChain(ExcelServer& server, SheetNode& sheet, std::u16string_view sheetEvent,
                std::u16string_view bookEvent, std::u16string_view appEvent,
                const std::vector<OleVariant>& args);
// WorkbookEvents `bookEvent`(args) on the workbook, then AppEvents `appEvent`(Wb, args).
void BookChain(ExcelServer& server, WorkbookNode& book, std::u16string_view bookEvent,
               std::u16string_view appEvent, const std::vector<OleVariant>& args);

} // namespace officecomp::office::excel::server
