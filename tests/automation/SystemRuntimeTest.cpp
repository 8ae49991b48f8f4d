// The automation layer on the system's runtime (ole32/oleaut32 under Windows or Wine): object creation
// through CoCreateInstance after the class registry's CoRegisterClassObject, the system's errors for a
// class nobody registered and for a machine nobody can reach, error info carried by the system, and
// sinks connected through the system's connection-point interfaces.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>

#include "TestObjects.h"
#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/ComInit.h"
#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/ErrorInfo.h"

namespace officecomp {
namespace {

// The four identifiers differ in their last byte only. No test registers CLSID_Nobody, so creating
// it always takes the path of an unregistered class.
inline constexpr GUID CLSID_TestThing = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC01}");
inline constexpr GUID CLSID_Nobody = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC02}");
inline constexpr GUID IID_ITestThing = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC03}");
inline constexpr GUID DIID_TestEvents = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC04}");

// Constructors of the test objects raise this count and destructors lower it. TearDown expects 0,
// so a reference that is never released makes the test fail.
int LiveThings = 0;

struct ITestThing : IUnknown {
  static constexpr const GUID& uuid = IID_ITestThing;
  virtual int Answer() = 0;

protected:
  // Protected and not virtual, so nobody can delete an object through the interface; its life ends
  // through Release.
  ~ITestThing() = default;
};

class TTestThing final : public TComObject<ITestThing> {
public:
  TTestThing() { ++LiveThings; }
  ~TTestThing() override { --LiveThings; }
  int Answer() override { return 42; }
};

// An event source with one connection point for DIID_TestEvents, which takes one sink at a time and
// refuses a null one.
class TTestSource final : public TComObject<IConnectionPointContainer> {
  // The point holds its owner by plain reference. The owner holds the point through a ComPtr, so a
  // counted pointer back would form a cycle that keeps both alive. In return, the point must not
  // be asked for its container once the source is gone.
  class TPoint final : public TComObject<IConnectionPoint> {
  public:
    explicit TPoint(TTestSource& owner) : FOwner(owner) { ++LiveThings; }
    ~TPoint() override { --LiveThings; }
    HRESULT OFFICECOMP_STDCALL GetConnectionInterface(IID* iid) override {
      // The comma expression stores the identifier first and then returns S_OK.
      return *iid = DIID_TestEvents, S_OK;
    }
    HRESULT OFFICECOMP_STDCALL GetConnectionPointContainer(IConnectionPointContainer** container) override {
      return FOwner.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
    }
    HRESULT OFFICECOMP_STDCALL Advise(IUnknown* sink, DWORD* cookie) override {
      *cookie = 0;
      // The cookie is already cleared here, so a refused caller gets 0 and not its old value.
      if (!sink || FSink) return CONNECT_E_CANNOTCONNECT;
      // The sink is not asked for the event interface, which is why a TTestThing can serve as one.
      // The ComPtr keeps it alive until Unadvise or the end of the point.
      FSink = sink;
      *cookie = 7;
      return S_OK;
    }
    HRESULT OFFICECOMP_STDCALL Unadvise(DWORD cookie) override {
      // Every connection gets the cookie 7, so a call with any other number, or with no sink
      // connected, is refused and changes nothing.
      if (cookie != 7 || !FSink) return CONNECT_E_NOCONNECTION;
      FSink = nullptr;
      return S_OK;
    }
    HRESULT OFFICECOMP_STDCALL EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
    ComPtr<IUnknown> FSink;

  private:
    TTestSource& FOwner;
  };

public:
  // TPoint only stores the reference to the half-built source and calls nothing on it. Source and
  // point each add one to LiveThings.
  TTestSource() : FPoint(new TPoint(*this)) { ++LiveThings; }
  ~TTestSource() override { --LiveThings; }
  HRESULT OFFICECOMP_STDCALL EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT OFFICECOMP_STDCALL FindConnectionPoint(const IID& iid, IConnectionPoint** point) override {
    *point = nullptr;
    if (!IsEqualGUID(iid, DIID_TestEvents)) return CONNECT_E_NOCONNECTION;
    // QueryInterface hands out the point with a reference of its own, which the caller releases.
    return FPoint->QueryInterface(IID_IConnectionPoint, reinterpret_cast<void**>(point));
  }
  bool HasSink() const noexcept { return static_cast<bool>(FPoint->FSink); }

private:
  ComPtr<TPoint> FPoint;
};

struct ITestEvents : IUnknown {
  static constexpr const GUID& uuid = DIID_TestEvents;
  virtual int Ping() = 0;

protected:
  ~ITestEvents() = default;
};

