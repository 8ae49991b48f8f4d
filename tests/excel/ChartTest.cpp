// The chart component against the Excel double, through its journal: finding a chart sheet by name or
// adding one (and what is written to it), the fixed values while inactive, the form file of a fresh
// component, the methods with their locale, Export's one way of failing, and every failure path
// leaving the component inactive.
#include "TreeFixture.h"

#include <filesystem>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;
using Children = std::vector<TExcelComponent*>;
using xl::CallKind;

// Adds nothing to the fixture. App, Book, Sheet, Chart and Range come from it, and a test starts
// with the chart inactive, so setters called before Open change held values only.
class ChartTest : public TreeDoubleTest {};

TEST_F(ChartTest, AFreshComponentWritesOnlyItsChartNameAndReadsItsFixedValues) {
  // A second, separate owner keeps the fixture's own components out of the text. The new chart is
  // given only a name, so whatever else appears is what a form file gets for untouched properties:
  // Active and ChartName, even at their defaults.
  auto Lone = std::make_unique<TComponent>(nullptr);
  Lone->SetName("Form");
  auto* C = new TExcelChart(Lone.get());
  C->SetName("C");
  EXPECT_EQ(ComponentToText(Lone.get()), "object Form: TComponent\r\n"
                                         "  object C: TExcelChart\r\n"
                                         "    Active = False\r\n"
                                         "    ChartName = ''\r\n"
                                         "  end\r\n"
                                         "end\r\n");
  // The chart was never opened, so these getters have no Excel object to ask and answer with
  // constants or held defaults.
  EXPECT_EQ(Chart->GetCreator(), 1480803660u);
  EXPECT_EQ(Chart->GetIndex(), 0);
  EXPECT_EQ(Chart->GetCodeName(), u"");
  EXPECT_EQ(Chart->GetProtectContents(), WordFalse);
  EXPECT_EQ(Chart->GetProtectDrawingObjects(), WordFalse);
  EXPECT_EQ(Chart->GetProtectionMode(), WordFalse);
  EXPECT_EQ(Chart->GetWallsAndGridlines2D(), WordFalse);
  EXPECT_EQ(Chart->GetVisible(), 0xFFFFFFFFu);
  EXPECT_EQ(Chart->GetChartType(), 51u);
  Chart->SetCreator(7); // read-only: ignored
  EXPECT_EQ(Chart->GetCreator(), 1480803660u);
}

