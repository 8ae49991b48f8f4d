// Handlers that destroy, deactivate or re-parent a component, or close its parent, while that
// component's own activation is under way: events that Excel raises during Create, Workbooks.Add,
// Workbooks.Open and Sheets.Add. The activation notices, keeps nothing it obtained, touches nothing of
// a destroyed component, and no parent's list holds a component that is not active.
#include "WorkbookFixture.h"

#include <functional>

namespace officecomp::excel::test {
namespace {

class ActivationReentryTest : public WorkbookDoubleTest {
protected:
  // What a handler does to the component being activated; Target is Book or Sheet.
  enum class TAction { Destroy, Deactivate, Reparent, CloseParent };

  TExcelComponent* Target = nullptr;
  TTestWorkbook* OtherBook = nullptr; // the new parent of Reparent (inactive)

  void Act(TAction Action) {
    TExcelComponent* T = std::exchange(Target, nullptr);
    if (!T) return; // once
    switch (Action) {
    case TAction::Destroy:
      if (T == Book) Book = nullptr;
      if (T == Sheet) Sheet = nullptr;
      delete T;
      break;
    case TAction::Deactivate: T->SetActive(false); break;
    case TAction::Reparent:
      if (T == Sheet) Sheet->SetParent(OtherBook);
      if (T == Book) Book->SetParent(nullptr);
      break;
    case TAction::CloseParent: T->GetParent()->SetActive(false); break;
    }
  }

