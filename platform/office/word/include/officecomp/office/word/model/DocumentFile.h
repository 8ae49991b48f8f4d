// The Word double's own document file: what Save and SaveAs write and Documents.Open reads back.
// A versioned, line-based UTF-8 text that a person can read and a test can write by hand:
//
//   officecomp-word-document 1
//   password open pbkdf2-sha256 10000 <salt: 32 hex digits> <hash: 64 hex digits>
//   setting HyphenationZone i 21
//   setting TrackRevisions b 1
//   format 1 Name "Arial" Bold -1
//   run 0 "Plain text, then "
//   run 1 "bold Arial\r"
//   end
//
// Lines: the header; at most one "password open" and one "password write"; settings (a member of
// DocumentSettings.def with its value: `b 0|1`, `i <int32>` or `s "<text>"`); formats, each a number
// from 1 up and the attributes of CharacterFormat.def that differ from plain text (format 0, never
// written); runs of text, each naming a format given before it; "end" last. The text of the runs ends
// with the paragraph mark "\r". Blank lines and lines beginning with '#' are ignored. Strings escape
// \\ \" \n \r \t and \uXXXX (other control characters, lone surrogates).
//
// Passwords are stored only as salted hashes (PasswordHash.h); no message ever quotes a line of the
// file. The file names no other file: nothing read from it is ever used as a path.
//
// Failures raise EDocumentFileError: a file that does not begin with the header (a foreign file), a
// newer format version, any malformed, unknown, duplicate or misplaced line (the message names the
// line), a missing "end" (truncated file), and files that cannot be read or written.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/office/common/LineFormat.h"
#include "officecomp/office/word/model/DocumentText.h"
#include "officecomp/office/word/model/PasswordHash.h"

namespace officecomp::office::word::model {

struct DocumentData {
  std::map<std::string, OleVariant> Settings; // by member name; a setting not given has its new value
  std::optional<PasswordHash> OpenPassword;
  std::optional<PasswordHash> WritePassword;
  std::vector<TextRun> Runs; // the text, ending with the paragraph mark
  friend bool operator==(const DocumentData&, const DocumentData&) = default;
};

enum class DocumentFileErrorKind : unsigned char {
  NotADocument, // no header: another program's file, or not a file of ours at all
  NewerVersion, // a format this code does not know yet
  Damaged,      // a malformed, unknown, duplicate or misplaced line, or a truncated file
  Unstorable,   // writing: a setting, value or text the format cannot hold
  Io,           // the file cannot be opened, read or written
};

class EDocumentFileError : public ELineFileError<DocumentFileErrorKind> {
public:
  using ELineFileError::ELineFileError;
};

inline constexpr int DocumentFileVersion = 1;
inline constexpr std::string_view DocumentFileMagic = "officecomp-word-document";

// The text of a document. Raises EDocumentFileError(Unstorable) for an unknown setting, a value of the
// wrong type, or text that does not end with the paragraph mark.
std::string WriteDocumentText(const DocumentData& document);
// Reads a document text; raises EDocumentFileError as the head of this file says.
DocumentData ReadDocumentText(std::string_view text);

// Writes the file through a temporary beside it, so that a failed write leaves an existing file intact.
void SaveDocumentFile(const std::filesystem::path& path, const DocumentData& document);
// Reads a file; a missing or unreadable file raises EDocumentFileError(Io).
DocumentData LoadDocumentFile(const std::filesystem::path& path);

} // namespace officecomp::office::word::model
