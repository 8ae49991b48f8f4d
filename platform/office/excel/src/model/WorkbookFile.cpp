// The Excel double's workbook file: writer, reader and the file round trip.
#include "officecomp/office/excel/model/WorkbookFile.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/office/common/LineFormat.h"
#include "officecomp/office/excel/model/SheetName.h"

#include <charconv>
#include <cmath>

namespace officecomp::office::excel::model {

namespace {

using Kind = EWorkbookFileError::Kind;

// Property names are written without quotes and read back as one word, so blanks and punctuation
// must be kept out. Writer and reader both apply this test.
bool IsIdentifier(std::string_view s) noexcept {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// ---- Writing -----------------------------------------------------------------------------------

std::string NumberText(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, end);
}

// " <value>" of a scalar; false for a value the format cannot hold.
bool PutValue(std::string& out, const OleVariant& given, bool cell) {
  // Writes a type letter and then the value; Reader::Value is the counterpart, so a new letter has
  // to be added in both.
  OleVariant v = given.Deref();
  switch (v.VType()) {
  case VT_EMPTY: out += " e"; return true;
  case VT_BOOL: out += v.AsBool() ? " b 1" : " b 0"; return true;
  case VT_BSTR:
    out += " s ";
    PutQuoted(out, v.AsBstr());
    return true;
  // Currency is written as its underlying integer, so it does not pass through a double and lose
  // digits.
  case VT_CY: out += " c " + IntToStr(v.AsCurrency().Value); return true;
  case VT_DATE:
    if (!std::isfinite(v.AsDate())) return false;
    out += " d " + NumberText(v.AsDate());
    return true;
  case VT_ERROR: {
    CellErrorValue e{};
    if (!IsErrorValue(v, &e)) return false;
    out += " x " + IntToStr(static_cast<std::int32_t>(e));
    return true;
  }
  case VT_R4:
  case VT_R8:
    if (!std::isfinite(v.ToDouble())) return false;
    out += " n " + NumberText(v.ToDouble());
    return true;
  case VT_I1:
  case VT_UI1:
  case VT_I2:
  case VT_UI2:
  case VT_I4:
  case VT_INT:
  case VT_UI4:
  case VT_UINT:
  case VT_I8:
  case VT_UI8: {
    // Cells keep numbers as doubles, so an integer is marked "i" for a property only. One that
    // does not fit 32 bits, such as 5000000000, fails the conversion and is written as "n" like a
    // cell number.
    if (!cell) {
      std::int32_t i = 0;
      OleVariant as;
      if (SUCCEEDED(VariantChangeType(as, v, VT_I4))) {
        i = as.AsI4();
        out += " i " + IntToStr(i);
        return true;
      }
    }
    out += " n " + NumberText(v.ToDouble());
    return true;
  }
  default: return false;
  }
}

// Shared by the workbook and its sheets. An unsuitable name or value throws, which abandons the
// text built so far.
void PutProperties(std::string& out, const std::map<std::string, OleVariant>& props) {
  for (const auto& [name, value] : props) {
    if (!IsIdentifier(name))
      throw EWorkbookFileError(Kind::Unstorable, "'" + name + "' is not a property name that can be stored");
    out += "property " + name;
    if (!PutValue(out, value, false))
      throw EWorkbookFileError(Kind::Unstorable, "property " + name + ": a value of type " +
                                                     VarTypeAsText(value.VType()) + " cannot be stored");
    out += '\n';
  }
}

// ---- Reading -----------------------------------------------------------------------------------

class Reader : public LineReader {
public:
  Reader(std::string_view text, const SheetLimits& limits) : LineReader(text), FLimits(limits) {}

