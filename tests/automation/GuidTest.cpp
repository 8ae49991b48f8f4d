// GUID text form: round trip and rejects.
#include <gtest/gtest.h>

#include "officecomp/automation/Automation.h"

using namespace officecomp;

// The literal has c000 in lower case and the expected text has C000, so the test covers parsing in
// either case and formatting in one. Data4 is checked at both ends because the last two groups
// share it: C0 opens the fourth group, 46 closes the fifth.
TEST(Guid, FormatsUpperCaseAndParsesEitherCase) {
  constexpr GUID g = MakeGUID("{00024500-0000-0000-c000-000000000046}");
  EXPECT_EQ(GUIDToString(g), "{00024500-0000-0000-C000-000000000046}");
  EXPECT_EQ(StringToGUID(GUIDToString(g)), g);
  EXPECT_EQ(g.Data1, 0x00024500u);
  EXPECT_EQ(g.Data4[0], 0xC0);
  EXPECT_EQ(g.Data4[7], 0x46);
  EXPECT_TRUE(IsEqualGUID(g, StringToGUID("{00024500-0000-0000-C000-000000000046}")));
  EXPECT_FALSE(IsEqualGUID(g, GUID_NULL));
}

TEST(Guid, RejectsMalformedText) {
  const char* bad[] = {
      "",
      "00024500-0000-0000-C000-000000000046",    // no braces
      "{00024500-0000-0000-C000-00000000004}",   // short
      "{00024500-0000-0000-C000-0000000000460}", // long
      "{00024500+0000-0000-C000-000000000046}",  // separator
      "{0002450G-0000-0000-C000-000000000046}",  // digit
      "{00024500-0000-0000-C000-000000000046 ",  // closing brace
  };
  for (const char* s : bad) {
    // The start value is neither null nor equal to the texts below, so a parse that fails halfway
    // and leaves some fields written would show up against the saved copy.
    GUID g = MakeGUID("{11111111-1111-1111-1111-111111111111}");
    const GUID before = g;
    EXPECT_FALSE(TryStringToGUID(s, g)) << s;
    EXPECT_EQ(g, before) << s;
    try {
      StringToGUID(s);
      ADD_FAILURE() << s;
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.ErrorCode(), E_INVALIDARG);
      EXPECT_EQ(e.Message(), "The parameter is incorrect");
    }
  }
}
