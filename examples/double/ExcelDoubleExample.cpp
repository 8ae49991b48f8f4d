// Tests of one's own automation code against the Excel double, written as a user's test suite would
// write them: the ExcelDoubleTest fixture registers the double for each test, keeps the servers the
// test starts and fails the test if any object or sink of the double is still alive at its end.
// Shown: the call journal, a planned fault, the user raising events, and an older Excel.
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

#include <gtest/gtest.h>

#include <string>

using namespace officecomp;
namespace xlt = officecomp::office::excel::testkit; // the double's GoogleTest support

namespace {

// The code under test: it names the Excel window and adds the workbook of a report.
ComPtr<Excel::_Workbook> StartReport(Excel::_Application* App) {
  CheckAutoResult(App->put_Caption(u"Quarterly report"));
  ComPtr<Excel::Workbooks> Books;
  CheckAutoResult(App->get_Workbooks(Books.ReleaseAndGetAddressOf()));
  ComPtr<Excel::_Workbook> Book;
  CheckAutoResult(Books->Add(EmptyParam, 0, Book.ReleaseAndGetAddressOf()));
  return Book;
}

class Report : public xlt::ExcelDoubleTest {};

TEST_F(Report, NamesTheWindowThenAddsAWorkbook) {
  ComPtr<Excel::_Application> App = Excel::CoExcelApplication::Create();
  ComPtr<Excel::_Workbook> Book = StartReport(App.Get());
  EXPECT_TRUE(xlt::JournalIs(Journal(), {
                                            "Application.Caption put(VT_BSTR:\"Quarterly report\")",
                                            "Application.Workbooks get",
                                            "Workbooks.Add method(EmptyParam) lcid=0",
                                        }));
}

TEST_F(Report, AFaultOfExcelArrivesWithItsDescription) {
  ComPtr<Excel::_Application> App = Excel::CoExcelApplication::Create();
  Server().FailOnce("Application", "Caption", E_ACCESSDENIED, "Excel is busy");
  try {
    StartReport(App.Get());
    ADD_FAILURE() << "the planned fault did not arrive";
  } catch (const EOleException& E) {
    EXPECT_EQ(E.ErrorCode(), E_ACCESSDENIED);
    EXPECT_EQ(std::string(E.what()), "Excel is busy");
  }
}

TEST_F(Report, TheUserTypingIntoACellRaisesSheetChange) {
  ComPtr<Excel::_Application> App = Excel::CoExcelApplication::Create();
  ComPtr<Excel::_Workbook> Book = StartReport(App.Get());
  ComPtr<xlt::EventRecorder> Sink(new xlt::EventRecorder);
  std::uint32_t Cookie = 0;
  InterfaceConnect(App.Get(), Excel::DIID_AppEvents, Sink.Get(), Cookie);

  Server().EditCell("Book1", "Sheet1", "A1", OleVariant(42));
  // SheetChange (DISPID 1564) with the sheet and the changed range; Excel keeps numbers as doubles.
  EXPECT_EQ(Sink->Events, (std::vector<std::string>{"1564(VT_DISPATCH:(object), VT_DISPATCH:(object))"}));
  EXPECT_EQ(Server().CellValue("Book1", "Sheet1", "A1").DebugString(), "VT_R8:42");

  InterfaceDisconnect(App.Get(), Excel::DIID_AppEvents, Cookie);
}

// An older Excel: members that exist only from Excel 9 are unknown to it.
class ReportOnExcel97 : public xlt::ExcelDoubleTest {
protected:
  office::excel::ExcelDoubleOptions Options() override { return {u"8.0", nullptr}; }
};

TEST_F(ReportOnExcel97, MembersOfExcelNineAreUnknown) {
  ComPtr<Excel::_Application> App = Excel::CoExcelApplication::Create();
  WideString Version;
  CheckAutoResult(App->get_Version(0, &Version));
  EXPECT_EQ(Version, u"8.0");
  WordBool ExtendList = WordFalse;
  EXPECT_EQ(App->get_ExtendList(&ExtendList), DISP_E_MEMBERNOTFOUND);
}

} // namespace
