// The workbook component against the Excel double, through its journal: what activation opens or adds
// and writes, the Open arguments, the live and held values, the three-argument Close, the sink's
// connection and every failure path.
#include "WorkbookFixture.h"

#include <algorithm>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;
using xl::CallKind;

class WorkbookTest : public WorkbookDoubleTest {
protected:
  // The workbook's calls only (what reached Book1), without the collection calls before them.
  Lines BookLines() { return Server().Journal().LinesFor("Book1"); }
  // Leaves out the reads, so a test can state just what was written, in the order it was written.
  Lines Puts() { return Server().Journal().LinesFor("Book1", CallKind::Put); }
  // The last Workbooks.Open of the journal.
  const xl::CallRecord& LastOpen() {
    // Searches from the back, so with several activations in the journal the latest Open is found.
    // The result refers to an entry of the journal itself: use it before the journal is cleared.
    // Without any Open it throws, which fails the test with a clear text.
    const auto& E = Server().Journal().Entries();
    auto It = std::find_if(E.rbegin(), E.rend(), [](const xl::CallRecord& R) { return R.Member == "Open"; });
    if (It == E.rend()) throw std::runtime_error("no Workbooks.Open");
    return *It;
  }
};

// The reads of an added workbook whose held values were never touched, in the order they are made.
// Author and Comments are absent because an empty held text of theirs causes no call, neither a
// read nor a write.
const Lines AddedBookReads = {"Book1.AcceptLabelsInFormulas get",
                              "Book1.AutoUpdateFrequency get",
                              "Book1.ChangeHistoryDuration get",
                              "Book1.ConflictResolution get",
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
                              "Book1.TemplateRemoveExtData get",
                              "Book1.UpdateRemoteReferences get",
                              "Book1.HighlightChangesOnScreen get",
                              "Book1.KeepChangeHistory get",
                              "Book1.ListChangesOnNewSheet get"};

TEST_F(WorkbookTest, AnAddedWorkbookReceivesOnlyTheHeldValuesThatDifferInTheTablesOrder) {
  Activate();
  Book->Open();
  EXPECT_TRUE(Book->GetActive());
  EXPECT_TRUE(
      JournalIs(Server().Journal().LinesFor("Workbooks"), {"Workbooks.Add method(EmptyParam) lcid=0"}));
  EXPECT_TRUE(JournalIs(BookLines(), AddedBookReads)) << "the constructor's held values are Excel's own";
  // The parent lists a component only while it is active, so this also shows that activation
  // entered Book in the list.
  EXPECT_EQ(App->Children(), std::vector<TExcelComponent*>{Book});
  EXPECT_EQ(Server().SinkCount(), 0u) << "no handler, no sink";
}

TEST_F(WorkbookTest, HeldTextsFollowTheirOwnRulesAndOtherValuesAreComparedWithExcels) {
  Activate();
  Book->SetTitle(u"Budget");       // compared with Excel's: written
  Book->SetSubject(u"");           // compared with Excel's empty subject: not written
  Book->SetAuthor(u"");            // empty: never written (Excel's "User" stays)
  Book->SetComments(u"Quarterly"); // not empty: written without a read
  Book->SetConflictResolution(2);  // xlLocalSessionChanges
  Book->SetSaved(-1);              // true as Excel's: not written
  Book->SetKeepChangeHistory(1);   // a truth value like Excel's -1: not written
  Book->SetDate1904(WordTrue);
  Book->Open();
  // The writes come in the table's order and not in that of the setters above: Title was set first
  // and is written last. Subject, Author, Saved and KeepChangeHistory must not appear, since their
  // held values are empty or equal to Excel's.
  EXPECT_TRUE(
      JournalIs(Puts(), {"Book1.ConflictResolution put(VT_I4:2)", "Book1.Comments put(VT_BSTR:\"Quarterly\")",
                         "Book1.Date1904 put(VT_BOOL:-1)", "Book1.Title put(VT_BSTR:\"Budget\")"}));
  // Once active, the getter gives Excel's value and not the empty text held before.
  EXPECT_EQ(Book->GetAuthor(), u"User");
  EXPECT_EQ(Book->GetTitle(), u"Budget");
}

