// The typed Excel members as dispatch calls, against a small fake application whose DISPIDs are its own
// (none of them the Excel double's): names asked once per object and member, the put's named argument,
// last-first arguments with EmptyParam, the locale as Invoke's lcid, results coerced to the row's type,
// and every failure raised as a failing early-bound call would be, with nothing left behind.
#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/bindings/WordInterfaces.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace officecomp;

int gLiveDispatchFakes = 0;

class TFakeWorkbooks final : public TDispatchObject<Excel::Workbooks> {
public:
  TFakeWorkbooks() { ++gLiveDispatchFakes; }
  ~TFakeWorkbooks() override { --gLiveDispatchFakes; }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    return E_NOTIMPL;
  }
};

// A fake Excel application: its names, the DISPIDs it gives them (none is the double's), the calls it
// saw, and what it answers. A name not in Names is unknown, as a member newer than this "Excel".
class TFakeApplication final : public TDispatchObject<Excel::_Application> {
public:
  TFakeApplication() { ++gLiveDispatchFakes; }
  ~TFakeApplication() override { --gLiveDispatchFakes; }

  std::map<std::u16string, DISPID> Names{{u"Visible", 0x2E},        {u"Caption", 0x8B},
                                         {u"CheckSpelling", 0x5A1}, {u"Workbooks", 0x23C},
                                         {u"Version", 0x188},       {u"InchesToPoints", 0x43F}};
  std::vector<std::u16string> Asked; // every name GetIDsOfNames was asked for
  std::vector<std::string> Calls;    // "<dispid> <flags> lcid=<lcid> [rgvarg[0], ...] named=<id>"
  OleVariant Answer;                 // the result of the next successful call
  HRESULT Code = S_OK;               // what the next call returns
  // What the EXCEPINFO of a DISP_E_EXCEPTION tells.
  struct TFailure {
    HRESULT Scode = 0;
    std::uint16_t WCode = 0;
    const char16_t* Description = u"";
    const char16_t* Source = u"";
    HRESULT (*Deferred)(EXCEPINFO*) = nullptr;
  } Exception;
  std::uint32_t ArgErr = 0; // given for DISP_E_TYPEMISMATCH

  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID&, OleNameList names, std::uint32_t count, LCID,
                                           DISPID* ids) override {
    Asked.emplace_back(OleNameText(names[0]));
    auto it = Names.find(std::u16string(OleNameText(names[0])));
    for (std::uint32_t i = 0; i < count; ++i)
      ids[i] = DISPID_UNKNOWN;
    if (it == Names.end() || count != 1) return DISP_E_UNKNOWNNAME;
    ids[0] = it->second;
    return S_OK;
  }

  HRESULT OFFICECOMP_STDCALL Invoke(DISPID id, const IID&, LCID lcid, std::uint16_t flags, DISPPARAMS* dp,
                                    VARIANT* result, EXCEPINFO* info, std::uint32_t* argErr) override {
    std::string text =
        std::to_string(id) + " " + std::to_string(flags) + " lcid=" + std::to_string(lcid) + " [";
    for (std::uint32_t i = 0; i < dp->cArgs; ++i)
      text += (i ? ", " : "") + DispArgs(dp)[i].DebugString();
    text += "]";
    for (std::uint32_t i = 0; i < dp->cNamedArgs; ++i)
      text += " named=" + std::to_string(dp->rgdispidNamedArgs[i]);
    Calls.push_back(text);
    const HRESULT hr = std::exchange(Code, S_OK);
    if (hr == DISP_E_EXCEPTION) {
      SetExcepInfo(info, Exception.Scode, Exception.Description, Exception.Source);
      info->wCode = Exception.WCode;
      info->pfnDeferredFillIn = Exception.Deferred;
    }
    if (hr == DISP_E_TYPEMISMATCH) *argErr = ArgErr;
    if (FAILED(hr)) return hr;
    if (result) *AsOleVariant(result) = Answer;
    return S_OK;
  }
};

class DispatchMembers : public ::testing::Test {
protected:
  ComPtr<Excel::_Application> NewApp() {
    auto* raw = new TFakeApplication;
    Fakes.push_back(raw);
    return IntfCast<Excel::_Application>(raw->UnknownSelf());
  }
  void TearDown() override {
    Fakes.clear();
    ClearErrorInfo();
    EXPECT_EQ(gLiveDispatchFakes, 0) << "fake objects left alive";
    EXPECT_EQ(HeldDispatchObjects(), 0u) << "DISPIDs kept for objects no reference holds";
  }
  std::vector<TFakeApplication*> Fakes; // no references: the ComPtrs of the test own the objects
};

