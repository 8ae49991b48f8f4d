// The Word double's document file: writer, reader and the file round trip.
#include "officecomp/office/word/model/DocumentFile.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/office/word/model/Documents.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

namespace officecomp::office::word::model {

namespace {

using Kind = EDocumentFileError::Kind;

constexpr std::string_view HashScheme = "pbkdf2-sha256";

// ---- Writing -----------------------------------------------------------------------------------

void PutString(std::string& out, std::u16string_view s) {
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

std::string Hex(const std::uint8_t* p, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += LowerCase(IntToHex(p[i], 2));
  return out;
}

void PutPassword(std::string& out, std::string_view which, const std::optional<PasswordHash>& hash) {
  if (!hash) return;
  out += "password " + std::string(which) + " " + std::string(HashScheme) + " " +
         std::to_string(hash->Iterations) + " " + Hex(hash->Salt.data(), hash->Salt.size()) + " " +
         Hex(hash->Digest.data(), hash->Digest.size()) + "\n";
}

void PutSetting(std::string& out, const std::string& name, const OleVariant& given) {
  const std::optional<DocumentSetting> s = FindDocumentSetting(name);
  if (!s || Info(*s).Name != name)
    throw EDocumentFileError(Kind::Unstorable, "'" + name + "' is not a setting of a document");
  const OleVariant v = given.Deref();
  if (v.VType() != Info(*s).Type)
    throw EDocumentFileError(Kind::Unstorable, "setting " + name + ": a value of type " +
                                                   VarTypeAsText(v.VType()) + " cannot be stored");
  out += "setting " + name;
  switch (v.VType()) {
  case VT_BOOL: out += v.AsBool() != 0 ? " b 1" : " b 0"; break;
  case VT_I4: out += " i " + std::to_string(v.AsI4()); break;
  default: out += " s "; PutString(out, v.AsBstr());
  }
  out += '\n';
}

std::string NumberText(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, end);
}

void PutFormat(std::string& out, std::size_t number, const CharFormat& format) {
  const CharFormat plain;
  out += "format " + std::to_string(number);
#define OFFICECOMP_WORD_FORMAT(Name, Kind, Default)                                                          \
  if (format.Name != plain.Name) PutAttr(out, #Name, format.Name);
  auto PutAttr = [](std::string& to, const char* name, const auto& value) {
    to += std::string(" ") + name + " ";
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::u16string>)
      PutString(to, value);
    else if constexpr (std::is_same_v<T, float>)
      to += NumberText(value);
    else
      to += std::to_string(value);
  };
#include "officecomp/office/word/model/CharacterFormat.def"
  out += '\n';
}

// ---- Reading -----------------------------------------------------------------------------------

class Reader {
public:
  explicit Reader(std::string_view text) : FText(text) {}