  WorkbookData Run() {
    WorkbookData book;
    const int v = ReadHeader(WorkbookFileMagic);
    // Lower version numbers pass this test, so a change of format has to keep older files readable
    // or handle them here.
    if (v > WorkbookFileVersion)
      throw EWorkbookFileError(
          Kind::NewerVersion, "the workbook file has format version " + std::to_string(v) +
                                  "; this Excel double reads version " + std::to_string(WorkbookFileVersion));
    // Set by the "end" line. A file cut off at a line break would otherwise look complete, and
    // text after the marker is refused.
    bool ended = false;
    while (NextLine()) {
      if (ended) Fail("text after \"end\"");
      std::string keyword = Word();
      if (keyword == "end") {
        ExpectEndOfLine();
        ended = true;
      } else if (keyword == "property") {
        std::string name = Word();
        if (!IsIdentifier(name)) Fail("a property needs a name");
        // Before the first sheet line a property belongs to the workbook, afterwards to the latest
        // sheet.
        auto& props = book.Sheets.empty() ? book.Properties : book.Sheets.back().Properties;
        if (props.count(name)) Fail("property " + name + " is given twice");
        props[name] = Value(false);
        ExpectEndOfLine();
      } else if (keyword == "sheet") {
        SheetData sheet;
        std::string kind = Word();
        if (kind == "worksheet")
          sheet.Kind = SheetKind::Worksheet;
        else if (kind == "chart")
          sheet.Kind = SheetKind::Chart;
        else
          Fail("a sheet is a worksheet or a chart");
        sheet.Name = Quoted();
        if (!IsValidSheetName(sheet.Name)) Fail("the sheet name is not valid");
        // Names are compared without regard to case, so "Data" and "DATA" clash.
        for (const SheetData& other : book.Sheets)
          if (SameSheetName(other.Name, sheet.Name)) Fail("two sheets have the same name");
        ExpectEndOfLine();
        // The sheet gets a store with the reader's limits before its cell lines arrive, since
        // SetCell checks positions against them.
        sheet.Cells = CellStore(FLimits);
        book.Sheets.push_back(std::move(sheet));
      } else if (keyword == "cell") {
        if (book.Sheets.empty() || book.Sheets.back().Kind != SheetKind::Worksheet)
          Fail("a cell belongs to a worksheet");
        ReadCell(book.Sheets.back().Cells);
      } else {
        Fail("unknown line");
      }
    }
    if (!ended) FailFile("the file is truncated (no \"end\")");
    if (book.Sheets.empty()) FailFile("a workbook has at least one sheet");
    return book;
  }

private:
  SheetLimits FLimits;

  // Turns a failure found by the line reader into this module's exception type, with the line
  // number. It returns the exception and leaves the throwing to the base class.
  std::exception_ptr Damaged(const std::string& message, int line) const override {
    return std::make_exception_ptr(
        EWorkbookFileError(Kind::Damaged, "the workbook file is damaged: " + message, line));
  }
  std::exception_ptr Foreign() const override {
    return std::make_exception_ptr(
        EWorkbookFileError(Kind::NotAWorkbook, "the file is not a workbook file of the Excel double"));
  }

  OleVariant Value(bool cell) {
    std::string type = Word();
    if (type == "e") return OleVariant();
    if (type == "n") return OleVariant(Number<double>());
    if (type == "i") {
      std::int32_t i = Integral<std::int32_t>();
      // An integer in a cell is widened to a double, the form in which ToCell stores numbers; a
      // property keeps its 32-bit type.
      return cell ? OleVariant(static_cast<double>(i)) : OleVariant(i);
    }
    if (type == "s") return OleVariant(Quoted());
    if (type == "b") {
      std::string b = Word();
      if (b != "0" && b != "1") Fail("a boolean is 0 or 1");
      return OleVariant(b == "1");
    }
    if (type == "x") {
      auto code = static_cast<CellErrorValue>(Integral<std::int32_t>());
      OleVariant v = ErrorVariant(code);
      // ErrorVariant accepts whatever number the file gives, so the result is checked against the
      // known errors afterwards.
      if (!IsErrorValue(v)) Fail("not an error value of a cell");
      return v;
    }
    if (type == "d") return OleVariant::FromDate(Number<double>());
    if (type == "c") return OleVariant::FromCurrency(Currency{Integral<std::int64_t>()});
    Fail(type.empty() ? "a value is expected" : "unknown value type '" + type + "'");
  }

