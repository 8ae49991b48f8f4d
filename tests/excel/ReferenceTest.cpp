// The checked-in reference of every Excel component (docs/reference/), enumerated from the side's
// component list, is what its rows give today. With OFFICECOMP_UPDATE_REFERENCE=1 in the environment
// the test writes the files instead.
#include "../components/ReferenceCheck.h"
#include "officecomp/excel/Components.h"

namespace officecomp::excel {
namespace {

constexpr const char* Regenerate =
    "OFFICECOMP_UPDATE_REFERENCE=1 build/default/tests/excel/excel_tests --gtest_filter='Reference.*'";

TEST(Reference, EveryComponentsPageIsCurrent) {
#define OC_CHECK(C)                                                                                          \
  {                                                                                                          \
    SCOPED_TRACE(#C);                                                                                        \
    components::test::CheckReference(components::ReferenceOf<C>(Regenerate), Regenerate);                  \
  }
  OC_EXCEL_COMPONENTS(OC_CHECK)
#undef OC_CHECK
}

} // namespace
} // namespace officecomp::excel