TEST_F(WorkbookTest, AnOpenedWorkbookIsLeftAsItIsAndGetsTheEmptyPasswordAsAString) {
  const std::u16string File = WriteBookFile("budget.xlsx");
  Activate();
  Book->SetWorkbookName(File);
  // This title and the conflict resolution below differ from the file's values and would be
  // written to an added workbook. They are set to show that opening a file skips that step.
  Book->SetTitle(u"Not written");
  Book->SetConflictResolution(2);
  {
    // Nothing reaches the opened workbook itself.
    StrictScope Strict(Server().Journal(), {{"Application", xl::CallKind::Get}, {"Workbooks", xl::CallKind::Method}});
    Book->Open();
  }
  // Fifteen arguments in Excel's order: the path first, ReadOnly third and the password fifth. The
  // ones the component has no value for go as EmptyParam.
  EXPECT_TRUE(JournalIs(
      Server().Journal(),
      {"Application.Workbooks get",
       "Workbooks.Open method(" + OleVariant(File).DebugString() + // the path as the journal quotes it
           ", EmptyParam, VT_BOOL:0, EmptyParam, Password(empty), EmptyParam, EmptyParam, "
           "EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, "
           "EmptyParam) lcid=0"}));
  // Index 4 is the fifth argument. Had the password been left out, the record would hold
  // EmptyParam here instead of the masked text.
  EXPECT_EQ(LastOpen().Args[4].ToWideString(), u"Password(empty)")
      << "a string is sent, and the journal masks it";
}

TEST_F(WorkbookTest, WorkbookNameReadsExcelsNameWhileActiveAndTheHeldPathWhileWritten) {
  const std::u16string File = WriteBookFile("budget.xlsx");
  Book->SetWorkbookName(File);
  Book->SetLocaleID(1031);
  Book->Open();
  EXPECT_EQ(Book->GetWorkbookName(), u"budget.xlsx");
  // A form file must store the full path. If the getter gave Excel's short name in this state, the
  // saved form would lose the folder and could not open the file again.
  Book->SetWriting(true);
  EXPECT_EQ(Book->GetWorkbookName(), File);
  Book->SetWriting(false);
  // With LocaleID left alone, Open is journalled with lcid=0, as in the test above.
  EXPECT_EQ(LastOpen().Locale, 1031) << "Open takes LocaleID";
  try {
    // The name chooses what activation opens, so it is refused while a workbook is held. The
    // component has to be closed first.
    Book->SetWorkbookName(u"other.xlsx");
    FAIL() << "set while active";
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an active Book component");
  }
  Book->Close();
  EXPECT_EQ(Book->GetWorkbookName(), File) << "the held path is unchanged";
}

TEST_F(WorkbookTest, ReadOnlyTakesEffectAtTheNextActivation) {
  const std::u16string File = WriteBookFile("budget.xlsx");
  Book->SetWorkbookName(File);
  Book->Open();
  EXPECT_EQ(Book->GetReadOnly(), WordFalse);
  // Only the held value changes here. The getter keeps answering from Excel until the component is
  // closed.
  Book->SetReadOnly(WordTrue);
  EXPECT_EQ(Book->GetReadOnly(), WordFalse) << "still Excel's live value";
  Book->Close();
  EXPECT_EQ(Book->GetReadOnly(), WordTrue) << "held";
  // Closing the component lets go of the workbook but leaves it open in Excel. It is closed there
  // as well, so that the next activation opens the file afresh with the new ReadOnly.
  Server().CloseWorkbook("budget.xlsx");
  Server().Journal().Clear();
  Book->Open();
  // Index 2 is ReadOnly, the third argument, which was VT_BOOL:0 at the first activation.
  EXPECT_EQ(LastOpen().ArgTexts()[2], "VT_BOOL:-1");
  EXPECT_EQ(Book->GetReadOnly(), WordTrue);
}

TEST_F(WorkbookTest, APasswordReachesOpenButNeverTheJournalAFormFileOrAMessage) {
  // The Password property protects the file, so opening it succeeds only with this exact text.
  const std::u16string File = WriteBookFile("secret.xlsx", {{"Password", OleVariant(u"s3cret")}});
  Book->SetWorkbookName(File);
  Book->SetPassword(u"wrong!");
  try {
    Book->Open();
    FAIL() << "a wrong password opens nothing";
  } catch (const EOleException& E) {
    EXPECT_EQ(E.ErrorCode(), xl::XL_E_OBJECTDEFINED);
    EXPECT_EQ(std::string(E.what()).find("wrong!"), std::string::npos);
    EXPECT_NE(std::string(E.what()).find("The password you supplied is not correct"), std::string::npos);
  }
  EXPECT_FALSE(Book->GetActive());
  EXPECT_TRUE(App->GetActive()) << "the parents opened on the way stay open";
  // The failed component must not stay in its parent's list, or the application would later try to
  // close a child that never became active.
  EXPECT_TRUE(App->Children().empty());

  Book->SetPassword(u"s3cret");
  Book->Open();
  EXPECT_EQ(Book->GetHasPassword(), WordTrue);
  // The journal has not been cleared since the failed attempt, so both passwords are looked for in
  // the lines of both activations.
  for (const std::string& Line : Journal()) {
    EXPECT_EQ(Line.find("s3cret"), std::string::npos) << Line;
    EXPECT_EQ(Line.find("wrong!"), std::string::npos) << Line;
  }
  // The journal shows only the length: "s3cret" has six characters.
  EXPECT_EQ(LastOpen().ArgTexts()[4], "Password(length 6)");
  // The component still holds the password at this point, so its absence from the text shows that
  // the writer leaves the property out.
  const std::string Written = ComponentToText(Form.get());
  EXPECT_EQ(Written.find("Password ="), std::string::npos) << Written;
  EXPECT_EQ(Written.find("s3cret"), std::string::npos) << Written;
}