TEST_F(ChartTest, WithoutANameActivationAddsAChartSheetAndWritesOnlyWhatDiffers) {
  OpenBook();
  // Activation reads each of these properties from the new sheet and puts the held value only
  // where the two differ. Here the sheet reports 51 and 4 is held, so the journal shows a
  // ChartType get followed by a put; BarShape was not touched, so it shows a get alone.
  Chart->SetChartType(4); // xlLine
  Chart->SetHasLegend(WordFalse);
  Chart->SetElevation(20);
  // The 1 also travels unchanged: the journal below expects VT_BOOL:1, not the -1 of WordTrue.
  Chart->SetProtectData(1);                // any non-zero is true: it differs from Excel's false
  Chart->SetWallsAndGridlines2D(WordTrue); // inactive: no effect at all
  Chart->Open();
  ASSERT_TRUE(Chart->GetActive());
  // With no Before or After argument Excel chooses the place itself, and a count of 1 asks for a
  // single sheet.
  EXPECT_TRUE(JournalIs(Server().Journal().LinesFor("Book1!Charts"),
                        {"Book1!Charts.Add method(EmptyParam, EmptyParam, VT_I4:1, EmptyParam) lcid=0"}));
  EXPECT_TRUE(
      JournalIs(Server().Journal().LinesFor("Book1!Chart1"), {"Book1!Chart1.AutoScaling get lcid=0",
                                                              "Book1!Chart1.BarShape get",
                                                              "Book1!Chart1.ChartType get",
                                                              "Book1!Chart1.ChartType put(VT_I4:4)",
                                                              "Book1!Chart1.DepthPercent get lcid=0",
                                                              "Book1!Chart1.DisplayBlanksAs get lcid=0",
                                                              "Book1!Chart1.Elevation get lcid=0",
                                                              "Book1!Chart1.Elevation put(VT_I4:20) lcid=0",
                                                              "Book1!Chart1.GapDepth get lcid=0",
                                                              "Book1!Chart1.HasDataTable get",
                                                              "Book1!Chart1.HasLegend get lcid=0",
                                                              "Book1!Chart1.HasLegend put(VT_BOOL:0) lcid=0",
                                                              "Book1!Chart1.HasPivotFields get",
                                                              "Book1!Chart1.HasTitle get lcid=0",
                                                              "Book1!Chart1.HeightPercent get lcid=0",
                                                              "Book1!Chart1.Perspective get lcid=0",
                                                              "Book1!Chart1.PlotVisibleOnly get lcid=0",
                                                              "Book1!Chart1.ProtectData get",
                                                              "Book1!Chart1.ProtectData put(VT_BOOL:1)",
                                                              "Book1!Chart1.ProtectFormatting get",
                                                              "Book1!Chart1.ProtectGoalSeek get",
                                                              "Book1!Chart1.ProtectSelection get",
                                                              "Book1!Chart1.SizeWithWindow get lcid=0",
                                                              "Book1!Chart1.SubType get lcid=0",
                                                              "Book1!Chart1.Visible get lcid=0"}))
      << "ChartType before SubType, Visible last; WallsAndGridlines2D is never written";
  // Only active components appear in this list: the fixture's Sheet belongs to the same workbook
  // but was not opened, so it is absent.
  EXPECT_EQ(Book->Children(), Children{Chart});
  EXPECT_EQ(Chart->GetChartName(), u"Chart1") << "the live name while active";
  EXPECT_EQ(Chart->GetIndex(), 1) << "Excel adds it before the active sheet";
  EXPECT_EQ(Chart->GetElevation(), 20);
  // Writing mode makes the getters answer as for a form file although the chart is still active.
  // Without it the generated Chart1 would be stored, and a reloaded form would look for that sheet
  // instead of adding one.
  Chart->SetWriting(true);
  EXPECT_EQ(Chart->GetChartName(), u"") << "a form file keeps the empty held name";
  EXPECT_EQ(Chart->GetIndex(), 0);
  Chart->SetWriting(false);
}

// Close lets go of the sheet without deleting it, and the held name stays empty, so the second
// Open takes the adding path again. Chart1 went before Sheet1 and became the active sheet, so
// Chart2 then lands before Chart1.
TEST_F(ChartTest, TwoActivationsWithoutANameLeaveTwoChartSheets) {
  OpenBook();
  Chart->Open();
  Chart->Close();
  EXPECT_EQ(Chart->GetChartName(), u"") << "the generated name is not kept";
  Chart->Open();
  EXPECT_EQ(Chart->GetChartName(), u"Chart2");
  EXPECT_EQ(Server().SheetNames("Book1"), (Lines{"Chart2", "Chart1", "Sheet1", "Sheet2", "Sheet3"}))
      << "each added before the active sheet, which the new one becomes";
}

TEST_F(ChartTest, ANamedChartSheetIsTakenAsItIsAndItsNameSetOnlyWhileInactive) {
  OpenBook();
  Server().Journal().Clear();
  {
    // The sheet is added through Excel's own interface, so the component has no part in creating
    // it. The inner block releases both pointers before the chart opens.
    ComPtr<Excel::Sheets> Charts = Book->GetExcelCharts();
    ComPtr<IDispatch> Added;
    CheckAutoResult(
        Charts->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, 0, Added.ReleaseAndGetAddressOf()));
  }
  // Drops the lines of the set-up above, because the comparison below covers the whole journal and
  // not one object's lines.
  Server().Journal().Clear();
  Chart->SetChartName(u"chart1"); // Excel compares sheet names ignoring case
  // Type and title are set to values that activation would write to an added sheet, so a put
  // slipping into the lookup path would show up in the journal.
  Chart->SetChartType(4);
  Chart->SetHasTitle(WordTrue);
  Chart->Open();
  EXPECT_TRUE(
      JournalIs(Server().Journal(), {"Book1.Charts get", "Book1!Charts._Default get(VT_BSTR:\"chart1\")"}))
      << "no held value is written to a chart sheet found by name";
  // The getter now reports Excel's spelling. After Close the held chart1 returns with the case it
  // was given.
  EXPECT_EQ(Chart->GetChartName(), u"Chart1");
  EXPECT_EQ(Chart->GetChartType(), 51u) << "its own settings";
  try {
    Chart->SetChartName(u"Other");
    FAIL() << "set while active";
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an active Chart component");
  }
  Chart->Close();
  EXPECT_EQ(Chart->GetChartName(), u"chart1");
}