// This sink answers DIID_TestEvents, as TSinkPolicy::EventInterface demands; TTestThing does not
// and serves as the wrong kind.
class TTestSink final : public TComObject<ITestEvents> {
public:
  TTestSink() { ++LiveThings; }
  ~TTestSink() override { --LiveThings; }
  int Ping() override { return 1; }
};

// An event source made the way servers make theirs: a TConnectionPointContainer with one point for
// DIID_TestEvents that takes up to two sinks answering that interface.
class TPointsSource final : public TComObject<IConnectionPointContainer> {
public:
  TPointsSource()
      : FPoints(*this), FPoint(FPoints.AddConnectionPoint(DIID_TestEvents, TSinkPolicy::EventInterface, 2)) {
    ++LiveThings;
  }
  ~TPointsSource() override { --LiveThings; }
  HRESULT OFFICECOMP_STDCALL EnumConnectionPoints(IEnumConnectionPoints** points) override {
    return FPoints.EnumConnectionPoints(points);
  }
  HRESULT OFFICECOMP_STDCALL FindConnectionPoint(const IID& iid, IConnectionPoint** point) override {
    return FPoints.FindConnectionPoint(iid, point);
  }
  TConnectionPoint& Point() noexcept { return FPoint; }

private:
  // Must stay declared before FPoint: members are initialised in this order, and FPoint is bound
  // to the result of a call on FPoints.
  TConnectionPointContainer FPoints;
  TConnectionPoint& FPoint;
};

class SystemRuntime : public ::testing::Test {
protected:
  // Runs after the test body, when its locals have released their objects and registrations, and
  // before FCom is destroyed, so the runtime is still usable for these checks.
  void TearDown() override {
    EXPECT_EQ(LiveThings, 0) << "test objects are still alive";
    EXPECT_EQ(RegisteredClassCount(), 0u) << "class objects are still registered";
    EXPECT_FALSE(GetErrorInfo()) << "error info is still pending";
  }

  // As a member it is built before the test body and destroyed after TearDown, so everything a
  // test does with COM falls within its lifetime.
  TComInitializer FCom;
};

using officecomp::testing::Raised;

