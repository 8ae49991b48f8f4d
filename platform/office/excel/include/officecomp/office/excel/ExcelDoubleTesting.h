// GoogleTest support for tests that run against the Excel double (header-only; the double's library
// does not depend on GoogleTest). ExcelDoubleTest registers the double for each test and fails the test
// when any object or sink of the double is still alive at its end; JournalIs compares a journal with
// expected lines. testing::EventRecorder (EventRecorder.h) is a sink that records the events it receives.
//
// Keep interface references in the test body (or release them in your TearDown before calling
// ExcelDoubleTest::TearDown), so that they are gone when the leftovers are checked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "officecomp/office/excel/EventRecorder.h"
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

} // namespace officecomp::office::excel::testing
