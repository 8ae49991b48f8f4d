// IntfCast, TComObject's QueryInterface, DispGetParam, late-bound calls and TDispatchTable.
#include <gtest/gtest.h>

#include "TestObjects.h"

using namespace officecomp;
using namespace officecomp::testing;

namespace {

class DispatchTest : public RuntimeTest {};

// ---- Interface queries ------------------------------------------------------------------------

inline constexpr GUID IID_IBase = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AB10}");
inline constexpr GUID IID_IDerived = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AB11}");
// No interface struct carries this IID; only TDerived's hook can answer it.
inline constexpr GUID IID_IExtra = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AB12}");

struct IBase : IDispatch {
  static constexpr const GUID& uuid = IID_IBase;

protected:
  // Protected and not virtual, so nobody can delete an object through the interface pointer; its
  // life ends through Release.
  ~IBase() = default;
};
struct IDerived : IBase {
  // C++ cannot list the bases of a type, so the alias below names the parent. TDerived lists
  // IDerived but not IBase, yet has to answer IID_IBase too.
  static constexpr const GUID& uuid = IID_IDerived;
  using InterfaceBase = IBase;

protected:
  ~IDerived() = default;
};

class TDerived : public TDispatchObject<IDerived, ITestOther> {
public:
  TDerived() { ++LiveObjects(); }
  ~TDerived() override { --LiveObjects(); }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    return E_NOTIMPL;
  }
  bool FAnswerExtra = false;

protected:
  // UnknownSelf is returned without AddRef. The test's Release after a successful query balances
  // the reference that QueryInterface takes.
  void* DoQueryInterface(const IID& riid) noexcept override {
    return FAnswerExtra && IsEqualGUID(riid, IID_IExtra) ? UnknownSelf() : nullptr;
  }
};

TEST_F(DispatchTest, ComObjectAnswersItsInterfacesTheirBasesAndTheHook) {
  // Kept beside the counted pointer to switch the hook on and to read the count at the end; unk is
  // the owner.
  auto* raw = new TDerived;
  ComPtr<IUnknown> unk(raw->UnknownSelf());
  for (const GUID* iid : {&IID_IUnknown, &IID_IDispatch, &IID_IBase, &IID_IDerived, &IID_ITestOther}) {
    void* p = nullptr;
    EXPECT_EQ(unk->QueryInterface(*iid, &p), S_OK) << GUIDToString(*iid);
    // A successful query carries a reference, which has to go back here or the final count of 1
    // would not hold.
    static_cast<IUnknown*>(p)->Release();
  }
  // A non-null start shows that a failed query writes null instead of leaving the output as it
  // was.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(unk->QueryInterface(IID_IExtra, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  raw->FAnswerExtra = true;
  EXPECT_EQ(unk->QueryInterface(IID_IExtra, &p), S_OK);
  static_cast<IUnknown*>(p)->Release();
  // identity: IUnknown from any interface is the same pointer
  EXPECT_EQ(IntfCast<IUnknown>(IntfCast<ITestOther>(unk.Get()).Get()).Get(), unk.Get());
  // the dispatch part without a name table: no type information, every name unknown
  ComPtr<IDispatch> disp = IntfCast<IDispatch>(unk);
  std::uint32_t count = 9;
  EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_THROW(DispGetIDOfName(disp.Get(), u"Value"), EOleSysError);
  disp = nullptr;
  EXPECT_EQ(raw->RefCount(), 1u);
}

// An object whose destructor takes and drops a reference to itself, as a source does that fires a
// last event (Fire holds the source for the call) or hands itself out while it goes.
class TSelfReferencingDestructor final : public TTestDispatch {
public:
  // The count has already reached 0 here. Taking self raises it again, and leaving the body drops
  // it back to 0, which must not start a second destruction; that would run this body again and
  // leave Destructions at 2.
  ~TSelfReferencingDestructor() override {
    ComPtr<IUnknown> self(UnknownSelf());
    ++Destructions;
  }
  // Static, because the test reads it after the object is gone.
  static inline int Destructions = 0;
};

TEST_F(DispatchTest, AReferenceTakenDuringDestructionDoesNotDestroyTheObjectAgain) {
  ComPtr<IUnknown> obj((new TSelfReferencingDestructor)->UnknownSelf());
  obj = nullptr;
  EXPECT_EQ(TSelfReferencingDestructor::Destructions, 1);
}

