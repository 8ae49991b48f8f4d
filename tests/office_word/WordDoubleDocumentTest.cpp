// The Word double's documents and ranges as the document and range components reach them: settings and
// fixed members, passwords shown in the journal by length only, the character formatting and the case
// of a range, moving and editing ranges, the active document, window and selection, and the document
// events (Close on Document.Close, New and Open for documents based on another), also when a handler
// lets go of the document while its event is delivered.
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/bindings/WordCreators.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/office/word/WordDoubleTesting.h"

#include <filesystem>
#include <functional>
#include <random>

namespace officecomp::office::word::testkit {
namespace {

// An event sink that records each event through EventRecorder and can then run a handler of the
// test's, for checking what happens when a client acts while an event is being delivered.
struct TDocumentSink : EventRecorder {
  std::function<void()> OnEvent;
  // The document events are a dispatch interface, so a caller asking for their id gets the sink's
  // IDispatch and delivers through Invoke. Without this answer the sink could not be connected.
  void* DoQueryInterface(const IID& riid) noexcept override {
    return IsEqualGUID(riid, Word::DIID_DocumentEvents) ? static_cast<IDispatch*>(this) : nullptr;
  }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags, DISPPARAMS* dp,
                                    VARIANT* r, EXCEPINFO* e, std::uint32_t* a) override {
    const HRESULT hr = EventRecorder::Invoke(id, iid, lcid, flags, dp, r, e, a);
    // Runs after the event is recorded, so Ids is right even when the handler disconnects the
    // sink. Nothing of the sink is used once the handler returns.
    if (OnEvent) OnEvent();
    return hr;
  }
};

class DocumentTest : public WordDoubleTest {
protected:
  void SetUp() override {
    WordDoubleTest::SetUp();
    App = Word::CoWordApplication::Create();
    ASSERT_EQ(App->get_Documents(Docs.ReleaseAndGetAddressOf()), S_OK);
  }
  // Gtest runs TearDown even after a failed SetUp, so App may be null. Quit is left out when the
  // test has already quit the server. The references go before the base class's TearDown, and
  // HasQuit is asked while the server can still be reached.
  void TearDown() override {
    Docs = nullptr;
    if (App && !Server().HasQuit()) {
      EXPECT_EQ(App->Quit(EmptyParam, EmptyParam, EmptyParam), S_OK);
    }
    App = nullptr;
    WordDoubleTest::TearDown();
  }
  // Uses EXPECT because ASSERT needs a function that returns void. A failure is recorded and the
  // test goes on with whatever D holds.
  ComPtr<Word::_Document> Add() {
    ComPtr<Word::_Document> D;
    EXPECT_EQ(Docs->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, D.ReleaseAndGetAddressOf()), S_OK);
    return D;
  }
  static ComPtr<Word::WordRange> Content(Word::_Document* D) {
    ComPtr<Word::WordRange> R;
    EXPECT_EQ(D->get_Content(R.ReleaseAndGetAddressOf()), S_OK);
    return R;
  }
  static std::u16string Text(Word::WordRange* R) {
    WideString T;
    EXPECT_EQ(R->get_Text(&T), S_OK);
    return std::u16string(T);
  }

  ComPtr<Word::_Application> App;
  ComPtr<Word::Documents> Docs;
};

