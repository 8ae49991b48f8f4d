// The fixture of the framework tests: a fresh journal, the test classes registered, and at the end no
// test component left alive.
#pragma once

#include <gtest/gtest.h>

#include "TestComponents.h"

namespace officecomp::test {

class FrameworkTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTestClasses();
    Journal().clear();
  }
  void TearDown() override { EXPECT_EQ(LiveCount(), 0) << "test components left alive"; }

  static std::vector<std::string> TakeJournal() { return std::exchange(Journal(), {}); }
};

} // namespace officecomp::test
