// Object creation by class id on this machine and on registered remote machines.
#include <gtest/gtest.h>

#include "TestObjects.h"

using namespace officecomp;
using namespace officecomp::testing;

namespace {

// Checks which factory a class id leads to and which error reaches the caller when creation fails.
// The tests register working or refusing factories, create through the local or remote functions,
// and compare codes, messages and the shared LiveObjects count. Registrations end with their
// scope, and the fixture removes the machines after each test, so a test starts without the
// others' classes.
inline constexpr CLSID CLSID_Test = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC01}");
inline constexpr CLSID CLSID_Other = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AC02}");

// A factory that refuses with a chosen code (and optionally a description).
class TRefusingFactory : public TComObject<IClassFactory> {
public:
  // Counted as a live object, so a registration that fails to release its factory shows up in
  // LiveObjects.
  TRefusingFactory(HRESULT code, const char16_t* description) : FCode(code), FDescription(description) {
    ++LiveObjects();
  }
  ~TRefusingFactory() override { --LiveObjects(); }
  HRESULT OFFICECOMP_STDCALL CreateInstance(IUnknown*, const IID&, void** ppv) override {
    *ppv = nullptr;
    // With a description the caller sees that text; without one it sees the standard message for
    // the code, such as "Access is denied".
    if (FDescription) SetErrorInfo(FDescription, u"Factory");
    return FCode;
  }
  HRESULT OFFICECOMP_STDCALL LockServer(TLockFlag) override { return S_OK; }

private:
  HRESULT FCode;
  // Not copied, so the text must outlive the factory; the tests pass literals or null.
  const char16_t* FDescription;
};

class ClassRegistryTest : public RuntimeTest {
protected:
  // Both names are removed after every test, even one that registered no machine, so tests need no
  // clean-up of their own when they fail halfway.
  void TearDown() override {
    UnregisterMachine(u"");
    UnregisterMachine(u"SERVER1");
    RuntimeTest::TearDown();
  }
  // Turns a thrown EOleSysError into its code. S_OK means nothing was thrown, and message is then
  // left as it was; exceptions of other types pass through.
  static HRESULT CodeOf(const std::function<void()>& f, std::string* message = nullptr) {
    try {
      f();
    } catch (const EOleSysError& e) {
      if (message) *message = e.Message();
      return e.ErrorCode();
    }
    return S_OK;
  }
};

TEST_F(ClassRegistryTest, CreatesFromTheNewestRegistrationUntilRevoked) {
  ClassRegistration first(CLSID_Test, ComPtr<IClassFactory>(new TClassFactory<TTestDispatch>()));
  ComPtr<IUnknown> a = CreateComObject(CLSID_Test);
  ASSERT_TRUE(a);
  EXPECT_TRUE(IntfCast<IDispatch>(a));
  // Only the created object counts; the ready-made factory, though alive, doesn't.
  EXPECT_EQ(LiveObjects(), 1);
  {
    // The newer registration hides the older one until the end of this block revokes it.
    ClassRegistration second(CLSID_Test,
                             ComPtr<IClassFactory>(new TRefusingFactory(E_ACCESSDENIED, nullptr)));
    EXPECT_EQ(CodeOf([] { CreateComObject(CLSID_Test); }), E_ACCESSDENIED);
  }
  EXPECT_NO_THROW(CreateComObject(CLSID_Test)); // the first registration is visible again
  EXPECT_EQ(RevokeClassObject(first.Cookie()), S_OK);
  // A cookie works once: the second revocation finds nothing under it.
  EXPECT_EQ(RevokeClassObject(first.Cookie()), E_INVALIDARG);
  first = ClassRegistration(); // already revoked: nothing happens
  EXPECT_EQ(RevokeClassObject(0), E_INVALIDARG);
}

// ProgIDs: a table of this registry on the portable runtime; the system's registry elsewhere, where
// RegisterProgID registers nothing (an unknown name is the system's "Invalid class string" there too).
TEST_F(ClassRegistryTest, AProgIDNamesAClassAndCreatesItsDispatchObject) {
  std::string message;
  EXPECT_EQ(CodeOf([] { ProgIDToClassID(u"Officecomp.Unknown"); }, &message), CO_E_CLASSSTRING);
  EXPECT_EQ(message, "Invalid class string");
  if (!RegisterProgID(u"Officecomp.Test", CLSID_Test)) {
    EXPECT_EQ(CodeOf([] { ProgIDToClassID(u"Officecomp.Test"); }), CO_E_CLASSSTRING);
    return; // the system's runtime: ProgIDs are in its registry only
  }
  EXPECT_EQ(ProgIDToClassID(u"OFFICECOMP.test"), CLSID_Test); // names compare without case
  EXPECT_EQ(CodeOf([] { CreateOleObject(u"Officecomp.Test"); }), REGDB_E_CLASSNOTREG); // named, not registered
  {
    ClassRegistration reg(CLSID_Test, ComPtr<IClassFactory>(new TClassFactory<TTestDispatch>()));
    ComPtr<IDispatch> made = CreateOleObject(u"Officecomp.Test");
    EXPECT_TRUE(made);
  }
  RegisterProgID(u"Officecomp.Test", CLSID_Other); // a name given again names the new class
  EXPECT_EQ(ProgIDToClassID(u"Officecomp.Test"), CLSID_Other);
  UnregisterProgID(u"Officecomp.Test");
  EXPECT_EQ(CodeOf([] { ProgIDToClassID(u"Officecomp.Test"); }), CO_E_CLASSSTRING);
}