TEST_F(DocumentTest, SettingsReadAndWriteTheDocumentAndFixedMembersReadTheirValues) {
  auto D = Add();
  std::int32_t Zone = 0;
  ASSERT_EQ(D->get_HyphenationZone(&Zone), S_OK);
  EXPECT_EQ(Zone, 18) << "a new document's zone";
  ASSERT_EQ(D->put_HyphenationZone(21), S_OK);
  ASSERT_EQ(D->get_HyphenationZone(&Zone), S_OK);
  EXPECT_EQ(Zone, 21);
  // Out values start as something other than the expected answer, so a call that returns S_OK
  // without writing them is caught.
  WordBool Saved = WordTrue, Flag = WordFalse;
  ASSERT_EQ(D->get_Saved(&Saved), S_OK);
  EXPECT_EQ(Saved, WordFalse) << "a changed setting makes the document unsaved";
  ASSERT_EQ(D->put_UserControl(WordTrue), S_OK);
  ASSERT_EQ(D->get_UserControl(&Flag), S_OK);
  EXPECT_EQ(Flag, WordTrue);
  // TOleEnum is unsigned, so the -1 for no protection reads as 0xFFFFFFFF. Type starts at 99
  // because the expected answer is 0.
  TOleEnum Type = 99, Protection = 0;
  ASSERT_EQ(D->get_Type(&Type), S_OK);
  ASSERT_EQ(D->get_ProtectionType(&Protection), S_OK);
  EXPECT_EQ(Type, 0u);
  EXPECT_EQ(Protection, 0xFFFFFFFFu) << "wdNoProtection";
  WideString Code;
  ASSERT_EQ(D->get_CodeName(&Code), S_OK);
  EXPECT_EQ(Code, u"ThisDocument");
  ASSERT_EQ(D->put_Password(u"secret"), S_OK);
  ASSERT_EQ(D->get_HasPassword(&Flag), S_OK);
  EXPECT_EQ(Flag, WordTrue);
  // Zero is accepted as a zone; only the result of the call is checked here, not the value stored.
  EXPECT_EQ(D->put_HyphenationZone(0), S_OK);
  EXPECT_EQ(D->put_ConsecutiveHyphensLimit(7), S_OK);
  std::int32_t Limit = 0;
  ASSERT_EQ(D->get_ConsecutiveHyphensLimit(&Limit), S_OK);
  EXPECT_EQ(Limit, 7);
}

TEST_F(DocumentTest, PasswordsReachTheJournalOnlyAsEmptyOrByLength) {
  const auto File = std::filesystem::temp_directory_path() /
                    ("officecomp-word-double-pw-" + std::to_string(std::random_device{}()) + ".docx");
  auto D = Add();
  // Drops what SetUp and Add recorded, so that the comparison at the end can list every entry from
  // here on.
  Journal().Clear();
  // "open sesame" has 11 characters with its space, the length the journal shows. An empty
  // password is shown as empty and not as length 0.
  ASSERT_EQ(D->put_Password(u"open sesame"), S_OK);
  ASSERT_EQ(D->put_WritePassword(u""), S_OK);
  // The fourth argument is the open password and the sixth the write password, so the entry must
  // hide both, at lengths 3 and 4, while the other arguments stay readable.
  ASSERT_EQ(D->SaveAs(OleVariant(File.u16string()), EmptyParam, EmptyParam, OleVariant(u"abc"), EmptyParam,
                      OleVariant(u"wxyz"), EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam),
            S_OK);
  ASSERT_EQ(D->Protect(2, EmptyParam, OleVariant(u"pq"), EmptyParam, EmptyParam), S_OK);
  // A password argument that is no string has no length to show. The journal says just that, and
  // the value 5 does not appear.
  ASSERT_EQ(D->Unprotect(OleVariant(std::int32_t{5})), S_OK);
  ASSERT_EQ(D->Close(EmptyParam, EmptyParam, EmptyParam), S_OK);
  ComPtr<Word::_Document> Again;
  // The fifth argument is the open password "abc" and the eighth the write password. The file was
  // saved with "wxyz" for writing, yet an empty write password still lets it open.
  ASSERT_EQ(Docs->Open(OleVariant(File.u16string()), EmptyParam, EmptyParam, EmptyParam, OleVariant(u"abc"),
                       EmptyParam, EmptyParam, OleVariant(u""), EmptyParam, EmptyParam, EmptyParam,
                       EmptyParam, Again.ReleaseAndGetAddressOf()),
            S_OK);
  std::filesystem::remove(File);
  // Compares the whole journal in order, so an extra entry or one showing a password in clear
  // would fail.
  EXPECT_TRUE(JournalIs(
      Journal(),
      {"Document1.Password put(Password(length 11))", "Document1.WritePassword put(Password(empty))",
       "Document1.SaveAs method(" + OleVariant(File.u16string()).DebugString() +
           ", EmptyParam, EmptyParam, Password(length 3), EmptyParam, Password(length 4), EmptyParam, "
           "EmptyParam, EmptyParam, EmptyParam, EmptyParam)",
       "Document1.Protect method(VT_I4:2, EmptyParam, Password(length 2), EmptyParam, EmptyParam)",
       "Document1.Unprotect method(Password(not a string))",
       "Document1.Close method(EmptyParam, EmptyParam, EmptyParam)",
       "Documents.Open method(" + OleVariant(File.u16string()).DebugString() +
           ", EmptyParam, EmptyParam, EmptyParam, Password(length 3), EmptyParam, EmptyParam, "
           "Password(empty), EmptyParam, EmptyParam, EmptyParam, EmptyParam)"}));
}

