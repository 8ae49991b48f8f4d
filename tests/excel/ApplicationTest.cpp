// The application component against the Excel double, read through its call journal: activation's
// order and rules, the version step, the families while active and while a form file is written,
// deactivation, every failure path, the methods and collections, and form files that start Excel.
#include "ExcelDoubleFixture.h"
#include "officecomp/excel/ExcelClasses.h"
#include "officecomp/framework/Filer.h"

#include <algorithm>
#include <functional>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;

// What activation writes into a freshly started Excel when every held value is still initial: the
// version (locale 0), then each row of the activation table in order. Strings and doubles that are
// empty or 0.0 are neither read nor written; the caption is written because Excel has one.
const Lines FreshActivation = {
    "Application.Version get lcid=0",
    "Application.WindowState get lcid=0",
    "Application.Caption get",
    "Application.Caption put(VT_BSTR:\"\")",
    "Application.AlertBeforeOverwriting get lcid=0",
    "Application.AskToUpdateLinks get lcid=0",
    "Application.AutoPercentEntry get",
    "Application.CellDragAndDrop get lcid=0",
    "Application.CommandUnderlines get lcid=0",
    "Application.CopyObjectsWithCells get lcid=0",
    "Application.ColorButtons get",
    "Application.ConstrainNumeric get lcid=0",
    "Application.Cursor get lcid=0",
    "Application.CursorMovement get lcid=0",
    "Application.CursorMovement put(VT_I4:0) lcid=0",
    "Application.CutCopyMode get lcid=0",
    "Application.DataEntryMode get lcid=0",
    "Application.DefaultSaveFormat get",
    "Application.DefaultSaveFormat put(VT_I4:-4143)",
    "Application.DefaultSheetDirection get lcid=0",
    "Application.DefaultSheetDirection put(VT_I4:0) lcid=0",
    "Application.DisplayAlerts get lcid=0",
    "Application.DisplayCommentIndicator get",
    "Application.DisplayExcel4Menus get lcid=0",
    "Application.DisplayFormulaBar get lcid=0",
    "Application.DisplayFullScreen get lcid=0",
    "Application.DisplayInfoWindow get",
    "Application.DisplayNoteIndicator get",
    "Application.DisplayRecentFiles get",
    "Application.DisplayScrollBars get lcid=0",
    "Application.DisplayStatusBar get lcid=0",
    "Application.EditDirectlyInCell get lcid=0",
    "Application.EnableAnimations get lcid=0",
    "Application.EnableAutoComplete get",
    "Application.EnableCancelKey get lcid=0",
    "Application.EnableSound get",
    "Application.EnableEvents get",
    "Application.ExtendList get",
    "Application.FixedDecimal get lcid=0",
    "Application.FixedDecimalPlaces get lcid=0",
    "Application.IgnoreRemoteRequests get lcid=0",
    "Application.Interactive get lcid=0",
    "Application.LargeButtons get",
    "Application.MoveAfterReturn get lcid=0",
    "Application.MoveAfterReturnDirection get lcid=0",
    "Application.PivotTableSelection get",
    "Application.PromptForSummaryInfo get lcid=0",
    "Application.ReferenceStyle get lcid=0",
    "Application.ScreenUpdating get lcid=0",
    "Application.SheetsInNewWorkbook get lcid=0",
    "Application.SheetsInNewWorkbook put(VT_I4:3) lcid=0",
    "Application.ShowChartTipNames get",
    "Application.ShowChartTipValues get",
    "Application.ShowToolTips get",
    "Application.ShowWindowsInTaskbar get",
    "Application.Visible get lcid=0",
    "Application.Visible put(VT_BOOL:-1) lcid=0",
};

using ApplicationTest = ExcelDoubleTest;

TEST_F(ApplicationTest, ActivationWritesWhatDiffersInTheTablesOrder) {
  App->SetActive(true);
  EXPECT_TRUE(App->GetActive());
  // The whole journal is compared, so an extra, missing or moved call fails. A get with no put
  // after it means that the held value already equals Excel's. SheetsInNewWorkbook is held as 3
  // while the double has 1, so its get is followed by put(VT_I4:3).
  EXPECT_TRUE(JournalIs(Server().Journal(), FreshActivation));
  EXPECT_EQ(ExcelMajorVersion(), 16);
  EXPECT_EQ(Server().SinkCount(), 0u) << "no handler, no sink";
}

