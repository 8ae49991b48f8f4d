// The Excel double's ranges as the range component reaches them, by DISPID: typed input, widths,
// heights, indents and reading orders kept on the sheet (whichever range object wrote them), the
// geometry they give, the methods with an effect, and every method of the range's table answering and
// journalled. Then chart sheets: Charts by name, Export's picture, the 3-D settings Excel refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace officecomp::office::excel {
namespace {

// The range members by their published DISPIDs.
namespace dispid {
// These are read and written through Get, Put and TryPut, while the group below holds methods that
// go through Call. The method numbers are repeated in the table of
// EveryMethodAnswersByItsDispidAndIsJournalled, so a correction has to be made in both places.
constexpr DISPID Value = 0x6, Formula = 0x105, Text = 0x8A, ColumnWidth = 0xF2, RowHeight = 0x110,
                 IndentLevel = 0xC9, ReadingOrder = 0x3CF, Width = 0x7A, Height = 0x7B, Left = 0x7F,
                 Top = 0x7E, PrefixCharacter = 0x1F8, Count = 0x76;
constexpr DISPID Clear = 0x6F, ClearFormats = 0x70, Copy = 0x227, Cut = 0x235, PasteSpecial = 0x788,
                 Sort = 0x370, AutoFit = 0xED, FillDown = 0xF8, FillRight = 0xFA, Find = 0x18E,
                 FindNext = 0x18F, Replace = 0xE2, Delete = 0x75, Insert = 0xFC, SpecialCells = 0x19A,
                 NoteText = 0x467, AddComment = 0x56D, InsertIndent = 0x565, Merge = 0x234, GoalSeek = 0x1D8,
                 AutoFill = 0x1C1, AutoComplete = 0x4A1;
} // namespace dispid

// Gives each test a running application with one workbook and its first worksheet. Get, Put and
// Call take an address, ask the sheet for that range and go through its dispatch interface by
// DISPID; Cell asks the server for the stored value instead, so a test can check a write without
// trusting the range's own read.
class ExcelRangeDouble : public testkit::ExcelDoubleTest {
protected:
  void SetUp() override {
    // The base fixture is set up first, before the application is created, and TearDown runs in
    // the opposite order.
    ExcelDoubleTest::SetUp();
    FApp = Excel::CoExcelApplication::Create();
    ComPtr<Excel::Workbooks> books;
    CheckAutoResult(FApp->get_Workbooks(books.ReleaseAndGetAddressOf()));
    CheckAutoResult(books->Add(EmptyParam, 0, FBook.ReleaseAndGetAddressOf()));
    ComPtr<Excel::Sheets> sheets;
    CheckAutoResult(FBook->get_Worksheets(sheets.ReleaseAndGetAddressOf()));
    ComPtr<IDispatch> d;
    // The item comes back as a plain IDispatch, so it has to be cast to the worksheet interface
    // before FSheet can hold it.
    CheckAutoResult(sheets->get_Item(OleVariant(1), d.ReleaseAndGetAddressOf()));
    FSheet = IntfCast<Excel::_Worksheet>(d.Get());
    // Creating the application and the workbook may leave lines of its own; clearing last lets a
    // test start from an empty journal.
    Journal().Clear();
  }
  void TearDown() override {
    // Sheet, workbook and application are let go from child to parent before the base fixture's
    // TearDown, so this fixture holds no reference to them by then.
    FSheet = nullptr;
    FBook = nullptr;
    FApp = nullptr;
    ExcelDoubleTest::TearDown();
  }

