// The application component's events as the Excel double raises them for the user's actions: every
// row of the event table reaches its handler with its arguments converted, Cancel set by a handler
// reaches Excel, and the sink is connected exactly while a handler is assigned.
#include "EventRecording.h"
#include "ExcelDoubleFixture.h"
#include "officecomp/automation/Dispatch.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;

class ApplicationEventsTest : public ExcelDoubleTest {
protected:
  Lines Log;

  // Every event property gets a recorder.
  void AssignAll() {
    // Which parameters are Cancel, per event: the recorder cannot tell WordBool& from WordBool.
#define OC_EVENT(Name, DispId, ...)                                                                          \
  App->Set##Name(Recorder<std::remove_cvref_t<decltype(App->Get##Name())>>(#Name, Log, CancelKinds(#__VA_ARGS__)));
#include "officecomp/excel/ExcelApplicationEvents.def"
  }
  bool Logged(const std::string& Entry) const {
    return std::find(Log.begin(), Log.end(), Entry) != Log.end();
  }
};

TEST_F(ApplicationEventsTest, EveryEventOfTheTableReachesItsHandler) {
  AssignAll();
  App->SetActive(true);
  xl::ExcelServer& S = Server();
  const std::string Book = S.NewWorkbook();
  ASSERT_EQ(Book, "Book1");
  // Each action of the user and the events it raises at the application, in order.
  struct Case {
    std::function<bool()> Act; // returns the Cancel that reached Excel, where the action has one
    Lines Expected;
  };
  const Case Cases[] = {
      {[&] {
         S.NewWorkbook();
         return false;
       },
       {"NewWorkbook(Book2)"}},
      {[&] {
         S.ActivateWorkbook("Book1");
         return false;
       },
       {"WorkbookDeactivate(Book2)", "WorkbookActivate(Book1)"}},
      {[&] {
         S.Select("Book1", "Sheet1", "B2");
         return false;
       },
       {"SheetSelectionChange(Sheet1,$B$2)"}},
      {[&] { return S.DoubleClick("Book1", "Sheet1", "B2"); },
       {"SheetBeforeDoubleClick(Sheet1,$B$2,cancel)"}},
      {[&] { return S.RightClick("Book1", "Sheet1", "C3"); }, {"SheetBeforeRightClick(Sheet1,$C$3,cancel)"}},
      {[&] {
         S.EditCell("Book1", "Sheet1", "A1", OleVariant(std::int32_t{5}));
         return false;
       },
       {"SheetChange(Sheet1,$A$1)"}},
      {[&] {
         S.Calculate("Book1", "Sheet1");
         return false;
       },
       {"SheetCalculate(Sheet1)"}},
      {[&] {
         S.AddSheet("Book1");
         return false;
       },
       {"WorkbookNewSheet(Book1,Sheet4)", "SheetDeactivate(Sheet1)", "SheetActivate(Sheet4)"}},
      {[&] {
         S.ActivateSheet("Book1", "Sheet1");
         return false;
       },
       {"SheetDeactivate(Sheet4)", "SheetActivate(Sheet1)"}},
      {[&] { return S.SaveWorkbook("Book1", true); }, {"WorkbookBeforeSave(Book1,true,cancel)"}},
      {[&] { return S.PrintWorkbook("Book1"); }, {"WorkbookBeforePrint(Book1,cancel)"}},
      {[&] { return S.CloseWorkbook("Book1"); }, {"WorkbookBeforeClose(Book1,cancel)"}},
      {[&] {
         S.InstallAddin("Book1");
         return false;
       },
       {"WorkbookAddinInstall(Book1)"}},
      {[&] {
         S.UninstallAddin("Book1");
         return false;
       },
       {"WorkbookAddinUninstall(Book1)"}},
      {[&] {
         S.ResizeWindow("Book1");
         return false;
       },
       {"WindowResize(Book1,Book1)"}},
      {[&] {
         S.ActivateWindow("Book2");
         return false;
       },
       {"WindowDeactivate(Book1,Book1)", "WindowActivate(Book2,Book2)"}},
      {[&] {
         S.AddHyperlink("Book1", "Sheet1", "D4", u"http://example.org/");
         S.FollowHyperlink("Book1", "Sheet1", 1);
         return false;
       },
       {"SheetFollowHyperlink(Sheet1,http://example.org/)"}},
  };
  for (const Case& C : Cases) {
    Log.clear();
    const bool Cancelled = C.Act();
    Lines Found;
    for (const std::string& L : Log)
      if (std::find(C.Expected.begin(), C.Expected.end(), L) != C.Expected.end()) Found.push_back(L);
    EXPECT_EQ(Found, C.Expected) << "logged: " << ::testing::PrintToString(Log);
    const bool HasCancel = C.Expected.front().find("cancel") != std::string::npos;
    EXPECT_EQ(Cancelled, HasCancel) << C.Expected.front() << ": Cancel reaches Excel";
  }
  EXPECT_EQ(S.WorkbookNames(), (Lines{"Book1", "Book2"})) << "the cancelled close left the workbook open";
}

