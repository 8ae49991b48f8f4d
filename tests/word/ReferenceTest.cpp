// The checked-in reference of every Word component (docs/reference/) is what its rows give today.
// With OFFICECOMP_UPDATE_REFERENCE=1 in the environment the test writes the files instead.
#include "../components/ReferenceCheck.h"
#include "officecomp/word/WordApplication.h"

namespace officecomp::word {
namespace {

constexpr const char* Regenerate =
    "OFFICECOMP_UPDATE_REFERENCE=1 build/default/tests/word/word_tests --gtest_filter='Reference.*'";

TEST(Reference, TWordApplicationIsCurrent) {
  components::test::CheckReference(components::ReferenceOf<TWordApplication>(Regenerate), Regenerate);
}

} // namespace
} // namespace officecomp::word
