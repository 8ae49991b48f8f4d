// The variant's rules on both runtimes: the standard coercions (VariantChangeType), the framework's
// type names and conversion messages, and the text forms for journals. The storage of variants and
// arrays is each runtime's own (portable/OleVariant.cpp, win/OleVariant.cpp).
#include "officecomp/automation/OleVariant.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "VariantRules.h"
#include "officecomp/base/SysUtils.h"

namespace officecomp {

// Conversion here runs through one central routine: it follows a reference, copies a value that
// already has the target type, settles object and text targets directly, and takes what remains
// through a neutral number that is then range-checked into the target. On the system's runtime,
// pairs of numeric, date and currency types go to the system's coercion instead. Objects take part
// through their default member, read one level deep. Failures travel inside as result codes; the
// non-throwing entry converts into a temporary before touching its destination, and a second entry
// turns its codes into exceptions that name both types. Dereferencing and journal texts share the
// same type tables and reference checks.
constinit const OleVariant EmptyParam = OleVariant::Error(DISP_E_PARAMNOTFOUND);

// A missing-parameter error held by reference does not count, because VType() keeps the VT_BYREF
// bit and so differs from plain VT_ERROR.
bool IsEmptyParam(const OleVariant& v) noexcept {
  return v.VType() == VT_ERROR && v.AsError() == DISP_E_PARAMNOTFOUND;
}
// ---- Type names -------------------------------------------------------------------------------

const char* detail::BaseTypeName(VARTYPE t) {
  // Expects a bare type code: one that still carries VT_ARRAY or VT_BYREF gets null. The null
  // result also drives IsStorableElement, so a name added here makes Convert accept that type as a
  // target. VT_INT and VT_UINT share their names with VT_I4 and VT_UI4, so messages do not tell
  // them apart.
  switch (t) {
  case VT_EMPTY: return "Empty";
  case VT_NULL: return "Null";
  case VT_I2: return "Smallint";
  case VT_I4: return "Integer";
  case VT_R4: return "Single";
  case VT_R8: return "Double";
  case VT_CY: return "Currency";
  case VT_DATE: return "Date";
  case VT_BSTR: return "OleStr";
  case VT_DISPATCH: return "Dispatch";
  case VT_ERROR: return "Error";
  case VT_BOOL: return "Boolean";
  case VT_VARIANT: return "Variant";
  case VT_UNKNOWN: return "Unknown";
  case VT_I1: return "ShortInt";
  case VT_UI1: return "Byte";
  case VT_UI2: return "Word";
  case VT_UI4: return "LongWord";
  case VT_I8: return "Int64";
  case VT_UI8: return "UInt64";
  case VT_INT: return "Integer";
  case VT_UINT: return "LongWord";
  default: return nullptr;
  }
}

bool detail::IsStorableElement(VARTYPE t) {
  // The comparison drops VT_EMPTY and VT_NULL, which have names but cannot be elements. VT_VARIANT
  // passes, which is what lets VarArrayOf's arrays count as a valid target type.
  return t > VT_NULL && BaseTypeName(t) != nullptr;
}

std::string detail::CastMessage(VARTYPE from, const char* to) {
  // A text that fails to become a VT_I4 reads "Could not convert variant of type (OleStr) into
  // type (Integer)" when the caller passes "Integer" as the target name.
  return "Could not convert variant of type (" + VarTypeAsText(from) + ") into type (" + to + ")";
}

void detail::WrongType(VARTYPE have, const char* want) {
  throw EVariantTypeCastError(CastMessage(have, want));
}

// Automation follows a VT_VARIANT reference one level: the variant it leads to may hold a value or a
// reference to one, never another variant reference (which may be the first one again).
bool detail::IsNestedVariantRef(const OleVariant& v) noexcept {
  // The type test must come first, since only then does the pointer lead to an OleVariant. A null
  // reference gives false, so callers test RefPtr() separately.
  if (v.VType() != (VT_VARIANT | VT_BYREF)) return false;
  const auto* inner = static_cast<const OleVariant*>(v.RefPtr());
  return inner && inner->VType() == (VT_VARIANT | VT_BYREF);
}

namespace {

using namespace detail;

// Unlike BaseTypeName this keeps VT_INT and VT_I4 distinct, so a journal text shows the exact tag.
// Null makes DebugString fall back to the decimal code.
const char* VtCodeName(VARTYPE t) {
  switch (t) {
  case VT_EMPTY: return "VT_EMPTY";
  case VT_NULL: return "VT_NULL";
  case VT_I2: return "VT_I2";
  case VT_I4: return "VT_I4";
  case VT_R4: return "VT_R4";
  case VT_R8: return "VT_R8";
  case VT_CY: return "VT_CY";
  case VT_DATE: return "VT_DATE";
  case VT_BSTR: return "VT_BSTR";
  case VT_DISPATCH: return "VT_DISPATCH";
  case VT_ERROR: return "VT_ERROR";
  case VT_BOOL: return "VT_BOOL";
  case VT_VARIANT: return "VT_VARIANT";
  case VT_UNKNOWN: return "VT_UNKNOWN";
  case VT_I1: return "VT_I1";
  case VT_UI1: return "VT_UI1";
  case VT_UI2: return "VT_UI2";
  case VT_UI4: return "VT_UI4";
  case VT_I8: return "VT_I8";
  case VT_UI8: return "VT_UI8";
  case VT_INT: return "VT_INT";
  case VT_UINT: return "VT_UINT";
  default: return nullptr;
  }
}

// Only overflow and lack of memory keep an exception type of their own. Any other code, including
// one an object returned from its default member, becomes a cast error, and the code itself is not
// carried along.
[[noreturn]] void RaiseConversion(HRESULT hr, VARTYPE from, const char* to) {
  if (hr == DISP_E_OVERFLOW)
    throw EVariantOverflowError("Overflow while converting variant of type (" + VarTypeAsText(from) +
                                ") into type (" + to + ")");
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  throw EVariantTypeCastError(CastMessage(from, to));
}

// ---- Numbers ----------------------------------------------------------------------------------

struct Number {
  // K tells which of the fields below holds the value; the others stay at zero. NumberToVariant
  // relies on that when it tests D for NaN without first asking whether the number is Real.
  enum Kind { Int, UInt, Real, Cy } K = Int;
  // Currency stays scaled by 10,000 here, so a currency value passes through to VT_CY without any
  // rounding.
  std::int64_t I = 0;  // Int, Cy (scaled)
  std::uint64_t U = 0; // UInt
  double D = 0;        // Real
};

// Half to even, as the automation coercions round.
double RoundEven(double d) {
  // nearbyint follows the current floating-point rounding mode, so half to even holds under the
  // default mode: 2.5 gives 2 and 3.5 gives 4.
  return std::nearbyint(d);
}

// Currency (scaled by 10,000) to an integer, half to even.
std::int64_t CyToInt(std::int64_t c) {
  // Division truncates toward zero and the remainder takes the sign of c, so at most one of the
  // two corrections applies. 25000 (2.5) has q = 2, even, and stays 2; 35000 (3.5) has q = 3, odd,
  // and becomes 4; -35000 becomes -4.
  std::int64_t q = c / 10000, r = c % 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  if (r < -5000 || (r == -5000 && (q & 1))) --q;
  return q;
}

// Texts of numbers are short: one of at most this many characters, all ASCII, is parsed from a copy
// on the stack.
constexpr std::size_t TextNumberLength = 64;

// The ASCII text w narrowed into buf (TextNumberLength characters): its length, or 0 when w is empty,
// longer or not ASCII.
std::size_t NarrowAscii(std::u16string_view w, char* buf) noexcept {
  if (w.size() > TextNumberLength) return 0;
  char16_t any = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    // Or-ing all the units together leaves a value below 0x80 only if each unit is below it, so
    // one test after the loop covers the whole text. On failure buf may already hold narrowed
    // units that mean nothing.
    any |= w[i];
    buf[i] = static_cast<char>(w[i]);
  }
  return any < 0x80 ? w.size() : 0;
}

bool ParseInteger(std::string_view s, std::int64_t& out) {
  // decimal only: '$' and "0x" prefixes are the framework's StrToInt, not a variant coercion
  std::string_view t = Trim(s);
  if (t.empty()) return false;
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  // A sign with no digit after it is not a number.
  if (i == t.size()) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  return TryStrToInt64(t, out);
}

HRESULT DefaultValue(IDispatch* disp, OleVariant& out);
// depth counts the default members read so far; outside callers leave it at 0.
HRESULT ToNumber(const OleVariant& v, Number& n, bool allowBoolText, int depth = 0);

// An integer reading is tried before a floating one so that large values keep all their digits:
// "9007199254740993" stays exact, while a double would round it. The words True and False count
// only when allowBoolText is set, which Convert does for a VT_BOOL target alone; "True" to VT_I4
// is a type mismatch.
HRESULT TextToNumber(std::u16string_view w, Number& n, bool allowBoolText) {
  char narrow[TextNumberLength];
  std::string wide; // a long or non-ASCII text, in UTF-8
  std::string_view s;
  if (const std::size_t len = NarrowAscii(w, narrow)) {
    s = std::string_view(narrow, len);
  } else {
    // s is only a view, so the UTF-8 copy lives in a variable outside this block and outlasts the
    // parsing below.
    wide = Utf16ToUtf8(w);
    s = wide;
  }
  std::int64_t i = 0;
  double d = 0;
  if (ParseInteger(s, i)) {
    n.K = Number::Int;
    n.I = i;
  } else if (TryStrToFloat(s, d)) {
    n.K = Number::Real;
    n.D = d;
  } else if (allowBoolText && SameText(Trim(s), "True")) {
    n.K = Number::Int;
    // True is -1, the same number ToNumber gives for a VT_BOOL.
    n.I = -1;
  } else if (allowBoolText && SameText(Trim(s), "False")) {
    n.K = Number::Int;
    n.I = 0;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

// Expects a value that is already dereferenced: a by-reference type matches no case and ends as a
// type mismatch, as do Null, errors, arrays and VT_UNKNOWN. Empty counts as 0.
HRESULT ToNumber(const OleVariant& v, Number& n, bool allowBoolText, int depth) {
  switch (v.VType()) {
  case VT_EMPTY:
    n.K = Number::Int;
    n.I = 0;
    return S_OK;
  case VT_I1:
    n.K = Number::Int;
    // The raw bits are cut to the type's own width before widening, so a byte of 0xFF becomes -1
    // here, whereas the VT_UI1 case below reads it as 255.
    n.I = static_cast<std::int8_t>(OleVariantAccess::Bits(v));
    return S_OK;
  case VT_I2:
    n.K = Number::Int;
    n.I = v.AsI2();
    return S_OK;
  case VT_I4:
  case VT_INT:
    n.K = Number::Int;
    n.I = v.AsI4();
    return S_OK;
  case VT_I8:
    n.K = Number::Int;
    n.I = v.AsI8();
    return S_OK;
  case VT_UI1:
    n.K = Number::UInt;
    n.U = static_cast<std::uint8_t>(OleVariantAccess::Bits(v));
    return S_OK;
  case VT_UI2:
    n.K = Number::UInt;
    n.U = static_cast<std::uint16_t>(OleVariantAccess::Bits(v));
    return S_OK;
  case VT_UI4:
  case VT_UINT:
    n.K = Number::UInt;
    n.U = static_cast<std::uint32_t>(OleVariantAccess::Bits(v));
    return S_OK;
  case VT_UI8:
    n.K = Number::UInt;
    n.U = OleVariantAccess::Bits(v);
    return S_OK;
  case VT_R4:
    n.K = Number::Real;
    n.D = v.AsR4();
    return S_OK;
  case VT_R8:
    n.K = Number::Real;
    n.D = v.AsR8();
    return S_OK;
  case VT_DATE:
    n.K = Number::Real;
    n.D = v.AsDate();
    return S_OK;
  case VT_CY:
    n.K = Number::Cy;
    n.I = v.AsCurrency().Value;
    return S_OK;
  case VT_BOOL:
    n.K = Number::Int;
    n.I = v.AsBool() ? -1 : 0;
    return S_OK;
  case VT_BSTR: return TextToNumber(v.AsBstr(), n, allowBoolText);
  case VT_DISPATCH: {
    // DefaultValue refuses a direct object result, but a returned reference may still lead to a
    // variant holding an object. The depth test stops that second step, so objects cannot send the
    // conversion round in circles.
    if (depth > 0 || !v.AsDispatch()) return DISP_E_TYPEMISMATCH;
    OleVariant value;
    HRESULT hr = DefaultValue(v.AsDispatch(), value);
    if (FAILED(hr)) return hr;
    // A default member may come back by reference, and the switch above knows only plain types,
    // hence the Deref. Its exception for a bad reference is caught in VariantChangeType.
    return ToNumber(value.Deref(), n, allowBoolText, depth + 1);
  }
  default: return DISP_E_TYPEMISMATCH;
  }
}

// Rounds first and compares afterwards, with both bounds included. For VT_I1, 127.4 becomes 127
// and fits, while 127.5 becomes 128 and overflows. On failure out is left alone.
HRESULT NumberToInteger(const Number& n, long double lo, long double hi, std::int64_t& out) {
  long double v = 0;
  switch (n.K) {
  case Number::Int: v = static_cast<long double>(n.I); break;
  case Number::UInt: v = static_cast<long double>(n.U); break;
  case Number::Cy: v = static_cast<long double>(CyToInt(n.I)); break;
  case Number::Real:
    // NaN compares false with both bounds and would slip through the range test, so it is refused
    // here. Infinities need no such test, as the range check stops them.
    if (std::isnan(n.D)) return DISP_E_OVERFLOW;
    v = static_cast<long double>(RoundEven(n.D));
    break;
  }
  if (v < lo || v > hi) return DISP_E_OVERFLOW;
  out = static_cast<std::int64_t>(v);
  return S_OK;
}

// Integers beyond 2^53 may lose their low digits here. A currency is scaled back, so 12345 becomes
// 1.2345.
double NumberToDouble(const Number& n) {
  switch (n.K) {
  case Number::Int: return static_cast<double>(n.I);
  case Number::UInt: return static_cast<double>(n.U);
  case Number::Cy: return static_cast<double>(n.I) / 10000.0;
  case Number::Real: return n.D;
  }
  return 0;
}

constexpr double MinDateSerial = -693593.0; // 0001-01-01
constexpr double MaxDateSerial = 2958466.0; // 10000-01-01, exclusive

// Assigns out only when the value fits; otherwise the code says why and out keeps its content.
HRESULT NumberToVariant(const Number& n, VARTYPE vt, OleVariant& out) {
  std::int64_t i = 0;
  HRESULT hr = S_OK;
  switch (vt) {
  case VT_I1:
    if (SUCCEEDED(hr = NumberToInteger(n, INT8_MIN, INT8_MAX, i)))
      out = OleVariant::FromInt8(static_cast<std::int8_t>(i));
    return hr;
  case VT_I2:
    if (SUCCEEDED(hr = NumberToInteger(n, INT16_MIN, INT16_MAX, i)))
      out = OleVariant(static_cast<std::int16_t>(i));
    return hr;
  case VT_I4:
  case VT_INT:
    if (SUCCEEDED(hr = NumberToInteger(n, INT32_MIN, INT32_MAX, i))) {
      // VT_INT has the same range as VT_I4 but must keep its own tag, so it is built through
      // Typed. Going through the unsigned 32-bit type passes -1 as 0xFFFFFFFF, without sign bits
      // spread above the low half.
      out = vt == VT_I4
                ? OleVariant(static_cast<std::int32_t>(i))
                : OleVariantAccess::Typed(VT_INT, static_cast<std::uint32_t>(static_cast<std::int32_t>(i)));
    }
    return hr;
  case VT_I8:
    // Whole numbers are handled without long double, which on some platforms is no wider than
    // double and would round large 64-bit values.
    if (n.K == Number::UInt) {
      if (n.U > static_cast<std::uint64_t>(INT64_MAX)) return DISP_E_OVERFLOW;
      out = OleVariant(static_cast<std::int64_t>(n.U));
      return S_OK;
    }
    if (n.K == Number::Int) {
      out = OleVariant(n.I);
      return S_OK;
    }
    if (SUCCEEDED(hr = NumberToInteger(n, -9223372036854775808.0L, 9223372036854775807.0L, i)))
      out = OleVariant(i);
    return hr;
  case VT_UI1:
    if (SUCCEEDED(hr = NumberToInteger(n, 0, UINT8_MAX, i)))
      out = OleVariant::FromUInt8(static_cast<std::uint8_t>(i));
    return hr;
  case VT_UI2:
    if (SUCCEEDED(hr = NumberToInteger(n, 0, UINT16_MAX, i)))
      out = OleVariant::FromUInt16(static_cast<std::uint16_t>(i));
    return hr;
  case VT_UI4:
  case VT_UINT:
    if (SUCCEEDED(hr = NumberToInteger(n, 0, UINT32_MAX, i))) {
      out = vt == VT_UI4 ? OleVariant::FromUInt32(static_cast<std::uint32_t>(i))
                         : OleVariantAccess::Typed(VT_UINT, static_cast<std::uint32_t>(i));
    }
    return hr;
  case VT_UI8: {
    if (n.K == Number::UInt) {
      out = OleVariant::FromUInt64(n.U);
      return S_OK;
    }
    if (n.K == Number::Int) {
      if (n.I < 0) return DISP_E_OVERFLOW;
      out = OleVariant::FromUInt64(static_cast<std::uint64_t>(n.I));
      return S_OK;
    }
    long double v =
        n.K == Number::Cy ? static_cast<long double>(CyToInt(n.I)) : static_cast<long double>(RoundEven(n.D));
    // Rounding has already happened, so -0.4 arrives as negative zero, is not below 0 and converts
    // to 0, while -0.6 arrives as -1 and overflows.
    if (std::isnan(n.D) || v < 0 || v > 18446744073709551615.0L) return DISP_E_OVERFLOW;
    out = OleVariant::FromUInt64(static_cast<std::uint64_t>(v));
    return S_OK;
  }
  case VT_R4: {
    double d = NumberToDouble(n);
    // Only finite values can overflow a Single; infinities and NaN are passed on as they are.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
    out = OleVariant(static_cast<float>(d));
    return S_OK;
  }
  case VT_R8: out = OleVariant(NumberToDouble(n)); return S_OK;
  case VT_DATE: {
    double d = NumberToDouble(n);
    // Before day zero the time of day is counted away from zero, so -693593.75 is still
    // 0001-01-01, at 18:00; hence the lower limit of one day less. Writing the test as a negated
    // range also refuses NaN.
    if (!(d > MinDateSerial - 1 && d < MaxDateSerial)) return DISP_E_OVERFLOW;
    out = OleVariant::FromDate(d);
    return S_OK;
  }
  case VT_CY: {
    constexpr long double lo = -922337203685477.5808L, hi = 922337203685477.5807L;
    switch (n.K) {
    case Number::Cy: out = OleVariant::FromCurrency({n.I}); return S_OK;
    case Number::Int:
      // Checked by division, before the scaling below could overflow: 922337203685477 still fits
      // and 922337203685478 does not.
      if (n.I < INT64_MIN / 10000 || n.I > INT64_MAX / 10000) return DISP_E_OVERFLOW;
      out = OleVariant::FromCurrency({n.I * 10000});
      return S_OK;
    case Number::UInt:
      if (n.U > static_cast<std::uint64_t>(INT64_MAX / 10000)) return DISP_E_OVERFLOW;
      out = OleVariant::FromCurrency({static_cast<std::int64_t>(n.U) * 10000});
      return S_OK;
    case Number::Real: {
      if (!std::isfinite(n.D) || n.D < lo || n.D > hi) return DISP_E_OVERFLOW;
      // The fifth decimal is rounded half to even under the default mode: 0.03125 scales to 312.5
      // and is stored as 312, that is 0.0312.
      long double scaled = std::nearbyint(static_cast<long double>(n.D) * 10000.0L);
      if (scaled < -9223372036854775808.0L || scaled > 9223372036854775807.0L) return DISP_E_OVERFLOW;
      out = OleVariant::FromCurrency({static_cast<std::int64_t>(scaled)});
      return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
  }
  case VT_BOOL: {
    // Nothing is rounded before this test, so 0.4 is true, and so is NaN. The last branch serves
    // Int and Cy alike, since both live in I; a currency of 0.0001 has I = 1 and is true.
    bool b = n.K == Number::Real ? n.D != 0 : n.K == Number::UInt ? n.U != 0 : n.I != 0;
    out = OleVariant(b);
    return S_OK;
  }
  default: return DISP_E_BADVARTYPE;
  }
}

std::string CurrencyText(std::int64_t c) {
  bool negative = c < 0;
  // The negation is done in unsigned arithmetic because the lowest 64-bit value has no positive
  // counterpart.
  std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
  std::string s = std::to_string(m / 10000);
  std::uint64_t frac = m % 10000;
  if (frac) {
    std::string f = std::to_string(frac);
    // Leading zeros of the fraction must be restored before trailing ones are cut: 500 gives
    // "500", then "0500", then "05", and the text is "0.05". The trimming loop ends because frac
    // is not zero.
    f.insert(0, 4 - f.size(), '0');
    while (f.back() == '0')
      f.pop_back();
    s += '.' + f;
  }
  return negative ? "-" + s : s;
}

} // namespace

// The text of a number as ToText gives it, in ASCII: the end of the text in buf, null for no number.
char* detail::NumberChars(const OleVariant& v, char* buf) {
  // Convert tries this first for a text target, with a stack buffer of NumberTextSize characters.
  // Currency, dates and booleans give null and go through ToText. The digits have to agree with
  // ToText, so a change to one formatting belongs in both.
  switch (v.VType()) {
  case VT_I4: return IntToChars(buf, static_cast<std::int32_t>(OleVariantAccess::Bits(v)));
  case VT_R4: return FloatToChars(buf, v.AsR4(), 7);
  case VT_R8: return FloatToChars(buf, v.AsR8());
  case VT_UI1:
  case VT_UI2:
  case VT_UI4:
  case VT_UINT:
  case VT_UI8:
  case VT_I1:
  case VT_I2:
  case VT_INT:
  case VT_I8: {
    Number n;
    // The result can be ignored, because the integer types listed above cannot fail in ToNumber.
    ToNumber(v, n, false);
    return n.K == Number::UInt ? std::to_chars(buf, buf + NumberTextSize, n.U).ptr : IntToChars(buf, n.I);
  }
  default: return nullptr;
  }
}

// Other spellings, such as " +42 ", fall back to ParseInteger, which trims spaces and takes a plus
// sign. False does not prove that the text is no integer: one longer than TextNumberLength is
// refused unread.
bool detail::TextInteger(std::u16string_view text, std::int64_t& out) noexcept {
  // The usual text, an optional '-' and up to 18 digits with nothing around them, is read here.
  const std::size_t n = text.size();
  const std::size_t first = n && text[0] == u'-' ? 1 : 0;
  if (first < n && n - first <= 18) {
    std::int64_t v = 0;
    bool digits = true;
    for (std::size_t i = first; i < n; ++i) {
      const unsigned d = static_cast<unsigned>(text[i]) - u'0';
      digits &= d <= 9;
      v = v * 10 + static_cast<std::int64_t>(d);
    }
    if (digits) {
      out = first ? -v : v;
      return true;
    }
  }
  char narrow[TextNumberLength];
  const std::size_t len = NarrowAscii(text, narrow);
  return len && ParseInteger(std::string_view(narrow, len), out);
}

bool detail::TextReal(std::u16string_view text, double& out) noexcept {
  char narrow[TextNumberLength];
  const std::size_t len = NarrowAscii(text, narrow);
  // Empty, long or non-ASCII text is refused here without parsing, whereas TextToNumber goes on to
  // parse such text from a UTF-8 copy.
  if (!len) return false;
  const std::string_view s(narrow, len);
  // An integer's text reads as the integer converted, which is what the parse of the number gives,
  // but for a negative zero: "-0" is 0.
  if (!TryStrToFloat(s, out)) return false;
  // Only a text that is itself an integer loses the sign: "-0" becomes 0, but "-0.0" stays
  // negative zero because ParseInteger does not accept the point.
  if (out == 0 && std::signbit(out))
    if (std::int64_t i = 0; ParseInteger(s, i)) out = 0;
  return true;
}

namespace {

// The text of a dereferenced variant (UTF-8).
HRESULT ToText(const OleVariant& v, std::string& out, int depth = 0) {
  switch (v.VType()) {
  case VT_EMPTY: out.clear(); return S_OK;
  case VT_BSTR: out = Utf16ToUtf8(v.AsBstr()); return S_OK;
  case VT_BOOL: out = v.AsBool() ? "True" : "False"; return S_OK;
  case VT_R4: out = FloatToStrPrec(v.AsR4(), 7); return S_OK;
  case VT_R8: out = FloatToStr(v.AsR8()); return S_OK;
  case VT_CY: out = CurrencyText(v.AsCurrency().Value); return S_OK;
  // A serial that the formatter cannot express as a date is reported as overflow rather than as a
  // wrong type.
  case VT_DATE: try { out = DateTimeToStr(v.AsDate());
    } catch (const EConvertError&) {
      return DISP_E_OVERFLOW;
    }
    return S_OK;
  case VT_UI1:
  case VT_UI2:
  case VT_UI4:
  case VT_UINT:
  case VT_UI8:
  case VT_I1:
  case VT_I2:
  case VT_I4:
  case VT_INT:
  case VT_I8: {
    Number n;
    ToNumber(v, n, false);
    out = n.K == Number::UInt ? std::to_string(n.U) : IntToStr(n.I);
    return S_OK;
  }
  case VT_DISPATCH: {
    if (depth > 0 || !v.AsDispatch()) return DISP_E_TYPEMISMATCH;
    OleVariant value;
    HRESULT hr = DefaultValue(v.AsDispatch(), value);
    if (FAILED(hr)) return hr;
    return ToText(value.Deref(), out, depth + 1);
  }
  default: return DISP_E_TYPEMISMATCH;
  }
}

// The default member of an object (a DISPID_VALUE read).
HRESULT DefaultValue(IDispatch* disp, OleVariant& out) {
  DISPPARAMS none{};
  EXCEPINFO info{};
  std::uint32_t argErr = 0;
  HRESULT hr = disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, &info, &argErr);
  if (FAILED(hr)) {
    // The object's own code, when it set one, is more telling than the general DISP_E_EXCEPTION.
    // It has to be read before ClearExcepInfo runs on the structure.
    if (hr == DISP_E_EXCEPTION && info.scode) hr = info.scode;
    ClearExcepInfo(info);
    return hr;
  }
  // BaseType() ignores the array and reference flags, so a reference to an object or an array of
  // objects is refused as well.
  if (out.BaseType() == VT_DISPATCH || out.BaseType() == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  return S_OK;
}

// The order of the checks matters: the target type is validated first, then the reference is
// followed, and only then are the types compared, so the switch below sees a plain source.
HRESULT Convert(const OleVariant& in, VARTYPE vt, OleVariant& out) {
  if (vt & VT_BYREF) return DISP_E_BADVARTYPE;
  if (vt & VT_ARRAY) {
    if (!IsStorableElement(static_cast<VARTYPE>(vt & ~VT_ARRAY))) return DISP_E_BADVARTYPE;
  } else if (vt != VT_EMPTY && vt != VT_NULL && !IsStorableElement(vt)) {
    return DISP_E_BADVARTYPE;
  }
  OleVariant held;
  const OleVariant* s = &in;
  if (in.IsByRef()) {
    if (!in.RefPtr()) return E_POINTER;
    // Tested ahead of Deref, which would throw for the same case; this way the caller gets
    // DISP_E_BADVARTYPE instead of the general mismatch.
    if (IsNestedVariantRef(in)) return DISP_E_BADVARTYPE;
    held = in.Deref();
    s = &held;
  }
  const VARTYPE st = s->VType();
  // A VT_VARIANT target accepts a value of whatever type and copies it unchanged. Equal types are
  // copied too, which is the one way an array, an error or Null converts to its own type.
  if (vt == VT_VARIANT || vt == st) {
    out = *s;
    return S_OK;
  }
  if ((vt & VT_ARRAY) || (st & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  switch (vt) {
  case VT_EMPTY: return DISP_E_TYPEMISMATCH; // only Empty itself, handled above
  case VT_NULL:
    if (st != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out = OleVariant::Null();
    return S_OK;
  case VT_ERROR: return DISP_E_TYPEMISMATCH; // only errors themselves
  case VT_DISPATCH:
    if (st == VT_EMPTY) {
      out = OleVariant(static_cast<IDispatch*>(nullptr));
      return S_OK;
    }
    if (st == VT_UNKNOWN) {
      IUnknown* unk = s->AsUnknown();
      if (!unk) {
        out = OleVariant(static_cast<IDispatch*>(nullptr));
        return S_OK;
      }
      ComPtr<IDispatch> disp;
      // A successful call that leaves a null pointer is treated like a refusal.
      if (FAILED(unk->QueryInterface(IID_IDispatch, disp.ReleaseAndGetVoidAddressOf())) || !disp)
        return DISP_E_TYPEMISMATCH;
      out = OleVariant(disp.Get());
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  case VT_UNKNOWN:
    if (st == VT_EMPTY) {
      out = OleVariant(static_cast<IUnknown*>(nullptr));
      return S_OK;
    }
    if (st == VT_DISPATCH) {
      // IDispatch derives from IUnknown, so the pointer is converted without asking the object.
      out = OleVariant(static_cast<IUnknown*>(s->AsDispatch()));
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  case VT_BSTR: {
    if (char digits[NumberTextSize]; char* end = NumberChars(*s, digits)) {
      out = OleVariant(WideString(digits, end));
      return S_OK;
    }
    std::string text;
    HRESULT hr = ToText(*s, text);
    if (FAILED(hr)) return hr;
    out = OleVariant(std::string_view(text));
    return S_OK;
  }
  default: break;
  }
  // From here on the target is a number, a date, a currency or a boolean, and these sources have
  // no numeric value. They are turned away before the system's coercion could see them.
  if (st == VT_NULL || st == VT_ERROR || st == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
#if OFFICECOMP_AUTOMATION_WINDOWS
  // Between numbers, dates and currency the system's rules are ours: its coercion decides. Text
  // (parsed and formatted the framework's way, not by the locale), default members and booleans (any
  // non-zero value reads as true, where the system reads a 1 as 1) stay ours.
  if (st != VT_BSTR && st != VT_DISPATCH && st != VT_BOOL) return SystemChangeType(out, *s, vt);
#endif
  // A text that does not read as a date falls through to the number path, where a numeric text is
  // taken as the date serial.
  if (st == VT_BSTR && vt == VT_DATE) {
    double serial = 0;
    if (TryStrToDateTime(Utf16ToUtf8(s->AsBstr()), serial)) {
      out = OleVariant::FromDate(serial);
      return S_OK;
    }
  }
  Number n;
  HRESULT hr = ToNumber(*s, n, vt == VT_BOOL);
  if (FAILED(hr)) return hr;
  return NumberToVariant(n, vt, out);
}

std::string Quote(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    // Bytes of UTF-8 sequences may be negative as plain char and would then pass for control
    // characters, so the comparison with 0x20 uses the unsigned value. A byte of 1 is written as
    // \x01.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      r += '\\';
      r += c;
    } else if (c == '\n') {
      r += "\\n";
    } else if (c == '\t') {
      r += "\\t";
    } else if (c == '\r') {
      r += "\\r";
    } else if (u < 0x20) {
      r += "\\x" + IntToHex(u, 2);
    } else {
      r += c;
    }
  }
  return r + '"';
}

std::string ValueText(const OleVariant& v) {
  switch (v.BaseType()) {
  case VT_ERROR: return "0x" + IntToHex(static_cast<std::uint32_t>(v.AsError()), 8);
  // Journals show booleans as 1 or 0, unlike ToText with its True and False.
  case VT_BOOL: return std::to_string(v.AsBool());
  case VT_BSTR: return Quote(Utf16ToUtf8(v.AsBstr()));
  case VT_DISPATCH: return v.AsDispatch() ? "(object)" : "(null)";
  case VT_UNKNOWN: return v.AsUnknown() ? "(object)" : "(null)";
  case VT_DATE: try { return DateTimeToStr(v.AsDate());
    } catch (const EConvertError&) {
      // A date that cannot be formatted still appears, as its bare serial.
      return FloatToStr(v.AsDate());
    }
  default: {
    std::string t;
    if (SUCCEEDED(ToText(v, t))) return t;
    return "?";
  }
  }
}

} // namespace

std::string VarTypeAsText(VARTYPE vt) {
  // The mask drops the flags; VT_ARRAY returns as a prefix, so an array of VT_I4 reads "Array
  // Integer", while a reference is not mentioned at all.
  VARTYPE base = static_cast<VARTYPE>(vt & VT_TYPEMASK);
  const char* name = BaseTypeName(base);
  std::string s = name ? name : "Unknown type (" + std::to_string(base) + ")";
  if (vt & VT_ARRAY) s = "Array " + s;
  return s;
}

// ---- Coercions --------------------------------------------------------------------------------

HRESULT VariantChangeType(OleVariant& dest, const OleVariant& src, VARTYPE vt) noexcept {
  try {
    // Converting into a local value leaves dest untouched on failure and lets dest and src be the
    // same variant.
    OleVariant result;
    HRESULT hr = Convert(src, vt, result);
    if (SUCCEEDED(hr)) dest = std::move(result);
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    // Receives, among others, the exceptions Deref throws for a null or invalid reference.
    return DISP_E_TYPEMISMATCH;
  }
}

OleVariant detail::Coerce(const OleVariant& v, VARTYPE vt, const char* targetName) {
  OleVariant r;
  HRESULT hr = VariantChangeType(r, v, vt);
  if (FAILED(hr)) {
    VARTYPE from = v.VType();
    if (v.IsByRef()) {
      from = static_cast<VARTYPE>(from & ~VT_BYREF);
      // The message should name the type behind the reference, so a failed reference to a text is
      // reported as OleStr. If the reference cannot be followed, from keeps the declared type
      // without its VT_BYREF flag.
      if (v.RefPtr() && !IsNestedVariantRef(v)) try {
          from = v.Deref().VType();
        } catch (const EVariantError&) {
        }
    }
    RaiseConversion(hr, from, targetName);
  }
  return r;
}

// Writes the type code, then the value: a VT_I4 of 5 gives "VT_I4:5". Array elements and variant
// references recurse and so carry their own codes, as in
// "VT_ARRAY|VT_VARIANT[0..1]:{VT_I4:1,VT_I4:2}".
std::string OleVariant::DebugString() const {
  std::string name;
  const VARTYPE base = BaseType();
  const char* code = VtCodeName(base);
  name = code ? code : "VT_" + std::to_string(base);
  if (IsArray()) name = "VT_ARRAY|" + name;
  if (IsByRef()) name += "|VT_BYREF";
  if (IsByRef()) {
    if (!RefPtr()) return name + ":(null)";
    // Reported before Deref is tried, so this case gets its own wording instead of "(invalid)".
    if (IsNestedVariantRef(*this)) return name + ":(reference to a reference)";
    OleVariant target;
    try {
      target = Deref();
    } catch (const EVariantError&) {
      return name + ":(invalid)";
    }
    if (base == VT_VARIANT) return name + ":" + target.DebugString();
    return name + (target.IsEmpty() || target.IsNull() ? "" : ":" + ValueText(target));
  }
  if (IsArray()) {
    const SafeArray& a = AsArray();
    std::string s = name + "[";
    // Dimensions are numbered from 1.
    for (std::uint32_t d = 1; d <= a.DimCount(); ++d) {
      if (d > 1) s += ',';
      s += std::to_string(a.LowerBound(d)) + ".." + std::to_string(a.UpperBound(d));
    }
    s += "]:{";
    for (std::size_t i = 0; i < a.ElementCount(); ++i) {
      if (i) s += ',';
      s += a.Element(i).DebugString();
    }
    return s + "}";
  }
  if (IsEmpty() || IsNull()) return name;
  return name + ":" + ValueText(*this);
}

SafeArray VarArrayOf(std::initializer_list<OleVariant> values) {
  // One dimension with lower bound 0, so the index counted below matches the position in the list;
  // an empty list gives an array without elements.
  SafeArray a(VT_VARIANT, {SafeArrayBound{0, static_cast<std::uint32_t>(values.size())}});
  std::int32_t i = 0;
  for (const OleVariant& v : values)
    a.Put({i++}, v);
  return a;
}

// A by-reference value read through: the same on both runtimes, since the pointees are the caller's.
OleVariant OleVariant::Deref() const {
  // A plain value comes back as a copy, so callers may use Deref without testing first.
  if (!IsByRef()) return *this;
  const VARTYPE base = static_cast<VARTYPE>(VType() & ~VT_BYREF);
  void* p = RefPtr();
  if (!p) throw EVariantTypeCastError("Variant reference is null");
  // Must precede the switch, whose cases match only types without the array flag.
  if (base & VT_ARRAY) return OleVariant(*static_cast<const SafeArray*>(p));
  switch (base) {
  case VT_I2: return OleVariant(*static_cast<const std::int16_t*>(p));
  case VT_I4: return OleVariant(*static_cast<const std::int32_t*>(p));
  case VT_INT: return OleVariantAccess::Typed(VT_INT, *static_cast<const std::uint32_t*>(p));
  case VT_R4: return OleVariant(*static_cast<const float*>(p));
  case VT_R8: return OleVariant(*static_cast<const double*>(p));
  case VT_DATE: return FromDate(*static_cast<const double*>(p));
  case VT_CY: return FromCurrency(*static_cast<const Currency*>(p));
  case VT_BSTR: return OleVariant(static_cast<const TByRefString*>(p)->View());
  case VT_DISPATCH: return OleVariant(*static_cast<IDispatch* const*>(p));
  case VT_ERROR: return Error(*static_cast<const HRESULT*>(p));
  case VT_BOOL: return FromBool(*static_cast<const WordBool*>(p));
  case VT_VARIANT: {
    const OleVariant& inner = *static_cast<const OleVariant*>(p);
    // Refusing a second variant reference bounds the recursion below: inner can then only be a
    // value or a reference to one, such as VT_I4 with VT_BYREF, and one more step reaches the
    // value.
    if (inner.VType() == (VT_VARIANT | VT_BYREF)) throw EVariantTypeCastError(NestedReferenceMessage);
    return inner.IsByRef() ? inner.Deref() : inner;
  }
  case VT_UNKNOWN: return OleVariant(*static_cast<IUnknown* const*>(p));
  case VT_I1: return FromInt8(*static_cast<const std::int8_t*>(p));
  case VT_UI1: return FromUInt8(*static_cast<const std::uint8_t*>(p));
  case VT_UI2: return FromUInt16(*static_cast<const std::uint16_t*>(p));
  case VT_UI4: return FromUInt32(*static_cast<const std::uint32_t*>(p));
  case VT_UINT: return OleVariantAccess::Typed(VT_UINT, *static_cast<const std::uint32_t*>(p));
  case VT_I8: return OleVariant(*static_cast<const std::int64_t*>(p));
  case VT_UI8: return FromUInt64(*static_cast<const std::uint64_t*>(p));
  // Reached by codes that have no value to point at, such as VT_EMPTY or VT_NULL combined with
  // VT_BYREF.
  default: throw EVariantTypeCastError("Invalid variant type (" + std::to_string(base) + ")");
  }
}

} // namespace officecomp
