// The text form format: a parser straight over the bytes (no token list, no per-character
// allocation) and a writer in the designer's layout.
//
// Which text each value kind writes as, so that designer-written files survive text -> binary -> text.
// The text does not carry every kind, so binary -> text -> binary changes some, as the designer's own
// converter does: infinities and NaN without a suffix come back as Extended; an 8-bit string as a
// String up to 255 bytes and an LString beyond, whichever it was; a WString or UTF8String whose text
// needs no #n code of 32 or above (ASCII without an apostrophe) as an 8-bit string that way, any other
// as a WString. Every other kind comes back as itself:
//   Extended   16 significant digits, 18 after the point (1.000000000000000000, 1E15 as
//              1000000000000000.000000000000000000); scientific with 15 digits after the point
//              (1.500000000000000E-18) when 18 decimals cannot show the 16 digits' value; a float with
//              exactly 18 digits after the point, or with an exponent and exactly 15 after the point of
//              a one-digit mantissa, reads back as Extended, any other float without suffix as Double
//              unless a Double cannot hold it
//   Double     shortest exact digits, always with a point or an exponent (2.0, 0.1, 1E-5, 1.5E20);
//              exponent below 1E-4 and from 1E15; a trailing 0 where the digits would look like an
//              Extended's
//   Single, Date, Currency   the same with suffix s, d, c (Currency exactly, up to 4 decimals)
//   +INF, -INF, +NAN, -NAN   infinities and NaN, with the suffix of their kind (Single s, Date d);
//              without one they read back as Extended
//   String, LString   8-bit bytes: quotes, '' for an apostrophe, raw bytes from 32 up, #n below 32
//   WString, UTF8String  printable ASCII in quotes, every other unit (also the apostrophe) as #n; a
//              string with a code #32 or above reads back as WString, any other as String
// Numbers read as the framework's reader reads them: a point may end or start the digits (2., .5).
#include "FormFileInternal.h"
#include "officecomp/framework/FormFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace officecomp {

using namespace formfile;

namespace {

// --- parser --------------------------------------------------------------------------------------

// Reads a float of the parser's digits (sign, digits, point, exponent). The mingw-w64 library reads a
// long double through a double, losing both the range and the last digits, so there strtold reads it,
// given the point as the current locale spells it.
template <class T> std::from_chars_result FloatFromChars(const char* first, const char* last, T& value) {
#if defined(__MINGW32__)
  if constexpr (std::is_same_v<T, long double>) {
    std::string text(first, last);
    std::replace(text.begin(), text.end(), '.', *std::localeconv()->decimal_point);
    char* end = nullptr;
    errno = 0;
    const long double v = std::strtold(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
  }
#endif
  return std::from_chars(first, last, value);
}

struct TStringSegment {
  bool IsCode;
  char32_t Code;        // IsCode
  std::string_view Raw; // !IsCode: the bytes between the quotes, '' still doubled
};

// The value of each byte as a hex digit, -1 for the others.
constexpr auto kHexDigits = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 10; ++i)
    table['0' + i] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i)
    table['A' + i] = table['a' + i] = static_cast<std::int8_t>(10 + i);
  return table;
}();

class TTextParser {
public:
  explicit TTextParser(std::string_view text) : FText(text) {
    if (FText.starts_with("\xEF\xBB\xBF")) FPos = 3;
  }

  TFormObject ParseRoot() {
    SkipBlanks();
    TFormObject root = ParseObject(0);
    SkipBlanks();
    if (FPos < FText.size()) Fail("End of file expected at offset " + std::to_string(FPos));
    return root;
  }

private:
  std::string_view FText;
  std::size_t FPos = 0;
  int FLine = 1;
  std::vector<TStringSegment> FSegments; // reused by every string
  TGatherLists<TFormProperty> FProperties;