TEST_F(DispatchMembers, NamesAreAskedOncePerObjectAndMember) {
  ComPtr<Excel::_Application> a = NewApp(), b = NewApp();
  TFakeApplication& fa = *Fakes[0];
  TFakeApplication& fb = *Fakes[1];
  WordBool v = 0;
  for (int i = 0; i < 3; ++i)
    CheckAutoResult(a->get_Visible(0, &v));
  CheckAutoResult(a->put_Visible(0, WordTrue));
  CheckAutoResult(a->put_Caption(u"x"));
  CheckAutoResult(b->get_Visible(0, &v));
  EXPECT_EQ(fa.Asked, (std::vector<std::u16string>{u"Visible", u"Caption"}));
  EXPECT_EQ(fb.Asked, (std::vector<std::u16string>{u"Visible"}));
  // Another reference to the same object shares what was resolved.
  ComPtr<Excel::_Application> again = a;
  CheckAutoResult(again->get_Visible(0, &v));
  EXPECT_EQ(fa.Asked.size(), 2u);
  // A new object (whatever its address) asks again.
  a = nullptr;
  again = nullptr;
  ComPtr<Excel::_Application> c = NewApp();
  CheckAutoResult(c->get_Visible(0, &v));
  EXPECT_EQ(Fakes[2]->Asked, (std::vector<std::u16string>{u"Visible"}));
}

TEST_F(DispatchMembers, CallsCarryTheirKindArgumentsLastFirstAndTheLocale) {
  ComPtr<Excel::_Application> app = NewApp();
  TFakeApplication& f = *Fakes[0];
  WordBool v = 0;
  f.Answer = OleVariant(true);
  CheckAutoResult(app->get_Visible(1031, &v)); // LOC: the locale is Invoke's lcid
  EXPECT_EQ(v, WordTrue);
  CheckAutoResult(app->put_Visible(1031, WordFalse));
  CheckAutoResult(app->put_Caption(u"Report")); // NOLOC: lcid 0
  WordBool ok = 0;
  CheckAutoResult(app->CheckSpelling(u"word", EmptyParam, OleVariant(true), 7, &ok));
  EXPECT_EQ(app->InchesToPoints(2.0, 0, nullptr), E_POINTER); // refused before any call
  EXPECT_EQ(f.Calls, (std::vector<std::string>{
                         "46 2 lcid=1031 []",
                         "46 4 lcid=1031 [VT_BOOL:0] named=-3",
                         "139 4 lcid=0 [VT_BSTR:\"Report\"] named=-3",
                         "1441 1 lcid=7 [VT_BOOL:-1, VT_ERROR:0x80020004, VT_BSTR:\"word\"]",
                     }));
  EXPECT_EQ(ok, WordTrue);
}