TEST_F(ApplicationTest, ActivationPassesTheLocaleToMembersThatTakeOne) {
  App->SetLocaleID(1031);
  App->SetActive(true);
  const auto& Entries = Server().Journal().Entries();
  ASSERT_FALSE(Entries.empty());
  EXPECT_EQ(Entries[0].Locale, 0) << "the version is read with locale 0";
  // Checks the locale both ways: a member that takes one must get 1031, and a member that takes
  // none must be called without it. The first entry is skipped because the version step passes 0
  // whatever LocaleID says.
  for (const TRowInfo& Row : PropertyRows())
    for (const auto& E : Entries)
      if (E.Member == Row.Member && &E != &Entries[0]) {
        EXPECT_EQ(E.Locale.has_value(), Row.Locale) << E.ToString();
        if (Row.Locale) {
          EXPECT_EQ(*E.Locale, 1031) << E.ToString();
        }
      }
}

TEST_F(ApplicationTest, TheHeldCaptionIsComparedWithExcelsAndConfiguredValuesAreWritten) {
  App->SetCaption(u"Microsoft Excel"); // what the double shows: nothing to write
  App->SetStandardFont(u"Arial");
  App->SetStandardFontSize(10.0);
  App->SetDefaultFilePath(u"C:\\Data");
  // The initial value 3 would be written, as FreshActivation shows. With 1 held on both sides the
  // row is read and nothing follows.
  App->SetSheetsInNewWorkbook(1); // what the double has
  App->SetActive(true);
  const Lines J = Journal();
  // Matches a whole journal line, so the value type and the locale suffix must be spelled exactly
  // as the double writes them.
  auto Has = [&](const std::string& L) { return std::find(J.begin(), J.end(), L) != J.end(); };
  EXPECT_TRUE(Has("Application.Caption get"));
  EXPECT_FALSE(Has("Application.Caption put(VT_BSTR:\"Microsoft Excel\")"));
  EXPECT_TRUE(Has("Application.StandardFont put(VT_BSTR:\"Arial\") lcid=0"));
  EXPECT_TRUE(Has("Application.StandardFontSize put(VT_R8:10) lcid=0"));
  EXPECT_TRUE(Has(R"(Application.DefaultFilePath put(VT_BSTR:"C:\\Data") lcid=0)")); // backslashes escaped
  EXPECT_FALSE(Has("Application.StandardFont get lcid=0")) << "non-empty strings are written without a read";
  EXPECT_FALSE(Has("Application.SheetsInNewWorkbook put(VT_I4:1) lcid=0"));
  EXPECT_EQ(Server().Property("Application", "StandardFont"), OleVariant(u"Arial"));
}

TEST_F(ApplicationTest, GeometryStaysHeldOutsideTheNormalWindowState) {
  constexpr TOleEnum xlMaximized = static_cast<TOleEnum>(-4137);
  App->SetWindowState(xlMaximized);
  App->SetApplicationLeft(100.0);
  App->SetApplicationWidth(640.0);
  App->SetActive(true);
  const Lines J = Journal();
  // Exactly one put, from the WindowState row itself. The journal uses Excel's member names, so
  // the loops below look for Left and Width, not ApplicationLeft and ApplicationWidth.
  EXPECT_EQ(std::count(J.begin(), J.end(), "Application.WindowState put(VT_I4:-4137) lcid=0"), 1);
  for (const std::string& L : J)
    EXPECT_EQ(L.find("Application.Left put"), std::string::npos) << L;
  for (const std::string& L : J)
    EXPECT_EQ(L.find("Application.Width put"), std::string::npos) << L;
  // WindowState is applied first, so each geometry row reads it before deciding.
  EXPECT_GE(std::count(J.begin(), J.end(), "Application.WindowState get lcid=0"), 3);
  // In writing mode the getter answers from the held value instead of asking Excel, which lets the
  // test see that the 100.0 was kept although it was not applied.
  App->SetWriting(true);
  EXPECT_EQ(App->GetApplicationLeft(), 100.0);
  App->SetWriting(false);
  // Back in the normal state a new assignment reaches Excel.
  App->SetWindowState(static_cast<TOleEnum>(-4143));
  Server().Journal().Clear();
  // The geometry setter asks Excel for the window state on each assignment and does not rely on
  // the state held by the component, hence the get in front of the put.
  App->SetApplicationWidth(700.0);
  EXPECT_TRUE(JournalIs(Server().Journal(),
                        {"Application.WindowState get lcid=0", "Application.Width put(VT_R8:700) lcid=0"}));
}