TEST_F(WorkbookTest, APasswordEntryOfAnOlderFormFileIsStillRead) {
  // The reader creates components from the class names in the text, so the classes must be
  // registered before it runs.
  RegisterExcelClasses();
  RegisterClass(TExcelForm::ClassInfo());
  std::string Text = ComponentToText(Form.get());
  // The inner search finds Book's object line and the outer one the end of that line, so the entry
  // goes in as Book's first property. It is added by hand because the writer no longer produces
  // it. If the object line is missing, the outer search starts at npos and gives npos too, so the
  // one assertion covers both.
  const std::size_t At = Text.find("\n", Text.find("object Book: TExcelWorkbook"));
  ASSERT_NE(At, std::string::npos) << Text;
  Text.insert(At + 1, "    Password = 'kept'\r\n");
  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  // The text names the class TExcelWorkbook, so the copy is not a TTestWorkbook and the cast must
  // be to the base class.
  auto* Copy = dynamic_cast<TExcelWorkbook*>(Read->FindComponent("Book"));
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->GetPassword(), u"kept");
  // The parent is resolved inside the copy that was read, not to the App of the fixture's own
  // form.
  EXPECT_EQ(Copy->GetParent(), Read->FindComponent("App"));
}

TEST_F(WorkbookTest, TheThreeArgumentCloseLeavesAStaleComponentWhoseDeactivationCallsNothing) {
  Book->Open();
  Server().Journal().Clear();
  // This overload passes its arguments on to Excel's own Close. The Close without arguments
  // deactivates the component instead.
  Book->Close(OleVariant(false), EmptyParam, EmptyParam);
  EXPECT_TRUE(JournalIs(Journal(), {"Book1.Close method(VT_BOOL:0, EmptyParam, EmptyParam)"}));
  EXPECT_TRUE(Book->GetActive()) << "the component stays active";
  EXPECT_TRUE(Server().WorkbookNames().empty());
  // Getters of an active component read from Excel, and the workbook behind this one is gone, so
  // the read raises.
  EXPECT_THROW(Book->GetTitle(), EOleSysError);
  {
    StrictScope Strict(Server().Journal(), {}); // deactivation calls nothing at all
    // No handler is assigned, so there is no sink to disconnect. With one, deactivation would ask
    // the workbook for its connection point.
    Book->Close();
  }
  EXPECT_FALSE(Book->GetActive());
}

TEST_F(WorkbookTest, TheSinkIsConnectedExactlyWhileAHandlerIsAssignedAndTheComponentActive) {
  Book->SetNewSheet([](IDispatch*, HRESULT&) {});
  EXPECT_EQ(Book->GetConnection(), 0u) << "inactive: nothing";
  Book->Open();
  EXPECT_NE(Book->GetConnection(), 0u);
  EXPECT_EQ(Server().SinkCount(), 1u);
  // An empty function takes the handler away. It was the only one, so the sink is disconnected at
  // once, without waiting for deactivation.
  Book->SetNewSheet({});
  EXPECT_EQ(Book->GetConnection(), 0u);
  EXPECT_EQ(Server().SinkCount(), 0u);
  Book->SetBeforeClose([](WordBool&, HRESULT&) {});
  EXPECT_EQ(Server().SinkCount(), 1u) << "assigning a handler while active connects at once";
  Book->Close();
  EXPECT_EQ(Server().SinkCount(), 0u);
}