TEST_F(DocumentTest, RangesCarryEveryCharacterFormatAndTheirCase) {
  auto D = Add();
  auto R = Content(D.Get());
  ASSERT_EQ(R->put_Text(u"hello world"), S_OK);
  // After put_Text the range covers just the new text; the paragraph mark that ends the story is
  // outside it.
  EXPECT_EQ(Text(R.Get()), u"hello world");
  TOleEnum Case = 99;
  ASSERT_EQ(R->get_Case(&Case), S_OK);
  EXPECT_EQ(Case, 0u) << "wdLowerCase";
  // Case 4 raises only the first letter of the sentence: "Hello world", not "Hello World".
  ASSERT_EQ(R->put_Case(4), S_OK);
  EXPECT_EQ(Text(R.Get()), u"Hello world");
  ASSERT_EQ(R->put_Underline(1), S_OK);
  ASSERT_EQ(R->put_HighlightColorIndex(7), S_OK);
  ASSERT_EQ(R->put_LanguageID(1031), S_OK);
  ASSERT_EQ(R->put_CombineCharacters(WordTrue), S_OK);
  ASSERT_EQ(R->put_ID(u"p1"), S_OK);
  // Width and Kana are read without having been written here, so the 6 and 8 expected below are
  // what the text has by default.
  TOleEnum Underline = 0, Highlight = 0, Language = 0, Width = 0, Kana = 0;
  WordBool Combine = WordFalse;
  WideString Id;
  std::int32_t Length = 0;
  ASSERT_EQ(R->get_Underline(&Underline), S_OK);
  ASSERT_EQ(R->get_HighlightColorIndex(&Highlight), S_OK);
  ASSERT_EQ(R->get_LanguageID(&Language), S_OK);
  ASSERT_EQ(R->get_CharacterWidth(&Width), S_OK);
  ASSERT_EQ(R->get_Kana(&Kana), S_OK);
  ASSERT_EQ(R->get_CombineCharacters(&Combine), S_OK);
  ASSERT_EQ(R->get_ID(&Id), S_OK);
  ASSERT_EQ(R->get_StoryLength(&Length), S_OK);
  // One comparison for all the values shows every wrong one at once. The length is 12: the 11
  // characters of "Hello world" and the final paragraph mark, which the story counts though the
  // range leaves it out.
  EXPECT_EQ(std::tuple(Underline, Highlight, Language, Width, Kana, Combine, std::u16string(Id), Length),
            std::tuple(1u, 7u, 1031u, 6u, 8u, WordTrue, std::u16string(u"p1"), 12));
  EXPECT_TRUE(FAILED(R->put_CharacterWidth(9999999))) << "wdUndefined cannot be written";
}