  [[noreturn]] void Fail(std::string_view what) const {
    throw EParserError("Line " + std::to_string(FLine) + ": " + std::string(what));
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  unsigned char Peek(std::size_t ahead = 0) const {
    return FPos + ahead < FText.size() ? static_cast<unsigned char>(FText[FPos + ahead]) : 0;
  }

  // Every byte from 1 to 32 is a blank; LF (and a CR not followed by LF) ends a line.
  void SkipBlanks() {
    while (FPos < FText.size()) {
      auto c = static_cast<unsigned char>(FText[FPos]);
      if (c == 0 || c > ' ') return;
      if (c == '\n' || (c == '\r' && Peek(1) != '\n')) ++FLine;
      ++FPos;
    }
  }

  void CheckDepth(int depth) const {
    if (depth >= kMaxNestingDepth) Fail("Nesting too deep");
  }

  // A name, dotted when allowDots; empty when none starts here.
  std::string_view ScanName(bool allowDots) {
    std::size_t start = FPos;
    if (!IsIdentStart(Peek())) return {};
    for (;;) {
      while (IsIdentChar(Peek()))
        ++FPos;
      if (allowDots && Peek() == '.' && IsIdentStart(Peek(1))) {
        ++FPos;
        continue;
      }
      break;
    }
    std::string_view name = FText.substr(start, FPos - start);
    if (name.size() > kMaxNameLength) Fail("Identifier too long");
    return name;
  }

  std::string_view ExpectName(bool allowDots) {
    std::string_view name = ScanName(allowDots);
    if (name.empty()) Fail("Identifier expected");
    return name;
  }

  void Expect(char c) {
    SkipBlanks();
    if (Peek() != static_cast<unsigned char>(c)) Fail(std::string("'") + c + "' expected");
    ++FPos;
  }

  // The word at the current position (not consumed) when no '=' follows it, i.e. when it is not a
  // property name; empty otherwise.
  std::string_view PeekKeyword() const {
    std::size_t end = FPos;
    while (end < FText.size() && IsIdentChar(static_cast<unsigned char>(FText[end])))
      ++end;
    std::string_view word = FText.substr(FPos, end - FPos);
    while (end < FText.size() && static_cast<unsigned char>(FText[end]) <= ' ' && FText[end] != 0)
      ++end;
    return end < FText.size() && FText[end] == '=' ? std::string_view() : word;
  }

  bool AtKeyword(std::string_view keyword) const { return EqualsNoCase(PeekKeyword(), keyword); }

  static bool IsObjectKeyword(std::string_view word) {
    return EqualsNoCase(word, "object") || EqualsNoCase(word, "inherited") || EqualsNoCase(word, "inline");
  }

  // Skips blanks and returns PeekKeyword(), with `end` consumed when that is the word. No more text
  // is an error.
  std::string_view NextKeyword() {
    SkipBlanks();
    if (AtEnd()) Fail("'end' expected");
    std::string_view word = PeekKeyword();
    if (EqualsNoCase(word, "end")) FPos += 3;
    return word;
  }

  // An optional ` [n]` (child position, collection item index).
  std::optional<std::int64_t> ParseBracketedInteger() {
    SkipBlanks();
    if (Peek() != '[') return std::nullopt;
    ++FPos;
    SkipBlanks();
    std::int64_t value = ParseIntegerToken();
    Expect(']');
    return value;
  }

  TFormObject ParseObject(int depth) {
    CheckDepth(depth);
    TFormObject obj;
    obj.Line = FLine;
    std::string_view keyword = ScanName(false);
    if (EqualsNoCase(keyword, "inherited"))
      obj.Flags |= ffInherited;
    else if (EqualsNoCase(keyword, "inline"))
      obj.Flags |= ffInline;
    else if (!EqualsNoCase(keyword, "object"))
      Fail("'object', 'inherited' or 'inline' expected");
    SkipBlanks();
    std::string_view first = ExpectName(false);
    SkipBlanks();
    if (Peek() == ':') {
      ++FPos;
      SkipBlanks();
      obj.Name = first;
      obj.ClassName = ExpectName(false);
    } else {
      obj.ClassName = first;
    }
    if (auto pos = ParseBracketedInteger()) {
      if (*pos < std::numeric_limits<std::int32_t>::min() || *pos > std::numeric_limits<std::int32_t>::max())
        Fail("Child position out of range");
      obj.Flags |= ffChildPos;
      obj.Position = static_cast<std::int32_t>(*pos);
    }
    std::vector<TFormProperty>& properties = FProperties.Start(depth);
    for (std::string_view word; !EqualsNoCase(word = NextKeyword(), "end");) {
      if (IsObjectKeyword(word)) {
        if (obj.Children.empty()) FProperties.Finish(properties, obj.Properties);
        obj.Children.push_back(ParseObject(depth + 1));
        continue;
      }
      if (!obj.Children.empty()) Fail("'end' expected");
      properties.push_back(ParseProperty(depth));
    }
    if (obj.Children.empty()) FProperties.Finish(properties, obj.Properties);
    return obj;
  }

  TFormProperty ParseProperty(int depth) {
    TFormProperty prop;
    prop.Line = FLine;
    prop.Name = ExpectName(true);
    Expect('=');
    SkipBlanks();
    prop.Value = ParseValue(depth + 1);
    return prop;
  }

  TFormValue ParseValue(int depth) {
    CheckDepth(depth);
    unsigned char c = Peek();
    switch (c) {
    case '\'':
    case '#': return ParseString();
    case '[': return ParseSet();
    case '(': return ParseList(depth);
    case '{': return ParseBinary();
    case '<': return ParseCollection(depth);
    default: break;
    }
    if (c == '-' || c == '+' || c == '$' || IsDigit(c) || (c == '.' && IsDigit(Peek(1))))
      return ParseNumber();
    if (IsIdentStart(c)) {
      std::string_view name = ScanName(true);
      if (EqualsNoCase(name, "True")) return TFormValue::MakeBoolean(true);
      if (EqualsNoCase(name, "False")) return TFormValue::MakeBoolean(false);
      if (EqualsNoCase(name, "nil")) return TFormValue::MakeNil();
      if (EqualsNoCase(name, "Null")) return TFormValue::MakeNull();
      return TFormValue::MakeIdent(std::string(name));
    }
    if (AtEnd()) Fail("Unexpected end of file");
    Fail("Invalid property value");
  }

  // --- numbers ---

  static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
  static int HexValue(unsigned char c) { return kHexDigits[c]; }

  // A plain integer: [-]digits or [-]$hex.
  std::int64_t ParseIntegerToken() {
    bool negative = false;
    if (Peek() == '-') {
      negative = true;
      ++FPos;
    }
    std::uint64_t magnitude = 0;
    bool any = false;
    if (Peek() == '$') {
      ++FPos;
      for (int h; (h = HexValue(Peek())) >= 0; ++FPos, any = true) {
        if (magnitude >> 60) Fail("Integer out of range");
        magnitude = magnitude * 16 + static_cast<unsigned>(h);
      }
    } else {
      for (; IsDigit(Peek()); ++FPos, any = true) {
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) Fail("Integer out of range");
        magnitude = magnitude * 10 + (Peek() - '0');
      }
    }
    if (!any) Fail("Number expected");
    if (IsIdentChar(Peek())) Fail("Invalid number");
    return ToSigned(magnitude, negative);
  }

