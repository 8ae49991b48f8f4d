// GoogleTest support for tests that run against the Word double (header-only; the double's library
// does not depend on GoogleTest). WordDoubleTest registers the double for each test and fails the test
// when any object or sink of the double is still alive at its end, or when a fault it planned never
// happened (ClearFaults drops the plans a test meant not to reach); JournalIs and EventRecorder are the
// ones both doubles share (officecomp/office/common).
//
// Where the test also links the component framework, the fixture watches the application's exception
// hook as the Excel fixture does: an exception a handler raised fails the test unless the test said it
// expects it (ExpectHookedExceptions).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "officecomp/automation/ComInit.h"
#include "officecomp/office/common/DoubleTesting.h"
#include "officecomp/office/word/WordDouble.h"

namespace officecomp::office::word::testkit {

using office::testkit::EventRecorder;
using office::testkit::ExpectedCalls;
using office::testkit::JournalIs;
using office::testkit::StrictScope;

class WordDoubleTest : public ::testing::Test {
protected:
  // The options every server of this test starts with; override to choose another version.
  virtual WordDoubleOptions Options() { return {}; }

  void SetUp() override {
    WordDoubleOptions options = Options();
    options.OnCreate = [this, user = std::move(options.OnCreate)](WordServer& s) {
      FServers.push_back(s.shared_from_this());
      if (user) user(s);
    };
    FRegistration = RegisterWordDouble(std::move(options));
  }
  void TearDown() override {
    EXPECT_EQ(WordDouble::LeftOvers(), "") << "objects or sinks of the Word double are still alive";
    for (const auto& server : FServers)
      for (const auto& fault : server->UnhitFaults())
        ADD_FAILURE() << "a planned fault never happened, so it tested nothing: " << fault;
    EXPECT_TRUE(FHookWatch.NoneUnexpected());
    FServers.clear();
    FRegistration.Revoke();
  }

  void ExpectHookedExceptions(std::size_t count = 1) { FHookWatch.Expect(count); }
  const std::vector<std::string>& HookedExceptions() const noexcept { return FHookWatch.Received(); }

  WordDoubleRegistration& Registration() { return FRegistration; }
  const std::vector<std::shared_ptr<WordServer>>& Servers() const { return FServers; }
  // The server the test started last; raises EWordDoubleError when there is none.
  WordServer& Server() {
    if (FServers.empty()) throw EWordDoubleError("no Word double server is running");
    return *FServers.back();
  }
  CallJournal& Journal() { return Server().Journal(); }

private:
  // The thread's apartment while the double is registered (the system's runtime refuses every call
  // outside one; on the portable runtime it does nothing). First, so that it goes last.
  TComInitializer FCom;
  WordDoubleRegistration FRegistration;
  std::vector<std::shared_ptr<WordServer>> FServers;
  office::testkit::HookedExceptionWatch FHookWatch;
};

} // namespace officecomp::office::word::testkit