TEST_F(ApplicationEventsTest, WorkbookOpenDeliversTheOpenedWorkbook) {
  // Only this handler: the others would cancel the save that makes the file.
  App->SetWorkbookOpen(Recorder<TApplicationWorkbookOpenEvent>("WorkbookOpen", Log, "-"));
  App->SetActive(true);
  xl::ExcelServer& S = Server();
  const std::string Book = S.NewWorkbook();
  const std::string Path = ::testing::TempDir() + "officecomp_events_open.xlsx";
  ComPtr<Excel::_Workbook> Wb = S.Workbook(Book);
  const OleVariant& E = EmptyParam;
  CheckAutoResult(Wb->SaveAs(OleVariant(Path), E, E, E, E, E, 1 /* xlNoChange */, E, E, E, E));
  Wb = nullptr;
  ASSERT_FALSE(S.CloseWorkbook("officecomp_events_open.xlsx"));
  Log.clear();
  S.OpenWorkbook(Path);
  EXPECT_TRUE(Logged("WorkbookOpen(officecomp_events_open.xlsx)")) << ::testing::PrintToString(Log);
  std::remove(Path.c_str());
}

TEST_F(ApplicationEventsTest, AnEventWithoutHandlerIsNotCancelled) {
  App->SetSheetChange([](IDispatch*, Excel::ExcelRange*, HRESULT&) {});
  App->SetActive(true);
  Server().NewWorkbook();
  EXPECT_FALSE(Server().DoubleClick("Book1", "Sheet1", "A1"));
}

TEST_F(ApplicationEventsTest, TheSinkIsConnectedExactlyWhileAHandlerIsAssigned) {
  auto Nop = [](IDispatch*, HRESULT&) {};
  App->SetSheetActivate(Nop); // inactive: nothing to connect to yet
  App->SetActive(true);
  EXPECT_EQ(Server().SinkCount(), 1u);
  const std::uint32_t Cookie = App->GetConnection();
  EXPECT_NE(Cookie, 0u);
  App->SetSheetCalculate(Nop); // a second handler keeps the connection
  EXPECT_EQ(App->GetConnection(), Cookie);
  App->SetSheetActivate(nullptr); // one still assigned
  EXPECT_EQ(App->GetConnection(), Cookie);
  EXPECT_EQ(Server().SinkCount(), 1u);
  App->SetSheetCalculate(nullptr); // the last one: disconnected at once
  EXPECT_EQ(App->GetConnection(), 0u);
  EXPECT_EQ(Server().SinkCount(), 0u);
  App->SetWorkbookOpen([](Excel::_Workbook*, HRESULT&) {}); // the first again: connected at once
  EXPECT_NE(App->GetConnection(), 0u);
  EXPECT_EQ(Server().SinkCount(), 1u);
  App->SetActive(false);
  EXPECT_EQ(Server().SinkCount(), 0u);
}

TEST_F(ApplicationEventsTest, AHandlerChangedWhileConnectedTakesEffectAtTheNextEvent) {
  Lines Seen;
  App->SetSheetChange([&](IDispatch*, Excel::ExcelRange*, HRESULT&) { Seen.push_back("first"); });
  App->SetActive(true);
  Server().NewWorkbook();
  Server().EditCell("Book1", "Sheet1", "A1", OleVariant(std::int32_t{1}));
  App->SetSheetChange([&](IDispatch*, Excel::ExcelRange*, HRESULT&) { Seen.push_back("second"); });
  Server().EditCell("Book1", "Sheet1", "A1", OleVariant(std::int32_t{2}));
  EXPECT_EQ(Seen, (Lines{"first", "second"}));
  EXPECT_EQ(Server().SinkCount(), 1u);
}

TEST_F(ApplicationEventsTest, AHandlerMayDeactivateItsOwnComponent) {
  App->SetSheetActivate([this](IDispatch*, HRESULT&) { App->SetActive(false); });
  App->SetActive(true);
  xl::ExcelServer& S = Server();
  S.NewWorkbook();
  S.ActivateSheet("Book1", "Sheet2");
  EXPECT_FALSE(App->GetActive());
  EXPECT_EQ(S.SinkCount(), 0u);
  EXPECT_EQ(S.SheetNames("Book1").size(), 3u);
}

TEST_F(ApplicationEventsTest, AHandlerMayDestroyItsOwnComponentAndTheActionGoesOn) {
  App->SetWorkbookBeforeClose([this](Excel::_Workbook*, WordBool&, HRESULT&) {
    TExcelApplication* Self = App; // nothing of this handler is touched after the delete
    App = nullptr;
    delete Self;
  });
  App->SetActive(true);
  xl::ExcelServer& S = Server();
  S.NewWorkbook();
  EXPECT_FALSE(S.CloseWorkbook("Book1"));
  EXPECT_EQ(App, nullptr);
  EXPECT_TRUE(S.WorkbookNames().empty());
  EXPECT_EQ(S.SinkCount(), 0u);
  EXPECT_TRUE(Hooked.empty());
}

TEST_F(ApplicationEventsTest, AHandlerThatClosesTheComponentWhileExcelQuitsEndsOneQuit) {
  // The user closes a workbook; the handler closes the component, whose Quit raises the workbook's
  // before-close event again, and so the handler: the second close finds the release under way.
  App->SetQuitOnClose(true);
  int Calls = 0;
  App->SetWorkbookBeforeClose([&](Excel::_Workbook*, WordBool&, HRESULT&) {
    ++Calls;
    App->SetActive(false);
  });
  App->SetActive(true);
  xl::ExcelServer& S = Server();
  S.NewWorkbook();
  S.Journal().Clear();
  EXPECT_FALSE(S.CloseWorkbook("Book1"));
  EXPECT_EQ(Calls, 2);
  EXPECT_FALSE(App->GetActive());
  EXPECT_TRUE(S.HasQuit());
  EXPECT_TRUE(JournalIs(S.Journal(), {"Application.Quit method"}));
}

} // namespace
} // namespace officecomp::excel::test
