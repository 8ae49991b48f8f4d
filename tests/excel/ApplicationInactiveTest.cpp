// The application component without Excel: each property family's contract over every row of that
// family, the published order and what reaches a form file, the round trip of held values and
// handlers, methods refused while inactive, and activation from a form file when Excel cannot start.
#include "ExcelTestSupport.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/excel/ExcelClasses.h"
#include "officecomp/framework/Application.h"
#include "officecomp/framework/Filer.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace officecomp::excel::test {
namespace {

class ApplicationInactiveTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // A form file names its classes as text, such as "object Form1: TExcelForm", so the reading
    // tests need both the form class and the component classes registered first. Once for the
    // suite is enough.
    RegisterExcelClasses();
    RegisterClass(TExcelForm::ClassInfo());
  }
};

TEST_F(ApplicationInactiveTest, HeldFamiliesAndFieldsKeepWhatIsSet) {
  TExcelApplication App(nullptr);
  // One component serves the whole loop, so a setter that spilled into another row's storage would
  // show up here as a wrong initial value for a later row.
  for (const TRowInfo& Row : RowsOf({"H", "H9", "HG", "F"})) {
    SCOPED_TRACE(Row.Name);
    const TPropInfo& P = Property(Row.Name);
    EXPECT_EQ(P.GetValue(App), Row.Initial) << Show(P.GetValue(App));
    const TPropValue Changed = Different(Row.Initial);
    P.SetValue(App, Changed);
    EXPECT_EQ(P.GetValue(App), Changed);
  }
}

TEST_F(ApplicationInactiveTest, LiveFamiliesGiveTheirFixedValueAndHoldNothing) {
  TExcelApplication App(nullptr);
  for (const TRowInfo& Row : RowsOf({"R", "R9", "W"})) {
    SCOPED_TRACE(Row.Name);
    const TPropInfo& P = Property(Row.Name);
    EXPECT_EQ(P.GetValue(App), Row.Initial);
    P.SetValue(App, Different(Row.Initial)); // accepted, and lost
    EXPECT_EQ(P.GetValue(App), Row.Initial);
    // A row that is not stored stays out of the form file, even straight after an assignment.
    // AFormFileHoldsHeldValuesInPublishedOrderAndNothingLive checks the same from the written
    // text.
    EXPECT_FALSE(P.IsStored(App));
  }
}

TEST_F(ApplicationInactiveTest, TheFixedValuesTheTablesPublish) {
  TExcelApplication App(nullptr);
  EXPECT_EQ(App.GetVersion(), u"");
  EXPECT_EQ(App.GetPath(), u"");
  EXPECT_EQ(App.GetMaxIterations(), 100);
  EXPECT_EQ(App.GetMaxChange(), 0.001);
  EXPECT_EQ(App.GetCalculation(), static_cast<TOleEnum>(-4105));
  EXPECT_EQ(App.GetTransitionMenuKey(), u"/");
  EXPECT_EQ(App.GetCreator(), 1480803660u);
  EXPECT_EQ(App.GetCalculateBeforeSave(), WordTrue);
  EXPECT_EQ(App.GetWindowState(), static_cast<TOleEnum>(-4143));
  EXPECT_EQ(App.GetSheetsInNewWorkbook(), 3);
  EXPECT_FALSE(App.GetQuitOnClose());
  EXPECT_EQ(App.GetLocaleID(), 0);
  // Without Excel, a held property keeps what was set: no exception is raised and the value comes
  // back.
  App.SetDisplayAlerts(WordFalse);
  EXPECT_EQ(App.GetDisplayAlerts(), WordFalse);
}

TEST_F(ApplicationInactiveTest, PublishedOrderIsTheBaseThenEveryRowThenTheEvents) {
  std::vector<std::string> Names;
  for (const TPropInfo* P : TExcelApplication::ClassInfo().AllProperties())
    Names.emplace_back(P->Name);
  std::vector<std::string> Expected = {"Name", "Tag", "About", "Active"};
  for (const TRowInfo& Row : PropertyRows())
    Expected.push_back(Row.Name);
  // The events are not among PropertyRows(), so their names and order are spelled out here. Adding
  // or moving an event in the class means changing this list too.
  for (const char* E : {"NewWorkbook",
                        "SheetSelectionChange",
                        "SheetBeforeDoubleClick",
                        "SheetBeforeRightClick",
                        "SheetActivate",
                        "SheetDeactivate",
                        "SheetCalculate",
                        "SheetChange",
                        "WorkbookOpen",
                        "WorkbookActivate",
                        "WorkbookDeactivate",
                        "WorkbookBeforeClose",
                        "WorkbookBeforeSave",
                        "WorkbookBeforePrint",
                        "WorkbookNewSheet",
                        "WorkbookAddinInstall",
                        "WorkbookAddinUninstall",
                        "WindowResize",
                        "WindowActivate",
                        "WindowDeactivate",
                        "SheetFollowHyperlink"})
    Expected.push_back(E);
  EXPECT_EQ(Names, Expected);
  // Expected is built from PropertyRows(), so the comparison above would still pass if a row
  // vanished from the class and from that list together. The fixed counts catch that.
  EXPECT_EQ(PropertyRows().size(), 99u);
  EXPECT_EQ(RowsOf({"H", "H9", "HG"}).size(), 62u);
}

