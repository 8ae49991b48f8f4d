// The Word double as a server, through the typed Word interfaces: documents added and opened (read-only
// and the two passwords honoured), their text through ranges, SaveAs to a file that Open reads back,
// closed documents and a quit server refusing calls, Word 8's two-argument Add, the event points by
// version, and the journal.
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/WordCreators.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/office/word/WordDoubleTesting.h"

#include <random>
#include <filesystem>

namespace officecomp::office::word::testkit {
namespace {

// Reports a failed read with EXPECT, since the fatal ASSERT macros need a void function. The
// caller then compares whatever T still holds.
std::u16string Text(Word::WordRange* R) {
  WideString T;
  EXPECT_EQ(R->get_Text(&T), S_OK);
  return std::u16string(T);
}

// All four arguments are passed as omitted. A refused Add is reported here, so the callers go
// straight on with the returned pointer.
ComPtr<Word::_Document> Add(Word::Documents* Docs) {
  ComPtr<Word::_Document> D;
  EXPECT_EQ(Docs->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, D.ReleaseAndGetAddressOf()), S_OK);
  return D;
}

// Hands back the raw HRESULT because the callers expect refusals as well as successes. ReadOnly is
// the third argument, the open password the fifth and the write password the eighth. D may already
// hold a document: its reference is released before the new one is stored.
HRESULT Open(Word::Documents* Docs, const std::filesystem::path& File, const OleVariant& ReadOnly,
             const OleVariant& Password, const OleVariant& WritePassword, ComPtr<Word::_Document>& D) {
  return Docs->Open(OleVariant(File.u16string()), EmptyParam, ReadOnly, EmptyParam, Password, EmptyParam,
                    EmptyParam, WritePassword, EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                    D.ReleaseAndGetAddressOf());
}

class ServerTest : public WordDoubleTest {
protected:
  // Only a name is made here. The random number keeps test processes running at the same time from
  // sharing one file.
  std::filesystem::path File =
      std::filesystem::temp_directory_path() /
      ("officecomp-word-double-test-" + std::to_string(std::random_device{}()) + ".docx");
  void TearDown() override {
    // A test that never saved has no file, and remove then just returns false.
    std::filesystem::remove(File);
    WordDoubleTest::TearDown();
  }
};

TEST_F(ServerTest, DocumentsTextAndFilesRoundTrip) {
  {
    auto App = Word::CoWordApplication::Create();
    ComPtr<Word::Documents> Docs;
    ASSERT_EQ(App->get_Documents(Docs.ReleaseAndGetAddressOf()), S_OK);
    auto D = Add(Docs.Get());
    WideString Name;
    ASSERT_EQ(D->get_Name(&Name), S_OK);
    EXPECT_EQ(Name, u"Document1");
    ComPtr<Word::WordRange> R;
    // An empty range at position 0, so the text goes in before the paragraph mark that ends the
    // document.
    ASSERT_EQ(D->Range(OleVariant(std::int32_t{0}), OleVariant(std::int32_t{0}), R.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(R->put_Text(u"Dear Ann"), S_OK);
    // Bold is an integer property in which -1 is true and 0 is false.
    ASSERT_EQ(R->put_Bold(-1), S_OK);
    std::int32_t Bold = 0;
    ASSERT_EQ(R->get_Bold(&Bold), S_OK);
    EXPECT_EQ(Bold, -1);
    // The eight characters put in, followed by the document's closing paragraph mark.
    EXPECT_EQ(Server().DocumentText("Document1"), u"Dear Ann\r");
    // The fourth argument is the password to open the file, the sixth the password to write to it.
    ASSERT_EQ(D->SaveAs(OleVariant(File.u16string()), EmptyParam, EmptyParam, OleVariant(u"open"), EmptyParam,
                        OleVariant(u"write"), EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam),
              S_OK);
    ASSERT_EQ(D->Close(EmptyParam, EmptyParam, EmptyParam), S_OK);
    EXPECT_EQ(R->get_Text(&Name), RPC_E_DISCONNECTED) << "a closed document's range";

    ComPtr<Word::_Document> Again;
    EXPECT_TRUE(FAILED(Open(Docs.Get(), File, EmptyParam, OleVariant(u"wrong"), EmptyParam, Again)));
    ASSERT_EQ(Open(Docs.Get(), File, EmptyParam, OleVariant(u"open"), EmptyParam, Again), S_OK);
    // Starts as the opposite of the expected value, so a getter that wrote nothing would be
    // noticed.
    WordBool ReadOnly = WordFalse;
    ASSERT_EQ(Again->get_ReadOnly(&ReadOnly), S_OK);
    EXPECT_EQ(ReadOnly, WordTrue) << "no write password: read-only";
    ComPtr<Word::WordRange> Content;
    ASSERT_EQ(Again->get_Content(Content.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Text(Content.Get()), u"Dear Ann\r");
    ASSERT_EQ(Again->Close(EmptyParam, EmptyParam, EmptyParam), S_OK);
    // With both passwords the document is writable, unlike the open before it.
    ASSERT_EQ(Open(Docs.Get(), File, EmptyParam, OleVariant(u"open"), OleVariant(u"write"), Again), S_OK);
    ASSERT_EQ(Again->get_ReadOnly(&ReadOnly), S_OK);
    EXPECT_EQ(ReadOnly, WordFalse);
    // Opens the file once more while the previous document is still open. Again now holds the
    // newer document, and the refused call after Quit is made on that one.
    ASSERT_EQ(Open(Docs.Get(), File, OleVariant::FromBool(WordTrue), OleVariant(u"open"),
                   OleVariant(u"write"), Again),
              S_OK);
    ASSERT_EQ(App->Quit(OleVariant::FromBool(WordFalse), EmptyParam, EmptyParam), S_OK);
    // Differs from the closed document's RPC_E_DISCONNECTED above: here the whole server is gone.
    EXPECT_EQ(Again->get_ReadOnly(&ReadOnly), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(App->get_Visible(&ReadOnly), RPC_S_SERVER_UNAVAILABLE);
  }
  // Two calls follow Quit in the block, yet Quit is expected last, so calls refused by a quit
  // server leave no line here.
  const std::vector<std::string> Calls = Journal().Lines(true);
  EXPECT_EQ(Calls.front(), "Application.Documents get");
  EXPECT_EQ(Calls.back(), "Application.Quit method");
}

class Version8ServerTest : public WordDoubleTest {
protected:
  WordDoubleOptions Options() override { return {u"8.0", {}}; }
};

TEST_F(Version8ServerTest, AddTakesTwoArgumentsAndOnlyApplicationEventsIsOffered) {
  auto App = Word::CoWordApplication::Create();
  ComPtr<Word::Documents> Docs;
  ASSERT_EQ(App->get_Documents(Docs.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<Word::_Document> D;
  // The count decides, not the content: four omitted arguments are still four.
  EXPECT_EQ(Docs->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, D.ReleaseAndGetAddressOf()),
            DISP_E_BADPARAMCOUNT);
  OleVariant R;
  OleVariant Args[] = {EmptyParam, EmptyParam};
  // The typed interface only has the four-argument Add, so the two-argument form goes through
  // IDispatch.
  ASSERT_EQ(InvokeMember(Docs.Get(), nullptr, TDispMember{u"Add", 0}, DISPATCH_METHOD, 0, Args, &R), S_OK);
  EXPECT_EQ(R.VType(), VT_DISPATCH);
  // Releases the new document before the server is asked to quit.
  R.Clear();
  WordBool Check = WordFalse;
  EXPECT_EQ(App->get_CheckLanguage(&Check), DISP_E_MEMBERNOTFOUND) << "a member of Word 9";

  // A sink must answer the point's interface: ApplicationEvents only.
  auto Sink = ComPtr<EventRecorder>(new EventRecorder);
  std::uint32_t Cookie = 0;
  InterfaceConnect(App.Get(), Word::DIID_ApplicationEvents2, Sink.Get(), Cookie);
  // InterfaceConnect reports no error here; a cookie still at 0 is the sign that nothing was
  // connected.
  EXPECT_EQ(Cookie, 0u);
  ASSERT_EQ(App->Quit(EmptyParam, EmptyParam, EmptyParam), S_OK);
}

TEST_F(ServerTest, TheUsersActionsRaiseTheApplicationAndDocumentEvents) {
  struct TSink : EventRecorder {
    const IID* Answers = nullptr;
    // Answers just the one event interface chosen by the test. Event interfaces are dispatch
    // interfaces, so the IDispatch pointer serves for it.
    void* DoQueryInterface(const IID& riid) noexcept override {
      return Answers && IsEqualGUID(riid, *Answers) ? static_cast<IDispatch*>(this) : nullptr;
    }
  };
  auto App = Word::CoWordApplication::Create();
  ComPtr<TSink> Sink(new TSink);
  Sink->Answers = &Word::DIID_ApplicationEvents2;
  // The recorder cancels the events with these ids; 6 is the one raised before a document closes.
  Sink->CancelIds = {6};
  std::uint32_t Cookie = 0;
  InterfaceConnect(App.Get(), Word::DIID_ApplicationEvents2, Sink.Get(), Cookie);
  ASSERT_NE(Cookie, 0u);
  const std::string Doc = Server().NewDocument();
  // True means that the handler cancelled the action, so the document stays open for the next
  // steps.
  EXPECT_TRUE(Server().CloseDocument(Doc));
  EXPECT_FALSE(Server().SaveDocument(Doc, true));
  EXPECT_TRUE(Server().Quit()) << "a cancelled before-close stops the quit";
  Sink->CancelIds.clear();
  EXPECT_FALSE(Server().Quit());
  // New document gives 9 and 3, the cancelled close 6, the save 8, and the cancelled quit 6. The
  // last quit gives 6, 3 and 2.
  EXPECT_EQ(Sink->Ids, (std::vector<DISPID>{9, 3, 6, 8, 6, 6, 3, 2}));
  // Index 3 is the save: the document, the save dialog flag passed as true, and Cancel still
  // false. Both flags go by reference so that a sink can change them.
  EXPECT_EQ(Sink->Events[3], "8(VT_DISPATCH:(object), VT_BOOL|VT_BYREF:-1, VT_BOOL|VT_BYREF:0)");
  EXPECT_EQ(Server().SinkCount(), 0u) << "a quit server lets go of its sinks";
}

} // namespace
} // namespace officecomp::office::word::testkit
