// The automation layer on the system's runtime (ole32/oleaut32 under Windows or Wine): object creation
// through CoCreateInstance after the class registry's CoRegisterClassObject, the system's errors for a
// class nobody registered and for a machine nobody can reach, and error info carried by the system.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/ComInit.h"
#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ErrorInfo.h"

namespace officecomp {
namespace {

inline constexpr GUID CLSID_TestThing = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC01}");
inline constexpr GUID CLSID_Nobody = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC02}");
inline constexpr GUID IID_ITestThing = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC03}");

int LiveThings = 0;

struct ITestThing : IUnknown {
  static constexpr const GUID& uuid = IID_ITestThing;
  virtual int Answer() = 0;

protected:
  ~ITestThing() = default;
};

class TTestThing final : public TComObject<ITestThing> {
public:
  TTestThing() { ++LiveThings; }
  ~TTestThing() override { --LiveThings; }
  int Answer() override { return 42; }
};

class SystemRuntime : public ::testing::Test {
protected:
  void TearDown() override {
    EXPECT_EQ(LiveThings, 0) << "test objects are still alive";
    EXPECT_EQ(RegisteredClassCount(), 0u) << "class objects are still registered";
    EXPECT_FALSE(GetErrorInfo()) << "error info is still pending";
  }

  TComInitializer FCom;
};

// What f raised as E; empty when it raised nothing.
template <class E, class F> std::optional<E> Raised(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e;
  }
  return std::nullopt;
}

TEST_F(SystemRuntime, RegisteredClassObjectsAreCreatedThroughTheSystemAndGoneWhenRevoked) {
  EXPECT_TRUE(FCom.Initialized());
  {
    ClassRegistration registration(CLSID_TestThing,
                                   MakeClassFactory([] { return ComPtr<IUnknown>(new TTestThing()); }));
    EXPECT_EQ(RegisteredClassCount(), 1u);
    ComPtr<IUnknown> unknown = CreateComObject(CLSID_TestThing);
    ComPtr<ITestThing> thing = unknown.As<ITestThing>();
    ASSERT_TRUE(thing);
    EXPECT_EQ(thing->Answer(), 42);
    EXPECT_EQ(LiveThings, 1);
  }
  EXPECT_EQ(LiveThings, 0);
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
  const auto e = Raised<EOleSysError>([] { CreateRemoteComObject(u"nosuchmachine.invalid", CLSID_Nobody); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_TRUE(FAILED(e->ErrorCode())) << std::hex << e->ErrorCode();
}

TEST_F(SystemRuntime, AFactorysFailureArrivesWithItsDescriptionThroughTheSystemsErrorInfo) {
  ClassRegistration registration(CLSID_TestThing, MakeClassFactory([]() -> ComPtr<IUnknown> {
                                   throw EOleException("Excel is busy", E_ACCESSDENIED, "Test");
                                 }));
  const auto e = Raised<EOleException>([] { CreateComObject(CLSID_TestThing); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_EQ(e->ErrorCode(), E_ACCESSDENIED);
  EXPECT_STREQ(e->what(), "Excel is busy");
  EXPECT_EQ(e->Source(), "Test");
}

TEST_F(SystemRuntime, CheckAutoResultTakesPendingErrorInfoOnFailureAndDropsItOnSuccess) {
  SetErrorInfo(u"stale", u"Test");
  CheckAutoResult(S_OK);
  EXPECT_FALSE(GetErrorInfo());

  SetErrorInfo(u"Member failed", u"Test");
  const auto e = Raised<EOleException>([] { CheckAutoResult(DISP_E_MEMBERNOTFOUND); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_EQ(e->ErrorCode(), DISP_E_MEMBERNOTFOUND);
  EXPECT_STREQ(e->what(), "Member failed");

  const auto plain = Raised<EOleSysError>([] { CheckAutoResult(DISP_E_MEMBERNOTFOUND); });
  ASSERT_TRUE(plain) << "nothing was raised";
  EXPECT_STREQ(plain->what(), "Member not found");
}

TEST_F(SystemRuntime, RevokingACookieThatIsNotRegisteredIsRefused) {
  EXPECT_EQ(RevokeClassObject(12345), E_INVALIDARG);
}

} // namespace
} // namespace officecomp