TEST_F(SystemRuntime, RegisteredClassObjectsAreCreatedThroughTheSystemAndGoneWhenRevoked) {
  EXPECT_TRUE(FCom.Initialized());
  {
    // The registration lasts until the end of this block. unknown and thing are declared later, so
    // they are released before the class is revoked.
    ClassRegistration registration(CLSID_TestThing,
                                   MakeClassFactory([] { return ComPtr<IUnknown>(new TTestThing()); }));
    EXPECT_EQ(RegisteredClassCount(), 1u);
    ComPtr<IUnknown> unknown = CreateComObject(CLSID_TestThing);
    ComPtr<ITestThing> thing = unknown.As<ITestThing>();
    ASSERT_TRUE(thing);
    EXPECT_EQ(thing->Answer(), 42);
    // Exactly one object exists: registering the class creates none, and unknown and thing refer
    // to the same one.
    EXPECT_EQ(LiveThings, 1);
  }
  EXPECT_EQ(LiveThings, 0);
  // The same class identifier worked inside the block, so this error comes from the revocation.
  const auto e = Raised<EOleSysError>([] { CreateComObject(CLSID_TestThing); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_EQ(e->ErrorCode(), REGDB_E_CLASSNOTREG);
}

TEST_F(SystemRuntime, AClassNobodyRegisteredGivesTheSystemsClassNotRegistered) {
  const auto e = Raised<EOleSysError>([] { CreateComObject(CLSID_Nobody); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_EQ(e->ErrorCode(), REGDB_E_CLASSNOTREG);
  EXPECT_STREQ(e->what(), "Class not registered");
}

TEST_F(SystemRuntime, AMachineNobodyCanReachGivesTheSystemsError) {
  // The .invalid domain is reserved and never resolves. Which error comes back depends on the
  // system, so only failure is checked.
  const auto e = Raised<EOleSysError>([] { CreateRemoteComObject(u"nosuchmachine.invalid", CLSID_Nobody); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_TRUE(FAILED(e->ErrorCode())) << std::hex << e->ErrorCode();
}

TEST_F(SystemRuntime, AFactorysFailureArrivesWithItsDescriptionThroughTheSystemsErrorInfo) {
  ClassRegistration registration(CLSID_TestThing, MakeClassFactory([]() -> ComPtr<IUnknown> {
                                   // The exception is thrown inside the factory, on the far side
                                   // of a system call that returns only an HRESULT. Description
                                   // and source have to travel as error info and be put back into
                                   // an exception by CreateComObject.
                                   throw EOleException("Excel is busy", E_ACCESSDENIED, "Test");
                                 }));
  const auto e = Raised<EOleException>([] { CreateComObject(CLSID_TestThing); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_EQ(e->ErrorCode(), E_ACCESSDENIED);
  EXPECT_STREQ(e->what(), "Excel is busy");
  EXPECT_EQ(e->Source(), "Test");
}

TEST_F(SystemRuntime, CheckAutoResultTakesPendingErrorInfoOnFailureAndDropsItOnSuccess) {
  // Left in place, this text would be attached to the next unrelated failure, so a successful
  // check has to drop it.
  SetErrorInfo(u"stale", u"Test");
  CheckAutoResult(S_OK);
  EXPECT_FALSE(GetErrorInfo());

  SetErrorInfo(u"Member failed", u"Test");
  // The code comes from the argument and the message from the pending error info.
  const auto e = Raised<EOleException>([] { CheckAutoResult(DISP_E_MEMBERNOTFOUND); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_EQ(e->ErrorCode(), DISP_E_MEMBERNOTFOUND);
  EXPECT_STREQ(e->what(), "Member failed");

  // The call before consumed the error info, so the same code now gives the system's own message.
  const auto plain = Raised<EOleSysError>([] { CheckAutoResult(DISP_E_MEMBERNOTFOUND); });
  ASSERT_TRUE(plain) << "nothing was raised";
  EXPECT_STREQ(plain->what(), "Member not found");
}

TEST_F(SystemRuntime, RevokingACookieThatIsNotRegisteredIsRefused) {
  EXPECT_EQ(RevokeClassObject(12345), E_INVALIDARG);
}

TEST_F(SystemRuntime, SinksConnectAndDisconnectThroughTheSystemsConnectionPointInterfaces) {
  ComPtr<TTestSource> source(new TTestSource());
  // A TTestThing is enough here, as this source takes any sink that is not null.
  ComPtr<IUnknown> sink(new TTestThing());
  IUnknown* sourceUnknown = source->UnknownSelf();
  // Starts at a value no call hands out, so the check shows that the cookie was really written.
  std::uint32_t cookie = 99;
  InterfaceConnect(sourceUnknown, DIID_TestEvents, sink.Get(), cookie);
  EXPECT_EQ(cookie, 7u);
  EXPECT_TRUE(source->HasSink());

  // InterfaceConnect reports a refusal only through a cookie of 0; it does not throw, so callers
  // have to look at the cookie.
  std::uint32_t refused = 99;
  InterfaceConnect(sourceUnknown, DIID_TestEvents, sink.Get(), refused); // the point is taken
  EXPECT_EQ(refused, 0u);
  InterfaceConnect(sourceUnknown, IID_ITestThing, sink.Get(), refused); // no such point
  EXPECT_EQ(refused, 0u);
  InterfaceConnect(sink.Get(), DIID_TestEvents, sink.Get(), refused); // no container
  EXPECT_EQ(refused, 0u);
  InterfaceConnect(nullptr, DIID_TestEvents, sink.Get(), refused);
  EXPECT_EQ(refused, 0u);

  // The connected cookie is 7, so 8 is unknown to the point. The cookie is set to 0 only when the
  // disconnect succeeds.
  std::uint32_t stale = 8;
  InterfaceDisconnect(sourceUnknown, DIID_TestEvents, stale); // refused: the cookie stays
  EXPECT_EQ(stale, 8u);
  InterfaceDisconnect(sourceUnknown, DIID_TestEvents, cookie);
  EXPECT_EQ(cookie, 0u);
  EXPECT_FALSE(source->HasSink());
}

TEST_F(SystemRuntime, ServerConnectionPointsAnswerThroughTheSystemsInterfaces) {
  ComPtr<TPointsSource> source(new TPointsSource());
  IUnknown* sourceUnknown = source->UnknownSelf();
  ComPtr<IUnknown> first(new TTestSink()), second(new TTestSink()), third(new TTestSink());
  ComPtr<IUnknown> wrongKind(new TTestThing());

  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(source->FindConnectionPoint(DIID_TestEvents, point.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(source->FindConnectionPoint(IID_ITestThing, point.ReleaseAndGetAddressOf()),
            CONNECT_E_NOCONNECTION);
  // Fetched again because the refused lookup above released the pointer held until then and left
  // nothing in its place.
  ASSERT_EQ(source->FindConnectionPoint(DIID_TestEvents, point.ReleaseAndGetAddressOf()), S_OK);
  IID iid{};
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_TRUE(IsEqualGUID(iid, DIID_TestEvents));
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(point->GetConnectionPointContainer(container.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(container.Get(), static_cast<IConnectionPointContainer*>(source.Get()));

  DWORD cookie = 99;
  // The policy makes the point ask a sink for DIID_TestEvents, which wrongKind does not answer. A
  // null sink is told apart by E_POINTER.
  EXPECT_EQ(point->Advise(wrongKind.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
  std::uint32_t c1 = 0, c2 = 0, c3 = 99;
  InterfaceConnect(sourceUnknown, DIID_TestEvents, first.Get(), c1);
  InterfaceConnect(sourceUnknown, DIID_TestEvents, second.Get(), c2);
  // Numbering starts at 1 even after the two refused calls above, so a refusal uses up no cookie.
  EXPECT_EQ(c1, 1u);
  EXPECT_EQ(c2, 2u);
  InterfaceConnect(sourceUnknown, DIID_TestEvents, third.Get(), c3); // over the limit
  EXPECT_EQ(c3, 0u);
  // Calling the point directly shows the reason that InterfaceConnect reduces to a cookie of 0.
  EXPECT_EQ(point->Advise(third.Get(), &cookie), CONNECT_E_ADVISELIMIT);

  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.ReleaseAndGetAddressOf()), S_OK);
  CONNECTDATA data[3] = {};
  ULONG fetched = 0;
  // Three were asked for and two exist, so the answer is S_FALSE with the real number in fetched;
  // S_OK would mean that all three were filled.
  EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(data[0].dwCookie, 1u);
  EXPECT_EQ(data[1].dwCookie, 2u);
  // Next returns each sink with a reference of its own. Without these releases the sinks would
  // outlive the test and TearDown would fail.
  for (ULONG i = 0; i < fetched; ++i)
    data[i].pUnk->Release();
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(source->EnumConnectionPoints(points.ReleaseAndGetAddressOf()), S_OK);
  IConnectionPoint* listed = nullptr;
  // The fetched pointer may be null because a single element is asked for. The second call gives
  // S_FALSE, as the container has one point.
  ASSERT_EQ(points->Next(1, &listed, nullptr), S_OK);
  EXPECT_EQ(listed, point.Get());
  listed->Release();
  EXPECT_EQ(points->Next(1, &listed, nullptr), S_FALSE);

  EXPECT_EQ(point->Unadvise(7), CONNECT_E_NOCONNECTION);
  InterfaceDisconnect(sourceUnknown, DIID_TestEvents, c1);
  EXPECT_EQ(c1, 0u);
  // Only the second sink is left; the third was never connected.
  EXPECT_EQ(source->Point().SinkCount(), 1u);
  // The sink still connected is released with the source.
  connections = nullptr;
  points = nullptr;
  // container is a counted pointer to the source itself, so it has to go before the source can end
  // below.
  container = nullptr;
  point = nullptr;
  source = nullptr;
  // The test's last pointer to the second sink. If the source had kept its reference, the sink
  // would live on and LiveThings would not return to 0.
  second = nullptr;
}

// WordBool is the layer's own class here too (overloads on it must not collide with a 16-bit integer's),
// and it carries the system's VARIANT_BOOL values both ways.
TEST(SystemRuntimeTypes, WordBoolIsTheLayersOwnTypeWithTheSystemsValues) {
  // A distinct type allows separate overloads for Booleans and 16-bit integers; the equal size
  // lets it stand in for the system's field.
  static_assert(!std::is_same_v<WordBool, ::VARIANT_BOOL> && sizeof(WordBool) == sizeof(::VARIANT_BOOL));
  ::VARIANT v;
  ::VariantInit(&v);
  v.vt = ::VT_BOOL;
  v.boolVal = WordBool(true);
  EXPECT_EQ(v.boolVal, VARIANT_TRUE);
  v.boolVal = ToWordBool(false);
  EXPECT_EQ(v.boolVal, VARIANT_FALSE);
  // Any nonzero value reads as true, but WordBool keeps the number it was given: the check below
  // gets 1 back, not VARIANT_TRUE, which is -1.
  v.boolVal = 1; // a server's sloppy true still reads as true
  EXPECT_TRUE(FromWordBool(v.boolVal));
  EXPECT_EQ(static_cast<std::int16_t>(WordBool(v.boolVal)), 1);
  EXPECT_EQ(::VariantClear(&v), S_OK);
}

} // namespace
} // namespace officecomp