  std::int64_t ToSigned(std::uint64_t magnitude, bool negative) const {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
      if (magnitude > kMax + 1) Fail("Integer out of range");
      return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMax) Fail("Integer out of range");
    return static_cast<std::int64_t>(magnitude);
  }

  TFormValue ParseNumber() {
    std::size_t start = FPos;
    if (Peek() == '$' || (Peek() == '-' && Peek(1) == '$'))
      return TFormValue::MakeInteger(ParseIntegerToken());
    if ((Peek() == '-' || Peek() == '+') && (AtWord(1, "INF") || AtWord(1, "NAN"))) return ParseNonFinite();
    if (Peek() == '-') ++FPos;
    std::size_t wholeDigits = 0, fractionDigits = 0;
    for (; IsDigit(Peek()); ++FPos)
      ++wholeDigits;
    bool isFloat = false, hasExponent = false;
    if (Peek() == '.' && (wholeDigits > 0 || IsDigit(Peek(1)))) { // 2. and .5 are floats too
      isFloat = true;
      ++FPos;
      for (; IsDigit(Peek()); ++FPos)
        ++fractionDigits;
    }
    if (wholeDigits == 0 && fractionDigits == 0) Fail("Number expected");
    if ((Peek() == 'E' || Peek() == 'e') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '-' || Peek(1) == '+') && IsDigit(Peek(2))))) {
      isFloat = hasExponent = true;
      FPos += 2;
      while (IsDigit(Peek()))
        ++FPos;
    }
    std::string_view digits = FText.substr(start, FPos - start);
    char suffix = 0;
    unsigned char s = Peek();
    if ((s == 's' || s == 'S' || s == 'c' || s == 'C' || s == 'd' || s == 'D') && !IsIdentChar(Peek(1)) &&
        Peek(1) != '.') {
      suffix = static_cast<char>(s | 0x20);
      ++FPos;
    }
    if (IsIdentChar(Peek()) || Peek() == '.') Fail("Invalid number");

    switch (suffix) {
    case 's': return TFormValue::MakeSingle(ToFloat<float>(digits));
    case 'd': return TFormValue::MakeDate(ToFloat<double>(digits));
    case 'c': return TFormValue::MakeCurrency(ToCurrency(digits, hasExponent));
    default: break;
    }
    if (!isFloat) {
      FPos = start;
      return TFormValue::MakeInteger(ParseIntegerToken());
    }
    // The two shapes the writer gives an Extended.
    if (hasExponent ? wholeDigits == 1 && fractionDigits == 15 : fractionDigits == 18)
      return TFormValue::MakeExtended(ToFloat<long double>(digits));
    double value{};
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc() && ptr == digits.data() + digits.size()) return TFormValue::MakeDouble(value);
    return TFormValue::MakeExtended(ToFloat<long double>(digits)); // beyond the range of a Double
  }

  // `word` at FPos + ahead.
  bool AtWord(std::size_t ahead, std::string_view word) const {
    for (std::size_t i = 0; i < word.size(); ++i)
      if (Peek(ahead + i) != static_cast<unsigned char>(word[i])) return false;
    return true;
  }

  // +INF, -INF, +NAN, -NAN with an optional s or d suffix: infinities and NaN as the writer spells them.
  TFormValue ParseNonFinite() {
    bool negative = Peek() == '-';
    bool nan = Peek(1) == 'N';
    FPos += 4;
    char suffix = 0;
    if ((Peek() == 's' || Peek() == 'd') && !IsIdentChar(Peek(1))) suffix = static_cast<char>(FText[FPos++]);
    if (IsIdentChar(Peek()) || Peek() == '.') Fail("Invalid number");
    auto make = [&]<class T>(T) {
      T v = nan ? std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::infinity();
      return negative ? -v : v;
    };
    if (suffix == 's') return TFormValue::MakeSingle(make(0.0f));
    if (suffix == 'd') return TFormValue::MakeDate(make(0.0));
    return TFormValue::MakeExtended(make(0.0L));
  }

  template <class T> T ToFloat(std::string_view digits) const {
    T value{};
    auto [ptr, ec] = FloatFromChars(digits.data(), digits.data() + digits.size(), value);
    if constexpr (std::is_same_v<T, long double>) {
      if (ec == std::errc::result_out_of_range) return ToTinyLongDouble(digits);
    }
    if (ec != std::errc() || ptr != digits.data() + digits.size()) Fail("Number out of range");
    return value;
  }

  // The writer keeps 16 significant digits, so the largest Extended values come out rounded up past
  // the largest long double (1.189731495357232E+4932): such text reads as the largest value again.
  // Anything further out stays out of range.
  long double ToLargestLongDouble(std::string_view mantissa, int exponent) const {
    std::string scaled(mantissa);
    scaled += 'E';
    scaled += std::to_string(exponent - 100);
    long double value{};
    auto r = FloatFromChars(scaled.data(), scaled.data() + scaled.size(), value);
    constexpr long double kLargest = std::numeric_limits<long double>::max();
    if (r.ec != std::errc() || !(std::fabs(value) <= kLargest * 1e-100L * (1 + 1e-15L)))
      Fail("Number out of range");
    return std::signbit(value) ? -kLargest : kLargest;
  }

  // The library reports subnormal long doubles as out of range: read the digits 100 decades higher
  // and scale them down.
  long double ToTinyLongDouble(std::string_view digits) const {
    std::size_t e = digits.find_first_of("eE");
    int exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view exp = digits.substr(e + 1);
      if (!exp.empty() && exp[0] == '+') exp.remove_prefix(1);
      auto r = std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
      if (r.ec != std::errc()) Fail("Number out of range");
      if (exponent >= 0) return ToLargestLongDouble(digits.substr(0, e), exponent);
    } else {
      Fail("Number out of range");
    }
    std::string scaled(digits.substr(0, e));
    scaled += 'E';
    scaled += std::to_string(exponent + 100);
    long double value{};
    auto r = FloatFromChars(scaled.data(), scaled.data() + scaled.size(), value);
    if (r.ec != std::errc()) Fail("Number out of range");
    return value * 1e-100L;
  }

  // Currency is kept exactly: 4 decimals, the rest rounded half away from zero.
  std::int64_t ToCurrency(std::string_view digits, bool hasExponent) const {
    if (hasExponent) {
      long double v = ToFloat<long double>(digits) * 10000;
      if (!(std::fabs(v) < 9.2233720368547758e18L)) Fail("Number out of range");
      return std::llround(v);
    }
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    std::size_t dot = digits.find('.');
    std::string_view whole = digits.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    std::uint64_t scaled = 0;
    for (char ch : whole) {
      scaled = scaled * 10 + static_cast<unsigned>(ch - '0');
      if (scaled > kLimit / 10000) Fail("Number out of range");
    }
    std::uint64_t fraction = 0;
    for (std::size_t i = 0; i < 4; ++i)
      fraction = fraction * 10 + (i < frac.size() ? static_cast<unsigned>(frac[i] - '0') : 0u);
    if (frac.size() > 4 && frac[4] >= '5') fraction += 1;
    scaled = scaled * 10000 + fraction;
    if (scaled > (negative ? kLimit : kLimit - 1)) Fail("Number out of range");
    return ToSigned(static_cast<std::uint64_t>(scaled), negative);
  }

  // --- strings ---

  // One string token: quoted runs and #n codes with nothing between them.
  void ScanStringToken() {
    bool any = false;
    for (;;) {
      unsigned char c = Peek();
      if (c == '\'') {
        ++FPos;
        std::size_t start = FPos;
        for (;;) {
          if (AtEnd() || FText[FPos] == '\n' || FText[FPos] == '\r') Fail("Unterminated string");
          if (FText[FPos] == '\'') {
            if (Peek(1) == '\'') {
              FPos += 2;
              continue;
            }
            break;
          }
          ++FPos;
        }
        FSegments.push_back({false, 0, FText.substr(start, FPos - start)});
        ++FPos;
      } else if (c == '#') {
        ++FPos;
        std::uint32_t code = 0;
        bool digits = false;
        if (Peek() == '$') {
          ++FPos;
          for (int h; (h = HexValue(Peek())) >= 0; ++FPos, digits = true) {
            code = code * 16 + static_cast<unsigned>(h);
            if (code > 0x10FFFF) Fail("Invalid character code");
          }
        } else {
          for (; IsDigit(Peek()); ++FPos, digits = true) {
            code = code * 10 + (Peek() - '0');
            if (code > 0x10FFFF) Fail("Invalid character code");
          }
        }
        if (!digits) Fail("Invalid character code");
        FSegments.push_back({true, code, {}});
      } else {
        break;
      }
      any = true;
    }
    if (!any) Fail("String expected");
  }

  static void AppendRaw(std::string& out, std::string_view raw) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      out.push_back(raw[i]);
      if (raw[i] == '\'') ++i; // '' stands for one apostrophe
    }
  }

  TFormValue ParseString() {
    FSegments.clear();
    for (;;) {
      ScanStringToken();
      SkipBlanks();
      // A + glued to INF or NAN is the next list item, a number, not a continuation.
      if (Peek() != '+' || AtWord(1, "INF") || AtWord(1, "NAN")) break;
      ++FPos;
      SkipBlanks();
      if (Peek() != '\'' && Peek() != '#') Fail("String expected");
    }
    bool wide = std::any_of(FSegments.begin(), FSegments.end(),
                            [](const TStringSegment& s) { return s.IsCode && s.Code >= 32; });
    if (!wide) {
      std::string bytes;
      for (const auto& s : FSegments) {
        if (s.IsCode)
          bytes.push_back(static_cast<char>(s.Code));
        else
          AppendRaw(bytes, s.Raw);
      }
      return TFormValue::MakeString(std::move(bytes));
    }
    std::u16string units;
    std::string raw;
    for (const auto& s : FSegments) {
      if (s.IsCode) {
        AppendUtf16(units, s.Code);
        continue;
      }
      raw.clear();
      AppendRaw(raw, s.Raw);
      if (auto decoded = DecodeUtf8(raw))
        units += *decoded;
      else
        units += WidenLatin1(raw);
    }
    return TFormValue::MakeWString(std::move(units));
  }

  // --- sets, lists, binary, collections ---

  TFormValue ParseSet() {
    ++FPos; // [
    std::vector<std::string> names;
    SkipBlanks();
    if (Peek() == ']') {
      ++FPos;
      return TFormValue::MakeSet(std::move(names));
    }
    for (;;) {
      SkipBlanks();
      std::size_t start = FPos;
      if (IsDigit(Peek())) {
        while (IsDigit(Peek()))
          ++FPos;
        if (FPos - start > kMaxNameLength || IsIdentChar(Peek())) Fail("Invalid set element");
        names.emplace_back(FText.substr(start, FPos - start));
      } else {
        names.emplace_back(ExpectName(false));
      }
      SkipBlanks();
      if (Peek() == ']') {
        ++FPos;
        break;
      }
      if (Peek() != ',') Fail("',' or ']' expected");
      ++FPos;
    }
    return TFormValue::MakeSet(std::move(names));
  }

  TFormValue ParseList(int depth) {
    ++FPos; // (
    std::vector<TFormValue> items;
    for (;;) {
      SkipBlanks();
      if (Peek() == ')') {
        ++FPos;
        break;
      }
      if (AtEnd()) Fail("')' expected");
      items.push_back(ParseValue(depth + 1));
      if (items.back().Kind == TFormValueKind::Null) Fail("Null cannot be a list item");
    }
    return TFormValue::MakeList(std::move(items));
  }

  TFormValue ParseBinary() {
    ++FPos; // {
    std::string bytes;
    std::size_t close = FText.find('}', FPos);
    if (close != std::string_view::npos) bytes.reserve((close - FPos) / 2);
    int high = -1;
    for (;;) {
      // A run of hex pairs (a whole line, as a rule) is decoded in one go; blanks, an odd digit and
      // the end go through the general path.
      if (high < 0) {
        std::size_t run = 0;
        while (FPos + run < FText.size() && HexValue(static_cast<unsigned char>(FText[FPos + run])) >= 0)
          ++run;
        std::size_t pairs = run / 2, old = bytes.size();
        bytes.resize(old + pairs);
        for (std::size_t i = 0; i < pairs; ++i, FPos += 2)
          bytes[old + i] = static_cast<char>(HexValue(Peek()) * 16 + HexValue(Peek(1)));
      }
      SkipBlanks();
      if (AtEnd()) Fail("'}' expected");
      unsigned char c = Peek();
      if (c == '}') {
        if (high >= 0) Fail("Invalid binary value");
        ++FPos;
        break;
      }
      int h = HexValue(c);
      if (h < 0) Fail("Invalid binary value");
      ++FPos;
      if (high < 0) {
        high = h;
      } else {
        bytes.push_back(static_cast<char>(high * 16 + h));
        high = -1;
      }
    }
    return TFormValue::MakeBinary(std::move(bytes));
  }

  TFormValue ParseCollection(int depth) {
    ++FPos; // <
    std::vector<TFormCollectionItem> items;
    for (;;) {
      SkipBlanks();
      if (Peek() == '>') {
        ++FPos;
        break;
      }
      if (!AtKeyword("item")) Fail("'item' or '>' expected");
      TFormCollectionItem item;
      item.Line = FLine;
      FPos += 4;
      item.Index = ParseBracketedInteger();
      std::vector<TFormProperty>& properties = FProperties.Start(depth);
      while (!EqualsNoCase(NextKeyword(), "end"))
        properties.push_back(ParseProperty(depth));
      FProperties.Finish(properties, item.Properties);
      items.push_back(std::move(item));
    }
    return TFormValue::MakeCollection(std::move(items));
  }
};

