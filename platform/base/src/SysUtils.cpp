// Text forms of numbers and date serials, their parsers, ASCII case helpers and UTF-8 <-> UTF-16.
#include "officecomp/base/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "officecomp/base/Exception.h"

namespace officecomp {

namespace {

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and pass as
// blanks. Every control character counts as blank, NUL included.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

[[noreturn]] void InvalidInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace

// ---- Integers ---------------------------------------------------------------------------------

std::string IntToStr(std::int64_t value) {
  char buf[IntTextSize];
  return std::string(buf, IntToChars(buf, value));
}

char* IntToChars(char* out, std::int64_t value) noexcept {
  return std::to_chars(out, out + IntTextSize, value).ptr;
}

std::string IntToHex(std::uint64_t value, int digits) {
  // Sixteen hex digits hold any 64-bit value, so the conversion cannot run out of room and its
  // error code is not looked at.
  char buf[17];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string s(buf, end);
  for (char& c : s)
    c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  // The width is a minimum and never truncates: 255 with 4 digits gives "00FF", with 1 digit "FF".
  // Comparing as int keeps a negative width from turning into a huge unsigned count.
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
  return s;
}

namespace {

// The rules of TryStrToInt64, inlined into both public parsers.
inline bool ParseInteger(std::string_view text, std::int64_t& out) noexcept {
  // Grammar: leading blanks, an optional sign, then "$" or "0x" with hex digits, or decimal
  // digits. Trailing blanks are not skipped, so "12 " fails. The output is written only on
  // success.
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && IsBlank(*p))
    ++p;
  bool negative = false;
  // The sign comes before the hex prefix, so "-$80" parses as -128. The magnitude is gathered
  // unsigned and the sign applied at the end.
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t magnitude = 0;
  if (p < end && (*p == '$' || (end - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))) {
    p += *p == '$' ? 1 : 2;
    // A bare prefix such as "$" or "0x" has no digits and is refused.
    if (p == end) return false;
    auto [last, ec] = std::from_chars(p, end, magnitude, 16);
    // Covers values beyond 64 bits as well as leftover characters. A sign after the prefix fails
    // too, since an unsigned from_chars takes no minus.
    if (ec != std::errc() || last != end) return false;
  } else {
    // Decimal, the usual case: up to 19 digits cannot overflow, a 20th is checked.
    if (p == end) return false;
    const char* first = p;
    for (; p < end && p - first < 19; ++p) {
      // Characters below '0' wrap around to large unsigned values, so the single test against 9
      // rejects both sides of the digit range.
      unsigned d = static_cast<unsigned char>(*p) - '0';
      if (d > 9) return false;
      magnitude = magnitude * 10 + d;
    }
    for (; p < end; ++p) {
      unsigned d = static_cast<unsigned char>(*p) - '0';
      // Rearranged form of magnitude * 10 + d > max, tested before the multiplication so that it
      // cannot wrap. Leading zeros may make the text longer than 20 characters and still pass.
      if (d > 9 || magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return false;
      magnitude = magnitude * 10 + d;
    }
  }
  constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    // The negative side reaches one further than the positive: 2^63 is allowed here and refused
    // below.
    if (magnitude > limit + 1) return false;
    // 2^63 does not fit in int64, so the minimum is assigned directly instead of negating a
    // converted magnitude.
    out = magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(magnitude);
  } else {
    if (magnitude > limit) return false;
    out = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

} // namespace

bool TryStrToInt64(std::string_view text, std::int64_t& out) noexcept {
  return ParseInteger(text, out);
}

bool TryStrToInt(std::string_view text, std::int32_t& out) noexcept {
  // The usual text, [-]digits of at most 9 characters, cannot overflow: one pass, no other checks.
  if (!text.empty() && text.size() <= 9) {
    const char* p = text.data();
    const char* end = p + text.size();
    // Only a minus is handled here. A plus, blanks, a hex prefix or a lone "-" leave the digit
    // test false and fall through to ParseInteger, so both routes accept the same texts.
    const bool negative = *p == '-';
    p += negative;
    std::uint32_t magnitude = 0;
    bool digits = p < end;
    for (; digits && p < end; ++p) {
      unsigned d = static_cast<unsigned char>(*p) - '0';
      digits = d <= 9;
      // A bad character still gets mixed in, but the unsigned arithmetic cannot trap and the
      // result is dropped because the digit flag is already false.
      magnitude = magnitude * 10 + d;
    }
    if (digits) {
      out = negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
      return true;
    }
  }
  std::int64_t v = 0;
  // The range test applies to the signed value, so "$FFFFFFFF" is 4294967295 and is refused; it
  // does not become -1.
  if (!ParseInteger(text, v) || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t v = 0;
  if (!TryStrToInt(text, v)) InvalidInteger(text);
  return v;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t v = 0;
  if (!TryStrToInt64(text, v)) InvalidInteger(text);
  return v;
}

// ---- Floating-point numbers -------------------------------------------------------------------

std::string FloatToStrPrec(double value, int precision) {
  char buf[FloatTextSize];
  return std::string(buf, FloatToChars(buf, value, precision));
}

char* FloatToChars(char* out, double value, int precision) noexcept {
  auto put = [out](const char* text) { return std::copy(text, text + std::strlen(text), out); };
  if (std::isnan(value)) return put("NAN");
  if (std::isinf(value)) return put(value < 0 ? "-INF" : "INF");
  if (value == 0) return put("0");
  if (precision < 1) precision = 1;
  if (precision > 15) precision = 15;
  // d.ddd...e±x: the value rounded to `precision` significant digits. When its shortest digits that
  // read back are no more, these are the same digits (then followed by zeros): the value lies closer
  // to them than half a unit of the last place, as a double has more than 15 significant digits.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
  const char* p = buf + (value < 0);
  const auto e = static_cast<const char*>(std::memchr(p, 'e', static_cast<std::size_t>(r.ptr - p)));
  // d[.ddd]e[+-]xx: the first digit, the others without trailing zeros, the exponent
  const char* rest = e - p > 1 ? p + 2 : e;
  const char* restEnd = e;
  while (restEnd > rest && restEnd[-1] == '0')
    --restEnd;
  const int others = static_cast<int>(restEnd - rest);
  int exponent = 0;
  for (const char* q = e + 2; q < r.ptr; ++q)
    exponent = exponent * 10 + (*q - '0');
  if (e[1] == '-') exponent = -exponent;

  char* o = out;
  if (value < 0) *o++ = '-';
  if (exponent >= precision || exponent < -5) {
    *o++ = *p;
    if (others) {
      *o++ = '.';
      o = std::copy(rest, restEnd, o);
    }
    *o++ = 'E';
    o = std::to_chars(o, out + FloatTextSize, exponent).ptr;
  } else if (exponent < 0) {
    *o++ = '0';
    *o++ = '.';
    o = std::fill_n(o, -exponent - 1, '0');
    *o++ = *p;
    o = std::copy(rest, restEnd, o);
  } else {
    *o++ = *p;
    const int whole = std::min(others, exponent); // digits after the first that stand before the point
    o = std::copy(rest, rest + whole, o);
    o = std::fill_n(o, exponent - whole, '0');
    if (others > exponent) {
      *o++ = '.';
      o = std::copy(rest + whole, restEnd, o);
    }
  }
  return o;
}

std::string FloatToStr(double value) {
  // Fifteen digits hide binary noise, but a double that needs 16 or 17 digits does not read back
  // exactly from this text.
  return FloatToStrPrec(value, 15);
}

bool TryStrToFloat(std::string_view text, double& out) noexcept {
  // Blanks are dropped at both ends, unlike in the integer parsers, which skip leading ones only.
  std::string_view s = Trim(text);
  // from_chars does not accept a leading plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  // from_chars accepts "inf"/"nan" and hex floats only on request; general format is plain decimal.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // A value outside the range of double, such as 1e999, fails here, as does a partial match such
  // as "1.2.3". The output then keeps its old value.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = v;
  return true;
}

double StrToFloat(std::string_view text) {
  double v = 0;
  if (!TryStrToFloat(text, v))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return v;
}

// ---- Date serials -----------------------------------------------------------------------------

namespace {

// Days from 0001-01-01 (proleptic Gregorian) to y-m-d; the serial's day 0 (1899-12-30) is 693594.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the previous year and the leap
  // day falls at the very end.
  y -= m <= 2;
  // Rounds towards minus infinity, which keeps the year within its 400-year era between 0 and 399
  // for negative years too.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, where 1 March is 0. For 1 April the month index is 1, (153 + 2) /
  // 5 gives 31, and so does the whole expression.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468; // days since 1970-01-01
}
// Evaluates to -25569, so 1970-01-01 has serial 25569. Subtracting it turns a day count into a
// serial, adding it does the reverse.
constexpr std::int64_t SerialEpoch = DaysFromCivil(1899, 12, 30);

// Inverse of DaysFromCivil. Serial 0 arrives as -25569 and becomes 693899 after the shift: era 4,
// day 109511 of the era, year 299 of the era, day 304 of the March-based year, which is
// 1899-12-30.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections remove the leap days from the count before dividing by 365; without them late
  // days of an era would land in the following year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table unchecked.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

constexpr double MinSerial = -693593.0; // 0001-01-01
constexpr double MaxSerial = 2958466.0; // 10000-01-01 (exclusive)

bool TryEncode(int year, int month, int day, int hour, int minute, int second, double& out) {
  // The month is tested before DaysInMonth is called, and the order protects its table access.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  const double days = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - SerialEpoch);
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // In a negative serial the fraction still counts forward from midnight but is stored away from
  // zero: 1899-12-29 06:00 is -1.25, not -0.75. DateTimeToStr relies on this when it truncates and
  // takes the absolute fraction.
  out = days >= 0 ? days + time : days - time;
  return true;
}

} // namespace

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  double v = 0;
  if (!TryEncode(year, month, day, hour, minute, second, v))
    throw EConvertError("Invalid argument to date encode");
  return v;
}

std::string DateTimeToStr(double serial) {
  // The lower bound is one day beyond the first date because the times of 0001-01-01 lie below its
  // serial: 18:00 that day is -693593.75.
  if (!std::isfinite(serial) || serial <= MinSerial - 1 || serial >= MaxSerial)
    throw EConvertError("Invalid date serial");
  double dayPart = std::trunc(serial);
  // seconds of the day, rounded to the nearest second; a rounding to 86400 moves to the next day
  std::int64_t secs = std::llround(std::fabs(serial - dayPart) * 86400.0);
  std::int64_t day = static_cast<std::int64_t>(dayPart);
  if (secs >= 86400) {
    secs -= 86400;
    day += serial < 0 ? -1 : 1;
  }
  int y = 0, m = 0, d = 0;
  CivilFromDays(day + SerialEpoch, y, m, d);
  char buf[40];
  // Midnight is indistinguishable from a date without time, so it prints as the date alone; 36526
  // gives "2000-01-01" and 36526.5 gives "2000-01-01 12:00:00".
  if (secs == 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, static_cast<int>(secs / 3600),
                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  }
  return buf;
}

bool TryStrToDateTime(std::string_view text, double& out) noexcept {
  std::string_view s = Trim(text);
  // Reads a field of exactly that many digits and fails when it would pass the end of the text, so
  // single-digit months or signs are refused.
  auto num = [&](std::size_t pos, std::size_t len, int& v) {
    if (pos + len > s.size()) return false;
    v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      v = v * 10 + (s[i] - '0');
    }
    return true;
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  // The length test stands before the first direct index into the text; the order of these
  // conditions keeps the accesses in bounds.
  if (!num(0, 4, y) || s.size() < 10 || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' || !num(8, 2, d))
    return false;
  if (s.size() > 10) {
    std::size_t p = 10;
    while (p < s.size() && s[p] == ' ')
      ++p;
    // At least one space must separate date and time, so a 'T' separator is refused. Hours and
    // minutes are required together, and the colon is read only after its position is known to
    // exist.
    if (p == 10 || !num(p, 2, h) || p + 2 >= s.size() || s[p + 2] != ':' || !num(p + 3, 2, mi)) return false;
    p += 5;
    if (p < s.size()) {
      // Seconds are optional, but when present they must end the text; fractions of a second or a
      // zone suffix fail.
      if (s[p] != ':' || !num(p + 1, 2, se) || p + 3 != s.size()) return false;
    }
  }
  // Only the layout has been checked so far. Ranges and the calendar are left to TryEncode, which
  // refuses 2023-02-29, for example.
  return TryEncode(y, mo, d, h, mi, se, out);
}

double StrToDateTime(std::string_view text) {
  double v = 0;
  if (!TryStrToDateTime(text, v))
    throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
  return v;
}

// ---- Letters ----------------------------------------------------------------------------------

std::string UpperCase(std::string_view s) {
  // Only ASCII letters change, so multi-byte UTF-8 sequences pass through intact and the length
  // stays the same.
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool SameText(std::string_view a, std::string_view b) noexcept {
  // Folding ASCII letters never alters the length, so texts of unequal size cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The result points into the caller's characters and is valid only as long as they are. Text made
// only of blanks gives an empty view.
std::string_view Trim(std::string_view s) noexcept {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

// ---- UTF-8 <-> UTF-16 -------------------------------------------------------------------------

namespace {

// How many bytes at the start of the text are ASCII, eight at a time.
std::size_t AsciiPrefix(const unsigned char* p, std::size_t n) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < n && p[i] < 0x80)
    ++i;
  return i;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view in) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  // The ASCII start (often the whole text) widens as it is.
  std::size_t i = AsciiPrefix(p, n);
  if (i == n) return std::u16string(in.begin(), in.end());
  std::u16string out;
  out.reserve(n);
  out.append(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(i));
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    // Lead byte: length and the allowed range of the second byte (rejects overlongs and surrogates).
    int len = 0;
    unsigned lo = 0x80, hi = 0xBF, cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 1; k < len; ++k, ++j) {
      const unsigned b = j < n ? p[j] : 0;
      const unsigned bl = k == 1 ? lo : 0x80, bh = k == 1 ? hi : 0xBF;
      if (j >= n || b < bl || b > bh) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {
      out += u'\uFFFD'; // the maximal invalid subpart ends before the offending byte
      i = j;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i = j;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  // A starting size only: each unit needs at least one byte, and text beyond ASCII makes the
  // string grow.
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::uint32_t cp = in[i];
    // A high surrogate counts only with a low one right after it; the length test comes before the
    // look ahead.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      // The low half is already used, so the loop must not see it again as an unpaired surrogate.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // An unpaired surrogate has no valid UTF-8 form. Replacing it keeps the output well formed,
      // but such input does not survive a round trip.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // The lead byte carries the top bits and its prefix tells the length; U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

} // namespace officecomp
