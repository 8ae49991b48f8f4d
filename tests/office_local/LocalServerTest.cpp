// The doubles in a process of their own, as a real Office runs: the application components reach them
// through the system's creation, their calls are marshalled through the system's dispatch proxy, their
// events come back through the apartment, and the server process ends when Office would; a server
// killed under an active component fails its next call with the system's code and text and leaves
// nothing hanging. Each scenario that has an in-process counterpart runs both ways on the same fixture
// and compares the journals.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "officecomp/automation/Automation.h"
#include "officecomp/automation/ComInit.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/office/excel/ExcelDouble.h"
#include "officecomp/office/local/EitherWay.h"
#include "officecomp/office/word/WordDouble.h"
#include "officecomp/word/WordApplication.h"

namespace {

using namespace officecomp;
using namespace std::chrono_literals;
using officecomp::excel::TExcelApplication;
using officecomp::word::TWordApplication;
namespace xl = officecomp::office::excel;
namespace wd = officecomp::office::word;
namespace lc = officecomp::office::local;
using lc::testkit::DoubleUnderTest;

template <class E, class F> std::optional<E> Raised(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e;
  }
  return std::nullopt;
}

// One fixture for both ways: the parameter says whether the double runs out of process.
class EitherWay : public ::testing::TestWithParam<bool> {
protected:
  void TearDown() override {
    Owner.reset();
    for (auto& d : Doubles) {
      EXPECT_EQ(d->LeftOvers(), "") << "objects or sinks of a double are still alive";
      EXPECT_TRUE(d->AllServersEnd());
    }
    Doubles.clear();
  }
  DoubleUnderTest& Double(lc::DoubleKind kind) {
    return *Doubles.emplace_back(std::make_unique<DoubleUnderTest>(kind, GetParam()));
  }

  TComInitializer Com;
  std::vector<std::unique_ptr<DoubleUnderTest>> Doubles;
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
};

// The journal of one scenario, run in this process (false) or out of process (true).
std::vector<std::string> ExcelScenario(bool outOfProcess) {
  TComInitializer com;
  DoubleUnderTest d(lc::DoubleKind::Excel, outOfProcess);
  std::vector<std::string> journal;
  {
    TComponent owner(nullptr);
    auto* app = new TExcelApplication(&owner);
    app->SetCaption(u"Report");
    app->SetDisplayAlerts(WordFalse);
    app->SetActive(true);
    EXPECT_EQ(app->GetCaption(), u"Report");
    app->SetActive(false);
    journal = d.Journal();
  }
  EXPECT_EQ(d.LeftOvers(), "");
  EXPECT_TRUE(d.AllServersEnd());
  return journal;
}

std::vector<std::string> WordScenario(bool outOfProcess) {
  TComInitializer com;
  DoubleUnderTest d(lc::DoubleKind::Word, outOfProcess);
  std::vector<std::string> journal;
  {
    TComponent owner(nullptr);
    auto* app = new TWordApplication(&owner);
    app->SetCaption(u"Letters");
    app->SetActive(true);
    EXPECT_EQ(app->GetCaption(), u"Letters");
    app->SetActive(false);
    journal = d.Journal();
  }
  EXPECT_EQ(d.LeftOvers(), "");
  EXPECT_TRUE(d.AllServersEnd());
  return journal;
}

TEST(OutOfProcess, TheApplicationComponentsJournalTheSameCallsAsInProcess) {
  const auto excelHere = ExcelScenario(false), excelThere = ExcelScenario(true);
  EXPECT_FALSE(excelHere.empty());
  EXPECT_EQ(excelThere, excelHere);
  const auto wordHere = WordScenario(false), wordThere = WordScenario(true);
  EXPECT_FALSE(wordHere.empty());
  EXPECT_EQ(wordThere, wordHere);
}

