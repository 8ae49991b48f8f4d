// The parent rules and cascades on the real tree, application -> workbook -> worksheets, against the
// Excel double: opening a sheet opens its parents first, closing or destroying a parent closes its
// children depth first, a design-time Parent change asks its two questions, and a form file holding the
// tree with Active = True and handlers reads back, activates parents first and writes back identically.
#include "WorkbookFixture.h"
#include "officecomp/framework/Application.h"

#include <algorithm>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;
using Children = std::vector<TExcelComponent*>;

// Records the order of deactivations in a shared log.
template <class Base> class TLogged : public Base {
public:
  TLogged(TComponent* AOwner, const char* AName, Lines& ALog) : Base(AOwner), FLog(ALog) {
    // The this-> is required: Base is a template parameter, so its members are not found by
    // unqualified lookup.
    this->SetName(AName);
  }

protected:
  // The name is logged before the base class runs, so the log gives the order in which
  // deactivations start. A parent that entered here before its children were closed would stand
  // ahead of them in the log.
  void DoFreeHandle() override {
    FLog.push_back(this->GetName());
    Base::DoFreeHandle();
  }

private:
  // Held by reference, so the log must outlive every deactivation. The form owns the components
  // and outlives a log local to a test body, so a test has to close them before it ends.
  Lines& FLog;
};

class ComponentTreeTest : public WorkbookDoubleTest {};

TEST_F(ComponentTreeTest, OpeningASheetOpensTheApplicationThenTheWorkbookThenTheSheet) {
  Sheet->SetActive(true);
  ASSERT_TRUE(Sheet->GetActive());
  EXPECT_TRUE(App->GetActive());
  EXPECT_TRUE(Book->GetActive());
  EXPECT_EQ(App->Children(), Children{Book});
  EXPECT_EQ(Book->Children(), Children{Sheet});
  const Lines J = Journal();
  // Gives the index of a line's first occurrence, or J.size() when it is absent. Workbooks.Add
  // stands on the right of one comparison and on the left of the other, which pins it between the
  // other two calls.
  auto At = [&](const std::string& Line) { return std::find(J.begin(), J.end(), Line) - J.begin(); };
  EXPECT_LT(At("Application.Version get lcid=0"), At("Workbooks.Add method(EmptyParam) lcid=0"));
  EXPECT_LT(At("Workbooks.Add method(EmptyParam) lcid=0"),
            At("Book1!Worksheets.Add method(EmptyParam, EmptyParam, VT_I4:1, EmptyParam) lcid=0"));
}

TEST_F(ComponentTreeTest, ClosingTheApplicationClosesTheSheetThenTheWorkbookThenExcel) {
  Lines Log;
  auto* A = new TLogged<TExcelApplication>(Form.get(), "A", Log);
  auto* B = new TLogged<TExcelWorkbook>(Form.get(), "B", Log);
  auto* S1 = new TLogged<TExcelWorksheet>(Form.get(), "S1", Log);
  auto* S2 = new TLogged<TExcelWorksheet>(Form.get(), "S2", Log);
  auto* Idle = new TLogged<TExcelWorksheet>(Form.get(), "Idle", Log);
  // Needed for the HasQuit check below, which expects closing the component to end Excel as well.
  A->SetQuitOnClose(true);
  B->SetParent(A);
  for (auto* S : {S1, S2, Idle})
    S->SetParent(B);
  // Only the sheets are opened by hand; B and A become active as their parents, which is why both
  // appear in the log. Idle hangs under the same workbook but is never opened, so its DoFreeHandle
  // must not run.
  S1->Open();
  S2->Open();
  A->Close();
  EXPECT_EQ(Log, (Lines{"S1", "S2", "B", "A"})) << "never-opened components are untouched";
  EXPECT_TRUE(Server().HasQuit());
  EXPECT_FALSE(S1->GetActive() || S2->GetActive() || B->GetActive());
}

TEST_F(ComponentTreeTest, DestroyingAWorkbookClosesItsSheetsAndClearsTheirParent) {
  Sheet->Open();
  // Book dangles from here on, so the checks below go through Sheet, App and the server only.
  delete Book;
  EXPECT_FALSE(Sheet->GetActive());
  EXPECT_EQ(Sheet->GetParent(), nullptr);
  EXPECT_TRUE(App->Children().empty());
  EXPECT_EQ(Server().WorkbookNames(), Lines{"Book1"}) << "deactivation closes nothing in Excel";
}

// Answers questions from a prepared list, in order, and records each text. Once the list is used
// up the answer is mrNo, so an unexpected extra question is refused and also shows up in Asked.
class TScriptedDialogs : public IDialogService {
public:
  std::vector<TModalResult> Answers;
  Lines Asked;
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType, TMsgDlgButtons, std::int32_t) override {
    Asked.push_back(Msg);
    if (Answers.empty()) return mrNo;
    const TModalResult R = Answers.front();
    Answers.erase(Answers.begin());
    return R;
  }
};

