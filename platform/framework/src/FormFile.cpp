// The form-file value tree (factories, accessors, 80-bit floats), format detection and the
// class-independent conversions between the text and the binary format.
#include "officecomp/framework/FormFile.h"

#include "FormFileInternal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

namespace officecomp {

namespace formfile {

// Strict decoder that gives up at the first malformed sequence, which lets AsUtf16 fall back to
// WidenLatin1. Empty input yields an empty string, not nullopt.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  // Enough for the whole result: a sequence of one to three bytes gives one unit and one of four
  // bytes gives two.
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    unsigned char c = *p++;
    if (c < 0x80) {
      out.push_back(c);
      continue;
    }
    int extra;
    char32_t cp;
    // Smallest code point that needs this many bytes. It rejects overlong forms: C0 80 decodes to
    // 0, which is below 0x80.
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      // A continuation byte (80 to BF) without a lead byte, or F8 and above, cannot start a
      // sequence.
      return std::nullopt;
    }
    // Must come before the loop, which reads p[0] to p[extra - 1] without further bounds checks.
    if (end - p < extra) return std::nullopt;
    for (int i = 0; i < extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    // E2 82 AC gives 2, then 0x82, then 0x20AC, which passes. Surrogates are refused because
    // AppendUtf16 would store them as unpaired units.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    AppendUtf16(out, cp);
  }
  return out;
}

// Cannot fail: byte 0xE9 becomes unit 0x00E9. The unsigned cast matters where char is signed, as
// sign extension would give 0xFFE9 instead.
std::u16string WidenLatin1(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

// Expects cp to be at most 0x10FFFF and no surrogate; neither is checked here, and DecodeUtf8
// rules out both before calling.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Accepts any input: an unpaired surrogate is replaced rather than reported, so the output is
// valid UTF-8 but such a unit does not survive a round trip through DecodeUtf8.
std::string EncodeUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step of i keeps the low half from being taken for an unpaired one.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// --- decimal digits of an 80-bit float ---
// value = m * 2^e2 exactly. For the usual magnitudes (about 1E-12 up to 1E38) the 16 digits are
// round(value * 10^(15 - k)), computed exactly in 128 bits; the rest goes through the library.

namespace {

// __extension__ keeps pedantic builds from warning about a type that is not in ISO C++.
__extension__ typedef unsigned __int128 u128;

// 10^0 to 10^38, built at compile time. 10^38 is the largest power of ten that fits in 128 bits,
// hence 39 entries.
constexpr auto kPow10 = [] {
  std::array<u128, 39> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i)
    t[i] = t[i - 1] * 10;
  return t;
}();

// A rounded q has exactly 16 digits when kDigits16Min <= q < kDigits16Limit; ExtendedDigits
// corrects its exponent guess by these bounds.
constexpr std::uint64_t kDigits16Min = 1000000000000000ull;    // 10^15
constexpr std::uint64_t kDigits16Limit = 10000000000000000ull; // 10^16

// Fails instead of losing high bits, and leaves x unchanged then. Zero is handled first because
// shifting a 128-bit value right by 128 is undefined.
bool ShiftLeft(u128& x, int n) {
  if (n == 0) return true;
  if (n >= 128 || (x >> (128 - n)) != 0) return false;
  x <<= n;
  return true;
}

// round(m * 2^e2 * 10^s), ties to even; false when 128 bits cannot hold the work.
bool ScaledRound(std::uint64_t m, int e2, int s, std::uint64_t& out) {
  u128 q, r, den;
  if (s >= 0) {               // m * 5^s * 2^(e2 + s): a shift
    if (s > 27) return false; // 5^27 < 2^63: m * 5^s stays below 2^127
    // 10^s is 5^s * 2^s, so shifting out s bits leaves 5^s exactly: for s = 2, 100 >> 2 = 25. The
    // factor 2^s goes into twos, which keeps the product small.
    u128 num = u128{m} * static_cast<std::uint64_t>(kPow10[s] >> s);
    const int twos = e2 + s;
    if (twos >= 0) {
      if (!ShiftLeft(num, twos)) return false;
      q = num, r = 0, den = 1;
    } else {
      // Keeps den at 2^126 or less. With a power of two as divisor, a shift and a mask give
      // quotient and remainder.
      if (-twos >= 127) return false;
      den = u128{1} << -twos;
      q = num >> -twos, r = num & (den - 1);
    }
  } else { // m * 2^e2 / 10^-s: a division
    if (-s >= 39) return false;
    u128 num = m;
    den = kPow10[-s];
    // The power of two goes to whichever side keeps it a whole number, so the division loses
    // nothing but the remainder used for rounding.
    if (e2 >= 0 ? !ShiftLeft(num, e2) : !ShiftLeft(den, -e2)) return false;
    q = num / den, r = num % den;
  }
  // Compares r with den - r because 2 * r might not fit in 128 bits. On a tie an odd q goes up:
  // 2.5 gives 2 and 3.5 gives 4.
  if (r > den - r || (r == den - r && (q & 1))) ++q;
  if (q >> 64) return false;
  out = static_cast<std::uint64_t>(q);
  return true;
}

} // namespace

