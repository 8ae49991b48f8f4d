// The Excel component base: the parent tree and its cascades, the checks and their messages, parent
// changes with the design-time questions, removal of a parent, and the About text. A small descendant
// stands in for the real components; it records its hooks in a journal.
#include "officecomp/excel/ExcelComponent.h"

#include "officecomp/framework/Application.h"
#include "officecomp/framework/TypeInfo.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace officecomp::excel {
namespace {

std::vector<std::string> Journal;

// A component whose "automation interface" is a flag; it can be told to fail its hooks and to refuse
// parents. Hooks write "<Name>.create" / "<Name>.free" to the journal.
class TStandIn : public TExcelComponent {
public:
  TStandIn(TComponent* AOwner, const std::string& Name) : TExcelComponent(AOwner) { SetName(Name); }
  // The close has to start in this destructor: once the base destructor runs, virtual calls no
  // longer reach DoGetActive and DoFreeHandle of this class.
  ~TStandIn() override { CloseOnDestroy(); }

  bool FailCreate = false;
  bool FailFree = false;
  // When empty, any parent is accepted, so a refusal then comes from the base class.
  std::function<bool(TExcelComponent*)> Accepts;
  int ParentChecks = 0;

protected:
  // Counts its calls so that tests can tell when the base class skips the question altogether.
  bool DoCheckParent(TExcelComponent* Component) override {
    ++ParentChecks;
    return Accepts ? Accepts(Component) : true;
  }
  bool DoGetActive() const override { return FHandle; }
  // The journal line is written before the possible failure, so a refused attempt is recorded too.
  // FHandle is set last, which leaves the component inactive after a throw.
  void DoCreateHandle() override {
    Journal.push_back(GetName() + ".create");
    if (FailCreate) throw EExcelError(GetName() + " refuses");
    FHandle = true;
  }
  void DoFreeHandle() override {
    Journal.push_back(GetName() + ".free");
    FHandle = false; // released whatever happens, as the contract says
    if (FailFree) throw EExcelError(GetName() + " cannot quit");
  }

private:
  bool FHandle = false;
};

// Answers the design-time questions from a script and records them.
class TScriptedDialogs : public IDialogService {
public:
  std::vector<TModalResult> Answers;
  std::vector<std::string> Asked;
  // Checks the form of each question, then hands out the scripted answers from the front. When the
  // script runs out the answer is No, so an unexpected extra question cannot pass as consent.
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                          std::int32_t HelpCtx) override {
    EXPECT_EQ(Type, mtConfirmation);
    EXPECT_EQ(Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(HelpCtx, 0);
    Asked.push_back(Msg);
    if (Answers.empty()) return mrNo;
    TModalResult R = Answers.front();
    Answers.erase(Answers.begin());
    return R;
  }
};

class ExcelComponentTest : public ::testing::Test {
protected:
  // Drops what the previous test's form wrote while it was being destroyed.
  void SetUp() override { Journal.clear(); }

  // The usual tree: App <- Book <- Sheet, plus Other, all owned by Form.
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  // The form owns these components and the raw pointers merely refer to them, so Form has to be
  // declared first. After a test deletes one of them, its pointer must not be used again.
  TStandIn* App = new TStandIn(Form.get(), "App");
  TStandIn* Book = new TStandIn(Form.get(), "Book");
  TStandIn* Sheet = new TStandIn(Form.get(), "Sheet");
  TStandIn* Other = new TStandIn(Form.get(), "Other");

