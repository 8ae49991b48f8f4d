// The application component under handlers that close or destroy it, or its parent, while its own
// release is under way, and destruction that meets failures: nothing is used after it is freed, no
// loop runs without end, and Excel is quit, disconnected and released whatever fails on the way.
#include "ExcelDoubleFixture.h"

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;

// A parent or child of the application: its "interface" is a flag; its release can be made to fail.
class TStandIn : public TExcelComponent {
public:
  TStandIn(TComponent* AOwner, const std::string& Name) : TExcelComponent(AOwner) { SetName(Name); }
  ~TStandIn() override { CloseOnDestroy(); }
  bool FailFree = false;

protected:
  bool DoGetActive() const override { return FHandle; }
  void DoCreateHandle() override { FHandle = true; }
  void DoFreeHandle() override {
    FHandle = false;
    if (FailFree) throw EExcelError(GetName() + " cannot close");
  }

private:
  bool FHandle = false;
};

using ApplicationReentryTest = ExcelDoubleTest;

TEST_F(ApplicationReentryTest, AHandlerMayDestroyTheComponentWhileItsCloseQuitsExcel) {
  App->SetQuitOnClose(true);
  App->SetWorkbookBeforeClose([this](Excel::_Workbook*, WordBool&, HRESULT&) {
    TExcelApplication* Self = App;
    App = nullptr;
    delete Self;
  });
  App->SetActive(true);
  xl::ExcelServer& S = Server();
  S.NewWorkbook();
  TExcelApplication* Self = App;
  Self->SetActive(false); // nothing of Self is touched after this line
  EXPECT_EQ(App, nullptr);
  EXPECT_TRUE(S.HasQuit());
  EXPECT_EQ(S.SinkCount(), 0u);
  EXPECT_TRUE(Hooked.empty());
}

TEST_F(ApplicationReentryTest, AHandlerThatClosesTheParentOfAQuittingApplicationEnds) {
  auto* Parent = new TStandIn(Form.get(), "Parent");
  auto* Sibling = new TStandIn(Form.get(), "Sibling");
  App->SetParent(Parent);
  Sibling->SetParent(Parent);
  App->SetQuitOnClose(true);
  int Calls = 0;
  App->SetWorkbookBeforeClose([&](Excel::_Workbook*, WordBool&, HRESULT&) {
    ++Calls;
    Parent->SetActive(false);
  });
  App->SetActive(true);
  Sibling->SetActive(true);
  xl::ExcelServer& S = Server();
  S.NewWorkbook();
  S.Journal().Clear();
  App->SetActive(false);
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(Parent->GetActive() || Sibling->GetActive() || App->GetActive());
  EXPECT_TRUE(Parent->Children().empty());
  EXPECT_TRUE(JournalIs(S.Journal(), {"Application.Quit method"}));
}

TEST_F(ApplicationReentryTest, DestructionWithAChildThatFailsToCloseStillQuitsDisconnectsAndReleases) {
  auto* Child = new TStandIn(Form.get(), "Child");
  Child->SetParent(App);
  Child->FailFree = true;
  App->SetQuitOnClose(true);
  App->SetSheetChange([](IDispatch*, Excel::ExcelRange*, HRESULT&) {});
  Child->SetActive(true);
  xl::ExcelServer& S = Server();
  ASSERT_EQ(S.SinkCount(), 1u);
  S.Journal().Clear();
  delete App;
  App = nullptr;
  EXPECT_EQ(Hooked, Lines{"Child cannot close"});
  EXPECT_TRUE(JournalIs(S.Journal(), {"Application.Quit method"}));
  EXPECT_TRUE(S.HasQuit());
  EXPECT_EQ(S.SinkCount(), 0u);
  EXPECT_EQ(Child->GetParent(), nullptr);
}

TEST_F(ApplicationReentryTest, AHookThatRaisesDuringDestructionGoesNoFurther) {
  TExceptionHandlerScope Raising{[](const std::exception&) { throw std::runtime_error("the hook fails"); }};
  App->SetQuitOnClose(true);
  Activate();
  Server().FailOnce("Application", "Quit", E_FAIL, "Excel is busy");
  delete App; // std::terminate if anything escaped the destructor
  App = nullptr;
  EXPECT_EQ(Server().SinkCount(), 0u);
  Server().Quit();
}

} // namespace
} // namespace officecomp::excel::test
