// The Excel double's cell store: typed input, formulas and their small evaluator, area arrays, the used
// range and the shifting of a formula written to many cells.
#include "officecomp/office/excel/model/CellStore.h"

#include "officecomp/base/SysUtils.h"

#include <gtest/gtest.h>

using namespace officecomp;
using namespace officecomp::office::excel::model;

namespace {

// Wraps a UTF-16 literal in a variant, so typed text and expected text go through the same variant
// comparison as numbers, dates and errors.
OleVariant Text(const char16_t* s) {
  return OleVariant(s);
}

// One row of the input table: Given is put into a cell, and the other fields are what the cell
// must then report. Formula is filled in for constants too, since Range.Formula gives a constant
// back as text.
struct Input {
  const char* Label;
  OleVariant Given;
  OleVariant Value;        // what Range.Value reads back
  const char16_t* Formula; // what Range.Formula reads back
  // Expected TextPrefix of the stored cell. The apostrophe itself shows up in neither Value nor
  // Formula: '12 reads back as the text 12, and this flag alone tells that it was typed with a
  // prefix.
  bool Prefix;
};

// Integers and singles come back as doubles, while currency and dates keep their own type.
// Currency is held as an integer scaled by 10000, so 15000 is 1.5. Text is parsed as if typed: "
// -1.5e3 " loses its blanks and becomes the number -1500, but a lone "=" stays text.
TEST(CellStore, TakesValuesAsExcelDoes) {
  // The by-reference variant in the table points at this local, so it has to live as long as the
  // table does.
  std::int32_t byRef = 7;
  const Input inputs[] = {
      {"integer", OleVariant(std::int32_t{5}), OleVariant(5.0), u"5", false},
      {"smallint", OleVariant(std::int16_t{-3}), OleVariant(-3.0), u"-3", false},
      {"single", OleVariant(1.5f), OleVariant(1.5), u"1.5", false},
      {"double", OleVariant(0.1), OleVariant(0.1), u"0.1", false},
      {"boolean", OleVariant(true), OleVariant(true), u"TRUE", false},
      {"currency", OleVariant::FromCurrency({15000}), OleVariant::FromCurrency({15000}), u"1.5", false},
      {"date", OleVariant::FromDate(45000), OleVariant::FromDate(45000), u"2023-03-15", false},
      {"error", ErrorVariant(CellErrorValue::Div0), ErrorVariant(CellErrorValue::Div0), u"#DIV/0!", false},
      {"text", Text(u"hello"), Text(u"hello"), u"hello", false},
      {"numeric text", Text(u"12"), OleVariant(12.0), u"12", false},
      {"blanks and exponent", Text(u" -1.5e3 "), OleVariant(-1500.0), u"-1500", false},
      {"apostrophe", Text(u"'12"), Text(u"12"), u"12", true},
      {"boolean text", Text(u"true"), OleVariant(true), u"TRUE", false},
      {"error text", Text(u"#n/a"), ErrorVariant(CellErrorValue::NA), u"#N/A", false},
      {"formula", Text(u"=1+2"), OleVariant(3.0), u"=1+2", false},
      {"lone equals sign", Text(u"="), Text(u"="), u"=", false},
      {"by reference", OleVariant::ByRef(VT_I4, &byRef), OleVariant(7.0), u"7", false},
  };
  for (const Input& in : inputs) {
    // A new store for each row, so a value left by one input can't make the next row pass.
    CellStore cells;
    // A refused Put ends the whole test here, because the read-back checks below would say nothing
    // about a cell that was not written.
    ASSERT_EQ(cells.Put(2, 3, in.Given), CellError::None) << in.Label;
    EXPECT_EQ(cells.Value(2, 3), in.Value) << in.Label << ": " << cells.Value(2, 3).DebugString();
    EXPECT_EQ(cells.Formula(2, 3), Text(in.Formula)) << in.Label;
    // The pointer is asserted before the next line dereferences it; Find reports a cell that is
    // not stored as null.
    ASSERT_NE(cells.Find(2, 3), nullptr) << in.Label;
    EXPECT_EQ(cells.Find(2, 3)->TextPrefix, in.Prefix) << in.Label;
  }
}

// Empty, Null and zero-length text all count as clearing the cell. Input of a kind a cell can't
// hold is refused, and then the old content has to stay.
TEST(CellStore, EmptyInputClearsAndRefusedInputChangesNothing) {
  CellStore cells;
  for (const OleVariant& clear : {OleVariant(), OleVariant::Null(), Text(u"")}) {
    // Fill the cell again in each round, so the clearing input has something to remove.
    ASSERT_EQ(cells.Put(1, 1, OleVariant(1.0)), CellError::None);
    ASSERT_EQ(cells.Put(1, 1, clear), CellError::None);
    // IsEmpty looks at the store as a whole: the entry must be gone, not kept with an Empty value
    // in it.
    EXPECT_TRUE(cells.IsEmpty()) << clear.DebugString();
    EXPECT_EQ(cells.Value(1, 1), OleVariant());
    EXPECT_EQ(cells.Formula(1, 1), Text(u""));
  }

  ASSERT_EQ(cells.Put(1, 1, OleVariant(1.0)), CellError::None);
  // An object pointer is refused even when it is null, an array is refused for a single cell, and
  // an error code is refused unless it is one of the cell errors.
  const OleVariant refused[] = {OleVariant(static_cast<IDispatch*>(nullptr)), OleVariant(VarArrayOf({1, 2})),
                                OleVariant::Error(E_FAIL), EmptyParam};
  for (const OleVariant& v : refused)
    EXPECT_EQ(cells.Put(1, 1, v), CellError::TypeMismatch) << v.DebugString();
  EXPECT_EQ(cells.Value(1, 1), OleVariant(1.0));

  // Rows and columns count from 1, and the last column is 16384 (XFD), so 0 and 16385 lie just
  // outside the grid on either side.
  EXPECT_EQ(cells.Put(0, 1, OleVariant(1.0)), CellError::OutOfRange);
  EXPECT_EQ(cells.Put(1, 16385, OleVariant(1.0)), CellError::OutOfRange);
  EXPECT_EQ(cells.CellCount(), 1u);
}

// A formula the evaluator can work out gives its result or a cell error; one it can't work out is
// still accepted and reads as its stored value, which is Empty until SetFormulaValue supplies one.
TEST(CellStore, ComputesPlainArithmeticAndKeepsTheStoredValueOfOtherFormulas) {
  CellStore cells;
  cells.Put(1, 1, OleVariant(2.0));  // A1
  cells.Put(1, 2, OleVariant(3.0));  // B1
  cells.Put(1, 3, Text(u"x"));       // C1
  cells.Put(1, 4, OleVariant(true)); // D1
  cells.Put(2, 1, Text(u"=1/0"));    // A2
  cells.Put(2, 2, Text(u"'12"));     // B2: text that reads as a number

  // With A1 = 2 and B1 = 3, -(A1-3)/$B$1 is -(-1)/3, or 1/3, and +a1*-b1 is 2 * -3 = -6, which
  // also covers lower-case references and a sign after an operator. In A2+C1 both operands fail,
  // and the left one's #DIV/0! is reported instead of the #VALUE! of C1.
  const std::pair<const char16_t*, OleVariant> formulas[] = {
      {u"=A1+B1", OleVariant(5.0)},
      {u"= A1 * B1 - 1", OleVariant(5.0)},
      {u"=-(A1-3)/$B$1", OleVariant(1.0 / 3.0)},
      {u"=+a1*-b1", OleVariant(-6.0)},
      {u"=2.5e1+.5", OleVariant(25.5)},
      {u"=E1+1", OleVariant(1.0)},  // an empty cell counts as 0
      {u"=D1+1", OleVariant(2.0)},  // TRUE counts as 1
      {u"=B2*2", OleVariant(24.0)}, // numeric text counts as its number
      {u"=A1/0", ErrorVariant(CellErrorValue::Div0)},
      {u"=C1+1", ErrorVariant(CellErrorValue::Value)},
      {u"=A2+C1", ErrorVariant(CellErrorValue::Div0)}, // the first error wins
      {u"=1e308*10", ErrorVariant(CellErrorValue::Num)},
      {u"=SUM(A1:B1)", OleVariant()}, // not computed here: the stored value, Empty so far
      {u"=Sheet2!A1", OleVariant()},
      {u"=A1+", OleVariant()},
      {u"=(A1", OleVariant()},
      {u"=\"a\"&A1", OleVariant()},
  };
  for (const auto& [formula, expected] : formulas) {
    // Every formula goes into the same cell, E5. The Empty expected for the last five therefore
    // also shows that no result of an earlier formula is left behind.
    ASSERT_EQ(cells.Put(5, 5, Text(formula)), CellError::None);
    // Holds for incomplete formulas such as "=A1+" as well: they are kept as formulas, neither
    // refused nor turned into text.
    EXPECT_TRUE(cells.HasFormula(5, 5));
    EXPECT_EQ(cells.Value(5, 5), expected) << Utf16ToUtf8(formula) << ": " << cells.Value(5, 5).DebugString();
  }

  // A test plays Excel's calculation for what is not computed here.
  ASSERT_EQ(cells.Put(5, 5, Text(u"=SUM(A1:B1)")), CellError::None);
  // The formula has to be in the cell first, since a cell without one refuses a stored value.
  ASSERT_EQ(cells.SetFormulaValue(5, 5, OleVariant(5.0)), CellError::None);
  EXPECT_EQ(cells.Value(5, 5), OleVariant(5.0));
  EXPECT_EQ(cells.Text(5, 5), u"5");
  EXPECT_EQ(cells.SetFormulaValue(1, 1, OleVariant(9.0)), CellError::TypeMismatch); // A1 has no formula

  // Values follow their inputs.
  cells.Put(6, 1, Text(u"=A1+B1"));
  // A6 was written while A1 was 2. Reading 13 = 10 + 3 afterwards shows that the result is not
  // fixed at the time of Put.
  cells.Put(1, 1, OleVariant(10.0));
  EXPECT_EQ(cells.Value(6, 1), OleVariant(13.0));
}

TEST(CellStore, CyclesReadZeroAndDeepFormulasStayBounded) {
  CellStore cells;
  cells.Put(1, 1, Text(u"=B1+1"));
  cells.Put(1, 2, Text(u"=A1+1"));
  // Both formulas add 1, yet 0 is expected: the cycle makes the whole result 0, not just the
  // reference that closes it.
  EXPECT_EQ(cells.Value(1, 1), OleVariant(0.0));
  EXPECT_EQ(cells.Value(1, 2), OleVariant(0.0));

  // A chain of references: computed while short, left to the stored value when very deep.
  cells.Put(1, 3, OleVariant(1.0));
  // Each cell adds 1 to the one above, so row n of column C would be n. C100 has 99 references to
  // follow and must be computed; C300 has 299 and must not be, so the depth limit has to lie
  // between them.
  for (std::int32_t r = 2; r <= 300; ++r)
    cells.Put(r, 3, Text((u"=C" + Utf8ToUtf16(std::to_string(r - 1)) + u"+1").c_str()));
  EXPECT_EQ(cells.Value(100, 3), OleVariant(100.0));
  // Empty, not an error: the formula was given up and no stored value was set.
  EXPECT_EQ(cells.Value(300, 3), OleVariant());

  // Nesting inside a single formula has to be bounded as well, or a long input could exhaust the
  // stack. The value would plainly be 1, so Empty shows that the evaluator stopped.
  std::u16string nested = u"=" + std::u16string(3000, u'(') + u"1" + std::u16string(3000, u')');
  cells.Put(1, 4, Text(nested.c_str()));
  EXPECT_EQ(cells.Value(1, 4), OleVariant());
  // The same for a run of signs: 5000 is even, so the result would be 1 if it were computed.
  std::u16string signs = u"=" + std::u16string(5000, u'-') + u"1";
  cells.Put(1, 5, Text(signs.c_str()));
  EXPECT_EQ(cells.Value(1, 5), OleVariant());
}

TEST(CellStore, AreasReadAsOneBasedArraysAndSingleCellsAsScalars) {
  CellStore cells;
  cells.Put(1, 1, OleVariant(1.0));
  cells.Put(2, 2, Text(u"x"));
  // A2 holds a formula, so the array below must carry its result, 2, and GetFormulas its text.
  cells.Put(2, 1, Text(u"=A1*2"));

  OleVariant v;
  // An area of one cell gives the bare value, not a 1 by 1 array, so callers have to handle both
  // shapes.
  ASSERT_EQ(cells.GetValues(Area{1, 1, 1, 1}, v), CellError::None);
  EXPECT_EQ(v, OleVariant(1.0));

  ASSERT_EQ(cells.GetValues(Area{1, 1, 2, 3}, v), CellError::None);
  ASSERT_TRUE(v.IsArray());
  const SafeArray& a = v.AsArray();
  ASSERT_EQ(a.DimCount(), 2u);
  // Dimension 1 is the rows and dimension 2 the columns, both from 1, so the element {r, c} is row
  // r and column c of the area.
  EXPECT_EQ(a.LowerBound(1), 1);
  EXPECT_EQ(a.UpperBound(1), 2);
  EXPECT_EQ(a.LowerBound(2), 1);
  EXPECT_EQ(a.UpperBound(2), 3);
  EXPECT_EQ(a.Get({1, 1}), OleVariant(1.0));
  EXPECT_EQ(a.Get({2, 1}), OleVariant(2.0));
  EXPECT_EQ(a.Get({2, 2}), Text(u"x"));
  // C1 was not written; its place in the array is still there and holds Empty.
  EXPECT_EQ(a.Get({1, 3}), OleVariant());

  ASSERT_EQ(cells.GetFormulas(Area{2, 1, 2, 2}, v), CellError::None);
  // Indexes are relative to the area, not to the sheet: {1, 1} is A2 here because the area starts
  // in row 2.
  EXPECT_EQ(v.AsArray().Get({1, 1}), Text(u"=A1*2"));
  EXPECT_EQ(v.AsArray().Get({1, 2}), Text(u"x"));

  // True when all cells have a formula, False when none has, and Null for a mixture, as in A1:B2,
  // where A2 alone has one.
  EXPECT_EQ(cells.HasFormulas(Area{2, 1, 2, 1}), OleVariant(true));
  EXPECT_EQ(cells.HasFormulas(Area{1, 1, 1, 2}), OleVariant(false));
  EXPECT_EQ(cells.HasFormulas(Area{1, 1, 2, 2}), OleVariant::Null());

  // A whole column is fine; the whole sheet is refused, and nothing of it is built.
  ASSERT_EQ(cells.GetValues(Area{1, 1, 1048576, 1}, v), CellError::None);
  EXPECT_EQ(v.AsArray().ElementCount(), 1048576u);
  // The whole sheet is 1048576 * 16384 = 17179869184 cells, so the size has to be checked before
  // an array is allocated.
  EXPECT_EQ(cells.GetValues(WholeSheet(), v), CellError::TooLarge);
  EXPECT_EQ(cells.GetFormulas(WholeSheet(), v), CellError::TooLarge);
}

// Builds a test array whose values tell their position: row 2, column 1 holds 21 whatever the
// lower bound is. That way a wrong offset or swapped dimensions show up in the value read.
SafeArray Array2D(std::int32_t rows, std::int32_t cols, std::int32_t lower = 1) {
  SafeArray a(VT_VARIANT, {SafeArrayBound{lower, static_cast<std::uint32_t>(rows)},
                           SafeArrayBound{lower, static_cast<std::uint32_t>(cols)}});
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c)
      a.Put({lower + r, lower + c}, OleVariant(10.0 * (r + 1) + (c + 1)));
  return a;
}

