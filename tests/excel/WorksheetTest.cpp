// The worksheet component against the Excel double, through its journal: taking a sheet by name or
// adding one (and what is written to it), renaming, the sink that is connected whenever the component
// is active, its events, Delete and SaveAs, and the failure paths.
#include "EventRecording.h"
#include "WorkbookFixture.h"

#include <algorithm>
#include <functional>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;
using xl::CallKind;

// Drives a worksheet component against the Excel double and checks both sides: the calls the
// journal recorded and the state the component reports. A test sets properties on the inactive
// sheet, opens it (which opens its parents when needed), then acts either through the component or
// through the server, as a user in Excel would. Event tests share one log that recorders write
// into. Where journal lines are compared exactly, the journal has to be cleared after the set-up
// calls and before the step under test.
class WorksheetTest : public WorkbookDoubleTest {
protected:
  Lines Log;
  // The application and workbook active, the journal empty.
  void OpenBook() {
    Book->Open();
    Server().Journal().Clear();
  }
  // Expands OC_EVENT for each entry of the included event list, so an event added there is
  // recorded here without a change. The handler type comes from the getter, and the stringized
  // parameter list tells the recorder which cancel kinds to handle.
  void AssignAll() {
#define OC_EVENT(Name, DispId, ...)                                                                          \
  Sheet->Set##Name(Recorder<std::remove_cvref_t<decltype(Sheet->Get##Name())>>(#Name, Log, CancelKinds(#__VA_ARGS__)));
#include "officecomp/excel/ExcelWorksheetEvents.def"
  }
};

TEST_F(WorksheetTest, WithoutANameEveryActivationAddsASheetAndWritesWhatDiffers) {
  OpenBook();
  Sheet->SetEnableCalculation(1); // a truth value like Excel's: not written
  Sheet->SetEnableSelection(1);   // xlUnlockedCells
  Sheet->SetDisplayPageBreaks(WordTrue);
  Sheet->SetVisible(0); // xlSheetHidden
  Sheet->Open();
  // The workbook starts with three sheets, so the single added one becomes Sheet4.
  EXPECT_TRUE(JournalIs(Server().Journal().LinesFor("Book1!Worksheets"),
                        {"Book1!Worksheets.Add method(EmptyParam, EmptyParam, VT_I4:1, EmptyParam) lcid=0"}));
  // Each property is read first and put only when the held value differs: DisplayPageBreaks,
  // EnableSelection and Visible show a get followed by a put, the others a get alone.
  EXPECT_TRUE(
      JournalIs(Server().Journal().LinesFor("Book1!Sheet4"),
                {"Book1!Sheet4.DisplayAutomaticPageBreaks get", "Book1!Sheet4.DisplayPageBreaks get",
                 "Book1!Sheet4.DisplayPageBreaks put(VT_BOOL:-1)", "Book1!Sheet4.DisplayRightToLeft get",
                 "Book1!Sheet4.EnableAutoFilter get", "Book1!Sheet4.EnableCalculation get",
                 "Book1!Sheet4.EnableOutlining get", "Book1!Sheet4.EnablePivotTable get",
                 "Book1!Sheet4.EnableSelection get", "Book1!Sheet4.EnableSelection put(VT_I4:1)",
                 "Book1!Sheet4.TransitionExpEval get", "Book1!Sheet4.TransitionFormEntry get",
                 "Book1!Sheet4.Visible get", "Book1!Sheet4.Visible put(VT_I4:0)"}))
      << "an empty ScrollArea and a StandardWidth of 0.0 are never written";
  // While active the getter reports Excel's name. The held name is still empty, which is what the
  // writing flag brings out and why the next activation adds a sheet again.
  EXPECT_EQ(Sheet->GetWorksheetName(), u"Sheet4");
  Sheet->SetWriting(true);
  EXPECT_EQ(Sheet->GetWorksheetName(), u"") << "a form file keeps the empty held name";
  Sheet->SetWriting(false);
  EXPECT_EQ(Book->Children(), std::vector<TExcelComponent*>{Sheet});
  Sheet->Close();
  Sheet->Open();
  EXPECT_EQ(Sheet->GetWorksheetName(), u"Sheet5") << "one more sheet";
  // Closing does not delete the added sheet: three at the start plus one for each of the two
  // activations makes five.
  EXPECT_EQ(Server().SheetNames("Book1").size(), 5u);
}

