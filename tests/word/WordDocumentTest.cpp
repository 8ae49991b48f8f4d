// The document component against the Word double, through its journal: what activation adds or opens
// and writes, the Open arguments and passwords, DocumentName and ReadOnly live and held, the
// three-argument Close, the sink and the three events, moving an active document, and every failure
// path.
#include "WordTreeSupport.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/base/Exception.h"

#include <algorithm>

namespace officecomp::word::test {
namespace {

using wd::CallKind;
using wd::testkit::JournalIs;

class DocumentTest : public WordTreeTest {
protected:
  // The last Documents.Open of the journal.
  const wd::CallRecord& LastOpen() {
    // Searching from the back finds the latest call when a test has opened more than one file.
    // With no match it throws, since dereferencing the end iterator would be undefined. The result
    // refers to a journal entry, so use it before the journal is cleared.
    const auto& E = Server().Journal().Entries();
    auto It = std::find_if(E.rbegin(), E.rend(), [](const wd::CallRecord& R) { return R.Member == "Open"; });
    if (It == E.rend()) throw std::runtime_error("no Documents.Open");
    return *It;
  }
};

// What a new document of the double is read for when every held value is initial (version 16: every
// gate open; HasRoutingSlip reads its held value from 12 on, empty strings are not written), with the
// three values the double's new document does not share: FarEastLineBreakLanguage (1041), the
// HyphenationZone (18) and UserControl (false for a document made through automation), and Saved, which
// the first two writes made false.
const Lines NewDocumentCalls = {"Document1.AutoHyphenation get",
                                "Document1.ConsecutiveHyphensLimit get",
                                "Document1.EmbedTrueTypeFonts get",
                                "Document1.FarEastLineBreakLanguage get",
                                "Document1.FarEastLineBreakLanguage put(VT_I4:0)",
                                "Document1.GrammarChecked get",
                                "Document1.GridOriginFromMargin get",
                                "Document1.GridSpaceBetweenHorizontalLines get",
                                "Document1.GridSpaceBetweenVerticalLines get",
                                "Document1.HyphenateCaps get",
                                "Document1.HyphenationZone get",
                                "Document1.HyphenationZone put(VT_I4:21)",
                                "Document1.KerningByAlgorithm get",
                                "Document1.Kind get",
                                "Document1.LanguageDetected get",
                                "Document1.OptimizeForWord97 get",
                                "Document1.PrintFormsData get",
                                "Document1.PrintPostScriptOverText get",
                                "Document1.PrintRevisions get",
                                "Document1.ReadOnlyRecommended get",
                                "Document1.Saved get",
                                "Document1.Saved put(VT_BOOL:-1)",
                                "Document1.SaveFormsData get",
                                "Document1.SaveSubsetFonts get",
                                "Document1.SpellingChecked get",
                                "Document1.ShowGrammaticalErrors get",
                                "Document1.ShowSpellingErrors get",
                                "Document1.ShowRevisions get",
                                "Document1.SnapToShapes get",
                                "Document1.TrackRevisions get",
                                "Document1.UpdateStylesOnOpen get",
                                "Document1.UserControl get",
                                "Document1.UserControl put(VT_BOOL:-1)"};

TEST_F(DocumentTest, ANewDocumentIsWrittenOnlyWhereHeldAndLiveDifferAndWithItsNonEmptyStrings) {
  // Opening the document first opens its parent application, which is why both are active
  // afterwards and the application lists the document as its child.
  Doc->Open();
  EXPECT_TRUE(Doc->GetActive() && App->GetActive());
  EXPECT_EQ(App->Children(), std::vector<TWordComponent*>{Doc});
  EXPECT_TRUE(JournalIs(LinesFor("Documents"),
                        {"Documents.Add method(EmptyParam, EmptyParam, EmptyParam, EmptyParam)"}));
  EXPECT_TRUE(JournalIs(LinesFor("Document1"), NewDocumentCalls));
  EXPECT_EQ(Doc->GetConnection(), 0u) << "no handler: no sink";
  // Close without arguments lets go of the document and leaves it open in Word. The next
  // activation therefore adds a second one, named Document2.
  Doc->Close();
  EXPECT_EQ(Server().DocumentNames(), std::vector<std::string>{"Document1"}) << "Word keeps the document";

  // These values are set while inactive, so they are just held until the next Open writes them.
  Doc->SetNoLineBreakAfter(u"!?");
  Doc->SetPassword(u"pw");
  Doc->SetWritePassword(u"write");
  Doc->SetTrackRevisions(WordTrue);
  Server().Journal().Clear();
  Doc->Open();
  // Four of these puts are the ones an untouched component makes too: FarEastLineBreakLanguage,
  // HyphenationZone, Saved and UserControl. The other four come from the setters above. Passwords
  // appear by length alone, 2 for "pw" and 5 for "write", and true is written as -1, the
  // VARIANT_BOOL form.
  EXPECT_TRUE(JournalIs(
      Server().Journal().LinesFor("Document2", CallKind::Put),
      {"Document2.FarEastLineBreakLanguage put(VT_I4:0)", "Document2.HyphenationZone put(VT_I4:21)",
       "Document2.NoLineBreakAfter put(VT_BSTR:\"!?\")", "Document2.Password put(Password(length 2))",
       "Document2.Saved put(VT_BOOL:-1)", "Document2.TrackRevisions put(VT_BOOL:-1)",
       "Document2.UserControl put(VT_BOOL:-1)", "Document2.WritePassword put(Password(length 5))"}));
  EXPECT_EQ(Doc->GetHasPassword(), WordTrue);
}

TEST_F(DocumentTest, AnOpenedDocumentIsWrittenNothingAndGetsBothPasswordsAsStrings) {
  const std::u16string File = WriteDocumentFile("Report.docx");
  // A non-empty DocumentName makes activation call Documents.Open where an empty one leads to
  // Documents.Add.
  Doc->SetDocumentName(File);
  // Both held values differ from what the file has, 30 against 18 for the zone, so any write on
  // activation would show in the journal.
  Doc->SetHyphenationZone(30);
  Doc->SetTrackRevisions(WordTrue);
  Doc->Open();
  const std::string Path = OleVariant(File).DebugString(); // as the journal shows it
  // Counting from 0, argument 2 is the read-only flag, 4 the password and 7 the write password.
  // Passwords that are not set still go as empty strings, not as EmptyParam.
  EXPECT_TRUE(JournalIs(LinesFor("Documents"),
                        {"Documents.Open method(" + Path +
                         ", EmptyParam, VT_BOOL:0, EmptyParam, Password(empty), EmptyParam, EmptyParam, "
                         "Password(empty), EmptyParam, EmptyParam, EmptyParam, EmptyParam)"}));
  EXPECT_TRUE(LinesFor("Report.docx").empty()) << "its own settings stand";
  EXPECT_EQ(Doc->GetHyphenationZone(), 18) << "Word's value while active";
  EXPECT_EQ(Doc->GetDocumentName(), u"Report.docx") << "Word's name, without the folder";
  // In writing mode the getters return the held values even though the component is active.
  // Without this, saving a form with an open document would store Word's 18 and the bare file name
  // in place of 30 and the full path.
  Doc->SetWriting(true);
  EXPECT_EQ(Doc->GetDocumentName(), File) << "the held path while a form is written";
  EXPECT_EQ(Doc->GetHyphenationZone(), 30);
  Doc->SetWriting(false);
  const std::string Text = ComponentToText(Form.get());
  EXPECT_NE(Text.find("DocumentName = "), std::string::npos) << Text;
  const char Separator = static_cast<char>(std::filesystem::path::preferred_separator);
  // The separator in front of the name and the quote after it show that the folder was written
  // too; Word's own name would have no separator there.
  EXPECT_NE(Text.find(Separator + std::string("Report.docx'")), std::string::npos)
      << "the held path: " << Text;
}

TEST_F(DocumentTest, PasswordsOpenTheFileButNeverReachTheJournalAFormFileOrAMessage) {
  // The file needs "s3cret" to open and "w4ite" to be writable, so the first attempt with "wrong!"
  // must fail.
  const std::u16string File = WriteDocumentFile("Locked.docx", u"Secret\r", {}, u"s3cret", u"w4ite");
  Doc->SetDocumentName(File);
  Doc->SetPassword(u"wrong!");
  try {
    Doc->Open();
    FAIL() << "a wrong password opens nothing";
  } catch (const EOleException& E) {
    // The message carries Word's reason but not the password that was tried.
    EXPECT_EQ(std::string(E.what()).find("wrong!"), std::string::npos);
    EXPECT_NE(std::string(E.what()).find("The password is incorrect"), std::string::npos) << E.what();
  }
  // A failed activation undoes the document's part: it is inactive and no longer among the
  // application's children.
  EXPECT_FALSE(Doc->GetActive());
  EXPECT_TRUE(App->GetActive()) << "the parent opened on the way stays open";
  EXPECT_TRUE(App->Children().empty());

  Doc->SetPassword(u"s3cret");
  Doc->SetWritePassword(u"w4ite");
  Doc->Open();
  EXPECT_EQ(Doc->GetReadOnly(), WordFalse) << "the write password was given";
  EXPECT_EQ(Doc->GetPassword(), u"s3cret") << "held; Word is never read";
  // The journal records lengths in place of the texts: 6 for "s3cret" at index 4 and 5 for "w4ite"
  // at index 7.
  EXPECT_EQ(LastOpen().ArgTexts()[4], "Password(length 6)");
  EXPECT_EQ(LastOpen().ArgTexts()[7], "Password(length 5)");
  for (const std::string& Line : JournalLines()) {
    EXPECT_EQ(Line.find("s3cret"), std::string::npos) << Line;
    EXPECT_EQ(Line.find("w4ite"), std::string::npos) << Line;
  }
  const std::string Written = ComponentToText(Form.get());
  // This search covers both properties, because "WritePassword =" contains "Password =".
  EXPECT_EQ(Written.find("Password ="), std::string::npos) << Written;
  EXPECT_EQ(Written.find("s3cret"), std::string::npos) << Written;
}

TEST_F(DocumentTest, PasswordEntriesOfAnOlderFormFileAreStillRead) {
  // The reader creates components from the class names in the text, so the classes have to be
  // registered before it runs.
  RegisterWordClasses();
  RegisterClass(TWordForm::ClassInfo());
  std::string Text = ComponentToText(Form.get());
  // Finds the end of the line that opens Doc's block. Inserting at At + 1 puts the two entries
  // first inside that block, where the reader assigns them to Doc.
  const std::size_t At = Text.find("\n", Text.find("object Doc: TWordDocument"));
  ASSERT_NE(At, std::string::npos) << Text;
  Text.insert(At + 1, "    Password = 'kept'\r\n    WritePassword = 'also'\r\n");
  // The component read has no owner, so the unique_ptr frees it, and Copy is valid only as long as
  // Read lives.
  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* Copy = dynamic_cast<TWordDocument*>(Read->FindComponent("Doc"));
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->GetPassword(), u"kept");
  EXPECT_EQ(Copy->GetWritePassword(), u"also");
  EXPECT_EQ(Copy->GetParent(), Read->FindComponent("App"));
  // Writing the copy again leaves both passwords out, so an old form file loses them the next time
  // it is saved.
  EXPECT_EQ(ComponentToText(Read.get()).find("Password"), std::string::npos);
}

TEST_F(DocumentTest, ChangingDocumentNameDeactivatesTheDocumentAndItsRanges) {
  const std::u16string First = WriteDocumentFile("First.docx"), Second = WriteDocumentFile("Second.docx");
  Doc->SetDocumentName(First);
  // Opening the range opens the document and the application above it, so one call prepares the
  // whole chain.
  Range->Open();
  ASSERT_TRUE(Doc->GetActive() && Range->GetActive());
  Server().Journal().Clear();
  // The held name decides what is opened, so an active document cannot keep its connection once
  // the name changes. Its ranges depend on it and close too, while the application above stays
  // open.
  Doc->SetDocumentName(Second);
  EXPECT_FALSE(Range->GetActive());
  EXPECT_FALSE(Doc->GetActive());
  EXPECT_TRUE(App->GetActive());
  EXPECT_TRUE(Server().Journal().Empty()) << "deactivation tells Word nothing";
  EXPECT_EQ(Doc->GetDocumentName(), Second);
  Doc->SetActive(true);
  EXPECT_EQ(Doc->GetDocumentName(), u"Second.docx");
  // First.docx is still listed because deactivation did not close it in Word; the document opened
  // last comes first.
  EXPECT_EQ(Server().DocumentNames(), (std::vector<std::string>{"Second.docx", "First.docx"}));
}

TEST_F(DocumentTest, ReadOnlyTakesEffectAtTheNextActivation) {
  Doc->SetDocumentName(WriteDocumentFile("Report.docx"));
  Doc->Open();
  // The setter changes the held value alone. An open document keeps the mode it was opened with,
  // so the getter still reports false.
  Doc->SetReadOnly(WordTrue);
  EXPECT_EQ(Doc->GetReadOnly(), WordFalse) << "Word's value while active";
  Doc->Close();
  // The component's Close left the file open in Word. Closing it there makes the next activation
  // open the file afresh, now with the read-only flag.
  Server().Documents().CloseAll();
  Doc->Open();
  EXPECT_EQ(LastOpen().ArgTexts()[2], "VT_BOOL:-1");
  EXPECT_EQ(Doc->GetReadOnly(), WordTrue);
}

TEST_F(DocumentTest, TheThreeArgumentCloseLeavesAStaleComponentWhoseDeactivationCallsNothing) {
  Doc->Open();
  Server().Journal().Clear();
  // This overload is Word's own Close and ends the document itself, whereas Close without
  // arguments only deactivates the component.
  Doc->Close(OleVariant::FromBool(WordFalse), EmptyParam, EmptyParam);
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Document1.Close method(VT_BOOL:0, EmptyParam, EmptyParam)"}));
  EXPECT_TRUE(Doc->GetActive()) << "the component stays active";
  EXPECT_TRUE(Server().DocumentNames().empty());
  // The component still holds its reference to a document that is gone, so a live read fails
  // instead of falling back to the held value.
  EXPECT_THROW(Doc->GetKind(), EOleSysError);
  Server().Journal().Clear();
  // Deactivation must work on such a stale reference too. It makes no call to Word, so there is
  // nothing that could fail.
  Doc->Close();
  EXPECT_FALSE(Doc->GetActive());
  EXPECT_TRUE(Server().Journal().Empty());
}

TEST_F(DocumentTest, TheSinkIsConnectedExactlyWhileAHandlerIsAssignedAndTheEventsReachTheirHandlers) {
  std::vector<std::string> Seen;
  // A handler assigned while inactive is kept, and the connection is made by the next activation.
  Doc->SetDocumentNew([&](HRESULT&) { Seen.push_back("New"); });
  EXPECT_EQ(Doc->GetConnection(), 0u) << "inactive: nothing";
  Doc->Open();
  EXPECT_NE(Doc->GetConnection(), 0u);
  // The application connects its sink without any handler assigned, so the count is 2 here and
  // drops to 1 when the document's sink goes.
  EXPECT_EQ(Server().SinkCount(), 2u) << "the application's and the document's";
  Doc->SetDocumentNew({});
  EXPECT_EQ(Doc->GetConnection(), 0u) << "the last handler cleared";
  EXPECT_EQ(Server().SinkCount(), 1u);
  // Assigning a handler while active connects the sink at once, so no new activation is needed for
  // the events below.
  Doc->SetDocumentNew([&](HRESULT&) { Seen.push_back("New"); });
  Doc->SetDocumentOpen([&](HRESULT& R) {
    Seen.push_back("Open");
    // The failure result of one handler does not stop later events: Close still arrives after Open
    // has answered E_FAIL.
    R = E_FAIL;
  });
  Doc->SetDocumentClose([&](HRESULT&) { Seen.push_back("Close"); });
  const std::string Report = WideToString(WriteDocumentFile("Report.docx"));
  Server().NewDocument("Document1");
  Server().OpenDocument(Report, "Document1");
  EXPECT_FALSE(Server().CloseDocument("Document1"));
  EXPECT_EQ(Seen, (std::vector<std::string>{"New", "Open", "Close"}));
  EXPECT_TRUE(Doc->GetActive()) << "Word's close event does not deactivate the component";
  Doc->Close();
  EXPECT_EQ(Server().SinkCount(), 1u);
}

TEST_F(DocumentTest, TheSinkAnswersDocumentEventsAndHandsTheHandlersResultBack) {
  // The sink is called directly here, without Word and with an inactive document, so the checks
  // see its own answers rather than those of the connection.
  ComPtr<IDispatch> Sink(static_cast<IDispatch*>(new TWordDocumentEvents(*Doc)));
  ComPtr<IUnknown> Answer;
  EXPECT_EQ(Sink->QueryInterface(Word::DIID_DocumentEvents, Answer.ReleaseAndGetVoidAddressOf()), S_OK);
  EXPECT_EQ(Sink->QueryInterface(IID_IDispatch, Answer.ReleaseAndGetVoidAddressOf()), S_OK);
  EXPECT_EQ(Sink->QueryInterface(Word::DIID_ApplicationEvents2, Answer.ReleaseAndGetVoidAddressOf()),
            E_NOINTERFACE);
  Answer = nullptr;
  int Opens = 0;
  Doc->SetDocumentOpen([&](HRESULT& R) {
    ++Opens;
    R = E_FAIL;
  });
  DISPPARAMS None{};
  // DISPID 0x5 reaches the Open handler, whose E_FAIL comes back as the result of Invoke. The sink
  // answers S_OK both for an identifier it does not know and for a known event without a handler.
  EXPECT_EQ(Sink->Invoke(0x5, GUID_NULL, 0, DISPATCH_METHOD, &None, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(Sink->Invoke(0x7, GUID_NULL, 0, DISPATCH_METHOD, &None, nullptr, nullptr, nullptr), S_OK)
      << "a DISPID it does not publish";
  EXPECT_EQ(Sink->Invoke(0x4, GUID_NULL, 0, DISPATCH_METHOD, &None, nullptr, nullptr, nullptr), S_OK)
      << "no handler for New";
  EXPECT_EQ(Opens, 1);
}

TEST_F(DocumentTest, AHandlerMayDestroyTheDocumentOrItsApplicationWhileTheEventIsDelivered) {
  Range->Open();
  Doc->SetDocumentClose([&](HRESULT&) {
    // The component is deleted in the middle of its own event. The delivery must not touch it
    // after the handler returns, and the closure has to outlive it because the next statement
    // still runs inside that closure.
    delete Doc;
    Doc = nullptr;
  });
  EXPECT_FALSE(Server().CloseDocument("Document1"));
  EXPECT_EQ(Doc, nullptr);
  EXPECT_FALSE(Range->GetActive()) << "closed with its document";
  // The range outlives its document, so its parent pointer has to be cleared or it would dangle.
  EXPECT_EQ(Range->GetParent(), nullptr);
  EXPECT_EQ(App->Children(), std::vector<TWordComponent*>{});
  EXPECT_EQ(Server().SinkCount(), 1u) << "only the application's";

  auto* Other = new TTestWordDocument(Form.get());
  Other->SetName("Other");
  Other->SetParent(App);
  Other->SetDocumentClose([&](HRESULT&) {
    // Here the event comes from a call the component made itself, so Close is still running when
    // its application is deleted. Other belongs to the form, not to the application, and survives
    // as an inactive component without a parent.
    delete App;
    App = nullptr;
  });
  Other->Open();
  Other->Close(EmptyParam, EmptyParam, EmptyParam);
  EXPECT_EQ(App, nullptr);
  EXPECT_FALSE(Other->GetActive()) << "closed with its application";
  EXPECT_EQ(Other->GetParent(), nullptr);
}

TEST_F(DocumentTest, AHandlerMayDestroyOrCloseWhatIsBeingActivated) {
  // Documents.Add raises NewDocument while the document is being obtained.
  App->SetNewDocument([&](Word::_Document*, HRESULT&) {
    // Open is still waiting for Documents.Add when its component goes away. On return it must see
    // this and use no member, and it must release the new document, which is why a single object
    // of the double remains.
    delete Doc;
    Doc = nullptr;
  });
  Doc->Open();
  EXPECT_EQ(Doc, nullptr);
  EXPECT_TRUE(App->GetActive());
  EXPECT_TRUE(App->Children().empty());
  EXPECT_EQ(Server().ObjectCount(), 1u) << "the application only: " << Server().LeftOvers();

  auto* Other = new TTestWordDocument(Form.get());
  Other->SetName("Other");
  Other->SetParent(App);
  // A held value that differs from Word's gives an activation that wrongly went on something to
  // write.
  Other->SetTrackRevisions(WordTrue);
  // The component survives this time but its application is closed. Open then returns without an
  // error and leaves the document inactive, with no sink.
  App->SetNewDocument([&](Word::_Document*, HRESULT&) { App->Close(); });
  Other->Open();
  EXPECT_FALSE(Other->GetActive()) << "its application closed meanwhile: it keeps nothing";
  EXPECT_FALSE(App->GetActive());
  EXPECT_EQ(Other->GetConnection(), 0u);
}

TEST_F(DocumentTest, WordQuittingByItselfDeactivatesRangesThenDocumentsThenTheApplication) {
  Lines Order;
  // Both components and the quit handler write to one log, so their order relative to each other
  // can be checked.
  Doc->FreeLog = Range->FreeLog = &Order;
  Range->Open();
  // The handler runs before anything is deactivated, so host code can still use the ranges and
  // documents in it.
  App->SetApplicationQuit([&](HRESULT&) {
    Order.push_back(std::string("quit: range ") + (Range->GetActive() ? "active" : "inactive"));
  });
  EXPECT_FALSE(Server().Quit());
  EXPECT_EQ(Order, (Lines{"quit: range active", "Range", "Doc"}));
  EXPECT_FALSE(Range->GetActive());
  EXPECT_FALSE(Doc->GetActive());
  EXPECT_FALSE(App->GetActive());
  EXPECT_TRUE(App->Children().empty());
}

TEST_F(DocumentTest, AnActiveDocumentCannotBeMovedAndStaysWhereItWas) {
  auto* Other = new TTestWordApplication(Form.get());
  Other->SetName("Other");
  Doc->Open();
  // All three ways of moving the document are refused before anything changes. If the old parent
  // had already dropped it, the document would be active but missing from the list that the
  // application's Close goes through.
  EXPECT_THROW(Doc->SetParent(Other), EAbort);
  EXPECT_EQ(Doc->GetParent(), App);
  EXPECT_THROW(Doc->Delete(), EAbort);
  EXPECT_EQ(Doc->GetParent(), App);
  EXPECT_THROW(Doc->AppendTo(Other), EAbort);
  EXPECT_EQ(Doc->GetParent(), App) << "a refused move leaves the document where it was";
  EXPECT_EQ(App->Children(), std::vector<TWordComponent*>{Doc});
  EXPECT_TRUE(Doc->GetActive());
  App->Close();
  EXPECT_FALSE(Doc->GetActive()) << "so the application's Close still reaches it";
  Other->Close();
}

TEST_F(DocumentTest, ActivationFailuresLeaveItInactiveAndNothingOfWordHeld) {
  // A component without a parent has no application to ask for a document, so Open fails with the
  // component error and not with an OLE error.
  auto* Orphan = new TTestWordDocument(Form.get());
  Orphan->SetName("Orphan");
  try {
    Orphan->Open();
    FAIL();
  } catch (const EWordError& E) {
    EXPECT_STREQ(E.what(), "'Orphan.Parent' property must be set before activating");
  }
  EXPECT_THROW(Doc->SetParent(Range), EWordError) << "a range is no document's parent";

  // The faults hit activation at different depths: getting the collection, adding the document, a
  // write in the middle, and the read of the last property. An empty Kind leaves the sort of call
  // open.
  const struct {
    const char* Object;
    const char* Member;
    std::optional<CallKind> Kind;
  } Faults[] = {{"Application", "Documents", {}},
                {"Documents", "Add", {}},
                {"Document1", "HyphenationZone", CallKind::Put},
                {"Document1", "UserControl", CallKind::Get}};
  for (const auto& F : Faults) {
    SCOPED_TRACE(std::string(F.Object) + "." + F.Member);
    // The application is opened before the fault is planned, so the failure falls in the
    // document's activation.
    App->Open();
    Server().PlanFault({F.Object, F.Member, F.Kind, E_ACCESSDENIED, "Word is busy", 1, true});
    try {
      Doc->Open();
      FAIL();
    } catch (const EOleException& E) {
      EXPECT_EQ(E.ErrorCode(), E_ACCESSDENIED);
    }
    EXPECT_FALSE(Doc->GetActive());
    EXPECT_EQ(Doc->GetConnection(), 0u);
    EXPECT_TRUE(App->Children().empty());
    // Closing the application ends the round. No object may remain after it, since a reference
    // leaked by the failed activation would show in the count, and the next round's document is
    // named Document1 again.
    App->Close();
    EXPECT_EQ(Server().ObjectCount(), 0u) << Server().LeftOvers();
  }
  Doc->SetDocumentName(u"no such file.docx");
  // With a handler assigned, a successful activation would also connect a sink, but the missing
  // file makes Open fail first.
  Doc->SetDocumentClose([](HRESULT&) {});
  EXPECT_THROW(Doc->Open(), EOleException);
  EXPECT_FALSE(Doc->GetActive());
  EXPECT_EQ(Doc->GetHyphenationZone(), 21) << "the held values are unchanged";
}

TEST_F(DocumentTest, ReadOnlyPropertiesGiveTheirFixedValuesWhileInactiveOrWritten) {
  EXPECT_EQ(Doc->GetCodeName(), u"");
  EXPECT_EQ(Doc->GetProtectionType(), 0u);
  // The value is dropped, as the live and the written name below both show.
  Doc->SetCodeName(u"ignored");
  Doc->Open();
  Server().Journal().Clear();
  EXPECT_EQ(Doc->GetCodeName(), u"ThisDocument");
  // The constant is -1, which reads as 0xFFFFFFFF in the unsigned type of this property. The fixed
  // value while inactive is 0, so the two states differ.
  EXPECT_EQ(Doc->GetProtectionType(), 0xFFFFFFFFu) << "wdNoProtection";
  EXPECT_EQ(Doc->GetActiveTheme(), u"");
  EXPECT_EQ(Doc->GetFullName(), u"Document1");
  Doc->SetWriting(true);
  EXPECT_EQ(Doc->GetCodeName(), u"");
  EXPECT_EQ(Doc->GetDocumentType(), 0u);
  Doc->SetWriting(false);
  // The four live reads account for the four entries; the two reads in writing mode reached
  // nothing.
  EXPECT_EQ(Server().Journal().Size(), 4u);
}

TEST_F(DocumentTest, HasRoutingSlipReadsItsHeldValueFromVersion12YetIsWrittenWhenSet) {
  Doc->Open();
  Server().Journal().Clear();
  EXPECT_EQ(Doc->GetHasRoutingSlip(), WordFalse);
  // The setter updates the held value and also writes to Word. The getter then returns true from
  // the held value, so the journal shows one put and no get.
  Doc->SetHasRoutingSlip(WordTrue);
  EXPECT_EQ(Doc->GetHasRoutingSlip(), WordTrue);
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Document1.HasRoutingSlip put(VT_BOOL:-1)"}));
}

TEST_F(DocumentTest, MethodsNeedAnActiveComponentAndReachTheirMembers) {
  try {
    Doc->Save();
    FAIL();
  } catch (const EWordError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an inactive Doc component");
  }
  Doc->Open();
  Server().Journal().Clear();
  // Start and end are both 0, which gives an empty range at the beginning; the text put there
  // supplies the three words counted below.
  ComPtr<Word::WordRange> R = Doc->Range(OleVariant(std::int32_t{0}), OleVariant(std::int32_t{0}));
  ASSERT_TRUE(R);
  ASSERT_EQ(R->put_Text(u"one two three"), S_OK);
  EXPECT_EQ(Doc->ComputeStatistics(0, EmptyParam), 3);
  Doc->Activate();
  EXPECT_EQ(Server().ActiveDocumentName(), "Document1");
  EXPECT_TRUE(Doc->GoTo_(EmptyParam, EmptyParam, EmptyParam, EmptyParam));
  // Lines(true) gives the members without arguments or values. GoTo_ carries an underscore in the
  // component alone, and the call reaches Word's GoTo.
  EXPECT_TRUE(
      JournalIs(Server().Journal().Lines(true), {"Document1.Range method", "Document1!Range(0,0).Text put",
                                                 "Document1.ComputeStatistics method",
                                                 "Document1.Activate method", "Document1.GoTo method"}));
}

// Closing and saving (which writes a file) are left to the tests of their own.
bool Skipped(std::string_view Method) {
  return Method == "Close" || Method == "Save" || Method == "SaveAs2000";
}

TEST_F(DocumentTest, EveryMethodReachesItsMemberOnceWithAllItsArguments) {
  Doc->Open();
  Server().Journal().Clear();
  std::vector<std::pair<std::string, std::size_t>> Called;
// Each row of the included table becomes one call, with an argument generated for each parameter,
// followed by a note of the expected member and argument count. The count starts from 0 so that a
// method without parameters is still a valid expression. The skip is decided at run time, so the
// skipped methods must compile as well.
#define OC_METHOD(Result, Name, ...)                                                                         \
  if (!Skipped(#Name)) {                                                                                     \
    (void)Doc->Name(OC_PP_LIST(OC_PP_FOR_EACH(WD_TREE_ARG, __VA_ARGS__)));                                 \
    Called.emplace_back(MethodMemberOf<TWordDocument>(#Name),                                                \
                        std::size_t(0 OC_PP_FOR_EACH(WD_TREE_ONE, __VA_ARGS__)));                            \
  }
#include "officecomp/word/WordDocumentMethods.def"
  const auto& E = Server().Journal().Entries();
  // The sizes have to match before the loop, which uses one index for both lists. Equal sizes also
  // show that no method made an extra call, because the journal was cleared after activation.
  ASSERT_EQ(E.size(), Called.size()) << Server().Journal().Diff({});
  for (std::size_t i = 0; i < E.size(); ++i) {
    EXPECT_EQ(E[i].Member, Called[i].first);
    EXPECT_EQ(E[i].ArgTexts().size(), Called[i].second) << Called[i].first;
    EXPECT_EQ(E[i].Result, S_OK) << Called[i].first;
  }
}

} // namespace
} // namespace officecomp::word::test
