// The Excel double's application object: creation through the creator, defaults, journal, value checks,
// planned faults, version gating, late binding, application events, quit and live counts.
#include <gtest/gtest.h>

#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace officecomp::office::excel {
namespace {

using testkit::EventRecorder;
using testkit::JournalIs;

// Plays the part of an automation client: a test creates the application through the creator,
// calls it by typed methods or by DISPID, and compares results, error texts and journal lines with
// what is expected. The fixture gives access to the server behind the application, where a test
// plans faults, changes the version, adds workbooks or quits. The tests ask for that server only
// after creating the application. Reference, object and sink counts show who still holds what.
class ExcelApplicationDouble : public testkit::ExcelDoubleTest {};

TEST_F(ExcelApplicationDouble, CreatorStartsANewIndependentServerEachTime) {
  auto a = Excel::CoExcelApplication::Create();
  // Has to be read before the next Create, which makes another server the last one.
  auto first = ExcelDouble::LastServer();
  auto b = Excel::CoExcelApplication::Create();
  auto second = ExcelDouble::LastServer();
  ASSERT_TRUE(a && b && first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(ExcelDouble::Servers().size(), 2u);
  CheckAutoResult(a->put_Visible(0, WordTrue));
  // Starts as the opposite of the expected value, so a getter that writes nothing would fail the
  // test.
  WordBool visible = WordTrue;
  CheckAutoResult(b->get_Visible(0, &visible));
  EXPECT_EQ(visible, WordFalse);
  // One entry on each side: creating the application is not journaled, and a call reaches only the
  // journal of its own server.
  EXPECT_EQ(first->Journal().Size(), 1u);
  EXPECT_EQ(second->Journal().Size(), 1u);
}

TEST_F(ExcelApplicationDouble, NothingRegisteredAfterRevoke) {
  Registration().Revoke();
  EXPECT_THROW(Excel::CoExcelApplication::Create(), EOleSysError);
}

TEST_F(ExcelApplicationDouble, ReportsAFreshlyAutomatedExcelAndJournalsEveryCall) {
  auto app = Excel::CoExcelApplication::Create();
  WordBool visible = WordTrue;
  WideString caption, version;
  Excel::Integer sheets = 0;
  TOleEnum state = 0;
  CheckAutoResult(app->get_Visible(0, &visible));
  CheckAutoResult(app->get_Caption(&caption));
  // The unusual locale 7 is there to show up in the journal line, which proves that the caller's
  // value is passed on.
  CheckAutoResult(app->get_SheetsInNewWorkbook(7, &sheets));
  CheckAutoResult(app->get_WindowState(0, &state));
  CheckAutoResult(app->get_Version(0, &version));
  CheckAutoResult(app->put_Caption(u"Report"));
  CheckAutoResult(app->Calculate(0));
  CheckAutoResult(app->get_Caption(&caption));
  EXPECT_EQ(visible, WordFalse);
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(state, static_cast<TOleEnum>(-4143));
  EXPECT_EQ(version, u"16.0");
  EXPECT_EQ(caption, u"Report");
  // Reads are journaled as well as writes, in call order. Members that take no locale, such as
  // Caption, have no lcid at the end of their line.
  EXPECT_TRUE(JournalIs(Journal(), {
                                       "Application.Visible get lcid=0",
                                       "Application.Caption get",
                                       "Application.SheetsInNewWorkbook get lcid=7",
                                       "Application.WindowState get lcid=0",
                                       "Application.Version get lcid=0",
                                       "Application.Caption put(VT_BSTR:\"Report\")",
                                       "Application.Calculate method lcid=0",
                                       "Application.Caption get",
                                   }));
  Journal().Clear();
  EXPECT_TRUE(Journal().Empty());
}

TEST_F(ExcelApplicationDouble, JournalDiffNamesMissingAndExtraLines) {
  auto app = Excel::CoExcelApplication::Create();
  CheckAutoResult(app->put_Visible(0, WordTrue));
  CheckAutoResult(app->Quit());
  // One expected line was recorded, one was not, and the recorded Quit is not expected. The diff
  // marks them with two spaces, "- " and "+ " in that order.
  std::string diff =
      Journal().Diff({"Application.Visible put(VT_BOOL:-1) lcid=0", "Application.Calculate method"});
  EXPECT_NE(diff.find("  Application.Visible put(VT_BOOL:-1) lcid=0"), std::string::npos) << diff;
  EXPECT_NE(diff.find("- Application.Calculate method"), std::string::npos) << diff;
  EXPECT_NE(diff.find("+ Application.Quit method"), std::string::npos) << diff;
  // With true as the second argument a shortened line is enough: "Application.Visible put" matches
  // the entry that goes on with its argument and locale.
  EXPECT_TRUE(Journal().Matches({"Application.Visible put", "Application.Quit method"}, true));
}

TEST_F(ExcelApplicationDouble, RefusesWhatExcelRefuses) {
  auto app = Excel::CoExcelApplication::Create();
  struct Case {
    const char* what;
    HRESULT hr;
  };
  // The calls run while this table is being filled, in the order written; the loop afterwards only
  // compares the results.
  const Case cases[] = {
      {"WindowState 5", app->put_WindowState(0, 5)},
      {"SheetsInNewWorkbook 0", app->put_SheetsInNewWorkbook(0, 0)},
      {"SheetsInNewWorkbook 256", app->put_SheetsInNewWorkbook(0, 256)},
      {"Calculation 7", app->put_Calculation(0, 7)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.hr, XL_E_OBJECTDEFINED) << c.what;
  // Geometry only in the normal window state, with Excel's own text.
  CheckAutoResult(app->put_Left(0, 10.0));
  // Left was accepted as 10 in the initial window state. After this change the same setter is
  // refused, and the read at the end still finds 10, not 20.
  CheckAutoResult(app->put_WindowState(0, static_cast<TOleEnum>(-4137)));
  HRESULT hr = app->put_Left(0, 20.0);
  EXPECT_EQ(hr, XL_E_OBJECTDEFINED);
  try {
    // The text of the error travels beside the HRESULT, so no other call to the application may
    // come between the failing setter and this check.
    CheckAutoResult(hr);
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to set the Left property of the Application class");
  }
  double left = 0;
  CheckAutoResult(app->get_Left(0, &left));
  EXPECT_EQ(left, 10.0);
}

TEST_F(ExcelApplicationDouble, PlannedFaultsFailWithTheirDescriptionOnceOrFromTheNthCall) {
  auto app = Excel::CoExcelApplication::Create();
  Server().FailOnce("Application", "Visible", E_ACCESSDENIED, "Excel is busy");
  // The count covers reads and writes of Caption together: the first get passes, the second get
  // fails, and so does the put after it.
  Server().FailFrom("Application", "Caption", RPC_E_DISCONNECTED, "", 2);
  WordBool v = 0;
  try {
    CheckAutoResult(app->get_Visible(0, &v));
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_ACCESSDENIED);
    EXPECT_EQ(std::string(e.what()), "Excel is busy");
  }
  EXPECT_EQ(app->put_Visible(0, WordTrue), S_OK); // once: the second call passes
  WideString caption;
  EXPECT_EQ(app->get_Caption(&caption), S_OK);
  EXPECT_EQ(app->get_Caption(&caption), RPC_E_DISCONNECTED);
  EXPECT_EQ(app->put_Caption(u"x"), RPC_E_DISCONNECTED);
  // Failed calls are journaled too, with the result added to the line; 0x80070005 is
  // E_ACCESSDENIED.
  EXPECT_EQ(Journal()[0].ToString(), "Application.Visible get lcid=0 -> 0x80070005");
  // Entry 3 is the second Caption read, after the two Visible calls and the Caption read that
  // passed.
  EXPECT_EQ(Journal()[3].Result, RPC_E_DISCONNECTED);
}

class ExcelEightDouble : public testkit::ExcelDoubleTest {
protected:
  // Replaces the fixture's options so that the server starts out as version 8.0.
  ExcelDoubleOptions Options() override { return {u"8.0", nullptr}; }
};

TEST_F(ExcelEightDouble, MembersOfExcelNineAreUnknown) {
  auto app = Excel::CoExcelApplication::Create();
  WideString version;
  CheckAutoResult(app->get_Version(0, &version));
  EXPECT_EQ(version, u"8.0");
  WordBool b = 0;
  Excel::Integer n = 0;
  WideString path;
  EXPECT_EQ(app->get_ExtendList(&b), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(app->put_AutoPercentEntry(WordFalse), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(app->get_CalculationVersion(&n), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(app->get_UserLibraryPath(&path), DISP_E_MEMBERNOTFOUND);
  // A member that version 8.0 does have still answers, so the refusals above come from the version
  // and not from the server as a whole.
  EXPECT_EQ(app->get_DisplayAlerts(0, &b), S_OK);
  EXPECT_THROW(DispGetIDOfName(app.Get(), u"ShowWindowsInTaskbar"), EOleSysError);
  // The version is looked at on each call: the application that already exists gains the members
  // at once, both for typed calls and for name lookup.
  Server().SetVersion(u"9.0");
  EXPECT_EQ(app->get_ExtendList(&b), S_OK);
  EXPECT_NO_THROW(DispGetIDOfName(app.Get(), u"showwindowsintaskbar"));
}

TEST_F(ExcelApplicationDouble, LateBoundCallsBehaveAndJournalAsTypedOnes) {
  auto app = Excel::CoExcelApplication::Create();
  IDispatch* d = app.Get();
  const DISPID visible = DispGetIDOfName(d, u"VISIBLE");
  // The integer 1 is journaled as VT_BOOL:-1, the automation form of true, and the 5 is the locale
  // seen in the journal line.
  DispPut(d, visible, OleVariant(std::int32_t{1}), {}, 5); // coerced to a boolean
  EXPECT_EQ(DispGet(d, visible).DebugString(), "VT_BOOL:-1");
  // The text "2" is converted to a number first, and 2 inches at 72 points each make 144.
  EXPECT_EQ(DispCall(d, DispGetIDOfName(d, u"InchesToPoints"), {OleVariant(u"2")}).ToDouble(), 144.0);
  EXPECT_EQ(DispCall(d, DispGetIDOfName(d, u"CheckSpelling"), {OleVariant(u"word")}).DebugString(),
            "VT_BOOL:-1");
  // Looking up a DISPID leaves no entry. Optional arguments that the caller left out appear as
  // EmptyParam, as in the CheckSpelling line.
  EXPECT_TRUE(JournalIs(
      Journal(), {
                     "Application.Visible put(VT_BOOL:-1) lcid=5",
                     "Application.Visible get lcid=0",
                     "Application.InchesToPoints method(VT_R8:2) lcid=0",
                     "Application.CheckSpelling method(VT_BSTR:\"word\", EmptyParam, EmptyParam) lcid=0",
                 }));
  // A fault's description arrives through the exception record.
  Server().FailOnce("Application", "Visible", E_FAIL, "no window");
  try {
    DispGet(d, visible);
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_EQ(std::string(e.what()), "no window");
    // The caller gets the planned code itself, together with its description.
    EXPECT_EQ(e.ErrorCode(), E_FAIL);
  }
  EXPECT_THROW(DispGet(d, 0x7FFF0000), EOleSysError);                                    // no such DISPID
  EXPECT_THROW(DispPut(d, DispGetIDOfName(d, u"Version"), OleVariant(1)), EOleSysError); // read-only
}

TEST_F(ExcelApplicationDouble, CollectionsAreObjectsOfTheirOwnKindAndCounted) {
  {
    auto app = Excel::CoExcelApplication::Create();
    ComPtr<Excel::Workbooks> books;
    ComPtr<Office::CommandBars> bars;
    CheckAutoResult(app->get_Workbooks(books.ReleaseAndGetAddressOf()));
    CheckAutoResult(app->get_CommandBars(bars.ReleaseAndGetAddressOf()));
    ASSERT_TRUE(books && bars);
    ComPtr<Excel::Workbooks> again;
    CheckAutoResult(app->get_Workbooks(again.ReleaseAndGetAddressOf()));
    // Asking again returns the same object with one more reference, not a new one.
    EXPECT_EQ(books.Get(), again.Get());
    EXPECT_TRUE(bars.As<Office::_CommandBars>());
    // The three are the application, its workbooks and its command bars; the second pointer to the
    // workbooks adds no object.
    EXPECT_EQ(Server().ObjectCount(), 3u);
    EXPECT_EQ(Server().ObjectCount("Workbooks"), 1u);
    // The two references are books and again, which are both still in scope.
    EXPECT_NE(Server().LeftOvers().find("Workbooks Workbooks (refs 2, sinks 0)"), std::string::npos)
        << Server().LeftOvers();
  }
  // The pointers of the inner block have been released by now, so an object still counted here
  // would be a leaked reference.
  EXPECT_EQ(ExcelDouble::ObjectCount(), 0u);
}

TEST_F(ExcelApplicationDouble, QuitReleasesSinksAndLaterCallsFindTheServerGone) {
  auto app = Excel::CoExcelApplication::Create();
  ComPtr<EventRecorder> sink(new EventRecorder);
  std::uint32_t cookie = 0;
  InterfaceConnect(app.Get(), Excel::DIID_AppEvents, sink.Get(), cookie);
  ASSERT_NE(cookie, 0u);
  EXPECT_EQ(Server().SinkCount(), 1u);
  CheckAutoResult(app->Quit());
  EXPECT_TRUE(Server().HasQuit());
  // The one reference left is the test's own pointer; connecting had added the server's.
  EXPECT_EQ(sink->RefCount(), 1u); // the server let go of it
  WordBool v = 0;
  EXPECT_EQ(app->get_Visible(0, &v), RPC_S_SERVER_UNAVAILABLE);
  EXPECT_THROW(DispGetIDOfName(app.Get(), u"Visible"), EOleSysError);
  // Disconnecting after the quit must not throw, and it leaves the cookie as it was.
  InterfaceDisconnect(app.Get(), Excel::DIID_AppEvents, cookie);
  EXPECT_NE(cookie, 0u); // nothing to disconnect from any more
  // The calls that found the server gone are not journaled, nor are connecting and disconnecting.
  EXPECT_TRUE(JournalIs(Journal(), {"Application.Quit method"}));
}

// A sink that keeps its source alive: only the server's letting go of it breaks the cycle.
struct HoldingRecorder : EventRecorder {
  ComPtr<IUnknown> Source;
};

TEST_F(ExcelApplicationDouble, AQuitLetsGoOfASinkThatHeldTheLastReferenceToItsSource) {
  {
    auto app = Excel::CoExcelApplication::Create();
    ComPtr<HoldingRecorder> sink(new HoldingRecorder);
    std::uint32_t cookie = 0;
    InterfaceConnect(app.Get(), Excel::DIID_AppEvents, sink.Get(), cookie);
    // Closes a circle of references: the application's connection holds the sink, and the sink
    // holds the application. Leaving the block therefore frees neither of them.
    sink->Source = app; // from here on only the connection keeps the sink, and the sink the application
  }
  EXPECT_EQ(Server().ObjectCount(), 1u);
  // Letting go of the sink drops the last reference to the application while the quit is still
  // running, so the quit has to cope with its own application going away. The result is false
  // although the quit goes through.
  EXPECT_FALSE(Server().Quit());
  EXPECT_EQ(ExcelDouble::ObjectCount(), 0u);
}

TEST_F(ExcelApplicationDouble, QuitRaisesBeforeCloseOfOpenWorkbooksAndACancelKeepsExcel) {
  auto app = Excel::CoExcelApplication::Create();
  // Created before the sink is connected, so the sink hears nothing of its creation.
  std::string book = Server().NewWorkbook();
  ComPtr<EventRecorder> sink(new EventRecorder);
  // Makes the recorder cancel the event with this id, which is the one raised for an open workbook
  // before it closes.
  sink->CancelIds = {0x622};
  std::uint32_t cookie = 0;
  InterfaceConnect(app.Get(), Excel::DIID_AppEvents, sink.Get(), cookie);
  sink->Events.clear();
  // A cancelled quit is not an error: the call succeeds, and only HasQuit tells that the server is
  // still running.
  CheckAutoResult(app->Quit());
  EXPECT_FALSE(Server().HasQuit());
  ASSERT_EQ(sink->Ids, std::vector<DISPID>({0x622}));
  sink->CancelIds.clear();
  EXPECT_FALSE(Server().Quit());
  EXPECT_TRUE(Server().HasQuit());
  // The list was not cleared in between: one event comes from the cancelled attempt and one from
  // the attempt that went through.
  EXPECT_EQ(sink->Ids, std::vector<DISPID>({0x622, 0x622}));
}

// A sink that asks the application to quit from its before-close event.
struct QuittingRecorder : EventRecorder {
  ComPtr<Excel::_Application> App;
  // Starts as a failure, so the S_OK expected later can only come from a Quit that was really
  // called.
  HRESULT QuitResult = E_FAIL;
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags, DISPPARAMS* dp,
                                    VARIANT* result, EXCEPINFO* info, std::uint32_t* argErr) override {
    // Calls back into the application while it is still raising the event, before the base class
    // records the id.
    if (id == 0x622) QuitResult = App->Quit();
    return EventRecorder::Invoke(id, iid, lcid, flags, dp, result, info, argErr);
  }
};

TEST_F(ExcelApplicationDouble, AQuitAskedForDuringAQuitJoinsIt) {
  auto app = Excel::CoExcelApplication::Create();
  // Two workbooks are needed: with a nested quit that started over, before-close events would be
  // raised again and the list of ids would grow beyond two.
  Server().NewWorkbook();
  Server().NewWorkbook();
  ComPtr<QuittingRecorder> sink(new QuittingRecorder);
  sink->App = app;
  std::uint32_t cookie = 0;
  InterfaceConnect(app.Get(), Excel::DIID_AppEvents, sink.Get(), cookie);
  sink->Ids.clear();
  EXPECT_FALSE(Server().Quit());
  EXPECT_TRUE(Server().HasQuit());
  EXPECT_EQ(sink->Ids, std::vector<DISPID>({0x622, 0x622})) << "each workbook's before-close once";
  EXPECT_EQ(sink->QuitResult, S_OK);
  sink->App = nullptr;
}

} // namespace
} // namespace officecomp::office::excel