TEST_F(DocumentTest, RangesMoveAndEditAsWordsDo) {
  auto D = Add();
  auto R = Content(D.Get());
  ASSERT_EQ(R->put_Text(u"abcdef"), S_OK);
  ASSERT_EQ(R->SetRange(1, 3), S_OK);
  EXPECT_EQ(Text(R.Get()), u"bc");
  std::int32_t Moved = 0, Start = -1, End = -1;
  // With the unit left out, Move goes by characters. From 1 to 3 the range first collapses to 3,
  // which counts as one move, and the second takes it to 4.
  ASSERT_EQ(R->Move(EmptyParam, OleVariant(std::int32_t{2}), &Moved), S_OK);
  ASSERT_EQ(R->get_Start(&Start), S_OK);
  ASSERT_EQ(R->get_End(&End), S_OK);
  EXPECT_EQ(std::tuple(Moved, Start, End), std::tuple(2, 4, 4)) << "collapsed to its end, then one more";
  // Only the end moves, two characters from 4 to 6, so the range is no longer empty and covers
  // "ef".
  ASSERT_EQ(R->MoveEnd(OleVariant(std::int32_t{1}), OleVariant(std::int32_t{2}), &Moved), S_OK);
  EXPECT_EQ(Text(R.Get()), u"ef");
  ASSERT_EQ(R->Move(OleVariant(std::int32_t{6}), OleVariant(std::int32_t{-1}), &Moved), S_OK);
  ASSERT_EQ(R->get_Start(&Start), S_OK);
  EXPECT_EQ(Start, 0) << "to the start of the story";
  EXPECT_TRUE(FAILED(R->Move(OleVariant(std::int32_t{3}), EmptyParam, &Moved))) << "a unit it cannot move by";
  // The refused Move left the range at 0, so "<" goes in front of the text and the range grows to
  // cover it. Delete without a count then removes just that, and the range is empty at 0 again. A
  // count of 2 from there takes "ab" and leaves "cdef".
  ASSERT_EQ(R->InsertAfter(u"<"), S_OK);
  ASSERT_EQ(R->Delete(EmptyParam, EmptyParam, &Moved), S_OK);
  EXPECT_EQ(Moved, 1);
  ASSERT_EQ(R->Delete(EmptyParam, OleVariant(std::int32_t{2}), &Moved), S_OK);
  EXPECT_EQ(Moved, 2);
  EXPECT_EQ(Server().DocumentText("Document1"), u"cdef\r");
  // Cutting "cd" leaves "ef", and position 2 is then just before the final paragraph mark, so
  // pasting there gives "efcd". The offsets are those after the cut.
  ASSERT_EQ(R->SetRange(0, 2), S_OK);
  ASSERT_EQ(R->Cut(), S_OK);
  ASSERT_EQ(R->SetRange(2, 2), S_OK);
  ASSERT_EQ(R->Paste(), S_OK);
  EXPECT_EQ(Server().DocumentText("Document1"), u"efcd\r");
  auto Whole = Content(D.Get());
  WordBool Inside = WordFalse;
  // The test is one-way: R lies inside the whole content, but the whole content reaches beyond R.
  ASSERT_EQ(R->InRange(Whole.Get(), &Inside), S_OK);
  EXPECT_EQ(Inside, WordTrue);
  ASSERT_EQ(Whole->InRange(R.Get(), &Inside), S_OK);
  EXPECT_EQ(Inside, WordFalse);
  std::int32_t Words = 0;
  // The text becomes "one two efcd", and statistic 0 counts its three words.
  ASSERT_EQ(Whole->InsertBefore(u"one two "), S_OK);
  ASSERT_EQ(Whole->ComputeStatistics(0, &Words), S_OK);
  EXPECT_EQ(Words, 3);
}

TEST_F(DocumentTest, TheActiveDocumentWindowAndSelectionFollowActivationAndSelect) {
  ComPtr<Word::Window> W;
  EXPECT_TRUE(FAILED(App->get_ActiveWindow(W.ReleaseAndGetAddressOf()))) << "no document open";
  auto First = Add();
  auto Second = Add();
  EXPECT_EQ(Server().ActiveDocumentName(), "Document2") << "the newest";
  // Makes the older document active, so the caption below has to follow activation and cannot just
  // be that of the newest.
  ASSERT_EQ(First->Activate(), S_OK);
  ASSERT_EQ(App->get_ActiveWindow(W.ReleaseAndGetAddressOf()), S_OK);
  WideString Caption;
  ASSERT_EQ(W->get_Caption(&Caption), S_OK);
  EXPECT_EQ(Caption, u"Document1");
  auto R = Content(Second.Get());
  ASSERT_EQ(R->put_Text(u"pick me"), S_OK);
  // In "pick me" the space is at 4, so 5 to 7 covers "me". Selecting it must also make Document2
  // active again, since Document1 was activated before.
  ASSERT_EQ(R->SetRange(5, 7), S_OK);
  ASSERT_EQ(R->Select(), S_OK);
  ComPtr<Word::WordSelection> S;
  ASSERT_EQ(App->get_Selection(S.ReleaseAndGetAddressOf()), S_OK);
  WideString Picked;
  ASSERT_EQ(S->get_Text(&Picked), S_OK);
  EXPECT_EQ(Picked, u"me");
  EXPECT_EQ(Server().ActiveDocumentName(), "Document2");
  EXPECT_EQ(Server().SelectionSpan(), (model::TextSpan{5, 7}));
}