// Splits the value into 16 digits d.ddd... and a decimal exponent, and returns true when the sign
// bit is set. Zero gives sixteen '0' characters and exponent 0, with the sign of a negative zero
// kept. ScaledRound is tried first and the library is the fallback.
bool ExtendedDigits(const TFormExtended& value, char (&digits)[16], int& exponent) {
  std::uint64_t m = 0;
  for (int i = 0; i < 8; ++i)
    m |= static_cast<std::uint64_t>(value.Bytes[i]) << (8 * i);
  const unsigned biased = value.Bytes[8] | ((value.Bytes[9] & 0x7Fu) << 8);
  const bool negative = (value.Bytes[9] & 0x80) != 0;
  if (m == 0) {
    std::fill(digits, digits + 16, '0');
    exponent = 0;
    return negative;
  }
  // Makes the value m * 2^e2 with m as a whole number. Exponent field 0 has the same scale as 1.
  // For 1.0 the field is 16383 and m is 2^63, so e2 is -63.
  int e2 = (biased == 0 ? 1 : static_cast<int>(biased)) - 16383 - 63;
  // floor(log10(value)) is k or k + 1, with value in [2^(top bit), 2^(top bit + 1))
  const int top = 63 - std::countl_zero(m) + e2;
  // The factor is log10(2). floor is needed for values below 1: for 0.5, top is -1 and -0.30 must
  // become -1, where a plain cast would give 0.
  int k = static_cast<int>(std::floor(top * 0.30102999566398120));
  std::uint64_t q = 0;
  bool ok = false;
  // Corrects a guess that is one too low: for 10, top is 3 and k is 0, q comes out as 10^16, and
  // the second pass with k = 1 gives 10^15. A round-up to 10^16 is absorbed the same way. If no
  // pass succeeds, ok stays false.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!ScaledRound(m, e2, 15 - k, q)) break;
    if (q >= kDigits16Limit) {
      ++k;
    } else if (q < kDigits16Min) {
      --k;
    } else {
      ok = true;
      break;
    }
  }
  if (ok) {
    // Fills from the right, since q % 10 yields the last digit first.
    for (int i = 15; i >= 0; --i, q /= 10)
      digits[i] = static_cast<char>('0' + q % 10);
    exponent = k;
    return negative;
  }
  // Precision 15 gives one digit before the point and 15 after it, 16 in all. fabs drops the sign,
  // which is returned separately.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value.ToLongDouble()),
                         std::chars_format::scientific, 15);
  // d.ddddddddddddddde[+-]x
  digits[0] = buf[0];
  // Fixed offsets for a finite number: digit at 0, point at 1, fifteen digits at 2 to 16, 'e' at
  // 17 and the exponent's sign at 18.
  std::copy(buf + 2, buf + 17, digits + 1);
  const char* e = buf + 18;
  // from_chars accepts a minus but not a plus, so a plus is stepped over.
  std::from_chars(e + (*e == '+'), r.ptr, exponent);
  return negative;
}

} // namespace formfile