TEST_F(ChartTest, OnlyAWorkbookCanBeItsParent) {
  for (TExcelComponent* Wrong : std::initializer_list<TExcelComponent*>{App, Sheet, Range}) {
    try {
      Chart->SetParent(Wrong);
      FAIL() << Wrong->GetName();
    } catch (const EExcelError& E) {
      EXPECT_EQ(std::string(E.what()), "Component " + Wrong->GetName() + " can't be the parent");
    }
    // A refused parent must not disturb the link already there, so the workbook is still the
    // parent after each attempt.
    EXPECT_EQ(Chart->GetParent(), Book);
  }
  // Clearing the parent is allowed; the lack of one is reported only when the chart is opened.
  Chart->SetParent(nullptr);
  try {
    Chart->Open();
    FAIL() << "no parent";
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "'Chart.Parent' property must be set before activating");
  }
  EXPECT_FALSE(Chart->GetActive());
}

// Every failure during activation leaves the chart inactive, out of the workbook's children, with
// nothing of Excel's held; the workbook and the application stay open.
TEST_F(ChartTest, EveryActivationFailureLeavesItInactiveAndHoldingNothing) {
  // Plan arms the faults of one case and Name is the held chart name: an empty one sends Open down
  // the adding path, any other down the lookup. Code is the HRESULT the exception must still
  // carry.
  struct Case {
    const char* What;
    std::function<void(xl::ExcelServer&)> Plan;
    const char* Name;
    HRESULT Code;
  };
  // The order matters, since the faults name the sheets that Add will create. The first three
  // cases add nothing, so the fourth gets Chart1; that sheet stays in the workbook, and the fifth
  // gets Chart2.
  const Case Cases[] = {
      {"no such chart sheet", [](xl::ExcelServer&) {}, "Chart9", DISP_E_BADINDEX},
      {"Charts refused", [](xl::ExcelServer& S) { S.FailOnce("Book1", "Charts", E_ACCESSDENIED, "busy"); },
       "", E_ACCESSDENIED},
      {"Add refused", [](xl::ExcelServer& S) { S.FailOnce("Book1!Charts", "Add", E_FAIL, "no room"); }, "",
       E_FAIL},
      {"a held value refused",
       [](xl::ExcelServer& S) {
         // Activation touches ChartType twice, a get and then a put. The final 2 lets the get
         // through, so that the put of the held value is what fails.
         S.FailFrom("Book1!Chart1", "ChartType", xl::XL_E_OBJECTDEFINED, "refused", 2);
       },
       "", xl::XL_E_OBJECTDEFINED},
      {"a live read refused", // the chart sheet the case before added stays: this one is Chart2
       [](xl::ExcelServer& S) { S.FailOnce("Book1!Chart2", "Visible", xl::XL_E_OBJECTDEFINED, "refused"); },
       "", xl::XL_E_OBJECTDEFINED},
  };
  OpenBook();
  // Without a value that differs from the sheet's own 51 there would be no put, and the held value
  // case would have nothing to refuse.
  Chart->SetChartType(4);
  for (const Case& C : Cases) {
    // Faults are cleared first so that one left from the case before cannot strike this one.
    Server().ClearFaults();
    C.Plan(Server());
    // Works only because the previous Open left the chart inactive; on an active chart this setter
    // throws.
    Chart->SetChartName(StringToWide(C.Name));
    try {
      Chart->Open();
      // ADD_FAILURE rather than FAIL, which would return from the test and skip the remaining
      // cases.
      ADD_FAILURE() << C.What << ": activated";
    } catch (const EOleSysError& E) {
      EXPECT_EQ(E.ErrorCode(), C.Code) << C.What;
    }
    EXPECT_FALSE(Chart->GetActive()) << C.What;
    EXPECT_EQ(Chart->GetConnection(), 0u) << C.What;
    // The chart leaves the list of children but keeps its parent, which is why the next case can
    // open it without setting the parent again.
    EXPECT_TRUE(Book->Children().empty()) << C.What;
    EXPECT_TRUE(Book->GetActive() && App->GetActive()) << C.What;
    // Counts objects still referenced, not sheets: Chart1 and Chart2 remain in the workbook after
    // their cases, yet the count must be 0.
    EXPECT_EQ(Server().ObjectCount("Chart"), 0u) << C.What << ": " << Server().LeftOvers();
    EXPECT_EQ(Server().SinkCount(), 0u) << C.What;
  }
}

