// The range component against the Excel double, through its journal: the fixed values and form-file
// entries of a fresh component, what activation writes and in which order, the held values a form file
// keeps (the last assigned, as text, read back as text that Excel converts), re-binding the address
// while active, the methods by their DISPIDs with their argument conversions, and every failure path
// leaving the component inactive.
#include "TreeFixture.h"

#include <functional>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;
using Children = std::vector<TExcelComponent*>;
using xl::CallKind;

// The tests share one pattern: setters on the inactive Range only hold values, Open binds the
// address on the parent sheet and writes what is held, and the journal shows which calls reached
// Excel. Because JournalIs is given the whole journal in most tests, they clear it after the setup
// whose calls they do not want to compare.
class RangeTest : public TreeDoubleTest {
protected:
  // A form with one range component R (no parent), written as text.
  static std::string FreshFormText(const std::function<void(TExcelRange&)>& Configure = {}) {
    // The root lives on the stack and owns R, so R goes away with it and is not deleted by hand. R
    // needs no parent because it is never opened.
    TComponent Lone(nullptr);
    Lone.SetName("Form");
    auto* R = new TExcelRange(&Lone);
    R->SetName("R");
    // An empty std::function tests false, so a call without an argument writes R exactly as
    // constructed. Otherwise the callback runs before the writing, and its values reach the text.
    if (Configure) Configure(*R);
    return ComponentToText(&Lone);
  }
  // Reads the cell from the double and not through the component, so a test can tell what Excel
  // holds from what the range reports. It is fixed to Sheet1; a test on another sheet calls
  // CellValue itself.
  OleVariant Cell(const char* Address) { return Server().CellValue("Book1", "Sheet1", Address); }
};

// The comparison is exact, including entry order and CRLF line ends. The seven are the entries
// ending in an underscore, after Active. The reading order has a starting value too but gets no
// entry.
TEST_F(RangeTest, AFreshComponentAddressesA1AndWritesItsSevenEntries) {
  EXPECT_EQ(FreshFormText(), "object Form: TComponent\r\n"
                             "  object R: TExcelRange\r\n"
                             "    Active = False\r\n"
                             "    ColumnWidth_ = ''\r\n"
                             "    Formula_ = ''\r\n"
                             "    FormulaLocal_ = ''\r\n"
                             "    IndentLevel_ = ''\r\n"
                             "    Range_ = 'A1'\r\n"
                             "    RowHeight_ = ''\r\n"
                             "    Value_ = ''\r\n"
                             "  end\r\n"
                             "end\r\n");
  EXPECT_EQ(Range->GetRange().ToWideString(), u"A1");
  EXPECT_EQ(Range->GetReadingOrder(), static_cast<TOleEnum>(-5003));
  // Without a range of Excel's behind it, the component answers these reads with an empty variant
  // and the integer ones below with 0, and does not throw.
  for (const OleVariant& Empty :
       {Range->GetText(), Range->GetHasFormula(), Range->GetHasArray(), Range->GetRangeWidth(),
        Range->GetRangeHeight(), Range->GetRangeLeft(), Range->GetRangeTop(), Range->GetPrefixCharacter(),
        Range->GetValue(), Range->GetColumnWidth()})
    EXPECT_TRUE(Empty.IsEmpty());
  EXPECT_EQ(Range->GetColumn(), 0);
  EXPECT_EQ(Range->GetRow(), 0);
  EXPECT_EQ(Range->GetCount(), 0);
  EXPECT_EQ(Range->GetListHeaderRows(), 0);
  EXPECT_EQ(Range->GetCreator(), 1480803660u);
  EXPECT_EQ(Range->GetLocationInTable(), 7u);
  Range->SetRow(9); // read-only: accepted, ignored
  EXPECT_EQ(Range->GetRow(), 0);
}