  // A cell line holds an address, an optional "f" with the formula, an optional "p" and then a
  // value. The value is required even after a formula, where "e" stands for no stored result.
  void ReadCell(CellStore& cells) {
    std::string address = Word();
    A1Result a = ParseA1(std::string_view(address), FLimits);
    if (!a || a.Value.Areas.size() != 1 || !a.Value.Areas[0].IsSingleCell() || !a.Value.Sheet.empty())
      Fail("'" + address + "' is not a cell of the sheet");
    const Area& at = a.Value.Areas[0];
    if (cells.Find(at.Top, at.Left)) Fail("cell " + address + " is given twice");
    Cell cell;
    SkipBlanks();
    // Remembers where the next word starts, because telling a marker from a value type means
    // reading it. In A1 f "=B1+1" n 3, the "f" is consumed, "n" turns out not to be "p", and
    // Rewind goes back so that Value reads "n 3".
    std::size_t mark = Position();
    std::string w = Word();
    if (w == "f") {
      cell.Formula = Quoted();
      // A formula needs text after the "=", the same rule as in ParseTypedInput.
      if (cell.Formula.size() < 2 || cell.Formula[0] != u'=') Fail("a formula begins with '='");
      mark = Position();
      w = Word();
    }
    if (w == "p")
      cell.TextPrefix = true;
    else
      Rewind(mark);
    cell.Value = Value(true);
    ExpectEndOfLine();
    if (cell.TextPrefix && cell.Value.VType() != VT_BSTR) Fail("only a text has an apostrophe prefix");
    // SetCell would drop such a cell without notice, and the store holds none to write, so the
    // line is treated as damage.
    if (!cell.HasFormula() && !cell.TextPrefix && cell.Value.IsEmpty()) Fail("an empty cell is not written");
    cells.SetCell(at.Top, at.Left, std::move(cell));
  }
};

} // namespace

// Builds the complete text in memory in the order the reader needs: workbook properties before the
// first sheet, then each sheet followed by its own properties and cells. Names are checked by the
// same rules as on reading, so a clash is found before saving.
std::string WriteWorkbookText(const WorkbookData& book) {
  std::string out = std::string(WorkbookFileMagic) + " " + std::to_string(WorkbookFileVersion) + "\n";
  PutProperties(out, book.Properties);
  for (std::size_t i = 0; i < book.Sheets.size(); ++i) {
    const SheetData& sheet = book.Sheets[i];
    if (!IsValidSheetName(sheet.Name))
      throw EWorkbookFileError(Kind::Unstorable,
                               "'" + Utf16ToUtf8(sheet.Name) + "' is not a valid sheet name");
    for (std::size_t j = 0; j < i; ++j)
      if (SameSheetName(book.Sheets[j].Name, sheet.Name))
        throw EWorkbookFileError(Kind::Unstorable, "two sheets are named '" + Utf16ToUtf8(sheet.Name) + "'");
    if (sheet.Kind == SheetKind::Chart && !sheet.Cells.IsEmpty())
      throw EWorkbookFileError(Kind::Unstorable, "chart sheet '" + Utf16ToUtf8(sheet.Name) + "' has cells");
    out += sheet.Kind == SheetKind::Chart ? "sheet chart " : "sheet worksheet ";
    PutQuoted(out, sheet.Name);
    out += '\n';
    PutProperties(out, sheet.Properties);
    for (const auto& [key, cell] : sheet.Cells.Cells()) {
      // The key is row, then column, while the address has the column first: the key (3, 2) is
      // written as B3.
      out += "cell " + Utf16ToUtf8(ColumnName(key.second)) + std::to_string(key.first);
      if (cell.HasFormula()) {
        out += " f ";
        PutQuoted(out, cell.Formula);
      }
      if (cell.TextPrefix) out += " p";
      // For a formula this is the value stored with it, not a fresh evaluation, so a result set by
      // SetFormulaValue survives the round trip.
      if (!PutValue(out, cell.Value, true))
        throw EWorkbookFileError(Kind::Unstorable, "a cell value of type " +
                                                       VarTypeAsText(cell.Value.VType()) +
                                                       " cannot be stored");
      out += '\n';
    }
  }
  out += "end\n";
  return out;
}

WorkbookData ReadWorkbookText(std::string_view text, const SheetLimits& limits) {
  return Reader(text, limits).Run();
}

void SaveWorkbookFile(const std::filesystem::path& path, const WorkbookData& book) {
  // The text is finished before SaveTextFile is called, so a workbook that cannot be stored throws
  // without touching the file. An empty string returned means success.
  const std::string failure = SaveTextFile(path, WriteWorkbookText(book));
  if (!failure.empty()) throw EWorkbookFileError(Kind::Io, failure);
}

WorkbookData LoadWorkbookFile(const std::filesystem::path& path, const SheetLimits& limits) {
  std::string text;
  const std::string failure = LoadTextFile(path, text);
  // A file that cannot be read gives an Io error; trouble with its content is reported by the
  // reader under other kinds.
  if (!failure.empty()) throw EWorkbookFileError(Kind::Io, failure);
  return ReadWorkbookText(text, limits);
}

} // namespace officecomp::office::excel::model