  // Asks the sheet for the range anew on every call. A value put through one call and read through
  // another therefore shows that it is kept on the sheet, not in the range object that wrote it.
  ComPtr<Excel::ExcelRange> R(const char16_t* address) {
    ComPtr<Excel::ExcelRange> r;
    CheckAutoResult(FSheet->get_Range(OleVariant(address), EmptyParam, r.ReleaseAndGetAddressOf()));
    return r;
  }
  OleVariant Get(const char16_t* address, DISPID id) { return DispGet(R(address).Get(), id); }
  void Put(const char16_t* address, DISPID id, const OleVariant& v) { DispPut(R(address).Get(), id, v); }
  // Arguments are positional. EmptyParam holds the place of an optional one that is left out
  // before a later one that is given.
  OleVariant Call(const char16_t* address, DISPID id, std::initializer_list<OleVariant> args = {}) {
    return DispCall(R(address).Get(), id, args);
  }
  // Depends on the first new workbook being named Book1 and its first sheet Sheet1; a test that
  // renames either can't use it.
  OleVariant Cell(const char* cell) { return Server().CellValue("Book1", "Sheet1", cell); }
  // The HRESULT of a put, with the description Excel gave.
  HRESULT TryPut(const char16_t* address, DISPID id, const OleVariant& v,
                 std::string* description = nullptr) {
    try {
      Put(address, id, v);
      return S_OK;
    } catch (const EOleSysError& e) {
      // Written only on failure; after a successful put the caller's string keeps what it held.
      if (description) *description = e.what();
      return e.ErrorCode();
    }
  }