// Numbers become plain text, 12.5 as '12.5' and the integer 30 as '30'. Quotes inside a string are
// doubled: =A1 & 'x' is written as '=A1 & ''x''', where the last of the three closing quotes ends
// the string.
TEST_F(RangeTest, HeldValuesAreWrittenAsTextWithTheFrameworksConversion) {
  const std::string Text = FreshFormText([](TExcelRange& R) {
    R.SetValue(OleVariant(12.5));
    R.SetFormula(OleVariant(u"=A1 & 'x'"));
    R.SetRowHeight(OleVariant(std::int32_t{30}));
    // An assigned empty string gives the same entry as a value never assigned, so the form file
    // cannot tell the two apart.
    R.SetIndentLevel(OleVariant(u""));
    R.SetRange(OleVariant(u"B2:C3"));
  });
  for (const char* Entry :
       {"    Value_ = '12.5'\r\n", "    Formula_ = '=A1 & ''x'''\r\n", "    RowHeight_ = '30'\r\n",
        "    IndentLevel_ = ''\r\n", "    Range_ = 'B2:C3'\r\n"})
    EXPECT_NE(Text.find(Entry), std::string::npos) << Entry << " in\n" << Text;
}

// The setters run in the order value, row height, formula, column width, yet the journal shows
// column width, reading order, row height, value: activation follows its own order, not that of
// the assignments. The reading order is read first and put because the component's -5003 differs
// from the cell's.
TEST_F(RangeTest, ActivationTakesTheRangeFromTheSheetAndWritesWhatIsSetInItsOrder) {
  OpenSheet();
  Range->SetRange(OleVariant(u"B2"));
  Range->SetValue(OleVariant(u"12"));
  Range->SetRowHeight(OleVariant(30.0));
  Range->SetFormula(OleVariant(u"")); // an empty string is not written
  Range->SetColumnWidth(OleVariant(u"20"));
  Range->Open();
  ASSERT_TRUE(Range->GetActive());
  EXPECT_TRUE(
      JournalIs(Server().Journal(),
                {"Book1!Sheet1.Range get(VT_BSTR:\"B2\", EmptyParam)",
                 "Book1!Sheet1!B2.ColumnWidth put(VT_BSTR:\"20\")", "Book1!Sheet1!B2.ReadingOrder get",
                 "Book1!Sheet1!B2.ReadingOrder put(VT_I4:-5003)", "Book1!Sheet1!B2.RowHeight put(VT_R8:30)",
                 "Book1!Sheet1!B2.Value put(EmptyParam, VT_BSTR:\"12\")"}));
  EXPECT_EQ(Cell("B2").VType(), VT_R8) << "Excel takes the text 12 as the number 12";
  EXPECT_EQ(Cell("B2").AsR8(), 12.0);
  EXPECT_EQ(Sheet->Children(), Children{Range});
  // Live reads by DISPID, Value with its EmptyParam.
  Server().Journal().Clear();
  EXPECT_EQ(Range->GetValue().AsR8(), 12.0);
  EXPECT_EQ(Range->GetColumnWidth().ToDouble(), 20.0);
  EXPECT_EQ(Range->GetColumn(), 2);
  // Left is the distance to column B's left edge, so only column A counts; the width of 20 written
  // to B itself does not move it.
  EXPECT_EQ(Range->GetRangeLeft().ToDouble(), 48.0) << "column A's standard width";
  EXPECT_EQ(Range->GetText().ToWideString(), u"12");
  EXPECT_EQ(Range->GetReadingOrder(), static_cast<TOleEnum>(-5003));
  EXPECT_TRUE(JournalIs(Server().Journal(),
                        {"Book1!Sheet1!B2.Value get(EmptyParam)", "Book1!Sheet1!B2.ColumnWidth get",
                         "Book1!Sheet1!B2.Column get", "Book1!Sheet1!B2.Left get", "Book1!Sheet1!B2.Text get",
                         "Book1!Sheet1!B2.ReadingOrder get"}));
}

// Activation still has to read Excel's value to compare, so one get remains, but equal values
// produce no put. Nothing else is held, which leaves just two lines.
TEST_F(RangeTest, AReadingOrderEqualToExcelsIsNotWritten) {
  OpenSheet();
  Range->SetReadingOrder(static_cast<TOleEnum>(-5002)); // xlContext, what a new cell has
  Range->Open();
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Book1!Sheet1.Range get(VT_BSTR:\"A1\", EmptyParam)",
                                             "Book1!Sheet1!A1.ReadingOrder get"}));
}

