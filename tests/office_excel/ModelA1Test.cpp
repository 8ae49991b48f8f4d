// The Excel double's A1 addresses and sheet names: what Range(...) accepts and rejects, the canonical
// address texts, Cells(row, col), and the sheet-name rules and quoting.
#include "officecomp/office/excel/model/A1.h"
#include "officecomp/office/excel/model/SheetName.h"

#include "officecomp/base/SysUtils.h"

#include <gtest/gtest.h>

using namespace officecomp;
using namespace officecomp::office::excel::model;

namespace {

// Tables of address texts and sheet names run through the parser and formatter of the model, with
// no Excel object involved. Accepted rows go from text to areas, to canonical text and back to
// areas. Rejected rows must give the exact kind of error and a message that quotes the input. The
// later tests cover the smaller grid, references with a sheet prefix, arithmetic on areas, and
// which sheet names are allowed, equal or in need of quotes.
struct Accepted {
  const char* Text;
  const char* Absolute; // FormatAddress with '$', no sheet
  const char* Relative; // without '$'
  const char* Sheet;    // the sheet prefix as parsed
};

// A dollar sign in the input is accepted but not remembered: "$b2" and "B2" give the same area,
// and the output has dollar signs only where the formatter is told to write them. Corners are
// sorted for each axis, so "A3:C1" becomes A1:C3.
const Accepted AcceptedAddresses[] = {
    {"A1", "$A$1", "A1", ""},
    {"$A$1", "$A$1", "A1", ""},
    {"a1", "$A$1", "A1", ""},
    {"A$1", "$A$1", "A1", ""},
    {"$b2", "$B$2", "B2", ""},
    {"B2:A1", "$A$1:$B$2", "A1:B2", ""},
    {"A1:A1", "$A$1", "A1", ""},
    {"A3:C1", "$A$1:$C$3", "A1:C3", ""},
    {"1:3", "$1:$3", "1:3", ""},
    {"$3:1", "$1:$3", "1:3", ""},
    {"A:C", "$A:$C", "A:C", ""},
    {"c:$a", "$A:$C", "A:C", ""},
    {"XFD1048576", "$XFD$1048576", "XFD1048576", ""},
    {"A1:XFD3", "$1:$3", "1:3", ""},           // a full-width area is written as rows
    {"B1:B1048576", "$B:$B", "B:B", ""},       // a full-height one as columns
    {"A:XFD", "$1:$1048576", "1:1048576", ""}, // the whole sheet as rows
    {"A1,B2:C3,4:4", "$A$1,$B$2:$C$3,$4:$4", "A1,B2:C3,4:4", ""},
    {"Sheet1!A1", "$A$1", "A1", "Sheet1"},
    {"'My Sheet'!A1:B2", "$A$1:$B$2", "A1:B2", "My Sheet"},
    {"'Bob''s'!A1", "$A$1", "A1", "Bob's"},
    {"Sheet1!A1,sheet1!B2", "$A$1,$B$2", "A1,B2", "Sheet1"},
    {"Data.2024!Z9", "$Z$9", "Z9", "Data.2024"},
};

class A1Accepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(A1Accepted, ParsesToTheCanonicalForms) {
  const Accepted& c = GetParam();
  A1Result r = ParseA1(std::string_view(c.Text));
  ASSERT_TRUE(r) << r.Message;
  EXPECT_TRUE(r.Message.empty());
  EXPECT_EQ(Utf16ToUtf8(FormatAddress(r.Value)), c.Absolute);
  // The two flags drop the dollar sign from the rows and from the columns.
  EXPECT_EQ(Utf16ToUtf8(FormatAddress(r.Value, false, false)), c.Relative);
  EXPECT_EQ(Utf16ToUtf8(r.Value.Sheet), c.Sheet);
  // The canonical text parses back to the same areas.
  A1Result again = ParseA1(FormatAddress(r.Value));
  ASSERT_TRUE(again);
  // Only the areas are compared. The text was written without its sheet, so parsing it again
  // cannot bring the sheet's name back.
  EXPECT_EQ(again.Value.Areas, r.Value.Areas);
}

INSTANTIATE_TEST_SUITE_P(Table, A1Accepted, ::testing::ValuesIn(AcceptedAddresses));

struct Rejected {
  const char* Text;
  A1Error Error;
};

// The kind of error matters, not just the failure. "A0" has the form of an address but a row
// outside the grid, while "A" alone has no such form. An empty part between commas counts as
// Empty, and a quote left open as BadSheetName.
const Rejected RejectedAddresses[] = {
    {"", A1Error::Empty},
    {"A0", A1Error::RowOutOfRange},
    {"A1048577", A1Error::RowOutOfRange},
    {"A99999999999999999999999", A1Error::RowOutOfRange}, // no overflow into a small row
    {"XFE1", A1Error::ColumnOutOfRange},
    {"AAAAAAAAAAAAAAAAAAAAAAAA1", A1Error::ColumnOutOfRange},
    {"0:3", A1Error::RowOutOfRange},
    {"A", A1Error::Syntax},
    {"1", A1Error::Syntax},
    {"A1:", A1Error::Syntax},
    {"A1:B", A1Error::Syntax},
    {"A:1", A1Error::Syntax},
    {"A1:B2:C3", A1Error::Syntax},
    {"A1 B2", A1Error::Syntax},
    {" A1", A1Error::Syntax},
    {"A1 ", A1Error::Syntax},
    {"R1C1", A1Error::Syntax},
    {"MyName", A1Error::Syntax},
    {"$$A1", A1Error::Syntax},
    {"A$", A1Error::Syntax},
    {"A1;B2", A1Error::Syntax},
    {"A1:Sheet1!B2", A1Error::Syntax},
    {"My Sheet!A1", A1Error::Syntax},
    {"Sheet1!", A1Error::Syntax},
    {"A1,,B2", A1Error::Empty},
    {"A1,", A1Error::Empty},
    {",A1", A1Error::Empty},
    {"!A1", A1Error::BadSheetName},
    {"''!A1", A1Error::BadSheetName},
    {"'Sheet1!A1", A1Error::BadSheetName},
    {"'Sheet1'A1", A1Error::BadSheetName},
    {"1Sheet!A1", A1Error::BadSheetName},
    {"Sheet1!A1,Sheet2!B2", A1Error::MixedSheets},
};

class A1Rejected : public ::testing::TestWithParam<Rejected> {};

TEST_P(A1Rejected, SaysWhy) {
  const Rejected& c = GetParam();
  A1Result r = ParseA1(std::string_view(c.Text));
  EXPECT_FALSE(r);
  EXPECT_EQ(r.Error, c.Error) << r.Message;
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with the input exactly as it was given.
  EXPECT_EQ(r.Message.rfind(std::string("'") + c.Text + "' is not a valid reference: ", 0), 0u) << r.Message;
  // Nothing of a failed parse may remain, not even the good first part of "A1,".
  EXPECT_TRUE(r.Value.Areas.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, A1Rejected, ::testing::ValuesIn(RejectedAddresses));

TEST(A1, MessagesNameTheFault) {
  EXPECT_EQ(ParseA1("A0").Message, "'A0' is not a valid reference: row 0 does not exist");
  EXPECT_EQ(ParseA1("XFE1").Message,
            "'XFE1' is not a valid reference: the column is beyond the last column XFD");
}

TEST(A1, TheSmallGridOfOlderVersions) {
  EXPECT_TRUE(ParseA1("IV65536", SmallGrid));
  EXPECT_EQ(ParseA1("IW1", SmallGrid).Error, A1Error::ColumnOutOfRange);
  EXPECT_EQ(ParseA1("A65537", SmallGrid).Error, A1Error::RowOutOfRange);
  A1Result col = ParseA1("A:A", SmallGrid);
  ASSERT_TRUE(col);
  // An area is top row, left column, bottom row, right column. Column A reaches only to row 65536
  // here.
  EXPECT_EQ(col.Value.Areas[0], (Area{1, 1, 65536, 1}));
  // The formatter needs the same grid. Rows 1 to 65536 are a full column only in the small one,
  // and only a full column is written as $A:$A.
  EXPECT_EQ(FormatAddress(col.Value, true, true, false, SmallGrid), u"$A:$A");
}

TEST(A1, ExternalAddressesQuoteTheSheetWhereNeeded) {
  // The flags are row absolute, column absolute and with sheet, in this order. So false, true
  // gives $B2 and true, false gives B$2.
  EXPECT_EQ(FormatAddress(ParseA1("'My Sheet'!B2").Value, true, true, true), u"'My Sheet'!$B$2");
  EXPECT_EQ(FormatAddress(ParseA1("Sheet1!B2:C3").Value, false, true, true), u"Sheet1!$B2:$C3");
  EXPECT_EQ(FormatAddress(ParseA1("B2").Value, true, false, true), u"B$2"); // no sheet, no prefix
}

TEST(A1, ColumnNamesCellsAndBoundingAreas) {
  // Letters count in base 26 without a zero digit: 702 is 26 * 26 + 26, ZZ, and 703 needs a third
  // letter. XFD is 24 * 676 + 6 * 26 + 4 = 16384. Number 0 has no name and gives an empty text.
  const std::pair<std::int32_t, const char16_t*> names[] = {
      {0, u""}, {1, u"A"}, {26, u"Z"}, {27, u"AA"}, {702, u"ZZ"}, {703, u"AAA"}, {16384, u"XFD"}};
  for (auto [n, text] : names)
    EXPECT_EQ(ColumnName(n), text) << n;

  EXPECT_EQ(CellArea(1, 1), (Area{1, 1, 1, 1}));
  EXPECT_EQ(CellArea(1048576, 16384), (Area{1048576, 16384, 1048576, 16384}));
  // A cell outside the grid gives an empty result. Column 257 fails only because the small grid is
  // passed.
  EXPECT_FALSE(CellArea(0, 1));
  EXPECT_FALSE(CellArea(1, 16385));
  EXPECT_FALSE(CellArea(1, 257, SmallGrid));

  const Area b2c3{2, 2, 3, 3};
  // Row and column count from 1 at the area's top left cell, so row 2 of an area starting at row 2
  // is 2 + 2 - 1 = 3. Row 0 is the one above the area, and row -1 would be sheet row 0, which does
  // not exist.
  EXPECT_EQ(CellOfArea(b2c3, 2, 2), (Area{3, 3, 3, 3}));
  EXPECT_EQ(CellOfArea(b2c3, 5, 1), (Area{6, 2, 6, 2})); // beyond the area, as Excel allows
  EXPECT_EQ(CellOfArea(b2c3, 0, 1), (Area{1, 2, 1, 2}));
  EXPECT_FALSE(CellOfArea(b2c3, -1, 1));

  // The smallest top and left and the largest bottom and right of both: rows 2 to 5, columns 1 to
  // 4.
  EXPECT_EQ(BoundingArea(Area{5, 1, 5, 1}, Area{2, 4, 3, 4}), (Area{2, 1, 5, 4}));
  // The product is 17179869184, too large for 32 bits, so the count has to be a 64-bit number.
  EXPECT_EQ(WholeSheet().CellCount(), std::int64_t{1048576} * 16384);
  EXPECT_EQ(FormatArea(WholeSheet()), u"$1:$1048576");
}

// ---- Sheet names ---------------------------------------------------------------------------------

TEST(SheetName, ExcelsRules) {
  // 31 characters are allowed and 32 are not. An apostrophe is allowed inside a name but not at
  // either end, where it would look like the quotes of a reference.
  const std::pair<std::u16string, SheetNameError> cases[] = {
      {u"Sheet1", SheetNameError::None},
      {u"x'y", SheetNameError::None},
      {std::u16string(31, u'a'), SheetNameError::None},
      {u"", SheetNameError::Empty},
      {std::u16string(32, u'a'), SheetNameError::TooLong},
      {u"a:b", SheetNameError::BadCharacter},
      {u"a\\b", SheetNameError::BadCharacter},
      {u"a/b", SheetNameError::BadCharacter},
      {u"a?", SheetNameError::BadCharacter},
      {u"a*", SheetNameError::BadCharacter},
      {u"[a", SheetNameError::BadCharacter},
      {u"a]", SheetNameError::BadCharacter},
      {u"'x", SheetNameError::EdgeApostrophe},
      {u"x'", SheetNameError::EdgeApostrophe},
      {u"history", SheetNameError::Reserved},
  };
  for (const auto& [name, error] : cases)
    EXPECT_EQ(CheckSheetName(name), error) << Utf16ToUtf8(name);
}

TEST(SheetName, ComparesWithoutCaseAndQuotesForReferences) {
  EXPECT_TRUE(SameSheetName(u"SHEET1", u"sheet1"));
  // Case is ignored beyond ASCII too: the capital and the small A with umlaut are equal.
  EXPECT_TRUE(SameSheetName(u"\u00C4rger", u"\u00E4RGER"));
  EXPECT_FALSE(SameSheetName(u"Sheet1", u"Sheet10"));

  // Quotes are needed where the bare name could be read as something else: a cell (A1, xfd99), a
  // row or column reference (R1C1, R2, C), or a text with a leading digit, a space or a dash. An
  // apostrophe inside is doubled. Letters outside ASCII need no quotes.
  const std::pair<const char16_t*, const char16_t*> quoted[] = {
      {u"Sheet1", u"Sheet1"},  {u"Data_2", u"Data_2"}, {u"My Sheet", u"'My Sheet'"},
      {u"Bob's", u"'Bob''s'"}, {u"A1", u"'A1'"},       {u"xfd99", u"'xfd99'"},
      {u"R1C1", u"'R1C1'"},    {u"R2", u"'R2'"},       {u"C", u"'C'"},
      {u"1x", u"'1x'"},        {u"a-b", u"'a-b'"},     {u"\u00DCbersicht", u"\u00DCbersicht"},
  };
  for (auto [name, text] : quoted)
    EXPECT_EQ(QuoteSheetName(name), text) << Utf16ToUtf8(name);
}

} // namespace
