// The Word double's document file: the readable text form, exact round trips through text and disk,
// passwords kept only as salted hashes, and clean failures for foreign, newer, damaged and unreadable
// files.
#include "officecomp/office/word/model/DocumentFile.h"

#include "officecomp/base/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace officecomp;
using namespace officecomp::office::word::model;

namespace {

using Kind = EDocumentFileError::Kind;

// Gives two lowercase digits per byte, in order, with the leading zero kept, so a 32-byte digest
// becomes 64 characters that compare directly with the hash strings below and with the hex fields
// of the file. No bytes give an empty string.
std::string HexOf(const std::uint8_t* p, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += LowerCase(IntToHex(p[i], 2));
  return out;
}
// Takes the length from the array's type, so a salt or digest is printed whole and a caller cannot
// pass a wrong count.
template <std::size_t N> std::string HexOf(const std::array<std::uint8_t, N>& a) {
  return HexOf(a.data(), N);
}

// The salt is written as characters so that its hex form is easy to spot: '0' is 30 and 'a' is 61,
// which gives 30313233343536373839616263646566 in the expected file texts. The fixed digests below
// were computed with this salt, so changing a byte of it invalidates them.
constexpr std::array<std::uint8_t, 16> FixedSalt{'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

// Builds a valid document that touches the hard parts of the format: each kind of setting value,
// both passwords, and text that needs escaping. Two calls must compare equal, because tests save
// one sample and compare the loaded file with another.
DocumentData SampleDocument() {
  DocumentData doc;
  doc.Settings["HyphenationZone"] = OleVariant(std::int32_t{21});
  doc.Settings["TrackRevisions"] = OleVariant(true);
  doc.Settings["NoLineBreakAfter"] = OleVariant(u"$([{\u00A3\u00A5");
  // A fixed salt makes the hash the same on each call, where a fresh one would make two samples
  // differ. Three iterations keep the many calls fast.
  doc.OpenPassword = PasswordHash::Of(u"open", FixedSalt, 3);
  doc.WritePassword = PasswordHash::Of(u"write", FixedSalt, 3);
  CharFormat bold;
  bold.Bold = -1;
  bold.Name = u"Arial \"Narrow\"";
  CharFormat big;
  big.Size = 20.5f;
  big.Color = 255;
  big.GrammarChecked = -1;
  // Neighbouring runs have different formats on purpose: the reader joins adjacent runs of one
  // format, so a document with two equal neighbours would not come back as it was. The first and
  // last runs share the plain format but are not adjacent. The last one ends in "\r", without
  // which the writer refuses the document.
  doc.Runs = {{u"Plain \\ text\ttab, ", CharFormat{}},
              {u"bold \U0001F600 and a lone \xD800 surrogate", bold},
              {u"\rsecond paragraph", big},
              {u" plain again\r", CharFormat{}}};
  return doc;
}

// Creates the folder but not the file, and does not clear a file left by an earlier run. The tests
// share this folder, so each needs its own file names and removes what it saved.
std::filesystem::path TempFile(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "officecomp-word-model-tests";
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(DocumentFile, ReadsAsWritten) {
  DocumentData doc;
  doc.Settings["HyphenationZone"] = OleVariant(std::int32_t{21});
  doc.Settings["AutoHyphenation"] = OleVariant(false);
  doc.OpenPassword = PasswordHash::Of(u"secret", FixedSalt, 1000);
  CharFormat arial;
  arial.Name = u"Arial";
  arial.Bold = -1;
  arial.Size = 10.5f;
  doc.Runs = {{u"Plain, then ", CharFormat{}}, {u"bold \"Arial\"", arial}, {u"\r", CharFormat{}}};
  // The exact text is the contract with files already on disk. Settings come out in name order,
  // AutoHyphenation first although it was set second. The plain format is number 0 and gets no
  // "format" line; Arial becomes format 1, and the third run refers to 0 again. Quotes and the
  // paragraph mark inside text are escaped, so a run stays on one line.
  EXPECT_EQ(WriteDocumentText(doc), "officecomp-word-document 1\n"
                                    "password open pbkdf2-sha256 1000 30313233343536373839616263646566 " +
                                        HexOf(doc.OpenPassword->Digest) +
                                        "\n"
                                        "setting AutoHyphenation b 0\n"
                                        "setting HyphenationZone i 21\n"
                                        "format 1 Name \"Arial\" Size 10.5 Bold -1\n"
                                        "run 0 \"Plain, then \"\n"
                                        "run 1 \"bold \\\"Arial\\\"\"\n"
                                        "run 0 \"\\r\"\n"
                                        "end\n");
}

TEST(DocumentFile, RoundTripsExactlyThroughTextAndDisk) {
  const DocumentData doc = SampleDocument();
  const std::string text = WriteDocumentText(doc);
  EXPECT_EQ(ReadDocumentText(text), doc);

  // Windows line ends, a byte-order mark, comments and blank lines are read as well.
  std::string crlf;
  // Only the ends of lines change here. Paragraph marks within runs are written as a backslash and
  // an r, so the added carriage returns cannot be taken for document text.
  for (char ch : text)
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(ReadDocumentText("\xEF\xBB\xBF" + crlf), doc);
  std::string commented = text;
  // The insertion point is just past the first newline, so the header stays the first line. The
  // inserted lines are a comment, an empty line and one of spaces alone.
  commented.insert(commented.find('\n') + 1, "# written by hand\n\n   \n");
  EXPECT_EQ(ReadDocumentText(commented), doc);

  // Runs of one format written apart are read as one.
  EXPECT_EQ(ReadDocumentText("officecomp-word-document 1\nrun 0 \"one \"\nrun 0 \"run\\r\"\nend\n").Runs,
            (std::vector<TextRun>{{u"one run\r", CharFormat{}}}));

  const std::filesystem::path path = TempFile("round-trip.docx");
  SaveDocumentFile(path, doc);
  EXPECT_EQ(LoadDocumentFile(path), doc);
  // Saving must not leave its ".~saving" companion beside the finished file.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".~saving"));
  // The second save goes over an existing file with a shorter text, since the open password's line
  // is gone. Leftover bytes of the first save would show up as text after "end".
  DocumentData other = SampleDocument();
  other.OpenPassword.reset();
  SaveDocumentFile(path, other);
  EXPECT_EQ(LoadDocumentFile(path), other);
  std::filesystem::remove(path);
}

TEST(DocumentFile, PasswordsAreSaltedHashes) {
  // SHA-256 against the standard's examples (one block, two blocks, nothing).
  const auto sha = [](std::string_view s) { return HexOf(Sha256(s)); };
  EXPECT_EQ(sha("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes need one byte of padding and eight of length, 65 in all, which is one more than
  // a 64-byte block holds. That forces the second block.
  EXPECT_EQ(sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // PBKDF2-HMAC-SHA-256 of the UTF-8 text, as other implementations compute it (a key longer than a
  // block is hashed first).
  EXPECT_EQ(HexOf(PasswordHash::Of(u"p\u00E4ss", FixedSalt, 1000).Digest),
            "6f609bfdbe93df5f45b988fd9ee1322e52c5c9f100195e3ea99d59b36dbdd0b4");
  // A hundred bytes exceed HMAC's 64-byte block, which takes the path where the key is hashed
  // before use.
  EXPECT_EQ(HexOf(PasswordHash::Of(std::u16string(100, u'k'), FixedSalt, 3).Digest),
            "c2e505b38045fae9855ae60fe528bc2e3933801fae8813918cefbe25c608116f");

  const PasswordHash a = PasswordHash::Of(u"secret");
  const PasswordHash b = PasswordHash::Of(u"secret");
  EXPECT_NE(a.Salt, b.Salt); // a fresh salt every time
  EXPECT_NE(a.Digest, b.Digest);
  EXPECT_EQ(a.Iterations, PasswordHash::DefaultIterations);
  EXPECT_TRUE(a.Matches(u"secret"));
  EXPECT_TRUE(b.Matches(u"secret"));
  // Matching is exact: neither a different case nor an empty password is accepted.
  EXPECT_FALSE(a.Matches(u"Secret"));
  EXPECT_FALSE(a.Matches(u""));

  DocumentData doc;
  doc.OpenPassword = a;
  doc.Runs = {{u"\r", CharFormat{}}};
  const std::string text = WriteDocumentText(doc);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  // The match after reading shows that salt, iteration count and digest all survive the text form,
  // as each of them enters the computation.
  EXPECT_TRUE(ReadDocumentText(text).OpenPassword->Matches(u"secret"));
}

// One text that must be refused, with the error it must raise. Line counts from 1, and 0 means the
// error belongs to the file as a whole, in which case the loop does not look for a line number in
// the message.
struct Damaged {
  const char* Label;
  std::string Text;
  Kind ErrorKind;
  int Line;
};

const std::string Head = "officecomp-word-document 1\n";
const std::string Mark = "run 0 \"\\r\"\n";
// A well-formed remainder of a password line: 16 bytes of salt and 32 of digest, with the leading
// space and the line end included. Cases that use it therefore fail for the reason in their label
// and not for the hash.
const std::string Hash = " pbkdf2-sha256 10 30313233343536373839616263646566 "
                         "c2e505b38045fae9855ae60fe528bc2e3933801fae8813918cefbe25c608116f\n";

TEST(DocumentFile, ForeignAndDamagedFilesFailCleanly) {
  const Damaged cases[] = {
      {"empty file", "", Kind::NotADocument, 0},
      {"another program's file", std::string("PK\x03\x04\x14\0\0\0", 8), Kind::NotADocument, 0},
      {"a text file", "Dear sir,\n", Kind::NotADocument, 0},
      {"a workbook of the Excel double", "officecomp-excel-workbook 1\nend\n", Kind::NotADocument, 0},
      {"newer version", "officecomp-word-document 2\nwhatever comes in version 2\n", Kind::NewerVersion, 0},
      {"bad version", "officecomp-word-document one\n" + Mark + "end\n", Kind::Damaged, 1},
      {"truncated", Head + Mark, Kind::Damaged, 0},
      {"no text", Head + "end\n", Kind::Damaged, 0},
      {"no final paragraph mark", Head + "run 0 \"text\"\nend\n", Kind::Damaged, 0},
      {"text after end", Head + Mark + "end\nrun 0 \"x\"\n", Kind::Damaged, 4},
      {"unknown line", Head + "macro \"AutoOpen\"\n" + Mark + "end\n", Kind::Damaged, 2},
      {"unknown setting", Head + "setting Macros b 1\n" + Mark + "end\n", Kind::Damaged, 2},
      {"setting of the wrong type", Head + "setting HyphenationZone s \"21\"\n" + Mark + "end\n",
       Kind::Damaged, 2},
      {"setting given twice", Head + "setting Kind i 1\nsetting Kind i 2\n" + Mark + "end\n", Kind::Damaged,
       3},
      {"setting after the text", Head + Mark + "setting Kind i 1\nend\n", Kind::Damaged, 3},
      {"integer overflow", Head + "setting Kind i 4294967296\n" + Mark + "end\n", Kind::Damaged, 2},
      {"bad boolean", Head + "setting TrackRevisions b 2\n" + Mark + "end\n", Kind::Damaged, 2},
      {"format out of order", Head + "format 2 Bold -1\n" + Mark + "end\n", Kind::Damaged, 2},
      {"unknown attribute", Head + "format 1 Weight 700\n" + Mark + "end\n", Kind::Damaged, 2},
      {"attribute given twice", Head + "format 1 Bold -1 Bold 0\n" + Mark + "end\n", Kind::Damaged, 2},
      {"a value Word does not keep", Head + "format 1 Bold 1\n" + Mark + "end\n", Kind::Damaged, 2},
      {"a size out of range", Head + "format 1 Size 0\n" + Mark + "end\n", Kind::Damaged, 2},
      {"an unquoted font name", Head + "format 1 Name Arial\n" + Mark + "end\n", Kind::Damaged, 2},
      {"run of an unknown format", Head + "run 1 \"\\r\"\nend\n", Kind::Damaged, 2},
      {"format after the text", Head + Mark + "format 1 Bold -1\nend\n", Kind::Damaged, 3},
      {"empty run", Head + "run 0 \"\"\n" + Mark + "end\n", Kind::Damaged, 2},
      {"unterminated text", Head + "run 0 \"open\nend\n", Kind::Damaged, 2},
      {"unknown escape", Head + "run 0 \"\\q\\r\"\nend\n", Kind::Damaged, 2},
      {"invalid UTF-8", Head + "run 0 \"\xFF\\r\"\nend\n", Kind::Damaged, 2},
      {"NUL byte", Head + std::string("run 0 \"\0\\r\"\nend\n", 15), Kind::Damaged, 2},
      {"unknown password kind", Head + "password read" + Hash + Mark + "end\n", Kind::Damaged, 2},
      {"password given twice", Head + "password open" + Hash + "password open" + Hash + Mark + "end\n",
       Kind::Damaged, 3},
      {"unknown hash scheme", Head + "password open md5 10 00 00\n" + Mark + "end\n", Kind::Damaged, 2},
      {"too many iterations", Head + "password open pbkdf2-sha256 4000000000 00 00\n" + Mark + "end\n",
       Kind::Damaged, 2},
      {"short salt", Head + "password open pbkdf2-sha256 10 3031 00\n" + Mark + "end\n", Kind::Damaged, 2},
      {"hash not in hex",
       Head + "password write pbkdf2-sha256 10 30313233343536373839616263646566 " + std::string(64, 'z') +
           "\n" + Mark + "end\n",
       Kind::Damaged, 2},
  };
  for (const Damaged& c : cases) {
    try {
      ReadDocumentText(c.Text);
      // This failure does not end the test, so the remaining cases still run; the label tells
      // which text was accepted.
      ADD_FAILURE() << c.Label << ": read without an error";
    } catch (const EDocumentFileError& e) {
      EXPECT_EQ(e.ErrorKind(), c.ErrorKind) << c.Label << ": " << e.Message();
      EXPECT_EQ(e.Line(), c.Line) << c.Label << ": " << e.Message();
      if (c.Line > 0) {
        EXPECT_NE(e.Message().find("line " + std::to_string(c.Line) + ": "), std::string::npos)
            << e.Message();
      }
    }
  }
}

TEST(DocumentFile, MessagesSayWhatIsWrongAndQuoteNothingOfTheFile) {
  // Returns a marker when nothing is thrown, so a text that is accepted by mistake fails the
  // comparison instead of passing unnoticed.
  auto message = [](const std::string& text) {
    try {
      ReadDocumentText(text);
    } catch (const EDocumentFileError& e) {
      return e.Message();
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(message("<html>"), "the file is not a document file of the Word double");
  EXPECT_EQ(message("officecomp-word-document 7\n"),
            "the document file has format version 7; this Word double reads version 1");
  EXPECT_EQ(message(Head + Mark), "the document file is damaged: the file is truncated (no \"end\")");
  // Repeating a setting is an error even with the same value, and the line reported is that of the
  // second one.
  EXPECT_EQ(message(Head + "setting Kind i 1\nsetting Kind i 1\n" + Mark + "end\n"),
            "the document file is damaged: line 3: setting Kind is given twice");
  EXPECT_EQ(message(Head + "setting my\"secret\" b 1\n" + Mark + "end\n"),
            "the document file is damaged: line 2: 'my?secret?' is not a setting of a document");
}

TEST(DocumentFile, RefusesToWriteWhatItCannotReadBack) {
  // Gives the kind of the refusal, or nothing if the document was written. Each document below but
  // the last is a valid sample with one change, so the refusal can be put down to that change.
  auto kindOf = [](const DocumentData& doc) -> std::optional<Kind> {
    try {
      WriteDocumentText(doc);
    } catch (const EDocumentFileError& e) {
      return e.ErrorKind();
    }
    return std::nullopt;
  };
  DocumentData unknown = SampleDocument();
  unknown.Settings["Macros"] = OleVariant(true);
  EXPECT_EQ(kindOf(unknown), Kind::Unstorable);
  DocumentData wrongType = SampleDocument();
  // The writer does not convert: the text "21" is refused where a 32-bit integer is kept, although
  // a document's own SetSetting accepts it and converts it.
  wrongType.Settings["HyphenationZone"] = OleVariant(u"21");
  EXPECT_EQ(kindOf(wrongType), Kind::Unstorable);
  DocumentData noMark = SampleDocument();
  noMark.Runs.back().Text = u"no mark";
  EXPECT_EQ(kindOf(noMark), Kind::Unstorable);
  // Without any run there is no final paragraph mark either.
  DocumentData empty;
  EXPECT_EQ(kindOf(empty), Kind::Unstorable);
}

TEST(DocumentFile, MissingAndUnwritableFilesRaiseIo) {
  const std::filesystem::path missing = TempFile("does-not-exist.docx");
  // Clears a leftover of that name; removing a file that is not there is no error.
  std::filesystem::remove(missing);
  try {
    LoadDocumentFile(missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const EDocumentFileError& e) {
    EXPECT_EQ(e.ErrorKind(), Kind::Io);
    EXPECT_EQ(e.Message(), "'" + missing.string() + "' could not be found");
  }
  // The path exists but is a folder, so this goes past the check for a missing file and must still
  // raise the document file's own exception.
  EXPECT_THROW(LoadDocumentFile(missing.parent_path()), EDocumentFileError);
  try {
    // TempFile creates the test folder alone, so this subfolder is missing, and saving is expected
    // to fail instead of creating it.
    SaveDocumentFile(TempFile("no-such-folder") / "letter.docx", SampleDocument());
    ADD_FAILURE() << "a file was written into a missing folder";
  } catch (const EDocumentFileError& e) {
    EXPECT_EQ(e.ErrorKind(), Kind::Io);
  }
  // A failed write leaves the file that was there.
  const std::filesystem::path kept = TempFile("kept.docx");
  SaveDocumentFile(kept, SampleDocument());
  DocumentData bad = SampleDocument();
  // A document without runs cannot be written, so the save fails on its content and the earlier
  // file must still load as the full sample.
  bad.Runs.clear();
  EXPECT_THROW(SaveDocumentFile(kept, bad), EDocumentFileError);
  EXPECT_EQ(LoadDocumentFile(kept), SampleDocument());
  std::filesystem::remove(kept);
}

} // namespace