// The property names a form file holds for App, in order.
std::vector<std::string> WrittenNames(TComponent& Form) {
  // Relies on the writer's indentation: "  object App:" opens the block, its properties are
  // indented by four spaces, and "  end" with two closes it. For "    Active = True" the next
  // space after column 4 is at 10, so substr(4, 6) gives "Active". The component must be named App
  // and sit directly in the form, and each property must take one line.
  std::istringstream In(ComponentToText(&Form));
  std::vector<std::string> Names;
  std::string Line;
  bool InApp = false;
  while (std::getline(In, Line)) {
    if (Line.find("object App:") != std::string::npos)
      InApp = true;
    else if (InApp && Line.find("  end") == 0)
      InApp = false;
    else if (InApp)
      Names.push_back(Line.substr(4, Line.find(' ', 4) - 4));
  }
  return Names;
}

TEST_F(ApplicationInactiveTest, AFormFileHoldsHeldValuesInPublishedOrderAndNothingLive) {
  TExcelForm Form(nullptr);
  Form.SetName("Form1");
  // The form is the owner, so the test does not delete App itself.
  auto* App = new TExcelApplication(&Form);
  App->SetName("App");
  // Fresh: Active (always stored) and the rows without a default (strings and doubles).
  EXPECT_EQ(WrittenNames(Form),
            (std::vector<std::string>{"Active", "ActivePrinter", "AltStartupPath", "ApplicationHeight",
                                      "ApplicationLeft", "ApplicationTop", "ApplicationWidth", "Caption",
                                      "DefaultFilePath", "StandardFont", "StandardFontSize", "UserName"}));
  // Every held value and field changed: all of them, in published order; still nothing live.
  std::vector<std::string> Expected = {"Active"};
  for (const TRowInfo& Row : PropertyRows()) {
    const TPropInfo& P = Property(Row.Name);
    if (Row.Family == "R" || Row.Family == "R9" || Row.Family == "W") {
      // Live rows are assigned as well, so their absence from the text shows that even a fresh
      // assignment does not get them written.
      P.SetValue(*App, Different(Row.Initial));
      continue;
    }
    P.SetValue(*App, Different(Row.Initial));
    Expected.push_back(Row.Name);
  }
  EXPECT_EQ(WrittenNames(Form), Expected);
}

TEST_F(ApplicationInactiveTest, HeldValuesAndHandlersComeBackFromTheFormFile) {
  TExcelForm Form(nullptr);
  Form.SetName("Form1");
  auto* App = new TExcelApplication(&Form);
  App->SetName("App");
  for (const TRowInfo& Row : RowsOf({"H", "H9", "HG", "F"}))
    Property(Row.Name).SetValue(*App, Different(Row.Initial));
  // The handlers must be methods of the form, because the text refers to them by method name; a
  // lambda would have no name to write.
  App->SetSheetChange(MethodOf<&TExcelForm::AppSheetChange>(&Form));
  App->SetWorkbookBeforeClose(MethodOf<&TExcelForm::AppWorkbookBeforeClose>(&Form));
  const std::string Text = ComponentToText(&Form);
  EXPECT_NE(Text.find("SheetChange = AppSheetChange"), std::string::npos);
  EXPECT_NE(Text.find("WorkbookBeforeClose = AppWorkbookBeforeClose"), std::string::npos);

  // With no root passed in, the reader builds a new form and the caller owns it. Copy belongs to
  // that form, so it must not be used after Read is gone.
  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* Copy = dynamic_cast<TExcelApplication*>(Read->FindComponent("App"));
  ASSERT_NE(Copy, nullptr);
  for (const TRowInfo& Row : RowsOf({"H", "H9", "HG", "F"}))
    EXPECT_EQ(Property(Row.Name).GetValue(*Copy), Different(Row.Initial)) << Row.Name;
  auto* CopyForm = static_cast<TExcelForm*>(Read.get());
  ASSERT_TRUE(Copy->GetSheetChange().Assigned());
  HRESULT Rv = S_OK;
  WordBool Cancel = WordFalse;
  // No Excel is there to raise the events, so the handlers are called by hand with null objects.
  // The counters are read from CopyForm: the names in the file must have been bound to the new
  // form, not to the one that was written.
  Copy->GetSheetChange()(nullptr, nullptr, Rv);
  Copy->GetWorkbookBeforeClose()(nullptr, Cancel, Rv);
  EXPECT_EQ(CopyForm->Changes, 1);
  EXPECT_EQ(CopyForm->Closes, 1);
  // Cancel is passed by reference and started as WordFalse, so this also shows that the handler's
  // answer gets back to the caller.
  EXPECT_EQ(Cancel, WordTrue);
  EXPECT_FALSE(Copy->GetNewWorkbook().Assigned());
  // Writing the copy again must give the same text, which covers whatever the checks above do not
  // look at one by one, such as the order of properties.
  EXPECT_EQ(ComponentToText(Read.get()), Text);
}

