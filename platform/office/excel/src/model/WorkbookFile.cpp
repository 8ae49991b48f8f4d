// The Excel double's workbook file: writer, reader and the file round trip.
#include "officecomp/office/excel/model/WorkbookFile.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/office/excel/model/SheetName.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <system_error>

namespace officecomp::office::excel::model {

namespace {

using Kind = EWorkbookFileError::Kind;

bool IsIdentifier(std::string_view s) noexcept {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// ---- Writing -----------------------------------------------------------------------------------

void PutString(std::string& out, std::u16string_view s) {
  out += '"';
  std::size_t i = 0;
  auto hex4 = [&](char16_t c) { out += "\\u" + IntToHex(c, 4); };
  while (i < s.size()) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      out += Utf16ToUtf8(s.substr(i, 2));
      i += 2;
      continue;
    }
    ++i;
    switch (c) {
    case u'\\': out += "\\\\"; break;
    case u'"': out += "\\\""; break;
    case u'\n': out += "\\n"; break;
    case u'\r': out += "\\r"; break;
    case u'\t': out += "\\t"; break;
    default:
      if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF))
        hex4(c);
      else
        out += Utf16ToUtf8(std::u16string_view(&c, 1));
    }
  }
  out += '"';
}

std::string NumberText(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, end);
}