TEST_P(EitherWay, AUserActionsEventReachesItsHandlerAndItsCancelGoesBack) {
  auto& excel = Double(lc::DoubleKind::Excel);
  auto* app = new TExcelApplication(Owner.get());
  std::vector<std::string> seen;
  app->SetWorkbookBeforeClose([&](Excel::_Workbook* wb, WordBool& cancel, HRESULT&) {
    seen.push_back("close " + DispGetByName(wb, u"Name").ToString());
    cancel = WordTrue;
  });
  app->SetSheetChange([&](IDispatch* sh, Excel::ExcelRange* target, HRESULT&) {
    seen.push_back(DispGetByName(sh, u"Name").ToString() + "!" +
                   DispGetByName(target, u"Address").ToString());
  });
  app->SetActive(true);
  const std::string book = excel.Act("NewWorkbook").ToString();
  excel.Act("EditCell", {OleVariant(book), OleVariant("Sheet1"), OleVariant("B2"), OleVariant(7)});
  EXPECT_TRUE(excel.Act("CloseWorkbook", {OleVariant(book)}).ToBool()); // the handler's Cancel, in the server
  EXPECT_EQ(seen, (std::vector<std::string>{"Sheet1!$B$2", "close " + book}));

  auto& word = Double(lc::DoubleKind::Word);
  auto* wordApp = new TWordApplication(Owner.get());
  int closing = 0;
  wordApp->SetDocumentBeforeClose([&](Word::_Document*, WordBool& cancel, HRESULT&) {
    ++closing;
    cancel = WordTrue;
  });
  wordApp->SetActive(true);
  const std::string doc = word.Act("NewDocument").ToString();
  EXPECT_TRUE(word.Act("CloseDocument", {OleVariant(doc)}).ToBool());
  EXPECT_EQ(closing, 1);
  app->SetActive(false);
  wordApp->SetActive(false);
}

TEST_P(EitherWay, APlannedFaultArrivesWithItsCodeAndDescription) {
  auto& excel = Double(lc::DoubleKind::Excel);
  auto* app = new TExcelApplication(Owner.get());
  app->SetActive(true);
  excel.FailOnce("Application", "DisplayAlerts", E_ACCESSDENIED, "Excel is busy");
  const auto e = Raised<EOleException>([&] { app->GetDisplayAlerts(); });
  ASSERT_TRUE(e) << "no automation error with a description";
  EXPECT_EQ(e->ErrorCode(), E_ACCESSDENIED);
  EXPECT_STREQ(e->what(), "Excel is busy");
  excel.FailOnce("Application", "Caption", E_FAIL); // no description: the code's own text
  const auto bare = Raised<EOleSysError>([&] { app->GetCaption(); });
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->ErrorCode(), E_FAIL);
  EXPECT_EQ(bare->what(), OleErrorMessage(E_FAIL));
  app->SetActive(false);
}

INSTANTIATE_TEST_SUITE_P(Doubles, EitherWay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "OutOfProcess" : "InProcess";
                         });

class OutOfProcessServer : public ::testing::Test {
protected:
  void TearDown() override {
    Owner.reset();
    EXPECT_EQ(Double.LeftOvers(), "");
    EXPECT_TRUE(Double.AllServersEnd());
  }
  TComInitializer Com;
  DoubleUnderTest Double{lc::DoubleKind::Excel, true};
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
};

TEST_F(OutOfProcessServer, CloseWithQuitOnCloseEndsTheServerProcess) {
  auto* app = new TExcelApplication(Owner.get());
  app->SetQuitOnClose(true);
  app->SetActive(true);
  ASSERT_EQ(Double.Started(), 1u);
  lc::LocalDoubleServer& server = Double.Local();
  EXPECT_TRUE(server.Running());
  server.ReleaseControl(); // only the component holds the server now
  app->Close();
  EXPECT_TRUE(server.WaitForExit(15s)) << "Quit did not end the server process";
}