// --- writer --------------------------------------------------------------------------------------

constexpr std::size_t kStringPieceLength = 64; // characters per line of a long string
constexpr std::size_t kBinaryInlineBytes = 16; // up to this many bytes stay on the property's line
constexpr std::size_t kBinaryLineBytes = 32;   // 64 hex digits per line

class TTextWriter {
public:
  explicit TTextWriter(const TFormTextOptions& options) : FBreak(options.LineBreak) {}

  std::string Write(const TFormObject& root) {
    FOut.reserve(4096);
    WriteObject(root, 0);
    if (FNonAsciiName) FOut.insert(0, "\xEF\xBB\xBF");
    return std::move(FOut);
  }

private:
  std::string_view FBreak;
  std::string FOut;
  bool FNonAsciiName = false; // a name written so far holds non-ASCII bytes: the text gets a BOM

  // Writes a name (class, object, property, identifier, set element), noting non-ASCII bytes.
  void Name(std::string_view s) {
    unsigned char any = 0;
    for (char c : s)
      any |= static_cast<unsigned char>(c);
    if (any & 0x80) FNonAsciiName = true;
    FOut += s;
  }

  void Indent(int n) { FOut.append(static_cast<std::size_t>(n), ' '); }
  void NewLine() { FOut += FBreak; }

