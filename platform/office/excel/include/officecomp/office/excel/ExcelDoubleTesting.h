// GoogleTest support for tests that run against the Excel double (header-only; the double's library
// does not depend on GoogleTest). ExcelDoubleTest registers the double for each test and fails the test
// when any object or sink of the double is still alive at its end; JournalIs compares a journal with
// expected lines; EventRecorder is a sink that records the events it receives.
//
// Keep interface references in the test body (or release them in your TearDown before calling
// ExcelDoubleTest::TearDown), so that they are gone when the leftovers are checked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/office/excel/ExcelDouble.h"

namespace officecomp::office::excel::testing {

inline ::testing::AssertionResult JournalIs(const CallJournal& journal, const std::vector<std::string>& expected,
                                            bool callsOnly = false) {
  std::string diff = journal.Diff(expected, callsOnly);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff;
}

class ExcelDoubleTest : public ::testing::Test {
protected:
  // The options every server of this test starts with; override to choose another version.
  virtual ExcelDoubleOptions Options() { return {}; }

  void SetUp() override { FRegistration = RegisterExcelDouble(Options()); }
  void TearDown() override {
    EXPECT_EQ(ExcelDouble::LeftOvers(), "") << "objects or sinks of the Excel double are still alive";
    FRegistration.Revoke();
  }

  ExcelDoubleRegistration& Registration() { return FRegistration; }
  // The server the test started last; fails the test when there is none.
  ExcelServer& Server() {
    auto s = ExcelDouble::LastServer();
    if (!s) throw EExcelDoubleError("no Excel double server is running");
    return *s;
  }
  CallJournal& Journal() { return Server().Journal(); }

private:
  ExcelDoubleRegistration FRegistration;
};

// A sink for any of the Excel event interfaces: records every Invoke as "<dispid>(<args>)" with the
// arguments in declared order (OleVariant::DebugString; interfaces as "VT_DISPATCH:(object)"), and
// writes true into the by-reference argument of the events it is told to cancel. Several recorders can
// share one Log (each line then reads "<Tag> <dispid>"), which shows the order across objects.
class EventRecorder : public TComObject<IDispatch> {
public:
  EventRecorder() = default;
  EventRecorder(std::string tag, std::vector<std::string>* log) : Tag(std::move(tag)), Log(log) {}

  std::vector<std::string> Events;
  std::vector<DISPID> Ids;
  std::vector<DISPID> CancelIds;
  HRESULT Result = S_OK;
  std::string Tag;
  std::vector<std::string>* Log = nullptr;

  HRESULT GetTypeInfoCount(std::uint32_t* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const char16_t* const*, std::uint32_t, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, std::uint16_t, DISPPARAMS* dp, OleVariant*, EXCEPINFO*,
                 std::uint32_t*) override {
    std::string text = std::to_string(id) + "(";
    const bool cancel = std::find(CancelIds.begin(), CancelIds.end(), id) != CancelIds.end();
    for (std::uint32_t i = 0; dp && i < dp->cArgs; ++i) {
      OleVariant& a = dp->rgvarg[dp->cArgs - 1 - i];
      if (cancel && a.VType() == (VT_BOOL | VT_BYREF)) *static_cast<WordBool*>(a.RefPtr()) = WordTrue;
      if (i) text += ", ";
      text += a.DebugString();
    }
    text += ")";
    Events.push_back(std::move(text));
    Ids.push_back(id);
    if (Log) Log->push_back(Tag + " " + std::to_string(id));
    return Result;
  }
};

} // namespace officecomp::office::excel::testing