// The classes are registered before reading because the text refers to them by name. The value
// stays a string all the way to the put; the number 12 first exists in Excel's cell.
TEST_F(RangeTest, AFormFilesTwelveArrivesAsTextAndExcelConvertsIt) {
  RegisterExcelClasses();
  RegisterClass(TComponent::ClassInfo());
  const std::string Text = "object Form1: TComponent\n"
                           "  object Range: TExcelRange\n"
                           "    Active = False\n"
                           "    Value_ = '12'\n"
                           "    IndentLevel_ = ''\n"
                           "    Range_ = 'C3'\n"
                           "  end\n"
                           "end\n";
  // Read owns the root and, through it, R. R is closed at the end of the test, while the fixture's
  // sheet it was attached to still exists.
  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* R = dynamic_cast<TExcelRange*>(Read->FindComponent("Range"));
  ASSERT_TRUE(R);
  EXPECT_EQ(R->GetValue().VType(), VT_BSTR);
  EXPECT_EQ(R->GetValue().ToWideString(), u"12");
  EXPECT_EQ(R->GetIndentLevel().VType(), VT_BSTR) << "an empty entry stays an empty string";
  EXPECT_EQ(R->GetRange().ToWideString(), u"C3");
  OpenSheet();
  R->SetParent(Sheet);
  R->Open();
  // Only the puts on C3 are compared. The empty IndentLevel_ entry came back as an empty string
  // and, like an unset value, causes no put.
  EXPECT_TRUE(JournalIs(Server().Journal().LinesFor("Book1!Sheet1!C3", CallKind::Put),
                        {"Book1!Sheet1!C3.ReadingOrder put(VT_I4:-5003)",
                         "Book1!Sheet1!C3.Value put(EmptyParam, VT_BSTR:\"12\")"}));
  EXPECT_EQ(Cell("C3").AsR8(), 12.0);
  R->Close();
}

// A successful assignment while active goes both to the cell and to the held value. The edit to 9
// is made in Excel, so the live getter sees 9 while the held value stays 5, and that is what the
// form text gets.
TEST_F(RangeTest, TheFormFileKeepsTheLastAssignedValueNotTheCellsLaterContent) {
  OpenSheet();
  Range->Open();
  Range->SetValue(OleVariant(std::int32_t{5}));
  Server().EditCell("Book1", "Sheet1", "A1", OleVariant(std::int32_t{9}));
  EXPECT_EQ(Range->GetValue().AsR8(), 9.0) << "active: the cell";
  const std::string Text = ComponentToText(Form.get());
  EXPECT_NE(Text.find("    Value_ = '5'\r\n"), std::string::npos) << Text;
  // In the writing state the getter returns the held value although the range is active. It is
  // switched off again so that later reads go to Excel.
  Range->SetWriting(true);
  EXPECT_EQ(Range->GetValue().ToInt32(), 5);
  Range->SetWriting(false);
}

TEST_F(RangeTest, TheRangeSetterRebindsWhileActiveAndARejectedAddressChangesNothing) {
  OpenSheet();
  Range->SetRange(OleVariant(u"B2"));
  Range->SetValue(OleVariant(std::int32_t{1}));
  Range->Open();
  Server().Journal().Clear();
  EXPECT_EQ(Range->GetRange().ToWideString(), u"B2");
  EXPECT_TRUE(Server().Journal().Empty()) << "the held address, nothing asked of Excel";
  try {
    // Rows start at 1, so Excel refuses A0. The new range must be obtained before the old one and
    // the held address are given up; otherwise the checks below would find the component unbound
    // or reporting A0.
    Range->SetRange(OleVariant(u"A0"));
    FAIL() << "Excel rejects A0";
  } catch (const EOleException& E) {
    EXPECT_EQ(E.ErrorCode(), xl::XL_E_OBJECTDEFINED);
    EXPECT_STREQ(E.what(), "Method 'Range' of object '_Worksheet' failed");
  }
  EXPECT_TRUE(Range->GetActive());
  EXPECT_EQ(Range->GetRange().ToWideString(), u"B2");
  Range->SetValue(OleVariant(std::int32_t{2}));
  EXPECT_EQ(Cell("B2").AsR8(), 2.0) << "still on the old cells";
  Server().Journal().Clear();
  // Rebinding only fetches the new range. The held value 2 is not copied to D4:E5, since held
  // values are written by activation. The new block is 2 by 2 cells, hence the count of 4.
  Range->SetRange(OleVariant(u"D4:E5"));
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Book1!Sheet1.Range get(VT_BSTR:\"D4:E5\", EmptyParam)"}))
      << "the held values are not written again";
  EXPECT_EQ(Range->GetCount(), 4);
  EXPECT_EQ(Range->GetRange().ToWideString(), u"D4:E5");
}