  template <class T> void AppendInteger(T value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    FOut.append(buf, r.ptr);
  }

  void WriteObject(const TFormObject& o, int indent) {
    Indent(indent);
    FOut += (o.Flags & ffInherited) ? "inherited " : (o.Flags & ffInline) ? "inline " : "object ";
    if (!o.Name.empty()) {
      Name(o.Name);
      FOut += ": ";
    }
    Name(o.ClassName);
    if (o.Flags & ffChildPos) {
      FOut += " [";
      AppendInteger(o.Position);
      FOut += ']';
    }
    NewLine();
    for (const auto& p : o.Properties)
      WriteProperty(p, indent + 2);
    for (const auto& c : o.Children)
      WriteObject(c, indent + 2);
    Indent(indent);
    FOut += "end";
    NewLine();
  }

  void WriteProperty(const TFormProperty& p, int indent) {
    Indent(indent);
    Name(p.Name);
    FOut += " = ";
    WriteValue(p.Value, indent);
    NewLine();
  }

  // Writes v where the cursor stands; indent is that of the line holding it.
  void WriteValue(const TFormValue& v, int indent) {
    switch (v.Kind) {
    case TFormValueKind::Null: FOut += "Null"; break;
    case TFormValueKind::Nil: FOut += "nil"; break;
    case TFormValueKind::False: FOut += "False"; break;
    case TFormValueKind::True: FOut += "True"; break;
    case TFormValueKind::Ident: Name(v.AsBytes()); break;
    case TFormValueKind::Integer: AppendInteger(v.AsInteger()); break;
    case TFormValueKind::Extended: WriteExtended(v.AsExtended()); break;
    case TFormValueKind::Double: WriteGeneral(std::get<double>(v.Payload), 0); break;
    case TFormValueKind::Date: WriteGeneral(std::get<double>(v.Payload), 'd'); break;
    case TFormValueKind::Single: WriteGeneral(std::get<float>(v.Payload), 's'); break;
    case TFormValueKind::Currency: WriteCurrency(std::get<std::int64_t>(v.Payload)); break;
    case TFormValueKind::String:
    case TFormValueKind::LString: WriteString8(v.AsBytes(), indent); break;
    case TFormValueKind::WString: WriteStringWide(v.AsWide(), indent); break;
    case TFormValueKind::UTF8String:
      if (auto units = DecodeUtf8(v.AsBytes()))
        WriteStringWide(*units, indent);
      else
        WriteString8(v.AsBytes(), indent);
      break;
    case TFormValueKind::Binary: WriteBinary(v.AsBytes(), indent); break;
    case TFormValueKind::Set: WriteSet(v.AsSet()); break;
    case TFormValueKind::List: WriteList(v.AsList(), indent); break;
    case TFormValueKind::Collection: WriteCollection(v.AsCollection(), indent); break;
    }
  }

