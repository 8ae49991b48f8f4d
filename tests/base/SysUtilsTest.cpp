// Text forms of numbers and dates, their parsers, and UTF-8 <-> UTF-16.
#include "officecomp/base/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "officecomp/base/Exception.h"

using namespace officecomp;

TEST(SysUtils, IntegersRoundTripAndBadTextRaisesTheConversionError) {
  EXPECT_EQ(IntToStr(-42), "-42");
  // INT64_MIN has no positive counterpart in 64 bits, so a conversion that negated the value first
  // would overflow here.
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  // The values sit where the digit count changes (9 and 10, 99 and 100) and at both ends of the
  // range, with std::to_string as the reference.
  for (std::int64_t v :
       {std::int64_t{0}, std::int64_t{9}, std::int64_t{10}, std::int64_t{99}, std::int64_t{100},
        std::int64_t{-1}, std::int64_t{-10}, std::int64_t{1234567}, INT64_MAX, INT64_MIN + 1})
    EXPECT_EQ(IntToStr(v), std::to_string(v));
  // The second argument is a minimum width: 255 is FF, padded with zeros to four digits.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // Leading blanks, either sign and the hexadecimal prefixes $ and 0x are accepted; $1F is 1 * 16
  // + 15 = 31.
  const std::pair<const char*, std::int32_t> good[] = {{"0", 0},
                                                       {"-17", -17},
                                                       {"+5", 5},
                                                       {"  12", 12},
                                                       {"$1F", 31},
                                                       {"0x10", 16},
                                                       {"2147483647", 2147483647},
                                                       {"-2147483648", INT32_MIN},
                                                       {"-0", 0},
                                                       {"999999999", 999999999},
                                                       {"-99999999", -99999999}};
  for (const auto& [text, value] : good)
    EXPECT_EQ(StrToInt(text), value) << text;
  // 2147483648 is one more than a 32-bit integer holds. "12 " is refused because blanks may only
  // lead.
  for (const char* bad : {"", "abc", "12a", "1.5", "2147483648", "12 ", "-", "$", "1-2", "--1", "-9a"}) {
    try {
      StrToInt(bad);
      // Reached only when nothing was thrown; an exception of another type leaves the loop and
      // fails the test as well.
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  // Leading zeros must not count towards a digit limit, as the value itself still fits.
  EXPECT_EQ(StrToInt64("00000000000000000000000009223372036854775807"), INT64_MAX);
  // The 7 shows that a failed TryStrToInt64 leaves its output argument alone.
  std::int64_t untouched = 7;
  // 18446744073709551616 is 2^64, which would wrap round to 0 if the overflow went unnoticed.
  for (const char* bad : {"9223372036854775808", "-9223372036854775809", "18446744073709551616",
                          "99999999999999999999", "0x", "$10000000000000000", "1 2"})
    EXPECT_FALSE(TryStrToInt64(bad, untouched)) << bad;
  EXPECT_EQ(untouched, 7);
}

// The digits against printf's %.*g over doubles of every magnitude, subnormals included: the same
// rounded value, for the full 15 digits and for a Single's 7.
TEST(SysUtils, FloatToStrDigitsMatchPrintf) {
  // A fixed seed gives the same values on every run. It must not be zero, because the shifts and
  // XORs below would then yield zero forever.
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = next();
    // Clears the low 24 of the 52 fraction bits; sign and exponent stay random.
    if (i % 3 == 0) bits &= 0xFFFFFFFFFF000000ull; // short decimals are common
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Random bits can spell infinities and NaNs, whose texts are compared in the next test
    // instead.
    if (!std::isfinite(v)) continue;
    // Odd rounds use a decimal of up to five digits instead, for example 12345 / 10^3 = 12.345.
    if (i % 2) v = static_cast<double>(next() % 100000) / std::pow(10.0, static_cast<double>(next() % 8));
    for (int precision : {15, 7}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.*g", precision, v);
      const std::string text = FloatToStrPrec(v, precision);
      // Both texts are parsed back because their spelling differs: 1E15 here is 1e+15 from printf.
      // The assertion ends the test at the first mismatch.
      ASSERT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(expected, nullptr))
          << text << " " << expected;
    }
  }
}

