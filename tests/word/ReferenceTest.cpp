// The checked-in reference of every Word component (docs/reference/) is what its rows give today.
// With OFFICECOMP_UPDATE_REFERENCE=1 in the environment the test writes the files instead.
#include "officecomp/components/Reference.h"
#include "officecomp/word/WordApplication.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace officecomp::word {
namespace {

constexpr const char* Regenerate =
    "OFFICECOMP_UPDATE_REFERENCE=1 build/default/tests/word/word_tests --gtest_filter='Reference.*'";

TEST(Reference, TWordApplicationIsCurrent) {
  const components::TComponentReference Reference = components::ReferenceOf<TWordApplication>(Regenerate);
  const char* Source = std::getenv("OFFICECOMP_SOURCE_DIR");
  if (!Source) GTEST_SKIP() << "OFFICECOMP_SOURCE_DIR is not set: run the test through ctest";
  const std::string Path =
      std::string(Source) + "/docs/reference/" + std::string(Reference.Class.Name) + ".md";
  const std::string Rendered = components::RenderReference(Reference);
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

} // namespace
} // namespace officecomp::word