// GetParent changes at once, but the bound range object still belongs to Sheet1, so the 3 lands
// there. Closing and opening again takes the range from the new parent, and the 4 lands on Sheet2.
TEST_F(RangeTest, AnotherParentWhileActiveKeepsTheOldSheetUntilTheNextActivation) {
  OpenSheet();
  auto* Other = new TTestWorksheet(Form.get());
  Other->SetName("Other");
  Other->SetParent(Book);
  Other->SetWorksheetName(u"Sheet2");
  Range->Open();
  Range->SetParent(Other);
  EXPECT_EQ(Range->GetParent(), Other);
  Range->SetValue(OleVariant(std::int32_t{3}));
  EXPECT_EQ(Cell("A1").AsR8(), 3.0);
  Range->Close();
  Range->Open();
  Server().Journal().Clear();
  Range->SetValue(OleVariant(std::int32_t{4}));
  EXPECT_EQ(Server().CellValue("Book1", "Sheet2", "A1").AsR8(), 4.0);
}

TEST_F(RangeTest, MethodsGoByTheirDispidsWithTheirArgumentsConverted) {
  OpenSheet();
  Range->SetRange(OleVariant(u"A1:B3"));
  Range->Open();
  Server().Journal().Clear();
  // This pointer holds its own reference, so the target outlives the AutoFill call, which is
  // handed the raw interface.
  ComPtr<Excel::ExcelRange> Target;
  CheckAutoResult(
      Sheet->ExcelWorksheet()->get_Range(OleVariant(u"A1:B6"), EmptyParam, Target.ReleaseAndGetAddressOf()));
  // Drops the line left by fetching the target range, which is not one of the calls compared
  // below.
  Server().Journal().Clear();
  Range->AutoFill(Target.Get(), 2);
  Range->InsertIndent(1);
  EXPECT_EQ(Range->AutoComplete(u"x"), u"");
  // All fifteen arguments must arrive, in order: the integers as VT_I4, the skipped ones as
  // EmptyParam and not left out.
  Range->Sort(OleVariant(u"A1"), 2, EmptyParam, EmptyParam, 1, EmptyParam, 1, 1, EmptyParam, EmptyParam, 1, 1,
              0, 0, 0);
  Range->Delete(EmptyParam);
  Range->ClearComments();
  // A search without a match is a normal result: it returns a null pointer and does not throw.
  EXPECT_EQ(Range->Find(OleVariant(u"nothing"), EmptyParam, EmptyParam, EmptyParam, EmptyParam, 1, EmptyParam,
                        EmptyParam, EmptyParam),
            nullptr);
  EXPECT_TRUE(JournalIs(
      Server().Journal(),
      {"Book1!Sheet1!A1:B3.AutoFill method(VT_DISPATCH:<Book1!Sheet1!A1:B6>, VT_I4:2)",
       "Book1!Sheet1!A1:B3.InsertIndent method(VT_I4:1)",
       "Book1!Sheet1!A1:B3.AutoComplete method(VT_BSTR:\"x\")",
       "Book1!Sheet1!A1:B3.Sort method(VT_BSTR:\"A1\", VT_I4:2, EmptyParam, EmptyParam, VT_I4:1, EmptyParam, "
       "VT_I4:1, VT_I4:1, EmptyParam, EmptyParam, VT_I4:1, VT_I4:1, VT_I4:0, VT_I4:0, VT_I4:0)",
       "Book1!Sheet1!A1:B3.Delete method(EmptyParam)", "Book1!Sheet1!A1:B3.ClearComments method",
       "Book1!Sheet1!A1:B3.Find method(VT_BSTR:\"nothing\", EmptyParam, EmptyParam, EmptyParam, EmptyParam, "
       "VT_I4:1, "
       "EmptyParam, EmptyParam, EmptyParam)"}));
  EXPECT_TRUE(Range->GetActive()) << "Delete with an argument is Excel's, not the base's detaching";
  EXPECT_EQ(Sheet->Children(), Children{Range});
  // The planned fault hits one Calculate call, and its description must come through as the
  // exception's text.
  Server().FailOnce("Book1!Sheet1!A1:B3", "Calculate", E_ACCESSDENIED, "busy");
  try {
    Range->Calculate();
    FAIL() << "planned fault";
  } catch (const EOleException& E) {
    EXPECT_STREQ(E.what(), "busy");
  }
  // On a closed range the method fails with the component's own EExcelError, not with an error
  // from Excel.
  Range->Close();
  try {
    Range->Select();
    FAIL() << "inactive";
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an inactive Range component");
  }
}