TEST_F(ApplicationTest, TheFourNotAppliedValuesReachExcelOnlyWhenSetWhileActive) {
  App->SetActivePrinter(u"Laser");
  App->SetRollZoom(WordTrue);
  App->SetUserControl(WordTrue);
  App->SetUserName(u"Ada");
  App->SetActive(true);
  // The space after the member name ends the match there, so a longer member with the same
  // beginning is not mistaken for it. Neither a get nor a put of these four may appear.
  for (const std::string& L : Journal())
    for (const char* M : {"ActivePrinter", "RollZoom", "UserControl", "UserName"})
      EXPECT_EQ(L.find(std::string("Application.") + M + " "), std::string::npos) << L;
  Server().Journal().Clear();
  // The same text as the held one still goes to Excel, and without a read first: the setter does
  // not compare.
  App->SetUserName(u"Ada");
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Application.UserName put(VT_BSTR:\"Ada\") lcid=0"}));
}

TEST_F(ApplicationTest, TheVersionStepReadsTheMajorVersionFromTheText) {
  struct Case {
    const char16_t* Text;
    std::int32_t Major;
  };
  // (Texts that give no version, "8.0" and "", leave the value as it was: the Excel 8 suite shows them;
  // here, after a newer Excel, an Excel 8 would be sent the Excel 9 members.)
  const Case Cases[] = {{u"9.0", 9}, {u"11.0", 11}, {u"15.0", 15}, {u"10.0", 10}, {u"16.0", 16}};
  // The order goes down as well as up, from 15 to 10 for instance, so the version must be replaced
  // on each activation and not merely raised. The registered text applies to the Excel created
  // next, which is why each case activates and closes again.
  for (const Case& C : Cases) {
    Registration().SetVersion(C.Text);
    App->SetActive(true);
    EXPECT_EQ(ExcelMajorVersion(), C.Major) << WideToString(C.Text);
    App->SetActive(false);
    EXPECT_EQ(ExcelMajorVersion(), C.Major) << "closing keeps the version";
  }
}

// ---- The families while active ----------------------------------------------------------------

// The journal line of one access: "Application.<Member> get" / "put(<value>)" and the locale.
std::string Access(const TRowInfo& Row, const char* Kind, const std::string& Value = "") {
  // Builds the text that JournalIs compares. For a member Height that takes a locale, "put" with
  // "VT_R8:124" gives "Application.Height put(VT_R8:124) lcid=0"; an empty Value leaves the
  // parentheses out, as a get needs. The suffix is fixed at 0, so this fits only tests that leave
  // LocaleID alone.
  std::string L = "Application." + Row.Member + " " + Kind;
  if (!Value.empty()) L += "(" + Value + ")";
  if (Row.Locale) L += " lcid=0";
  return L;
}

std::string VariantText(const TPropValue& V) {
  // Renders a property value as the journal shows it once it has become a variant. Unsigned values
  // travel as signed VT_I4: 4294963153 turns into VT_I4:-4143.
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        // Booleans go through FromBool so that they come out as VT_BOOL, with true shown as -1,
        // and not as a number.
        if constexpr (std::is_same_v<T, WordBool>)
          return OleVariant::FromBool(x).DebugString();
        else if constexpr (std::is_same_v<T, std::uint32_t>)
          return OleVariant(static_cast<std::int32_t>(x)).DebugString();
        else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, double> ||
                           std::is_same_v<T, WideString>)
          return OleVariant(x).DebugString();
        else
          return "?";
      },
      V);
}

TEST_F(ApplicationTest, HeldRowsReadAndWriteExcelWhileActive) {
  // Activate() also leaves the journal empty, unlike App->SetActive(true), so the exact
  // comparisons that follow see only the calls made by the test.
  Activate();
  for (const TRowInfo& Row : RowsOf({"H", "H9"})) {
    SCOPED_TRACE(Row.Name);
    const TPropInfo& P = Property(Row.Name);
    const TPropValue Live = P.GetValue(*App);
    // The new value is derived from what Excel holds now, not from the row's initial value, so the
    // put and the read after it cannot be confused with the old state.
    const TPropValue NewValue = Changed(Row, Live);
    P.SetValue(*App, NewValue);
    EXPECT_EQ(P.GetValue(*App), NewValue) << "read back from Excel";
    EXPECT_TRUE(JournalIs(Server().Journal(), {Access(Row, "get"), Access(Row, "put", VariantText(NewValue)),
                                               Access(Row, "get")}));
    // Reading from Excel cannot tell whether the setter also updated the held value, which is what
    // a form file gets. Writing mode shows that side, and adds nothing to the journal.
    App->SetWriting(true);
    EXPECT_EQ(P.GetValue(*App), NewValue) << "the setter stored the held value";
    App->SetWriting(false);
    Server().Journal().Clear();
  }
}

