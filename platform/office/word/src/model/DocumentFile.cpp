// The Word double's document file: writer, reader and the file round trip.
#include "officecomp/office/word/model/DocumentFile.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/office/word/model/Documents.h"

#include <charconv>

namespace officecomp::office::word::model {

namespace {

using Kind = EDocumentFileError::Kind;

// Turns a DocumentData into line-based text and back, and moves that text to and from disk. The
// writer puts out a header, passwords, settings, numbered formats, runs of text and a closing
// "end"; Reader insists on passwords and settings before formats, and formats before runs.
// Whatever the writer accepts must pass the reader's checks, so a change to one side needs its
// match on the other. Failures travel as EDocumentFileError, whose kind tells an unstorable
// document, a damaged, foreign or newer file and an I/O error apart.
constexpr std::string_view HashScheme = "pbkdf2-sha256";

// ---- Writing -----------------------------------------------------------------------------------

std::string Hex(const std::uint8_t* p, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += LowerCase(IntToHex(p[i], 2));
  return out;
}

// Without a hash no line is written, and the reader then leaves that password unset. The fields
// follow the order Password() reads them in: scheme, iterations, 32 hex digits of salt, 64 of
// digest.
void PutPassword(std::string& out, std::string_view which, const std::optional<PasswordHash>& hash) {
  if (!hash) return;
  out += "password " + std::string(which) + " " + std::string(HashScheme) + " " +
         std::to_string(hash->Iterations) + " " + Hex(hash->Salt.data(), hash->Salt.size()) + " " +
         Hex(hash->Digest.data(), hash->Digest.size()) + "\n";
}

void PutSetting(std::string& out, const std::string& name, const OleVariant& given) {
  const std::optional<DocumentSetting> s = FindDocumentSetting(name);
  // FindDocumentSetting may accept another spelling, but the reader demands the exact name, so it
  // is enforced before anything is written.
  if (!s || Info(*s).Name != name)
    throw EDocumentFileError(Kind::Unstorable, "'" + name + "' is not a setting of a document");
  const OleVariant v = given.Deref();
  // The type must match exactly, with no conversion, because the reader derives the marker it
  // expects from the type of the setting.
  if (v.VType() != Info(*s).Type)
    throw EDocumentFileError(Kind::Unstorable, "setting " + name + ": a value of type " +
                                                   VarTypeAsText(v.VType()) + " cannot be stored");
  out += "setting " + name;
  switch (v.VType()) {
  case VT_BOOL: out += v.AsBool() != 0 ? " b 1" : " b 0"; break;
  case VT_I4: out += " i " + std::to_string(v.AsI4()); break;
  default: out += " s "; PutQuoted(out, v.AsBstr());
  }
  out += '\n';
}

// to_chars without a precision gives the shortest text that reads back as the same float, whatever
// the locale: 10.5 becomes "10.5".
std::string NumberText(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, end);
}

// Writes only the attributes that differ from a default CharFormat. Format() starts from the same
// defaults, so changing a default also changes what existing files mean.
void PutFormat(std::string& out, std::size_t number, const CharFormat& format) {
  const CharFormat plain;
  out += "format " + std::to_string(number);
#define OFFICECOMP_WORD_FORMAT(Name, Kind, Default)                                                          \
  if (format.Name != plain.Name) PutAttr(out, #Name, format.Name);
  auto PutAttr = [](std::string& to, const char* name, const auto& value) {
    to += std::string(" ") + name + " ";
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::u16string>)
      PutQuoted(to, value);
    else if constexpr (std::is_same_v<T, float>)
      to += NumberText(value);
    else
      to += std::to_string(value);
  };
#include "officecomp/office/word/model/CharacterFormat.def"
  out += '\n';
}

// ---- Reading -----------------------------------------------------------------------------------

class Reader : public LineReader {
public:
  explicit Reader(std::string_view text) : LineReader(text) {}