  // --- floats ---

  // Infinities and NaN with a sign, so that they read back as numbers and never as identifiers.
  template <class T> bool WriteNonFinite(T v, char suffix) {
    if (std::isfinite(v)) return false;
    if (std::isnan(v))
      FOut += std::signbit(v) ? "-NAN" : "+NAN";
    else
      FOut += v < 0 ? "-INF" : "+INF";
    if (suffix) FOut += suffix;
    return true;
  }

  // 16 significant digits: 18 digits after the point, or scientific when those 18 cannot show the
  // value the 16 digits give.
  void WriteExtended(const TFormExtended& v) {
    if (v.Bytes[8] == 0xFF && (v.Bytes[9] & 0x7F) == 0x7F) { // the exponent of infinities and NaN
      WriteNonFinite(v.ToLongDouble(), 0);
      return;
    }
    char digits[16];
    int exponent = 0;
    if (ExtendedDigits(v, digits, exponent)) FOut += '-';
    bool fixed = exponent <= 15 && exponent >= -18;
    for (int i = 19 + exponent; fixed && i < 16; ++i) // below 1E-3 fixed notation shows 19 + exponent
      fixed = digits[i] == '0';
    if (!fixed) {
      FOut += digits[0];
      FOut += '.';
      FOut.append(digits + 1, 15);
      FOut += 'E';
      AppendInteger(exponent);
    } else if (exponent >= 0) {
      auto whole = static_cast<std::size_t>(exponent) + 1;
      FOut.append(digits, whole);
      FOut += '.';
      FOut.append(digits + whole, 16 - whole);
      FOut.append(whole + 2, '0');
    } else {
      auto zeros = static_cast<std::size_t>(-exponent - 1);
      std::size_t shown = std::min<std::size_t>(16, 18 - zeros);
      FOut += "0.";
      FOut.append(zeros, '0');
      FOut.append(digits, shown);
      FOut.append(18 - zeros - shown, '0');
    }
  }