  ComPtr<Excel::_Application> FApp;
  ComPtr<Excel::_Workbook> FBook;
  ComPtr<Excel::_Worksheet> FSheet;
};

TEST_F(ExcelRangeDouble, TextWrittenIntoACellIsTakenAsTypedInput) {
  // The text becomes a number, hence VT_R8 below, and the formula in A2 can calculate with it: 12
  // * 2 = 24.
  Put(u"A1", dispid::Value, OleVariant(u"12"));
  Put(u"A2", dispid::Formula, OleVariant(u"=A1*2"));
  // The leading apostrophe keeps the entry as text. It is not part of the value, which reads as
  // 12, and is found again only through PrefixCharacter.
  Put(u"A3", dispid::Value, OleVariant(u"'12"));
  Put(u"A4", dispid::Value, OleVariant(u"true"));
  EXPECT_EQ(Cell("A1").VType(), VT_R8);
  EXPECT_EQ(Cell("A1").AsR8(), 12.0);
  EXPECT_EQ(Cell("A2").AsR8(), 24.0);
  EXPECT_EQ(Cell("A3").ToWideString(), u"12");
  EXPECT_EQ(Get(u"A3", dispid::PrefixCharacter).ToWideString(), u"'");
  EXPECT_EQ(Get(u"A1", dispid::PrefixCharacter).ToWideString(), u"");
  EXPECT_EQ(Cell("A4").VType(), VT_BOOL);
  EXPECT_EQ(Get(u"A2", dispid::Text).ToWideString(), u"24");
  // A single value goes to every area of a union; Text of cells that differ is Null.
  Put(u"C1,C3", dispid::Value, OleVariant(7));
  EXPECT_EQ(Cell("C3").AsR8(), 7.0);
  // C2 lies between the two areas of the union and must not be written.
  EXPECT_TRUE(Cell("C2").IsEmpty());
  // A1 shows 12 and A2 shows 24, so there is no common text. The five empty cells of D1:D5 do
  // agree, which gives an empty string and not Null.
  EXPECT_TRUE(Get(u"A1:A2", dispid::Text).IsNull());
  EXPECT_EQ(Get(u"D1:D5", dispid::Text).ToWideString(), u"");
}

TEST_F(ExcelRangeDouble, WidthsHeightsIndentsAndReadingOrdersStayOnTheSheet) {
  EXPECT_EQ(Get(u"B2", dispid::ColumnWidth).AsR8(), 8.43);
  // By the rule of 7 pixels a character plus 5, 8.43 characters make 64.01 pixels, taken as 64; at
  // 0.75 point a pixel that is exactly 48. Left of B2 is the same number because only column A
  // stands before it.
  EXPECT_EQ(Get(u"B2", dispid::Width).AsR8(), 48.0);
  EXPECT_EQ(Get(u"B2", dispid::Left).AsR8(), 48.0);
  EXPECT_EQ(Get(u"B2", dispid::Top).AsR8(), 15.0);
  EXPECT_EQ(Get(u"B2", dispid::ReadingOrder).ToInt32(), -5002); // xlContext

  Put(u"A1", dispid::ColumnWidth, OleVariant(u"20")); // text, as a form file holds it
  Put(u"A:A", dispid::RowHeight, OleVariant(30.0));   // every row: one run, not a million entries
  Put(u"B2:C3", dispid::IndentLevel, OleVariant(u"2"));
  Put(u"C3", dispid::ReadingOrder, OleVariant(-5004)); // xlRTL
  // Read through other range objects of the same cells.
  EXPECT_EQ(Get(u"A7", dispid::ColumnWidth).AsR8(), 20.0);
  // 20 * 7 + 5 = 145 pixels, times 0.75 gives 108.75 points. The width was put on A1 alone, yet A5
  // and A7 see it because a width belongs to the whole column.
  EXPECT_EQ(Get(u"A5", dispid::Width).AsR8(), 108.75); // (20 * 7 + 5) pixels
  EXPECT_EQ(Get(u"B2", dispid::Left).AsR8(), 108.75);
  // Rows 1 and 2 lie above B3, each now 30 points high.
  EXPECT_EQ(Get(u"B3", dispid::Top).AsR8(), 60.0);
  EXPECT_EQ(Get(u"Z9", dispid::RowHeight).AsR8(), 30.0);
  EXPECT_EQ(Get(u"C2", dispid::IndentLevel).ToInt32(), 2);
  EXPECT_EQ(Get(u"C3", dispid::ReadingOrder).ToInt32(), -5004);
  // Cells that differ read as Null.
  EXPECT_TRUE(Get(u"A1:B1", dispid::ColumnWidth).IsNull());
  // B1 still has indent 0 while B2 has 2.
  EXPECT_TRUE(Get(u"B1:B2", dispid::IndentLevel).IsNull());
  EXPECT_TRUE(Get(u"B3:C3", dispid::ReadingOrder).IsNull());
  EXPECT_EQ(Get(u"B2:C3", dispid::IndentLevel).ToInt32(), 2);

  // Indent and reading order are cell formats and go back to their defaults of 0 and xlContext;
  // the width of column A has to survive.
  Call(u"B2:C3", dispid::ClearFormats);
  EXPECT_EQ(Get(u"B2:C3", dispid::IndentLevel).ToInt32(), 0);
  EXPECT_EQ(Get(u"C3", dispid::ReadingOrder).ToInt32(), -5002);
  EXPECT_EQ(Get(u"A1", dispid::ColumnWidth).AsR8(), 20.0) << "widths are no cell format";
}

// All the puts go to A1, so a value stored before its refusal would show in the reads at the end.
// A null Message means that only the error code is compared.
TEST_F(ExcelRangeDouble, RefusesWhatExcelRefusesAndChangesNothing) {
  const struct {
    DISPID Id;
    OleVariant Value;
    const char* Message;
  } refused[] = {
      {dispid::ColumnWidth, OleVariant(256.0),
       "Unable to set the ColumnWidth property of the ExcelRange class"},
      {dispid::ColumnWidth, OleVariant(u"wide"), nullptr},
      {dispid::RowHeight, OleVariant(-1.0), nullptr},
      {dispid::RowHeight, OleVariant(410.0), nullptr},
      {dispid::IndentLevel, OleVariant(251), nullptr},
      {dispid::ReadingOrder, OleVariant(7), nullptr},
      {dispid::ReadingOrder, OleVariant(), nullptr},
  };
  for (const auto& r : refused) {
    std::string description;
    // TryPut returns S_OK for a put that was wrongly accepted, so that case fails here too.
    EXPECT_EQ(TryPut(u"A1", r.Id, r.Value, &description), XL_E_OBJECTDEFINED) << r.Id;
    if (r.Message) {
      EXPECT_EQ(description, r.Message);
    }
  }
  EXPECT_EQ(Get(u"A1", dispid::ColumnWidth).AsR8(), 8.43);
  EXPECT_EQ(Get(u"A1", dispid::RowHeight).AsR8(), 15.0);
  EXPECT_EQ(Get(u"A1", dispid::IndentLevel).ToInt32(), 0);
  EXPECT_EQ(Get(u"A1", dispid::ReadingOrder).ToInt32(), -5002);
}

TEST_F(ExcelRangeDouble, ClearCopyCutAndPasteMoveCells) {
  Put(u"A1", dispid::Value, OleVariant(1));
  Put(u"A2", dispid::Formula, OleVariant(u"=A1+1"));
  // The single cell C5 names the top left corner of the destination, so A2 lands in C6. Its
  // reference moves by the same two columns and four rows, from A1 to C5.
  Call(u"A1:A2", dispid::Copy, {OleVariant(R(u"C5"))});
  EXPECT_EQ(Cell("C6").AsR8(), 2.0);
  EXPECT_EQ(Server().CellFormula("Book1", "Sheet1", "C6"), u"=C5+1") << "a copy moves its references";

  Call(u"A1:A2", dispid::Cut, {OleVariant(u"E1")}); // an address names the destination too
  EXPECT_TRUE(Cell("A1").IsEmpty());
  // After a cut the formula follows the cell it refers to: it now reads E1, which holds 1, and
  // gives 2. Had it gone on reading the emptied A1, it would give 1.
  EXPECT_EQ(Cell("E2").AsR8(), 2.0);

  Call(u"E1:E2", dispid::Copy); // to the clipboard
  // Changed after the copy and before the paste: the paste must give 10 and 11, the source's
  // present values, not the 1 and 2 it held when copied.
  Put(u"E1", dispid::Value, OleVariant(10));
  Call(u"G1", dispid::PasteSpecial, {OleVariant(-4163)}); // xlPasteValues: what the cells show now
  EXPECT_EQ(Cell("G1").AsR8(), 10.0);
  // A cell without a formula gives its constant here, so "11" also proves that the formula itself
  // was not pasted.
  EXPECT_EQ(Server().CellFormula("Book1", "Sheet1", "G2"), u"11");

  Call(u"C5:G6", dispid::Clear);
  EXPECT_TRUE(Cell("C6").IsEmpty());
  EXPECT_TRUE(Cell("G1").AsR8() == 10.0) << "outside the cleared range";
}

TEST_F(ExcelRangeDouble, SortOrdersRowsByTheirKeysAsExcelDoes) {
  const char16_t* values[] = {u"Name", u"pear", u"7", u"", u"Apple", u"TRUE", u"3"};
  for (int i = 0; i < 7; ++i) {
    const std::u16string cell = u"A" + StringToWide(std::to_string(i + 1));
    // Typed input turns "7" and "3" into numbers, "TRUE" into a boolean and the empty text into a
    // blank cell, so the column holds every kind the sort has to rank. Column B gets the original
    // position, 0 to 6, to show which row went where.
    Put(cell.c_str(), dispid::Value, OleVariant(values[i]));
    const std::u16string b = u"B" + StringToWide(std::to_string(i + 1));
    Put(b.c_str(), dispid::Value, OleVariant(i));
  }
  // Key1 A1, ascending, Header xlYes: numbers, text ignoring case, booleans, blanks last; B moves along.
  Call(u"A1:B7", dispid::Sort,
       {OleVariant(R(u"A1")), OleVariant(1), EmptyParam, EmptyParam, OleVariant(1), EmptyParam, OleVariant(1),
        OleVariant(1)});
  std::vector<std::string> column;
  for (const char* c : {"A1", "A2", "A3", "A4", "A5", "A6", "A7"})
    column.push_back(Cell(c).ToString());
  // The heading stays on top because the last argument, Header, is 1. The value 3 came from
  // position 6, so B2 is 6; the blank came from position 3 and goes last, so B7 is 3.
  EXPECT_EQ(column, (std::vector<std::string>{"Name", "3", "7", "Apple", "pear", "True", ""}));
  EXPECT_EQ(Cell("B2").ToInt32(), 6);
  EXPECT_EQ(Cell("B7").ToInt32(), 3);
  // Covers only the rows 3, 7, Apple and pear, leaving out the heading, the boolean and the blank.
  // Descending puts text before numbers, and the key may be given as an address instead of a
  // range.
  Call(u"A2:B5", dispid::Sort, {OleVariant(u"A2"), OleVariant(2)}); // descending
  EXPECT_EQ(Cell("A2").ToString(), "pear");
  EXPECT_EQ(Cell("A5").ToString(), "3");
}

TEST_F(ExcelRangeDouble, AutoFitFillAndAutoFillWriteWhatTheyShouldWhere) {
  Put(u"A1", dispid::Value, OleVariant(u"a long heading"));
  Put(u"A2", dispid::Value, OleVariant(5));
  Call(u"A1:B2", dispid::AutoFit);
  // The heading has 14 characters and decides the width over the shorter 5 below it: (14 * 7 + 5)
  // / 7 is 14.71 to two decimals.
  EXPECT_NEAR(Get(u"A1", dispid::ColumnWidth).AsR8(), 14.71, 1e-9);
  EXPECT_EQ(Get(u"B1", dispid::ColumnWidth).AsR8(), 8.43) << "nothing to fit: the standard width";

  Put(u"C1", dispid::Formula, OleVariant(u"=A2*2"));
  // The first row of the range is the source. C3 lies two rows lower, so A2 becomes A4; FillRight
  // likewise takes the first column, and two columns on A2 becomes C2.
  Call(u"C1:C3", dispid::FillDown);
  EXPECT_EQ(Server().CellFormula("Book1", "Sheet1", "C3"), u"=A4*2");
  Call(u"C1:E1", dispid::FillRight);
  EXPECT_EQ(Server().CellFormula("Book1", "Sheet1", "E1"), u"=C2*2");

  Put(u"G1", dispid::Value, OleVariant(2));
  Put(u"G2", dispid::Value, OleVariant(5));
  Call(u"G1:G2", dispid::AutoFill, {OleVariant(R(u"G1:G5")), OleVariant(2)}); // xlFillSeries
  // The two source cells set a step of 3, so the series runs 2, 5, 8, 11, 14.
  EXPECT_EQ(Cell("G5").AsR8(), 14.0);
  EXPECT_THROW(Call(u"G1:G2", dispid::AutoFill, {OleVariant(R(u"H1:H5"))}), EOleException)
      << "the destination must start with the source";
}

TEST_F(ExcelRangeDouble, FindReplaceSpecialCellsAndGoalSeekSearchTheCells) {
  Put(u"A1", dispid::Value, OleVariant(u"apple"));
  Put(u"B2", dispid::Value, OleVariant(u"Pineapple"));
  Put(u"C3", dispid::Formula, OleVariant(u"=B4*3"));
  Put(u"B4", dispid::Value, OleVariant(1));
  // Matches part of a cell's text. With A1 passed over at first, Pineapple in B2 is the first hit,
  // and FindNext then wraps round to A1.
  auto found = Call(u"A1:C3", dispid::Find, {OleVariant(u"apple")});
  EXPECT_EQ(DispGetByName(found.ToDispatch().Get(), u"Address").ToString(), "$B$2")
      << "the search starts after the first cell";
  found = Call(u"A1:C3", dispid::FindNext, {found});
  EXPECT_EQ(DispGetByName(found.ToDispatch().Get(), u"Address").ToString(), "$A$1");
  // Finding nothing is no error: the call succeeds with a null object, unlike SpecialCells below,
  // which raises one.
  EXPECT_TRUE(Call(u"A1:C3", dispid::Find, {OleVariant(u"pear")}).ToDispatch() == nullptr);

  // The search ignores case and replaces the matching part only, so Pineapple becomes Pine7, while
  // A1 is left with "7" alone and turns into a number.
  EXPECT_TRUE(Call(u"A1:B2", dispid::Replace, {OleVariant(u"APPLE"), OleVariant(u"7")}).ToBool());
  EXPECT_EQ(Cell("A1").AsR8(), 7.0) << "the new text is typed input";
  EXPECT_EQ(Cell("B2").ToString(), "Pine7");

  // -4123 is xlCellTypeFormulas, and 2 in the calls below is xlCellTypeConstants. Empty cells
  // belong to neither, so the constants come back as a union of three single cells.
  auto formulas = Call(u"A1:C4", dispid::SpecialCells, {OleVariant(-4123)});
  EXPECT_EQ(DispGetByName(formulas.ToDispatch().Get(), u"Address").ToString(), "$C$3");
  auto constants = Call(u"A1:C4", dispid::SpecialCells, {OleVariant(2)});
  EXPECT_EQ(DispGetByName(constants.ToDispatch().Get(), u"Address").ToString(), "$A$1,$B$2,$B$4");
  EXPECT_THROW(Call(u"D1:D4", dispid::SpecialCells, {OleVariant(2)}),
               EOleException); // "No cells were found."

  // C3 holds =B4*3, so reaching 12 needs B4 to be 4. The changed cell is compared with a tolerance
  // because goal seeking approximates its answer.
  EXPECT_TRUE(Call(u"C3", dispid::GoalSeek, {OleVariant(12), OleVariant(R(u"B4"))}).ToBool());
  EXPECT_NEAR(Cell("B4").AsR8(), 4.0, 1e-6);
}

TEST_F(ExcelRangeDouble, NotesIndentsMergesAndShiftsChangeTheSheet) {
  Call(u"A1", dispid::AddComment, {OleVariant(u"checked")});
  // A cell holds one comment, so a second AddComment is refused and the first text stays for the
  // checks below.
  EXPECT_THROW(Call(u"A1", dispid::AddComment, {OleVariant(u"again")}), EOleException);
  // The arguments are text, start and length, with the start counted from 1. Without a text the
  // call reads, and characters 3 to 5 of "checked" are "eck"; with one it replaces that stretch,
  // so the next call turns "c" into "X".
  EXPECT_EQ(Call(u"A1", dispid::NoteText, {EmptyParam, OleVariant(3), OleVariant(3)}).ToString(), "eck");
  Call(u"A1", dispid::NoteText, {OleVariant(u"X"), OleVariant(1), OleVariant(1)});
  EXPECT_EQ(Call(u"A1", dispid::NoteText).ToString(), "Xhecked");

  Call(u"B1", dispid::InsertIndent, {OleVariant(3)});
  // The amount is added to the present indent: 0 + 3 - 1 = 2. Taking off 3 more would give -1,
  // which is refused.
  Call(u"B1", dispid::InsertIndent, {OleVariant(-1)});
  EXPECT_EQ(Get(u"B1", dispid::IndentLevel).ToInt32(), 2);
  EXPECT_THROW(Call(u"B1", dispid::InsertIndent, {OleVariant(-3)}), EOleException);

  Put(u"C1:D2", dispid::Value, OleVariant(1));
  Call(u"C1:D2", dispid::Merge);
  EXPECT_EQ(Cell("C1").AsR8(), 1.0);
  EXPECT_TRUE(Cell("D2").IsEmpty()) << "a merge keeps the top-left value only";

  Put(u"F1", dispid::Value, OleVariant(1));
  Put(u"F3", dispid::Value, OleVariant(3));
  // Deleting F1 moves the 3 from F3 up to F2, and the insert after it pushes the value back down
  // to F3.
  Call(u"F1", dispid::Delete, {OleVariant(-4162)}); // xlShiftUp
  EXPECT_EQ(Cell("F2").AsR8(), 3.0);
  Call(u"F1", dispid::Insert, {OleVariant(-4121)}); // xlShiftDown
  EXPECT_EQ(Cell("F3").AsR8(), 3.0);
  // Nothing in column F begins with x, and the answer is then an empty string, not an error.
  EXPECT_EQ(Call(u"F9", dispid::AutoComplete, {OleVariant(u"x")}).ToString(), "");
}

// Every method of the range's table answers by its DISPID with no argument given, and is journalled
// under its name: those that need an argument refuse with Excel's code, none crashes.
TEST_F(ExcelRangeDouble, EveryMethodAnswersByItsDispidAndIsJournalled) {
  const struct {
    const char* Name;
    DISPID Id;
  } methods[] = {
      {"Activate", 0x130},
      {"AddComment", 0x56D},
      {"AdvancedFilter", 0x36C},
      {"ApplyNames", 0x1B9},
      {"ApplyOutlineStyles", 0x1C0},
      {"AutoComplete", 0x4A1},
      {"AutoFill", 0x1C1},
      {"AutoFilter", 0x319},
      {"AutoFit", 0xED},
      {"AutoFormat", 0x72},
      {"AutoOutline", 0x40C},
      {"BorderAround", 0xAD3},
      {"Calculate", 0x117},
      {"CheckSpelling", 0x1F9},
      {"Clear", 0x6F},
      {"ClearComments", 0x56E},
      {"ClearContents", 0x71},
      {"ClearFormats", 0x70},
      {"ClearNotes", 0xEF},
      {"ClearOutline", 0x40D},
      {"ColumnDifferences", 0x1FE},
      {"Consolidate", 0x1E2},
      {"Copy", 0x227},
      {"CopyFromRecordset", 0x480},
      {"CopyPicture", 0xD5},
      {"CreateNames", 0x1C9},
      {"CreatePublisher", 0x1CA},
      {"Cut", 0x235},
      {"DataSeries", 0x1D0},
      {"Delete", 0x75},
      {"DialogBox", 0xF5},
      {"EditionOptions", 0x46B},
      {"FillDown", 0xF8},
      {"FillLeft", 0xF9},
      {"FillRight", 0xFA},
      {"FillUp", 0xFB},
      {"Find", 0x18E},
      {"FindNext", 0x18F},
      {"FindPrevious", 0x190},
      {"FunctionWizard", 0x23B},
      {"GoalSeek", 0x1D8},
      {"Group", 0x2E},
      {"InsertIndent", 0x565},
      {"Insert", 0xFC},
      {"Justify", 0x1EF},
      {"ListNames", 0xFD},
      {"Merge", 0x234},
      {"UnMerge", 0x568},
      {"NavigateArrow", 0x408},
      {"NoteText", 0x467},
      {"Parse", 0x1DD},
      {"PasteSpecial", 0x788},
      {"PrintOut", 0x939},
      {"_PrintOut", 0x6EC},
      {"PrintPreview", 0x119},
      {"RemoveSubtotal", 0x373},
      {"Replace", 0xE2},
      {"RowDifferences", 0x1FF},
      {"Run", 0x103},
      {"Select", 0xEB},
      {"SetPhonetic", 0x714},
      {"Show", 0x1F0},
      {"ShowDependents", 0x36D},
      {"ShowErrors", 0x36E},
      {"ShowPrecedents", 0x36F},
      {"Sort", 0x370},
      {"SortSpecial", 0x371},
      {"SpecialCells", 0x19A},
      {"SubscribeTo", 0x1E1},
      {"Subtotal", 0x372},
      {"Table", 0x1F1},
      {"TextToColumns", 0x410},
      {"Ungroup", 0xF4},
  };
  // Guards the table itself: a row lost in an edit would otherwise only mean one method less
  // tested. Change the number together with the table.
  EXPECT_EQ(std::size(methods), 73u);
  // One range serves all the calls, so they act on the same sheet one after the other in table
  // order, each on what the earlier ones left.
  auto range = R(u"B2:C3");
  for (const auto& m : methods) {
    // Cleared for each method, so that the first line read below can only come from this call.
    Journal().Clear();
    try {
      DispCall(range.Get(), m.Id);
    } catch (const EOleSysError& e) {
      // Success and Excel's own refusal both pass. An exception of another type isn't caught and
      // fails the test.
      EXPECT_EQ(e.ErrorCode(), XL_E_OBJECTDEFINED) << m.Name;
    }
    // Must stop the test and not just record a failure, since front() on an empty list is
    // undefined.
    ASSERT_FALSE(Journal().Lines().empty()) << m.Name;
    const std::string line = Journal().Lines().front(),
                      call = std::string("Book1!Sheet1!B2:C3.") + m.Name + " method";
    // The line is either the bare call or the call followed by its arguments in parentheses;
    // nothing else may follow the word method.
    EXPECT_TRUE(line == call || line.rfind(call + "(", 0) == 0) << line;
  }
}

// Adds chart sheets to the workbook that the range fixture has already opened.
class ExcelChartDouble : public ExcelRangeDouble {
protected:
  // Before, After and the sheet type are left out and the count is 1, so each call adds one chart
  // sheet with a default name.
  ComPtr<Excel::_Chart> AddChart() {
    ComPtr<Excel::Sheets> charts;
    CheckAutoResult(FBook->get_Charts(charts.ReleaseAndGetAddressOf()));
    ComPtr<IDispatch> d;
    CheckAutoResult(
        charts->Add(EmptyParam, EmptyParam, OleVariant(1), EmptyParam, 0, d.ReleaseAndGetAddressOf()));
    return IntfCast<Excel::_Chart>(d.Get());
  }
  // Returns at most n bytes. A missing or shorter file gives a shorter string, so a comparison
  // with a signature fails cleanly.
  static std::string Head(const std::filesystem::path& file, std::size_t n) {
    // Binary mode matters: the PNG signature contains a CR LF pair, which text mode on Windows
    // would turn into a single LF.
    std::ifstream in(file, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
  }
};

TEST_F(ExcelChartDouble, ChartSheetsAreNamedAndFoundAsExcelDoes) {
  auto first = AddChart();
  auto second = AddChart();
  WideString name;
  CheckAutoResult(second->get_Name(&name));
  EXPECT_EQ(name, u"Chart2");
  ComPtr<Excel::Sheets> charts;
  CheckAutoResult(FBook->get_Charts(charts.ReleaseAndGetAddressOf()));
  ComPtr<IDispatch> byName;
  // The name is asked for in lower case although the sheet is called Chart1, since names are
  // matched without regard to case.
  CheckAutoResult(charts->get__Default(OleVariant(u"chart1"), byName.ReleaseAndGetAddressOf()));
  // COM promises a stable pointer only for IUnknown, so both sides are cast to it before they are
  // compared; pointers to other interfaces of one object may differ.
  EXPECT_EQ(IntfCast<IUnknown>(byName.Get()).Get(), IntfCast<IUnknown>(first.Get()).Get());
  // Called on the interface directly, a failure comes back as an HRESULT and nothing is thrown, so
  // the code can be compared as it is.
  EXPECT_EQ(charts->get__Default(OleVariant(u"Chart3"), byName.ReleaseAndGetAddressOf()), DISP_E_BADINDEX);
  Excel::Integer elevation = 0, depth = 0;
  CheckAutoResult(first->get_Elevation(0, &elevation));
  CheckAutoResult(first->get_DepthPercent(0, &depth));
  EXPECT_EQ(elevation, 15);
  EXPECT_EQ(depth, 100);
  // Excel allows elevations from -90 to 90 and depths from 20 to 2000 percent, so 91 and 19 are
  // one step outside; 100 is the largest perspective and is still accepted.
  EXPECT_EQ(first->put_Elevation(0, 91), XL_E_OBJECTDEFINED);
  EXPECT_EQ(first->put_DepthPercent(0, 19), XL_E_OBJECTDEFINED);
  EXPECT_EQ(first->put_Perspective(0, 100), S_OK);
}

TEST_F(ExcelChartDouble, ExportWritesAPictureInTheFilterOrExtensionsFormat) {
  auto chart = AddChart();
  // The server's id in the folder name keeps the files of different servers apart.
  const auto dir =
      std::filesystem::temp_directory_path() / ("officecomp-chart-" + std::to_string(Server().Id()));
  std::filesystem::create_directories(dir);
  WordBool ok = WordFalse;
  CheckAutoResult(chart->Export((dir / "c.png").u16string(), EmptyParam, EmptyParam, &ok));
  EXPECT_EQ(ok, WordTrue);
  EXPECT_EQ(Head(dir / "c.png", 8), "\x89PNG\r\n\x1a\n");
  // The filter name wins over the extension, which here names no picture format. The calls without
  // a filter go by the extension alone.
  CheckAutoResult(chart->Export((dir / "c.pic").u16string(), OleVariant(u"gif"), EmptyParam, &ok));
  EXPECT_EQ(Head(dir / "c.pic", 6), "GIF89a");
  CheckAutoResult(chart->Export((dir / "c.bmp").u16string(), EmptyParam, EmptyParam, &ok));
  EXPECT_EQ(Head(dir / "c.bmp", 2), "BM");
  EXPECT_EQ(chart->Export((dir / "c.xyz").u16string(), EmptyParam, EmptyParam, &ok), XL_E_OBJECTDEFINED);
  // The folder does not exist, and Export refuses instead of creating it.
  EXPECT_EQ(chart->Export((dir / "no" / "such" / "c.png").u16string(), EmptyParam, EmptyParam, &ok),
            XL_E_OBJECTDEFINED);
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace officecomp::office::excel
