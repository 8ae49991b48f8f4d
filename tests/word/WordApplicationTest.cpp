// The Word application component against the Word double, read through its journal: activation's
// order and rules, the property kinds while inactive, active and while a form file is written,
// deactivation with and without QuitOnClose, every failure path, the events raised by the user's
// actions, Word quitting by itself, and a form file read back.
#include "WordTestSupport.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/word/WordClasses.h"

#include <random>
#include <algorithm>
#include <filesystem>

namespace officecomp::word::test {
namespace {

using wd::CallKind;
using wd::testkit::JournalIs;

// What activation reads from a freshly started Word when every held value is still initial: the
// version, then the boolean rows in order; strings and integers that are empty or 0 are neither read
// nor written. The double's Word is invisible, so Visible alone is written.
const Lines FreshActivation = {
    "Application.Version get",
    "Application.CheckLanguage get",
    "Application.DisplayRecentFiles get",
    "Application.DisplayScrollBars get",
    "Application.PrintPreview get",
    "Application.ScreenUpdating get",
    "Application.ShowVisualBasicEditor get",
    "Application.Visible get",
    "Application.Visible put(VT_BOOL:-1)",
};

using ApplicationTest = WordAppTest;

TEST_F(ApplicationTest, AnAllInitialComponentWritesOnlyTheBooleansThatDiffer) {
  App->SetActive(true);
  EXPECT_TRUE(JournalIs(Server().Journal(), FreshActivation));
  EXPECT_EQ(WordMajorVersion(), 16);
  // Connected without any handler, to the interface of the version.
  EXPECT_NE(App->GetConnection(), 0u);
  EXPECT_EQ(Server().ApplicationSinks(Word::DIID_ApplicationEvents2), 1u);
  EXPECT_EQ(Server().ApplicationSinks(Word::DIID_ApplicationEvents), 0u);
  // Setting a handler and taking it away again while active must neither connect a second sink nor
  // drop the one made on activation.
  App->SetDocumentChange([](HRESULT&) {});
  App->SetDocumentChange({});
  EXPECT_EQ(Server().ApplicationSinks(Word::DIID_ApplicationEvents2), 1u) << "handlers change nothing";
  // Cleared so that the comparison covers the deactivation alone. Disconnecting leaves no journal
  // line, so its effect is checked through SinkCount.
  Server().Journal().Clear();
  App->SetActive(false);
  EXPECT_TRUE(Server().Journal().Empty()) << "without QuitOnClose only the disconnection";
  EXPECT_FALSE(Server().HasQuit());
  EXPECT_EQ(Server().SinkCount(), 0u);
}

TEST_F(ApplicationTest, HeldStringsAndGeometryAreWrittenInTheirOrderWhenSet) {
  // The setters are called in another order than the one expected below. UserName is set first and
  // written last, which shows that the component's own order decides. Visible is set to false, as
  // this Word already is, and so causes no put.
  App->SetUserName(u"Ann");
  App->SetCaption(u"Letters");
  App->SetApplicationWidth(800);
  App->SetActivePrinter(u"Laser");
  App->SetVisible(WordFalse);
  App->SetPrintPreview(WordTrue);
  App->SetActive(true);
  EXPECT_TRUE(
      JournalIs(Server().Journal().LinesOf(CallKind::Put),
                {"Application.ActivePrinter put(VT_BSTR:\"Laser\")", "Application.Width put(VT_I4:800)",
                 "Application.Caption put(VT_BSTR:\"Letters\")", "Application.PrintPreview put(VT_BOOL:-1)",
                 "Application.UserName put(VT_BSTR:\"Ann\")"}));
  EXPECT_EQ(App->GetCaption(), u"Letters");
}

TEST_F(ApplicationTest, PropertyKindsInactiveActiveAndWhileWriting) {
  // Inactive: held values and fixed values; live-only writes are lost.
  App->SetDisplayScreenTips(WordTrue);
  // The True assigned while inactive has been dropped.
  EXPECT_EQ(App->GetDisplayScreenTips(), WordFalse);
  // These two answer True while inactive, so the fixed value belongs to each property and is not
  // simply False.
  EXPECT_EQ(App->GetDisplayAutoCompleteTips(), WordTrue);
  EXPECT_EQ(App->GetDisplayStatusBar(), WordTrue);
  EXPECT_EQ(App->GetVersion(), u"");
  App->SetStatusBar(u"lost");
  EXPECT_EQ(App->GetStatusBar(), u"");
  // A held value, unlike the status bar text: it is kept while inactive and written to Word on
  // activation, where the read further down finds it.
  App->SetUserInitials(u"AB");

  Activate();
  // True comes from Word here. The same assignment made before activation was lost, as the
  // inactive read showed.
  EXPECT_EQ(App->GetDisplayScreenTips(), WordTrue) << "Word's own value";
  EXPECT_EQ(App->GetVersion(), u"16.0");
  EXPECT_EQ(App->GetUserInitials(), u"AB");
  // The text is passed on to Word but cannot be read back: the getter returns an empty string
  // without asking Word, and the journal below has the put and no get.
  App->SetStatusBar(u"Working");
  EXPECT_EQ(App->GetStatusBar(), u"");
  App->SetDisplayStatusBar(WordFalse);
  EXPECT_TRUE(JournalIs(Server().Journal(),
                        {"Application.DisplayScreenTips get", "Application.Version get",
                         "Application.UserInitials get", "Application.StatusBar put(VT_BSTR:\"Working\")",
                         "Application.DisplayStatusBar put(VT_BOOL:0)"}));

  // While a form file is written nothing reaches Word.
  Server().Journal().Clear();
  // Gives Word another value behind the component's back, so that the held "AB" and the live "ZZ"
  // can be told apart while writing.
  Server().SetProperty("UserInitials", OleVariant(u"ZZ"));
  App->SetWriting(true);
  EXPECT_EQ(App->GetUserInitials(), u"AB");
  // The put of False above reached Word, yet during writing the fixed inactive value True is
  // returned. Build, which is read from Word alone, is empty for the same reason.
  EXPECT_EQ(App->GetDisplayStatusBar(), WordTrue);
  EXPECT_EQ(App->GetBuild(), u"");
  App->SetWriting(false);
  EXPECT_TRUE(Server().Journal().Empty()) << Server().Journal().Diff({});
  // Writing the text must also work on an active component without a call to Word. The held
  // initials appear in it; the search for "StatusBar" rules out DisplayStatusBar too, as that name
  // contains it.
  const std::string Text = ComponentToText(Form.get());
  EXPECT_NE(Text.find("UserInitials = 'AB'"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("StatusBar"), std::string::npos);
  EXPECT_TRUE(Server().Journal().Empty());
}

TEST_F(ApplicationTest, QuitOnCloseQuitsWithoutSavingBeforeTheDisconnection) {
  int Quits = 0;
  App->SetApplicationQuit([&](HRESULT&) { ++Quits; });
  // Quit has to be called while the sink is still connected. If the disconnection came first, the
  // quit event would not arrive and the handler's count would stay 0.
  App->SetQuitOnClose(true);
  Activate();
  App->Close();
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Application.Quit method(VT_BOOL:0, EmptyParam, EmptyParam)"}));
  EXPECT_EQ(Quits, 1) << "Word's quit event during our own Quit";
  EXPECT_TRUE(Server().HasQuit());
  EXPECT_FALSE(App->GetActive());
  EXPECT_EQ(App->GetConnection(), 0u);
}

TEST_F(ApplicationTest, WordQuittingByItselfDeactivatesTheComponent) {
  // Both rounds use the same component, so the second one also shows that it can be activated
  // again after Word has quit under it.
  for (const bool QuitOnClose : {false, true}) {
    SCOPED_TRACE(QuitOnClose);
    int Quits = 0;
    // The handler refers to this round's counter and has to be replaced in each round. The old one
    // would refer to a variable that no longer exists.
    App->SetApplicationQuit([&](HRESULT&) {
      ++Quits;
      EXPECT_TRUE(App->GetActive()) << "the handler runs first";
    });
    App->SetQuitOnClose(QuitOnClose);
    Activate();
    EXPECT_FALSE(Server().Quit());
    EXPECT_EQ(Quits, 1);
    EXPECT_FALSE(App->GetActive());
    EXPECT_EQ(App->GetConnection(), 0u);
    // With QuitOnClose the deactivation asks once more; it joins the quit under way.
    const Lines Expected =
        QuitOnClose ? Lines{"Application.Quit method(VT_BOOL:0, EmptyParam, EmptyParam)"} : Lines{};
    // With QuitOnClose the component calls Quit from within Word's own quitting. That call is
    // journaled, but raises no second quit event, as the count of 1 above shows.
    EXPECT_TRUE(JournalIs(Server().Journal(), Expected));
    EXPECT_TRUE(HookedExceptions().empty());
  }
}

TEST_F(ApplicationTest, AQuitHandlerThatRaisesStillDeactivatesAndItsExceptionReachesTheHook) {
  // The exception must not leave through the event call into Word. Server().Quit() below returns
  // normally, the component still deactivates, and the message is found in the hook instead.
  App->SetApplicationQuit([](HRESULT&) { throw EWordError("the handler fails"); });
  Activate();
  EXPECT_FALSE(Server().Quit());
  EXPECT_FALSE(App->GetActive());
  EXPECT_EQ(App->GetConnection(), 0u);
  ExpectHookedExceptions(1);
  EXPECT_EQ(HookedExceptions(), Lines{"the handler fails"});
}

TEST_F(ApplicationTest, AHandlerThatDestroysTheComponentOnQuitEndsCleanly) {
  // The component is destroyed while it is still delivering its own event, so nothing that runs
  // after the handler may touch it. App is captured by reference and set to null so that no
  // dangling pointer stays behind in the test.
  App->SetApplicationQuit([&](HRESULT&) {
    delete App;
    App = nullptr;
  });
  App->SetQuitOnClose(true);
  Activate();
  Server().Quit();
  EXPECT_EQ(App, nullptr);
  // With QuitOnClose set, destroying an active component asks Word to quit, and the journal shows
  // it doing so once.
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Application.Quit method(VT_BOOL:0, EmptyParam, EmptyParam)"}));
}

TEST_F(ApplicationTest, EveryFailedActivationLeavesTheComponentInactive) {
  // SetCaption is needed for the last case: an empty caption is neither read nor written on
  // activation, so a fault planned on Caption would never be met.
  struct Case {
    const char* Member;
    bool SetCaption;
  };
  for (const Case& C : {Case{"Version", false}, Case{"Visible", false}, Case{"Caption", true}}) {
    SCOPED_TRACE(C.Member);
    if (C.SetCaption) App->SetCaption(u"Mine");
    // Activation itself creates the server, so the fault is planned from OnCreate, after the
    // server exists and before the component makes its first call to it.
    Registration().Options().OnCreate = [&](wd::WordServer& S) {
      S.FailOnce("Application", C.Member, E_FAIL, "refused");
    };
    // The three cases fail at different depths: reading the version, handling a boolean, and
    // writing a held string. Each has to undo what was done before it and leave no object of the
    // double behind.
    EXPECT_THROW(App->SetActive(true), EOleException);
    EXPECT_FALSE(App->GetActive());
    EXPECT_EQ(wd::WordDouble::LeftOvers(), "");
  }
  // Without the registration no server can be created at all, and the error is an EOleSysError.
  // This comes last because the cases above need the registration.
  Registration().Revoke();
  EXPECT_THROW(App->SetActive(true), EOleSysError);
  EXPECT_FALSE(App->GetActive());
}

TEST_F(ApplicationTest, AFailedQuitStillDisconnectsAndReleases) {
  App->SetQuitOnClose(true);
  Activate();
  // The failure of Quit is reported to the caller, but only after the cleanup: when the exception
  // arrives the component is inactive, its cookie is 0 and the server has no sink left.
  Server().FailOnce("Application", "Quit", E_FAIL, "Word is busy");
  EXPECT_THROW(App->Close(), EOleException);
  EXPECT_FALSE(App->GetActive());
  EXPECT_EQ(App->GetConnection(), 0u);
  EXPECT_EQ(Server().SinkCount(), 0u) << "the sink is disconnected although Quit failed";
  // The next activation connects again.
  App->SetQuitOnClose(false);
  App->SetActive(true);
  EXPECT_NE(App->GetConnection(), 0u);
  App->Close();
}

TEST_F(ApplicationTest, MethodsAndTheDocumentsNeedTheLiveObject) {
  // Written as try and catch because the text matters too: it names the component, here App.
  try {
    App->GetWordDocuments();
    FAIL() << "no exception";
  } catch (const EWordError& E) {
    EXPECT_EQ(E.Message(), "Cannot perform this operation on an inactive App component");
  }
  EXPECT_THROW(App->ScreenRefresh(), EWordError);
  Activate();
  ComPtr<Word::Documents> Docs = App->GetWordDocuments();
  ComPtr<Word::_Document> Doc;
  // From here the calls go to Word's interfaces directly and return an HRESULT, where the
  // component's own methods throw.
  ASSERT_EQ(Docs->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, Doc.ReleaseAndGetAddressOf()), S_OK);
  std::int32_t Count = 0;
  ASSERT_EQ(Docs->get_Count(&Count), S_OK);
  EXPECT_EQ(Count, 1);
  EXPECT_EQ(App->CleanString(u"x"), u"");
  // Unlike Close, this is the plain Word method. The component becomes inactive because the quit
  // event comes back through its sink while the call is running.
  App->Quit(OleVariant::FromBool(WordFalse), EmptyParam, EmptyParam);
  EXPECT_FALSE(App->GetActive()) << "deactivated by Word's quit event";
  EXPECT_TRUE(
      JournalIs(Server().Journal(), {"Application.Documents get",
                                     "Documents.Add method(EmptyParam, EmptyParam, EmptyParam, EmptyParam)",
                                     "Documents.Count get", "Application.CleanString method(VT_BSTR:\"x\")",
                                     "Application.Quit method(VT_BOOL:0, EmptyParam, EmptyParam)"}));
}

// A harmless argument of a method row's parameter type.
template <class T> std::conditional_t<std::is_same_v<T, Word::SafeArrayRef>, SafeArray*, T> ArgOf() {
  // A SafeArrayRef parameter is passed as a SafeArray pointer, for which T{} would not do. The
  // array is static because the pointer has to stay valid after the function returns. Other types
  // get their zero or empty value.
  if constexpr (std::is_same_v<T, Word::SafeArrayRef>) {
    static SafeArray Array = VarArrayOf({});
    return &Array;
  } else {
    return T{};
  }
}

// The Word member a method row calls.
std::string MemberOf(std::string_view Method) {
  // A name without a row gives an empty string, which then fails the comparison with the journal
  // instead of passing unnoticed.
  for (const components::TMethodRow& Row : TWordApplication::MethodRows())
    if (Row.Name == Method) return std::string(Row.Member);
  return {};
}

TEST_F(ApplicationTest, EveryMethodReachesItsMemberOnceWithAllItsArguments) {
  Activate();
  // What the journal must show, in call order: the Word member and its number of arguments. It is
  // filled by the same rows that make the calls.
  std::vector<std::pair<std::string, std::size_t>> Called;
// Each parameter adds a comma and a value, so the list begins with a comma that OC_PP_LIST has to
// take away.
#define WD_TEST_ARG_(T, A) , ArgOf<T>()
// OC_PP_IS_PAIR yields 0 or 1, and joining it to the name picks one of the two macros below. A
// method without parameters has an empty list, takes the 0 form and adds nothing.
#define WD_TEST_ARG(x) OC_PP_JOIN(WD_TEST_ARG_IF_, OC_PP_IS_PAIR(x))(x)
#define WD_TEST_ARG_IF_0(x)
#define WD_TEST_ARG_IF_1(pair) WD_TEST_ARG_ pair
// Counts the parameters by adding 1 for each pair: two pairs give 0 +1 +1 = 2, an empty list gives
// 0.
#define WD_TEST_ONE(x) +OC_PP_IS_PAIR(x)
// Quit is left out because Word's quit event would deactivate the component and each later call
// would throw. The check is made at run time, so the call to Quit is still compiled.
#define OC_METHOD(Result, Name, ...)                                                                         \
  if (std::string(#Name) != "Quit") {                                                                        \
    (void)App->Name(OC_PP_LIST(OC_PP_FOR_EACH(WD_TEST_ARG, __VA_ARGS__)));                                 \
    Called.emplace_back(MemberOf(#Name), std::size_t(0 OC_PP_FOR_EACH(WD_TEST_ONE, __VA_ARGS__)));           \
  }
#define OC_COLLECTION(Accessor, Interface, Member)                                                           \
  EXPECT_TRUE(App->Accessor()) << #Accessor;                                                                 \
  Called.emplace_back(#Member, 0);
#include "officecomp/word/WordApplicationMethods.def"
#undef WD_TEST_ARG
#undef WD_TEST_ARG_
#undef WD_TEST_ONE
  const auto& E = Server().Journal().Entries();
  // Equal sizes mean that no method made an extra call or none at all. The test stops here on a
  // mismatch because the loop uses one index for both lists.
  ASSERT_EQ(E.size(), Called.size()) << Server().Journal().Diff({});
  for (std::size_t i = 0; i < E.size(); ++i) {
    EXPECT_EQ(E[i].Member, Called[i].first);
    EXPECT_EQ(E[i].ArgTexts().size(), Called[i].second) << Called[i].first;
    EXPECT_EQ(E[i].Result, S_OK) << Called[i].first;
  }
  EXPECT_EQ(E[0].Call(), "Application.Documents get");
}

TEST_F(ApplicationTest, AddAddressForwardsBothArrays) {
  Activate();
  SafeArray Tags = VarArrayOf({OleVariant(u"PR_GIVEN_NAME"), OleVariant(u"PR_SURNAME")});
  SafeArray Values = VarArrayOf({OleVariant(u"Ada"), OleVariant(u"Lovelace")});
  // The arrays are passed by pointer and stay with the caller, who uses them again after Close to
  // show that an inactive component refuses the call.
  App->AddAddress(&Tags, &Values);
  EXPECT_TRUE(JournalIs(
      Server().Journal(),
      {"Application.AddAddress method(VT_ARRAY|VT_VARIANT[0..1]:{VT_BSTR:\"PR_GIVEN_NAME\",VT_BSTR:\"PR_SURNAME\"}, "
       "VT_ARRAY|VT_VARIANT[0..1]:{VT_BSTR:\"Ada\",VT_BSTR:\"Lovelace\"})"}))
      << "the double reads both arrays through their references";
  App->Close();
  EXPECT_THROW(App->AddAddress(&Tags, &Values), EWordError);
}

// ---- Events -------------------------------------------------------------------------------------------

TEST_F(ApplicationTest, EveryEventReachesItsHandlerWithItsArguments) {
  // All handlers write to this one list, so the final comparison checks the order of the events as
  // well as their arguments.
  Lines Seen;
  // A missing document or a failed call gives "?", so a wrong argument shows up as a wrong line in
  // the list and not as a crash.
  auto Name = [](Word::_Document* D) {
    WideString N;
    if (!D || FAILED(D->get_Name(&N))) return std::string("?");
    return WideToString(N);
  };
  App->SetDocumentOpen([&](Word::_Document* D, HRESULT&) { Seen.push_back("Open " + Name(D)); });
  App->SetNewDocument([&](Word::_Document* D, HRESULT&) { Seen.push_back("New " + Name(D)); });
  App->SetDocumentChange([&](HRESULT&) { Seen.push_back("Change"); });
  App->SetDocumentBeforeClose([&](Word::_Document* D, WordBool& Cancel, HRESULT&) {
    Seen.push_back("BeforeClose " + Name(D));
    Cancel = WordTrue;
  });
  App->SetDocumentBeforePrint([&](Word::_Document* D, WordBool& Cancel, HRESULT&) {
    Seen.push_back("BeforePrint " + Name(D));
    Cancel = WordTrue;
  });
  // Both flags come in by reference. SaveAsUI arrives as true, which adds " ui" to the line, and
  // is turned off here so that the caller can see the change.
  App->SetDocumentBeforeSave([&](Word::_Document* D, WordBool& SaveAsUI, WordBool& Cancel, HRESULT&) {
    Seen.push_back("BeforeSave " + Name(D) + (SaveAsUI ? " ui" : ""));
    SaveAsUI = WordFalse;
    Cancel = WordTrue;
  });
  App->SetWindowActivate([&](Word::_Document* D, Word::Window* W, HRESULT&) {
    Seen.push_back("Activate " + Name(D) + (W ? " window" : ""));
  });
  App->SetWindowDeactivate([&](Word::_Document* D, Word::Window* W, HRESULT&) {
    Seen.push_back("Deactivate " + Name(D) + (W ? " window" : ""));
  });
  auto Sel = [](Word::WordSelection* S) {
    WideString T;
    if (!S || FAILED(S->get_Text(&T))) return std::string("?");
    return WideToString(T);
  };
  App->SetWindowSelectionChange(
      [&](Word::WordSelection* S, HRESULT&) { Seen.push_back("Select " + Sel(S)); });
  // Also sets the event's result, to a success code other than S_OK; the cancellation still has to
  // reach Word.
  App->SetWindowBeforeDoubleClick([&](Word::WordSelection* S, WordBool& Cancel, HRESULT& R) {
    Seen.push_back("DoubleClick " + Sel(S));
    Cancel = WordTrue;
    R = S_FALSE;
  });
  // Leaves Cancel alone, so RightClick returns false below where DoubleClick returns true.
  App->SetWindowBeforeRightClick(
      [&](Word::WordSelection* S, WordBool&, HRESULT&) { Seen.push_back("RightClick " + Sel(S)); });
  App->SetApplicationQuit([&](HRESULT&) { Seen.push_back("Quit"); });
  Activate();

  const std::string Doc = Server().NewDocument();
  ComPtr<Word::_Document> D;
  {
    ComPtr<Word::Documents> Docs = App->GetWordDocuments();
    // Documents are counted from 1, so this is the one just created.
    ASSERT_EQ(Docs->Item(OleVariant(std::int32_t{1}), D.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<Word::WordRange> Content;
    ASSERT_EQ(D->get_Content(Content.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(Content->put_Text(u"Hello"), S_OK);
  }
  EXPECT_TRUE(Server().CloseDocument(Doc)) << "Cancel reaches Word";
  EXPECT_TRUE(Server().PrintDocument(Doc));
  bool SaveAsUI = true;
  EXPECT_TRUE(Server().SaveDocument(Doc, true, &SaveAsUI));
  EXPECT_FALSE(SaveAsUI) << "SaveAsUI by reference reaches Word";
  Server().ActivateWindow(Doc);
  Server().DeactivateWindow(Doc);
  // Characters 0 to 5 are "Hello". The double click that follows is reported as "Hello\r", the
  // whole paragraph with its end mark.
  Server().SelectText(Doc, 0, 5);
  EXPECT_TRUE(Server().DoubleClick(Doc));
  EXPECT_FALSE(Server().RightClick(Doc));
  D = nullptr;
  const auto Folder = std::filesystem::temp_directory_path() /
                      ("officecomp-word-events-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(Folder);
  const auto File = Folder / "officecomp-word-events.docx";
  {
    ComPtr<Word::Documents> Docs = App->GetWordDocuments();
    ComPtr<Word::_Document> Saved;
    ASSERT_EQ(Docs->Item(OleVariant(std::int32_t{1}), Saved.ReleaseAndGetAddressOf()), S_OK);
    // Saving and closing through the interface add no BeforeSave or BeforeClose line to the list.
    // Those events come from the user's actions above, so the cancelling handler does not stop
    // this Close.
    ASSERT_EQ(Saved->SaveAs(OleVariant(File.u16string()), EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                            EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam),
              S_OK);
    ASSERT_EQ(Saved->Close(EmptyParam, EmptyParam, EmptyParam), S_OK);
  }
  Server().OpenDocument(File.string());
  std::filesystem::remove_all(Folder);
  Server().Documents().CloseAll(); // no events: the user's quit below then asks nothing
  Server().Quit();
  EXPECT_EQ(Seen, (Lines{"New " + Doc, "Change", "BeforeClose " + Doc, "BeforePrint " + Doc,
                         "BeforeSave " + Doc + " ui", "Activate " + Doc + " window",
                         "Deactivate " + Doc + " window", "Select Hello", "DoubleClick Hello\r",
                         "RightClick Hello\r", "Open officecomp-word-events.docx", "Change", "Quit"}));
  EXPECT_FALSE(App->GetActive());
}

TEST_F(ApplicationTest, TheSinkAnswersOnlyTheEventInterfaceOfTheVersion) {
  Activate();
  // The point accepts only sinks that answer its interface: a connected sink did.
  EXPECT_EQ(Server().ApplicationSinks(Word::DIID_ApplicationEvents2), 1u);
  // A second sink, made only to be questioned and never connected. It must refuse the older
  // application interface and the document events, not just unrelated ones.
  ComPtr<IDispatch> Sink(static_cast<IDispatch*>(new TWordApplicationEvents(*App)));
  ComPtr<IUnknown> Answer;
  EXPECT_EQ(Sink->QueryInterface(Word::DIID_ApplicationEvents2, Answer.ReleaseAndGetVoidAddressOf()), S_OK);
  EXPECT_EQ(Sink->QueryInterface(Word::DIID_ApplicationEvents, Answer.ReleaseAndGetVoidAddressOf()),
            E_NOINTERFACE);
  EXPECT_EQ(Sink->QueryInterface(Word::DIID_DocumentEvents, Answer.ReleaseAndGetVoidAddressOf()),
            E_NOINTERFACE);
}

// ---- Form files ---------------------------------------------------------------------------------

TEST_F(ApplicationTest, AFormFileWithHandlersReadsBackWithTheSameHeldValues) {
  // The reader creates objects from the class names in the text, so the form class and the
  // component classes have to be registered first.
  RegisterWordClasses();
  RegisterClass(TWordForm::ClassInfo());
  App->SetCaption(u"Letters");
  App->SetApplicationTop(40);
  App->SetVisible(WordFalse);
  App->SetQuitOnClose(true);
  // The handlers are methods of the form and not lambdas, so that the text can refer to them and
  // the copy can be bound to the methods of its own form.
  App->SetDocumentOpen(MethodOf<&TWordForm::AppDocumentOpen>(Form.get()));
  App->SetDocumentBeforeClose(MethodOf<&TWordForm::AppDocumentBeforeClose>(Form.get()));
  // Opened before writing so that the active state is part of the text; reading it back then
  // activates the copy.
  App->Open();
  const std::string Text = ComponentToText(Form.get());
  // QuitOnClose ends the first Word here, so the one used below was started by the copy.
  App->Close();

  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* Copy = dynamic_cast<TWordApplication*>(Read->FindComponent("App"));
  ASSERT_NE(Copy, nullptr);
  ASSERT_TRUE(Copy->GetActive());
  // Writing the copy again has to give the same text, which compares all written values and
  // handlers at once.
  EXPECT_EQ(ComponentToText(Read.get()), Text);
  EXPECT_EQ(Copy->GetQuitOnClose(), true);
  const std::string Doc = Server().NewDocument();
  // The cancellation and the count below show that the event reached the handler of the form that
  // was read, not that of the original.
  EXPECT_TRUE(Server().CloseDocument(Doc));
  EXPECT_EQ(static_cast<TWordForm*>(Read.get())->Closes, 1);
  // Destroying the form destroys the active copy, whose QuitOnClose was read from the text, and so
  // Word quits.
  Read.reset();
  EXPECT_TRUE(Server().HasQuit());
}

} // namespace
} // namespace officecomp::word::test
