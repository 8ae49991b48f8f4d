// The Excel double's workbook file: the readable text form, exact round trips through text and disk,
// and clean failures for foreign, newer, damaged and unreadable files.
#include "officecomp/office/excel/model/WorkbookFile.h"

#include "officecomp/base/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace officecomp;
using namespace officecomp::office::excel::model;

namespace {

using Kind = EWorkbookFileError::Kind;

// Builds a valid book with values that are hard to store exactly. Tests below reach its sheets by
// index and change one thing in it, so the order matters: the filled worksheet is 0, the chart
// sheet 1 and the empty worksheet 2.
WorkbookData SampleBook() {
  WorkbookData book;
  book.Properties["Title"] = OleVariant(u"Budget \"2024\"");
  book.Properties["Saved"] = OleVariant(true);
  book.Properties["ConflictResolution"] = OleVariant(std::int32_t{1});
  book.Properties["Ratio"] = OleVariant(0.1);
  // An Empty property has to come back as a property that exists, since the books are compared as
  // a whole.
  book.Properties["Nothing"] = OleVariant();

  SheetData data;
  data.Name = u"Data \u00E4";
  data.Properties["Visible"] = OleVariant(std::int32_t{-1});
  CellStore& c = data.Cells;
  c.Put(1, 1, OleVariant(12.0));
  c.Put(1, 2, OleVariant(-0.1));
  // This number and the next are lost or altered if written with a fixed or small number of
  // digits.
  c.Put(1, 3, OleVariant(1e-300));
  c.Put(1, 4, OleVariant(123456789.123456789));
  // Quotes, backslashes and control characters would break a line-based, quoted format unless they
  // are escaped.
  c.Put(2, 1, OleVariant(u"quote \" backslash \\ tab\t newline\n cr\r bell\a"));
  // The emoji is a proper surrogate pair. The lone \xD800 has no valid UTF-8 form, so it can't be
  // written as an ordinary character and still come back the same.
  c.Put(2, 2, OleVariant(u"emoji \U0001F600 and a lone \xD800 surrogate"));
  c.Put(2, 3, OleVariant(true));
  c.Put(2, 4, ErrorVariant(CellErrorValue::Div0));
  // The fraction is the time of day, here noon, and must survive along with the date type.
  c.Put(3, 1, OleVariant::FromDate(45000.5));
  // Scaled by 10000, this is -1.2345, which uses all four decimals of the currency type.
  c.Put(3, 2, OleVariant::FromCurrency({-12345}));
  c.Put(3, 3, OleVariant(u"'0042"));
  c.Put(3, 4, OleVariant(u"=A1*2"));
  // The store does not compute SUM, so the 42 below is a stored value that only the file can bring
  // back. It is set after Put because it needs the formula in place.
  c.Put(4, 1, OleVariant(u"=SUM(A1:D1)"));
  c.SetFormulaValue(4, 1, OleVariant(42.0));
  // The last cell of the grid, XFD1048576, tests the largest row and column an address can have.
  c.Put(1048576, 16384, OleVariant(u"far away"));
  book.Sheets.push_back(std::move(data));

  SheetData chart;
  chart.Name = u"Chart1";
  chart.Kind = SheetKind::Chart;
  chart.Properties["ChartType"] = OleVariant(std::int32_t{51});
  book.Sheets.push_back(std::move(chart));

  SheetData empty;
  empty.Name = u"Bob's";
  book.Sheets.push_back(std::move(empty));
  return book;
}

// Creates the shared folder if needed but not the file, so a test may use the path of a file that
// must not exist. The tests use different names, as they all share this one folder.
std::filesystem::path TempFile(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "officecomp-model-tests";
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(WorkbookFile, ReadsAsWritten) {
  WorkbookData book;
  book.Properties["Title"] = OleVariant(u"Q1");
  SheetData sheet;
  sheet.Name = u"Sheet1";
  sheet.Cells.Put(1, 1, OleVariant(12.0));
  sheet.Cells.Put(1, 2, OleVariant(u"=A1*2"));
  sheet.Cells.Put(2, 1, OleVariant(u"say \"hi\""));
  sheet.Cells.Put(2, 2, OleVariant(u"'12"));
  book.Sheets.push_back(std::move(sheet));
  SheetData chart;
  chart.Name = u"Chart1";
  chart.Kind = SheetKind::Chart;
  book.Sheets.push_back(std::move(chart));

  // Cells follow row by row. A formula is written with its stored value after it: B1 has "e" for
  // Empty, since its result of 24 is computed when read and was not stored. The "p" before the
  // value of B2 stands for the apostrophe, which is not part of the text.
  EXPECT_EQ(WriteWorkbookText(book), "officecomp-excel-workbook 1\n"
                                     "property Title s \"Q1\"\n"
                                     "sheet worksheet \"Sheet1\"\n"
                                     "cell A1 n 12\n"
                                     "cell B1 f \"=A1*2\" e\n"
                                     "cell A2 s \"say \\\"hi\\\"\"\n"
                                     "cell B2 p s \"12\"\n"
                                     "sheet chart \"Chart1\"\n"
                                     "end\n");
}

// Compares whole books, so a lost property, prefix flag or stored formula value fails as surely as
// a wrong number.
TEST(WorkbookFile, RoundTripsExactlyThroughTextAndDisk) {
  const WorkbookData book = SampleBook();
  const std::string text = WriteWorkbookText(book);
  EXPECT_EQ(ReadWorkbookText(text), book);

  // Windows line ends, a byte-order mark, comments and blank lines are read as well.
  std::string crlf;
  // Turns each line end into \r\n. One sample cell contains a newline of its own, which has to be
  // escaped in the text to come through this unchanged.
  for (char ch : text)
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(ReadWorkbookText("\xEF\xBB\xBF" + crlf), book);
  std::string commented = text;
  // Goes in after the first line, because the format line has to stay at the top.
  commented.insert(commented.find('\n') + 1, "# written by hand\n\n   \n");
  EXPECT_EQ(ReadWorkbookText(commented), book);

  const std::filesystem::path path = TempFile("round-trip.xlsx");
  SaveWorkbookFile(path, book);
  EXPECT_EQ(LoadWorkbookFile(path), book);
  // The name with this suffix is used while saving; after a successful save it must be gone.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".~saving"));
  // Saving again replaces the file.
  WorkbookData other = SampleBook();
  // The second book is shorter than the first, so anything left over from the old file would show.
  other.Sheets.pop_back();
  SaveWorkbookFile(path, other);
  EXPECT_EQ(LoadWorkbookFile(path), other);
  std::filesystem::remove(path);
}

// Checks types directly: a date or currency that came back as a plain double would have lost its
// meaning even with the right number.
TEST(WorkbookFile, CellValuesKeepTheirTypes) {
  const WorkbookData back = ReadWorkbookText(WriteWorkbookText(SampleBook()));
  const CellStore& c = back.Sheets[0].Cells;
  EXPECT_EQ(c.Value(3, 1).VType(), VT_DATE);
  EXPECT_EQ(c.Value(3, 2).VType(), VT_CY);
  EXPECT_EQ(c.Value(3, 3), OleVariant(u"0042"));
  EXPECT_TRUE(c.Find(3, 3)->TextPrefix);
  // The formula is =A1*2 and A1 is 12.
  EXPECT_EQ(c.Value(3, 4), OleVariant(24.0)); // computed again after reading
  EXPECT_EQ(c.Value(4, 1), OleVariant(42.0)); // the stored value of a formula not computed here
  EXPECT_EQ(back.Properties.at("ConflictResolution").VType(), VT_I4);
  EXPECT_EQ(back.Sheets[1].Kind, SheetKind::Chart);
}

// One unreadable text and how it must fail. Text is a std::string because some cases contain NUL
// bytes, which would cut a C string short; those cases give their length explicitly.
struct Damaged {
  const char* Label;
  std::string Text;
  Kind ErrorKind;
  // Counts from 1; 0 means that the error belongs to the file as a whole, such as a missing "end",
  // and not to one line.
  int Line;
};

const std::string Head = "officecomp-excel-workbook 1\n";
const std::string Sheet = "sheet worksheet \"Sheet1\"\n";

// A file without the format line is NotAWorkbook and a higher version is NewerVersion, even if the
// rest makes no sense; after that, everything wrong is Damaged.
TEST(WorkbookFile, ForeignAndDamagedFilesFailCleanly) {
  const Damaged cases[] = {
      {"empty file", "", Kind::NotAWorkbook, 0},
      {"another program's file", std::string("PK\x03\x04\x14\0\0\0", 8), Kind::NotAWorkbook, 0},
      {"a text file", "Hello, world\n", Kind::NotAWorkbook, 0},
      {"magic with a suffix", "officecomp-excel-workbookX 1\n" + Sheet + "end\n", Kind::NotAWorkbook, 0},
      {"newer version", "officecomp-excel-workbook 2\nwhatever comes in version 2\n", Kind::NewerVersion, 0},
      {"bad version", "officecomp-excel-workbook one\n" + Sheet + "end\n", Kind::Damaged, 1},
      {"version zero", "officecomp-excel-workbook 0\n" + Sheet + "end\n", Kind::Damaged, 1},
      {"truncated", Head + Sheet + "cell A1 n 1\n", Kind::Damaged, 0},
      {"no sheets", Head + "end\n", Kind::Damaged, 0},
      {"text after end", Head + Sheet + "end\ncell A1 n 1\n", Kind::Damaged, 4},
      {"unknown line", Head + Sheet + "macro \"Auto_Open\"\nend\n", Kind::Damaged, 3},
      {"cell outside the grid", Head + Sheet + "cell A0 n 1\nend\n", Kind::Damaged, 3},
      {"an area for a cell", Head + Sheet + "cell A1:B2 n 1\nend\n", Kind::Damaged, 3},
      {"a sheet-qualified cell", Head + Sheet + "cell Sheet2!A1 n 1\nend\n", Kind::Damaged, 3},
      {"not a number", Head + Sheet + "cell A1 n twelve\nend\n", Kind::Damaged, 3},
      {"infinite number", Head + Sheet + "cell A1 n inf\nend\n", Kind::Damaged, 3},
      {"unknown value type", Head + Sheet + "cell A1 q 1\nend\n", Kind::Damaged, 3},
      {"missing value", Head + Sheet + "cell A1\nend\n", Kind::Damaged, 3},
      {"trailing text", Head + Sheet + "cell A1 n 1 2\nend\n", Kind::Damaged, 3},
      {"bad boolean", Head + Sheet + "cell A1 b 2\nend\n", Kind::Damaged, 3},
      {"unknown error code", Head + Sheet + "cell A1 x 1234\nend\n", Kind::Damaged, 3},
      {"an empty cell", Head + Sheet + "cell A1 e\nend\n", Kind::Damaged, 3},
      {"formula without '='", Head + Sheet + "cell A1 f \"A1\" e\nend\n", Kind::Damaged, 3},
      {"prefix on a number", Head + Sheet + "cell A1 p n 1\nend\n", Kind::Damaged, 3},
      {"cell given twice", Head + Sheet + "cell A1 n 1\ncell a1 n 2\nend\n", Kind::Damaged, 4},
      {"cell before any sheet", Head + "cell A1 n 1\n" + Sheet + "end\n", Kind::Damaged, 2},
      {"cell of a chart sheet", Head + "sheet chart \"C\"\ncell A1 n 1\nend\n", Kind::Damaged, 3},
      {"unknown sheet kind", Head + "sheet dialog \"D\"\nend\n", Kind::Damaged, 2},
      {"invalid sheet name", Head + "sheet worksheet \"a:b\"\nend\n", Kind::Damaged, 2},
      {"unquoted sheet name", Head + "sheet worksheet Sheet1\nend\n", Kind::Damaged, 2},
      {"duplicate sheet name", Head + Sheet + "sheet chart \"SHEET1\"\nend\n", Kind::Damaged, 3},
      {"duplicate property", Head + "property A i 1\nproperty A i 2\n" + Sheet + "end\n", Kind::Damaged, 3},
      {"bad property name", Head + "property 1A i 1\n" + Sheet + "end\n", Kind::Damaged, 2},
      {"integer overflow", Head + "property A i 4294967296\n" + Sheet + "end\n", Kind::Damaged, 2},
      {"unterminated text", Head + Sheet + "cell A1 s \"open\nend\n", Kind::Damaged, 3},
      {"unknown escape", Head + Sheet + "cell A1 s \"\\q\"\nend\n", Kind::Damaged, 3},
      {"short \\u escape", Head + Sheet + "cell A1 s \"\\u12\"\nend\n", Kind::Damaged, 3},
      {"invalid UTF-8", Head + Sheet + "cell A1 s \"\xFF\xFE\"\nend\n", Kind::Damaged, 3},
      {"control character", Head + Sheet + "cell A1 s \"\x01\"\nend\n", Kind::Damaged, 3},
      {"NUL byte", Head + Sheet + std::string("cell A1 s \"\0\"\nend\n", 18), Kind::Damaged, 3},
  };
  for (const Damaged& c : cases) {
    try {
      ReadWorkbookText(c.Text);
      // Does not end the test, so the remaining cases still run and one pass shows all the failing
      // labels.
      ADD_FAILURE() << c.Label << ": read without an error";
    } catch (const EWorkbookFileError& e) {
      EXPECT_EQ(e.ErrorKind(), c.ErrorKind) << c.Label << ": " << e.Message();
      EXPECT_EQ(e.Line(), c.Line) << c.Label << ": " << e.Message();
      // Errors of the whole file have no line to name, so the message is searched only when a line
      // is expected.
      if (c.Line > 0) {
        EXPECT_NE(e.Message().find("line " + std::to_string(c.Line) + ": "), std::string::npos)
            << e.Message();
      }
    }
  }
}

TEST(WorkbookFile, MessagesSayWhatIsWrong) {
  // Returns the error's message, or a fixed text when nothing was thrown, so a missing error shows
  // as a failed comparison. The fallback is built as a std::string because both returns of the
  // lambda must have the same type.
  auto message = [](const std::string& text) {
    try {
      ReadWorkbookText(text);
    } catch (const EWorkbookFileError& e) {
      return e.Message();
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(message("<html>"), "the file is not a workbook file of the Excel double");
  EXPECT_EQ(message("officecomp-excel-workbook 7\n"),
            "the workbook file has format version 7; this Excel double reads version 1");
  EXPECT_EQ(message(Head + Sheet), "the workbook file is damaged: the file is truncated (no \"end\")");
  EXPECT_EQ(message(Head + Sheet + "cell B2 n 1\ncell B2 n 1\nend\n"),
            "the workbook file is damaged: line 4: cell B2 is given twice");
}

// The writer applies the reader's rules in advance, so a book that could not be loaded again is
// refused when saving, while its data still exists.
TEST(WorkbookFile, RefusesToWriteWhatItCannotReadBack) {
  // Gives nullopt when writing succeeds, which compares unequal to any Kind. The return type is
  // spelled out because the two returns have different types.
  auto kindOf = [](const WorkbookData& book) -> std::optional<Kind> {
    try {
      WriteWorkbookText(book);
    } catch (const EWorkbookFileError& e) {
      return e.ErrorKind();
    }
    return std::nullopt;
  };
  // Each case starts from the valid sample and changes one thing, so the refusal can only come
  // from that change.
  WorkbookData badName = SampleBook();
  badName.Sheets[0].Name = u"a/b";
  EXPECT_EQ(kindOf(badName), Kind::Unstorable);
  WorkbookData twice = SampleBook();
  // The first sheet is "Data ä" and this is "data Ä": names must differ by more than case, also
  // outside ASCII.
  twice.Sheets[1].Name = u"data \u00C4";
  EXPECT_EQ(kindOf(twice), Kind::Unstorable);
  WorkbookData object = SampleBook();
  // An object pointer can't be turned into text that means anything in a later run, so it is
  // refused even when null.
  object.Properties["Window"] = OleVariant(static_cast<IDispatch*>(nullptr));
  EXPECT_EQ(kindOf(object), Kind::Unstorable);
  WorkbookData name = SampleBook();
  name.Properties["bad name"] = OleVariant(1);
  EXPECT_EQ(kindOf(name), Kind::Unstorable);
  WorkbookData chartCells = SampleBook();
  // Sheet 1 is the chart sheet, and the reader refuses cells there too.
  chartCells.Sheets[1].Cells.Put(1, 1, OleVariant(1.0));
  EXPECT_EQ(kindOf(chartCells), Kind::Unstorable);
}

TEST(WorkbookFile, MissingAndUnwritableFilesRaiseIo) {
  const std::filesystem::path missing = TempFile("does-not-exist.xlsx");
  // Removes a file that an earlier run may have left; it is no error if there is none.
  std::filesystem::remove(missing);
  try {
    LoadWorkbookFile(missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const EWorkbookFileError& e) {
    EXPECT_EQ(e.ErrorKind(), Kind::Io);
    EXPECT_EQ(e.Message(), "'" + missing.string() + "' could not be found");
  }
  // A folder is not a workbook file either.
  EXPECT_THROW(LoadWorkbookFile(missing.parent_path()), EWorkbookFileError);

  // TempFile creates only the shared folder, so "no-such-folder" is missing and saving must report
  // that instead of creating it.
  const std::filesystem::path nowhere = TempFile("no-such-folder") / "book.xlsx";
  try {
    SaveWorkbookFile(nowhere, SampleBook());
    ADD_FAILURE() << "a file was written into a missing folder";
  } catch (const EWorkbookFileError& e) {
    EXPECT_EQ(e.ErrorKind(), Kind::Io);
  }

  // A damaged file on disk fails as its text does.
  const std::filesystem::path damaged = TempFile("damaged.xlsx");
  {
    // The block closes the stream, so the text is on disk before it is loaded. Binary mode keeps
    // the line ends as written on Windows as well.
    std::ofstream out(damaged, std::ios::binary);
    out << Head << Sheet << "cell A1 n\n";
  }
  try {
    LoadWorkbookFile(damaged);
    ADD_FAILURE() << "a damaged file was read";
  } catch (const EWorkbookFileError& e) {
    EXPECT_EQ(e.ErrorKind(), Kind::Damaged);
    EXPECT_EQ(e.Line(), 3);
  }
  std::filesystem::remove(damaged);
}

} // namespace
