// GoogleTest support both Office doubles' fixtures use (header-only): JournalIs compares a journal, or
// a view of it, with expected lines and prints a readable diff; StrictScope fails a test on any call
// it did not announce; HookedExceptionWatch is the fixtures' watch on the application's exception hook.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "officecomp/office/common/CallJournal.h"
#include "officecomp/office/common/EventRecorder.h"

#if defined(OFFICECOMP_FRAMEWORK_LINKED) // defined for every target that links the framework
#include "officecomp/framework/Application.h"
#define OFFICECOMP_DOUBLE_WATCHES_HOOK 1
#endif

namespace officecomp::office::testkit {

inline ::testing::AssertionResult
JournalIs(const CallJournal& journal, const std::vector<std::string>& expected, bool callsOnly = false) {
  std::string diff = journal.Diff(expected, callsOnly);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff;
}
// The same for a view of a journal: `JournalIs(Journal().LinesOf(CallKind::Put), {...})`.
inline ::testing::AssertionResult JournalIs(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& expected) {
  std::string diff = DiffLines(expected, lines);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff;
}

// The calls a strict scope expects: every call on Object (an object path as the journal writes it, or
// a prefix ending in '*': "Book1!*"), of one kind or of any.
struct ExpectedCalls {
  std::string Object;
  std::optional<CallKind> Kind = std::nullopt;

  bool Admits(const CallRecord& record) const {
    if (Kind && *Kind != record.Kind) return false;
    if (!Object.empty() && Object.back() == '*')
      return std::string_view(record.Object).substr(0, Object.size() - 1) ==
             std::string_view(Object).substr(0, Object.size() - 1);
    return record.Object == Object;
  }
};

// A strict scope over a journal, as a strict test double is: the test declares the objects (and kinds
// of call) it expects, and every other call journalled while the scope lives fails the test when the
// scope ends (or at Verify), each named. With nothing declared, any call fails. A journal cleared
// meanwhile is checked from its new start.
//
//   { StrictScope Strict(Journal(), {{"Application", CallKind::Get}, {"Workbooks", CallKind::Method}});
//     Book->Open(); }   // a put to the opened workbook would fail here
class StrictScope {
public:
  StrictScope(const CallJournal& journal, std::vector<ExpectedCalls> expected)
      : FJournal(journal), FExpected(std::move(expected)), FStart(journal.Size()), FGeneration(journal.Generation()) {}
  StrictScope(const StrictScope&) = delete;
  StrictScope& operator=(const StrictScope&) = delete;
  ~StrictScope() {
    if (!FVerified) {
      EXPECT_TRUE(Verify());
    }
  }

  // Success when every call since the scope began is one it expects; else the unexpected calls.
  ::testing::AssertionResult Verify() {
    FVerified = true;
    const std::size_t start = FJournal.Generation() == FGeneration ? FStart : 0;
    std::vector<std::string> unexpected;
    for (std::size_t i = start; i < FJournal.Size(); ++i) {
      const CallRecord& record = FJournal[i];
      bool admitted = false;
      for (const ExpectedCalls& e : FExpected)
        admitted = admitted || e.Admits(record);
      if (!admitted) unexpected.push_back(record.ToString());
    }
    if (unexpected.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << unexpected.size() << " call(s) the strict scope did not expect:";
    for (const std::string& line : unexpected)
      failure << "\n  " << line;
    return failure;
  }

private:
  const CallJournal& FJournal;
  std::vector<ExpectedCalls> FExpected;
  std::size_t FStart;
  std::uint64_t FGeneration;
  bool FVerified = false;
};

// What the application's exception hook received while a fixture lived, where the test links the
// component framework (else it receives nothing). A member of the fixture: installed as the fixture is
// made, so that a derived fixture's own TExceptionHandlerScope takes precedence.
class HookedExceptionWatch {
public:
  // The test expects the hook to receive count exceptions (in all).
  void Expect(std::size_t count) noexcept { FExpected = count; }
  const std::vector<std::string>& Received() const noexcept { return FHooked; }
  ::testing::AssertionResult NoneUnexpected() const {
    if (FHooked.size() <= FExpected) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "the application's exception hook received " << FHooked.size() << " exception(s), "
            << FExpected << " expected (ExpectHookedExceptions):";
    for (const auto& what : FHooked)
      failure << "\n  " << what;
    return failure;
  }

private:
  std::vector<std::string> FHooked;
  std::size_t FExpected = 0;
#ifdef OFFICECOMP_DOUBLE_WATCHES_HOOK
  TExceptionHandlerScope FHook{[this](const std::exception& e) { FHooked.emplace_back(e.what()); }};
#endif
};

} // namespace officecomp::office::testkit