TEST_F(ApplicationTest, ASetterWritesEvenWhenTheValueEqualsExcels) {
  Activate();
  // Activation skips a value that Excel already has, but an assignment is passed on regardless.
  // The get in the journal comes from the argument, not from the setter.
  App->SetDisplayAlerts(App->GetDisplayAlerts());
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Application.DisplayAlerts get lcid=0",
                                             "Application.DisplayAlerts put(VT_BOOL:-1) lcid=0"}));
}

TEST_F(ApplicationTest, GeometryRowsWriteOnlyInTheNormalWindowState) {
  Activate();
  for (const TRowInfo& Row : RowsOf({"HG"})) {
    SCOPED_TRACE(Row.Name);
    const TPropInfo& P = Property(Row.Name);
    // Changes the double directly, which leaves no journal line. The single get expected below is
    // therefore the setter's own look at the window state, after which it stops without a put.
    Server().SetProperty("Application", "WindowState", OleVariant(std::int32_t{-4137}));
    P.SetValue(*App, TPropValue(123.0));
    EXPECT_TRUE(JournalIs(Server().Journal(), {"Application.WindowState get lcid=0"}));
    Server().SetProperty("Application", "WindowState", OleVariant(std::int32_t{-4143}));
    Server().Journal().Clear();
    P.SetValue(*App, TPropValue(124.0));
    EXPECT_TRUE(JournalIs(Server().Journal(),
                          {"Application.WindowState get lcid=0", Access(Row, "put", "VT_R8:124")}));
    Server().Journal().Clear();
  }
}

TEST_F(ApplicationTest, LiveRowsReadExcelAndOnlyWritableOnesWrite) {
  Activate();
  for (const TRowInfo& Row : RowsOf({"R", "R9", "W"})) {
    SCOPED_TRACE(Row.Name);
    const TPropInfo& P = Property(Row.Name);
    const TPropValue Live = P.GetValue(*App);
    // The live value must have the same variant alternative as the value given while inactive, so
    // that a row does not change type when Excel starts.
    EXPECT_EQ(Live.index(), Row.Initial.index());
    const TPropValue NewValue = Changed(Row, Live);
    // Rows of R and R9 accept the assignment without raising and make no call; only a W row adds a
    // put. The read at the end of the loop then gives the new value for W and the unchanged live
    // one for the others.
    P.SetValue(*App, NewValue);
    Lines Expected = {Access(Row, "get")};
    if (Row.Family == "W") Expected.push_back(Access(Row, "put", VariantText(NewValue)));
    EXPECT_TRUE(JournalIs(Server().Journal(), Expected));
    EXPECT_EQ(P.GetValue(*App), Row.Family == "W" ? NewValue : Live);
    Server().Journal().Clear();
  }
}

TEST_F(ApplicationTest, WhileAFormFileIsWrittenNothingReachesExcel) {
  App->SetVisible(WordTrue);
  Activate();
  Server().SetProperty("Application", "Visible", OleVariant::FromBool(WordFalse)); // hidden by other means
  App->SetWriting(true);
  for (const TRowInfo& Row : PropertyRows()) {
    const TPropValue V = Property(Row.Name).GetValue(*App);
    // Held rows are left out because they answer with what was set, which need not be the initial
    // value. Visible stands for them below: held as true while Excel says false.
    if (Row.Family != "H" && Row.Family != "H9" && Row.Family != "HG") {
      EXPECT_EQ(V, Row.Initial) << Row.Name;
    }
  }
  EXPECT_EQ(App->GetVisible(), WordTrue);
  App->SetWriting(false);
  // An empty journal shows that no getter asked Excel, not merely that the values came out right.
  EXPECT_TRUE(Server().Journal().Empty());
  // And the real writer: Visible (true, the default) is left out although Excel's window is hidden.
  const std::string Text = ComponentToText(Form.get());
  EXPECT_EQ(Text.find("Visible"), std::string::npos);
  EXPECT_TRUE(Server().Journal().Empty()) << Server().Journal().Diff({});
}