// " <value>" of a scalar; false for a value the format cannot hold.
bool PutValue(std::string& out, const OleVariant& given, bool cell) {
  OleVariant v = given.Deref();
  switch (v.VType()) {
  case VT_EMPTY: out += " e"; return true;
  case VT_BOOL: out += v.AsBool() ? " b 1" : " b 0"; return true;
  case VT_BSTR:
    out += " s ";
    PutString(out, v.AsBstr());
    return true;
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

class Reader {
public:
  Reader(std::string_view text, const SheetLimits& limits) : FText(text), FLimits(limits) {}

  WorkbookData Run() {
    WorkbookData book;
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FText.remove_prefix(3);
    std::string_view line;
    if (!NextLine(line) || line.substr(0, WorkbookFileMagic.size()) != WorkbookFileMagic ||
        (line.size() > WorkbookFileMagic.size() && line[WorkbookFileMagic.size()] != ' '))
      throw EWorkbookFileError(Kind::NotAWorkbook, "the file is not a workbook file of the Excel double");
    std::string_view version = line.substr(std::min(line.size(), WorkbookFileMagic.size() + 1));
    int v = 0;
    auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), v);
    if (ec != std::errc() || end != version.data() + version.size() || v < 1)
      Fail("the format version is not valid");
    if (v > WorkbookFileVersion)
      throw EWorkbookFileError(
          Kind::NewerVersion, "the workbook file has format version " + std::to_string(v) +
                                  "; this Excel double reads version " + std::to_string(WorkbookFileVersion));
    bool ended = false;
    while (NextLine(line)) {
      FPos = 0;
      FLineText = line;
      if (IsBlankOrComment(line)) continue;
      if (ended) Fail("text after \"end\"");
      std::string keyword = Word();
      if (keyword == "end") {
        ExpectEndOfLine();
        ended = true;
      } else if (keyword == "property") {
        std::string name = Word();
        if (!IsIdentifier(name)) Fail("a property needs a name");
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
        for (const SheetData& other : book.Sheets)
          if (SameSheetName(other.Name, sheet.Name)) Fail("two sheets have the same name");
        ExpectEndOfLine();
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
    if (!ended) {
      FLineNo = 0;
      Fail("the file is truncated (no \"end\")");
    }
    if (book.Sheets.empty()) {
      FLineNo = 0;
      Fail("a workbook has at least one sheet");
    }
    return book;
  }

private:
  std::string_view FText;
  SheetLimits FLimits;
  std::string_view FLineText;
  std::size_t FPos = 0;
  int FLineNo = 0;

  [[noreturn]] void Fail(const std::string& reason) {
    std::string where = FLineNo > 0 ? "line " + std::to_string(FLineNo) + ": " : "";
    throw EWorkbookFileError(Kind::Damaged, "the workbook file is damaged: " + where + reason, FLineNo);
  }

  bool NextLine(std::string_view& line) {
    if (FText.empty()) return false;
    std::size_t nl = FText.find('\n');
    line = FText.substr(0, nl);
    FText.remove_prefix(nl == std::string_view::npos ? FText.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++FLineNo;
    if (line.find('\0') != std::string_view::npos) {
      if (FLineNo == 1)
        throw EWorkbookFileError(Kind::NotAWorkbook, "the file is not a workbook file of the Excel double");
      Fail("the line holds a NUL byte");
    }
    return true;
  }

  static bool IsBlankOrComment(std::string_view line) {
    std::size_t i = line.find_first_not_of(" \t");
    return i == std::string_view::npos || line[i] == '#';
  }

  void SkipBlanks() {
    while (FPos < FLineText.size() && (FLineText[FPos] == ' ' || FLineText[FPos] == '\t'))
      ++FPos;
  }

  // The next unquoted token; empty at the end of the line.
  std::string Word() {
    SkipBlanks();
    std::size_t start = FPos;
    while (FPos < FLineText.size() && FLineText[FPos] != ' ' && FLineText[FPos] != '\t')
      ++FPos;
    return std::string(FLineText.substr(start, FPos - start));
  }

  void ExpectEndOfLine() {
    SkipBlanks();
    if (FPos != FLineText.size()) Fail("unexpected text at the end of the line");
  }

  std::u16string Quoted() {
    SkipBlanks();
    if (FPos >= FLineText.size() || FLineText[FPos] != '"') Fail("a quoted text is expected");
    ++FPos;
    std::u16string out;
    std::string run;
    auto flush = [&] {
      std::u16string wide = Utf8ToUtf16(run);
      if (Utf16ToUtf8(wide) != run) Fail("the text is not valid UTF-8");
      out += wide;
      run.clear();
    };
    while (true) {
      if (FPos >= FLineText.size()) Fail("a quoted text has no closing quote");
      char c = FLineText[FPos++];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') Fail("a control character in a quoted text");
      if (c != '\\') {
        run += c;
        continue;
      }
      if (FPos >= FLineText.size()) Fail("a quoted text has no closing quote");
      char e = FLineText[FPos++];
      switch (e) {
      case '\\': run += '\\'; break;
      case '"': run += '"'; break;
      case 'n': run += '\n'; break;
      case 'r': run += '\r'; break;
      case 't': run += '\t'; break;
      case 'u': {
        if (FPos + 4 > FLineText.size()) Fail("a \\u escape needs four hex digits");
        unsigned code = 0;
        auto [end, ec] = std::from_chars(FLineText.data() + FPos, FLineText.data() + FPos + 4, code, 16);
        if (ec != std::errc() || end != FLineText.data() + FPos + 4)
          Fail("a \\u escape needs four hex digits");
        FPos += 4;
        flush();
        out += static_cast<char16_t>(code);
        break;
      }
      default: Fail("an unknown escape in a quoted text");
      }
    }
    flush();
    return out;
  }

  double Number() {
    std::string w = Word();
    double d = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), d);
    if (w.empty() || ec != std::errc() || end != w.data() + w.size() || !std::isfinite(d))
      Fail("a number is expected");
    return d;
  }

  template <class Int> Int Integral() {
    std::string w = Word();
    Int i = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), i);
    if (w.empty() || ec != std::errc() || end != w.data() + w.size()) Fail("an integer is expected");
    return i;
  }

  OleVariant Value(bool cell) {
    std::string type = Word();
    if (type == "e") return OleVariant();
    if (type == "n") return OleVariant(Number());
    if (type == "i") {
      std::int32_t i = Integral<std::int32_t>();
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
      if (!IsErrorValue(v)) Fail("not an error value of a cell");
      return v;
    }
    if (type == "d") return OleVariant::FromDate(Number());
    if (type == "c") return OleVariant::FromCurrency(Currency{Integral<std::int64_t>()});
    Fail(type.empty() ? "a value is expected" : "unknown value type '" + type + "'");
  }

  void ReadCell(CellStore& cells) {
    std::string address = Word();
    A1Result a = ParseA1(std::string_view(address), FLimits);
    if (!a || a.Value.Areas.size() != 1 || !a.Value.Areas[0].IsSingleCell() || !a.Value.Sheet.empty())
      Fail("'" + address + "' is not a cell of the sheet");
    const Area& at = a.Value.Areas[0];
    if (cells.Find(at.Top, at.Left)) Fail("cell " + address + " is given twice");
    Cell cell;
    SkipBlanks();
    std::size_t mark = FPos;
    std::string w = Word();
    if (w == "f") {
      cell.Formula = Quoted();
      if (cell.Formula.size() < 2 || cell.Formula[0] != u'=') Fail("a formula begins with '='");
      mark = FPos;
      w = Word();
    }
    if (w == "p")
      cell.TextPrefix = true;
    else
      FPos = mark;
    cell.Value = Value(true);
    ExpectEndOfLine();
    if (cell.TextPrefix && cell.Value.VType() != VT_BSTR) Fail("only a text has an apostrophe prefix");
    if (!cell.HasFormula() && !cell.TextPrefix && cell.Value.IsEmpty()) Fail("an empty cell is not written");
    cells.SetCell(at.Top, at.Left, std::move(cell));
  }
};

} // namespace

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
    PutString(out, sheet.Name);
    out += '\n';
    PutProperties(out, sheet.Properties);
    for (const auto& [key, cell] : sheet.Cells.Cells()) {
      out += "cell " + Utf16ToUtf8(ColumnName(key.second)) + std::to_string(key.first);
      if (cell.HasFormula()) {
        out += " f ";
        PutString(out, cell.Formula);
      }
      if (cell.TextPrefix) out += " p";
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
  const std::string text = WriteWorkbookText(book);
  std::filesystem::path temp = path;
  temp += ".~saving";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw EWorkbookFileError(Kind::Io, "cannot write '" + path.string() + "'");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw EWorkbookFileError(Kind::Io, "cannot write '" + path.string() + "'");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw EWorkbookFileError(Kind::Io, "cannot write '" + path.string() + "': " + ec.message());
  }
}

WorkbookData LoadWorkbookFile(const std::filesystem::path& path, const SheetLimits& limits) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw EWorkbookFileError(Kind::Io, "'" + path.string() + "' could not be found");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EWorkbookFileError(Kind::Io, "cannot read '" + path.string() + "'");
  std::string text;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw EWorkbookFileError(Kind::Io, "cannot read '" + path.string() + "'");
  return ReadWorkbookText(text, limits);
}

} // namespace officecomp::office::excel::model
