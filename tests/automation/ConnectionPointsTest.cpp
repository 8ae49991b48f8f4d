// Connection points: InterfaceConnect / InterfaceDisconnect cookie rules, sink policies and limits,
// firing with by-reference arguments and re-entrant unadvising, enumerators and lifetimes.
#include <gtest/gtest.h>

#include <functional>

#include "TestObjects.h"

using namespace officecomp;
using namespace officecomp::testing;

namespace {

// An event source with one connection point for DIID_TestEvents.
class TEventSource : public TDispatchObject<IDispatch, IConnectionPointContainer> {
public:
  // The default limit of 0 means no limit: tests below connect two or three sinks to a source
  // built this way, while a limit of 1 refuses the second.
  explicit TEventSource(TSinkPolicy policy = TSinkPolicy::AnyDispatch, std::uint32_t limit = 0)
      : Point(FPoints.AddConnectionPoint(DIID_TestEvents, policy, limit)) {
    ++LiveObjects();
  }
  ~TEventSource() override { --LiveObjects(); }

  // Calls run the other way in these tests: Point calls Invoke on the sinks, so the source has no
  // members of its own to offer.
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT OFFICECOMP_STDCALL EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
    return FPoints.EnumConnectionPoints(ppEnum);
  }
  HRESULT OFFICECOMP_STDCALL FindConnectionPoint(const IID& riid, IConnectionPoint** ppCP) override {
    return FPoints.FindConnectionPoint(riid, ppCP);
  }

private:
  // Receives the source itself, which lets a point hand out its container and count references on
  // it. It must stay declared above Point: members are initialized in declaration order, and Point
  // is bound to something FPoints returns.
  TConnectionPointContainer FPoints{*this};

public:
  TConnectionPoint& Point;
};

// A sink recording "<name>:<dispid>:<args last-first>"; sets Cancel (the last declared argument, rgvarg[0])
// when it is by reference; may run a callback during the call.
class TTestSink : public TDispatchObject<IDispatch> {
public:
  // The log is held by reference, so the vector must outlive the sink; the fixture's FLog does for
  // sinks a test releases.
  TTestSink(std::string name, std::vector<std::string>& log, bool answersEvents = false)
      : FName(std::move(name)), FLog(log), FAnswersEvents(answersEvents) {
    ++LiveObjects();
  }
  ~TTestSink() override { --LiveObjects(); }

  // The entry is written before Cancel is set, so the log shows the value as the sink received it.
  // Result is read after OnInvoke, which may have dropped the connection's reference; the caller
  // must therefore hold the sink until Invoke returns.
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID id, const IID&, LCID, std::uint16_t, DISPPARAMS* dp, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    std::string entry = FName + ":" + std::to_string(id) + ":";
    // An event without arguments leaves nothing after the second colon, as in "a:7:". With two,
    // Fire(1559, {"Sheet1", by-reference cancel}) logs the cancel first, because rgvarg starts
    // with the last declared argument.
    for (std::uint32_t i = 0; i < dp->cArgs; ++i)
      entry += (i ? "," : "") + DispArgs(dp)[i].DebugString();
    FLog.push_back(entry);
    // cArgs is tested first because an event without arguments has no rgvarg[0]. The type must
    // equal both flags together, so a BOOL passed by value is left alone.
    if (dp->cArgs && DispArgs(dp)[0].VType() == (VT_BOOL | VT_BYREF))
      *static_cast<WordBool*>(DispArgs(dp)[0].RefPtr()) = WordTrue;
    if (OnInvoke) OnInvoke();
    return Result;
  }

  std::function<void()> OnInvoke;
  // What Invoke answers; a failure set here travels back through Fire to the test.
  HRESULT Result = S_OK;

protected:
  // Returns a bare pointer without AddRef, or null for "not supported". The cast matters: the
  // pointer leaves as void*, so it has to be the IDispatch part of the object already.
  void* DoQueryInterface(const IID& riid) noexcept override {
    return FAnswersEvents && IsEqualGUID(riid, DIID_TestEvents) ? static_cast<IDispatch*>(this) : nullptr;
  }

private:
  std::string FName;
  std::vector<std::string>& FLog;
  bool FAnswersEvents;
};