TEST_F(ApplicationInactiveTest, MethodsAndCollectionsRefuseAnInactiveComponent) {
  TExcelApplication App(nullptr);
  App.SetName("XL");
  const std::string Message = "Cannot perform this operation on an inactive XL component";
  int Checked = 0;
  // Runs one call that must raise EExcelError with the message naming the component, here XL. An
  // exception of another type is not caught and fails the whole test. Checked counts the attempts,
  // so that the total can be compared at the end.
  auto Expect = [&](const char* What, auto&& Call) {
    ++Checked;
    try {
      Call();
      ADD_FAILURE() << What << " did not raise";
    } catch (const EExcelError& E) {
      EXPECT_EQ(E.Message(), Message) << What;
    }
  };
// The .def file is expanded with the macros below, giving one check for each method or collection
// it lists. A parameter pair (T, A) becomes ", TArgOf<T>()", a placeholder argument of the right
// type; anything that is not a pair becomes nothing, which is what a method without parameters
// needs.
#define XL_TEST_ARG_(T, A) , TArgOf<T>()
#define XL_TEST_ARG(x) OC_PP_JOIN(XL_TEST_ARG_IF_, OC_PP_IS_PAIR(x))(x)
#define XL_TEST_ARG_IF_0(x)
#define XL_TEST_ARG_IF_1(pair) XL_TEST_ARG_ pair
#define OC_METHOD(Result, Name, ...)                                                         \
  Expect(#Name, [&] { (void)App.Name(OC_PP_LIST(OC_PP_FOR_EACH(XL_TEST_ARG, __VA_ARGS__))); });
#define OC_COLLECTION(Accessor, Interface, Member) Expect(#Accessor, [&] { (void)App.Accessor(); });
#include "officecomp/excel/ExcelApplicationMethods.def"
#undef XL_TEST_ARG
#undef XL_TEST_ARG_
  // Guards against entries dropping out of the .def file unnoticed: with fewer expansions the
  // checks above would still pass. Adding a method or collection there means raising this number.
  EXPECT_EQ(Checked, 66);
}

TEST_F(ApplicationInactiveTest, AStoredActiveThatCannotStartExcelGoesToTheHookAtDesignTime) {
  // Nothing serves CLASS_ExcelApplication here, so activation fails with "Class not registered".
  const std::string Text = "object Form1: TExcelForm\n  object App: TExcelApplication\n    Active = True\n   "
                           " Caption = 'Held'\n  end\nend\n";
  std::vector<std::string> Hooked;
  TExceptionHandlerScope Hook([&](const std::exception& E) { Hooked.push_back(E.what()); });
  {
    TExcelForm Designed(nullptr);
    // Must be set before the read, since activation is tried during it and the design-time flag
    // decides whether a failure goes to the hook or to the caller.
    Designed.SetDesigning(true);
    ReadComponentFromText(Text, &Designed);
    auto* App = dynamic_cast<TExcelApplication*>(Designed.FindComponent("App"));
    ASSERT_NE(App, nullptr);
    EXPECT_FALSE(App->GetActive());
    EXPECT_EQ(App->GetCaption(), u"Held"); // read before Loaded tried to activate
    EXPECT_EQ(Hooked, (std::vector<std::string>{"Class not registered"}));
  }
  // At run time the failure propagates out of the read, which leaves nothing behind.
  try {
    std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
    FAIL() << "no exception";
  } catch (const EOleSysError& E) {
    EXPECT_EQ(E.ErrorCode(), REGDB_E_CLASSNOTREG);
  }
  // Still the one message from design time: the run-time failure went to the caller and was not
  // reported to the hook as well.
  EXPECT_EQ(Hooked.size(), 1u);
}

} // namespace
} // namespace officecomp::excel::test