TEST(CellStore, WritesAreasFromScalarsAndArrays) {
  CellStore cells;
  // A scalar goes to every cell; a formula moves with each cell as Excel adjusts it.
  ASSERT_EQ(cells.PutValues(Area{1, 1, 2, 2}, OleVariant(7.0)), CellError::None);
  EXPECT_EQ(cells.CellCount(), 4u);
  ASSERT_EQ(cells.PutValues(Area{1, 3, 3, 3}, Text(u"=A1+$B$1")), CellError::None);
  EXPECT_EQ(cells.Formula(1, 3), Text(u"=A1+$B$1"));
  EXPECT_EQ(cells.Formula(3, 3), Text(u"=A3+$B$1"));
  // C2 received =A2+$B$1, and both cells hold 7.
  EXPECT_EQ(cells.Value(2, 3), OleVariant(14.0));

  // A 2-D array from its first element, whatever its bounds; #N/A beyond it.
  cells.Clear();
  // The bounds here run from 0 to 1, so element {0, 0}, which is 11, must land in A1. The area is
  // one row and one column larger than the array.
  ASSERT_EQ(cells.PutValues(Area{1, 1, 3, 3}, OleVariant(Array2D(2, 2, 0))), CellError::None);
  EXPECT_EQ(cells.Value(1, 1), OleVariant(11.0));
  EXPECT_EQ(cells.Value(2, 2), OleVariant(22.0));
  EXPECT_EQ(cells.Value(3, 1), ErrorVariant(CellErrorValue::NA));
  EXPECT_EQ(cells.Value(1, 3), ErrorVariant(CellErrorValue::NA));

  // A 1-D array is one row, repeated down; a one-element dimension repeats.
  cells.Clear();
  ASSERT_EQ(cells.PutValues(Area{1, 1, 2, 3}, OleVariant(VarArrayOf({1, Text(u"b"), true}))),
            CellError::None);
  EXPECT_EQ(cells.Value(2, 1), OleVariant(1.0));
  EXPECT_EQ(cells.Value(2, 2), Text(u"b"));
  EXPECT_EQ(cells.Value(1, 3), OleVariant(true));
  // The array has two rows and one column. The column repeats across A5:B6, so B6 gets the 21 of
  // the second row.
  ASSERT_EQ(cells.PutValues(Area{5, 1, 6, 2}, OleVariant(Array2D(2, 1))), CellError::None);
  EXPECT_EQ(cells.Value(6, 2), OleVariant(21.0));

  // Round trip of an area through its array.
  OleVariant read;
  ASSERT_EQ(cells.GetValues(Area{1, 1, 2, 3}, read), CellError::None);
  CellStore copy;
  ASSERT_EQ(copy.PutValues(Area{1, 1, 2, 3}, read), CellError::None);
  OleVariant again;
  ASSERT_EQ(copy.GetValues(Area{1, 1, 2, 3}, again), CellError::None);
  EXPECT_EQ(again, read);
}