TEST(SysUtils, FloatToStrUsesTheShortestGeneralForm) {
  // 100000000000000 has 15 digits and stays plain, while 1e15 would need 16 and takes an exponent.
  // Among small values 0.00001 is still plain and 0.0000015 is not.
  const std::pair<double, const char*> rows[] = {
      {0, "0"},
      {0.5, "0.5"},
      {-1234.5678, "-1234.5678"},
      {0.1 + 0.2, "0.3"}, // 15 significant digits
      {1.0 / 3, "0.333333333333333"},
      {100000000000000.0, "100000000000000"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {0.00001, "0.00001"},
      {0.0000015, "1.5E-6"},
      {123456789012345678.0, "1.23456789012346E17"},
      {NAN, "NAN"},
      {-INFINITY, "-INF"},
  };
  for (const auto& [value, text] : rows)
    EXPECT_EQ(FloatToStr(value), text);
  // The float nearest 0.1 widens to about 0.10000000149, so 15 digits would show its error and 7
  // hide it.
  EXPECT_EQ(FloatToStrPrec(static_cast<float>(0.1), 7), "0.1");
  // Blanks are accepted on both sides here, whereas StrToInt refuses trailing ones.
  EXPECT_EQ(StrToFloat(" 1.5e3 "), 1500.0);
  EXPECT_EQ(StrToFloat("-.25"), -0.25);
  // strtod would take "inf" and "0x10"; this parser must not.
  for (const char* bad : {"", "1,5", "abc", "1e", "inf", "0x10"}) {
    try {
      StrToFloat(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid floating point value");
    }
  }
}

TEST(SysUtils, DateSerialsFormatAndParse) {
  // A time is written only when it isn't midnight, in whole seconds. The fraction .99998 is
  // 86398.27 seconds, hence 23:59:58, but .9999999 is 86399.99, which rounds to a full day and
  // moves the date on.
  const std::pair<double, const char*> rows[] = {
      {0, "1899-12-30"},
      {1, "1899-12-31"},
      {45296.5, "2024-01-05 12:00:00"},
      {-1.25, "1899-12-29 06:00:00"}, // negative serials: the fraction is the time, counted forward
      {60, "1900-02-28"},
      {36526.99998, "2000-01-01 23:59:58"},
      {36526.9999999, "2000-01-02"}, // rounds to the next midnight
  };
  for (const auto& [serial, text] : rows) {
    EXPECT_EQ(DateTimeToStr(serial), text);
    // Leaves out a positive serial with a fraction whose text is a bare date of 10 characters,
    // here the one rounded up to midnight. The tolerance is one second, the resolution of the
    // text.
    if (serial == std::floor(serial) || serial < 0 || std::string(text).size() > 10) {
      double back = StrToDateTime(text);
      EXPECT_NEAR(back, serial, 1.0 / 86400) << text;
    }
  }
  EXPECT_EQ(EncodeDateTime(2024, 2, 29), 45351.0);
  EXPECT_THROW(EncodeDateTime(2023, 2, 29), EConvertError);
  EXPECT_THROW(DateTimeToStr(NAN), EConvertError);
  // Three million days from 1899 end beyond the year 9999.
  EXPECT_THROW(DateTimeToStr(3e6), EConvertError);
  // The seconds may be left out; 06:30 is 6.5 of 24 hours.
  EXPECT_EQ(StrToDateTime("2024-01-05 06:30"), 45296.0 + 6.5 / 24);
  for (const char* bad : {"2024-13-01", "2024-1-5", "05.01.2024", "2024-01-05 25:00", "2024-01-05T06:30"}) {
    try {
      StrToDateTime(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid date and time");
    }
  }
}

TEST(SysUtils, Utf8AndUtf16ConvertBothWaysAndReplaceInvalidSequences) {
  // The four characters take 1, 2, 3 and 4 bytes in UTF-8. The last lies above U+FFFF and becomes
  // a surrogate pair, so the result has five units.
  EXPECT_EQ(Utf8ToUtf16("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"A\u00e9\u20ac\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u"A\u00e9\u20ac\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A valid but unfinished prefix such as E2 82 yields one replacement character; bytes that can't
  // start or continue a sequence yield one each. Some literals are split because a hex escape
  // would otherwise swallow the letter after it.
  const std::pair<const char*, std::u16string> bad[] = {
      {"a\x80"
       "b",
       u"a\uFFFDb"},                           // stray continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // surrogate encoded in UTF-8
      {"\xE2\x82", u"\uFFFD"},                 // truncated at the end
      {"\xE2\x82"
       "A",
       u"\uFFFDA"},                  // truncated before a character
      {"\xF5\x80", u"\uFFFD\uFFFD"}, // beyond U+10FFFF
  };
  for (const auto& [in, out] : bad)
    EXPECT_EQ(Utf8ToUtf16(in), out) << in;
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx"); // unpaired surrogate
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(SysUtils, CaseAndTrim) {
  // Only ASCII letters change case; the two bytes of the accented letter pass through untouched.
  EXPECT_EQ(UpperCase("abc-\xC3\xA9"), "ABC-\xC3\xA9");
  EXPECT_EQ(LowerCase("ABC"), "abc");
  EXPECT_TRUE(SameText("Sheet1", "SHEET1"));
  EXPECT_FALSE(SameText("Sheet1", "Sheet2"));
  EXPECT_EQ(Trim("\t x \n"), "x");
}