// The live value equals the fixed one of an inactive component, 7, so the first check alone cannot
// show where it came from. The planned fault does: the getter throws only if it really asks Excel.
TEST_F(RangeTest, LocationInTableIsReadLiveByName) {
  OpenSheet();
  Range->Open();
  EXPECT_EQ(Range->GetLocationInTable(), 7u);
  Server().FailOnce("Book1!Sheet1!A1", "LocationInTable", xl::XL_E_OBJECTDEFINED, "not in a table");
  EXPECT_THROW(Range->GetLocationInTable(), EOleException);
}

// The held value may change only after Excel accepts the new one. Were it stored first, the held
// width would now be 300, and the next activation would fail on it.
TEST_F(RangeTest, AFailingLiveWriteKeepsTheHeldValue) {
  OpenSheet();
  Range->SetColumnWidth(OleVariant(10.0));
  Range->Open();
  EXPECT_THROW(Range->SetColumnWidth(OleVariant(300.0)), EOleException) << "wider than Excel allows";
  Range->SetWriting(true);
  EXPECT_EQ(Range->GetColumnWidth().ToDouble(), 10.0);
  Range->SetWriting(false);
}

// Every failure during activation leaves the range inactive, out of the sheet's children, with no range
// object of Excel's held; the sheet, workbook and application stay open.
TEST_F(RangeTest, EveryActivationFailureLeavesItInactiveAndHoldingNothing) {
  // Plan sets up the fault just before Open, and Code is the error that must come out. The first
  // two cases plan nothing because the address itself is refused.
  struct Case {
    const char* What;
    const char16_t* Address;
    std::function<void(xl::ExcelServer&)> Plan;
    HRESULT Code;
  };
  // The first three cases fail while fetching the range. The last two fail with the range object
  // already in hand, so they also show that it is released.
  const Case Cases[] = {
      {"an address Excel rejects", u"A1:", [](xl::ExcelServer&) {}, xl::XL_E_OBJECTDEFINED},
      {"a range of another sheet", u"Sheet2!A1", [](xl::ExcelServer&) {}, xl::XL_E_OBJECTDEFINED},
      {"Range refused", u"A1",
       [](xl::ExcelServer& S) { S.FailOnce("Book1!Sheet1", "Range", E_ACCESSDENIED, "busy"); },
       E_ACCESSDENIED},
      {"a held value refused", u"A1",
       [](xl::ExcelServer& S) { S.FailOnce("Book1!Sheet1!A1", "RowHeight", xl::XL_E_OBJECTDEFINED, "no"); },
       xl::XL_E_OBJECTDEFINED},
      {"the reading order's read refused", u"A1",
       [](xl::ExcelServer& S) { S.FailOnce("Book1!Sheet1!A1", "ReadingOrder", E_FAIL, "no"); }, E_FAIL},
  };
  OpenSheet();
  // Gives activation a row height to write; without it the case that refuses RowHeight would never
  // meet its fault.
  Range->SetRowHeight(OleVariant(20.0));
  for (const Case& C : Cases) {
    // Removes a fault an earlier case may have left unused, so each case fails for its own reason.
    Server().ClearFaults();
    C.Plan(Server());
    // The range is inactive here, so even a bad address is merely held; Excel first sees it in
    // Open.
    Range->SetRange(OleVariant(C.Address));
    try {
      Range->Open();
      ADD_FAILURE() << C.What << ": activated";
    } catch (const EOleSysError& E) {
      EXPECT_EQ(E.ErrorCode(), C.Code) << C.What;
    }
    EXPECT_FALSE(Range->GetActive()) << C.What;
    EXPECT_TRUE(Sheet->Children().empty()) << C.What;
    EXPECT_TRUE(Sheet->GetActive() && Book->GetActive() && App->GetActive()) << C.What;
    EXPECT_EQ(Server().ObjectCount("Range"), 0u) << C.What << ": " << Server().LeftOvers();
  }
}