TEST_F(ApplicationTest, AFailedLiveWriteKeepsTheHeldValue) {
  App->SetDisplayStatusBar(WordTrue);
  Activate();
  Server().FailOnce("Application", "DisplayStatusBar", E_FAIL, "The status bar is busy");
  try {
    App->SetDisplayStatusBar(WordFalse);
    FAIL() << "no exception";
  } catch (const EOleException& E) {
    EXPECT_EQ(E.Message(), "The status bar is busy");
    EXPECT_EQ(E.ErrorCode(), E_FAIL);
  }
  // The exception must come before the held value is replaced. Otherwise a form file would record
  // WordFalse, a setting Excel refused. Writing mode is needed to see the held value at all, since
  // a normal read would go to Excel.
  App->SetWriting(true);
  EXPECT_EQ(App->GetDisplayStatusBar(), WordTrue);
  App->SetWriting(false);
}

// ---- Deactivation -------------------------------------------------------------------------------

TEST_F(ApplicationTest, ClosingWithoutQuitOnCloseCallsNothingOnExcel) {
  // A handler has to be assigned for a sink to be connected, as
  // ActivationWritesWhatDiffersInTheTablesOrder shows with a count of 0. Without it the checks on
  // SinkCount and the connection would prove nothing.
  App->SetSheetChange([](IDispatch*, Excel::ExcelRange*, HRESULT&) {});
  Activate();
  EXPECT_EQ(Server().SinkCount(), 1u);
  App->SetActive(false);
  EXPECT_FALSE(App->GetActive());
  EXPECT_TRUE(Server().Journal().Empty()) << Server().Journal().Diff({});
  EXPECT_EQ(Server().SinkCount(), 0u);
  EXPECT_FALSE(Server().HasQuit());
  EXPECT_EQ(App->GetConnection(), 0u);
}

TEST_F(ApplicationTest, QuitOnCloseQuitsBeforeTheSinkIsDisconnected) {
  App->SetQuitOnClose(true);
  Lines Seen;
  App->SetWorkbookBeforeClose(
      [&](Excel::_Workbook* Wb, WordBool&, HRESULT&) { Seen.push_back(Wb ? "Wb" : "null"); });
  Activate();
  // Quitting needs an open workbook, or WorkbookBeforeClose would not be raised and Seen would
  // stay empty whichever order was used.
  Server().NewWorkbook();
  Server().Journal().Clear();
  App->Close();
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Application.Quit method"}));
  EXPECT_EQ(Seen, Lines{"Wb"}) << "Excel's events while quitting still reach the handlers";
  EXPECT_TRUE(Server().HasQuit());
  EXPECT_FALSE(App->GetActive());
}

TEST_F(ApplicationTest, AFailingQuitStillDisconnectsAndReleasesExcel) {
  App->SetQuitOnClose(true);
  App->SetSheetActivate([](IDispatch*, HRESULT&) {});
  Activate();
  Server().FailOnce("Application", "Quit", RPC_E_DISCONNECTED);
  try {
    App->Close();
    FAIL() << "no exception";
  } catch (const EOleSysError& E) {
    // The error from Quit reaches the caller after the cleanup, which the checks below show was
    // still carried out.
    EXPECT_EQ(E.ErrorCode(), RPC_E_DISCONNECTED);
  }
  EXPECT_FALSE(App->GetActive());
  EXPECT_FALSE(Server().HasQuit());
  // The Excel that refused to quit keeps no sink that could call the component later.
  EXPECT_EQ(Server().SinkCount(), 0u);
  EXPECT_EQ(App->GetConnection(), 0u);
  // Raises events on the Excel that stayed alive, to exercise it after the component let go. The
  // test then quits it, because the component's own attempt failed.
  Server().NewWorkbook();
  Server().ActivateSheet("Book1", "Sheet2");
  Server().Quit();
}