  DocumentData Run() {
    DocumentData doc;
    const int v = ReadHeader(DocumentFileMagic);
    if (v > DocumentFileVersion)
      throw EDocumentFileError(Kind::NewerVersion,
                               "the document file has format version " + std::to_string(v) +
                                   "; this Word double reads version " + std::to_string(DocumentFileVersion));
    // Format 0 is the plain format and has no line of its own, so a size above 1 means that a
    // format line has been read.
    std::vector<CharFormat> formats{CharFormat{}};
    bool ended = false;
    while (NextLine()) {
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
        // The number must equal the current size, so the first format line is 1 and the next 2; a
        // run can then use its number directly as an index.
        if (Integral<std::uint32_t>() != formats.size()) Fail("formats are numbered 1, 2, ... in order");
        formats.push_back(Format());
      } else if (keyword == "run") {
        const auto number = Integral<std::uint32_t>();
        if (number >= formats.size()) Fail("the run names a format that is not given before it");
        TextRun run{Quoted(), formats[number]};
        ExpectEndOfLine();
        if (run.Text.empty()) Fail("a run has text");
        // Neighbouring runs of equal format are merged, since two format lines may describe the
        // same format. The result has the shape DocumentText keeps its own runs in.
        if (!doc.Runs.empty() && doc.Runs.back().Format == run.Format)
          doc.Runs.back().Text += run.Text;
        else
          doc.Runs.push_back(std::move(run));
      } else {
        Fail("unknown line");
      }
    }
    // Without the closing line, a file cut off exactly between two lines would pass as a shorter
    // document.
    if (!ended) FailFile("the file is truncated (no \"end\")");
    // Calling back() on the text is valid because empty runs were refused above.
    if (doc.Runs.empty() || doc.Runs.back().Text.back() != ParagraphMark)
      FailFile("the text does not end with a paragraph mark");
    // A throwaway DocumentText applies its own length limit, so the rule stays in one place.
    // Assign takes the runs by value, so doc keeps its copy.
    if (DocumentText probe; !probe.Assign(doc.Runs)) FailFile("the text is too long");
    return doc;
  }

private:
  std::exception_ptr Damaged(const std::string& message, int line) const override {
    return std::make_exception_ptr(
        EDocumentFileError(Kind::Damaged, "the document file is damaged: " + message, line));
  }
  std::exception_ptr Foreign() const override {
    return std::make_exception_ptr(
        EDocumentFileError(Kind::NotADocument, "the file is not a document file of the Word double"));
  }

  // A name from the file for a message: its identifier characters only, never the rest of the line.
  static std::string Printable(std::string_view s) {
    std::string out;
    // At most 40 characters are shown, and the bytes of a non-ASCII letter each become a question
    // mark.
    for (char c : s.substr(0, 40))
      out += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ? c : '?';
    return out;
  }

  template <std::size_t N> std::array<std::uint8_t, N> HexBytes() {
    std::string w = Word();
    std::array<std::uint8_t, N> out{};
    if (w.size() != N * 2) Fail("a password hash has " + std::to_string(N * 2) + " hex digits here");
    for (std::size_t i = 0; i < N; ++i) {
      auto [end, ec] = std::from_chars(w.data() + i * 2, w.data() + i * 2 + 2, out[i], 16);
      // Parsing must consume both characters: for "1g" from_chars succeeds after the first digit,
      // and only the end pointer shows the fault.
      if (ec != std::errc() || end != w.data() + i * 2 + 2) Fail("a password hash is written in hex digits");
    }
    return out;
  }

  // Reads the rest of a password line after its "open" or "write". The iteration count is checked
  // here, before a hash with an excessive or zero count can reach Matches.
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

  // The marker must agree with the type the setting is declared with; every type other than
  // VT_BOOL and VT_I4 is read as quoted text, mirroring PutSetting.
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

  // Reads name and value pairs up to the end of the line on top of the defaults. A repeated
  // attribute is refused instead of letting the last one win.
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
      case FormatKind::Points: given = OleVariant(Number<float>()); break;
      default: given = OleVariant(Integral<std::int32_t>());
      }
      OleVariant coerced;
      // Numbers must already be in the form CoerceAttr produces: a TriState of 1 would become -1
      // and a size of 12.3 would become 12.5, so both are refused as damage. Text is exempt from
      // the comparison.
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
  // The last run itself must end with the mark; a trailing empty run is refused even if the run
  // before it ends properly.
  if (document.Runs.empty() || document.Runs.back().Text.empty() ||
      document.Runs.back().Text.back() != ParagraphMark)
    throw EDocumentFileError(Kind::Unstorable, "the text does not end with a paragraph mark");
  std::vector<CharFormat> formats{CharFormat{}};
  // Run lines are collected apart while format lines go straight to out, so every format precedes
  // the text although both are found in one pass.
  std::string runs;
  for (const TextRun& run : document.Runs) {
    // The reader refuses a run without text, so empty ones are dropped here.
    if (run.Text.empty()) continue;
    std::size_t number = 0;
    // Equal formats share a number: runs formatted plain, X, plain are written as run 0, run 1,
    // run 0 with a single format line.
    while (number < formats.size() && !(formats[number] == run.Format))
      ++number;
    if (number == formats.size()) {
      formats.push_back(run.Format);
      PutFormat(out, number, run.Format);
    }
    runs += "run " + std::to_string(number) + " ";
    PutQuoted(runs, run.Text);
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
  // The text is built completely before SaveTextFile is called, so an unstorable document throws
  // without touching the file.
  const std::string failure = SaveTextFile(path, WriteDocumentText(document));
  if (!failure.empty()) throw EDocumentFileError(Kind::Io, failure);
}

DocumentData LoadDocumentFile(const std::filesystem::path& path) {
  std::string text;
  const std::string failure = LoadTextFile(path, text);
  if (!failure.empty()) throw EDocumentFileError(Kind::Io, failure);
  return ReadDocumentText(text);
}

} // namespace officecomp::office::word::model