TEST_F(ChartTest, MethodsPassTheirArgumentsAndTheLocaleWhereTheirMemberTakesIt) {
  OpenBook();
  // A locale other than 0, which the other tests show, proves that the property reaches the calls.
  // Members that take no locale, such as Refresh, are journaled without an lcid, while SaveAs
  // receives it as its last ordinary argument.
  Chart->SetLocaleID(1031);
  Chart->Open();
  Server().Journal().Clear();
  Chart->Activate();
  Chart->ApplyCustomType(4, OleVariant(u"Lines"));
  ComPtr<IDispatch> Axes = Chart->Axes(OleVariant(1), 1);
  Chart->SaveAs(u"c.xlsx", EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                EmptyParam);
  // Starting at -1 makes a value written by Excel visible. The three are passed by reference, so
  // the journal also shows them going in as -1.
  std::int32_t Element = -1, Arg1 = -1, Arg2 = -1;
  Chart->GetChartElement(10, 20, Element, Arg1, Arg2);
  Chart->Refresh();
  Chart->CopyPicture(1, -4147, 2);
  EXPECT_TRUE(JournalIs(
      Server().Journal().LinesFor("Book1!Chart1"),
      {"Book1!Chart1.Activate method lcid=1031",
       "Book1!Chart1.ApplyCustomType method(VT_I4:4, VT_BSTR:\"Lines\")",
       "Book1!Chart1.Axes method(VT_I4:1, VT_I4:1) lcid=1031",
       "Book1!Chart1.SaveAs method(VT_BSTR:\"c.xlsx\", EmptyParam, EmptyParam, EmptyParam, EmptyParam, "
       "EmptyParam, EmptyParam, EmptyParam, EmptyParam, VT_I4:1031)",
       "Book1!Chart1.GetChartElement method(VT_I4:10, VT_I4:20, VT_I4:-1, VT_I4:-1, VT_I4:-1)",
       "Book1!Chart1.Refresh method",
       "Book1!Chart1.CopyPicture method(VT_I4:1, VT_I4:-4147, VT_I4:2) lcid=1031"}));
  EXPECT_EQ(Element, 0) << "filled in by Excel";
  Chart->Close();
  try {
    Chart->Refresh();
    FAIL() << "inactive";
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an inactive Chart component");
  }
}

TEST_F(ChartTest, ExportWritesThePictureAndReportsEveryFailureAsTheGenericError) {
  // Runs one call and demands the same exception, code and text whatever went wrong, so a caller
  // of Export cannot tell the causes apart.
  auto Expect = [&](const char* What, auto&& Call) {
    try {
      Call();
      ADD_FAILURE() << What << ": no failure";
    } catch (const ESafecallException& E) {
      EXPECT_EQ(E.ErrorCode(), E_UNEXPECTED) << What;
      EXPECT_STREQ(E.what(), "Exception in safecall method")
          << What << ": the failure's own text stays inside";
    }
  };
  // On an inactive chart Refresh throws EExcelError with a message of its own; Export turns even
  // that case into the generic error.
  Expect("inactive", [&] { Chart->Export(u"c.png", EmptyParam, EmptyParam); });
  OpenBook();
  Chart->Open();
  // The server's id in the name keeps tests with different servers from writing to the same file.
  const auto File = std::filesystem::temp_directory_path() /
                    ("officecomp-export-" + std::to_string(Server().Id()) + ".png");
  EXPECT_EQ(Chart->Export(File.u16string(), EmptyParam, EmptyParam), WordTrue);
  EXPECT_TRUE(std::filesystem::is_regular_file(File));
  std::filesystem::remove(File);
  Expect("an unknown filter", [&] { Chart->Export(File.u16string(), OleVariant(u"XYZ"), EmptyParam); });
  // Neither this code nor this text may come out: the caller sees E_UNEXPECTED and the fixed
  // message instead.
  Server().FailOnce("Book1!Chart1", "Export", E_ACCESSDENIED, "the disk is full");
  Expect("a planned fault", [&] { Chart->Export(File.u16string(), EmptyParam, EmptyParam); });
  // A failed export ends only the call; the chart stays connected to its sheet.
  EXPECT_TRUE(Chart->GetActive());
}

} // namespace
} // namespace officecomp::excel::test
