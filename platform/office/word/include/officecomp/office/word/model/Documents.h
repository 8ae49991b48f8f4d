// The documents of the Word double: one document's name, file, passwords, settings and text, and the
// Documents collection that adds, opens, finds, saves and closes them as Word does.
//
// New documents are named Document1, Document2, ... by a counter that never goes back within one Word;
// an opened or saved document is named after its file ("Report.docx"). The collection is 1-based with
// the newest document first, as Word's is; lookup by name or full path ignores case. Operations Word
// refuses return a WordStatus with Word's code and text; nothing here raises.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/office/word/model/DocumentFile.h"
#include "officecomp/office/word/model/DocumentText.h"
#include "officecomp/office/word/model/PasswordHash.h"
#include "officecomp/office/word/model/WordStatus.h"

namespace officecomp::office::word::model {

enum class DocumentSetting : std::uint8_t {
#define OFFICECOMP_WORD_DOCUMENT_SETTING(Name, Type, NewDocument) Name,
#include "officecomp/office/word/model/DocumentSettings.def"
};
inline constexpr std::size_t DocumentSettingCount = 0
#define OFFICECOMP_WORD_DOCUMENT_SETTING(Name, Type, NewDocument) +1
#include "officecomp/office/word/model/DocumentSettings.def"
    ;

struct DocumentSettingInfo {
  std::string_view Name;
  VARTYPE Type;             // VT_BOOL, VT_I4 or VT_BSTR
  OleVariant (*NewValue)(); // the value of a new document
};
const DocumentSettingInfo& Info(DocumentSetting setting) noexcept;
// The setting of a member name, ignoring ASCII case.
std::optional<DocumentSetting> FindDocumentSetting(std::string_view name) noexcept;
// The value of a member that is fixed in the double (ActiveTheme, ProtectionType, ...), if it is one.
std::optional<OleVariant> FixedDocumentValue(std::string_view name);

class Document {
public:
  // A new document in the given format; use DocumentStore::Add.
  Document(std::u16string name, const CharFormat& format);

  // Name: "Document1", or the file name of an opened or saved document.
  const std::u16string& Name() const noexcept { return FName; }
  // FullName: the absolute path of its file, or the name while it has none.
  std::u16string FullName() const;
  // Path: the folder of its file; empty while it has none.
  std::u16string Path() const;
  bool HasFile() const noexcept { return !FFile.empty(); }

  // False once the document has been closed: a closed document refuses every further call (the
  // server reports its own error for that).
  bool IsOpen() const noexcept { return FOpen; }
  // ReadOnly: opened read-only, asked for or because its write password was not given.
  bool ReadOnly() const noexcept { return FReadOnly; }
  // Saved: no change to text, format or settings since the last save, open or Saved = true.
  bool Saved() const noexcept;
  void SetSaved(bool saved) noexcept;
  // UserControl: false for documents made through automation, which all of these are.
  bool UserControl() const noexcept { return FUserControl; }
  void SetUserControl(bool value) noexcept { FUserControl = value; }

  // Password and WritePassword are written only; the document keeps their hashes. An empty password
  // removes it. HasPassword tells whether an open password is set, WriteReserved a write password.
  void SetPassword(std::u16string_view password);
  void SetWritePassword(std::u16string_view password);
  bool HasPassword() const noexcept { return FOpenPassword.has_value(); }
  bool WriteReserved() const noexcept { return FWritePassword.has_value(); }

  OleVariant Setting(DocumentSetting setting) const;
  // Converts to the setting's type ("Type mismatch" when it cannot) and stores it.
  WordStatus SetSetting(DocumentSetting setting, const OleVariant& value);

  DocumentText& Text() noexcept { return FText; }
  const DocumentText& Text() const noexcept { return FText; }

  // What a save writes, and a document read back from it.
  DocumentData ToData() const;

private:
  friend class DocumentStore;

  std::u16string FName;
  std::filesystem::path FFile; // absolute; empty for a new document
  bool FOpen = true;
  bool FReadOnly = false;
  bool FUserControl = false;
  bool FSaved = true;
  std::uint64_t FSavedRevision = 0;
  std::optional<PasswordHash> FOpenPassword;
  std::optional<PasswordHash> FWritePassword;
  std::vector<OleVariant> FSettings;
  DocumentText FText;
};

// Documents.Open's ReadOnly, PasswordDocument and WritePasswordDocument.
struct OpenOptions {
  bool ReadOnly = false;
  std::u16string Password;
  std::u16string WritePassword;
};

// SaveAs's Password, WritePassword and ReadOnlyRecommended, where given.
struct SaveAsOptions {
  std::optional<std::u16string> Password;
  std::optional<std::u16string> WritePassword;
  std::optional<bool> ReadOnlyRecommended;
};

class DocumentStore {
public:
  // The format of the text of new documents (the Normal template's font).
  CharFormat NewDocumentFormat;

  // Documents.Add: a new empty document named Document<n>, first in the collection.
  std::shared_ptr<Document> Add();
  // Documents.Open: the document of the file, first in the collection. A file already open gives its
  // document as it is (nothing is read). Failures: a missing file (Word's "couldn't find" error naming
  // the path), a file that is not a document or is damaged ("The file appears to be corrupted.", with
  // the reason and line), an open password that is missing or wrong, a write password that is wrong
  // ("The password is incorrect. Word cannot open the document."). A file with a write password opens
  // read-only when ReadOnly is asked for or no write password is given.
  std::shared_ptr<Document> Open(std::u16string_view fileName, const OpenOptions& options,
                                 WordStatus& status);

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FDocuments.size()); }
  // Documents(i), 1-based; null outside 1..Count.
  std::shared_ptr<Document> At(std::int32_t index) const;
  // Documents(name): by Name or FullName, ignoring case; null when none.
  std::shared_ptr<Document> Find(std::u16string_view name) const;
  // Documents(index) as Documents.Item takes it: a number or a name. "The requested member of the
  // collection does not exist." for anything else or nothing found.
  std::shared_ptr<Document> Item(const OleVariant& index, WordStatus& status) const;
  const std::vector<std::shared_ptr<Document>>& All() const noexcept { return FDocuments; }

  // Document.Close: leaves the collection and refuses further calls. Nothing is saved.
  void Close(Document& document);
  // Every document closed (Word quitting).
  void CloseAll();

  // Document.Save: to its file, or for a document without one to defaultFolder/<Name>.docx. SaveAs:
  // to the named file, which the document then bears. Refused ("Command failed") for a read-only
  // document's own file and for the file of another open document; a file that cannot be written
  // fails with Word's error naming it. After a save the document is saved and no longer read-only.
  WordStatus Save(Document& document, const std::filesystem::path& defaultFolder);
  WordStatus SaveAs(Document& document, std::u16string_view fileName, const SaveAsOptions& options = {});

private:
  WordStatus WriteTo(Document& document, const std::filesystem::path& file);

  std::vector<std::shared_ptr<Document>> FDocuments; // newest first
  std::int32_t FNextNumber = 1;
};

} // namespace officecomp::office::word::model
