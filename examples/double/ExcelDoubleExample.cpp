// Drives the Excel double the way a test of one's own automation code would: register it, create "Excel"
// through the creator, work with a workbook, let the "user" edit a cell while a sink listens, plan a
// fault, then read the call journal and check that nothing is left alive.
#include <cstdio>
#include <string>

#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/EventRecorder.h"
#include "officecomp/office/excel/ExcelDouble.h"

using namespace officecomp;
using namespace officecomp::office::excel;

namespace {

void Run() {
  ExcelDoubleRegistration registration = RegisterExcelDouble({u"16.0", nullptr});

  ComPtr<Excel::_Application> app = Excel::CoExcelApplication::Create();
  ExcelServer& excel = *ExcelDouble::LastServer();

  WideString caption;
  CheckAutoResult(app->get_Caption(&caption));
  std::printf("started \"%s\", version %s\n", WideToString(caption).c_str(),
              WideToString(excel.Version()).c_str());

  ComPtr<Excel::Workbooks> books;
  CheckAutoResult(app->get_Workbooks(books.ReleaseAndGetAddressOf()));
  ComPtr<Excel::_Workbook> book;
  CheckAutoResult(books->Add(EmptyParam, 0, book.ReleaseAndGetAddressOf()));

  ComPtr<testkit::EventRecorder> sink(new testkit::EventRecorder);
  std::uint32_t cookie = 0;
  InterfaceConnect(app.Get(), Excel::DIID_AppEvents, sink.Get(), cookie);

  std::printf("the user types 42 into Book1!Sheet1!A1:\n");
  excel.EditCell("Book1", "Sheet1", "A1", OleVariant(42));
  for (const std::string& e : sink->Events)
    std::printf("  application event %s\n", e.c_str());
  std::printf("A1 now holds %s\n", excel.CellValue("Book1", "Sheet1", "A1").DebugString().c_str());

  excel.FailOnce("Application", "Visible", E_ACCESSDENIED, "Excel is busy");
  try {
    CheckAutoResult(app->put_Visible(0, WordTrue));
  } catch (const EOleException& e) {
    std::printf("planned fault: %s\n", e.what());
  }

  InterfaceDisconnect(app.Get(), Excel::DIID_AppEvents, cookie);
  CheckAutoResult(book->Close(OleVariant(false), EmptyParam, EmptyParam));
  CheckAutoResult(app->Quit());

  std::printf("call journal:\n");
  for (const std::string& line : excel.Journal().Lines())
    std::printf("  %s\n", line.c_str());

  sink = nullptr;
  book = nullptr;
  books = nullptr;
  app = nullptr;
  const std::string left = ExcelDouble::LeftOvers();
  std::printf("left alive: %s\n", left.empty() ? "nothing" : left.c_str());
}

} // namespace

int main() {
  try {
    Run();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
