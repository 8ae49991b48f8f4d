// The workbook component's events as the Excel double raises them for the user's actions: every row
// of its table reaches its handler with its arguments converted, Cancel and ReturnValue reach Excel,
// and a handler may close or destroy the components while its event is delivered.
#include "EventRecording.h"
#include "WorkbookFixture.h"

#include <algorithm>
#include <functional>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;

class WorkbookEventsTest : public WorkbookDoubleTest {
protected:
  // The recording handlers append to this one vector, so a test clears it before each action it
  // wants to see alone.
  Lines Log;
  void AssignAll() {
// The table is included inside the function body, so each of its rows becomes one setter call on
// Book. The handler type is taken from the matching getter, stripped of const and reference, and
// the row's parameter list is passed on as text. A row added to the table is therefore recorded
// without a change here.
#define OC_EVENT(Name, DispId, ...)                                                                          \
  Book->Set##Name(Recorder<std::remove_cvref_t<decltype(Book->Get##Name())>>(#Name, Log, CancelKinds(#__VA_ARGS__)));
#include "officecomp/excel/ExcelWorkbookEvents.def"
  }
};

TEST_F(WorkbookEventsTest, EveryEventOfTheTableReachesItsHandlerInExcelsOrder) {
  AssignAll();
  Book->Open();
  xl::ExcelServer& S = Server();
  ASSERT_EQ(S.WorkbookNames(), Lines{"Book1"});
  struct Case {
    std::function<bool()> Act; // the Cancel that reached Excel, where the action has one
    Lines Expected;            // the whole log of the action
  };
  // Gives an action without a Cancel the signature of Act by returning false. F is captured by
  // value because the parameter is gone by the time the case runs.
  auto Plain = [](std::function<void()> F) {
    return [F] {
      F();
      return false;
    };
  };
  // The cases share one server and run in order, each on the state the earlier ones left: Book1
  // starts with three sheets, so the added one is Sheet4, and Book2 exists only after the case
  // that calls NewWorkbook.
  const Case Cases[] = {
      {Plain([&] { S.Select("Book1", "Sheet1", "B2"); }), {"SheetSelectionChange(Sheet1,$B$2)"}},
      {[&] { return S.DoubleClick("Book1", "Sheet1", "B2"); },
       {"SheetBeforeDoubleClick(Sheet1,$B$2,cancel)"}},
      {[&] { return S.RightClick("Book1", "Sheet1", "C3"); }, {"SheetBeforeRightClick(Sheet1,$C$3,cancel)"}},
      {Plain([&] { S.EditCell("Book1", "Sheet1", "A1", OleVariant(std::int32_t{5})); }),
       {"SheetChange(Sheet1,$A$1)"}},
      {Plain([&] { S.Calculate("Book1", "Sheet1"); }), {"SheetCalculate(Sheet1)"}},
      {Plain([&] { S.AddSheet("Book1"); }),
       {"NewSheet(Sheet4)", "SheetDeactivate(Sheet1)", "SheetActivate(Sheet4)"}},
      {Plain([&] {
         // The new workbook has to take the activation first, or activating Book1 would change
         // nothing. Only the return to Book1 is expected in the log.
         S.NewWorkbook();
         S.ActivateWorkbook("Book1");
       }),
       {"WorkbookActivate()", "WindowActivate(Book1)"}},
      {Plain([&] { S.ActivateWorkbook("Book2"); }), {"Deactivate()", "WindowDeactivate(Book1)"}},
      {Plain([&] { S.ActivateWorkbook("Book1"); }), {"WorkbookActivate()", "WindowActivate(Book1)"}},
      {[&] { return S.SaveWorkbook("Book1", true); }, {"BeforeSave(true,cancel)"}},
      {[&] { return S.PrintWorkbook("Book1"); }, {"BeforePrint(cancel)"}},
      {[&] { return S.CloseWorkbook("Book1"); }, {"BeforeClose(cancel)"}},
      {Plain([&] { S.InstallAddin("Book1"); }), {"AddinInstall()"}},
      {Plain([&] { S.UninstallAddin("Book1"); }), {"AddinUninstall()"}},
      {Plain([&] { S.ResizeWindow("Book1"); }), {"WindowResize(Book1)"}},
      {Plain([&] {
         S.AddHyperlink("Book1", "Sheet1", "D4", u"http://example.org/");
         S.FollowHyperlink("Book1", "Sheet1", 1);
       }),
       {"SheetFollowHyperlink(Sheet1,http://example.org/)"}},
  };
  for (const Case& C : Cases) {
    Log.clear();
    const bool Cancelled = C.Act();
    EXPECT_EQ(Log, C.Expected);
    // The expected text decides the expected Cancel: "BeforeClose(cancel)" contains the word, so
    // Act must return true, while "AddinInstall()" does not, so it must return false. Looking at
    // the first line is enough, as no case with several lines has a Cancel.
    const bool HasCancel = C.Expected.front().find("cancel") != std::string::npos;
    EXPECT_EQ(Cancelled, HasCancel) << C.Expected.front() << ": Cancel reaches Excel";
  }
  EXPECT_EQ(S.WorkbookNames(), (Lines{"Book1", "Book2"})) << "the cancelled close left the workbook open";
}

