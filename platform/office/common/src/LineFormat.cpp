// The line format of the doubles' files: quoting, the line reader and the file round trip.
#include "officecomp/office/common/LineFormat.h"

#include "officecomp/base/SysUtils.h"

#include <fstream>

namespace officecomp::office {

// Writes a text so that it stays on one line and LineReader::Quoted reads the same UTF-16 units
// back. Line breaks must be escaped because the reader splits lines before it looks at quotes.
void PutQuoted(std::string& out, std::u16string_view s) {
  out += '"';
  std::size_t i = 0;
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
        out += "\\u" + IntToHex(c, 4);
      else
        out += Utf16ToUtf8(std::u16string_view(&c, 1));
    }
  }
  out += '"';
}

// Returns "" on success, else the error text. The text goes to a temporary file beside the target
// and replaces it by renaming, so a failed write leaves an existing file as it was.
std::string SaveTextFile(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::path temp = path;
  temp += ".~saving";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write '" + path.string() + "'";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is checked again
    // before the rename.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return "cannot write '" + path.string() + "'";
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return "cannot write '" + path.string() + "': " + ec.message();
  }
  return {};
}

std::string LoadTextFile(const std::filesystem::path& path, std::string& text) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return "'" + path.string() + "' could not be found";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read '" + path.string() + "'";
  text.clear();
  char chunk[65536];
  // The last read usually comes up short and sets the fail state, yet its bytes count: 70000 bytes
  // arrive as 65536 and then 4464, kept through gcount().
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return "cannot read '" + path.string() + "'";
  return {};
}

// ---- LineReader --------------------------------------------------------------------------------

int LineReader::ReadHeader(std::string_view magic) {
  // A byte order mark would otherwise make the magic comparison fail. It is looked for at the
  // front of the unread text, so the header has to be read before any other line.
  if (FText.substr(0, 3) == "\xEF\xBB\xBF") FText.remove_prefix(3);
  std::string_view line;
  if (!RawLine(line) || line.substr(0, magic.size()) != magic ||
      (line.size() > magic.size() && line[magic.size()] != ' '))
    std::rethrow_exception(Foreign());
  // The min covers a line holding the magic alone, where substr would raise std::out_of_range; the
  // empty version then fails the check below. So do "0", "-1" and "2x".
  std::string_view version = line.substr(std::min(line.size(), magic.size() + 1));
  int v = 0;
  auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), v);
  if (ec != std::errc() || end != version.data() + version.size() || v < 1)
    Fail("the format version is not valid");
  return v;
}

bool LineReader::NextLine() {
  std::string_view line;
  while (RawLine(line)) {
    FPos = 0;
    FLineText = line;
    std::size_t i = line.find_first_not_of(" \t");
    if (i != std::string_view::npos && line[i] != '#') return true;
  }
  return false;
}

// Cuts the next line off FText without its "\n" or "\r\n". A final newline does not yield an extra
// empty line. Skipped blank and comment lines are counted too, so the numbers in messages match
// the file.
bool LineReader::RawLine(std::string_view& line) {
  if (FText.empty()) return false;
  std::size_t nl = FText.find('\n');
  line = FText.substr(0, nl);
  FText.remove_prefix(nl == std::string_view::npos ? FText.size() : nl + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++FLineNo;
  if (line.find('\0') != std::string_view::npos) {
    // A NUL in the first line marks a foreign file; in a later line it marks a damaged one.
    if (FLineNo == 1) std::rethrow_exception(Foreign());
    Fail("the line holds a NUL byte");
  }
  return true;
}

void LineReader::Fail(const std::string& reason) const {
  std::string where = FLineNo > 0 ? "line " + std::to_string(FLineNo) + ": " : "";
  std::rethrow_exception(Damaged(where + reason, FLineNo));
}

void LineReader::FailFile(const std::string& reason) {
  // Line number 0 makes Fail leave out the "line N: " prefix, for errors that concern the file as
  // a whole.
  FLineNo = 0;
  Fail(reason);
}

void LineReader::SkipBlanks() noexcept {
  while (FPos < FLineText.size() && (FLineText[FPos] == ' ' || FLineText[FPos] == '\t'))
    ++FPos;
}

bool LineReader::AtEnd() noexcept {
  SkipBlanks();
  return FPos == FLineText.size();
}

void LineReader::ExpectEndOfLine() {
  if (!AtEnd()) Fail("unexpected text at the end of the line");
}

// Gives "" at the end of the line. Quotes have no meaning here, so a text with blanks in it must
// be read with Quoted.
std::string LineReader::Word() {
  SkipBlanks();
  std::size_t start = FPos;
  while (FPos < FLineText.size() && FLineText[FPos] != ' ' && FLineText[FPos] != '\t')
    ++FPos;
  return std::string(FLineText.substr(start, FPos - start));
}

std::u16string LineReader::Quoted() {
  SkipBlanks();
  if (FPos >= FLineText.size() || FLineText[FPos] != '"') Fail("a quoted text is expected");
  ++FPos;
  std::u16string out;
  std::string run;
  // Converts the bytes gathered so far and compares them with the result turned back to UTF-8; a
  // difference means malformed input. Whole runs are converted because one character may span
  // several bytes.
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
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // refused as control characters.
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
      if (ec != std::errc() || end != FLineText.data() + FPos + 4) Fail("a \\u escape needs four hex digits");
      FPos += 4;
      // The pending bytes go out first to keep the order. The code unit is then appended directly,
      // past the UTF-8 check, which lets an unpaired surrogate written by PutQuoted come back.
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

} // namespace officecomp::office