  DocumentData Run() {
    DocumentData doc;
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FText.remove_prefix(3);
    std::string_view line;
    if (!NextLine(line) || line.substr(0, DocumentFileMagic.size()) != DocumentFileMagic ||
        (line.size() > DocumentFileMagic.size() && line[DocumentFileMagic.size()] != ' '))
      throw EDocumentFileError(Kind::NotADocument, "the file is not a document file of the Word double");
    std::string_view version = line.substr(std::min(line.size(), DocumentFileMagic.size() + 1));
    int v = 0;
    auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), v);
    if (ec != std::errc() || end != version.data() + version.size() || v < 1)
      Fail("the format version is not valid");
    if (v > DocumentFileVersion)
      throw EDocumentFileError(Kind::NewerVersion,
                               "the document file has format version " + std::to_string(v) +
                                   "; this Word double reads version " + std::to_string(DocumentFileVersion));
    std::vector<CharFormat> formats{CharFormat{}};
    bool ended = false;
    while (NextLine(line)) {
      FPos = 0;
      FLineText = line;
      if (IsBlankOrComment(line)) continue;
      if (ended) Fail("text after \"end\"");
      const std::string keyword = Word();
      if (keyword == "end") {
        ExpectEndOfLine();
        ended = true;
      } else if (keyword == "password") {
        if (!doc.Runs.empty() || formats.size() > 1) Fail("a password comes before the formats and the text");
        const std::string which = Word();
        auto& slot = which == "open" ? doc.OpenPassword : doc.WritePassword;
        if (which != "open" && which != "write") Fail("a password is an open or a write password");
        if (slot) Fail("the " + which + " password is given twice");
        slot = Password();
        ExpectEndOfLine();
      } else if (keyword == "setting") {
        if (!doc.Runs.empty() || formats.size() > 1) Fail("a setting comes before the formats and the text");
        const std::string name = Word();
        const std::optional<DocumentSetting> s = FindDocumentSetting(name);
        if (!s || Info(*s).Name != name) Fail("'" + Printable(name) + "' is not a setting of a document");
        if (doc.Settings.count(name)) Fail("setting " + name + " is given twice");
        doc.Settings[name] = Value(Info(*s).Type);
        ExpectEndOfLine();
      } else if (keyword == "format") {
        if (!doc.Runs.empty()) Fail("a format comes before the text");
        if (Integral<std::uint32_t>() != formats.size()) Fail("formats are numbered 1, 2, ... in order");
        formats.push_back(Format());
      } else if (keyword == "run") {
        const auto number = Integral<std::uint32_t>();
        if (number >= formats.size()) Fail("the run names a format that is not given before it");
        TextRun run{Quoted(), formats[number]};
        ExpectEndOfLine();
        if (run.Text.empty()) Fail("a run has text");
        if (!doc.Runs.empty() && doc.Runs.back().Format == run.Format)
          doc.Runs.back().Text += run.Text;
        else
          doc.Runs.push_back(std::move(run));
      } else {
        Fail("unknown line");
      }
    }
    FLineNo = 0;
    if (!ended) Fail("the file is truncated (no \"end\")");
    if (doc.Runs.empty() || doc.Runs.back().Text.back() != ParagraphMark)
      Fail("the text does not end with a paragraph mark");
    if (DocumentText probe; !probe.Assign(doc.Runs)) Fail("the text is too long");
    return doc;
  }

private:
  std::string_view FText;
  std::string_view FLineText;
  std::size_t FPos = 0;
  int FLineNo = 0;

  [[noreturn]] void Fail(const std::string& reason) {
    std::string where = FLineNo > 0 ? "line " + std::to_string(FLineNo) + ": " : "";
    throw EDocumentFileError(Kind::Damaged, "the document file is damaged: " + where + reason, FLineNo);
  }