  // The shortest digits that read back exactly; fixed notation from 1E-4 up to below 1E15. Without a
  // suffix (a Double) the text always has a point or an exponent, and never the shape of an Extended.
  template <class T> void WriteGeneral(T v, char suffix) {
    if (WriteNonFinite(v, suffix)) return;
    char buf[64];
    const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
    // [-]d[.ddd]e[+-]xx: the first digit, the others (no trailing zeros from the shortest form), the
    // exponent
    const bool negative = buf[0] == '-';
    const char* p = buf + negative;
    auto e = static_cast<const char*>(std::memchr(p, 'e', static_cast<std::size_t>(end - p)));
    const char* rest = e - p > 1 ? p + 2 : e;
    const auto others = static_cast<std::size_t>(e - rest);
    int exponent = 0;
    for (const char* q = e + 2; q < end; ++q)
      exponent = exponent * 10 + (*q - '0');
    if (e[1] == '-') exponent = -exponent;

    const bool isDouble = suffix == 0;
    char out[80];
    char* o = out;
    if (negative) *o++ = '-';
    if (exponent < -4 || exponent >= 15) {
      *o++ = *p;
      if (others) {
        *o++ = '.';
        o = std::copy(rest, e, o);
        if (isDouble && others == 15) *o++ = '0';
      }
      *o++ = 'E';
      o = std::to_chars(o, out + sizeof out, exponent).ptr;
    } else if (exponent < 0) {
      auto zeros = static_cast<std::size_t>(-exponent - 1);
      *o++ = '0';
      *o++ = '.';
      o = std::fill_n(o, zeros, '0');
      *o++ = *p;
      o = std::copy(rest, e, o);
      if (isDouble && zeros + 1 + others == 18) *o++ = '0';
    } else {
      auto whole = static_cast<std::size_t>(exponent); // digits after the first before the point
      *o++ = *p;
      if (others <= whole) {
        o = std::copy(rest, e, o);
        o = std::fill_n(o, whole - others, '0');
        if (isDouble) *o++ = '.', *o++ = '0';
      } else {
        o = std::copy(rest, rest + whole, o);
        *o++ = '.';
        o = std::copy(rest + whole, e, o);
      }
    }
    if (suffix) *o++ = suffix;
    FOut.append(out, o);
  }