TEST_F(WorksheetTest, ConfiguredTextsAndWidthsAreWrittenWithoutARead) {
  OpenBook();
  Sheet->SetScrollArea(u"A1:C3");
  Sheet->SetStandardWidth(12.5);
  Sheet->Open();
  EXPECT_TRUE(JournalIs(
      Server().Journal().LinesFor("Book1!Sheet4", CallKind::Put),
      {"Book1!Sheet4.ScrollArea put(VT_BSTR:\"A1:C3\")", "Book1!Sheet4.StandardWidth put(VT_R8:12.5)"}));
}

TEST_F(WorksheetTest, ANamedSheetIsTakenAsItIsAndRenamedWhileActive) {
  OpenBook();
  Sheet->SetWorksheetName(u"Sheet2");
  // These two held values differ from what the sheet has, so a write on opening would show up; for
  // a sheet taken by name they stay unwritten.
  Sheet->SetVisible(0);
  Sheet->SetScrollArea(u"A1:B2");
  {
    // The sheet found by name is only read from the collection: nothing is written to it.
    StrictScope Strict(Server().Journal(), {{"Book1", CallKind::Get}, {"Book1!Worksheets", CallKind::Get}});
    Sheet->Open();
  }
  EXPECT_TRUE(JournalIs(Server().Journal(),
                        {"Book1.Worksheets get", "Book1!Worksheets._Default get(VT_BSTR:\"Sheet2\")"}));
  // Drops the two lookup calls, so that the rename has to be the only line.
  Server().Journal().Clear();
  Sheet->SetWorksheetName(u"Totals");
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Book1!Sheet2.Name put(VT_BSTR:\"Totals\")"}));
  EXPECT_EQ(Server().SheetNames("Book1"), (Lines{"Sheet1", "Totals", "Sheet3"}));
  Sheet->SetWriting(true);
  EXPECT_EQ(Sheet->GetWorksheetName(), u"Totals") << "the held name follows";
  Server().Journal().Clear();
  // With the writing flag on, the set reaches the held name alone. Excel's sheet keeps the name
  // Totals, and Written shows once the flag is off and the component is closed.
  Sheet->SetWorksheetName(u"Written");
  EXPECT_TRUE(Server().Journal().Empty()) << "the form writer's set renames nothing";
  Sheet->SetWriting(false);
  Sheet->Close();
  EXPECT_EQ(Sheet->GetWorksheetName(), u"Written");
}

TEST_F(WorksheetTest, TheSinkIsConnectedWithoutHandlersAndEveryEventReachesItsHandler) {
  OpenBook();
  Sheet->SetWorksheetName(u"Sheet1");
  Sheet->Open();
  EXPECT_NE(Sheet->GetConnection(), 0u) << "no handler, yet connected";
  EXPECT_EQ(Server().SinkCount(), 1u);
  Server().EditCell("Book1", "Sheet1", "A1", OleVariant(std::int32_t{1})); // reaches DoChange, no further
  AssignAll();
  Sheet->SetChange({});
  EXPECT_EQ(Server().SinkCount(), 1u) << "clearing a handler never disconnects";
  // Puts back the handler just cleared, because a row of the table expects a Change line.
  Sheet->SetChange(Recorder<TWorksheetChangeEvent>("Change", Log, "-"));
  xl::ExcelServer& S = Server();
  struct Case {
    std::function<bool()> Act;
    Lines Expected;
  };
  // Wraps an action that has no cancel result so that it returns false, which lets the loop treat
  // all rows alike.
  auto Plain = [](std::function<void()> F) {
    return [F] {
      F();
      return false;
    };
  };
  // The order of the rows matters: activating Sheet2 deactivates Sheet1, and only then can going
  // back to Sheet1 raise its activation. The last row edits another sheet and must log nothing.
  const Case Cases[] = {
      {Plain([&] { S.Select("Book1", "Sheet1", "B2"); }), {"SelectionChange($B$2)"}},
      {[&] { return S.DoubleClick("Book1", "Sheet1", "B2"); }, {"BeforeDoubleClick($B$2,cancel)"}},
      {[&] { return S.RightClick("Book1", "Sheet1", "C3"); }, {"BeforeRightClick($C$3,cancel)"}},
      {Plain([&] { S.EditCell("Book1", "Sheet1", "A1", OleVariant(std::int32_t{5})); }), {"Change($A$1)"}},
      {Plain([&] { S.Calculate("Book1", "Sheet1"); }), {"WorksheetCalculate()"}},
      {Plain([&] { S.ActivateSheet("Book1", "Sheet2"); }), {"WorksheetDeactivate()"}},
      {Plain([&] { S.ActivateSheet("Book1", "Sheet1"); }), {"WorksheetActivate()"}},
      {Plain([&] {
         S.AddHyperlink("Book1", "Sheet1", "D4", u"http://example.org/");
         S.FollowHyperlink("Book1", "Sheet1", 1);
       }),
       {"FollowHyperlink(http://example.org/)"}},
      {Plain([&] { S.EditCell("Book1", "Sheet2", "A1", OleVariant(std::int32_t{5})); }), {}},
  };
  for (const Case& C : Cases) {
    Log.clear();
    const bool Cancelled = C.Act();
    EXPECT_EQ(Log, C.Expected);
    // A row whose expected line contains "cancel" must also return true from its action:
    // BeforeRightClick($C$3,cancel) gives true, Change($A$1) gives false. The empty check comes
    // first because front() on the last row's empty list is undefined.
    const bool HasCancel = !C.Expected.empty() && C.Expected.front().find("cancel") != std::string::npos;
    EXPECT_EQ(Cancelled, HasCancel);
  }
  Sheet->Close();
  EXPECT_EQ(Server().SinkCount(), 0u);
  EXPECT_TRUE(Server().Journal().LinesFor("Book1!Sheet1", CallKind::Method).empty())
      << "nothing said to Excel";
}