// --- 80-bit floats -------------------------------------------------------------------------------
// Sign bit, 15-bit exponent (bias 16383) and a 64-bit significand with an explicit integer bit.

TFormExtended TFormExtended::FromLongDouble(long double value) {
  // Builds the ten bytes by arithmetic instead of copying the memory of a long double, so the
  // result does not depend on how the platform stores that type. Zero keeps exponent and mantissa
  // 0.
  TFormExtended e;
  std::uint64_t mantissa = 0;
  unsigned exponent = 0;
  // signbit also sees the sign of a negative zero, which value < 0 would miss.
  bool negative = std::signbit(value);
  if (std::isnan(value)) {
    exponent = 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    exponent = 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (value != 0) {
    int exp2 = 0;
    long double frac = std::frexp(std::fabs(value), &exp2); // value = frac * 2^exp2, frac in [0.5, 1)
    // frexp gives a fraction in [0.5, 1) but the format counts from [1, 2), hence the -1. For 1.0,
    // frac is 0.5 and exp2 is 1, so biased is 16383 and the mantissa 2^63.
    int biased = exp2 - 1 + 16383;
    if (biased <= 0) { // subnormal: the significand holds value / 2^(1-16383-63)
      mantissa = static_cast<std::uint64_t>(std::ldexp(std::fabs(value), 16382 + 63));
      exponent = 0;
    } else if (biased >= 0x7FFF) {
      exponent = 0x7FFF;
      mantissa = 0x8000000000000000ull;
    } else {
      mantissa = static_cast<std::uint64_t>(std::ldexp(frac, 64));
      exponent = static_cast<unsigned>(biased);
    }
  }
  // Little-endian layout: mantissa in bytes 0 to 7, then the exponent, with the sign in the top
  // bit of byte 9. ToLongDouble and ExtendedDigits rely on the same order.
  for (int i = 0; i < 8; ++i)
    e.Bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  e.Bytes[8] = static_cast<std::uint8_t>(exponent & 0xFF);
  e.Bytes[9] = static_cast<std::uint8_t>(((exponent >> 8) & 0x7F) | (negative ? 0x80 : 0));
  return e;
}

long double TFormExtended::ToLongDouble() const {
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i)
    mantissa |= static_cast<std::uint64_t>(Bytes[i]) << (8 * i);
  unsigned exponent = Bytes[8] | ((Bytes[9] & 0x7Fu) << 8);
  bool negative = (Bytes[9] & 0x80) != 0;
  long double value;
  if (exponent == 0x7FFF) {
    // The shift drops the explicit integer bit, so only the fraction bits decide between infinity
    // and NaN.
    value = (mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else {
    int e = exponent == 0 ? 1 - 16383 - 63 : static_cast<int>(exponent) - 16383 - 63;
    // The cast rounds where long double has fewer than 64 significand bits; code that needs the
    // exact value should use the bytes from AsExtended.
    value = std::ldexp(static_cast<long double>(mantissa), e);
  }
  return negative ? -value : value;
}

// --- values --------------------------------------------------------------------------------------

namespace {

// Does not check that payload fits kind; the factories below keep the two matched, and the
// accessors depend on it.
TFormValue Make(TFormValueKind kind, TFormValue::TPayload payload) {
  TFormValue v;
  v.Kind = kind;
  v.Payload = std::move(payload);
  return v;
}

[[noreturn]] void WrongKind(const char* wanted) {
  throw EConvertError(std::string("Form value is not ") + wanted);
}

// Tests the payload type, not Kind, and several kinds share a type. The reference points into v
// and is valid while v lives unchanged.
template <class T> const T& Get(const TFormValue& v, const char* wanted) {
  if (const T* p = std::get_if<T>(&v.Payload)) return *p;
  WrongKind(wanted);
}

} // namespace

TFormValue TFormValue::MakeNull() {
  return {};
}
TFormValue TFormValue::MakeNil() {
  return Make(TFormValueKind::Nil, {});
}
TFormValue TFormValue::MakeBoolean(bool value) {
  return Make(value ? TFormValueKind::True : TFormValueKind::False, {});
}
TFormValue TFormValue::MakeInteger(std::int64_t value) {
  return Make(TFormValueKind::Integer, value);
}
TFormValue TFormValue::MakeExtended(long double value) {
  return Make(TFormValueKind::Extended, TFormExtended::FromLongDouble(value));
}
// Keeps the ten bytes as given, so a value read from a binary form is written back bit for bit.
TFormValue TFormValue::MakeExtended(TFormExtended value) {
  return Make(TFormValueKind::Extended, value);
}
TFormValue TFormValue::MakeDouble(double value) {
  return Make(TFormValueKind::Double, value);
}
TFormValue TFormValue::MakeSingle(float value) {
  return Make(TFormValueKind::Single, value);
}
// Takes the amount in ten-thousandths: 1.25 is passed as 12500.
TFormValue TFormValue::MakeCurrency(std::int64_t scaledBy10000) {
  return Make(TFormValueKind::Currency, scaledBy10000);
}
TFormValue TFormValue::MakeDate(double days) {
  return Make(TFormValueKind::Date, days);
}
// 255 is the longest string whose length fits the single length byte of the short binary form.
TFormValue TFormValue::MakeString(std::string bytes) {
  auto kind = bytes.size() <= 255 ? TFormValueKind::String : TFormValueKind::LString;
  return Make(kind, std::move(bytes));
}
TFormValue TFormValue::MakeWString(std::u16string units) {
  return Make(TFormValueKind::WString, std::move(units));
}
TFormValue TFormValue::MakeUTF8String(std::string utf8) {
  return Make(TFormValueKind::UTF8String, std::move(utf8));
}
TFormValue TFormValue::MakeIdent(std::string name) {
  return Make(TFormValueKind::Ident, std::move(name));
}
TFormValue TFormValue::MakeBinary(std::string bytes) {
  return Make(TFormValueKind::Binary, std::move(bytes));
}
TFormValue TFormValue::MakeSet(std::vector<std::string> names) {
  return Make(TFormValueKind::Set, std::move(names));
}
TFormValue TFormValue::MakeList(std::vector<TFormValue> items) {
  return Make(TFormValueKind::List, std::move(items));
}
TFormValue TFormValue::MakeCollection(std::vector<TFormCollectionItem> items) {
  return Make(TFormValueKind::Collection, std::move(items));
}

// Ident and Binary also hold a std::string but do not count as strings, so AsUtf8 and AsUtf16
// refuse them.
bool TFormValue::IsString() const {
  return Kind == TFormValueKind::String || Kind == TFormValueKind::LString ||
         Kind == TFormValueKind::WString || Kind == TFormValueKind::UTF8String;
}

bool TFormValue::IsFloat() const {
  return Kind == TFormValueKind::Extended || Kind == TFormValueKind::Double ||
         Kind == TFormValueKind::Single || Kind == TFormValueKind::Currency || Kind == TFormValueKind::Date;
}

// Checks Kind because Currency holds an int64 too; by payload type alone, 1.25 would come out as
// the integer 12500.
std::int64_t TFormValue::AsInteger() const {
  if (Kind != TFormValueKind::Integer) WrongKind("an integer");
  return std::get<std::int64_t>(Payload);
}

// Covers the kinds IsFloat names. An Integer is not converted but throws EConvertError.
long double TFormValue::AsFloat() const {
  switch (Kind) {
  case TFormValueKind::Extended: return std::get<TFormExtended>(Payload).ToLongDouble();
  case TFormValueKind::Double:
  case TFormValueKind::Date: return std::get<double>(Payload);
  case TFormValueKind::Single: return std::get<float>(Payload);
  case TFormValueKind::Currency: return static_cast<long double>(std::get<std::int64_t>(Payload)) / 10000;
  default: WrongKind("a float");
  }
}

// Also returns the bytes of Ident and Binary values, as they share the payload type.
const std::string& TFormValue::AsBytes() const {
  return Get<std::string>(*this, "a byte string");
}
const std::u16string& TFormValue::AsWide() const {
  return Get<std::u16string>(*this, "a wide string");
}
const std::vector<TFormValue>& TFormValue::AsList() const {
  return Get<std::vector<TFormValue>>(*this, "a list");
}
const std::vector<std::string>& TFormValue::AsSet() const {
  return Get<std::vector<std::string>>(*this, "a set");
}
const std::vector<TFormCollectionItem>& TFormValue::AsCollection() const {
  return Get<std::vector<TFormCollectionItem>>(*this, "a collection");
}
const TFormExtended& TFormValue::AsExtended() const {
  return Get<TFormExtended>(*this, "an extended float");
}

// Bytes of the narrow kinds are returned as stored, without a check that they are UTF-8; a WString
// alone is converted.
std::string TFormValue::AsUtf8() const {
  if (!IsString()) WrongKind("a string");
  if (Kind == TFormValueKind::WString) return formfile::EncodeUtf8(AsWide());
  return AsBytes();
}

// Narrow bytes are tried as UTF-8 first, then widened as Latin-1: C3 A9 and a lone E9 both give
// U+00E9.
std::u16string TFormValue::AsUtf16() const {
  if (!IsString()) WrongKind("a string");
  if (Kind == TFormValueKind::WString) return AsWide();
  auto decoded = formfile::DecodeUtf8(AsBytes());
  return decoded ? std::move(*decoded) : formfile::WidenLatin1(AsBytes());
}

// Linear search by exact, case-sensitive name; of duplicates the first wins. The pointer becomes
// invalid when Properties reallocates.
const TFormProperty* TFormObject::FindProperty(std::string_view name) const {
  for (const auto& p : Properties)
    if (p.Name == name) return &p;
  return nullptr;
}

// --- detection and conversions -------------------------------------------------------------------

TFormFileFormat DetectFormFileFormat(std::string_view data) {
  // Text is the default answer, not a finding: empty or arbitrary input gets it too.
  if (data.starts_with("TPF0")) return TFormFileFormat::Binary;
  // The same three bytes that the binary reader's SkipResourceHeader looks for, so the two tests
  // have to change together.
  if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
      static_cast<unsigned char>(data[1]) == 0x0A && data[2] == 0)
    return TFormFileFormat::Binary;
  return TFormFileFormat::Text;
}

TFormObject ReadFormFile(std::string_view data) {
  // The shortest text form ("object A end") is longer than the binary signature.
  if (data.size() < 4) throw EParserError("Input is neither a text nor a binary form file");
  return DetectFormFileFormat(data) == TFormFileFormat::Binary ? ReadFormBinary(data) : ReadFormText(data);
}

std::string ObjectTextToBinary(std::string_view text) {
  return WriteFormBinary(ReadFormText(text));
}

std::string ObjectBinaryToText(std::string_view data, const TFormTextOptions& options) {
  return WriteFormText(ReadFormBinary(data), options);
}

namespace {

std::string ReadAll(std::istream& in) {
  std::string data;
  char buffer[1 << 16];
  // The last, partial chunk makes read() fail, yet its bytes still count, so gcount() is tested as
  // well. Reaching the end is normal; only badbit is reported as an error.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    data.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw EParserError("Stream read error");
  return data;
}

void WriteAll(std::ostream& output, const std::string& data) {
  output.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!output) throw EParserError("Stream write error");
}

} // namespace

// The input is read and converted in memory before output is touched, so a conversion error leaves
// the output stream unwritten.
void ObjectTextToBinary(std::istream& input, std::ostream& output) {
  WriteAll(output, ObjectTextToBinary(ReadAll(input)));
}

void ObjectBinaryToText(std::istream& input, std::ostream& output, const TFormTextOptions& options) {
  WriteAll(output, ObjectBinaryToText(ReadAll(input), options));
}

} // namespace officecomp
