// What the Excel double offers a test beyond Excel itself: any version text with the members of its
// era, journal views of one kind of call, planned faults refused for members no object has, the note
// on a version older than the process's, and a server that outlives a call whose client lets go.
#include <gtest/gtest.h>

#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace officecomp::office::excel {
namespace {

using testkit::EventRecorder;
using testkit::JournalIs;

class ExcelDoubleFixture : public testkit::ExcelDoubleTest {};

TEST_F(ExcelDoubleFixture, AnyVersionTextIsReportedWithTheMembersOfItsEra) {
  struct Row {
    std::u16string Version;
    bool Excel9Members;
    std::string LastCell; // the grid: before Excel 12 the small one
  };
  const Row rows[] = {
      {u"", false, "IV65536"},       {u"1.5", false, "IV65536"},    {u"7.5", false, "IV65536"},
      {u"8.0", false, "IV65536"},    {u"9.0", true, "IV65536"},     {u"11.0", true, "IV65536"},
      {u"16.0", true, "XFD1048576"}, {u"20.0", true, "XFD1048576"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(WideToString(r.Version));
    Registration().SetVersion(r.Version);
    auto app = Excel::CoExcelApplication::Create();
    WideString version = u"?";
    CheckAutoResult(app->get_Version(0, &version));
    EXPECT_EQ(version, r.Version);
    WordBool b = 0;
    EXPECT_EQ(app->get_ExtendList(&b), r.Excel9Members ? S_OK : DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(app->get_DisplayAlerts(0, &b), S_OK);
    const std::string book = Server().NewWorkbook();
    EXPECT_NO_THROW(Server().CellValue(book, "Sheet1", r.LastCell));
    CheckAutoResult(app->Quit());
  }
}

TEST_F(ExcelDoubleFixture, TheJournalShowsOneKindOfCallOnEveryObjectOrOnOne) {
  auto app = Excel::CoExcelApplication::Create();
  ComPtr<Excel::Workbooks> books;
  CheckAutoResult(app->get_Workbooks(books.ReleaseAndGetAddressOf()));
  ComPtr<Excel::_Workbook> book;
  CheckAutoResult(books->Add(EmptyParam, 0, book.ReleaseAndGetAddressOf()));
  CheckAutoResult(app->put_Visible(0, WordTrue));
  CheckAutoResult(book->put_Saved(WordFalse));
  CheckAutoResult(app->put_Caption(u"Report"));
  EXPECT_TRUE(JournalIs(Journal().LinesOf(CallKind::Put), {
                                                              "Application.Visible put(VT_BOOL:-1) lcid=0",
                                                              "Book1.Saved put(VT_BOOL:0)",
                                                              "Application.Caption put(VT_BSTR:\"Report\")",
                                                          }));
  EXPECT_TRUE(JournalIs(Journal().LinesFor("Application", CallKind::Put, true),
                        {"Application.Visible put", "Application.Caption put"}));
  EXPECT_TRUE(JournalIs(Journal().LinesOf(CallKind::Method), {"Workbooks.Add method(EmptyParam) lcid=0"}));
  EXPECT_TRUE(JournalIs(Journal().LinesFor("Book1"), {"Book1.Saved put(VT_BOOL:0)"}));
}

TEST_F(ExcelDoubleFixture, AFaultOnAMemberNoObjectHasIsRefusedAtOnce) {
  auto app = Excel::CoExcelApplication::Create();
  try {
    Server().FailOnce("Application", "Captoin", E_FAIL);
    ADD_FAILURE();
  } catch (const EExcelDoubleError& e) {
    EXPECT_NE(std::string(e.what()).find("Application.Captoin"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Server().FailFrom("*", "Vsible", E_FAIL), EExcelDoubleError);
  EXPECT_THROW(Server().FailOnce("Application", "Open", E_FAIL), EExcelDoubleError); // a Workbooks member
  // Members are matched as Excel matches names; FindConnectionPoint stands for connecting a sink.
  EXPECT_NO_THROW(Server().FailOnce("Application", "caption", E_FAIL));
  EXPECT_NO_THROW(Server().FailOnce("Book1", "Open", E_FAIL));
  EXPECT_NO_THROW(Server().FailOnce("Application", "FindConnectionPoint", E_FAIL));
  EXPECT_EQ(Server().UnhitFaults().size(), 3u);
  Server().ClearFaults(); // planned only to be accepted
}

TEST(ExcelDoubleVersionNote, SaysSoWhenATestAsksForAnOlderVersionThanTheProcessHas) {
  EXPECT_EQ(testkit::VersionNoteFor(u"8.0", u""), "");
  EXPECT_EQ(testkit::VersionNoteFor(u"8.0", u"8.0"), "");
  EXPECT_EQ(testkit::VersionNoteFor(u"16.0", u"9.0"), "");
  EXPECT_EQ(testkit::VersionNoteFor(u"20.0", u"16.0"), "");
  EXPECT_EQ(testkit::VersionNoteFor(u"9.0", u"11.0"),
            "note: this test's Excel reports version \"9.0\", but a component of this process already read "
            "\"11.0\" and keeps it (never reset): run tests of older versions in an executable of their own");
  EXPECT_NE(testkit::VersionNoteFor(u"8.0", u"16.0"), "");
  EXPECT_NE(testkit::VersionNoteFor(u"", u"9.0"), "");
}

// A sink holding the only reference to the application, which it drops in the first before-close event.
struct DroppingRecorder : EventRecorder {
  ComPtr<Excel::_Application> App;
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags, DISPPARAMS* dp,
                                    VARIANT* result, EXCEPINFO* info, std::uint32_t* argErr) override {
    if (id == 0x622) App = nullptr;
    return EventRecorder::Invoke(id, iid, lcid, flags, dp, result, info, argErr);
  }
};

// Without the fixture, which keeps every server it saw: here the application object holds the last
// reference to its server, so both would go in the middle of the call.
TEST(ExcelDoubleCall, OutlivesItsClientsLastReferenceDroppedByAHandler) {
  {
    ExcelDoubleRegistration registration = RegisterExcelDouble();
    Excel::_Application* raw = nullptr;
    ComPtr<DroppingRecorder> sink(new DroppingRecorder);
    {
      auto app = Excel::CoExcelApplication::Create();
      ExcelDouble::LastServer()->NewWorkbook();
      std::uint32_t cookie = 0;
      InterfaceConnect(app.Get(), Excel::DIID_AppEvents, sink.Get(), cookie);
      ASSERT_NE(cookie, 0u);
      sink->App = app;
      raw = app.Get();
    }
    sink->Ids.clear();
    EXPECT_EQ(raw->Quit(), S_OK); // the handler releases the last reference during the call
    EXPECT_EQ(sink->Ids, std::vector<DISPID>({0x622}));
    EXPECT_EQ(ExcelDouble::Servers().size(), 0u) << "the server went with its last object, after the call";
  }
  EXPECT_EQ(ExcelDouble::LeftOvers(), "");
}

} // namespace
} // namespace officecomp::office::excel