TEST_F(ComponentTreeTest, ADesignTimeParentChangeOfASheetIsConfirmedOrRefused) {
  auto* Other = new TTestWorkbook(Form.get());
  Other->SetName("Other");
  Other->SetParent(App);
  Sheet->SetWorksheetName(u"Sheet1");
  Sheet->Open();
  // Switched on only after the tree is built and open, so that the parent assignments above are
  // ordinary ones and raise no questions.
  Form->SetDesigning(true);
  {
    TScriptedDialogs Dialogs;
    // One refusal is enough: the first question ends the change with EAbort, the second is never
    // asked, and the sheet stays in the old parent's child list.
    Dialogs.Answers = {mrNo};
    TDialogServiceScope Scope(&Dialogs);
    EXPECT_THROW(Sheet->SetParent(Other), EAbort);
    EXPECT_EQ(Dialogs.Asked, Lines{"Delete from Book?"});
    EXPECT_EQ(Sheet->GetParent(), Book);
    EXPECT_EQ(Book->Children(), Children{Sheet});
  }
  {
    TScriptedDialogs Dialogs;
    Dialogs.Answers = {mrYes, mrYes};
    // Declared after Dialogs and so destroyed before it, which keeps the pointer it was given
    // valid for its whole life.
    TDialogServiceScope Scope(&Dialogs);
    Sheet->SetParent(Other);
    EXPECT_EQ(Dialogs.Asked, (Lines{"Delete from Book?", "Append to Other?"}));
    EXPECT_EQ(Sheet->GetParent(), Other);
    EXPECT_EQ(Other->Children(), Children{Sheet});
    EXPECT_TRUE(Book->Children().empty());
    // The sheet was open before the move and has to stay active under its new parent.
    EXPECT_TRUE(Sheet->GetActive());
  }
  Form->SetDesigning(false);
}

// ---- Form files ---------------------------------------------------------------------------------------

class TTreeForm : public TComponent {
public:
  explicit TTreeForm(TComponent* AOwner) : TComponent(AOwner) {
    // The names registered here are the ones the form text uses, as in "BeforeClose =
    // BookBeforeClose". They let a handler be written as a name and bound again to the new form on
    // reading.
    RegisterMethod("BookBeforeClose", MethodOf<&TTreeForm::BookBeforeClose>(this));
    RegisterMethod("SheetChange", MethodOf<&TTreeForm::SheetChange>(this));
  }
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info{"TTreeForm", &TComponent::ClassInfo(), &CreateComponentOf<TTreeForm>, {}};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  // Cancelling keeps the workbook open in Excel, so the tree can still be compared with its text
  // after the close attempt.
  void BookBeforeClose(WordBool& Cancel, HRESULT&) {
    ++Closes;
    Cancel = WordTrue;
  }
  void SheetChange(Excel::ExcelRange*, HRESULT&) { ++Changes; }
  int Closes = 0;
  int Changes = 0;
};

TEST_F(ComponentTreeTest, AFormFileOfTheTreeReadsBackActivatesParentsFirstAndWritesBackIdentically) {
  RegisterExcelClasses();
  // The reader must know the form's own class as well as the Excel ones before it can create the
  // root from the text.
  RegisterClass(TTreeForm::ClassInfo());
  std::string Text;
  {
    TTreeForm Designed(nullptr);
    Designed.SetName("Tree");
    auto* A = new TExcelApplication(&Designed);
    A->SetName("App");
    A->SetQuitOnClose(true);
    auto* B = new TExcelWorkbook(&Designed);
    B->SetName("Book");
    B->SetParent(A);
    B->SetTitle(u"Budget");
    B->SetBeforeClose(MethodOf<&TTreeForm::BookBeforeClose>(&Designed));
    for (const char* Name : {"Sheet1", "Sheet2"}) {
      auto* S = new TExcelWorksheet(&Designed);
      S->SetName(Name);
      S->SetParent(B);
      S->SetWorksheetName(StringToWide(Name));
      S->SetChange(MethodOf<&TTreeForm::SheetChange>(&Designed));
    }
    // Opening either sheet activates the parents too, so all four components are active when the
    // text is taken and Active = True is written.
    auto* Last = static_cast<TExcelWorksheet*>(Designed.FindComponent("Sheet2"));
    Last->Open();
    static_cast<TExcelWorksheet*>(Designed.FindComponent("Sheet1"))->Open();
    Text = ComponentToText(&Designed);
  }
  for (const char* Entry : {"Active = True", "BeforeClose = BookBeforeClose", "Change = SheetChange",
                            "Parent = Book", "Parent = App", "WorksheetName = 'Sheet2'", "Title = 'Budget'"})
    EXPECT_NE(Text.find(Entry), std::string::npos) << Entry << " in\n" << Text;
  // Without this the count of one server further down would include the designed tree's, and could
  // not show that reading started exactly one.
  Servers.clear(); // the designed tree's Excel has quit

  // Read without an owner, so the unique_ptr alone destroys the tree.
  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* Tree = static_cast<TTreeForm*>(Read.get());
  auto* A = dynamic_cast<TExcelApplication*>(Tree->FindComponent("App"));
  auto* B = dynamic_cast<TExcelWorkbook*>(Tree->FindComponent("Book"));
  auto* S1 = dynamic_cast<TExcelWorksheet*>(Tree->FindComponent("Sheet1"));
  auto* S2 = dynamic_cast<TExcelWorksheet*>(Tree->FindComponent("Sheet2"));
  ASSERT_TRUE(A && B && S1 && S2);
  EXPECT_TRUE(A->GetActive() && B->GetActive() && S1->GetActive() && S2->GetActive());
  EXPECT_EQ(A->Children(), Children{B});
  EXPECT_EQ(B->GetTitle(), u"Budget");
  const Lines J = Journal();
  EXPECT_EQ(J.front(), "Application.Version get lcid=0") << "the application first";
  EXPECT_EQ(Servers.size(), 1u);

  // Both sheets share the SheetChange handler, so a count of 1 also shows that only the edited
  // sheet raised it.
  Server().EditCell("Book1", "Sheet2", "A1", OleVariant(std::int32_t{1}));
  EXPECT_EQ(Tree->Changes, 1) << "the handler read from the file";
  EXPECT_TRUE(Server().CloseWorkbook("Book1")) << "the workbook's handler cancels";
  EXPECT_EQ(Tree->Closes, 1);
  // Compared after the edit and the cancelled close: neither may alter what the components store.
  EXPECT_EQ(ComponentToText(Tree), Text);
}

} // namespace
} // namespace officecomp::excel::test