  // Sets references only: nothing is opened, and the child lists stay empty until a child becomes
  // active.
  void Chain() {
    Book->SetParent(App);
    Sheet->SetParent(Book);
  }
};

using Children = std::vector<TExcelComponent*>;
using Lines = std::vector<std::string>;

// Opening Sheet first opens Book, which first opens App, so the creation order runs from the root
// to the leaf.
TEST_F(ExcelComponentTest, OpeningALeafOpensItsParentsFirstAndJoinsTheirChildLists) {
  Chain();
  Sheet->SetActive(true);
  EXPECT_EQ(Journal, (Lines{"App.create", "Book.create", "Sheet.create"}));
  EXPECT_TRUE(App->GetActive() && Book->GetActive() && Sheet->GetActive());
  EXPECT_EQ(App->Children(), Children{Book});
  EXPECT_EQ(Book->Children(), Children{Sheet});
  Sheet->Open(); // already active: nothing
  EXPECT_EQ(Journal.size(), 3u);
}

// A component closes its children before it releases its own handle, so the leaf goes first. Other
// is a child by reference but was not opened, and leaves no line in the journal.
TEST_F(ExcelComponentTest, ClosingTheRootClosesActiveDescendantsDepthFirst) {
  Chain();
  Other->SetParent(Book); // never opened
  Sheet->Open();
  Journal.clear();
  App->Close();
  EXPECT_EQ(Journal, (Lines{"Sheet.free", "Book.free", "App.free"}));
  EXPECT_FALSE(Sheet->GetActive() || Book->GetActive() || App->GetActive());
  EXPECT_TRUE(App->Children().empty() && Book->Children().empty());
  App->Close(); // inactive: nothing
  EXPECT_EQ(Journal.size(), 3u);
}

// Destruction in the middle of the chain works downwards: Sheet is closed before Book, while App
// above stays open and merely loses the child.
TEST_F(ExcelComponentTest, DestroyingAnActiveComponentClosesItAndItsChildren) {
  Chain();
  Sheet->Open();
  Journal.clear();
  delete Book;
  EXPECT_EQ(Journal, (Lines{"Sheet.free", "Book.free"}));
  EXPECT_TRUE(App->Children().empty());
  EXPECT_EQ(Sheet->GetParent(), nullptr); // the removed parent is forgotten
  EXPECT_TRUE(App->GetActive());
}

// The parents are opened before the leaf is tried and are not rolled back when it fails. The
// failed leaf does not enter Book's child list.
TEST_F(ExcelComponentTest, AFailedActivationLeavesTheComponentInactiveAndItsParentsOpen) {
  Chain();
  Sheet->FailCreate = true;
  try {
    Sheet->Open();
    FAIL() << "no exception";
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Sheet refuses");
  }
  EXPECT_FALSE(Sheet->GetActive());
  EXPECT_TRUE(Book->GetActive() && App->GetActive());
  EXPECT_TRUE(Book->Children().empty());
}

// The exception from Sheet passes through Book and App before either has released its handle, so
// both stay active. Sheet itself is inactive and unlisted, which is why the second Close does not
// meet the failure again.
TEST_F(ExcelComponentTest, AChildWhoseReleaseFailsLeavesTheListAndStopsItsParentsClose) {
  Chain();
  Sheet->Open();
  Sheet->FailFree = true;
  Journal.clear();
  EXPECT_THROW(App->Close(), EExcelError);
  EXPECT_EQ(Journal, (Lines{"Sheet.free"}));
  EXPECT_FALSE(Sheet->GetActive());
  EXPECT_TRUE(Book->Children().empty()); // an inactive child never stays listed
  EXPECT_TRUE(App->GetActive() && Book->GetActive());
  App->Close(); // and the next Close finishes the job
  EXPECT_FALSE(App->GetActive());
}

// An exception must not leave a destructor, so the message goes to the hook and the delete
// completes.
TEST_F(ExcelComponentTest, AFailingReleaseDuringDestructionGoesToTheExceptionHook) {
  std::vector<std::string> Hooked;
  TExceptionHandlerScope Hook([&](const std::exception& E) { Hooked.push_back(E.what()); });
  App->Open();
  App->FailFree = true;
  delete App;
  EXPECT_EQ(Hooked, (Lines{"App cannot quit"}));
}

// Each check is run in the state that must fail and then in the opposite state, which must pass.
TEST_F(ExcelComponentTest, CheckMessagesNameTheComponent) {
  struct Case {
    std::function<void(TStandIn&)> Check;
    bool Active;
    std::string Name;
    std::string Message;
  };
  // The last case has an empty name, which leaves two spaces in a row in the expected message.
  const Case Cases[] = {
      {[](TStandIn& C) { C.CheckActive(); }, false, "Book",
       "Cannot perform this operation on an inactive Book component"},
      {[](TStandIn& C) { C.CheckInactive(); }, true, "Book",
       "Cannot perform this operation on an active Book component"},
      {[](TStandIn& C) { C.CheckActive(); }, false, "",
       "Cannot perform this operation on an inactive  component"},
  };
  for (const Case& C : Cases) {
    TStandIn Subject(nullptr, C.Name);
    Subject.SetActive(C.Active);
    try {
      C.Check(Subject);
      ADD_FAILURE() << C.Message;
    } catch (const EExcelError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    Subject.SetActive(!C.Active);
    EXPECT_NO_THROW(C.Check(Subject));
  }
}

// A refusal throws and keeps the old parent. TestParent asks the same question but answers with a
// bool and changes nothing.
TEST_F(ExcelComponentTest, AnUnsuitableParentIsRefusedByNameAndNullIsAlwaysAccepted) {
  Book->SetParent(App);
  Book->Accepts = [&](TExcelComponent* C) { return C == App; };
  try {
    Book->SetParent(Other);
    FAIL() << "no exception";
  } catch (const EExcelError& E) {
    EXPECT_EQ(E.Message(), "Component Other can't be the parent");
  }
  EXPECT_EQ(Book->GetParent(), App);
  EXPECT_FALSE(Book->TestParent(Other));
  EXPECT_TRUE(Book->TestParent(App));
  // Reset because the attempts above have already counted; from here on a non-zero value means
  // that a check ran.
  Book->ParentChecks = 0;
  Book->SetParent(App); // the current parent: not even the check runs
  EXPECT_EQ(Book->ParentChecks, 0);
  Book->SetParent(nullptr);
  EXPECT_EQ(Book->ParentChecks, 0);
  EXPECT_EQ(Book->GetParent(), nullptr);
}

// No Accepts function is set, so DoCheckParent would agree to all of these; the refusal has to
// come from the base class looking at the ancestors. The cases cover the component itself, a
// direct child and a grandchild.
TEST_F(ExcelComponentTest, AParentThatWouldMakeACycleIsRefusedBeforeAnythingChanges) {
  Chain(); // App <- Book <- Sheet
  Sheet->Open();
  Journal.clear();
  struct Case {
    TStandIn* Subject;
    TStandIn* Parent;
  };
  for (const Case& C : {Case{App, App}, Case{App, Book}, Case{App, Sheet}, Case{Book, Sheet}}) {
    SCOPED_TRACE(C.Subject->GetName() + " under " + C.Parent->GetName());
    // App has no parent and Book has App, so the value to compare with differs from case to case.
    TExcelComponent* Before = C.Subject->GetParent();
    try {
      C.Subject->SetParent(C.Parent);
      FAIL() << "no exception";
    } catch (const EExcelError& E) {
      EXPECT_EQ(E.Message(), "Component " + C.Parent->GetName() + " can't be the parent");
    }
    EXPECT_EQ(C.Subject->GetParent(), Before);
  }
  EXPECT_TRUE(Journal.empty()) << "nothing was closed or opened";
  EXPECT_EQ(App->Children(), Children{Book});
  App->Close();
  Sheet->Open(); // the tree still opens from the leaf
  EXPECT_TRUE(App->GetActive());
}

TEST_F(ExcelComponentTest, AnInactiveComponentOnlyChangesItsReference) {
  Book->SetParent(App);
  Book->SetParent(Other);
  EXPECT_EQ(Book->GetParent(), Other);
  EXPECT_TRUE(Journal.empty());
}

// The journal has no Book.free and no second Book.create: the component stays open while it
// changes lists, and just the new parent is opened.
TEST_F(ExcelComponentTest, AnActiveComponentMovesToItsNewParentAtRunTime) {
  Book->SetParent(App);
  Book->Open();
  Journal.clear();
  Book->SetParent(Other);
  EXPECT_EQ(Journal, (Lines{"Other.create"})); // AppendTo opens the new parent
  EXPECT_EQ(Book->GetParent(), Other);
  EXPECT_TRUE(App->Children().empty());
  EXPECT_EQ(Other->Children(), Children{Book});
}

// The move is made in two steps with a question before each. No to the first leaves the component
// where it was; Yes and then No leaves it detached, because the old parent has already been
// dropped. Either No ends in EAbort, and the component stays active in all three cases.
TEST_F(ExcelComponentTest, DesignTimeParentChangeAsksBothQuestions) {
  struct Case {
    std::vector<TModalResult> Answers;
    Lines Asked;
    const char* Where; // where the component ends up: "new" parent, "old" parent, or "none"
  };
  const Case Cases[] = {
      {{mrYes, mrYes}, {"Delete from App?", "Append to Other?"}, "new"},
      {{mrNo}, {"Delete from App?"}, "old"},
      {{mrYes, mrNo}, {"Delete from App?", "Append to Other?"}, "none"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Where);
    auto F = std::make_unique<TComponent>(nullptr);
    F->SetDesigning(true);
    auto* A = new TStandIn(F.get(), "App");
    auto* B = new TStandIn(F.get(), "Book");
    auto* O = new TStandIn(F.get(), "Other");
    B->SetParent(A);
    B->Open();
    TScriptedDialogs Dialogs;
    Dialogs.Answers = C.Answers;
    // Installs the script for the rest of this pass; declared after Dialogs, so it is gone before
    // the object it points to.
    TDialogServiceScope Scope(&Dialogs);
    try {
      B->SetParent(O);
      // Reached when SetParent returned normally, which is right only for the case with two Yes
      // answers.
      EXPECT_STREQ(C.Where, "new");
    } catch (const EAbort&) {
      EXPECT_STRNE(C.Where, "new");
    }
    EXPECT_EQ(Dialogs.Asked, C.Asked);
    const std::string Where = C.Where;
    EXPECT_EQ(B->GetParent(), Where == "new" ? O : Where == "old" ? A : nullptr);
    EXPECT_EQ(A->Children(), Where == "old" ? Children{B} : Children{});
    EXPECT_EQ(O->Children(), Where == "new" ? Children{B} : Children{});
    EXPECT_TRUE(B->GetActive());
  }
}

// With nobody to ask, the first question counts as refused, so the move aborts and the old parent
// stays.
TEST_F(ExcelComponentTest, WithoutADialogServiceTheDesignTimeQuestionAnswersNo) {
  Form->SetDesigning(true);
  Book->SetParent(App);
  Book->Open();
  EXPECT_THROW(Book->SetParent(Other), EAbort);
  EXPECT_EQ(Book->GetParent(), App);
}

TEST_F(ExcelComponentTest, RemovingTheParentFromTheFormClearsParent) {
  Book->SetParent(App);
  Book->Open();
  Form->RemoveComponent(App); // App lives on, without owner
  // Takes over ownership, since the form no longer deletes App.
  std::unique_ptr<TStandIn> Kept(App);
  EXPECT_EQ(Book->GetParent(), nullptr);
  EXPECT_TRUE(App->Children().empty());
  delete Book;
  Journal.clear();
  App->Close(); // no child left to reach
  EXPECT_EQ(Journal, (Lines{"App.free"}));
}

// The parent belongs to another form, so the child's own form has no part in its removal; the
// child still has to learn of the destruction, or it would keep a dangling pointer.
TEST_F(ExcelComponentTest, AParentOfAnotherOwnerIsForgottenWhenItIsDestroyed) {
  auto OtherForm = std::make_unique<TComponent>(nullptr);
  auto* Far = new TStandIn(OtherForm.get(), "Far");
  auto* Far2 = new TStandIn(OtherForm.get(), "Far2");
  Book->SetParent(Far);
  Sheet->SetParent(Far2);
  Sheet->SetParent(App); // moving away unregisters: destroying Far2 later must not touch Sheet
  delete Far;
  EXPECT_EQ(Book->GetParent(), nullptr);
  delete Far2;
  EXPECT_EQ(Sheet->GetParent(), App);
}

// Child is created first and therefore destroyed last, so its parent is gone before it. In the
// active pass the dying parent closes the child, which gives two create and two free lines; the
// inactive pass writes none.
TEST_F(ExcelComponentTest, AnOwnerMayDestroyAParentBeforeItsChildren) {
  // The owner destroys last first and tells no sibling: the children must not reach their dead parent.
  for (bool Active : {false, true}) {
    auto F = std::make_unique<TComponent>(nullptr);
    auto* Child = new TStandIn(F.get(), "Child");
    auto* Parent = new TStandIn(F.get(), "Parent");
    Child->SetParent(Parent);
    Child->SetActive(Active);
    F.reset();
    EXPECT_EQ(Journal.size(), Active ? 4u : 0u); // Parent.create, Child.create, Child.free, Parent.free
    Journal.clear();
  }
}

// Refresh opens the parent while Book itself stays closed. Delete does not destroy the component:
// it detaches it from its parent and leaves it active.
TEST_F(ExcelComponentTest, DeleteDetachesAndRefreshOpensTheParent) {
  Book->SetParent(App);
  Book->Refresh();
  EXPECT_EQ(Journal, (Lines{"App.create"}));
  Book->Open();
  Book->Delete();
  EXPECT_EQ(Book->GetParent(), nullptr);
  EXPECT_TRUE(App->Children().empty());
  EXPECT_TRUE(Book->GetActive());
  Book->Delete(); // no parent: nothing
  Book->Refresh();
  Book->AppendTo(nullptr);
  EXPECT_EQ(Book->GetParent(), nullptr);
}

// SetAbout has no lasting effect, and the property reports itself as not stored, unlike Active,
// which is stored and has no default value.
TEST_F(ExcelComponentTest, AboutIsFixedAndNeverStored) {
  App->SetAbout("something else");
  // A search from the back limited to position 0 is a test for the prefix; the text after it may
  // vary.
  EXPECT_EQ(App->GetAbout().rfind("Version 3.4", 0), 0u);
  EXPECT_NE(App->GetAbout().find("officecomp"), std::string::npos);
  const TPropInfo* About = TExcelComponent::ClassInfo().FindProperty("About");
  ASSERT_NE(About, nullptr);
  EXPECT_FALSE(About->IsStored(*App));
  const TPropInfo* Active = TExcelComponent::ClassInfo().FindProperty("Active");
  ASSERT_NE(Active, nullptr);
  EXPECT_TRUE(Active->IsStored(*App));
  EXPECT_FALSE(Active->Default.has_value());
}

} // namespace
} // namespace officecomp::excel
