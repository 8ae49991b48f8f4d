// The line format both doubles' files are written in (the workbook file, the document file): a header
// "<magic> <version>", then lines of blank-separated words, integers, numbers and quoted UTF-8 strings;
// blank lines and lines beginning with '#' are ignored. Strings escape \\ \" \n \r \t and \uXXXX.
// Each file format keeps its own lines, its own error type and its own messages; this is the reading
// and writing they share, and the file round trip through a temporary.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "officecomp/base/Exception.h"

namespace officecomp::office {

// The error of one file format: Kind is the format's own list of failures.
template <class KindType> class ELineFileError : public Exception {
public:
  using Kind = KindType;
  ELineFileError(Kind kind, std::string message, int line = 0)
      : Exception(std::move(message)), FKind(kind), FLine(line) {}
  Kind ErrorKind() const noexcept { return FKind; }
  // The 1-based line of a Damaged file (0 when no single line is at fault).
  int Line() const noexcept { return FLine; }

private:
  Kind FKind;
  int FLine;
};

// Appends s as a quoted string; characters other than the escaped ones are written as UTF-8, lone
// surrogates and control characters as \uXXXX.
void PutQuoted(std::string& out, std::u16string_view s);

// Writes the file through a temporary beside it, so that a failed write leaves an existing file intact.
// Empty when written; else what failed ("cannot write '<path>'...").
std::string SaveTextFile(const std::filesystem::path& path, std::string_view text);
// Reads the whole file into text. Empty when read; else what failed ("'<path>' could not be found",
// "cannot read '<path>'").
std::string LoadTextFile(const std::filesystem::path& path, std::string& text);

// Reads a text of the format line by line and the tokens of the current line. A file format derives its
// reader from it and gives its own errors in Damaged and Foreign.
class LineReader {
public:
  virtual ~LineReader() = default;

protected:
  explicit LineReader(std::string_view text) : FText(text) {}

  // The error to raise when the text is damaged: message is "line <n>: <reason>", or the reason alone
  // when line is 0.
  virtual std::exception_ptr Damaged(const std::string& message, int line) const = 0;
  // The error to raise when the text is not a file of this format at all.
  virtual std::exception_ptr Foreign() const = 0;

  // Skips a UTF-8 byte order mark and reads the header line "<magic> <version>"; the version, 1 or
  // more. A first line without the magic or with a NUL byte is foreign.
  int ReadHeader(std::string_view magic);
  // Moves to the next line that is neither blank nor a comment; false at the end of the text.
  bool NextLine();

  // The line read last is damaged; the message names it.
  [[noreturn]] void Fail(const std::string& reason) const;
  // The file as a whole is damaged; no line is named.
  [[noreturn]] void FailFile(const std::string& reason);

  void SkipBlanks() noexcept;
  // True when only blanks are left on the line.
  bool AtEnd() noexcept;
  void ExpectEndOfLine();
  // The next unquoted token; empty at the end of the line.
  std::string Word();
  std::u16string Quoted();
  template <class Int> Int Integral() {
    std::string w = Word();
    Int i = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), i);
    if (w.empty() || ec != std::errc() || end != w.data() + w.size()) Fail("an integer is expected");
    return i;
  }
  // A finite floating-point number.
  template <class Real> Real Number() {
    std::string w = Word();
    Real r = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), r);
    if (w.empty() || ec != std::errc() || end != w.data() + w.size() || !std::isfinite(r))
      Fail("a number is expected");
    return r;
  }

  // Where the next token of the line begins, to read it again after a look.
  std::size_t Position() const noexcept { return FPos; }
  void Rewind(std::size_t position) noexcept { FPos = position; }

private:
  std::string_view FText;
  std::string_view FLineText;
  std::size_t FPos = 0;
  int FLineNo = 0;

  bool RawLine(std::string_view& line);
};

} // namespace officecomp::office