class ConnectionPointsTest : public RuntimeTest {
protected:
  // Shared by the sinks of one test, so the order of its entries is the order in which the sinks
  // were called.
  std::vector<std::string> FLog;
  // The returned pointer holds the only reference, which is why a RefCount of 1 in the tests means
  // that no connection holds the sink any more.
  ComPtr<TTestSink> NewSink(const char* name, bool answersEvents = false) {
    return ComPtr<TTestSink>(new TTestSink(name, FLog, answersEvents));
  }
};

TEST_F(ConnectionPointsTest, ConnectLeavesTheCookieZeroOnEveryFailure) {
  ComPtr<TTestSink> sink = NewSink("s");
  ComPtr<IDispatch> plain(new TTestDispatch); // no container
  ComPtr<TEventSource> strict(new TEventSource(TSinkPolicy::EventInterface));
  struct Row {
    const char* Name;
    // Not counted: plain and strict above keep these objects alive while the rows are used.
    IUnknown* Source;
    IID Iid;
  };
  const Row rows[] = {
      {"null source", nullptr, DIID_TestEvents},
      {"no container", plain.Get(), DIID_TestEvents},
      {"no such point", strict->UnknownSelf(), IID_ITestOther},
      {"sink refused", strict->UnknownSelf(), DIID_TestEvents}, // the sink does not answer the DIID
  };
  for (const Row& row : rows) {
    // The non-zero start gives the check its meaning; with 0, a call that never touched the cookie
    // would pass as well.
    std::uint32_t cookie = 1234; // set to 0 first
    InterfaceConnect(row.Source, row.Iid, sink.Get(), cookie);
    EXPECT_EQ(cookie, 0u) << row.Name;
  }
  EXPECT_EQ(strict->Point.SinkCount(), 0u);
  EXPECT_EQ(sink->RefCount(), 1u); // nothing kept a reference
}

TEST_F(ConnectionPointsTest, ConnectAndDisconnectFollowTheCookieRules) {
  ComPtr<TEventSource> source(new TEventSource);
  ComPtr<TTestSink> a = NewSink("a"), b = NewSink("b");
  std::uint32_t ca = 0, cb = 0;
  InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, a.Get(), ca);
  InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, b.Get(), cb);
  EXPECT_EQ(ca, 1u); // cookies from 1 up
  EXPECT_EQ(cb, 2u);
  EXPECT_GT(a->RefCount(), 1u); // the point holds counted references

  std::uint32_t zero = 0;
  InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, zero); // nothing to do
  EXPECT_EQ(source->Point.SinkCount(), 2u);

  std::uint32_t stale = 77; // unadvise fails: the cookie is kept
  InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, stale);
  EXPECT_EQ(stale, 77u);
  // A copy of a live cookie, so that the two failing calls below can be checked without risking
  // ca, which is still needed for the real disconnect.
  std::uint32_t keep = ca;
  InterfaceDisconnect(nullptr, DIID_TestEvents, keep);
  EXPECT_EQ(keep, ca);
  InterfaceDisconnect(source->UnknownSelf(), IID_ITestOther, keep);
  EXPECT_EQ(keep, ca);

  // The success path: the connection is removed, the cookie passed by reference becomes 0 and the
  // point's reference on the sink is given back. The checks after it use the literal 1 because ca
  // no longer holds the number.
  InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, ca);
  EXPECT_EQ(ca, 0u);
  EXPECT_EQ(a->RefCount(), 1u);
  EXPECT_FALSE(source->Point.IsConnected(1));
  EXPECT_EQ(source->Point.Unadvise(1), CONNECT_E_NOCONNECTION);
  // a source destroyed with sinks still connected releases them
  source = nullptr;
  EXPECT_EQ(b->RefCount(), 1u);
}