TEST_F(WorksheetTest, ASheetHandlerMayCloseOrDestroyItsOwnComponentAndItsParents) {
  Sheet->SetWorksheetName(u"Sheet1");
  // The handler closes the whole chain from inside the sheet's own event, so control returns into
  // a component that is already inactive and disconnected.
  Sheet->SetChange([this](Excel::ExcelRange*, HRESULT&) { App->Close(); });
  Sheet->Open();
  Server().EditCell("Book1", "Sheet1", "A1", OleVariant(std::int32_t{1}));
  EXPECT_FALSE(Sheet->GetActive());
  EXPECT_FALSE(Book->GetActive());
  EXPECT_EQ(Server().SinkCount(), 0u);

  // After the delete, the lambda still reads its captured pointer to clear Sheet, so it has to
  // outlive the component it was assigned to. Clearing Sheet keeps the fixture from holding a
  // dangling pointer.
  Sheet->SetChange([this](Excel::ExcelRange*, HRESULT&) {
    delete Sheet;
    Sheet = nullptr;
  });
  Sheet->Open();
  // The workbook was closed and opened again, so its name is asked for instead of assumed to be
  // Book1.
  const std::string Name = WideToString(Book->GetWorkbookName());
  Server().EditCell(Name, "Sheet1", "A1", OleVariant(std::int32_t{2}));
  EXPECT_EQ(Sheet, nullptr);
  EXPECT_TRUE(Book->Children().empty());

  auto* Again = new TExcelWorksheet(Form.get());
  Again->SetName("Again");
  Again->SetParent(Book);
  Again->SetWorksheetName(u"Sheet2");
  // Destroys the owner, and Again with it, while the event of Again is still being dispatched.
  Again->SetSelectionChange([this](Excel::ExcelRange*, HRESULT&) { Form.reset(); });
  Again->Open();
  Server().Select(Name, "Sheet2", "B2");
  EXPECT_EQ(Form, nullptr);
}

// A descendant overrides the dispatchers by Excel's names of the events.
class TOverridingSheet : public TExcelWorksheet {
public:
  using TExcelWorksheet::TExcelWorksheet;
  std::vector<std::string> Seen;

protected:
  // This override records and then calls the base, while the other two return S_OK themselves;
  // both ways of overriding must work.
  HRESULT DoActivate() override {
    Seen.push_back("DoActivate");
    return TExcelWorksheet::DoActivate();
  }
  HRESULT DoCalculate() override {
    Seen.push_back("DoCalculate");
    return S_OK;
  }
  HRESULT DoDeactivate() override {
    Seen.push_back("DoDeactivate");
    return S_OK;
  }
};

TEST_F(WorksheetTest, TheDispatchersCarryExcelsNamesOfTheEvents) {
  auto* Own = new TOverridingSheet(Form.get());
  Own->SetName("Own");
  Own->SetParent(Book);
  Own->SetWorksheetName(u"Sheet1");
  Own->Open();
  Server().Calculate("Book1", "Sheet1");
  Server().ActivateSheet("Book1", "Sheet2");
  Server().ActivateSheet("Book1", "Sheet1");
  // Exactly three entries: opening the component dispatches none of these events by itself, and
  // leaving Sheet1 comes before returning to it.
  EXPECT_EQ(Own->Seen, (Lines{"DoCalculate", "DoDeactivate", "DoActivate"}));
}

