// The checked-in reference of every Word component (docs/reference/), enumerated from the side's
// component list, is what its rows give today. With OFFICECOMP_UPDATE_REFERENCE=1 in the environment
// the test writes the files instead.
#include "../components/ReferenceCheck.h"
#include "officecomp/word/Components.h"

namespace officecomp::word {
namespace {

constexpr const char* Regenerate =
    "OFFICECOMP_UPDATE_REFERENCE=1 build/default/tests/word/word_tests --gtest_filter='Reference.*'";

TEST(Reference, EveryComponentsPageIsCurrent) {
#define OC_CHECK(C)                                                                                          \
  {                                                                                                          \
    SCOPED_TRACE(#C);                                                                                        \
    components::test::CheckReference(components::ReferenceOf<C>(Regenerate), Regenerate);                  \
  }
  OC_WORD_COMPONENTS(OC_CHECK)
#undef OC_CHECK
}

} // namespace
} // namespace officecomp::word