TEST_F(DispatchMembers, ResultsAreCoercedToTheRowsType) {
  ComPtr<Excel::_Application> app = NewApp();
  TFakeApplication& f = *Fakes[0];
  double points = 0;
  f.Answer = OleVariant(u"144");
  CheckAutoResult(app->InchesToPoints(2.0, 0, &points));
  EXPECT_EQ(points, 144.0);
  WideString version = u"unchanged";
  f.Answer = OleVariant(16);
  CheckAutoResult(app->get_Version(0, &version));
  EXPECT_EQ(version, u"16");
  // What does not convert fails, and leaves the out-value alone.
  f.Answer = OleVariant(u"many");
  EXPECT_EQ(app->InchesToPoints(2.0, 0, &points), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(points, 144.0);
  // An interface result is queried for the row's interface.
  ComPtr<TFakeWorkbooks> books(new TFakeWorkbooks);
  f.Answer = OleVariant(static_cast<IDispatch*>(books.Get()));
  ComPtr<Excel::Workbooks> got;
  CheckAutoResult(app->get_Workbooks(got.ReleaseAndGetAddressOf()));
  EXPECT_EQ(got.Get(), static_cast<Excel::Workbooks*>(books.Get()));
  f.Answer = OleVariant(static_cast<IDispatch*>(app.Get())); // not a Workbooks
  EXPECT_EQ(app->get_Workbooks(got.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  EXPECT_FALSE(got);
  f.Answer = OleVariant();
  CheckAutoResult(app->get_Workbooks(got.ReleaseAndGetAddressOf())); // Nothing
  EXPECT_FALSE(got);
  f.Answer = OleVariant();
}

// A read without arguments takes a result of its row's type in the call itself, and every other type
// through the same coercion as any result.
TEST_F(DispatchMembers, AReadTakesItsOwnTypeAndCoercesAnyOther) {
  ComPtr<Excel::_Application> app = NewApp(), other = NewApp();
  TFakeApplication& f = *Fakes[0];
  struct TCase {
    OleVariant Answer;
    HRESULT Code;
    WordBool Expected; // the out-value afterwards (it starts at 7, which no coercion gives)
  };
  const TCase cases[] = {
      {OleVariant::FromBool(WordTrue), S_OK, WordTrue},
      {OleVariant::FromBool(1), S_OK, 1}, // a VT_BOOL keeps the 16 bits the server gave
      {OleVariant::FromBool(WordFalse), S_OK, WordFalse},
      {OleVariant(5), S_OK, WordTrue},
      {OleVariant(u"False"), S_OK, WordFalse},
      {OleVariant(u"many"), DISP_E_TYPEMISMATCH, 7},
      {OleVariant::Null(), DISP_E_TYPEMISMATCH, 7},
  };
  for (const TCase& c : cases) {
    f.Answer = c.Answer;
    WordBool v = 7;
    EXPECT_EQ(app->get_Visible(0, &v), c.Code) << c.Answer.DebugString();
    EXPECT_EQ(v, c.Expected) << c.Answer.DebugString();
    WordBool w = 7; // calls on another object in between: each keeps its own DISPIDs
    EXPECT_EQ(other->get_Visible(0, &w), S_OK);
  }
  f.Code = E_ACCESSDENIED;
  WordBool v = 7;
  EXPECT_EQ(app->get_Visible(0, &v), E_ACCESSDENIED);
  EXPECT_EQ(v, 7);
  const std::size_t calls = f.Calls.size();
  EXPECT_EQ(app->get_Visible(0, nullptr), E_POINTER); // refused before any call
  EXPECT_EQ(f.Calls.size(), calls);
  EXPECT_EQ(f.Asked, (std::vector<std::u16string>{u"Visible"}));
  EXPECT_EQ(Fakes[1]->Asked, (std::vector<std::u16string>{u"Visible"}));
  f.Answer = OleVariant();
}

TEST_F(DispatchMembers, FailuresRaiseAsAFailingEarlyBoundCall) {
  ComPtr<Excel::_Application> app = NewApp();
  TFakeApplication& f = *Fakes[0];
  WordBool v = 0;
  struct Case {
    const char* What;
    TFakeApplication::TFailure Info;
    HRESULT Code;
    const char* Message;
    bool Described;
  };
  static int fills = 0;
  auto fillLate = [](EXCEPINFO* e) -> HRESULT {
    ++fills;
    SetExcepInfo(e, E_FAIL, u"filled in late");
    return S_OK;
  };
  const Case cases[] = {
      {"scode and description",
       {E_ACCESSDENIED, 0, u"Excel is busy", u"Microsoft Excel"},
       E_ACCESSDENIED,
       "Excel is busy",
       true},
      {"wCode mapped",
       {0, 1004, u"Application-defined or object-defined error"},
       static_cast<HRESULT>(0x800A03EC),
       "Application-defined or object-defined error",
       true},
      {"deferred fill-in", {0, 0, u"", u"", fillLate}, E_FAIL, "filled in late", true},
      {"no description", {E_ABORT}, E_ABORT, "Operation aborted", false},
      // a failed call never reads as a success
      {"a success code", {S_FALSE, 0, u"odd server"}, DISP_E_EXCEPTION, "odd server", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    f.Code = DISP_E_EXCEPTION;
    f.Exception = c.Info;
    try {
      CheckAutoResult(app->get_Visible(0, &v));
      ADD_FAILURE();
    } catch (const EOleException& e) {
      EXPECT_TRUE(c.Described);
      EXPECT_EQ(e.ErrorCode(), c.Code);
      EXPECT_EQ(e.Message(), c.Message);
    } catch (const EOleSysError& e) {
      EXPECT_FALSE(c.Described);
      EXPECT_EQ(e.ErrorCode(), c.Code);
    }
  }
  EXPECT_EQ(fills, 1);
  // Any other code raises EOleSysError; a refused argument keeps its position.
  f.Code = DISP_E_TYPEMISMATCH;
  f.ArgErr = 1; // rgvarg[1]: declared second of three
  WordBool ok = 0;
  try {
    CheckAutoResult(app->CheckSpelling(u"word", OleVariant(u"dict"), EmptyParam, 0, &ok));
    ADD_FAILURE();
  } catch (const EOleException&) {
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(e.Message(), "Type mismatch (argument 2)");
  }
  f.Code = RPC_E_DISCONNECTED;
  try {
    CheckAutoResult(app->put_Caption(u"x"));
    ADD_FAILURE();
  } catch (const EOleException&) {
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), RPC_E_DISCONNECTED);
  }
  f.Exception = {};
}

// The calls by DISPID (the range's members, whose DISPIDs are given) and by name send the same blocks.
TEST_F(DispatchMembers, LateBoundCallsByDispIdAndByNameSendTheSameBlocks) {
  ComPtr<Excel::_Application> app = NewApp();
  TFakeApplication& f = *Fakes[0];
  f.Answer = OleVariant(true);
  EXPECT_EQ(DispGet(app.Get(), 0x2E, {}, 1031).DebugString(), "VT_BOOL:-1");
  DispPutByName(app.Get(), u"Caption", OleVariant(u"Report"));
  DispCallByName(app.Get(), u"CheckSpelling", {OleVariant(u"word"), EmptyParam, OleVariant(true)}, 7);
  EXPECT_EQ(f.Calls, (std::vector<std::string>{
                         "46 2 lcid=1031 []",
                         "139 4 lcid=0 [VT_BSTR:\"Report\"] named=-3",
                         "1441 1 lcid=7 [VT_BOOL:-1, VT_ERROR:0x80020004, VT_BSTR:\"word\"]",
                     }));
  f.Code = DISP_E_EXCEPTION;
  f.Exception.Scode = E_FAIL;
  f.Exception.Description = u"no window";
  try {
    DispGet(app.Get(), 0x2E);
    ADD_FAILURE();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_FAIL);
    EXPECT_EQ(e.Message(), "no window");
  }
  f.Exception = {};
  f.Answer = OleVariant();
}

TEST_F(DispatchMembers, AMemberTheServerDoesNotKnowIsNotFoundAndNeverInvoked) {
  ComPtr<Excel::_Application> app = NewApp();
  TFakeApplication& f = *Fakes[0];
  WordBool b = 0;
  EXPECT_EQ(app->get_ExtendList(&b), DISP_E_MEMBERNOTFOUND);
  try {
    CheckAutoResult(app->put_ExtendList(WordTrue));
    ADD_FAILURE();
  } catch (const EOleException&) {
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(e.Message(), "Member not found");
  }
  EXPECT_TRUE(f.Calls.empty());
  // An unknown name is not remembered: a server that learns it (a newer one) is asked again.
  f.Names[u"ExtendList"] = 0x701;
  EXPECT_EQ(app->get_ExtendList(&b), S_OK);
  EXPECT_EQ(f.Asked, (std::vector<std::u16string>{u"ExtendList", u"ExtendList", u"ExtendList"}));
}

} // namespace