TEST_F(WorkbookTest, ActivationFailuresLeaveItInactiveAndItsParentsOpen) {
  // The form owns this component and deletes it, so the test does not.
  auto* Orphan = new TExcelWorkbook(Form.get());
  Orphan->SetName("Orphan");
  try {
    Orphan->Open();
    FAIL();
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "'Orphan.Parent' property must be set before activating");
  }
  try {
    // A workbook accepts no workbook as its parent. The refusal must come before anything changes,
    // which is why the parent is still null afterwards.
    Orphan->SetParent(Book);
    FAIL();
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Component Book can't be the parent");
  }
  EXPECT_EQ(Orphan->GetParent(), nullptr);

  Book->SetWorkbookName(u"/nonexistent/missing.xlsx");
  EXPECT_THROW(Book->Open(), EOleException);
  EXPECT_FALSE(Book->GetActive());
  EXPECT_TRUE(App->GetActive());

  // An empty name makes activation add a workbook instead of opening a file, so the planned fault
  // on Add is met.
  Book->SetWorkbookName(u"");
  Server().FailOnce("Workbooks", "Add", xl::XL_E_OBJECTDEFINED, "Add method of Workbooks class failed");
  EXPECT_THROW(Book->Open(), EOleException);
  EXPECT_FALSE(Book->GetActive());

  Book->SetTitle(u"Refused");
  Book->SetNewSheet([](IDispatch*, HRESULT&) {});
  // The last argument picks the second Title call. The first is the read that compares "Refused"
  // with Excel's title, the second the put that follows because they differ. A handler is assigned
  // so that a sink connected before the writes would show up in the checks below.
  Server().FailOnce("*", "Title", xl::XL_E_OBJECTDEFINED, "refused", 2); // the put after the read
  EXPECT_THROW(Book->Open(), EOleException);
  EXPECT_FALSE(Book->GetActive());
  EXPECT_EQ(Book->GetConnection(), 0u);
  EXPECT_EQ(Server().SinkCount(), 0u) << "the sink is not connected";
  EXPECT_TRUE(App->Children().empty());
}

TEST_F(WorkbookTest, ReadOnlyPropertiesGiveTheirFixedValuesWhileInactiveOrWritten) {
  EXPECT_EQ(Book->GetFullName(), u"");
  EXPECT_EQ(Book->GetFileFormat(), static_cast<TOleEnum>(-4143));
  Book->Open();
  Server().Journal().Clear();
  EXPECT_EQ(Book->GetCodeName(), u"ThisWorkbook");
  EXPECT_EQ(Book->GetFileFormat(), 51u);
  // In the writer's state the getters give the same fixed values as while inactive, although a
  // workbook is held.
  Book->SetWriting(true);
  EXPECT_EQ(Book->GetCodeName(), u"");
  EXPECT_EQ(Book->GetFileFormat(), static_cast<TOleEnum>(-4143));
  Book->SetWriting(false);
  // Just the two reads before SetWriting reached Excel. The fixed values are given without a call.
  EXPECT_EQ(Journal().size(), 2u);
  EXPECT_EQ(ComponentToText(Form.get()).find("CodeName"), std::string::npos) << "stored, yet written never";
}

TEST_F(WorkbookTest, MethodsAndAccessorsNeedAnActiveComponent) {
  try {
    Book->Save();
    FAIL();
  } catch (const EExcelError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an inactive Book component");
  }
  EXPECT_THROW(Book->GetExcelWorksheets(), EExcelError);
  Book->Open();
  std::int32_t Count = 0;
  ASSERT_EQ(Book->GetExcelWorksheets()->get_Count(&Count), S_OK);
  // Compared with Excel's setting and not with a number, so the test holds whatever the default
  // count of sheets is.
  EXPECT_EQ(Count, Server().Property("Application", "SheetsInNewWorkbook").ToInt32());
}

TEST_F(WorkbookTest, AnotherApplicationAsParentKeepsTheHeldWorkbook) {
  auto* Other = new TTestApplication(Form.get());
  Other->SetName("Other");
  Book->Open();
  // Other is inactive at this point. Since Book is active, taking Other as parent opens it, which
  // starts a second server, and moves Book from one list of children to the other.
  Book->SetParent(Other);
  EXPECT_TRUE(Book->GetActive());
  EXPECT_TRUE(App->Children().empty());
  EXPECT_EQ(Other->Children(), std::vector<TExcelComponent*>{Book});
  EXPECT_EQ(Servers.size(), 2u) << "the new parent was opened";
  // Closing a parent deactivates the children in its list, and Book is now in that of Other.
  Other->Close();
  EXPECT_FALSE(Book->GetActive()) << "closed together with its new parent";
}

} // namespace
} // namespace officecomp::excel::test
