// The main of the test executables on the system's runtime: GoogleTest's, run inside a single-threaded
// apartment as a host would run the library (the runtime refuses every call before CoInitialize).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "officecomp/automation/ComInit.h"

int main(int argc, char** argv) {
  officecomp::TComInitializer com;
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
