// The documents of the Word double and their collection: names, files, passwords and settings.
#include "officecomp/office/word/model/Documents.h"

#include "officecomp/base/SysUtils.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace officecomp::office::word::model {

namespace {

namespace fs = std::filesystem;

// The setting macros paste "New" onto the type word of a row, so NewBool, NewInt and NewText must
// keep names that match the type words in DocumentSettings.def.
OleVariant NewBool(bool v) {
  return OleVariant(v);
}
OleVariant NewInt(std::int32_t v) {
  return OleVariant(v);
}
OleVariant NewText(const char16_t* v) {
  return OleVariant(v);
}

// Only the first letter of the type word counts: 'B' gives VT_BOOL, 'I' gives VT_I4, and anything
// else falls through to VT_BSTR. A new type word needs a case here, or its settings are converted
// to text.
constexpr VARTYPE TypeOf(char t) {
  return t == 'B' ? VT_BOOL : t == 'I' ? VT_I4 : VT_BSTR;
}

// Turns each row of the .def file into a small factory function for the value of a new document.
// The table below reads the same rows with another macro body and takes the address of these
// functions, so they must come first.
#define OFFICECOMP_WORD_DOCUMENT_SETTING(Name, Type, NewDocument)                                            \
  OleVariant New##Name() {                                                                                   \
    return New##Type(NewDocument);                                                                           \
  }
#include "officecomp/office/word/model/DocumentSettings.def"

// Rows stand in .def order and are indexed by the numeric value of DocumentSetting, so both must
// list the settings in the same order. A Bool row yields "Bool"[0], which is 'B' and so VT_BOOL.
const std::array<DocumentSettingInfo, DocumentSettingCount> Settings{{
#define OFFICECOMP_WORD_DOCUMENT_SETTING(Name, Type, NewDocument) {#Name, TypeOf(#Type[0]), &New##Name},
#include "officecomp/office/word/model/DocumentSettings.def"
}};

// Gives paths one comparable form, because open files are matched with plain path equality:
// "/a/x/../b.docx" becomes "/a/b.docx". The work is textual, so links are not resolved. If the
// absolute path can't be formed, the given path is normalised instead.
fs::path Absolute(std::u16string_view file) {
  std::error_code ec;
  fs::path full = fs::absolute(fs::path(std::u16string(file)), ec);
  return (ec ? fs::path(std::u16string(file)) : full).lexically_normal();
}

std::string Quote(const fs::path& path) {
  return "(" + path.string() + ")";
}

WordStatus PasswordIncorrect(const fs::path& path) {
  return WordStatus::Error(WordErrorNumber::PasswordIncorrect,
                           "The password is incorrect. Word cannot open the document.\n" + Quote(path));
}

} // namespace

// There is no range check: the setting must be a real enumerator below DocumentSettingCount.
const DocumentSettingInfo& Info(DocumentSetting setting) noexcept {
  return Settings[static_cast<std::size_t>(setting)];
}

// The row's position is cast straight to the enumerator, which holds only while table and
// enumeration share one order. An unknown name gives nullopt.
std::optional<DocumentSetting> FindDocumentSetting(std::string_view name) noexcept {
  for (std::size_t i = 0; i < Settings.size(); ++i)
    if (SameText(Settings[i].Name, name)) return static_cast<DocumentSetting>(i);
  return std::nullopt;
}