TEST_F(DocumentTest, DocumentEventsComeOnCloseAndForDocumentsBasedOnIt) {
  auto Base = Add();
  ComPtr<TDocumentSink> Sink(new TDocumentSink);
  std::uint32_t Cookie = 0;
  InterfaceConnect(Base.Get(), Word::DIID_DocumentEvents, Sink.Get(), Cookie);
  ASSERT_NE(Cookie, 0u);
  ComPtr<Word::_Document> Based;
  // Documents based on Document1 raise New on it, one through the client here and one through the
  // server below. Document4, made without a base, raises nothing, so the ids are 4, 4 and then 6
  // for the Close.
  ASSERT_EQ(
      Docs->Add(OleVariant(u"Document1"), EmptyParam, EmptyParam, EmptyParam, Based.ReleaseAndGetAddressOf()),
      S_OK);
  Server().NewDocument("Document1");
  Server().NewDocument();
  ASSERT_EQ(Base->Close(EmptyParam, EmptyParam, EmptyParam), S_OK);
  EXPECT_EQ(Sink->Ids, (std::vector<DISPID>{4, 4, 6}));
  EXPECT_EQ(Server().DocumentNames(), (std::vector<std::string>{"Document4", "Document3", "Document2"}));
  // Base has been closed but the test still holds its reference, so its connection can still be
  // taken down.
  InterfaceDisconnect(Base.Get(), Word::DIID_DocumentEvents, Cookie);
}

TEST_F(DocumentTest, AddingAndOpeningRaiseTheApplicationsEventsOnceADocument) {
  // Like TDocumentSink, but answering for the application's events and without a handler.
  struct TAppSink : EventRecorder {
    void* DoQueryInterface(const IID& riid) noexcept override {
      return IsEqualGUID(riid, Word::DIID_ApplicationEvents2) ? static_cast<IDispatch*>(this) : nullptr;
    }
  };
  ComPtr<TAppSink> Sink(new TAppSink);
  std::uint32_t Cookie = 0;
  InterfaceConnect(App.Get(), Word::DIID_ApplicationEvents2, Sink.Get(), Cookie);
  ASSERT_NE(Cookie, 0u);
  const auto File = std::filesystem::temp_directory_path() /
                    ("officecomp-word-double-events-" + std::to_string(std::random_device{}()) + ".docx");
  auto D = Add();
  ASSERT_EQ(D->SaveAs(OleVariant(File.u16string()), EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                      EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam),
            S_OK);
  // The document must be closed first, or the first Open would find it still open and load
  // nothing.
  ASSERT_EQ(D->Close(EmptyParam, EmptyParam, EmptyParam), S_OK);
  // Letting go of Opened at the end of a pass does not close the document. The second Open finds
  // the file already open and raises nothing, otherwise the ids would go on with another 4.
  for (int Twice = 0; Twice < 2; ++Twice) {
    ComPtr<Word::_Document> Opened;
    ASSERT_EQ(Docs->Open(OleVariant(File.u16string()), EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                         EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                         Opened.ReleaseAndGetAddressOf()),
              S_OK);
  }
  std::filesystem::remove(File);
  EXPECT_EQ(Sink->Ids, (std::vector<DISPID>{9, 3, 4, 3})) << "NewDocument, then DocumentOpen, once each";
  InterfaceDisconnect(App.Get(), Word::DIID_ApplicationEvents2, Cookie);
}

TEST_F(DocumentTest, AHandlerThatLetsGoOfTheDocumentDuringCloseLeavesNothingBehind) {
  ComPtr<Word::_Document> D = Add();
  ComPtr<TDocumentSink> Sink(new TDocumentSink);
  std::uint32_t Cookie = 0;
  InterfaceConnect(D.Get(), Word::DIID_DocumentEvents, Sink.Get(), Cookie);
  // D will be null before Close returns, so the call is made through a plain pointer that holds no
  // reference. The object has to stay alive by itself until Close is done.
  Word::_Document* Raw = D.Get();
  // Disconnects while D still holds its reference and only then drops it, so both the connection
  // and the last client reference go in the middle of the event's delivery.
  Sink->OnEvent = [&] {
    InterfaceDisconnect(Raw, Word::DIID_DocumentEvents, Cookie);
    D = nullptr; // the caller's last reference goes while Close is under way
  };
  // Raw must not be used after this line, as the test no longer holds a reference to the document.
  EXPECT_EQ(Raw->Close(EmptyParam, EmptyParam, EmptyParam), S_OK);
  EXPECT_EQ(Sink->Ids, (std::vector<DISPID>{6}));
  EXPECT_EQ(Server().DocumentNames(), (std::vector<std::string>{}));
  // InterfaceDisconnect sets the cookie it is given to 0, which shows that the handler's
  // disconnect went through.
  EXPECT_EQ(Cookie, 0u);
}

} // namespace
} // namespace officecomp::office::word::testkit
