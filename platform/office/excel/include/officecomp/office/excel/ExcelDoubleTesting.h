// GoogleTest support for tests that run against the Excel double (header-only; the double's library
// does not depend on GoogleTest). ExcelDoubleTest registers the double for each test and fails the test
// when any object or sink of the double is still alive at its end, or when a fault it planned never
// happened (ClearFaults drops the plans a test meant not to reach); JournalIs compares a journal (or a
// view of it) with expected lines. testkit::EventRecorder (EventRecorder.h) is a sink that records the
// events it receives.
//
// Keep interface references in the test body (or release them in your TearDown before calling
// ExcelDoubleTest::TearDown), so that they are gone when the leftovers are checked.
//
// Where the test also links the component framework (directly or through the components), the fixture watches
// the application's exception hook: an exception a handler raised and the hook received fails the test unless
// the test said it expects it (ExpectHookedExceptions). A fixture of your own that installs its own handler
// (TExceptionHandlerScope as a member) takes the exceptions over from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "officecomp/automation/ComInit.h"
#include "officecomp/office/common/DoubleTesting.h"
#include "officecomp/office/excel/EventRecorder.h"
#include "officecomp/office/excel/ExcelDouble.h"

namespace officecomp::office::excel::testkit {

using office::testkit::ExpectedCalls;
using office::testkit::JournalIs;
using office::testkit::StrictScope;

// The major version a component's version variable takes from a version text: "9..." gives 9, "1"
// and a digit gives 10 to 19, anything else leaves it as it was (0 here).
inline int ComponentMajorOf(std::u16string_view version) {
  if (!version.empty() && version[0] == u'9') return 9;
  if (version.size() > 1 && version[0] == u'1' && version[1] >= u'0' && version[1] <= u'9')
    return 10 + (version[1] - u'0');
  return 0;
}

// The components' version variable is process-wide and never reset: a test of an older Excel after one
// of a newer in the same process sees the newer one's members called ("Member not found"). The line
// that says so, for a test that asks for `requested` after a component read `had`; else empty.
inline std::string VersionNoteFor(std::u16string_view requested, std::u16string_view had) {
  const int major = ComponentMajorOf(had);
  if (major <= 8 || MajorVersionOf(requested) >= major) return {};
  return "note: this test's Excel reports version \"" + WideToString(requested) +
         "\", but a component of this process already read \"" + WideToString(had) +
         "\" and keeps it (never reset): run tests of older versions in an executable of their own";
}

class ExcelDoubleTest : public ::testing::Test {
protected:
  // The options every server of this test starts with; override to choose another version.
  virtual ExcelDoubleOptions Options() { return {}; }

  void SetUp() override {
    ExcelDoubleOptions options = Options();
    FVersionNote = VersionNoteFor(options.Version, ExcelDouble::VersionLastRead());
    if (!FVersionNote.empty()) {
      std::printf("%s\n", FVersionNote.c_str());
      FVersionTrace.emplace(__FILE__, __LINE__, FVersionNote);
    }
    options.OnCreate = [this, user = std::move(options.OnCreate)](ExcelServer& s) {
      FServers.push_back(s.shared_from_this());
      if (user) user(s);
    };
    FRegistration = RegisterExcelDouble(std::move(options));
  }
  void TearDown() override {
    EXPECT_EQ(ExcelDouble::LeftOvers(), "") << "objects or sinks of the Excel double are still alive";
    for (const auto& server : FServers)
      for (const auto& fault : server->UnhitFaults())
        ADD_FAILURE() << "a planned fault never happened, so it tested nothing: " << fault;
    EXPECT_TRUE(NoUnexpectedHookedExceptions());
    FServers.clear();
    FRegistration.Revoke();
    FVersionTrace.reset();
  }

  // The one-line note SetUp gave when this test asks for an older version than the process already
  // has, else empty.
  const std::string& VersionNote() const noexcept { return FVersionNote; }

  // The test expects the application's exception hook to receive count exceptions (in all).
  void ExpectHookedExceptions(std::size_t count = 1) { FHookWatch.Expect(count); }
  // What the hook received so far (empty where the test does not see the framework).
  const std::vector<std::string>& HookedExceptions() const noexcept { return FHookWatch.Received(); }
  ::testing::AssertionResult NoUnexpectedHookedExceptions() const { return FHookWatch.NoneUnexpected(); }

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
  // The thread's apartment while the double is registered (the system's runtime refuses every call
  // outside one; on the portable runtime it does nothing). First, so that it goes last.
  TComInitializer FCom;
  ExcelDoubleRegistration FRegistration;
  std::vector<std::shared_ptr<ExcelServer>> FServers;
  std::string FVersionNote;
  std::optional<::testing::ScopedTrace> FVersionTrace; // shown with every failure of the test
  office::testkit::HookedExceptionWatch FHookWatch;
};

} // namespace officecomp::office::excel::testkit
