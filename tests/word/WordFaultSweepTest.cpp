// The fault sweep of the Word application component: every call of its activation, deactivation and
// destruction failed in turn by a planned fault of the Word double. A failed activation raises the
// fault and leaves the component inactive; a failed connection leaves it active without a sink; a
// failed Quit or disconnection still ends inactive, the Quit's failure raised by Active false and
// handed to the application's exception hook by destruction; and nothing of the double is alive
// afterwards. Each table is checked against the calls a clean run makes.
#include "WordTestSupport.h"
#include "officecomp/framework/Application.h"
#include "officecomp/office/common/ServerParts.h"

#include <functional>
#include <stdexcept>

namespace officecomp::word::test {
namespace {

using office::CallKind;
using office::PlannedFault;
using wd::testkit::JournalIs;

constexpr HRESULT SweepCode = static_cast<HRESULT>(0x800A1066);
const std::string SweepText = "planned by the sweep";

// A table row: the call as the journal prints it ("Application.Visible put"), or
// "Application.FindConnectionPoint method" where a sink is connected or disconnected (never
// journalled). A call that appears again is its next occurrence.
struct TCall {
  std::string Line;
  PlannedFault Fault;
  bool Connection() const { return Fault.Member == "FindConnectionPoint"; }
};

std::vector<TCall> Calls(const Lines& Table) {
  std::vector<TCall> Out;
  for (const std::string& Line : Table) {
    const std::size_t Space = Line.rfind(' '), Dot = Line.rfind('.', Space);
    if (Space == std::string::npos || Dot == std::string::npos)
      throw std::invalid_argument("bad row: " + Line);
    const std::string Kind = Line.substr(Space + 1);
    PlannedFault F;
    F.Object = Line.substr(0, Dot);
    F.Member = Line.substr(Dot + 1, Space - Dot - 1);
    F.Kind = Kind == "get" ? CallKind::Get : Kind == "put" ? CallKind::Put : CallKind::Method;
    F.Code = SweepCode;
    F.Description = SweepText;
    for (const TCall& Earlier : Out)
      if (Earlier.Line == Line) ++F.FromCall;
    Out.push_back({Line, F});
  }
  return Out;
}

std::vector<TCall> operator+(std::vector<TCall> A, const std::vector<TCall>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

Lines Journalled(const Lines& Table) {
  Lines Out;
  for (const std::string& Line : Table)
    if (Line.find(".FindConnectionPoint ") == std::string::npos) Out.push_back(Line);
  return Out;
}

const Lines Activation = {
    "Application.Version get",
    "Application.Caption put",
    "Application.CheckLanguage get",
    "Application.DisplayRecentFiles get",
    "Application.DisplayRecentFiles put",
    "Application.DisplayScrollBars get",
    "Application.PrintPreview get",
    "Application.ScreenUpdating get",
    "Application.ShowVisualBasicEditor get",
    "Application.UserAddress put",
    "Application.Visible get",
    "Application.Visible put",
    "Application.FindConnectionPoint method",
};
// With QuitOnClose: Quit, after which the disconnection meets a Word that has gone (and has let go of
// the sink); without, the disconnection.
const Lines QuitRelease = {"Application.Quit method"};
const Lines KeepRelease = {"Application.FindConnectionPoint method"};

class WordFaultSweep : public WordAppTest {
protected:
  std::vector<std::string> Hooked;
  std::function<void(wd::WordServer&)> FixturesOnCreate;
  void SetUp() override {
    WordAppTest::SetUp();
    FixturesOnCreate = Registration().Options().OnCreate;
  }
  TExceptionHandlerScope Hook{[this](const std::exception& E) { Hooked.push_back(E.what()); }};

  // A fresh form whose application has held values to write and quits Word when closed.
  void Fresh(bool QuitOnClose = true) {
    Form.reset();
    Form = MakeForm();
    App->SetQuitOnClose(QuitOnClose);
    App->SetCaption(u"Letters");
    App->SetDisplayRecentFiles(WordFalse);
    App->SetUserAddress(u"1 Main Street");
    Hooked.clear();
  }
  // The server this round started (the last one).
  wd::WordServer& Word() { return *wd::WordDouble::LastServer(); }
  void Finish(wd::WordServer& W) {
    EXPECT_TRUE(W.UnhitFaults().empty()) << ::testing::PrintToString(W.UnhitFaults());
    W.ClearFaults();
    if (App) App->SetActive(false);
    EXPECT_EQ(wd::WordDouble::LeftOvers(), "");
  }
};

TEST_F(WordFaultSweep, TheTablesAreTheCallsOfACleanRun) {
  for (const bool Quit : {true, false}) {
    Fresh(Quit);
    App->SetActive(true);
    if (Quit) {
      EXPECT_TRUE(JournalIs(Server().Journal(), Journalled(Activation), true));
    }
    Server().Journal().Clear();
    App->SetActive(false);
    EXPECT_TRUE(JournalIs(Server().Journal(), Journalled(Quit ? QuitRelease : KeepRelease), true));
    EXPECT_EQ(wd::WordDouble::LeftOvers(), "");
  }
}

TEST_F(WordFaultSweep, EveryCallOfActivationFailedInTurn) {
  for (const TCall& Call : Calls(Activation)) {
    SCOPED_TRACE(Call.Line + " fails");
    Fresh();
    // Planned on the new Word as it starts, before the component's first call (the fixture's own
    // keeps the server).
    std::shared_ptr<wd::WordServer> W;
    Registration().Options().OnCreate = [&, Keep = FixturesOnCreate](wd::WordServer& S) {
      if (Keep) Keep(S);
      W = S.shared_from_this();
      S.PlanFault(Call.Fault);
    };
    if (Call.Connection()) {
      EXPECT_NO_THROW(App->SetActive(true)) << "connecting never raises";
      EXPECT_TRUE(App->GetActive());
      EXPECT_EQ(W->SinkCount(), 0u) << "no sink after a failed connection";
    } else {
      try {
        App->SetActive(true);
        ADD_FAILURE() << "the fault did not arrive";
      } catch (const EOleSysError& E) {
        EXPECT_EQ(E.ErrorCode(), SweepCode);
        EXPECT_EQ(std::string(E.what()), SweepText);
      }
      EXPECT_FALSE(App->GetActive());
    }
    Registration().Options().OnCreate = FixturesOnCreate;
    ASSERT_TRUE(W) << "no Word was started";
    Finish(*W);
  }
}

TEST_F(WordFaultSweep, EveryCallOfDeactivationAndDestructionFailedInTurn) {
  for (const bool Destroy : {false, true}) {
    for (const TCall& Call : Calls(QuitRelease) + Calls(KeepRelease)) {
      SCOPED_TRACE(std::string(Destroy ? "destruction: " : "deactivation: ") + Call.Line + " fails");
      Fresh(Call.Fault.Member == "Quit");
      App->SetActive(true);
      auto W = Word().shared_from_this(); // the round's Word, also once the component is gone
      W->PlanFault(Call.Fault);
      if (Destroy) {
        delete App;
        App = nullptr;
        // A destructor cannot raise: a failed Quit goes to the application's exception hook.
        EXPECT_EQ(Hooked, Call.Connection() ? Lines{} : Lines{SweepText});
      } else {
        try {
          App->SetActive(false);
          EXPECT_TRUE(Call.Connection()) << "a failed Quit did not arrive";
        } catch (const EOleSysError& E) {
          EXPECT_EQ(E.ErrorCode(), SweepCode);
        }
        EXPECT_FALSE(App->GetActive()) << "released even so";
      }
      EXPECT_EQ(W->SinkCount(), 0u) << "no sink left connected";
      Finish(*W);
    }
  }
}

} // namespace
} // namespace officecomp::word::test