// Excel raises Open while Workbooks.Open runs, before the component holds the workbook: its handler is
// reached through the sink's dispatch as Excel would call it.
TEST_F(WorkbookEventsTest, WorkbookOpenAndUnknownDispidsGoThroughTheSinksSwitch) {
  AssignAll();
  DISPPARAMS None{};
  EXPECT_EQ(TExcelWorkbook::DeliverEvent(*Book, 0x2AA, &None, nullptr), S_OK);
  EXPECT_EQ(Log, Lines{"WorkbookOpen()"});
  Log.clear();
  EXPECT_EQ(TExcelWorkbook::DeliverEvent(*Book, 0x61D, &None, nullptr), S_OK) << "an application event";
  EXPECT_TRUE(Log.empty());
}

TEST_F(WorkbookEventsTest, ReturnValueAndAMissingArgumentReachInvoke) {
  Book->SetNewSheet([](IDispatch*, HRESULT& ReturnValue) { ReturnValue = E_ABORT; });
  DISPPARAMS None{};
  // NewSheet needs its sheet argument. With an empty block the result is the missing-argument code
  // and not the handler's E_ABORT.
  EXPECT_EQ(TExcelWorkbook::DeliverEvent(*Book, 0x60E, &None, nullptr), DISP_E_PARAMNOTFOUND);
  Book->Open();
  OleVariant Sh(static_cast<IDispatch*>(nullptr));
  // One positional argument and no named ones. A null sheet still counts as given, so the handler
  // runs and its ReturnValue becomes the result.
  DISPPARAMS One{&Sh, nullptr, 1, 0};
  EXPECT_EQ(TExcelWorkbook::DeliverEvent(*Book, 0x60E, &One, nullptr), E_ABORT);
}

TEST_F(WorkbookEventsTest, AnEventWithoutAHandlerLeavesCancelAsExcelSetIt) {
  // Some handler must be assigned, or no sink would be connected and BeforeClose would not reach
  // the component at all.
  Book->SetNewSheet([](IDispatch*, HRESULT&) {});
  Book->Open();
  EXPECT_FALSE(Server().CloseWorkbook("Book1"));
  EXPECT_TRUE(Server().WorkbookNames().empty());
  // Excel's workbook is already gone here, and closing the component must still work without
  // raising.
  Book->Close();
}

TEST_F(WorkbookEventsTest, AHandlerMayCloseOrDestroyTheWholeTreeWhileItsEventIsDelivered) {
  Sheet->Open();
  Book->SetSheetChange([this](IDispatch*, Excel::ExcelRange*, HRESULT&) { App->Close(); });
  Server().EditCell("Book1", "Sheet2", "A1", OleVariant(std::int32_t{1}));
  EXPECT_FALSE(Sheet->GetActive());
  EXPECT_FALSE(Book->GetActive());
  Sheet->Open();
  // Destroying the form deletes Book, and with it the handler that is still running. The lambda
  // captures only the fixture, which outlives the form. Book and Sheet dangle afterwards, so
  // nothing but Form may be checked.
  Book->SetSheetChange([this](IDispatch*, Excel::ExcelRange*, HRESULT&) { Form.reset(); });
  Server().EditCell("Book1", "Sheet3", "A1", OleVariant(std::int32_t{1}));
  EXPECT_EQ(Form, nullptr);
}

} // namespace
} // namespace officecomp::excel::test
