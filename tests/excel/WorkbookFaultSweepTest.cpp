// The fault sweep of the workbook and worksheet components: every call of their activation,
// deactivation and destruction failed in turn by a planned fault of the Excel double. A failed
// activation raises the fault and leaves the component inactive and out of its parent's list; a failed
// connection leaves it active without a sink; a failed disconnection still ends inactive; and after
// Excel is closed nothing of the double is alive. Each table is checked against the calls a clean run
// makes, so that a call added to a step joins its sweep.
#include "FaultSweep.h"
#include "WorkbookFixture.h"

#include <functional>

namespace officecomp::excel::test {
namespace {

namespace sweep = officecomp::test::sweep;

constexpr HRESULT SweepCode = static_cast<HRESULT>(0x800A03EC);
const std::string SweepText = "planned by the sweep";

// One step of a component's life and the calls it makes.
struct TStep {
  const char* Name;
  std::vector<std::string> Table;
};

class FaultSweep : public WorkbookDoubleTest {
protected:
  TExcelComponent* Subject = nullptr; // the component swept
  std::function<void()> Prepare;      // gives the fresh tree its held values, handlers, name
  bool SheetSwept = false;

  // A fresh form: the application (quitting Excel when closed), the workbook and, for the sheet's
  // sweep, the worksheet; the parents of the swept component active, the journal empty.
  void Fresh() {
    Form.reset();
    Form = MakeForm();
    App->SetQuitOnClose(true);
    Book = MakeBook();
    Sheet = MakeSheet();
    if (Prepare) Prepare();
    Subject = SheetSwept ? static_cast<TExcelComponent*>(Sheet) : Book;
    (SheetSwept ? static_cast<TExcelComponent*>(Book) : App)->SetActive(true);
    Server().Journal().Clear();
  }
  TExcelComponent* SubjectParent() { return SheetSwept ? static_cast<TExcelComponent*>(Book) : App; }
  bool InParentsList() {
    const auto& C = SubjectParent()->Children();
    return std::find(C.begin(), C.end(), Subject) != C.end();
  }
  // Closes Excel and checks that nothing of it is left and that the planned fault was met.
  void Finish() {
    EXPECT_TRUE(Server().UnhitFaults().empty()) << ::testing::PrintToString(Server().UnhitFaults());
    Server().ClearFaults();
    App->SetActive(false);
    EXPECT_FALSE(Subject && Subject->GetActive());
    EXPECT_EQ(office::excel::ExcelDouble::LeftOvers(), "");
  }

  // The clean run of each step makes the table's calls.
  void CheckTables(const TStep& Activation, const TStep& Deactivation) {
    Fresh();
    Subject->SetActive(true);
    EXPECT_TRUE(JournalIs(Server().Journal(), sweep::Journalled(Activation.Table), true)) << Activation.Name;
    Server().Journal().Clear();
    Subject->SetActive(false);
    EXPECT_TRUE(JournalIs(Server().Journal(), sweep::Journalled(Deactivation.Table), true))
        << Deactivation.Name;
    Finish();
  }

  void SweepActivation(const TStep& Step) {
    for (const sweep::TCall& Call : sweep::Calls(Step.Table, SweepCode, SweepText)) {
      SCOPED_TRACE(std::string(Step.Name) + ": " + Call.Line + " fails");
      Fresh();
      Server().PlanFault(Call.Fault);
      if (Call.Connection()) {
        EXPECT_NO_THROW(Subject->SetActive(true)) << "connecting never raises";
        EXPECT_TRUE(Subject->GetActive());
        EXPECT_EQ(Server().SinkCount(), 0u) << "no sink after a failed connection";
      } else {
        try {
          Subject->SetActive(true);
          ADD_FAILURE() << "the fault did not arrive";
        } catch (const EOleSysError& E) {
          EXPECT_EQ(E.ErrorCode(), SweepCode);
          EXPECT_EQ(std::string(E.what()), SweepText);
        }
        EXPECT_FALSE(Subject->GetActive());
        EXPECT_FALSE(InParentsList());
        EXPECT_TRUE(SubjectParent()->GetActive()) << "the parent stays as it was";
      }
      Finish();
    }
  }

