// The Excel double's workbooks, sheets, ranges and charts: Excel's names and order, collections by
// number and name, rename and delete, A1 ranges with values and formulas, disconnected objects, save and
// reopen, and the user's actions raising their events sheet first, then workbook, then application.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace officecomp::office::excel {
namespace {

using testkit::EventRecorder;

// DISPIDs of the range members used here (the published ones).
constexpr DISPID RangeValue = 0x6;
constexpr DISPID RangeFormula = 0x105;
constexpr DISPID RangeCount = 0x76;

// Early-bound helpers around one application. They pass every HRESULT to CheckAutoResult, so a
// failure there ends the test with an exception. A test that expects a failure calls the interface
// itself and compares the code.
class ExcelWorkbookDouble : public testkit::ExcelDoubleTest {
protected:
  // Creates the application at the first call and returns the same one afterwards, so all helpers
  // of a test work on one Excel.
  ComPtr<Excel::_Application> App() {
    if (!FApp) FApp = Excel::CoExcelApplication::Create();
    return FApp;
  }
  // FApp would otherwise live until the fixture's destructor, which runs after the base class has
  // torn down its registration.
  void TearDown() override {
    FApp = nullptr;
    ExcelDoubleTest::TearDown();
  }
  ComPtr<Excel::Workbooks> Books() {
    ComPtr<Excel::Workbooks> books;
    CheckAutoResult(App()->get_Workbooks(books.ReleaseAndGetAddressOf()));
    return books;
  }
  ComPtr<Excel::_Workbook> AddBook() {
    ComPtr<Excel::_Workbook> book;
    CheckAutoResult(Books()->Add(EmptyParam, 0, book.ReleaseAndGetAddressOf()));
    return book;
  }
  // Worksheets leaves chart sheets out, so its numbers and count can differ from those of Sheets,
  // which SheetNamesOf uses.
  static ComPtr<Excel::Sheets> Worksheets(Excel::_Workbook* book) {
    ComPtr<Excel::Sheets> sheets;
    CheckAutoResult(book->get_Worksheets(sheets.ReleaseAndGetAddressOf()));
    return sheets;
  }
  // The index is a number from 1 or a name. The collection returns a plain IDispatch, so the
  // worksheet interface has to be asked for.
  static ComPtr<Excel::_Worksheet> Sheet(Excel::_Workbook* book, const OleVariant& index) {
    ComPtr<IDispatch> d;
    CheckAutoResult(Worksheets(book)->get_Item(index, d.ReleaseAndGetAddressOf()));
    return IntfCast<Excel::_Worksheet>(d.Get());
  }
  // The whole address goes into the first argument; the second corner is left out.
  static ComPtr<Excel::ExcelRange> Range(Excel::_Worksheet* sheet, const char16_t* address) {
    ComPtr<Excel::ExcelRange> r;
    CheckAutoResult(sheet->get_Range(OleVariant(address), EmptyParam, r.ReleaseAndGetAddressOf()));
    return r;
  }
  // Walks Sheets from 1 to Count, in tab order. The name is read by dispatch because an item may
  // be a worksheet or a chart, which have different interfaces.
  static std::vector<std::string> SheetNamesOf(Excel::_Workbook* book) {
    ComPtr<Excel::Sheets> sheets;
    CheckAutoResult(book->get_Sheets(sheets.ReleaseAndGetAddressOf()));
    Excel::Integer n = 0;
    CheckAutoResult(sheets->get_Count(&n));
    std::vector<std::string> names;
    for (Excel::Integer i = 1; i <= n; ++i) {
      ComPtr<IDispatch> d;
      CheckAutoResult(sheets->get_Item(OleVariant(i), d.ReleaseAndGetAddressOf()));
      names.push_back(DispGetByName(d.Get(), u"Name").ToString());
    }
    return names;
  }

private:
  ComPtr<Excel::_Application> FApp;
};

TEST_F(ExcelWorkbookDouble, NewWorkbooksAndSheetsGetExcelsNamesInExcelsOrder) {
  // Setting the count fixes the names: each new book starts with Sheet1 to Sheet3, and the next
  // worksheet added is Sheet4.
  CheckAutoResult(App()->put_SheetsInNewWorkbook(0, 3));
  auto book1 = AddBook();
  auto book2 = AddBook();
  WideString name;
  CheckAutoResult(book2->get_Name(&name));
  EXPECT_EQ(name, u"Book2");
  EXPECT_EQ(SheetNamesOf(book1.Get()), (std::vector<std::string>{"Sheet1", "Sheet2", "Sheet3"}));

  ComPtr<IDispatch> added;
  // Two sheets are asked for with neither Before nor After. Sheet4 lands in front of Sheet1 and
  // Sheet5 in front of Sheet4, and the one returned is the last made, Sheet5.
  CheckAutoResult(
      Worksheets(book1.Get())
          ->Add(EmptyParam, EmptyParam, OleVariant(2), EmptyParam, 0, added.ReleaseAndGetAddressOf()));
  EXPECT_EQ(DispGetByName(added.Get(), u"Name").ToString(), "Sheet5");
  ComPtr<Excel::Sheets> charts;
  CheckAutoResult(book1->get_Charts(charts.ReleaseAndGetAddressOf()));
  // Charts are numbered on their own, so the first is Chart1 although five worksheets exist. It
  // too goes to the front, before Sheet5.
  CheckAutoResult(
      charts->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, 0, added.ReleaseAndGetAddressOf()));
  EXPECT_TRUE(added.As<Excel::_Chart>());
  EXPECT_EQ(SheetNamesOf(book1.Get()),
            (std::vector<std::string>{"Chart1", "Sheet5", "Sheet4", "Sheet1", "Sheet2", "Sheet3"}));
  Excel::Integer count = 0;
  CheckAutoResult(Worksheets(book1.Get())->get_Count(&count));
  // Three sheets from the start and two added; Chart1 is not counted here.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(Server().WorkbookNames(), (std::vector<std::string>{"Book1", "Book2"}));
  ComPtr<Excel::_Workbook> fromTemplate;
  // A numeric template asks for a book with one sheet of the given kind, so the setting of three
  // sheets does not apply to it.
  CheckAutoResult(Books()->Add(OleVariant(-4109), 0, fromTemplate.ReleaseAndGetAddressOf())); // xlWBATChart
  EXPECT_EQ(SheetNamesOf(fromTemplate.Get()), std::vector<std::string>{"Chart1"});
  CheckAutoResult(
      Books()->Add(OleVariant(-4167), 0, fromTemplate.ReleaseAndGetAddressOf())); // xlWBATWorksheet
  EXPECT_EQ(SheetNamesOf(fromTemplate.Get()), std::vector<std::string>{"Sheet1"});
}

