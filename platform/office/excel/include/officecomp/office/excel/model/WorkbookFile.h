// The Excel double's own workbook file: what SaveAs and SaveCopyAs write and Workbooks.Open reads back.
// A versioned, line-based UTF-8 text that a person can read and a test can write by hand:
//
//   officecomp-excel-workbook 1
//   property Title s "Budget"
//   sheet worksheet "Sheet1"
//   cell A1 n 12
//   cell B1 f "=A1*2" n 24
//   cell C1 s "text with \"quotes\""
//   cell D1 p s "12"
//   sheet chart "Chart1"
//   end
//
// Lines: the header; workbook properties; then each sheet ("worksheet" or "chart", its name) followed by
// its properties and (worksheets only) its cells; "end" last. Blank lines and lines beginning with '#'
// are ignored. A cell is `cell <A1> [f "<formula>"] [p] <value>`: f gives the formula text, p marks text
// entered with a leading apostrophe. Values: `e` empty, `n <double>`, `i <int32>`, `s "<text>"`,
// `b 0|1`, `x <xlErr code>` (2007 is #DIV/0!), `d <date serial>`, `c <currency scaled by 10000>`.
// Strings escape \\ \" \n \r \t and \uXXXX (other control characters, lone surrogates); doubles are
// written so that they read back exactly.
//
// The file names no other file: nothing read from it is ever used as a path.
//
// Failures raise EWorkbookFileError: a file that does not begin with the header (a foreign file), a
// newer format version, any malformed, unknown, duplicate or misplaced line (the message names the
// line), a missing "end" (truncated file), and files that cannot be read or written.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/office/common/LineFormat.h"
#include "officecomp/office/excel/model/CellStore.h"

namespace officecomp::office::excel::model {

enum class SheetKind : unsigned char { Worksheet, Chart };

struct SheetData {
  std::u16string Name;
  SheetKind Kind = SheetKind::Worksheet;
  CellStore Cells;                              // always empty for a chart sheet
  std::map<std::string, OleVariant> Properties; // scalar values by member name ("Visible")
  friend bool operator==(const SheetData&, const SheetData&) = default;
};

struct WorkbookData {
  std::vector<SheetData> Sheets;                // in workbook order
  std::map<std::string, OleVariant> Properties; // scalar values by member name ("Title")
  friend bool operator==(const WorkbookData&, const WorkbookData&) = default;
};

enum class WorkbookFileErrorKind : unsigned char {
  NotAWorkbook, // no header: another program's file, or not a file of ours at all
  NewerVersion, // a format this code does not know yet
  Damaged,      // a malformed, unknown, duplicate or misplaced line, or a truncated file
  Unstorable,   // writing: a name or value the format cannot hold
  Io,           // the file cannot be opened, read or written
};

class EWorkbookFileError : public ELineFileError<WorkbookFileErrorKind> {
public:
  using ELineFileError::ELineFileError;
};

inline constexpr int WorkbookFileVersion = 1;
inline constexpr std::string_view WorkbookFileMagic = "officecomp-excel-workbook";

// The text of a workbook. Raises EWorkbookFileError(Unstorable) for an invalid or duplicate sheet name,
// a property name that is not an identifier, a property value that is not a scalar, or a chart sheet
// with cells.
std::string WriteWorkbookText(const WorkbookData& book);
// Reads a workbook text; raises EWorkbookFileError as the head of this file says. At least one sheet.
WorkbookData ReadWorkbookText(std::string_view text, const SheetLimits& limits = {});

// Writes the file through a temporary beside it, so that a failed write leaves an existing file intact.
void SaveWorkbookFile(const std::filesystem::path& path, const WorkbookData& book);
// Reads a file; a missing or unreadable file raises EWorkbookFileError(Io).
WorkbookData LoadWorkbookFile(const std::filesystem::path& path, const SheetLimits& limits = {});

} // namespace officecomp::office::excel::model