TEST_F(ConnectionPointsTest, PoliciesAndLimitsDecideWhoMayConnect) {
  ComPtr<TEventSource> strict(new TEventSource(TSinkPolicy::EventInterface, 1));
  ComPtr<TTestSink> events = NewSink("e", true), other = NewSink("o", true), plain = NewSink("p");
  IConnectionPoint& point = strict->Point;
  TConnectionCookie cookie = 5;
  // The refused sink uses up neither a cookie nor the single place: the next Advise still succeeds
  // and gets cookie 1.
  EXPECT_EQ(point.Advise(plain.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(point.Advise(events.Get(), &cookie), S_OK);
  EXPECT_EQ(cookie, 1u);
  TConnectionCookie second = 0;
  // This sink answers the event interface, so only the limit of 1 can turn it away. The null sink
  // after it gives E_POINTER although the point is full, so the pointer is judged before the
  // limit.
  EXPECT_EQ(point.Advise(other.Get(), &second), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(point.Advise(nullptr, &second), E_POINTER);
  EXPECT_EQ(point.Advise(events.Get(), nullptr), E_POINTER);
  strict->Point.UnadviseAll();
  EXPECT_EQ(events->RefCount(), 1u);
}

TEST_F(ConnectionPointsTest, FireDeliversLastFirstWithByReferenceCancel) {
  ComPtr<TEventSource> source(new TEventSource);
  ComPtr<TTestSink> a = NewSink("a"), b = NewSink("b");
  std::uint32_t ca = 0, cb = 0;
  InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, a.Get(), ca);
  InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, b.Get(), cb);
  b->Result = E_NOTIMPL;
  // Both sinks get the address of this one variable, so what a writes is what b reads: 0 in the
  // first entry, -1 in the second.
  WordBool cancel = WordFalse;
  std::vector<HRESULT> results;
  const HRESULT hr =
      source->Point.Fire(1559, {OleVariant(u"Sheet1"), OleVariant::ByRef(VT_BOOL, &cancel)}, &results);
  EXPECT_EQ(hr, E_NOTIMPL); // the first failure; every sink was still called
  // One result per sink, in the order of connection.
  EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, E_NOTIMPL}));
  EXPECT_EQ(cancel, WordTrue);
  const std::vector<std::string> expected = {
      "a:1559:VT_BOOL|VT_BYREF:0,VT_BSTR:\"Sheet1\"",
      "b:1559:VT_BOOL|VT_BYREF:-1,VT_BSTR:\"Sheet1\"", // a set the caller's Cancel before b ran
  };
  EXPECT_EQ(FLog, expected);
  InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, ca);
  InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, cb);
  EXPECT_EQ(ca + cb, 0u);
}

TEST_F(ConnectionPointsTest, SinksMayUnadviseDuringFire) {
  ComPtr<TEventSource> source(new TEventSource);
  std::uint32_t ca = 0, cb = 0, cc = 0;
  {
    // When this block ends the local references go and the connections alone keep the sinks alive.
    // The handler set below runs after that, so it may use source, ca and cb from the outer scope
    // but not a, b or c.
    ComPtr<TTestSink> a = NewSink("a"), b = NewSink("b"), c = NewSink("c");
    InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, a.Get(), ca);
    InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, b.Get(), cb);
    InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, c.Get(), cc);
    // a disconnects itself and b while it runs; the connection held the last references of both
    a->OnInvoke = [&] {
      InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, ca);
      InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, cb);
    };
  }
  // Fire has to cope with its list changing under it: a removes itself and b in its handler, b
  // must be skipped and c still reached.
  EXPECT_EQ(source->Point.Fire(7), S_OK);
  EXPECT_EQ(FLog, (std::vector<std::string>{"a:7:", "c:7:"})); // b was unadvised before its turn
  EXPECT_EQ(ca + cb, 0u);
  EXPECT_EQ(source->Point.SinkCount(), 1u);
  EXPECT_EQ(LiveObjects(), 2); // the source and c; a and b are gone
  InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, cc);
}

TEST_F(ConnectionPointsTest, ASinkMayReleaseTheSourceDuringFire) {
  ComPtr<TEventSource> source(new TEventSource);
  ComPtr<TTestSink> a = NewSink("a"), b = NewSink("b");
  std::uint32_t ca = 0, cb = 0;
  InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, a.Get(), ca);
  InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, b.Get(), cb);
  // Not counted, and needed because source is null once the handler has run. During the call only
  // Fire keeps the source alive; after it returns, raw dangles and must not be used.
  TEventSource* raw = source.Get();
  a->OnInvoke = [&] { source = nullptr; }; // the client lets go of the source in the handler
  EXPECT_EQ(raw->Point.Fire(3), S_OK);
  EXPECT_EQ(FLog, (std::vector<std::string>{"a:3:", "b:3:"}));
  EXPECT_EQ(LiveObjects(), 2); // the source went when Fire returned; its sinks were released
  EXPECT_EQ(a->RefCount(), 1u);
  EXPECT_EQ(b->RefCount(), 1u);
}

