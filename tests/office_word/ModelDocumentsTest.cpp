// The documents of the Word double: Word's names and collection order, lookup and closing, settings
// and the saved state, and opening and saving files with read-only and the two passwords.
#include "officecomp/office/word/model/Documents.h"

#include "officecomp/base/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <fstream>

using namespace officecomp;
using namespace officecomp::office::word::model;

namespace {

namespace fs = std::filesystem;

// Shortens the expected side of the checks: WordStatus::Code() gives an HRESULT, so the enumerator
// must go through WordErrorCode before the two can be compared.
constexpr HRESULT Code(WordErrorNumber n) {
  return WordErrorCode(n);
}

// A scratch directory that lives as long as the object. The tests declare it before their
// outermost store, so it is destroyed after that store. A copy would delete the same directory a
// second time, so keep it a plain local.
class Folder {
public:
  Folder() {
    // current_test_info() is null outside a running test, so a Folder can only be made inside a
    // test body, not as a global.
    FPath = fs::path(::testing::TempDir()) /
            ("officecomp-word-documents-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(std::random_device{}())); // other runs of the suite may be under way
    fs::remove_all(FPath);
    fs::create_directories(FPath);
  }
  ~Folder() {
    // The error_code overload reports failure instead of throwing. An exception leaving a
    // destructor would end the whole test run.
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  fs::path operator/(const char* name) const { return FPath / name; }
  const fs::path& Path() const { return FPath; }

private:
  fs::path FPath;
};

std::u16string U(const fs::path& p) {
  return p.u16string();
}

// Replaces the whole content but not the final paragraph mark, so writing "classified" reads back
// as "classified\r". The ASSERT only returns from this helper; the calling test goes on after a
// failure.
void Write(Document& doc, std::u16string_view text) {
  auto all = doc.Text().Content();
  ASSERT_TRUE(doc.Text().SetText(*all, text).Ok());
}

TEST(Documents, AreNamedAndIndexedAsWordDoes) {
  DocumentStore store;
  auto d1 = store.Add();
  auto d2 = store.Add();
  EXPECT_EQ(d1->Name(), u"Document1");
  EXPECT_EQ(d2->Name(), u"Document2");
  EXPECT_EQ(d1->FullName(), u"Document1"); // no file yet
  EXPECT_EQ(d1->Path(), u"");
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.At(1), d2); // the newest first
  EXPECT_EQ(store.At(2), d1);
  // Indexes run from 1 to Count(), so with two documents 0 and 3 lie just outside, and At answers
  // null for both.
  EXPECT_EQ(store.At(0), nullptr);
  EXPECT_EQ(store.At(3), nullptr);
  EXPECT_EQ(store.Find(u"document1"), d1);
  EXPECT_EQ(store.Find(u"Document3"), nullptr);

  WordStatus st;
  EXPECT_EQ(store.Item(OleVariant(std::int32_t{2}), st), d1);
  EXPECT_TRUE(st.Ok());
  // A whole number held as a double works as an index like the integer 2, and a string is looked
  // up as a name without regard to case.
  EXPECT_EQ(store.Item(OleVariant(2.0), st), d1);
  EXPECT_EQ(store.Item(OleVariant(u"DOCUMENT2"), st), d2);
  // One value for each way to miss: an index past the count, an unknown name, an empty variant and
  // a boolean, which is not converted to an index. All four must give the same error, not a type
  // mismatch.
  for (const OleVariant& bad :
       {OleVariant(std::int32_t{3}), OleVariant(u"Nope"), OleVariant(), OleVariant(true)}) {
    EXPECT_EQ(store.Item(bad, st), nullptr) << bad.DebugString();
    EXPECT_EQ(st.Code(), Code(WordErrorNumber::NoSuchMember));
    EXPECT_EQ(st.Description(), "The requested member of the collection does not exist.");
  }

  // Closing takes a document out for good; the counter does not go back.
  store.Close(*d1);
  // The test's own pointer keeps the closed object alive, so its state can still be asked after
  // the store has let it go.
  EXPECT_FALSE(d1->IsOpen());
  EXPECT_EQ(store.Count(), 1);
  // One document is open here, so a name built from the count would be Document2 and clash with
  // d2. The counter gives 3.
  EXPECT_EQ(store.Add()->Name(), u"Document3");
  store.CloseAll();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_FALSE(d2->IsOpen());
}

TEST(Documents, SettingsHaveWordsNewValuesAndMakeTheDocumentUnsaved) {
  DocumentStore store;
  auto doc = store.Add();
  EXPECT_TRUE(doc->Saved());
  EXPECT_FALSE(doc->UserControl());
  EXPECT_FALSE(doc->ReadOnly());
  EXPECT_EQ(doc->Setting(DocumentSetting::HyphenationZone), OleVariant(std::int32_t{18}));
  EXPECT_EQ(doc->Setting(DocumentSetting::ShowSpellingErrors), OleVariant(true));
  EXPECT_EQ(doc->Setting(DocumentSetting::NoLineBreakAfter), OleVariant(u""));
  // Setting names are matched without regard to case, and a name that is no setting gives nullopt
  // rather than an error.
  EXPECT_EQ(FindDocumentSetting("trackrevisions"), DocumentSetting::TrackRevisions);
  EXPECT_EQ(FindDocumentSetting("Saved"), std::nullopt); // the document's state, not a setting
  EXPECT_EQ(FixedDocumentValue("ProtectionType"), OleVariant(std::int32_t{-1}));
  EXPECT_EQ(FixedDocumentValue("CodeName"), OleVariant(u"ThisDocument"));
  EXPECT_EQ(FixedDocumentValue("Name"), std::nullopt);

  // Writing the value it has already changes nothing.
  ASSERT_TRUE(doc->SetSetting(DocumentSetting::HyphenationZone, OleVariant(std::int32_t{18})).Ok());
  EXPECT_TRUE(doc->Saved());
  // The text "21" is converted to the setting's integer type. Since 21 differs from 18, this write
  // clears the saved state, which the write before it did not.
  ASSERT_TRUE(doc->SetSetting(DocumentSetting::HyphenationZone, OleVariant(u"21")).Ok());
  EXPECT_EQ(doc->Setting(DocumentSetting::HyphenationZone), OleVariant(std::int32_t{21}));
  EXPECT_FALSE(doc->Saved());
  // -1 is how COM writes True. The setting keeps its own type, so it reads back as a boolean and
  // not as the integer.
  ASSERT_TRUE(doc->SetSetting(DocumentSetting::TrackRevisions, OleVariant(std::int32_t{-1})).Ok());
  EXPECT_EQ(doc->Setting(DocumentSetting::TrackRevisions), OleVariant(true));

  // Values that cannot be converted are type mismatches: text that is no number, or an object
  // where text is wanted. 1 << 40 is a number but needs more than 32 bits, so it gets the range
  // error instead.
  EXPECT_EQ(doc->SetSetting(DocumentSetting::Kind, OleVariant(u"many")).Code(), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(
      doc->SetSetting(DocumentSetting::NoLineBreakAfter, OleVariant(static_cast<IDispatch*>(nullptr))).Code(),
      DISP_E_TYPEMISMATCH);
  EXPECT_EQ(doc->SetSetting(DocumentSetting::Kind, OleVariant(std::int64_t{1} << 40)).Code(),
            Code(WordErrorNumber::ValueOutOfRange));

  // The flag is set back by hand before each edit, so that each check shows what that one edit
  // did: first the text, then the format alone with no character changed.
  doc->SetSaved(true);
  EXPECT_TRUE(doc->Saved());
  Write(*doc, u"Text");
  EXPECT_FALSE(doc->Saved());
  doc->SetSaved(true);
  ASSERT_TRUE(doc->Text().SetFormat(TextSpan{0, 2}, FormatAttr::Bold, OleVariant(true)).Ok());
  EXPECT_FALSE(doc->Saved());
}

TEST(Documents, SaveAsThenOpenGivesTheDocumentBack) {
  Folder folder;
  DocumentStore store;
  auto doc = store.Add();
  // The text holds a paragraph break and a letter outside ASCII, and bold on the first four
  // characters splits it into differently formatted runs, so the round trip has more to lose than
  // plain text.
  Write(*doc, u"Dear reader,\rthis is \u00FCber.");
  ASSERT_TRUE(doc->Text().SetFormat(TextSpan{0, 4}, FormatAttr::Bold, OleVariant(true)).Ok());
  ASSERT_TRUE(doc->SetSetting(DocumentSetting::HyphenationZone, OleVariant(std::int32_t{21})).Ok());
  const fs::path file = folder / "Letter.docx";
  ASSERT_TRUE(store.SaveAs(*doc, U(file)).Ok());
  EXPECT_EQ(doc->Name(), u"Letter.docx");
  EXPECT_EQ(doc->FullName(), U(file));
  EXPECT_EQ(doc->Path(), U(folder.Path()));
  EXPECT_TRUE(doc->Saved());
  // No file with this suffix may stay beside the document once a save has succeeded.
  EXPECT_FALSE(fs::exists(file.string() + ".~saving"));

  // An open file gives its document as it is.
  WordStatus st;
  EXPECT_EQ(store.Open(U(file), {}, st), doc);
  // The snapshot is taken before Close, to be compared as a whole with what is read back from the
  // file.
  const DocumentData saved = doc->ToData();
  store.Close(*doc);

  auto back = store.Open(U(file), {}, st);
  ASSERT_TRUE(st.Ok()) << st.Description();
  // doc still holds the closed object, so its address cannot have been used again and different
  // pointers do mean a new document.
  EXPECT_NE(back, doc);
  EXPECT_EQ(back->ToData(), saved);
  EXPECT_EQ(back->Name(), u"Letter.docx");
  EXPECT_TRUE(back->Saved());
  EXPECT_FALSE(back->ReadOnly());
  EXPECT_EQ(back->Text().Text(), u"Dear reader,\rthis is \u00FCber.\r");

  // Save writes to its own file; a new document goes to the default folder under its name.
  Write(*back, u"Changed");
  ASSERT_TRUE(store.Save(*back, folder.Path()).Ok());
  // Reads the file directly instead of through the store, which would give back the open document
  // and prove nothing about the disk.
  EXPECT_EQ(LoadDocumentFile(file).Runs, back->ToData().Runs);
  auto fresh = store.Add();
  ASSERT_TRUE(store.Save(*fresh, folder.Path()).Ok());
  // Opening a file uses up no number: doc took Document1, back was opened from its file, so fresh
  // is Document2.
  EXPECT_EQ(fresh->FullName(), U(folder / "Document2.docx"));
  EXPECT_TRUE(fs::exists(folder / "Document2.docx"));
}

TEST(Documents, PasswordsAreCheckedAsWordChecksThem) {
  Folder folder;
  const fs::path file = folder / "Secret.docx";
  {
    DocumentStore store;
    auto doc = store.Add();
    Write(*doc, u"classified");
    // The open password is set on the document and the write password comes through the options.
    // Options.Password is left unset, which keeps the document's own, so the file ends up with
    // both.
    doc->SetPassword(u"open sesame");
    SaveAsOptions options;
    options.WritePassword = u"scribe";
    ASSERT_TRUE(store.SaveAs(*doc, U(file), options).Ok());
    EXPECT_TRUE(doc->HasPassword());
    EXPECT_TRUE(doc->WriteReserved());
  }
  // Looks through the raw bytes of the file for a distinctive part of each password as plain text.
  std::string text(static_cast<std::size_t>(fs::file_size(file)), '\0');
  std::ifstream(file, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
  EXPECT_EQ(text.find("sesame"), std::string::npos);
  EXPECT_EQ(text.find("scribe"), std::string::npos);

  struct Case {
    const char* Label;
    OpenOptions Options;
    bool Opens;
    bool ReadOnly;
  };
  // The options are read-only, open password, write password. The open password is compared with
  // case. An empty write password opens the document read-only, while a wrong one refuses it, and
  // asking for read-only leaves the write password unchecked.
  const Case cases[] = {
      {"no password", {false, u"", u""}, false, false},
      {"wrong password", {false, u"Open Sesame", u"scribe"}, false, false},
      {"no write password", {false, u"open sesame", u""}, true, true},
      {"both passwords", {false, u"open sesame", u"scribe"}, true, false},
      {"wrong write password", {false, u"open sesame", u"scrib"}, false, false},
      {"read-only asked for", {true, u"open sesame", u"wrong"}, true, true},
  };
  for (const Case& c : cases) {
    // Each case needs a store of its own: a store that already has the file open gives back that
    // document as it is.
    DocumentStore store;
    WordStatus st;
    auto doc = store.Open(U(file), c.Options, st);
    if (!c.Opens) {
      EXPECT_EQ(doc, nullptr) << c.Label;
      EXPECT_EQ(st.Code(), Code(WordErrorNumber::PasswordIncorrect)) << c.Label;
      EXPECT_EQ(st.Description(),
                "The password is incorrect. Word cannot open the document.\n(" + file.string() + ")");
      EXPECT_EQ(store.Count(), 0);
      continue;
    }
    ASSERT_TRUE(st.Ok()) << c.Label << ": " << st.Description();
    EXPECT_EQ(doc->ReadOnly(), c.ReadOnly) << c.Label;
    EXPECT_TRUE(doc->HasPassword()) << c.Label;
    EXPECT_EQ(doc->Text().Text(), u"classified\r");
  }

  // Removing the passwords on SaveAs opens the new file without them.
  DocumentStore store;
  WordStatus st;
  auto doc = store.Open(U(file), {false, u"open sesame", u"scribe"}, st);
  ASSERT_TRUE(st.Ok());
  // An empty string removes a password, whereas an option left unset keeps it, as the first SaveAs
  // above did with the open password.
  SaveAsOptions none;
  none.Password = u"";
  none.WritePassword = u"";
  ASSERT_TRUE(store.SaveAs(*doc, U(folder / "Open.docx"), none).Ok());
  // Without this, Open could hand back the document in memory instead of reading the new file.
  store.CloseAll();
  auto open = store.Open(U(folder / "Open.docx"), {}, st);
  ASSERT_TRUE(st.Ok()) << st.Description();
  EXPECT_FALSE(open->HasPassword());
  EXPECT_FALSE(open->ReadOnly());
}

TEST(Documents, RefusedOpensAndSavesSayWhyAndChangeNothing) {
  Folder folder;
  DocumentStore store;
  WordStatus st;

  const fs::path missing = folder / "Missing.docx";
  EXPECT_EQ(store.Open(U(missing), {}, st), nullptr);
  EXPECT_EQ(st.Code(), Code(WordErrorNumber::FileNotFound));
  EXPECT_EQ(st.Description(), "Sorry, we couldn't find your file. Was it moved, renamed, or deleted?\n(" +
                                  missing.string() + ")");
  // An empty path is reported like a missing file.
  EXPECT_EQ(store.Open(u"", {}, st), nullptr);
  EXPECT_EQ(st.Code(), Code(WordErrorNumber::FileNotFound));

  const fs::path damaged = folder / "Damaged.docx";
  std::ofstream(damaged, std::ios::binary)
      << "officecomp-word-document 1\nrun 0 \"text\\r\"\nrun 7 \"x\"\nend\n";
  EXPECT_EQ(store.Open(U(damaged), {}, st), nullptr);
  EXPECT_EQ(st.Code(), Code(WordErrorNumber::FileCorrupted));
  EXPECT_NE(st.Description().find("line 3: "), std::string::npos) << st.Description();
  const fs::path foreign = folder / "Notes.txt";
  std::ofstream(foreign, std::ios::binary) << "just some notes\n";
  EXPECT_EQ(store.Open(U(foreign), {}, st), nullptr);
  EXPECT_EQ(st.Code(), Code(WordErrorNumber::FileCorrupted));
  // None of the four failed opens may leave a document behind in the store.
  EXPECT_EQ(store.Count(), 0);

  // A read-only document keeps its file; under another name it is saved and no longer read-only.
  auto doc = store.Add();
  const fs::path file = folder / "Plan.docx";
  ASSERT_TRUE(store.SaveAs(*doc, U(file)).Ok());
  store.Close(*doc);
  auto ro = store.Open(U(file), {true, u"", u""}, st);
  ASSERT_TRUE(st.Ok());
  EXPECT_TRUE(ro->ReadOnly());
  // Read-only does not stop edits in memory. Only writing to the document's own file is refused,
  // by Save and by SaveAs under the same name.
  Write(*ro, u"edited");
  EXPECT_EQ(store.Save(*ro, folder.Path()).Code(), Code(WordErrorNumber::CommandFailed));
  EXPECT_EQ(store.SaveAs(*ro, U(file)).Code(), Code(WordErrorNumber::CommandFailed));
  // The file still holds a new document's content, a single paragraph mark in the default format,
  // so "edited" did not reach it.
  EXPECT_EQ(LoadDocumentFile(file).Runs, (std::vector<TextRun>{{u"\r", CharFormat{}}}));
  // From here on ro is the open document of Plan2.docx, which is what makes the SaveAs of another
  // document to that name fail below.
  ASSERT_TRUE(store.SaveAs(*ro, U(folder / "Plan2.docx")).Ok());
  EXPECT_FALSE(ro->ReadOnly());

  // The file of another open document, and a folder that does not exist, are refused; the document
  // keeps its name, its passwords and its unsaved state.
  auto other = store.Add();
  Write(*other, u"draft");
  SaveAsOptions withPassword;
  withPassword.Password = u"pw";
  EXPECT_EQ(store.SaveAs(*other, U(folder / "Plan2.docx"), withPassword).Code(),
            Code(WordErrorNumber::CommandFailed));
  st = store.SaveAs(*other, U(folder / "no-such-folder" / "x.docx"), withPassword);
  EXPECT_EQ(st.Code(), Code(WordErrorNumber::CommandFailed));
  EXPECT_NE(st.Description().find("x.docx"), std::string::npos);
  // The message names the file it could not write but must not give away the password passed with
  // the call.
  EXPECT_EQ(st.Description().find("pw"), std::string::npos);
  EXPECT_EQ(other->Name(), u"Document2");
  EXPECT_FALSE(other->HasFile());
  // The password in the options takes effect only when the save succeeds; two refused saves have
  // left the document without one.
  EXPECT_FALSE(other->HasPassword());
  EXPECT_FALSE(other->Saved());
}

} // namespace