TEST_F(ClassRegistryTest, CreationFailuresCarryTheirCodes) {
  std::string message;
  // Has to come before CLSID_Other is registered further down, or the class would be found.
  EXPECT_EQ(CodeOf([] { CreateComObject(CLSID_Other); }, &message), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(message, "Class not registered");

  ClassRegistration denied(CLSID_Test, ComPtr<IClassFactory>(new TRefusingFactory(E_ACCESSDENIED, nullptr)));
  EXPECT_EQ(CodeOf([] { CreateComObject(CLSID_Test); }, &message), E_ACCESSDENIED);
  EXPECT_EQ(message, "Access is denied");
  ClassRegistration noAgg(CLSID_Other,
                          ComPtr<IClassFactory>(new TRefusingFactory(CLASS_E_NOAGGREGATION, u"No")));
  try {
    CreateComObject(CLSID_Other);
    // Reached only if the creation wrongly succeeds.
    ADD_FAILURE();
  } catch (const EOleException& e) { // the factory's error info reaches the caller
    EXPECT_EQ(e.ErrorCode(), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(e.Message(), "No");
  }
  // A null factory is refused at registration, not at the first creation.
  EXPECT_THROW(RegisterClassObject(CLSID_Test, nullptr), EOleSysError);
}

// The portable runtime's registry of machines (the system has none: left out there).
TEST_F(ClassRegistryTest, RemoteMachinesAreSeparateAndTheEmptyNameIsPassedOn) {
  ClassRegistration local(CLSID_Test, ComPtr<IClassFactory>(new TClassFactory<TTestDispatch>()));
  // "" is a machine name like any other: this machine's classes are not reached through it
  EXPECT_EQ(CodeOf([] { CreateRemoteComObject(u"", CLSID_Test); }), RPC_S_SERVER_UNAVAILABLE);
  // Once the machine is known the failure changes from an unreachable server to a missing class,
  // though the local registration of the same class is still in force.
  RegisterMachine(u"");
  EXPECT_EQ(CodeOf([] { CreateRemoteComObject(u"", CLSID_Test); }), REGDB_E_CLASSNOTREG);
  ClassRegistration onEmpty(u"", CLSID_Test,
                            ComPtr<IClassFactory>(new TRefusingFactory(E_ACCESSDENIED, nullptr)));
  EXPECT_EQ(CodeOf([] { CreateRemoteComObject(u"", CLSID_Test); }), E_ACCESSDENIED);

  // No RegisterMachine call is made for this name: registering a class on a machine makes the
  // machine known too.
  ClassRegistration remote(u"Server1", CLSID_Test, ComPtr<IClassFactory>(new TClassFactory<TTestDispatch>()));
  EXPECT_TRUE(IsMachineRegistered(u"SERVER1")); // names compare case-insensitively
  EXPECT_TRUE(CreateRemoteComObject(u"server1", CLSID_Test));
  EXPECT_EQ(CodeOf([] { CreateRemoteComObject(u"server1", CLSID_Other); }), REGDB_E_CLASSNOTREG);
  std::string message;
  // An unknown machine and an unknown class on a known machine give different codes; compare the
  // check just above.
  EXPECT_EQ(CodeOf([] { CreateRemoteComObject(u"server2", CLSID_Test); }, &message),
            RPC_S_SERVER_UNAVAILABLE);
  EXPECT_EQ(message, "The RPC server is unavailable");
  // unregistering a machine revokes its classes
  UnregisterMachine(u"SERVER1");
  EXPECT_EQ(CodeOf([] { CreateRemoteComObject(u"server1", CLSID_Test); }), RPC_S_SERVER_UNAVAILABLE);
  // The cookie died with its machine, so revoking it again is refused.
  EXPECT_EQ(RevokeClassObject(remote.Cookie()), E_INVALIDARG);
}
TEST_F(ClassRegistryTest, ReadyMadeFactoriesRefuseAggregationAndReportCreatorFailures) {
  ComPtr<IClassFactory> f(new TClassFactory<TTestDispatch>());
  ComPtr<IDispatch> outer(new TTestDispatch);
  // Starts as a non-null value so that the null check below proves the factory cleared it.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(f->CreateInstance(outer.Get(), IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(f->CreateInstance(nullptr, IID_ITestOther, &p), E_NOINTERFACE);
  // The one left is outer.
  EXPECT_EQ(LiveObjects(), 1); // the refused instance is gone again
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IDispatch, &p), S_OK);
  // The successful call handed over a reference, which the test must release; the cast matches the
  // interface asked for.
  static_cast<IDispatch*>(p)->Release();
  EXPECT_EQ(f->LockServer(true), S_OK);

  ComPtr<IClassFactory> failing =
      MakeClassFactory([]() -> ComPtr<IUnknown> { throw Exception("No licence"); });
  // Called directly, the factory turns the exception into a code and lets none escape. The
  // creation below shows that the text still reaches the caller.
  EXPECT_EQ(failing->CreateInstance(nullptr, IID_IUnknown, &p), E_UNEXPECTED);
  ClassRegistration reg(CLSID_Other, failing);
  try {
    CreateComObject(CLSID_Other);
    ADD_FAILURE();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), "No licence");
  }
}

} // namespace