TEST_F(ApplicationTest, AnExcelThatHasGoneAwayIsStillReleasedAndTheNextOneGetsASink) {
  App->SetSheetActivate([](IDispatch*, HRESULT&) {});
  App->SetActive(true);
  const std::uint32_t Cookie = App->GetConnection();
  ASSERT_NE(Cookie, 0u);
  EXPECT_FALSE(Server().Quit()); // the user closes Excel: from now on every call fails
  App->SetActive(false);         // the disconnection fails quietly; Excel is released all the same
  EXPECT_FALSE(App->GetActive());
  EXPECT_EQ(App->GetConnection(), 0u) << "the dead Excel's cookie is not kept";
  // A second activation creates another Excel, and Server() now means that one. The cookie had to
  // be zeroed first: it belonged to a connection on the old object.
  App->SetActive(true);
  EXPECT_NE(App->GetConnection(), 0u);
  EXPECT_EQ(Server().SinkCount(), 1u) << "a new sink on the new Excel";
}

TEST_F(ApplicationTest, ASinkLeftOnALiveExcelCallsNothingOnceItsComponentIsGone) {
  int Calls = 0;
  App->SetSheetActivate([&](IDispatch*, HRESULT&) { ++Calls; });
  Activate();
  xl::ExcelServer& S = Server();
  S.NewWorkbook();
  // Without this extra reference, releasing the component's interface could end the double, and
  // there would be no live Excel left to raise events through the stranded sink.
  ComPtr<Excel::_Application> StillRunning = S.Application(); // another client keeps this Excel alive
  S.FailOnce("Application", "FindConnectionPoint", E_FAIL);
  App->SetActive(false); // the disconnection fails quietly: this Excel keeps the sink
  EXPECT_FALSE(App->GetActive());
  ASSERT_EQ(S.SinkCount(), 1u);
  S.ActivateSheet("Book1", "Sheet2");
  // The component is already inactive here, yet the event still arrives: delivery hangs on the
  // component being alive, not on its being active.
  EXPECT_EQ(Calls, 1) << "while the component lives, the sink still delivers";
  Form.reset(); // the component and its handler go; the sink stays with Excel
  // The form owned the component, so the fixture's pointer is cleared along with it. Calls is a
  // local of the test and outlives the handler, so it can still be read.
  App = nullptr;
  S.ActivateSheet("Book1", "Sheet3");
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(S.SinkCount(), 1u);
  S.Quit();
  StillRunning = nullptr;
}

TEST_F(ApplicationTest, AFailingReleaseDuringDestructionGoesToTheHook) {
  App->SetQuitOnClose(true);
  Activate();
  Server().FailOnce("Application", "Quit", E_FAIL, "Excel is busy");
  Form.reset();
  // An exception must not leave a destructor, so the failed Quit is reported to the hook here,
  // where Close() in AFailingQuitStillDisconnectsAndReleasesExcel throws it to the caller.
  EXPECT_EQ(Hooked, Lines{"Excel is busy"});
  Server().Quit();
}

// ---- Failures during activation ---------------------------------------------------------------

TEST_F(ApplicationTest, EveryFailureOfActivationLeavesTheComponentInactive) {
  struct Case {
    const char* Member;
    xl::CallKind Kind;
  };
  // The failures fall at the version read, the first row, two puts on the way, and the read and
  // write of Visible, which is the last row. Each pair must occur in FreshActivation: a fault on a
  // call that activation does not make would not fire, and the case would report "no exception".
  const Case Cases[] = {
      {"Version", xl::CallKind::Get}, {"WindowState", xl::CallKind::Get},
      {"Caption", xl::CallKind::Put}, {"CursorMovement", xl::CallKind::Put},
      {"Visible", xl::CallKind::Get}, {"Visible", xl::CallKind::Put},
  };
  App->SetSheetChange([](IDispatch*, Excel::ExcelRange*, HRESULT&) {});
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Member);
    // The fault has to be in place before activation makes its first call, and each attempt
    // creates a new Excel, so it is planned on creation. Adding the double to Servers keeps it
    // reachable through Server() and Journal() after the component has released it.
    Registration().Options().OnCreate = [&](xl::ExcelServer& S) {
      Servers.push_back(S.shared_from_this());
      S.PlanFault({"Application", C.Member, C.Kind, DISP_E_EXCEPTION, std::string("No ") + C.Member});
    };
    try {
      App->SetActive(true);
      ADD_FAILURE() << "no exception";
    } catch (const EOleException& E) {
      EXPECT_EQ(E.Message(), std::string("No ") + C.Member);
    }
    EXPECT_FALSE(App->GetActive());
    EXPECT_EQ(App->GetConnection(), 0u);
    const Lines J = Journal();
    EXPECT_EQ(std::count_if(J.begin(), J.end(),
                            [](const std::string& L) { return L.find("Quit") != std::string::npos; }),
              0)
        << "Excel is not told to quit";
    // No object may stay referenced: an interface left behind by the failed activation would keep
    // an Excel running that nobody controls.
    EXPECT_EQ(Server().ObjectCount(), 0u) << Server().LeftOvers();
    EXPECT_EQ(Server().SinkCount(), 0u);
  }
}

