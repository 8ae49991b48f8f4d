// The framework's base exceptions.
#include "officecomp/base/Exception.h"

#include <gtest/gtest.h>

using namespace officecomp;

TEST(Exception, CarriesItsMessageAndAbortIsSilent) {
  Exception e("boom");
  EXPECT_EQ(e.Message(), "boom");
  EXPECT_STREQ(e.what(), "boom");
  // Abort raises EAbort, so callers can tell it from other exceptions by type.
  EXPECT_THROW(Abort(), EAbort);
}