TEST(CellStore, RefusedAreaWritesChangeNothing) {
  CellStore cells;
  cells.Put(1, 1, OleVariant(1.0));
  // A copy to compare the whole store with, which also catches a cell added outside the areas
  // looked at.
  const CellStore before = cells;

  // The acceptable element comes first on purpose: a write that stored while it checked would have
  // put 5 into A1 before meeting the object, so all elements must be checked beforehand.
  SafeArray bad(VT_VARIANT, {SafeArrayBound{1, 2}});
  bad.Put({1}, OleVariant(5.0));
  bad.Put({2}, OleVariant(static_cast<IDispatch*>(nullptr)));
  EXPECT_EQ(cells.PutValues(Area{1, 1, 1, 2}, OleVariant(bad)), CellError::TypeMismatch);
  // Three dimensions are refused for their number alone; the array has just one element and the
  // area one cell.
  SafeArray cube(VT_VARIANT, {SafeArrayBound{1, 1}, SafeArrayBound{1, 1}, SafeArrayBound{1, 1}});
  EXPECT_EQ(cells.PutValues(Area{1, 1, 1, 1}, OleVariant(cube)), CellError::TypeMismatch);
  EXPECT_EQ(cells.PutValues(WholeSheet(), OleVariant(1.0)), CellError::TooLarge);
  EXPECT_EQ(cells.PutValues(Area{1, 1, 1, 16385}, OleVariant(1.0)), CellError::OutOfRange);
  EXPECT_EQ(cells, before);

  // Emptying the whole sheet is fine: it only removes what is there.
  EXPECT_EQ(cells.PutValues(WholeSheet(), OleVariant()), CellError::None);
  EXPECT_TRUE(cells.IsEmpty());
}

