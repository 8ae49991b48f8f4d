// Text helpers of the framework: the text forms of integers, floating-point numbers and date serials,
// their parsers, and the UTF-8 <-> UTF-16 conversions. Independent of any locale: '.' is always the
// decimal separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace officecomp {

// ---- Integers ---------------------------------------------------------------------------------

// Decimal text, '-' for negatives ("-42").
std::string IntToStr(std::int64_t value);

// The same text written into a caller's buffer of at least IntTextSize characters; the end of the text.
inline constexpr std::size_t IntTextSize = 24;
char* IntToChars(char* out, std::int64_t value) noexcept;

// Hexadecimal text, upper case, at least `digits` digits ("00FF").
std::string IntToHex(std::uint64_t value, int digits);

// Parses an Integer: optional leading blanks, optional sign, then decimal digits, or a hexadecimal
// number introduced by '$' or "0x". Raises EConvertError "'<text>' is not a valid integer value" for
// anything else, including a value outside the 32-bit range.
std::int32_t StrToInt(std::string_view text);
// The 64-bit form, same rules and message.
std::int64_t StrToInt64(std::string_view text);
// As StrToInt without raising: false (and `out` unchanged) when the text is not a valid integer.
bool TryStrToInt(std::string_view text, std::int32_t& out) noexcept;
bool TryStrToInt64(std::string_view text, std::int64_t& out) noexcept;

// ---- Floating-point numbers -------------------------------------------------------------------

// The framework's general form with 15 significant digits, the shortest text that shows them:
// fixed notation while the value has at most 15 integer digits and is at least 0.00001 in magnitude
// ("0.5", "1234.5678", "100000000000000", "0.00001"), otherwise scientific with a bare exponent
// ("1E15", "1.5E-6", "-2.5E20"). Zero is "0"; NaN "NAN"; infinities "INF" and "-INF".
std::string FloatToStr(double value);
// The same form with fewer significant digits (1..15); FloatToStrPrec(x, 7) is the form of a Single.
std::string FloatToStrPrec(double value, int precision);
// FloatToStrPrec's text written into a caller's buffer of at least FloatTextSize characters; the end of
// the text.
inline constexpr std::size_t FloatTextSize = 48;
char* FloatToChars(char* out, double value, int precision = 15) noexcept;

// Parses a number in fixed or scientific notation ('.' separator, optional sign and exponent,
// surrounding blanks allowed). Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& out) noexcept;

// ---- Date serials -----------------------------------------------------------------------------
// A date serial counts days since 1899-12-30 00:00; the fraction is the time of day. For negative
// serials the integer part is the day and the absolute fraction the time (-1.25 is 1899-12-29 06:00).

// "yyyy-mm-dd hh:nn:ss", the time to the nearest second; a serial of exactly midnight gives the date
// alone ("yyyy-mm-dd"). Raises EConvertError "Invalid date serial" for NaN, infinities and serials
// outside years 1..9999.
std::string DateTimeToStr(double serial);
// Parses "yyyy-mm-dd", "yyyy-mm-dd hh:nn" or "yyyy-mm-dd hh:nn:ss" (surrounding blanks allowed).
// Raises EConvertError "'<text>' is not a valid date and time".
double StrToDateTime(std::string_view text);
bool TryStrToDateTime(std::string_view text, double& out) noexcept;
// The serial of a calendar date and time; raises EConvertError "Invalid argument to date encode" for
// an impossible date or time.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// ---- Letters ----------------------------------------------------------------------------------

// ASCII letters only; other bytes are left alone.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Equal when equal after ASCII upper-casing.
bool SameText(std::string_view a, std::string_view b) noexcept;
// Without leading and trailing blanks and control characters (bytes <= ' ').
std::string_view Trim(std::string_view s) noexcept;

// ---- UTF-8 <-> UTF-16 -------------------------------------------------------------------------
// Never raise: an invalid sequence (a stray or truncated byte sequence, an overlong form, a surrogate
// encoded in UTF-8, an unpaired surrogate in UTF-16) becomes U+FFFD, one per maximal invalid subpart.

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace officecomp