namespace {

using namespace officecomp;

// A Word application that records how AddAddress's arguments arrive and replaces the first array.
class TFakeWordApplication final : public TDispatchObject<Word::_Application> {
public:
  std::vector<VARTYPE> Types;
  std::vector<void*> Refs;
  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID&, OleNameList names, std::uint32_t, LCID,
                                           DISPID* ids) override {
    *ids = std::u16string_view(OleNameText(names[0])) == u"AddAddress" ? 7 : DISPID_UNKNOWN;
    return *ids == 7 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS* dp, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    for (std::uint32_t i = 0; i < dp->cArgs; ++i) {
      Types.push_back(DispArgs(dp)[i].VType());
      Refs.push_back(DispArgs(dp)[i].RefPtr());
    }
    // The callee may replace an array it was given by reference: TagID is the last of the block.
    *static_cast<SafeArray*>(DispArgs(dp)[dp->cArgs - 1].RefPtr()) = VarArrayOf({OleVariant(u"replaced")});
    return S_OK;
  }
};

TEST(WordMembers, ASafeArrayByReferenceIsTheCallersArray) {
  ComPtr<TFakeWordApplication> App(new TFakeWordApplication);
  SafeArray Tags = VarArrayOf({OleVariant(u"PR_SURNAME")});
  SafeArray Values(VT_BSTR, {SafeArrayBound{1, 1}});
  Values.Put({1}, OleVariant(u"Lovelace"));
  ASSERT_EQ(App->AddAddress(&Tags, &Values), S_OK);
  EXPECT_EQ(App->Types, (std::vector<VARTYPE>{static_cast<VARTYPE>(VT_ARRAY | VT_BSTR | VT_BYREF),
                                              static_cast<VARTYPE>(VT_ARRAY | VT_VARIANT | VT_BYREF)}))
      << "last-first, each with its array's element type";
  EXPECT_EQ(App->Refs, (std::vector<void*>{&Values, &Tags}));
  EXPECT_EQ(Tags.Get({0}), OleVariant(u"replaced")) << "what the callee put there is the caller's";
}

} // namespace