  // After the activation: the component (when it lives) is inactive, and no list holds it.
  void ExpectNothingKept(TExcelComponent* Component) {
    if (Component) {
      EXPECT_FALSE(Component->GetActive());
      if (Component->GetParent()) {
        const auto& List = Component->GetParent()->Children();
        EXPECT_EQ(std::count(List.begin(), List.end(), Component), 0);
      }
    }
    EXPECT_TRUE(std::all_of(App->Children().begin(), App->Children().end(),
                            [](TExcelComponent* C) { return C->GetActive(); }));
  }
};

struct TCase {
  const char* Name;
  int Action; // TAction
};
const TCase Actions[] = {{"destroy", 0}, {"deactivate", 1}, {"re-parent", 2}, {"close the parent", 3}};

TEST_F(ActivationReentryTest, AWorkbookHandledByNewWorkbookDuringWorkbooksAdd) {
  for (const TCase& C : Actions) {
    SCOPED_TRACE(C.Name);
    if (!Book) Book = MakeBook();
    App->SetActive(true);
    App->SetNewWorkbook([&](Excel::_Workbook*, HRESULT&) { Act(static_cast<TAction>(C.Action)); });
    Target = Book;
    Book->SetActive(true);
    EXPECT_EQ(Target, nullptr) << "the handler ran";
    ExpectNothingKept(Book);
    App->SetNewWorkbook({});
    if (Book && !Book->GetParent()) Book->SetParent(App);
    App->SetActive(false);
  }
}

TEST_F(ActivationReentryTest, AWorkbookHandledByWorkbookOpenDuringWorkbooksOpen) {
  const std::u16string File = WriteBookFile("report.xlsx");
  for (const TCase& C : Actions) {
    SCOPED_TRACE(C.Name);
    if (!Book) Book = MakeBook();
    Book->SetWorkbookName(File);
    App->SetActive(true);
    App->SetWorkbookOpen([&](Excel::_Workbook*, HRESULT&) { Act(static_cast<TAction>(C.Action)); });
    Target = Book;
    Book->SetActive(true);
    EXPECT_EQ(Target, nullptr) << "the handler ran";
    ExpectNothingKept(Book);
    App->SetWorkbookOpen({});
    if (Book && !Book->GetParent()) Book->SetParent(App);
    App->SetActive(false);
  }
}

TEST_F(ActivationReentryTest, AWorksheetHandledByWorkbookNewSheetDuringSheetsAdd) {
  OtherBook = new TTestWorkbook(Form.get());
  OtherBook->SetName("OtherBook");
  OtherBook->SetParent(App);
  for (const TCase& C : Actions) {
    SCOPED_TRACE(C.Name);
    if (!Sheet) Sheet = MakeSheet();
    if (Sheet->GetParent() != Book) Sheet->SetParent(Book);
    Book->SetActive(true);
    App->SetWorkbookNewSheet([&](Excel::_Workbook*, IDispatch*, HRESULT&) { Act(static_cast<TAction>(C.Action)); });
    Target = Sheet;
    Sheet->SetActive(true);
    EXPECT_EQ(Target, nullptr) << "the handler ran";
    ExpectNothingKept(Sheet);
    EXPECT_TRUE(Book->Children().empty());
    EXPECT_TRUE(OtherBook->Children().empty());
    App->SetWorkbookNewSheet({});
    App->SetActive(false);
  }
}

TEST_F(ActivationReentryTest, AnApplicationDestroyedByAnotherApplicationsHandlerWhileExcelStarts) {
  auto* Other = new TTestApplication(Form.get());
  Other->SetName("Other");
  Other->SetActive(true);
  std::shared_ptr<xl::ExcelServer> First = Servers.back();
  const std::string Name = First->NewWorkbook();
  Other->SetSheetChange([&](IDispatch*, Excel::ExcelRange*, HRESULT&) {
    // Book and Sheet hang below App: they go first.
    delete std::exchange(Sheet, nullptr);
    delete std::exchange(Book, nullptr);
    delete std::exchange(App, nullptr);
  });
  auto& Options = Registration().Options();
  Options.OnCreate = [Previous = Options.OnCreate, First, Name](xl::ExcelServer& S) {
    if (Previous) Previous(S);
    First->EditCell(Name, "Sheet1", "A1", OleVariant(std::int32_t{1}));
  };
  App->SetActive(true); // App is gone after this line
  EXPECT_EQ(App, nullptr);
  ASSERT_EQ(Servers.size(), 2u);
  EXPECT_EQ(Servers.back()->ObjectCount(), 0u) << "the new Excel is released";
  Options.OnCreate = nullptr;
}

TEST_F(ActivationReentryTest, AHandlerThatActivatesTheComponentAgainDuringItsActivationEnds) {
  App->SetActive(true);
  int Calls = 0;
  App->SetNewWorkbook([&](Excel::_Workbook*, HRESULT&) {
    ++Calls;
    Sheet->SetActive(true); // opens Book, whose activation is under way: nothing starts again
  });
  Book->SetActive(true);
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(Book->GetActive());
  EXPECT_FALSE(Sheet->GetActive());
  EXPECT_EQ(App->Children(), std::vector<TExcelComponent*>{Book});
  EXPECT_EQ(Hooked.size(), 1u) << "the sheet's activation raised into the handler: its parent is not active";
  App->SetNewWorkbook({});
}

// A handler's exception while the application quits goes to the application's exception hook, and the
// application ends inactive with nothing of Excel left.
TEST_F(ActivationReentryTest, AWorkbookBeforeCloseHandlerThatRaisesWhileTheApplicationQuits) {
  App->SetQuitOnClose(true);
  App->SetWorkbookBeforeClose([](Excel::_Workbook*, WordBool&, HRESULT&) { throw EExcelError("not now"); });
  App->SetActive(true);
  Server().NewWorkbook();
  App->SetActive(false);
  EXPECT_FALSE(App->GetActive());
  EXPECT_TRUE(Server().HasQuit());
  EXPECT_EQ(Server().SinkCount(), 0u);
  EXPECT_EQ(Hooked, std::vector<std::string>{"not now"});
}

TEST_F(ActivationReentryTest, AWorkbookComponentsBeforeCloseHandlerThatRaisesWhenTheUserQuits) {
  Book->SetBeforeClose([](WordBool&, HRESULT&) { throw EExcelError("not now"); });
  Book->SetActive(true);
  EXPECT_FALSE(Server().Quit());
  EXPECT_EQ(Hooked, std::vector<std::string>{"not now"});
  App->SetActive(false);
  EXPECT_FALSE(Book->GetActive());
}

} // namespace
} // namespace officecomp::excel::test