TEST_F(DispatchTest, IntfCastGivesNullForNullAndRaisesForUnsupported) {
  EXPECT_FALSE(IntfCast<IDispatch>(nullptr));
  EXPECT_FALSE(IntfCast(nullptr, IID_IDispatch));
  ComPtr<IDispatch> obj(new TTestDispatch);
  // The object is asked for the interface it is already held by, so the same pointer is expected
  // back.
  EXPECT_EQ(IntfCast<IDispatch>(obj).Get(), obj.Get());
  EXPECT_TRUE(IntfCast(obj.Get(), IID_IDispatch));
  try {
    IntfCast<ITestOther>(obj.Get());
    ADD_FAILURE();
  } catch (const EIntfCastError& e) {
    EXPECT_EQ(e.Message(), "Interface not supported");
  }
  EXPECT_THROW(IntfCast(obj.Get(), IID_ITestOther), EIntfCastError);
}

// ---- DispGetParam -----------------------------------------------------------------------------

TEST_F(DispatchTest, DispGetParamCountsPositionsFromTheEndOfTheLastFirstArray) {
  ComPtr<IDispatch> sheet(new TTestDispatch);
  WordBool cancel = WordFalse;
  // declared order: (Sh: IDispatch, Flag: bool, Count: int, var Cancel) -> last-first
  OleVariant args[] = {OleVariant::ByRef(VT_BOOL, &cancel), OleVariant(u"7"), OleVariant(-1),
                       OleVariant(sheet)};
  // Position p sits at index cArgs - 1 - p: with four arguments, position 0 is args[3], the sheet,
  // and position 3 is args[0], the cancel reference.
  DISPPARAMS dp{args, nullptr, 4, 0};
  OleVariant v;
  // Starts at a value no position here can have, so the check after the successful calls can tell
  // "not written" from "written as 0".
  std::uint32_t argErr = 99;
  EXPECT_EQ(DispGetParam(&dp, 0, VT_DISPATCH, &v, &argErr), S_OK);
  EXPECT_EQ(v.AsDispatch(), sheet.Get());
  EXPECT_EQ(DispGetParam(&dp, 1, VT_BOOL, &v, &argErr), S_OK);
  EXPECT_EQ(v.DebugString(), "VT_BOOL:-1");
  EXPECT_EQ(DispGetParam(&dp, 2, VT_I4, &v, &argErr), S_OK); // coerced from the string
  EXPECT_EQ(v.DebugString(), "VT_I4:7");
  EXPECT_EQ(DispGetParam(&dp, 3, VT_BOOL, &v, &argErr), S_OK); // by-reference read through
  EXPECT_EQ(v.DebugString(), "VT_BOOL:0");
  EXPECT_EQ(argErr, 99u); // untouched on success
  EXPECT_EQ(DispParamAt(&dp, 3), &args[0]);
  EXPECT_EQ(DispParamAt(&dp, 4), nullptr);

  // Holds the last good result, VT_BOOL:0, against which v is compared once three failing calls
  // have had the chance to overwrite it.
  const OleVariant before = v;
  EXPECT_EQ(DispGetParam(&dp, 4, VT_I4, &v, &argErr), DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(argErr, 4u);
  // An object asked for as a number is read through its default value. Null cannot become an
  // integer, so the argument is found but the conversion fails, and argErr names position 0.
  static_cast<TTestDispatch*>(sheet.Get())->FValue = OleVariant::Null();
  EXPECT_EQ(DispGetParam(&dp, 0, VT_I4, &v, &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 0u);
  EXPECT_EQ(DispGetParam(&dp, 2, VT_DISPATCH, &v, &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 2u);
  EXPECT_EQ(v, before);                                      // unchanged on failure
  EXPECT_EQ(DispGetParam(&dp, 1, VT_I4, &v, nullptr), S_OK); // the error output is optional
  EXPECT_EQ(DispGetParam(nullptr, 0, VT_I4, &v, &argErr), E_INVALIDARG);
  EXPECT_EQ(DispGetParam(&dp, 0, VT_I4, nullptr, &argErr), E_INVALIDARG);
}

TEST_F(DispatchTest, DispGetParamPrefersANamedArgumentForThePosition) {
  OleVariant args[] = {OleVariant(10), OleVariant(20)}; // rgvarg[0] is named position 1
  DISPID named[] = {1};
  // Position 1 matches named[0], which belongs to rgvarg[0], so it gives 10. Position 0 is not
  // named and falls back to counting from the end: index 2 - 1 - 0 = 1 gives 20. Position 2 is
  // neither named nor within the two arguments.
  DISPPARAMS dp{args, named, 2, 1};
  OleVariant v;
  EXPECT_EQ(DispGetParam(&dp, 1, VT_I4, &v, nullptr), S_OK);
  EXPECT_EQ(v.AsI4(), 10);
  EXPECT_EQ(DispGetParam(&dp, 0, VT_I4, &v, nullptr), S_OK);
  EXPECT_EQ(v.AsI4(), 20);
  std::uint32_t argErr = 0;
  EXPECT_EQ(DispGetParam(&dp, 2, VT_I4, &v, &argErr), DISP_E_PARAMNOTFOUND);
}

// Blocks that count more than they carry are refused without a read; a variant reference is followed
// one level, and one that leads to another variant reference (itself, or a chain) is refused.
TEST_F(DispatchTest, DispGetParamRefusesInconsistentBlocksAndNestedVariantReferences) {
  // Starts at 5 so that the check after the loop can show that no refused block wrote a result.
  OleVariant v(5);
  OleVariant two[] = {OleVariant(1), OleVariant(2)};
  DISPID namedBoth[] = {1, 0};
  struct Row {
    const char* Name;
    DISPPARAMS Block;
  } rows[] = {
      {"named positions 1 and 0, no argument array", {nullptr, namedBoth, 2, 2}},
      {"arguments without an array", {nullptr, nullptr, 3, 0}},
      {"more named than arguments", {two, namedBoth, 1, 2}},
      {"named arguments without their DISPIDs", {two, nullptr, 2, 1}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Covers positions that are named, positions that are merely counted and one past the end; the
    // block has to be refused before any of these lookups reads an array.
    for (std::uint32_t position : {0u, 1u, 2u}) {
      std::uint32_t argErr = 77;
      EXPECT_EQ(DispGetParam(&row.Block, position, VT_I4, &v, &argErr), E_INVALIDARG);
      // The block as a whole is at fault and not one argument, so no position is reported.
      EXPECT_EQ(argErr, 77u);
    }
    if (!row.Block.rgvarg) {
      EXPECT_EQ(DispParamAt(&row.Block, 0), nullptr);
    }
  }
  EXPECT_EQ(v.AsI4(), 5);

  OleVariant value(41);
  std::int32_t one = 1;
  OleVariant valueRef = OleVariant::ByRef(VT_I4, &one);
  OleVariant self;
  // Assigned in a second step because the variant must exist before its address can be stored in
  // it.
  self = OleVariant::ByRef(VT_VARIANT, &self); // refers to itself
  OleVariant chainEnd = OleVariant::ByRef(VT_VARIANT, &value);
  OleVariant chain = OleVariant::ByRef(VT_VARIANT, &chainEnd);
  OleVariant oneLevel = OleVariant::ByRef(VT_VARIANT, &value);
  OleVariant toValueRef = OleVariant::ByRef(VT_VARIANT, &valueRef);
  // The array holds copies, but their pointers still lead to the variants above. args[0] leads to
  // self, a variant reference again, and args[1] to chainEnd, another one, so both need a second
  // step. args[2] reaches value, 41, in one step. args[3] reaches valueRef, which refers to an
  // integer and not to a variant, so reading it through gives 1.
  OleVariant args[] = {self, chain, oneLevel, toValueRef}; // positions 3, 2, 1, 0
  DISPPARAMS dp{args, nullptr, 4, 0};
  std::uint32_t argErr = 0;
  EXPECT_EQ(DispGetParam(&dp, 0, VT_I4, &v, &argErr), S_OK); // a variant that is a reference itself
  EXPECT_EQ(v.AsI4(), 1);
  EXPECT_EQ(DispGetParam(&dp, 1, VT_I4, &v, &argErr), S_OK);
  EXPECT_EQ(v.AsI4(), 41);
  // The refusal does not depend on the target type: even VT_VARIANT, which asks for no conversion
  // to a simple type, gets DISP_E_BADVARTYPE and not a type mismatch.
  for (std::uint32_t position : {2u, 3u})
    for (VARTYPE target : {VT_I4, VT_BOOL, VT_DISPATCH, VT_BSTR, VT_VARIANT}) {
      SCOPED_TRACE(position);
      EXPECT_EQ(DispGetParam(&dp, position, target, &v, &argErr), DISP_E_BADVARTYPE);
      EXPECT_EQ(argErr, position);
    }
  EXPECT_EQ(v.AsI4(), 41);
}

// ---- Late-bound calls -------------------------------------------------------------------------

TEST_F(DispatchTest, LateBoundCallsBuildLastFirstBlocks) {
  auto* raw = new TTestDispatch;
  ComPtr<IDispatch> obj(raw);
  // EmptyParam stands for an omitted argument and appears in the journal as VT_ERROR:0x80020004,
  // the code DISP_E_PARAMNOTFOUND.
  EXPECT_EQ(DispGet(obj.Get(), 0, {EmptyParam}).AsI4(), 42);
  // The new value goes in front of the index argument at rgvarg[0] and is named -3,
  // DISPID_PROPERTYPUT, as Automation requires for a property put.
  DispPut(obj.Get(), 0, OleVariant(u"new"), {EmptyParam});
  EXPECT_EQ(DispCall(obj.Get(), 1, {OleVariant(2), OleVariant(u"3")}, 1033).AsI4(), 5);
  EXPECT_EQ(DispGetByName(obj.Get(), u"vALUE").ToWideString(), u"new");
  EXPECT_EQ(DispCallByName(obj.Get(), u"Add", {1, 1}).AsI4(), 2);
  DispPutByName(obj.Get(), u"Value", OleVariant(7));
  // An entry reads DISPID, flags, locale, then the arguments last-first. The flags are 1 for a
  // method, 2 for a get and 4 for a put. DispGet sends 2 alone, while DispGetByName sends 3,
  // method and get together.
  const std::vector<std::string> expected = {
      "0:2:0:VT_ERROR:0x80020004",      "0:4:0:VT_BSTR:\"new\",VT_ERROR:0x80020004 named=-3",
      "1:1:1033:VT_BSTR:\"3\",VT_I4:2", "0:3:0:",
      "1:1:0:VT_I4:1,VT_I4:1",          "0:4:0:VT_I4:7 named=-3",
  };
  EXPECT_EQ(raw->Journal, expected);
  EXPECT_EQ(DispGetIDOfName(obj.Get(), u"text"), 3);
}

TEST_F(DispatchTest, LateBoundFailuresRaiseWithTheObjectsDescription) {
  ComPtr<IDispatch> obj(new TTestDispatch);
  try {
    // Member 2 supplies its own description, so the derived EOleException is expected. In the next
    // block the same class is caught first and counted as a failure, because a missing member
    // brings only a code.
    DispCall(obj.Get(), 2);
    ADD_FAILURE();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_ACCESSDENIED);
    EXPECT_EQ(e.Message(), "The member failed");
    EXPECT_EQ(e.Source(), "TestServer");
  }
  try {
    DispGet(obj.Get(), 99);
    ADD_FAILURE();
  } catch (const EOleException&) {
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(e.Message(), "Member not found");
  }
  try {
    // "x" cannot become a number, unlike the "3" that the same member accepted in the test above.
    DispCall(obj.Get(), 1, {OleVariant(u"x"), 1});
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message(), "Type mismatch");
  }
  try {
    DispGetIDOfName(obj.Get(), u"Nope");
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(e.Message(), "Unknown name");
  }
  EXPECT_THROW(DispGet(nullptr, 0), EOleSysError);
  // many arguments leave the inline block
  std::vector<OleVariant> many(12, OleVariant(1));
  EXPECT_NO_THROW(DispInvoke(obj.Get(), 3, DISPATCH_METHOD, many));
}

TEST(DispatchTable, NamesAreCaseInsensitiveAndUnknownsAreReported) {
  // "value" differs from "Value" only in case, so it is the same name: its 99 is dropped and
  // lookups go on giving 6.
  TDispatchTable t{{u"Value", 6}, {u"Calculate", 279}, {u"value", 99}};
  EXPECT_EQ(t.Count(), 2u); // the duplicate keeps the first DISPID
  EXPECT_EQ(t.Find(u"VALUE"), 6);
  EXPECT_EQ(t.Find(u"calculate"), 279);
  // Names match as a whole, so a prefix of "Calculate" finds nothing.
  EXPECT_FALSE(t.Find(u"Calc"));
  EXPECT_EQ(t.NameOf(279), u"Calculate");
  OleNamePtr names[] = {OleNameArg(u"value"), OleNameArg(u"RowIndex")};
  DISPID ids[2] = {};
  // With a count of 1 just the member name is looked up and the second entry of names is ignored.
  EXPECT_EQ(t.GetIDsOfNames(names, 1, ids), S_OK);
  EXPECT_EQ(ids[0], 6);
  // The first name is the member and further ones are its parameters. The table knows no
  // parameters, so the call fails and marks the second slot with DISPID_UNKNOWN.
  EXPECT_EQ(t.GetIDsOfNames(names, 2, ids), DISP_E_UNKNOWNNAME); // parameter names are not resolved
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  OleNamePtr unknown[] = {OleNameArg(u"Nope")};
  EXPECT_EQ(t.GetIDsOfNames(unknown, 1, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  EXPECT_EQ(t.GetIDsOfNames(nullptr, 1, ids), E_INVALIDARG);
}

} // namespace