TEST_F(ConnectionPointsTest, EnumeratorsAndBackLinks) {
  ComPtr<TEventSource> source(new TEventSource);
  ComPtr<TTestSink> a = NewSink("a");
  std::uint32_t ca = 0;
  InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, a.Get(), ca);

  ComPtr<IConnectionPointContainer> cpc = IntfCast<IConnectionPointContainer>(source->UnknownSelf());
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(cpc->EnumConnectionPoints(points.ReleaseAndGetAddressOf()), S_OK);
  IConnectionPoint* cp[2] = {};
  ULONG fetched = 0;
  // Two are asked for and one exists, so the result is S_FALSE with fetched at 1 rather than an
  // error.
  EXPECT_EQ(points->Next(2, cp, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  // Next hands out a reference already counted for the caller. Attach takes it over; an ordinary
  // construction would add another, and the count of 1 expected at the end would not be reached.
  ComPtr<IConnectionPoint> point = ComPtr<IConnectionPoint>::Attach(cp[0]);
  IID iid;
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, DIID_TestEvents);
  ComPtr<IConnectionPointContainer> back;
  EXPECT_EQ(point->GetConnectionPointContainer(back.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(back.Get(), cpc.Get());

  ComPtr<IEnumConnections> conns;
  ASSERT_EQ(point->EnumConnections(conns.ReleaseAndGetAddressOf()), S_OK);
  CONNECTDATA cd[2];
  EXPECT_EQ(conns->Next(2, cd, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(cd[0].dwCookie, ca);
  EXPECT_EQ(cd[0].pUnk, static_cast<IUnknown*>(static_cast<IDispatch*>(a.Get())));
  // CONNECTDATA is a plain struct, so the reference that comes with pUnk has to be released by
  // hand.
  cd[0].pUnk->Release();
  ComPtr<IEnumConnections> clone;
  // Next has moved past the only connection and Clone copies the current position, so Reset comes
  // first. Skipping two where one exists falls short, hence S_FALSE.
  EXPECT_EQ(conns->Reset(), S_OK);
  EXPECT_EQ(conns->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(clone->Skip(2), S_FALSE);
  ComPtr<IConnectionPoint> none;
  EXPECT_EQ(cpc->FindConnectionPoint(IID_ITestOther, none.ReleaseAndGetAddressOf()), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(none);
  InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, ca);
  // the point counts on its container: the container lives while the point is held
  TEventSource* raw = source.Get();
  source = nullptr;
  cpc = nullptr;
  back = nullptr;
  points = nullptr;
  // conns and clone are still alive here, so a count of 1 also shows that connection enumerators
  // do not add to the source's count.
  EXPECT_EQ(raw->RefCount(), 1u);
  point = nullptr; // last reference: the source goes
}

} // namespace

namespace {

TEST_F(ConnectionPointsTest, ASinksFailureIsTakenWithItsErrorInfo) {
  ComPtr<TEventSource> source(new TEventSource);
  ComPtr<TTestSink> sink = NewSink("a");
  // as a sink whose handler raised reports it: a failure code with error info describing it
  sink->OnInvoke = [] { SetErrorInfo(u"The handler raised"); };
  sink->Result = E_UNEXPECTED;
  std::uint32_t cookie = 0;
  InterfaceConnect(source->UnknownSelf(), DIID_TestEvents, sink.Get(), cookie);
  ASSERT_NE(cookie, 0u);
  EXPECT_EQ(source->Point.Fire(5, {}), E_UNEXPECTED);
  EXPECT_FALSE(GetErrorInfo()) << "the sink's info outlived its call";
  InterfaceDisconnect(source->UnknownSelf(), DIID_TestEvents, cookie);
  EXPECT_EQ(cookie, 0u);
}

} // namespace