TEST_F(WorksheetTest, SaveAsPassesTheLocaleLastAndDeleteDeletesTheSheetInExcel) {
  OpenBook();
  Sheet->SetWorksheetName(u"Sheet3");
  Sheet->Open();
  Server().Journal().Clear();
  const OleVariant& E = EmptyParam;
  // Whether the double accepts an empty file name is of no interest here; the call is journalled
  // either way, and its last argument is checked below.
  try {
    Sheet->SaveAs(u"", E, E, E, E, E, E, E, E);
  } catch (const EOleSysError&) {
  }
  ASSERT_EQ(Server().Journal().Size(), 1u);
  EXPECT_EQ(Server().Journal()[0].ArgTexts().back(), "VT_I4:0");
  Server().Journal().Clear();
  Sheet->Delete();
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Book1!Sheet3.Delete method"}));
  EXPECT_TRUE(Sheet->GetActive()) << "the component stays active";
  EXPECT_EQ(Sheet->GetParent(), Book) << "the sheet's Delete, not the base's";
  EXPECT_EQ(Server().SheetNames("Book1"), (Lines{"Sheet1", "Sheet2"}));
  // The component still holds a sheet that Excel has deleted, so a live read fails, yet Close must
  // still succeed.
  EXPECT_THROW(Sheet->GetIndex(), EOleSysError);
  Sheet->Close();
  EXPECT_FALSE(Sheet->GetActive());
}

TEST_F(WorksheetTest, LiveOnlyValuesAreLostWhileInactiveAndMethodsNeedAnActiveSheet) {
  // This property has no held value: the set on an inactive sheet leaves no trace, and the getter
  // answers WordFalse.
  Sheet->SetAutoFilterMode(WordTrue);
  EXPECT_EQ(Sheet->GetAutoFilterMode(), WordFalse);
  try {
    Sheet->Calculate();
    // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
    FAIL();
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an inactive Sheet component");
  }
  EXPECT_THROW(Sheet->GetExcelCells(), EExcelError);
  Sheet->Open();
  EXPECT_TRUE(Sheet->GetExcelCells());
  EXPECT_EQ(Sheet->ExcelWorksheet() != nullptr, true);
}

TEST_F(WorksheetTest, FailuresLeaveItInactiveWithItsParentsOpen) {
  auto* Orphan = new TExcelWorksheet(Form.get());
  Orphan->SetName("Orphan");
  try {
    Orphan->Open();
    FAIL();
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "'Orphan.Parent' property must be set before activating");
  }
  try {
    // An application is refused as soon as it is assigned, before any activation.
    Orphan->SetParent(App);
    FAIL();
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Component App can't be the parent");
  }
  Sheet->SetWorksheetName(u"Missing");
  // The parents open before the name is looked up, so they are already active when the lookup
  // fails, and they stay so. The sheet is not left among the workbook's children.
  EXPECT_THROW(Sheet->Open(), EOleSysError);
  EXPECT_FALSE(Sheet->GetActive());
  EXPECT_TRUE(Book->GetActive());
  EXPECT_TRUE(App->GetActive());
  EXPECT_TRUE(Book->Children().empty());

  // An empty name is needed to reach the failing put, since a sheet taken by name gets no writes.
  // Visible 0 differs from the new sheet's value and so forces that put.
  Sheet->SetWorksheetName(u"");
  Sheet->SetVisible(0);
  Server().FailOnce("*", "Visible", xl::XL_E_OBJECTDEFINED, "refused", 2); // the put after the read
  EXPECT_THROW(Sheet->Open(), EOleException);
  EXPECT_FALSE(Sheet->GetActive());
  EXPECT_EQ(Server().SinkCount(), 0u);
  EXPECT_EQ(Sheet->GetVisible(), 0u) << "held values unchanged";
}

TEST_F(WorksheetTest, AnotherWorkbookAsParentKeepsTheHeldSheet) {
  auto* Other = new TTestWorkbook(Form.get());
  Other->SetName("Other");
  Other->SetParent(App);
  Sheet->SetWorksheetName(u"Sheet1");
  Sheet->Open();
  // Other was never opened by the test, yet Book2 exists afterwards: giving an active sheet a new
  // parent opens that parent. The component goes on holding Sheet1 of Book1.
  Sheet->SetParent(Other);
  EXPECT_TRUE(Sheet->GetActive());
  EXPECT_EQ(Other->Children(), std::vector<TExcelComponent*>{Sheet});
  EXPECT_EQ(Sheet->GetWorksheetName(), u"Sheet1");
  EXPECT_EQ(Server().WorkbookNames(), (Lines{"Book1", "Book2"}));
  EXPECT_EQ(Server().SheetNames("Book1").size(), 3u) << "nothing moved in Excel";
}

} // namespace
} // namespace officecomp::excel::test