TEST_F(ExcelWorkbookDouble, CollectionsAreOneBasedAndIndexedByName) {
  auto book = AddBook();
  ComPtr<Excel::_Workbook> byName, byNumber;
  // The name is given in lower case on purpose, since Excel finds names without regard to case.
  CheckAutoResult(Books()->get_Item(OleVariant(u"book1"), byName.ReleaseAndGetAddressOf()));
  CheckAutoResult(Books()->get_Item(OleVariant(1), byNumber.ReleaseAndGetAddressOf()));
  // The pointers themselves are compared: the collection must hand out the same object that Add
  // returned, not a second one for the same workbook.
  EXPECT_EQ(byName.Get(), book.Get());
  EXPECT_EQ(byNumber.Get(), book.Get());
  ComPtr<Excel::_Workbook> none;
  // One below the first number, one past the last and an unknown name. Each must give
  // DISP_E_BADINDEX.
  for (const OleVariant& bad : {OleVariant(0), OleVariant(2), OleVariant(u"Book9")})
    EXPECT_EQ(Books()->get_Item(bad, none.ReleaseAndGetAddressOf()), DISP_E_BADINDEX) << bad.DebugString();
  ComPtr<IDispatch> sheet;
  // The default member must look up names as Item does, again without regard to case.
  EXPECT_EQ(Worksheets(book.Get())->get__Default(OleVariant(u"SHEET1"), sheet.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(Worksheets(book.Get())->get_Item(OleVariant(u"Sheet2"), sheet.ReleaseAndGetAddressOf()),
            DISP_E_BADINDEX);
}

TEST_F(ExcelWorkbookDouble, SheetsAreRenamedAndDeletedAsExcelAllows) {
  // Two sheets are needed: one whose name the rename can clash with, and one that remains so that
  // the first deletion is allowed.
  CheckAutoResult(App()->put_SheetsInNewWorkbook(0, 2));
  auto book = AddBook();
  auto sheet = Sheet(book.Get(), OleVariant(1));
  CheckAutoResult(sheet->put_Name(u"Data"));
  // A forbidden character, no text, the name of the other sheet, and 32 characters where 31 are
  // the most allowed.
  for (const char16_t* bad : {u"a:b", u"", u"Sheet2", u"1234567890123456789012345678901x"})
    EXPECT_EQ(sheet->put_Name(bad), XL_E_OBJECTDEFINED) << WideToString(bad);
  // The refused names must have left the earlier rename to Data in place.
  EXPECT_EQ(SheetNamesOf(book.Get()), (std::vector<std::string>{"Data", "Sheet2"}));
  CheckAutoResult(sheet->Delete());
  WideString name;
  // The test still holds its reference, so the object exists, but it no longer stands for a sheet
  // and each use must say so.
  EXPECT_EQ(sheet->get_Name(&name), RPC_E_DISCONNECTED);
  auto last = Sheet(book.Get(), OleVariant(1));
  // Sheet2 is now the only sheet, and a workbook must keep at least one.
  EXPECT_EQ(last->Delete(), XL_E_OBJECTDEFINED);
  EXPECT_EQ(SheetNamesOf(book.Get()), (std::vector<std::string>{"Sheet2"}));
}

TEST_F(ExcelWorkbookDouble, RangesTakeA1AddressesAndKeepValuesAndFormulas) {
  auto book = AddBook();
  auto sheet = Sheet(book.Get(), OleVariant(1));
  auto a1 = Range(sheet.Get(), u"A1");
  // Cleared after A1 was fetched, so that the first journal line is the put of its value.
  Journal().Clear();
  DispPut(a1.Get(), RangeValue, OleVariant(21));
  // $B$1 and B1 name the same cell. The formula is worked out without a separate call to
  // calculate: 21 * 2 gives the 42 read next.
  DispPut(Range(sheet.Get(), u"$B$1").Get(), RangeFormula, OleVariant(u"=A1*2"));
  EXPECT_EQ(DispGet(Range(sheet.Get(), u"B1").Get(), RangeValue).ToDouble(), 42.0);
  EXPECT_EQ(Server().CellFormula("Book1", "Sheet1", "B1"), u"=A1*2");
  OleVariant block = DispGet(Range(sheet.Get(), u"A1:B2").Get(), RangeValue);
  ASSERT_TRUE(block.IsArray());
  // The array of a block counts from 1, row first, so {1, 2} is row 1, column 2, the cell B1.
  EXPECT_EQ(block.AsArray().Get({1, 2}).ToDouble(), 42.0);
  // Three whole columns of 1048576 rows each, 3145728 cells in all.
  EXPECT_EQ(DispGet(Range(sheet.Get(), u"A:C").Get(), RangeCount).ToInt32(), 3 * 1048576);
  // The corners may come in any order and case; the address is written from top left to bottom
  // right.
  EXPECT_EQ(DispGetByName(Range(sheet.Get(), u"b2:a1").Get(), u"Address").ToString(), "$A$1:$B$2");
  ComPtr<Excel::ExcelRange> r;
  // Row 0, the column after the last one XFD, an empty text, a name nobody defined, and a sheet
  // other than the one asked.
  for (const char16_t* bad : {u"A0", u"XFE1", u"", u"nonsense", u"Other!A1"})
    EXPECT_EQ(sheet->get_Range(OleVariant(bad), EmptyParam, r.ReleaseAndGetAddressOf()), XL_E_OBJECTDEFINED)
        << WideToString(bad);
  // Only the first three lines are compared: the put on A1, then the fetch of B1 by the Range
  // helper and the put on it. The object's path shows B1 although $B$1 was asked for, while the
  // argument keeps the text as given.
  const auto lines = Journal().Lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Book1!Sheet1!A1.Value put(EmptyParam, VT_I4:21)");
  EXPECT_EQ(lines[1], "Book1!Sheet1.Range get(VT_BSTR:\"$B$1\", EmptyParam)");
  EXPECT_EQ(lines[2], "Book1!Sheet1!B1.Formula put(VT_BSTR:\"=A1*2\")");
}

TEST_F(ExcelWorkbookDouble, ARangeWrittenIntoAnotherGivesItsValue) {
  // The reference to the new workbook ends with this statement. The sheet stays usable because the
  // open workbook does not depend on its client's reference.
  auto sheet = Sheet(AddBook().Get(), OleVariant(1));
  DispPut(Range(sheet.Get(), u"A1").Get(), RangeValue, OleVariant(u"copied"));
  // The value passed is a Range object. The cell must take over the value of that range, the text
  // "copied", and not hold the object.
  DispPut(Range(sheet.Get(), u"B1").Get(), RangeValue, OleVariant(Range(sheet.Get(), u"A1")));
  EXPECT_EQ(Server().CellValue("Book1", "Sheet1", "B1").ToString(), "copied");
}

class ExcelElevenWorkbook : public ExcelWorkbookDouble {
protected:
  // The base fixture asks for these options, so overriding them is enough to give the tests of
  // this class an Excel from before version 12, with its smaller sheets.
  ExcelDoubleOptions Options() override { return {u"11.0", nullptr}; }
};

TEST_F(ExcelElevenWorkbook, SheetsHaveTheSmallGridOfOlderExcel) {
  auto sheet = Sheet(AddBook().Get(), OleVariant(1));
  ComPtr<Excel::ExcelRange> r;
  // IV is column 9 * 26 + 22 = 256, the last one of the small grid. IW is column 257, and row
  // 65537 is one past the last row.
  EXPECT_EQ(sheet->get_Range(OleVariant(u"IV65536"), EmptyParam, r.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(sheet->get_Range(OleVariant(u"IW1"), EmptyParam, r.ReleaseAndGetAddressOf()), XL_E_OBJECTDEFINED);
  EXPECT_EQ(sheet->get_Range(OleVariant(u"A65537"), EmptyParam, r.ReleaseAndGetAddressOf()),
            XL_E_OBJECTDEFINED);
}

TEST_F(ExcelWorkbookDouble, AClosedWorkbookDisconnectsItsObjects) {
  auto book = AddBook();
  auto sheet = Sheet(book.Get(), OleVariant(1));
  auto range = Range(sheet.Get(), u"A1");
  // The first argument false means the changes are not saved. The test keeps its references to
  // workbook, sheet and range, and all three must then answer as disconnected.
  CheckAutoResult(book->Close(OleVariant(false), EmptyParam, EmptyParam));
  WideString name;
  EXPECT_EQ(book->get_Name(&name), RPC_E_DISCONNECTED);
  EXPECT_EQ(sheet->get_Name(&name), RPC_E_DISCONNECTED);
  try {
    // A late-bound read has no HRESULT to compare: the failure comes as an exception that carries
    // the same code.
    DispGet(range.Get(), RangeValue);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), RPC_E_DISCONNECTED);
  }
  // Starts at -1 so that the 0 checked below can only come from the call.
  Excel::Integer count = -1;
  CheckAutoResult(Books()->get_Count(&count));
  EXPECT_EQ(count, 0);
}

TEST_F(ExcelWorkbookDouble, SaveAsWritesAFileThatOpenReadsBack) {
  namespace fs = std::filesystem;
  // The seed and the address of this fixture object make the name differ between runs that share
  // the temporary folder.
  const fs::path dir =
      fs::temp_directory_path() /
      ("officecomp-double-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  fs::create_directories(dir);
  const fs::path file = dir / "Budget.xlsx";
  {
    // These references end with the block, so what is read after reopening comes through new
    // objects and from the file.
    auto book = AddBook();
    auto sheet = Sheet(book.Get(), OleVariant(1));
    CheckAutoResult(sheet->put_Name(u"Costs"));
    DispPut(Range(sheet.Get(), u"A1").Get(), RangeValue, OleVariant(u"rent"));
    DispPut(Range(sheet.Get(), u"B1").Get(), RangeFormula, OleVariant(u"=2*3"));
    CheckAutoResult(book->put_Title(u"Household"));
    CheckAutoResult(book->SaveAs(OleVariant(file.u16string()), EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                                 EmptyParam, 1 /* xlNoChange */, EmptyParam, EmptyParam, EmptyParam,
                                 EmptyParam));
    WideString name;
    // SaveAs renames the open workbook after its file, extension included, and the server finds it
    // by that name from then on.
    CheckAutoResult(book->get_Name(&name));
    EXPECT_EQ(name, u"Budget.xlsx");
    CheckAutoResult(book->Close(EmptyParam, EmptyParam, EmptyParam));
  }
  ComPtr<Excel::_Workbook> reopened;
  CheckAutoResult(Books()->Open(file.u16string(), EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                                EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                                EmptyParam, EmptyParam, EmptyParam, 0, reopened.ReleaseAndGetAddressOf()));
  EXPECT_EQ(SheetNamesOf(reopened.Get()), std::vector<std::string>{"Costs"});
  EXPECT_EQ(Server().CellValue("Budget.xlsx", "Costs", "A1").ToString(), "rent");
  // The formula =2*3 was stored, so its result 6 must be there after reopening without any edit.
  EXPECT_EQ(Server().CellValue("Budget.xlsx", "Costs", "B1").ToDouble(), 6.0);
  WideString title;
  CheckAutoResult(reopened->get_Title(&title));
  EXPECT_EQ(title, u"Household");

  ComPtr<Excel::_Workbook> missing;
  HRESULT hr =
      Books()->Open((dir / "nope.xlsx").u16string(), EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                    EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                    EmptyParam, EmptyParam, EmptyParam, 0, missing.ReleaseAndGetAddressOf());
  EXPECT_EQ(hr, XL_E_OBJECTDEFINED);
  try {
    // XL_E_OBJECTDEFINED is the code of many refusals, so the message has to tell which one this
    // was. It is fetched before another call to Excel can replace the error information.
    CheckAutoResult(hr);
  } catch (const EOleException& e) {
    EXPECT_NE(std::string(e.what()).find("couldn't find"), std::string::npos) << e.what();
  }
  reopened = nullptr;
  // Called without an error_code, so a file that cannot be deleted throws and fails the test.
  fs::remove_all(dir);
}

// The user's actions with a recorder on Book1's Sheet1, on Book1 and on the application, sharing one log.
struct ActionCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::function<bool(ExcelServer&)> act; // returns Cancel
  // Each entry is the recorder's tag and the DISPID in decimal, in the order of arrival: "sheet
  // 1537" is 0x601 at the sheet's sink.
  std::vector<std::string> events;
  // What act must return. It is true for the actions whose event one of the recorders cancels.
  bool cancelled = false;
};

class UserActions : public ExcelWorkbookDouble, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(UserActions, RaiseTheirEventsSheetFirstThenWorkbookThenApplication) {
  const ActionCase& c = GetParam();
  auto book = AddBook();
  auto sheet = Sheet(book.Get(), OleVariant(1));
  // Gives FollowHyperlink a link to follow. Like the workbook itself it is made before the sinks
  // connect, so it leaves nothing in the log.
  Server().AddHyperlink("Book1", "Sheet1", "C3", u"http://example.org/");
  // One log for all three recorders, since separate ones could not show which sink was called
  // first. It is declared before them because they keep a pointer to it.
  std::vector<std::string> log;
  ComPtr<EventRecorder> onSheet(new EventRecorder("sheet", &log)), onBook(new EventRecorder("book", &log)),
      onApp(new EventRecorder("app", &log));
  // Each event is cancelled by the first sink that gets it, the sheet's or the workbook's. The
  // application's recorder cancels nothing, so a Cancel it sees must have come from an earlier
  // sink.
  onSheet->CancelIds = {0x601, 0x5FE};       // BeforeDoubleClick, BeforeRightClick
  onBook->CancelIds = {0x60A, 0x60B, 0x60D}; // BeforeClose, BeforeSave, BeforePrint
  std::uint32_t c1 = 0, c2 = 0, c3 = 0;
  InterfaceConnect(sheet.Get(), Excel::DIID_DocEvents, onSheet.Get(), c1);
  InterfaceConnect(book.Get(), Excel::DIID_WorkbookEvents, onBook.Get(), c2);
  InterfaceConnect(App().Get(), Excel::DIID_AppEvents, onApp.Get(), c3);
  // A cookie of 0 means that the connection was not made, and then the log would lack entries for
  // a reason unrelated to the action.
  ASSERT_TRUE(c1 && c2 && c3);
  EXPECT_EQ(c.act(Server()), c.cancelled);
  EXPECT_EQ(log, c.events);
  if (c.cancelled) {
    // The later sinks saw the Cancel the first one wrote.
    ASSERT_FALSE(onApp->Events.empty());
    // The events pass Cancel by reference, and -1 is the true of a VARIANT_BOOL.
    EXPECT_NE(onApp->Events.back().find("VT_BOOL|VT_BYREF:-1"), std::string::npos) << onApp->Events.back();
  }
  // No action may drop a sink. Even Close leaves all three connected, because its event is
  // cancelled and the workbook stays open.
  EXPECT_EQ(Server().SinkCount(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserActions,
    ::testing::Values(
        ActionCase{"EditCell",
                   [](ExcelServer& s) {
                     // Four cells change in one edit, yet each sink gets one event and not four.
                     s.EditCell("Book1", "Sheet1", "A1:B2", OleVariant(5));
                     return false;
                   },
                   {"sheet 1545", "book 1564", "app 1564"}},
        ActionCase{"Select",
                   [](ExcelServer& s) {
                     s.Select("Book1", "Sheet1", "B2");
                     return false;
                   },
                   {"sheet 1543", "book 1558", "app 1558"}},
        ActionCase{"DoubleClick",
                   [](ExcelServer& s) { return s.DoubleClick("Book1", "Sheet1", "A1"); },
                   {"sheet 1537", "book 1559", "app 1559"},
                   true},
        ActionCase{"RightClick",
                   [](ExcelServer& s) { return s.RightClick("Book1", "Sheet1", "A1"); },
                   {"sheet 1534", "book 1560", "app 1560"},
                   true},
        ActionCase{"Calculate",
                   [](ExcelServer& s) {
                     s.Calculate("Book1", "Sheet1");
                     return false;
                   },
                   {"sheet 279", "book 1563", "app 1563"}},
        ActionCase{"FollowHyperlink",
                   [](ExcelServer& s) {
                     // Hyperlinks count from 1; this is the one the test put on C3.
                     s.FollowHyperlink("Book1", "Sheet1", 1);
                     return false;
                   },
                   {"sheet 1470", "book 1854", "app 1854"}},
        ActionCase{"AddSheet",
                   [](ExcelServer& s) {
                     // First the new sheet is announced (1550 and 1573), then Sheet1 is left
                     // (1530, then 1562 twice), and last the new sheet becomes active. That last
                     // step has no entry of a sheet because nobody listens on the new one.
                     s.AddSheet("Book1");
                     return false;
                   },
                   {"book 1550", "app 1573", "sheet 1530", "book 1562", "app 1562", "book 1561", "app 1561"}},
        ActionCase{"Save",
                   [](ExcelServer& s) { return s.SaveWorkbook("Book1", true); },
                   {"book 1547", "app 1571"},
                   true},
        ActionCase{"Print",
                   [](ExcelServer& s) { return s.PrintWorkbook("Book1"); },
                   {"book 1549", "app 1572"},
                   true},
        ActionCase{"Close",
                   [](ExcelServer& s) { return s.CloseWorkbook("Book1"); },
                   {"book 1546", "app 1570"},
                   true},
        ActionCase{"ResizeWindow",
                   [](ExcelServer& s) {
                     s.ResizeWindow("Book1", 1, 500, 400);
                     return false;
                   },
                   {"book 1554", "app 1554"}},
        ActionCase{"InstallAddin",
                   [](ExcelServer& s) {
                     s.InstallAddin("Book1");
                     return false;
                   },
                   {"book 1552", "app 1574"}},
        ActionCase{"NewWorkbook",
                   [](ExcelServer& s) {
                     // Only the application hears of a new workbook here; the sinks on Book1 and
                     // its sheet get nothing.
                     s.NewWorkbook();
                     return false;
                   },
                   {"app 1565"}},
        ActionCase{"ActivateOtherWorkbook",
                   [](ExcelServer& s) {
                     // Book2 has no sink, so leaving it shows only at the application, as 1569 and
                     // 1557. The return to Book1 reaches the workbook first each time: 304 before
                     // 1568, then 1556 at both.
                     s.NewWorkbook();
                     s.ActivateWorkbook("Book1");
                     return false;
                   },
                   {"app 1565", "app 1569", "app 1557", "book 304", "app 1568", "book 1556", "app 1556"}}),
    [](const ::testing::TestParamInfo<ActionCase>& p) { return std::string(p.param.name); });

TEST_F(ExcelWorkbookDouble, ACancelledCloseKeepsTheWorkbookAndEventsStopWhileDisabled) {
  auto book = AddBook();
  ComPtr<EventRecorder> onBook(new EventRecorder);
  onBook->CancelIds = {0x60A};
  std::uint32_t cookie = 0;
  InterfaceConnect(book.Get(), Excel::DIID_WorkbookEvents, onBook.Get(), cookie);
  // A cancelled close is no error: the call succeeds, and only the workbook that still answers
  // shows that it was not closed.
  CheckAutoResult(book->Close(EmptyParam, EmptyParam, EmptyParam));
  WideString name;
  EXPECT_EQ(book->get_Name(&name), S_OK);
  // With events off the sink is not asked and so cannot cancel, and the same Close now goes
  // through.
  CheckAutoResult(App()->put_EnableEvents(WordFalse));
  CheckAutoResult(book->Close(EmptyParam, EmptyParam, EmptyParam));
  EXPECT_EQ(book->get_Name(&name), RPC_E_DISCONNECTED);
  // One entry for two calls of Close: the second raised no event.
  EXPECT_EQ(onBook->Ids, std::vector<DISPID>{0x60A});
}

TEST_F(ExcelWorkbookDouble, ChartSheetsRaiseTheirEventsWithIntegerArguments) {
  auto book = AddBook();
  ComPtr<Excel::Sheets> charts;
  CheckAutoResult(book->get_Charts(charts.ReleaseAndGetAddressOf()));
  ComPtr<IDispatch> chart;
  CheckAutoResult(
      charts->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, 0, chart.ReleaseAndGetAddressOf()));
  ComPtr<EventRecorder> sink(new EventRecorder);
  // 0x601 is 1537, the BeforeDoubleClick of the chart raised below.
  sink->CancelIds = {0x601};
  std::uint32_t cookie = 0;
  InterfaceConnect(chart.Get(), Excel::DIID_ChartEvents, sink.Get(), cookie);
  ASSERT_NE(cookie, 0u);
  EXPECT_FALSE(Server().ChartEvent("Book1", "Chart1", "MouseDown", {1, 2, 30, 40}));
  // Three integers are given, but the sink gets four arguments: the server adds Cancel by
  // reference, and the recorder's answer in it becomes the result.
  EXPECT_TRUE(Server().ChartEvent("Book1", "Chart1", "BeforeDoubleClick", {3, 4, 5}));
  EXPECT_FALSE(Server().ChartEvent("Book1", "Chart1", "SeriesChange", {1, 7}));
  EXPECT_EQ(sink->Events, (std::vector<std::string>{"1531(VT_I4:1, VT_I4:2, VT_I4:30, VT_I4:40)",
                                                    "1537(VT_I4:3, VT_I4:4, VT_I4:5, VT_BOOL|VT_BYREF:-1)",
                                                    "1538(VT_I4:1, VT_I4:7)"}));
  // An unknown event name and a sheet that is not a chart are mistakes of the test, so they throw
  // instead of returning false.
  EXPECT_THROW(Server().ChartEvent("Book1", "Chart1", "Explode"), EExcelDoubleError);
  EXPECT_THROW(Server().ChartEvent("Book1", "Sheet1", "Resize"), EExcelDoubleError);
}

TEST_F(ExcelWorkbookDouble, LiveObjectsAreCountedByKindAndPath) {
  auto book = AddBook();
  auto sheet = Sheet(book.Get(), OleVariant(1));
  auto range = Range(sheet.Get(), u"A1:B2");
  EXPECT_EQ(Server().ObjectCount("Range"), 1u);
  const std::string left = Server().LeftOvers();
  // The one reference is the variable sheet. The range that is still alive adds none to the count
  // of its sheet.
  EXPECT_NE(left.find("Worksheet Book1!Sheet1 (refs 1, sinks 0)"), std::string::npos) << left;
  EXPECT_NE(left.find("Range Book1!Sheet1!A1:B2"), std::string::npos) << left;
  // The variables hold the last references, so the counts drop to 0 as soon as they are emptied,
  // although the workbook is still open.
  range = nullptr;
  sheet = nullptr;
  EXPECT_EQ(Server().ObjectCount("Range"), 0u);
  EXPECT_EQ(Server().ObjectCount("Worksheet"), 0u);
}

} // namespace
} // namespace officecomp::office::excel