  // A name from the file for a message: its identifier characters only, never the rest of the line.
  static std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 40))
      out += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ? c : '?';
    return out;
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
        throw EDocumentFileError(Kind::NotADocument, "the file is not a document file of the Word double");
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

  bool AtEnd() {
    SkipBlanks();
    return FPos == FLineText.size();
  }

  std::string Word() {
    SkipBlanks();
    std::size_t start = FPos;
    while (FPos < FLineText.size() && FLineText[FPos] != ' ' && FLineText[FPos] != '\t')
      ++FPos;
    return std::string(FLineText.substr(start, FPos - start));
  }

  void ExpectEndOfLine() {
    if (!AtEnd()) Fail("unexpected text at the end of the line");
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

  template <class Int> Int Integral() {
    std::string w = Word();
    Int i = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), i);
    if (w.empty() || ec != std::errc() || end != w.data() + w.size()) Fail("an integer is expected");
    return i;
  }

  float Points() {
    std::string w = Word();
    float f = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), f);
    if (w.empty() || ec != std::errc() || end != w.data() + w.size() || !std::isfinite(f))
      Fail("a number is expected");
    return f;
  }

  template <std::size_t N> std::array<std::uint8_t, N> HexBytes() {
    std::string w = Word();
    std::array<std::uint8_t, N> out{};
    if (w.size() != N * 2) Fail("a password hash has " + std::to_string(N * 2) + " hex digits here");
    for (std::size_t i = 0; i < N; ++i) {
      auto [end, ec] = std::from_chars(w.data() + i * 2, w.data() + i * 2 + 2, out[i], 16);
      if (ec != std::errc() || end != w.data() + i * 2 + 2) Fail("a password hash is written in hex digits");
    }
    return out;
  }

  PasswordHash Password() {
    if (Word() != HashScheme) Fail("a password is stored as pbkdf2-sha256");
    PasswordHash h;
    h.Iterations = Integral<std::uint32_t>();
    if (h.Iterations < 1 || h.Iterations > PasswordHash::MaxIterations)
      Fail("the iteration count of a password is not between 1 and " +
           std::to_string(PasswordHash::MaxIterations));
    h.Salt = HexBytes<16>();
    h.Digest = HexBytes<32>();
    return h;
  }

  OleVariant Value(VARTYPE type) {
    const std::string marker = Word();
    const std::string wanted = type == VT_BOOL ? "b" : type == VT_I4 ? "i" : "s";
    if (marker != wanted) Fail("this setting takes a value of type " + wanted);
    if (type == VT_BOOL) {
      std::string b = Word();
      if (b != "0" && b != "1") Fail("a boolean is 0 or 1");
      return OleVariant(b == "1");
    }
    if (type == VT_I4) return OleVariant(Integral<std::int32_t>());
    return OleVariant(Quoted());
  }

  CharFormat Format() {
    CharFormat f;
    bool seen[FormatAttrCount] = {};
    while (!AtEnd()) {
      const std::string name = Word();
      const std::optional<FormatAttr> attr = FindFormatAttr(name);
      if (!attr || Info(*attr).Name != name) Fail("'" + Printable(name) + "' is not a format attribute");
      if (seen[static_cast<std::size_t>(*attr)]) Fail(name + " is given twice");
      seen[static_cast<std::size_t>(*attr)] = true;
      OleVariant given;
      switch (Info(*attr).Kind) {
      case FormatKind::Text: given = OleVariant(Quoted()); break;
      case FormatKind::Points: given = OleVariant(Points()); break;
      default: given = OleVariant(Integral<std::int32_t>());
      }
      OleVariant coerced;
      if (!CoerceAttr(*attr, given, coerced) || (Info(*attr).Kind != FormatKind::Text && !(coerced == given)))
        Fail("the value of " + name + " is not one Word keeps");
      SetAttr(f, *attr, coerced);
    }
    return f;
  }
};

} // namespace

std::string WriteDocumentText(const DocumentData& document) {
  std::string out = std::string(DocumentFileMagic) + " " + std::to_string(DocumentFileVersion) + "\n";
  PutPassword(out, "open", document.OpenPassword);
  PutPassword(out, "write", document.WritePassword);
  for (const auto& [name, value] : document.Settings)
    PutSetting(out, name, value);
  if (document.Runs.empty() || document.Runs.back().Text.empty() ||
      document.Runs.back().Text.back() != ParagraphMark)
    throw EDocumentFileError(Kind::Unstorable, "the text does not end with a paragraph mark");
  std::vector<CharFormat> formats{CharFormat{}};
  std::string runs;
  for (const TextRun& run : document.Runs) {
    if (run.Text.empty()) continue;
    std::size_t number = 0;
    while (number < formats.size() && !(formats[number] == run.Format))
      ++number;
    if (number == formats.size()) {
      formats.push_back(run.Format);
      PutFormat(out, number, run.Format);
    }
    runs += "run " + std::to_string(number) + " ";
    PutString(runs, run.Text);
    runs += '\n';
  }
  out += runs;
  out += "end\n";
  return out;
}

DocumentData ReadDocumentText(std::string_view text) {
  return Reader(text).Run();
}

void SaveDocumentFile(const std::filesystem::path& path, const DocumentData& document) {
  const std::string text = WriteDocumentText(document);
  std::filesystem::path temp = path;
  temp += ".~saving";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw EDocumentFileError(Kind::Io, "cannot write '" + path.string() + "'");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw EDocumentFileError(Kind::Io, "cannot write '" + path.string() + "'");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw EDocumentFileError(Kind::Io, "cannot write '" + path.string() + "': " + ec.message());
  }
}

DocumentData LoadDocumentFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw EDocumentFileError(Kind::Io, "'" + path.string() + "' could not be found");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EDocumentFileError(Kind::Io, "cannot read '" + path.string() + "'");
  std::string text;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw EDocumentFileError(Kind::Io, "cannot read '" + path.string() + "'");
  return ReadDocumentText(text);
}

} // namespace officecomp::office::word::model