// Each FIXED row expands to its own if statement, so the rows are tried in order and the first
// match returns. These values belong to no Document and have no slot in FSettings.
std::optional<OleVariant> FixedDocumentValue(std::string_view name) {
#define OFFICECOMP_WORD_DOCUMENT_FIXED(Name, Type, Value)                                                    \
  if (SameText(#Name, name)) return New##Type(Value);
#include "officecomp/office/word/model/DocumentSettings.def"
  return std::nullopt;
}

// ---- Document ---------------------------------------------------------------------------------

Document::Document(std::u16string name, const CharFormat& format) : FName(std::move(name)), FText(format) {
  // Fills one slot per table row, in table order. Setting and SetSetting index FSettings without a
  // check and rely on this.
  for (const DocumentSettingInfo& s : Settings)
    FSettings.push_back(s.NewValue());
  // Taken after the text is built, so that constructing it does not count as an edit.
  FSavedRevision = FText.Revision();
}

// Until the document has a file, its full name is just its name, for example "Document1".
std::u16string Document::FullName() const {
  return FFile.empty() ? FName : FFile.u16string();
}

std::u16string Document::Path() const {
  return FFile.empty() ? std::u16string() : FFile.parent_path().u16string();
}

// Two signals are combined: the flag covers changes outside the text, such as settings and
// passwords, and the revision covers the text. An edit that moves the revision from 5 to 6 makes
// this false without anyone clearing the flag.
bool Document::Saved() const noexcept {
  return FSaved && FText.Revision() == FSavedRevision;
}

// Moves the baseline to the current revision, so SetSaved(true) after edits makes Saved() true
// until the revision changes again. Nothing is written to disk.
void Document::SetSaved(bool saved) noexcept {
  FSaved = saved;
  FSavedRevision = FText.Revision();
}

// An empty password removes the protection. Only the hash is kept, and the document counts as
// changed even when the same password is set again.
void Document::SetPassword(std::u16string_view password) {
  FOpenPassword = password.empty() ? std::nullopt : std::optional(PasswordHash::Of(password));
  FSaved = false;
}

void Document::SetWritePassword(std::u16string_view password) {
  FWritePassword = password.empty() ? std::nullopt : std::optional(PasswordHash::Of(password));
  FSaved = false;
}

OleVariant Document::Setting(DocumentSetting setting) const {
  return FSettings[static_cast<std::size_t>(setting)];
}

// The value is converted to the type in the setting's table row before it is stored, so a slot
// keeps its declared type. A refused value leaves both the slot and the saved flag as they were.
WordStatus Document::SetSetting(DocumentSetting setting, const OleVariant& value) {
  const OleVariant given = value.Deref();
  // Objects, arrays and Null are turned away before the conversion is tried. The check uses the
  // dereferenced value, so a reference to one of them is refused too.
  if (given.VType() == VT_DISPATCH || given.VType() == VT_UNKNOWN || given.IsArray() || given.IsNull())
    return WordStatus::TypeMismatch();
  OleVariant v;
  const HRESULT hr = VariantChangeType(v, given, Info(setting).Type);
  if (hr == DISP_E_OVERFLOW) return WordStatus::OutOfRange();
  if (FAILED(hr)) return WordStatus::TypeMismatch();
  OleVariant& slot = FSettings[static_cast<std::size_t>(setting)];
  // Only a real difference marks the document as changed. Writing the text "5" to an integer
  // setting that holds 5 converts to 5, compares equal and leaves the flag alone.
  if (!(slot == v)) {
    slot = std::move(v);
    FSaved = false;
  }
  return {};
}

// Settings are keyed by name, not by position. Open looks them up by name again, so reordering the
// table does not mix up values. The document's name and path are not part of the data.
DocumentData Document::ToData() const {
  DocumentData data;
  for (std::size_t i = 0; i < Settings.size(); ++i)
    data.Settings[std::string(Settings[i].Name)] = FSettings[i];
  data.OpenPassword = FOpenPassword;
  data.WritePassword = FWritePassword;
  data.Runs = FText.Runs();
  return data;
}

// ---- DocumentStore ----------------------------------------------------------------------------

std::shared_ptr<Document> DocumentStore::Add() {
  // The counter moves on with each Add and is not wound back by closing, so after Document1 is
  // closed the next new document is Document2.
  auto doc = std::make_shared<Document>(u"Document" + StringToWide(std::to_string(FNextNumber++)),
                                        NewDocumentFormat);
  // New and newly opened documents go to the front, so At(1) is the latest one and older positions
  // shift by one.
  FDocuments.insert(FDocuments.begin(), doc);
  return doc;
}

std::shared_ptr<Document> DocumentStore::Open(std::u16string_view fileName, const OpenOptions& options,
                                              WordStatus& status) {
  status = {};
  const fs::path full = Absolute(fileName);
  // A file that is already open yields the existing Document, before the disk or the options are
  // looked at. Documents without a file are skipped, since their path is empty.
  for (const auto& d : FDocuments)
    if (!d->FFile.empty() && d->FFile == full) return d;
  std::error_code ec;
  // The error code overload reports a missing or unreachable path as false instead of throwing. A
  // directory fails here too. The message quotes the name as the caller gave it.
  if (fileName.empty() || !fs::is_regular_file(full, ec)) {
    status = WordStatus::Error(WordErrorNumber::FileNotFound,
                               "Sorry, we couldn't find your file. Was it moved, renamed, or deleted?\n" +
                                   Quote(fs::path(std::u16string(fileName))));
    return nullptr;
  }
  DocumentData data;
  try {
    data = LoadDocumentFile(full);
  } catch (const EDocumentFileError& e) {
    if (e.ErrorKind() == EDocumentFileError::Kind::Io)
      status = WordStatus::Error(WordErrorNumber::CommandFailed,
                                 "Word experienced an error trying to open the file.\n" + Quote(full));
    else
      status = WordStatus::Error(WordErrorNumber::FileCorrupted,
                                 "The file appears to be corrupted: " + e.Message() + "\n" + Quote(full));
    return nullptr;
  }
  // Checked before a Document is created, so a wrong password leaves the collection unchanged.
  if (data.OpenPassword && !data.OpenPassword->Matches(options.Password)) {
    status = PasswordIncorrect(full);
    return nullptr;
  }
  bool readOnly = options.ReadOnly;
  // The write password matters only when writing is wanted. With none supplied the document opens
  // read-only, a wrong one fails the call, and a matching one keeps it writable.
  if (data.WritePassword && !readOnly) {
    if (options.WritePassword.empty()) {
      readOnly = true;
    } else if (!data.WritePassword->Matches(options.WritePassword)) {
      status = PasswordIncorrect(full);
      return nullptr;
    }
  }

  auto doc = std::make_shared<Document>(full.filename().u16string(), NewDocumentFormat);
  // The constructor has already filled in the defaults, and the file's values are laid over them.
  // Names without a table row are skipped, and a value that SetSetting refuses leaves the default
  // in place.
  for (const auto& [name, value] : data.Settings)
    if (auto s = FindDocumentSetting(name)) (void)doc->SetSetting(*s, value);
  doc->FText.Assign(std::move(data.Runs));
  doc->FFile = full;
  doc->FReadOnly = readOnly;
  doc->FOpenPassword = data.OpenPassword;
  doc->FWritePassword = data.WritePassword;
  // Must follow the settings and the text: SetSetting can clear the saved flag, and the baseline
  // has to be the revision after Assign.
  doc->SetSaved(true);
  FDocuments.insert(FDocuments.begin(), doc);
  return doc;
}

std::shared_ptr<Document> DocumentStore::At(std::int32_t index) const {
  // Positions count from 1, so 0 and negative numbers give null, as does anything above Count().
  if (index < 1 || index > Count()) return nullptr;
  return FDocuments[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<Document> DocumentStore::Find(std::u16string_view name) const {
  // Matches the short name or, for documents with a file, the full path. If two open files share a
  // short name, the one nearer the front wins.
  for (const auto& d : FDocuments)
    if (WideSameText(d->Name(), name) || (d->HasFile() && WideSameText(d->FullName(), name))) return d;
  return nullptr;
}

std::shared_ptr<Document> DocumentStore::Item(const OleVariant& index, WordStatus& status) const {
  const OleVariant given = index.Deref();
  std::shared_ptr<Document> found;
  OleVariant i;
  // Text is always taken as a name, so "1" looks for a document called 1 and not for the first
  // one. Other values are converted to a position, except booleans and Empty, which find nothing.
  if (given.VType() == VT_BSTR)
    found = Find(given.AsBstr());
  else if (given.VType() != VT_BOOL && !given.IsEmpty() && SUCCEEDED(VariantChangeType(i, given, VT_I4)))
    found = At(i.AsI4());
  status = found ? WordStatus()
                 : WordStatus::Error(WordErrorNumber::NoSuchMember,
                                     "The requested member of the collection does not exist.");
  return found;
}

void DocumentStore::Close(Document& document) {
  // Objects elsewhere may still share this document, and the cleared flag is how they learn that
  // it is closed. It is set before the erase, which may drop the last reference and destroy the
  // document.
  document.FOpen = false;
  std::erase_if(FDocuments, [&](const auto& d) { return d.get() == &document; });
}

void DocumentStore::CloseAll() {
  for (const auto& d : FDocuments)
    d->FOpen = false;
  FDocuments.clear();
}

WordStatus DocumentStore::Save(Document& document, const fs::path& defaultFolder) {
  // A document that was never saved gets its name plus ".docx" in the default folder, so Document1
  // becomes Document1.docx there. WriteTo then makes that its file.
  if (!document.HasFile())
    return WriteTo(document, Absolute((defaultFolder / (document.Name() + u".docx")).u16string()));
  if (document.ReadOnly())
    return WordStatus::Error(WordErrorNumber::CommandFailed,
                             "This document is read-only and cannot be saved under its own name.\n" +
                                 Quote(document.FFile));
  return WriteTo(document, document.FFile);
}

WordStatus DocumentStore::SaveAs(Document& document, std::u16string_view fileName,
                                 const SaveAsOptions& options) {
  if (fileName.empty()) return WordStatus::Error(WordErrorNumber::CommandFailed, "Command failed");
  const fs::path target = Absolute(fileName);
  // A read-only document may be saved under another path, and WriteTo then clears its read-only
  // state. Only its own path is refused.
  if (document.ReadOnly() && target == document.FFile)
    return WordStatus::Error(WordErrorNumber::CommandFailed,
                             "This document is read-only and cannot be saved under its own name.\n" +
                                 Quote(target));
  // What SaveAs changes takes effect only when the file is written.
  std::optional<PasswordHash> open = document.FOpenPassword, write = document.FWritePassword;
  // An absent option keeps the current password, an empty one removes it, and any other text is
  // hashed as the new one.
  if (options.Password)
    open = options.Password->empty() ? std::nullopt : std::optional(PasswordHash::Of(*options.Password));
  if (options.WritePassword)
    write = options.WritePassword->empty() ? std::nullopt
                                           : std::optional(PasswordHash::Of(*options.WritePassword));
  // ToData reads the hashes from the document, so the new ones must be in place before the write.
  // After the swap the locals hold the old hashes for the way back.
  std::swap(open, document.FOpenPassword);
  std::swap(write, document.FWritePassword);
  // Read before SetSetting below, which may clear the flag.
  const bool wasSaved = document.FSaved;
  std::optional<OleVariant> recommended;
  if (options.ReadOnlyRecommended) {
    recommended = document.Setting(DocumentSetting::ReadOnlyRecommended);
    (void)document.SetSetting(DocumentSetting::ReadOnlyRecommended, OleVariant(*options.ReadOnlyRecommended));
  }
  WordStatus st = WriteTo(document, target);
  // Undoes all three changes. The old setting goes straight into its slot, and the flag is
  // restored last. The saved revision needs no repair, because WriteTo moves it only on success.
  if (!st) {
    std::swap(open, document.FOpenPassword);
    std::swap(write, document.FWritePassword);
    if (recommended)
      document.FSettings[static_cast<std::size_t>(DocumentSetting::ReadOnlyRecommended)] = *recommended;
    document.FSaved = wasSaved;
  }
  return st;
}

WordStatus DocumentStore::WriteTo(Document& document, const fs::path& file) {
  // Keeps two open documents from sharing one path, which the lookup in Open depends on. The
  // document itself is left out of the check, so that it can be saved over its own file.
  for (const auto& d : FDocuments)
    if (d.get() != &document && d->FFile == file)
      return WordStatus::Error(WordErrorNumber::CommandFailed,
                               "Word cannot save this file because it is already open elsewhere.\n" +
                                   Quote(file));
  try {
    SaveDocumentFile(file, document.ToData());
  } catch (const EDocumentFileError&) {
    return WordStatus::Error(WordErrorNumber::CommandFailed,
                             "Word cannot save or create this file. Make sure that the disk you want to save "
                             "the file on is not full, write-protected, or damaged.\n" +
                                 Quote(file));
  }
  // Reached only after a successful write, so a failed save keeps the old path, name, read-only
  // state and saved baseline.
  document.FFile = file;
  document.FName = file.filename().u16string();
  document.FReadOnly = false;
  document.SetSaved(true);
  return {};
}

} // namespace officecomp::office::word::model