TEST_F(ApplicationTest, SettingsWrittenBeforeAFailureStayWritten) {
  Registration().Options().OnCreate = [&](xl::ExcelServer& S) {
    Servers.push_back(S.shared_from_this());
    S.FailOnce("Application", "Visible", E_FAIL, "", 1);
  };
  EXPECT_THROW(App->SetActive(true), EOleSysError);
  // SheetsInNewWorkbook comes before Visible in the activation order, so it was already changed
  // from 1 to 3 when the failure came. Activation does not roll such settings back.
  EXPECT_EQ(Server().Property("Application", "SheetsInNewWorkbook"), OleVariant(std::int32_t{3}));
}

TEST_F(ApplicationTest, ExcelThatCannotBeCreatedRaisesTheRuntimesError) {
  Registration().Revoke();
  try {
    App->SetActive(true);
    FAIL() << "no exception";
  } catch (const EOleSysError& E) {
    EXPECT_EQ(E.ErrorCode(), REGDB_E_CLASSNOTREG);
  }
  EXPECT_FALSE(App->GetActive());
}

// ---- Methods and collections --------------------------------------------------------------------

TEST_F(ApplicationTest, MethodsForwardTheirArgumentsAndTheLocale) {
  // A value other than the default 0 shows that the locale really comes from the component.
  // CalculateFull has no lcid in the journal because that member takes none.
  App->SetLocaleID(7);
  Activate();
  App->Calculate();
  App->CalculateFull();
  App->ActivateMicrosoftApp(3);
  App->OnKey(u"{F1}", EmptyParam);
  EXPECT_TRUE(JournalIs(Server().Journal(),
                        {"Application.Calculate method lcid=7", "Application.CalculateFull method",
                         "Application.ActivateMicrosoftApp method(VT_I4:3) lcid=7",
                         "Application.OnKey method(VT_BSTR:\"{F1}\", EmptyParam) lcid=7"}));
}

TEST_F(ApplicationTest, RunPassesAllItsArgumentsAndOnlyRun2TheLocale) {
  Activate();
  // Run takes a macro and 30 further arguments as separate parameters, 31 in all. Those not needed
  // are passed as EmptyParam, and they must reach Excel too and not be cut off.
  std::vector<OleVariant> Args(31, EmptyParam);
  Args[0] = OleVariant(u"Macro1");
  Args[1] = OleVariant(std::int32_t{5});
  const auto& A = Args;
  App->Run(A[0], A[1], A[2], A[3], A[4], A[5], A[6], A[7], A[8], A[9], A[10], A[11], A[12], A[13], A[14],
           A[15], A[16], A[17], A[18], A[19], A[20], A[21], A[22], A[23], A[24], A[25], A[26], A[27], A[28],
           A[29], A[30]);
  App->_Run2(A[0], A[1], A[2], A[3], A[4], A[5], A[6], A[7], A[8], A[9], A[10], A[11], A[12], A[13], A[14],
             A[15], A[16], A[17], A[18], A[19], A[20], A[21], A[22], A[23], A[24], A[25], A[26], A[27], A[28],
             A[29], A[30]);
  const auto& E = Server().Journal().Entries();
  ASSERT_EQ(E.size(), 2u);
  EXPECT_EQ(E[0].Member, "Run");
  // The count together with the first, second and last argument shows that nothing was dropped and
  // that the leading ones kept their places.
  EXPECT_EQ(E[0].ArgTexts().size(), 31u);
  EXPECT_EQ(E[0].ArgTexts()[0], "VT_BSTR:\"Macro1\"");
  EXPECT_EQ(E[0].ArgTexts()[1], "VT_I4:5");
  EXPECT_EQ(E[0].ArgTexts()[30], "EmptyParam");
  EXPECT_FALSE(E[0].Locale.has_value());
  EXPECT_EQ(E[1].Member, "_Run2");
  EXPECT_EQ(E[1].ArgTexts().size(), 31u);
  EXPECT_EQ(E[1].Locale, 0);
}