  // Deactivation (Active false) or destruction of the active component with each of its calls failing.
  void SweepRelease(const TStep& Step, bool Destroy) {
    for (const sweep::TCall& Call : sweep::Calls(Step.Table, SweepCode, SweepText)) {
      SCOPED_TRACE(std::string(Step.Name) + ": " + Call.Line + " fails");
      Fresh();
      Subject->SetActive(true);
      ASSERT_TRUE(Subject->GetActive());
      Server().PlanFault(Call.Fault);
      if (Destroy) {
        delete Subject;
        Subject = nullptr;
      } else {
        try {
          Subject->SetActive(false);
        } catch (const EOleSysError& E) {
          EXPECT_EQ(E.ErrorCode(), SweepCode);
        }
        EXPECT_FALSE(Subject->GetActive()) << "released even so";
      }
      EXPECT_FALSE(Subject && InParentsList());
      EXPECT_EQ(Server().SinkCount(), 0u) << "the released object lets go of the sink it still held";
      Finish();
    }
  }
};

// ---- The workbook ----------------------------------------------------------------------------------

class WorkbookFaultSweep : public FaultSweep {
protected:
  void SetUp() override {
    FaultSweep::SetUp();
    Prepare = [this] {
      Book->SetTitle(u"Budget");                        // compared with Excel's, then written
      Book->SetComments(u"Quarterly");                  // written without a read
      Book->SetBeforeClose([](WordBool&, HRESULT&) {}); // a handler: the sink is connected
      if (!File.empty()) Book->SetWorkbookName(File);
    };
  }
  std::u16string File;
};

const TStep AddBook{"adding a workbook",
                    {
                        "Application.Workbooks get",
                        "Workbooks.Add method",
                        "Book1.AcceptLabelsInFormulas get",
                        "Book1.AutoUpdateFrequency get",
                        "Book1.ChangeHistoryDuration get",
                        "Book1.ConflictResolution get",
                        "Book1.Comments put",
                        "Book1.Date1904 get",
                        "Book1.DisplayDrawingObjects get",
                        "Book1.EnvelopeVisible get",
                        "Book1.HasMailer get",
                        "Book1.HasRoutingSlip get",
                        "Book1.IsAddin get",
                        "Book1.Keywords get",
                        "Book1.PersonalViewListSettings get",
                        "Book1.PersonalViewPrintSettings get",
                        "Book1.PrecisionAsDisplayed get",
                        "Book1.Saved get",
                        "Book1.SaveLinkValues get",
                        "Book1.ShowConflictHistory get",
                        "Book1.Subject get",
                        "Book1.Title get",
                        "Book1.Title put",
                        "Book1.TemplateRemoveExtData get",
                        "Book1.UpdateRemoteReferences get",
                        "Book1.HighlightChangesOnScreen get",
                        "Book1.KeepChangeHistory get",
                        "Book1.ListChangesOnNewSheet get",
                        "Book1.FindConnectionPoint method",
                    }};
const TStep AddedBookRelease{"releasing an added workbook", {"Book1.FindConnectionPoint method"}};
const TStep OpenBook{"opening a workbook",
                     {
                         "Application.Workbooks get",
                         "Workbooks.Open method",
                         "budget.xlsx.FindConnectionPoint method",
                     }};
const TStep OpenedBookRelease{"releasing an opened workbook", {"budget.xlsx.FindConnectionPoint method"}};

TEST_F(WorkbookFaultSweep, TheTablesAreTheCallsOfACleanRun) {
  CheckTables(AddBook, AddedBookRelease);
  File = WriteBookFile("budget.xlsx");
  CheckTables(OpenBook, OpenedBookRelease);
}

TEST_F(WorkbookFaultSweep, EveryCallOfAddingAWorkbookFailedInTurn) {
  SweepActivation(AddBook);
}

TEST_F(WorkbookFaultSweep, EveryCallOfOpeningAWorkbookFailedInTurn) {
  File = WriteBookFile("budget.xlsx");
  SweepActivation(OpenBook);
}

TEST_F(WorkbookFaultSweep, EveryCallOfDeactivatingAWorkbookFailedInTurn) {
  SweepRelease(AddedBookRelease, false);
  File = WriteBookFile("budget.xlsx");
  SweepRelease(OpenedBookRelease, false);
}

TEST_F(WorkbookFaultSweep, EveryCallOfDestroyingAnActiveWorkbookFailedInTurn) {
  SweepRelease(AddedBookRelease, true);
  File = WriteBookFile("budget.xlsx");
  SweepRelease(OpenedBookRelease, true);
}

// ---- The worksheet ---------------------------------------------------------------------------------

class WorksheetFaultSweep : public FaultSweep {
protected:
  void SetUp() override {
    FaultSweep::SetUp();
    SheetSwept = true;
    Prepare = [this] {
      Sheet->SetEnableSelection(1); // xlUnlockedCells: differs from Excel's, written
      Sheet->SetDisplayPageBreaks(WordTrue);
      if (!SheetName.empty()) Sheet->SetWorksheetName(SheetName);
    };
  }
  std::u16string SheetName;
};

const TStep AddSheet{"adding a worksheet",
                     {
                         "Book1.Worksheets get",
                         "Book1!Worksheets.Add method",
                         "Book1!Sheet4.DisplayAutomaticPageBreaks get",
                         "Book1!Sheet4.DisplayPageBreaks get",
                         "Book1!Sheet4.DisplayPageBreaks put",
                         "Book1!Sheet4.DisplayRightToLeft get",
                         "Book1!Sheet4.EnableAutoFilter get",
                         "Book1!Sheet4.EnableCalculation get",
                         "Book1!Sheet4.EnableOutlining get",
                         "Book1!Sheet4.EnablePivotTable get",
                         "Book1!Sheet4.EnableSelection get",
                         "Book1!Sheet4.EnableSelection put",
                         "Book1!Sheet4.TransitionExpEval get",
                         "Book1!Sheet4.TransitionFormEntry get",
                         "Book1!Sheet4.Visible get",
                         "Book1!Sheet4.FindConnectionPoint method",
                     }};
const TStep AddedSheetRelease{"releasing an added worksheet", {"Book1!Sheet4.FindConnectionPoint method"}};
const TStep FindSheet{"taking a worksheet by name",
                      {
                          "Book1.Worksheets get",
                          "Book1!Worksheets._Default get",
                          "Book1!Sheet2.FindConnectionPoint method",
                      }};
const TStep FoundSheetRelease{"releasing a worksheet taken by name",
                              {"Book1!Sheet2.FindConnectionPoint method"}};

TEST_F(WorksheetFaultSweep, TheTablesAreTheCallsOfACleanRun) {
  CheckTables(AddSheet, AddedSheetRelease);
  SheetName = u"Sheet2";
  CheckTables(FindSheet, FoundSheetRelease);
}

TEST_F(WorksheetFaultSweep, EveryCallOfAddingAWorksheetFailedInTurn) {
  SweepActivation(AddSheet);
}

TEST_F(WorksheetFaultSweep, EveryCallOfTakingAWorksheetByNameFailedInTurn) {
  SheetName = u"Sheet2";
  SweepActivation(FindSheet);
}

TEST_F(WorksheetFaultSweep, EveryCallOfDeactivatingAWorksheetFailedInTurn) {
  SweepRelease(AddedSheetRelease, false);
  SheetName = u"Sheet2";
  SweepRelease(FoundSheetRelease, false);
}

TEST_F(WorksheetFaultSweep, EveryCallOfDestroyingAnActiveWorksheetFailedInTurn) {
  SweepRelease(AddedSheetRelease, true);
  SheetName = u"Sheet2";
  SweepRelease(FoundSheetRelease, true);
}

} // namespace
} // namespace officecomp::excel::test