  void WriteCurrency(std::int64_t scaled) {
    std::uint64_t magnitude =
        scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    if (scaled < 0) FOut += '-';
    AppendInteger(magnitude / 10000);
    auto frac = static_cast<unsigned>(magnitude % 10000);
    if (frac) {
      char d[4];
      for (int i = 3; i >= 0; --i, frac /= 10)
        d[i] = static_cast<char>('0' + frac % 10);
      int n = 4;
      while (d[n - 1] == '0')
        --n;
      FOut += '.';
      FOut.append(d, static_cast<std::size_t>(n));
    }
    FOut += 'c';
  }

  // --- strings ---

  // Short strings stay on the line; longer ones move to the next lines, 64 characters a line joined
  // by " +". Piece(start, count) writes one piece.
  template <class Piece> void WritePieces(std::size_t length, int indent, Piece piece) {
    if (length <= kStringPieceLength) {
      piece(0, length);
      return;
    }
    for (std::size_t start = 0; start < length; start += kStringPieceLength) {
      if (start) FOut += " +";
      NewLine();
      Indent(indent + 2);
      piece(start, std::min(kStringPieceLength, length - start));
    }
  }

  // One piece per line; units for which inQuotes holds go between quotes (an apostrophe doubled),
  // every other unit as #n.
  template <class TUnits, class TInQuotes> void WriteString(const TUnits& s, int indent, TInQuotes inQuotes) {
    using TUnit = std::make_unsigned_t<typename TUnits::value_type>;
    WritePieces(s.size(), indent, [&](std::size_t start, std::size_t count) {
      bool quoted = false;
      if (count == 0) FOut += "''";
      for (std::size_t i = start; i < start + count; ++i) {
        auto c = static_cast<unsigned>(static_cast<TUnit>(s[i]));
        if (inQuotes(c)) {
          if (!quoted) FOut += '\'', quoted = true;
          if (c == '\'') FOut += '\'';
          FOut += static_cast<char>(c);
        } else {
          if (quoted) FOut += '\'', quoted = false;
          FOut += '#';
          AppendInteger(c);
        }
      }
      if (quoted) FOut += '\'';
    });
  }

  // 8-bit bytes: raw from 32 up (code-page text stays as it was), control characters as #n.
  void WriteString8(const std::string& s, int indent) {
    WriteString(s, indent, [](unsigned c) { return c >= ' '; });
  }

  // UTF-16: printable ASCII between quotes, every other unit (the apostrophe too) as #n.
  void WriteStringWide(const std::u16string& s, int indent) {
    WriteString(s, indent, [](unsigned c) { return c >= ' ' && c < 127 && c != '\''; });
  }

  // --- the rest ---

  void WriteBinary(const std::string& bytes, int indent) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto hex = [&](std::size_t start, std::size_t count) {
      for (std::size_t i = start; i < start + count; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        FOut += kHex[b >> 4];
        FOut += kHex[b & 15];
      }
    };
    FOut += '{';
    if (bytes.size() <= kBinaryInlineBytes) {
      hex(0, bytes.size());
    } else {
      for (std::size_t start = 0; start < bytes.size(); start += kBinaryLineBytes) {
        NewLine();
        Indent(indent + 2);
        hex(start, std::min(kBinaryLineBytes, bytes.size() - start));
      }
    }
    FOut += '}';
  }

  void WriteSet(const std::vector<std::string>& names) {
    FOut += '[';
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) FOut += ", ";
      Name(names[i]);
    }
    FOut += ']';
  }

  void WriteList(const std::vector<TFormValue>& items, int indent) {
    FOut += '(';
    for (const auto& item : items) {
      NewLine();
      Indent(indent + 2);
      WriteValue(item, indent + 2);
    }
    FOut += ')';
  }

  void WriteCollection(const std::vector<TFormCollectionItem>& items, int indent) {
    FOut += '<';
    for (std::size_t i = 0; i < items.size(); ++i) {
      NewLine();
      Indent(indent + 2);
      FOut += "item";
      if (items[i].Index) {
        FOut += " [";
        AppendInteger(*items[i].Index);
        FOut += ']';
      }
      NewLine();
      for (const auto& p : items[i].Properties)
        WriteProperty(p, indent + 4);
      Indent(indent + 2);
      FOut += "end";
    }
    FOut += '>';
  }
};

} // namespace

TFormObject ReadFormText(std::string_view text) {
  return TTextParser(text).ParseRoot();
}

std::string WriteFormText(const TFormObject& root, const TFormTextOptions& options) {
  return TTextWriter(options).Write(root);
}

} // namespace officecomp