// The Excel member a method row calls.
std::string MemberOf(std::string_view Method) {
  for (const components::TMethodRow& Row : TExcelApplication::MethodRows())
    if (Row.Name == Method) return std::string(Row.Member);
  // An unknown method gives an empty name, which matches no journaled member, so
  // EveryMethodReachesItsMemberOnce fails on it.
  return {};
}

TEST_F(ApplicationTest, EveryMethodReachesItsMemberOnce) {
  Activate();
  Lines Called;
#define XL_TEST_ARG_(T, A) , TArgOf<T>()
#define XL_TEST_ARG(x) OC_PP_JOIN(XL_TEST_ARG_IF_, OC_PP_IS_PAIR(x))(x)
#define XL_TEST_ARG_IF_0(x)
#define XL_TEST_ARG_IF_1(pair) XL_TEST_ARG_ pair
// Quit is left out because it would end the double, and the calls after it would fail. The
// arguments are placeholders that a member may reject, so EOleSysError is swallowed: what matters
// is that the call arrived, and the journal records that.
#define OC_METHOD(Result, Name, ...)                                                         \
  if (std::string(#Name) != "Quit") {                                                                        \
    try {                                                                                                    \
      (void)App->Name(OC_PP_LIST(OC_PP_FOR_EACH(XL_TEST_ARG, __VA_ARGS__)));                               \
    } catch (const EOleSysError&) {                                                                          \
    }                                                                                                        \
    Called.push_back(MemberOf(#Name));                                                                       \
  }
#define OC_COLLECTION(Accessor, Interface, Member)                                                           \
  EXPECT_TRUE(App->Accessor()) << #Accessor;                                                                 \
  Called.push_back(#Member);
#include "officecomp/excel/ExcelApplicationMethods.def"
#undef XL_TEST_ARG
#undef XL_TEST_ARG_
  const auto& E = Server().Journal().Entries();
  // Equal sizes and equal names in order mean one Excel call for each method, with no extra reads
  // in between.
  ASSERT_EQ(E.size(), Called.size()) << Server().Journal().Diff({});
  for (std::size_t i = 0; i < E.size(); ++i)
    EXPECT_EQ(E[i].Member, Called[i]);
}

// ---- Form files ---------------------------------------------------------------------------------

TEST_F(ApplicationTest, AStoredActiveStartsExcelInLoadedWithTheHeldValuesRead) {
  RegisterExcelClasses();
  RegisterClass(TExcelForm::ClassInfo());
  App->SetCaption(u"Report");
  App->SetSheetsInNewWorkbook(1);
  App->SetSheetChange(MethodOf<&TExcelForm::AppSheetChange>(Form.get()));
  // The text must be written while the component is active, since that is what puts "Active =
  // True" into it. The component is closed before the read, so the Excel seen afterwards was
  // started by the copy.
  App->Open();
  const std::string Text = ComponentToText(Form.get());
  App->Close();
  EXPECT_NE(Text.find("Active = True"), std::string::npos);

  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* Copy = dynamic_cast<TExcelApplication*>(Read->FindComponent("App"));
  ASSERT_NE(Copy, nullptr);
  ASSERT_TRUE(Copy->GetActive());
  const Lines J = Journal();
  EXPECT_NE(std::find(J.begin(), J.end(), "Application.Caption put(VT_BSTR:\"Report\")"), J.end());
  // Active stands first in the file, ahead of the other properties. Had Excel been started as soon
  // as it was read, SheetsInNewWorkbook would still have held its initial 3 and been written. With
  // the 1 from the file in place, nothing differs.
  EXPECT_EQ(std::find(J.begin(), J.end(), "Application.SheetsInNewWorkbook put(VT_I4:3) lcid=0"), J.end());
  EXPECT_EQ(Server().SinkCount(), 1u) << "the handler read from the file connects the sink";
  const std::string Book = Server().NewWorkbook();
  Server().EditCell(Book, "Sheet1", "A1", OleVariant(std::int32_t{1}));
  // Counted on the form that was read, so the handler must have been bound to that form and
  // reached through the sink by a real event from the double.
  EXPECT_EQ(static_cast<TExcelForm*>(Read.get())->Changes, 1);
}

} // namespace
} // namespace officecomp::excel::test
