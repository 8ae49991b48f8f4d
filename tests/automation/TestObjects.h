// Small automation objects for the runtime's tests: a counted IDispatch with a few members that records
// every Invoke, and a fixture that checks nothing is left alive or pending afterwards.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "officecomp/automation/Automation.h"

namespace officecomp {
// Test output shows variants in their journal form.
inline void PrintTo(const OleVariant& v, std::ostream* os) {
  *os << v.DebugString();
}
} // namespace officecomp

namespace officecomp::testing {

// What f raised as E; empty when it raised nothing.
template <class E, class F> std::optional<E> Raised(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e;
  }
  return std::nullopt;
}

// Live instances of every test object; fixtures expect 0 at the end.
inline int& LiveObjects() {
  static int n = 0;
  return n;
}

inline constexpr GUID IID_ITestOther = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AB01}");
inline constexpr GUID DIID_TestEvents = MakeGUID("{6A1B2C3D-0000-4000-8000-00000000AB02}");

// An interface the test object does not answer unless asked to.
struct ITestOther : IUnknown {
  static constexpr const GUID& uuid = IID_ITestOther;

protected:
  ~ITestOther() = default;
};

// A dispatch object with members: Value (DISPID 0, read/write, one optional argument), Add (1, method
// returning the sum of its two arguments), Fail (2, raises through EXCEPINFO), Text (3, read-only).
// Every Invoke is journalled as "<dispid>:<flags>:<arg0 last-first>,<arg1>..." with named DISPIDs.
class TTestDispatch : public TDispatchObject<IDispatch> {
public:
  TTestDispatch() { ++LiveObjects(); }
  ~TTestDispatch() override { --LiveObjects(); }

  HRESULT OFFICECOMP_STDCALL Invoke(DISPID id, const IID&, LCID lcid, std::uint16_t flags, DISPPARAMS* dp,
                                    VARIANT* pResult, EXCEPINFO* info, std::uint32_t* argErr) override {
    OleVariant* result = AsOleVariant(pResult);
    std::string entry = std::to_string(id) + ":" + std::to_string(flags) + ":" + std::to_string(lcid) + ":";
    for (std::uint32_t i = 0; i < dp->cArgs; ++i)
      entry += (i ? "," : "") + DispArgs(dp)[i].DebugString();
    for (std::uint32_t i = 0; i < dp->cNamedArgs; ++i)
      entry += " named=" + std::to_string(dp->rgdispidNamedArgs[i]);
    Journal.push_back(entry);
    switch (id) {
    case 0:
      if (flags & DISPATCH_PROPERTYPUT) {
        FValue = DispArgs(dp)[0];
        return S_OK;
      }
      if (result) *result = FValue;
      return S_OK;
    case 1: {
      OleVariant a, b;
      if (HRESULT hr = DispGetParam(dp, 0, VT_I4, &a, argErr); FAILED(hr)) return hr;
      if (HRESULT hr = DispGetParam(dp, 1, VT_I4, &b, argErr); FAILED(hr)) return hr;
      if (result) *result = a.AsI4() + b.AsI4();
      return S_OK;
    }
    case 2: SetExcepInfo(info, E_ACCESSDENIED, u"The member failed", u"TestServer"); return DISP_E_EXCEPTION;
    case 3:
      if (result) *result = OleVariant(u"text");
      return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
    }
  }

  std::vector<std::string> Journal;
  OleVariant FValue = OleVariant(42);

protected:
  const TDispatchTable* DispatchTable() const noexcept override {
    static const TDispatchTable table{{u"Value", 0}, {u"Add", 1}, {u"Fail", 2}, {u"Text", 3}};
    return &table;
  }
};

// Checks that no test object is alive, no class is registered and no error info is pending.
class RuntimeTest : public ::testing::Test {
protected:
  void TearDown() override {
    EXPECT_EQ(LiveObjects(), 0) << "test objects left alive";
    EXPECT_EQ(RegisteredClassCount(), 0u) << "class registrations left";
    EXPECT_FALSE(GetErrorInfo()) << "error info left pending";
  }
};

} // namespace officecomp::testing
