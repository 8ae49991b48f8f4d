// GoogleTest support for tests that run against the Excel double (header-only; the double's library
// does not depend on GoogleTest). ExcelDoubleTest registers the double for each test and fails the test
// when any object or sink of the double is still alive at its end; JournalIs compares a journal with
// expected lines. testing::EventRecorder (EventRecorder.h) is a sink that records the events it receives.
//
// Keep interface references in the test body (or release them in your TearDown before calling
// ExcelDoubleTest::TearDown), so that they are gone when the leftovers are checked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "officecomp/office/excel/EventRecorder.h"
#include "officecomp/office/excel/ExcelDouble.h"

namespace officecomp::office::excel::testing {

inline ::testing::AssertionResult
JournalIs(const CallJournal& journal, const std::vector<std::string>& expected, bool callsOnly = false) {
  std::string diff = journal.Diff(expected, callsOnly);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff;
}

class ExcelDoubleTest : public ::testing::Test {
protected:
  // The options every server of this test starts with; override to choose another version.
  virtual ExcelDoubleOptions Options() { return {}; }

  void SetUp() override {
    ExcelDoubleOptions options = Options();
    options.OnCreate = [this, user = std::move(options.OnCreate)](ExcelServer& s) {
      FServers.push_back(s.shared_from_this());
      if (user) user(s);
    };
    FRegistration = RegisterExcelDouble(std::move(options));
  }
  void TearDown() override {
    EXPECT_EQ(ExcelDouble::LeftOvers(), "") << "objects or sinks of the Excel double are still alive";
    FServers.clear();
    FRegistration.Revoke();
  }

  ExcelDoubleRegistration& Registration() { return FRegistration; }
  // The servers this test started, kept until its end so that their journals stay readable after the
  // code under test has let go of every object (a kept server holds no object alive).
  const std::vector<std::shared_ptr<ExcelServer>>& Servers() const { return FServers; }
  // The server the test started last; raises EExcelDoubleError when there is none.
  ExcelServer& Server() {
    if (FServers.empty()) throw EExcelDoubleError("no Excel double server is running");
    return *FServers.back();
  }
  CallJournal& Journal() { return Server().Journal(); }

private:
  ExcelDoubleRegistration FRegistration;
  std::vector<std::shared_ptr<ExcelServer>> FServers;
};

} // namespace officecomp::office::excel::testing
