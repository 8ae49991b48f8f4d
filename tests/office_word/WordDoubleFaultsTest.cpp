// Planned faults of the Word double: FindConnectionPoint faults fail connecting and disconnecting a
// sink; a fault that could never happen is refused when planned, naming the call; one whose call never
// came is reported (the fixture fails such a test); and a failure carries its own call's error info or
// none, never info left pending from before.
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/WordCreators.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/office/word/WordDoubleTesting.h"

namespace officecomp::office::word::testkit {
namespace {

// Answers the ApplicationEvents2 IID with its own IDispatch and every other IID with null, so it
// can be connected to that one event interface and no other.
struct TApplicationSink : EventRecorder {
  void* DoQueryInterface(const IID& riid) noexcept override {
    return IsEqualGUID(riid, Word::DIID_ApplicationEvents2) ? static_cast<IDispatch*>(this) : nullptr;
  }
};

class WordDoubleFaults : public WordDoubleTest {};

TEST_F(WordDoubleFaults, PlannedFindConnectionPointFaultsFailConnectingAndDisconnecting) {
  auto app = Word::CoWordApplication::Create();
  ComPtr<TApplicationSink> sink(new TApplicationSink);
  std::uint32_t cookie = 0;
  // FailOnce arms a single failure. The first InterfaceConnect uses it up and leaves the cookie at
  // 0; the identical second call goes through. Neither call hands back a result here, so the
  // cookie is what tells a connection from a failure.
  Server().FailOnce("Application", "FindConnectionPoint", E_FAIL);
  InterfaceConnect(app.Get(), Word::DIID_ApplicationEvents2, sink.Get(), cookie);
  EXPECT_EQ(cookie, 0u) << "connected past a planned fault";
  InterfaceConnect(app.Get(), Word::DIID_ApplicationEvents2, sink.Get(), cookie);
  ASSERT_NE(cookie, 0u);
  // The lower-case spelling still hits the call. A failed disconnection must keep the cookie,
  // because the retry below needs it to end the same connection; until then the server still
  // counts one sink.
  Server().FailOnce("Application", "findconnectionpoint", RPC_E_DISCONNECTED);
  InterfaceDisconnect(app.Get(), Word::DIID_ApplicationEvents2, cookie);
  EXPECT_NE(cookie, 0u) << "disconnected past a planned fault";
  EXPECT_EQ(Server().ApplicationSinks(Word::DIID_ApplicationEvents2), 1u);
  InterfaceDisconnect(app.Get(), Word::DIID_ApplicationEvents2, cookie);
  EXPECT_EQ(cookie, 0u);
}

TEST_F(WordDoubleFaults, AFaultThatCouldNeverHappenIsRefusedNamingTheCall) {
  auto app = Word::CoWordApplication::Create();
  // Each row pairs a fault that must be refused with a piece of text its message must contain. The
  // rows differ in what makes them impossible: a name no object has, a member of another object, a
  // success code, a call number of 0, or a call kind the member does not have.
  const struct {
    PlannedFault Fault;
    const char* Named;
  } refused[] = {
      {{"Application", "Captoin", std::nullopt, E_FAIL, "", 1, true}, "Application.Captoin"},
      {{"*", "Vsible", std::nullopt, E_FAIL, "", 1, false}, "Vsible"},
      {{"Application", "Open", std::nullopt, E_FAIL, "", 1, true}, "Application.Open"}, // a Documents member
      {{"Application", "Visible", std::nullopt, S_OK, "", 1, true}, "Application.Visible (call 1)"},
      {{"Application", "Visible", std::nullopt, E_FAIL, "", 0, true}, "counted from 1"},
      {{"Application", "Version", CallKind::Put, E_FAIL, "", 1, true}, "Application.Version put (call 1)"},
      {{"Application", "Quit", CallKind::Get, E_FAIL, "", 1, true}, "Quit is never called so"},
      {{"Application", "FindConnectionPoint", CallKind::Get, E_FAIL, "", 1, true}, "is a method"},
  };
  for (const auto& r : refused) {
    // ADD_FAILURE records an accepted plan without leaving the loop, so the remaining rows are
    // still tried.
    try {
      Server().PlanFault(r.Fault);
      ADD_FAILURE() << "accepted: " << r.Named;
    } catch (const EWordDoubleError& e) {
      EXPECT_NE(std::string(e.what()).find(r.Named), std::string::npos) << e.what();
    }
  }
  // Checked before anything valid is planned: a refused fault must not stay behind in the list.
  EXPECT_TRUE(Server().UnhitFaults().empty());
  // Members match as Word matches names; a Documents member may be planned on any object.
  EXPECT_NO_THROW(Server().FailOnce("Application", "visible", E_FAIL));
  EXPECT_NO_THROW(Server().FailOnce("Documents", "Open", E_FAIL));
  // The faults are listed in the order they were planned and with the spelling given then, so
  // "visible" stays in lower case.
  EXPECT_EQ(Server().UnhitFaults(),
            (std::vector<std::string>{"Application.visible (call 1): 0 matching call(s)",
                                      "Documents.Open (call 1): 0 matching call(s)"}));
  // This call uses up the first of the two faults, so only the one on Documents.Open is left to
  // clear.
  WordBool visible = 0;
  EXPECT_EQ(app->get_Visible(&visible), E_FAIL);
  Server().ClearFaults(); // Documents.Open was planned only to be accepted
}

TEST_F(WordDoubleFaults, AFailureOfTheDoubleNeverCarriesOlderErrorInfo) {
  auto app = Word::CoWordApplication::Create();
  IDispatch* disp = app.Get();
  const DISPID version = DispGetIDOfName(disp, u"Version");
  const DISPID visible = DispGetIDOfName(disp, u"Visible");
  // With no description the failure has no error info of its own, which is the case where older
  // info could show through.
  Server().FailOnce("Application", "Visible", E_ACCESSDENIED); // planned without a description
  const struct {
    const char* Call;
    DISPID Id;
    std::uint16_t Flags;
    HRESULT Code;
  } calls[] = {
      {"a put on a read-only property", version, DISPATCH_PROPERTYPUT, DISP_E_MEMBERNOTFOUND},
      {"an unknown DISPID", 0x7FFF0001, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND},
      {"a planned fault without a description", visible, DISPATCH_PROPERTYGET, E_ACCESSDENIED},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.Call);
    // Set again in every round: the previous round ended with no info pending, so a later row
    // would otherwise pass without testing anything.
    SetErrorInfo(u"A handler raised long ago"); // as a sink leaves it after reporting an exception
    OleVariant value(u"9.0"), result;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{};
    // A property put passes its value as one argument named DISPID_PROPERTYPUT, hence the counts 1
    // and 1. The other rows send no arguments.
    if (c.Flags == DISPATCH_PROPERTYPUT) dp = {&value, &named, 1, 1};
    EXCEPINFO info{};
    EXPECT_EQ(disp->Invoke(c.Id, GUID_NULL, 0, c.Flags, &dp, &result, &info, nullptr), c.Code);
    EXPECT_FALSE(GetErrorInfo());
    // Invoke may have filled the strings of the EXCEPINFO, and these belong to the caller.
    ClearExcepInfo(info);
  }
  // The same rule for GetIDsOfNames, a failure that does not pass through Invoke.
  SetErrorInfo(u"A handler raised long ago");
  OleNamePtr names[1] = {OleNameArg(u"NoSuchMember")};
  DISPID id = 0;
  EXPECT_EQ(disp->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_FALSE(GetErrorInfo());
}

TEST_F(WordDoubleFaults, NamedArgumentsAreRefusedNotTakenAsPositionalOnes) {
  auto app = Word::CoWordApplication::Create();
  const OleVariant docs = DispGetByName(app.Get(), u"Documents");
  const DISPID add = DispGetIDOfName(docs.AsDispatch(), u"Add");
  OleVariant visible(false), result;
  // One argument carrying a DISPID of its own. Read by position, the false would become the first
  // argument of Add instead of the one meant, so the call has to fail as a whole.
  DISPID named = 3; // Visible
  DISPPARAMS dp{&visible, &named, 1, 1};
  EXCEPINFO info{};
  EXPECT_EQ(docs.AsDispatch()->Invoke(add, GUID_NULL, 0, DISPATCH_METHOD, &dp, &result, &info, nullptr),
            DISP_E_NONAMEDARGS);
  // The refusal comes before the call is journaled and before a document is made, so both lists
  // stay empty.
  EXPECT_TRUE(Journal().LinesFor("Documents", CallKind::Method).empty()) << "no call reached Add";
  EXPECT_TRUE(Server().DocumentNames().empty());
}

} // namespace
} // namespace officecomp::office::word::testkit