TEST(CellStore, UsedRangeCoversTheStoredCells) {
  CellStore cells;
  // An empty store reports A1, as Excel does, so callers always get a valid area.
  EXPECT_EQ(cells.UsedRange(), (Area{1, 1, 1, 1}));
  cells.Put(4, 2, OleVariant(1.0));
  cells.Put(2, 5, Text(u"x"));
  cells.Put(9, 3, Text(u"=1"));
  // The smallest rectangle around B4, E2 and C9: rows 2 to 9 and columns 2 to 5. No stored cell
  // stands in its corner B2.
  EXPECT_EQ(cells.UsedRange(), (Area{2, 2, 9, 5}));
  // This removes B4 and C9 and leaves E2, so the used range has to shrink to that one cell.
  cells.ClearContents(Area{1, 1, 9, 3});
  EXPECT_EQ(cells.UsedRange(), (Area{2, 5, 2, 5}));
  cells.ClearContents(WholeSheet());
  EXPECT_EQ(cells.UsedRange(), (Area{1, 1, 1, 1}));
}

// A "$" pins the part it stands before: =B$1*$B1 moved by one row and one column gives C$1*$B2.
// Function names, quoted text and quoted sheet names that look like references stay as they are,
// and a reference pushed off the grid becomes #REF!.
TEST(CellStore, ShiftsRelativeReferencesOnly) {
  struct Case {
    const char16_t* Formula;
    std::int32_t Rows, Cols;
    const char16_t* Expected;
  };
  const Case cases[] = {
      {u"=B1", 1, 0, u"=B2"},
      {u"=$B$1+B1", 2, 1, u"=$B$1+C3"},
      {u"=B$1*$B1", 1, 1, u"=C$1*$B2"},
      {u"=SUM(A1:B2)", 1, 1, u"=SUM(B2:C3)"},
      {u"=LOG10(A1)", 1, 0, u"=LOG10(A2)"},
      {u"=\"A1\"&A1", 1, 0, u"=\"A1\"&A2"},
      {u"='My A1'!A1", 1, 0, u"='My A1'!A2"},
      {u"=A1", -1, 0, u"=#REF!"},
      {u"=XFD1", 0, 1, u"=#REF!"},
      {u"=A1", 0, 0, u"=A1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShiftFormula(c.Formula, c.Rows, c.Cols), c.Expected) << Utf16ToUtf8(c.Formula);
}

TEST(CellStore, ErrorValuesAndTheirTexts) {
  const std::pair<CellErrorValue, const char16_t*> errors[] = {
      {CellErrorValue::Null, u"#NULL!"},   {CellErrorValue::Div0, u"#DIV/0!"},
      {CellErrorValue::Value, u"#VALUE!"}, {CellErrorValue::Ref, u"#REF!"},
      {CellErrorValue::Name, u"#NAME?"},   {CellErrorValue::Num, u"#NUM!"},
      {CellErrorValue::NA, u"#N/A"},
  };
  for (auto [e, text] : errors) {
    OleVariant v = ErrorVariant(e);
    // A cell error is an HRESULT made of 0x800A0000 plus the error's number; for #DIV/0! that is
    // 2007, giving 0x800A07D7.
    EXPECT_EQ(v.AsError(), static_cast<HRESULT>(0x800A0000u + static_cast<std::uint32_t>(e)));
    CellErrorValue back{};
    EXPECT_TRUE(IsErrorValue(v, &back));
    EXPECT_EQ(back, e);
    EXPECT_EQ(ErrorText(e), text);
    // Typing the error's text must give the same variant, so code and text convert both ways.
    EXPECT_EQ(ParseTypedInput(text).Value, v);
  }
  // Being an error variant is not enough, since E_FAIL is no cell error; nor is the right number,
  // since 2007 as a plain integer is just a number.
  EXPECT_FALSE(IsErrorValue(OleVariant::Error(E_FAIL)));
  EXPECT_FALSE(IsErrorValue(OleVariant(2007)));
}

} // namespace
