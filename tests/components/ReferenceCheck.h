// The check every side's reference test makes: the checked-in page of a component (docs/reference/)
// is what its rows give today; with OFFICECOMP_UPDATE_REFERENCE=1 in the environment it writes the page
// instead. `Regenerate` is the command a failure tells the reader to run, from the source folder (the
// test executables know it; OFFICECOMP_SOURCE_DIR in the environment, which CTest sets, takes
// precedence).
#pragma once

#include "Reference.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace officecomp::components::test {

inline void CheckReference(const TComponentReference& Reference, const char* Regenerate) {
  const char* Source = std::getenv("OFFICECOMP_SOURCE_DIR");
#ifdef OFFICECOMP_SOURCE_DIR_BUILT
  if (!Source) Source = OFFICECOMP_SOURCE_DIR_BUILT;
#endif
  if (!Source) GTEST_SKIP() << "OFFICECOMP_SOURCE_DIR is not set: run the test through ctest";
  const std::string Path =
      std::string(Source) + "/docs/reference/" + std::string(Reference.Class.Name) + ".md";
  const std::string Rendered = RenderReference(Reference);
  if (const char* Update = std::getenv("OFFICECOMP_UPDATE_REFERENCE"); Update && std::string(Update) == "1") {
    std::ofstream(Path, std::ios::binary) << Rendered;
    return;
  }
  std::ifstream In(Path, std::ios::binary);
  ASSERT_TRUE(In) << Path << " is missing; regenerate it with " << Regenerate;
  std::stringstream CheckedIn;
  CheckedIn << In.rdbuf();
  EXPECT_EQ(CheckedIn.str(), Rendered) << Path << " is out of date; regenerate it with " << Regenerate;
}

} // namespace officecomp::components::test