// Activation writes the value, which raises the sheet's Change: a handler may destroy the range or
// close its sheet meanwhile. Nothing is kept then, and nothing crashes or loops.
TEST_F(RangeTest, AHandlerMayDestroyTheRangeOrCloseItsSheetWhileActivationWritesTheCells) {
  for (const bool Destroy : {true, false}) {
    SCOPED_TRACE(Destroy ? "destroys the range" : "closes the sheet");
    // Each pass builds its own tree, because the handler may have destroyed the range. The raw
    // pointers are renewed together with the form so that none refers to components of the one it
    // replaces.
    Form = MakeForm();
    Book = MakeBook();
    Sheet = MakeSheet();
    Chart = MakeChart();
    Range = MakeRange();
    int Changes = 0;
    Sheet->SetChange(TWorksheetChangeEvent([&](Excel::ExcelRange*, HRESULT&) {
      ++Changes;
      // The exchange clears Range before the object is destroyed, so the test can later ask
      // whether it still exists. Open is still running on that object, so activation must not
      // touch its members after the handler returns.
      if (Destroy)
        delete std::exchange(Range, nullptr);
      else
        Sheet->Close();
    }));
    // The held value is what raises Change during Open. The handler runs once, which shows that
    // the reading order's put raises none and that the value is not written again.
    Range->SetValue(OleVariant(std::int32_t{1}));
    OpenSheet();
    Range->Open();
    EXPECT_EQ(Changes, 1);
    // Reached only in the pass that closes the sheet: the range survives, but Open must not leave
    // it active under a closed sheet.
    if (Range) {
      EXPECT_FALSE(Range->GetActive());
      EXPECT_FALSE(Sheet->GetActive());
    }
    EXPECT_EQ(Server().ObjectCount("Range"), 0u) << Server().LeftOvers();
    Form.reset();
    Servers.clear();
  }
}

TEST_F(RangeTest, OnlyAWorksheetCanBeItsParentAndOneMustBeSet) {
  for (TExcelComponent* Wrong : std::initializer_list<TExcelComponent*>{App, Book, Chart}) {
    try {
      Range->SetParent(Wrong);
      FAIL() << Wrong->GetName();
    } catch (const EExcelError& E) {
      EXPECT_EQ(std::string(E.what()), "Component " + Wrong->GetName() + " can't be the parent");
    }
    // A refused parent leaves the earlier one in place.
    EXPECT_EQ(Range->GetParent(), Sheet);
  }
  // Null is accepted as a way to detach the range; the lack of a parent becomes an error only when
  // it is opened.
  Range->SetParent(nullptr);
  try {
    Range->Open();
    FAIL() << "no parent";
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "'Range.Parent' property must be set before activating");
  }
}

} // namespace
} // namespace officecomp::excel::test