TEST(OutOfProcessWord, CloseWithQuitOnCloseEndsTheServerProcessAndSoDoesARelease) {
  TComInitializer com;
  DoubleUnderTest word(lc::DoubleKind::Word, true);
  {
    TComponent owner(nullptr);
    auto* quitting = new TWordApplication(&owner);
    quitting->SetQuitOnClose(true);
    quitting->SetActive(true);
    auto* released = new TWordApplication(&owner);
    released->SetActive(true);
    ASSERT_EQ(word.Started(), 2u);
    for (const auto& s : word.LocalServers())
      s->ReleaseControl();
    quitting->Close();
    EXPECT_TRUE(word.LocalServers()[0]->WaitForExit(15s)) << "Quit did not end the Word server";
    EXPECT_TRUE(word.LocalServers()[1]->Running());
    delete released;
    EXPECT_TRUE(word.LocalServers()[1]->WaitForExit(15s)) << "the Word server outlived its last reference";
  }
  EXPECT_TRUE(word.AllServersEnd());
}

TEST_F(OutOfProcessServer, ReleasingTheComponentEndsTheServerWhenNothingElseHoldsIt) {
  auto* app = new TExcelApplication(Owner.get());
  app->SetActive(true);
  lc::LocalDoubleServer& server = Double.Local();
  server.ReleaseControl();
  EXPECT_TRUE(server.Running());
  delete app; // not quit: released
  EXPECT_TRUE(server.WaitForExit(15s)) << "the server outlived its last reference";
}

TEST_F(OutOfProcessServer, AKilledServerFailsTheNextCallWithTheSystemsCodeAndNothingHangs) {
  auto* app = new TExcelApplication(Owner.get());
  int books = 0;
  app->SetNewWorkbook([&](Excel::_Workbook*, HRESULT&) { ++books; });
  app->SetQuitOnClose(true);
  app->SetActive(true);
  const auto sinkLink = app->EventSinkLink().Share();
  const long withSink = sinkLink.use_count();
  ASSERT_EQ(Double.Local().SinkCount(), 1u);
  const std::uint32_t first = Double.Local().ProcessId();

  Double.Local().Kill();
  EXPECT_FALSE(Double.Local().Running());
  const auto e = Raised<EOleSysError>([&] { app->GetCalculationVersion(); });
  ASSERT_TRUE(e) << "a live read on a dead server did not fail";
  EXPECT_TRUE(FAILED(e->ErrorCode()));
  EXPECT_EQ(e->what(), OleErrorMessage(e->ErrorCode())) << std::hex << e->ErrorCode();
  EXPECT_EQ(std::string(e->what()).find("Unknown error"), std::string::npos) << e->what();

  // Quits, disconnects and releases: each fails, none hangs; the quit's failure is the one raised.
  const auto closing = Raised<EOleSysError>([&] { app->Close(); });
  if (closing) {
    EXPECT_TRUE(FAILED(closing->ErrorCode()));
  }
  EXPECT_FALSE(app->GetActive());
  EXPECT_EQ(sinkLink.use_count(), withSink - 1) << "the sink outlived its dead connection";

  app->SetActive(true); // a new server
  ASSERT_EQ(Double.Started(), 2u);
  EXPECT_NE(Double.Local().ProcessId(), first);
  EXPECT_TRUE(Double.Local().Running());
  Double.Act("NewWorkbook");
  EXPECT_EQ(books, 1);
  app->Close();
}

// A host whose thread waits for events from another process dispatches its messages meanwhile: the
// server raises the event after the call that asked for it has returned.
TEST_F(OutOfProcessServer, AnEventRaisedLaterReachesAHostThatPumpsMessages) {
  auto* app = new TExcelApplication(Owner.get());
  std::vector<std::string> books;
  app->SetNewWorkbook(
      [&](Excel::_Workbook* wb, HRESULT&) { books.push_back(DispGetByName(wb, u"Name").ToString()); });
  app->SetActive(true);
  Double.Local().ActLater("NewWorkbook");
  EXPECT_TRUE(books.empty()); // not yet: the server acts once this call has returned
  EXPECT_TRUE(lc::PumpMessagesUntil([&] { return !books.empty(); }, 15s)) << "the event never arrived";
  EXPECT_EQ(books, std::vector<std::string>{"Book1"});
  app->SetActive(false);
}

} // namespace
