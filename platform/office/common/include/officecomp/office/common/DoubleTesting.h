// GoogleTest support both Office doubles' fixtures use (header-only): JournalIs compares a journal, or
// a view of it, with expected lines and prints a readable diff.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "officecomp/office/common/CallJournal.h"
#include "officecomp/office/common/EventRecorder.h"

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

} // namespace officecomp::office::testkit
