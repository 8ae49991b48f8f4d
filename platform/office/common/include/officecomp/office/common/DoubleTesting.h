// GoogleTest support both Office doubles' fixtures use (header-only): JournalIs compares a journal, or
// a view of it, with expected lines and prints a readable diff; HookedExceptionWatch is the fixtures'
// watch on the application's exception hook.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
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
