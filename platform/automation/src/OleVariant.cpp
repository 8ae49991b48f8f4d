// OleVariant: lifetime, raw access, the standard coercions (VariantChangeType), text forms for
// journals, and SafeArray.
#include "officecomp/automation/OleVariant.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "officecomp/base/SysUtils.h"

namespace officecomp {

constinit const OleVariant EmptyParam = OleVariant::Error(DISP_E_PARAMNOTFOUND);

bool IsEmptyParam(const OleVariant& v) noexcept {
  return v.VType() == VT_ERROR && v.AsError() == DISP_E_PARAMNOTFOUND;
}

// Reaches the representation for the coercions below.
class OleVariantAccess {
public:
  static const OleVariant& Raw(const OleVariant& v) { return v; }
  static std::uint64_t Bits(const OleVariant& v) { return v.FUI8; }
  // A variant of a type without a constructor of its own; `Member` is the union slot that holds it.
  template <auto Member, class T> static OleVariant Make(VARTYPE type, T value) noexcept {
    OleVariant v;
    v.FType = type;
    v.*Member = value;
    return v;
  }
  // VT_INT and VT_UINT share the 32-bit slot of VT_I4 and VT_UI4.
  static OleVariant Typed(VARTYPE type, std::uint32_t bits) noexcept {
    return Make<&OleVariant::FUI4>(type, bits);
  }
};

namespace {

// ---- Type names -------------------------------------------------------------------------------

const char* BaseTypeName(VARTYPE t) {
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

// Automation follows a VT_VARIANT reference one level: the variant it leads to may hold a value or a
// reference to one, never another variant reference (which may be the first one again).
bool IsNestedVariantRef(const OleVariant& v) noexcept {
  if (v.VType() != (VT_VARIANT | VT_BYREF)) return false;
  const auto* inner = static_cast<const OleVariant*>(v.RefPtr());
  return inner && inner->VType() == (VT_VARIANT | VT_BYREF);
}
constexpr const char* NestedReferenceMessage =
    "Invalid variant type (Variant reference to a Variant reference)";

// Types a variant (and an array element) can hold by value.
bool IsStorableElement(VARTYPE t) {
  return t > VT_NULL && BaseTypeName(t) != nullptr;
}

std::string CastMessage(VARTYPE from, const char* to) {
  return "Could not convert variant of type (" + VarTypeAsText(from) + ") into type (" + to + ")";
}

[[noreturn]] void RaiseConversion(HRESULT hr, VARTYPE from, const char* to) {
  if (hr == DISP_E_OVERFLOW)
    throw EVariantOverflowError("Overflow while converting variant of type (" + VarTypeAsText(from) +
                                ") into type (" + to + ")");
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  throw EVariantTypeCastError(CastMessage(from, to));
}

// ---- Numbers ----------------------------------------------------------------------------------

struct Number {
  enum Kind { Int, UInt, Real, Cy } K = Int;
  std::int64_t I = 0;  // Int, Cy (scaled)
  std::uint64_t U = 0; // UInt
  double D = 0;        // Real
};

// Half to even, as the automation coercions round.
double RoundEven(double d) {
  return std::nearbyint(d);
}

// Currency (scaled by 10,000) to an integer, half to even.
std::int64_t CyToInt(std::int64_t c) {
  std::int64_t q = c / 10000, r = c % 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  if (r < -5000 || (r == -5000 && (q & 1))) --q;
  return q;
}

bool ParseInteger(std::string_view s, std::int64_t& out) {
  // decimal only: '$' and "0x" prefixes are the framework's StrToInt, not a variant coercion
  std::string_view t = Trim(s);
  if (t.empty()) return false;
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  return TryStrToInt64(t, out);
}

HRESULT DefaultValue(IDispatch* disp, OleVariant& out);
HRESULT ToNumber(const OleVariant& v, Number& n, bool allowBoolText, int depth = 0);

HRESULT TextToNumber(const WideString& w, Number& n, bool allowBoolText) {
  std::string s = Utf16ToUtf8(w);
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
    n.I = -1;
  } else if (allowBoolText && SameText(Trim(s), "False")) {
    n.K = Number::Int;
    n.I = 0;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

HRESULT ToNumber(const OleVariant& v, Number& n, bool allowBoolText, int depth) {
  switch (v.VType()) {
  case VT_EMPTY:
    n.K = Number::Int;
    n.I = 0;
    return S_OK;
  case VT_I1:
    n.K = Number::Int;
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
    if (depth > 0 || !v.AsDispatch()) return DISP_E_TYPEMISMATCH;
    OleVariant value;
    HRESULT hr = DefaultValue(v.AsDispatch(), value);
    if (FAILED(hr)) return hr;
    return ToNumber(value.Deref(), n, allowBoolText, depth + 1);
  }
  default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT NumberToInteger(const Number& n, long double lo, long double hi, std::int64_t& out) {
  long double v = 0;
  switch (n.K) {
  case Number::Int: v = static_cast<long double>(n.I); break;
  case Number::UInt: v = static_cast<long double>(n.U); break;
  case Number::Cy: v = static_cast<long double>(CyToInt(n.I)); break;
  case Number::Real:
    if (std::isnan(n.D)) return DISP_E_OVERFLOW;
    v = static_cast<long double>(RoundEven(n.D));
    break;
  }
  if (v < lo || v > hi) return DISP_E_OVERFLOW;
  out = static_cast<std::int64_t>(v);
  return S_OK;
}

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
      out = vt == VT_I4
                ? OleVariant(static_cast<std::int32_t>(i))
                : OleVariantAccess::Typed(VT_INT, static_cast<std::uint32_t>(static_cast<std::int32_t>(i)));
    }
    return hr;
  case VT_I8:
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
    if (std::isnan(n.D) || v < 0 || v > 18446744073709551615.0L) return DISP_E_OVERFLOW;
    out = OleVariant::FromUInt64(static_cast<std::uint64_t>(v));
    return S_OK;
  }
  case VT_R4: {
    double d = NumberToDouble(n);
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
    out = OleVariant(static_cast<float>(d));
    return S_OK;
  }
  case VT_R8: out = OleVariant(NumberToDouble(n)); return S_OK;
  case VT_DATE: {
    double d = NumberToDouble(n);
    if (!(d > MinDateSerial - 1 && d < MaxDateSerial)) return DISP_E_OVERFLOW;
    out = OleVariant::FromDate(d);
    return S_OK;
  }
  case VT_CY: {
    constexpr long double lo = -922337203685477.5808L, hi = 922337203685477.5807L;
    switch (n.K) {
    case Number::Cy: out = OleVariant::FromCurrency({n.I}); return S_OK;
    case Number::Int:
      if (n.I < INT64_MIN / 10000 || n.I > INT64_MAX / 10000) return DISP_E_OVERFLOW;
      out = OleVariant::FromCurrency({n.I * 10000});
      return S_OK;
    case Number::UInt:
      if (n.U > static_cast<std::uint64_t>(INT64_MAX / 10000)) return DISP_E_OVERFLOW;
      out = OleVariant::FromCurrency({static_cast<std::int64_t>(n.U) * 10000});
      return S_OK;
    case Number::Real: {
      if (!std::isfinite(n.D) || n.D < lo || n.D > hi) return DISP_E_OVERFLOW;
      long double scaled = std::nearbyint(static_cast<long double>(n.D) * 10000.0L);
      if (scaled < -9223372036854775808.0L || scaled > 9223372036854775807.0L) return DISP_E_OVERFLOW;
      out = OleVariant::FromCurrency({static_cast<std::int64_t>(scaled)});
      return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
  }
  case VT_BOOL: {
    bool b = n.K == Number::Real ? n.D != 0 : n.K == Number::UInt ? n.U != 0 : n.I != 0;
    out = OleVariant(b);
    return S_OK;
  }
  default: return DISP_E_BADVARTYPE;
  }
}

std::string CurrencyText(std::int64_t c) {
  bool negative = c < 0;
  std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
  std::string s = std::to_string(m / 10000);
  std::uint64_t frac = m % 10000;
  if (frac) {
    std::string f = std::to_string(frac);
    f.insert(0, 4 - f.size(), '0');
    while (f.back() == '0')
      f.pop_back();
    s += '.' + f;
  }
  return negative ? "-" + s : s;
}

// The text of a dereferenced variant (UTF-8).
HRESULT ToText(const OleVariant& v, std::string& out, int depth = 0) {
  switch (v.VType()) {
  case VT_EMPTY: out.clear(); return S_OK;
  case VT_BSTR: out = Utf16ToUtf8(v.AsBstr()); return S_OK;
  case VT_BOOL: out = v.AsBool() ? "True" : "False"; return S_OK;
  case VT_R4: out = FloatToStrPrec(v.AsR4(), 7); return S_OK;
  case VT_R8: out = FloatToStr(v.AsR8()); return S_OK;
  case VT_CY: out = CurrencyText(v.AsCurrency().Value); return S_OK;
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
  DISPPARAMS none;
  EXCEPINFO info;
  std::uint32_t argErr = 0;
  HRESULT hr = disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, &info, &argErr);
  if (FAILED(hr)) return hr == DISP_E_EXCEPTION && info.scode ? info.scode : hr;
  if (out.BaseType() == VT_DISPATCH || out.BaseType() == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  return S_OK;
}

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
    if (IsNestedVariantRef(in)) return DISP_E_BADVARTYPE;
    held = in.Deref();
    s = &held;
  }
  const VARTYPE st = s->VType();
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
      out = OleVariant(static_cast<IUnknown*>(s->AsDispatch()));
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  case VT_BSTR: {
    std::string text;
    HRESULT hr = ToText(*s, text);
    if (FAILED(hr)) return hr;
    out = OleVariant(std::string_view(text));
    return S_OK;
  }
  default: break;
  }
  if (st == VT_NULL || st == VT_ERROR || st == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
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
  case VT_BOOL: return std::to_string(v.AsBool());
  case VT_BSTR: return Quote(Utf16ToUtf8(v.AsBstr()));
  case VT_DISPATCH: return v.AsDispatch() ? "(object)" : "(null)";
  case VT_UNKNOWN: return v.AsUnknown() ? "(object)" : "(null)";
  case VT_DATE: try { return DateTimeToStr(v.AsDate());
    } catch (const EConvertError&) {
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
  VARTYPE base = static_cast<VARTYPE>(vt & VT_TYPEMASK);
  const char* name = BaseTypeName(base);
  std::string s = name ? name : "Unknown type (" + std::to_string(base) + ")";
  if (vt & VT_ARRAY) s = "Array " + s;
  return s;
}

// ---- Construction and lifetime ----------------------------------------------------------------

namespace {

// Released texts are kept for the next string variants of the thread, with the room their string
// had, up to a few: making a short string variant then costs about what making the string does.
// Under AddressSanitizer every text is freed, so that a text used after its release still shows.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned KeptTexts = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr unsigned KeptTexts = 0;
#else
constexpr unsigned KeptTexts = 16;
#endif
#else
constexpr unsigned KeptTexts = 16;
#endif
constexpr std::size_t KeptLength = 64; // longer texts give their memory back

struct TTextPool {
  detail::TBstrBlock* Free[KeptTexts ? KeptTexts : 1];
  unsigned Count = 0;
  ~TTextPool();
};
// Set when the thread's pool is gone (its end, or the main thread's static destruction): texts
// released later are simply freed.
thread_local bool TextPoolGone = false;
thread_local TTextPool TextPool;
TTextPool::~TTextPool() {
  TextPoolGone = true;
  while (Count)
    delete Free[--Count];
}

template <class S> detail::TBstrBlock* NewText(S&& text) {
  if (KeptTexts && !TextPoolGone && TextPool.Count) {
    detail::TBstrBlock* b = TextPool.Free[--TextPool.Count];
    try {
      b->Text.assign(std::forward<S>(text));
    } catch (...) {
      delete b;
      throw;
    }
    b->Refs.store(1, std::memory_order_relaxed);
    return b;
  }
  return new detail::TBstrBlock{1, WideString(std::forward<S>(text))};
}

void ReleaseText(detail::TBstrBlock* b) noexcept {
  if (b->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (KeptTexts && !TextPoolGone && TextPool.Count < KeptTexts && b->Text.capacity() <= KeptLength) {
    b->Text.clear();
    TextPool.Free[TextPool.Count++] = b;
  } else {
    delete b;
  }
}

} // namespace

OleVariant::OleVariant(const char16_t* s) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(std::u16string_view(s ? s : u""));
}
OleVariant::OleVariant(std::u16string_view s) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(s);
}
OleVariant::OleVariant(const WideString& s) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(s);
}
OleVariant::OleVariant(WideString&& s) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(std::move(s));
}
OleVariant::OleVariant(const char* utf8) : OleVariant(std::string_view(utf8 ? utf8 : "")) {}
OleVariant::OleVariant(std::string_view utf8) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(Utf8ToUtf16(utf8));
}
OleVariant::OleVariant(IDispatch* p) noexcept : FType(VT_DISPATCH), FI8(0) {
  FDispatch = p;
  if (p) p->AddRef();
}
OleVariant::OleVariant(IUnknown* p) noexcept : FType(VT_UNKNOWN), FI8(0) {
  FUnknown = p;
  if (p) p->AddRef();
}
OleVariant::OleVariant(const SafeArray& a) : FType(static_cast<VARTYPE>(VT_ARRAY | a.ElementType())), FI8(0) {
  FArray = new SafeArray(a);
}
OleVariant::OleVariant(SafeArray&& a) : FType(static_cast<VARTYPE>(VT_ARRAY | a.ElementType())), FI8(0) {
  FArray = new SafeArray(std::move(a));
}

void OleVariant::CopyOwned(const OleVariant& o) {
  // the bits are o's; on failure (no memory) *this must not own o's block
  if (FType == VT_BSTR) {
    FBstr->Refs.fetch_add(1, std::memory_order_relaxed); // the text is shared, never changed
  } else if (FType == VT_DISPATCH || FType == VT_UNKNOWN) {
    if (FUnknown) FUnknown->AddRef();
  } else {
    const VARTYPE t = FType;
    FType = VT_EMPTY;
    FArray = new SafeArray(*o.FArray);
    FType = t;
  }
}

OleVariant& OleVariant::operator=(const OleVariant& o) {
  if (this != &o) {
    OleVariant copy(o);
    *this = std::move(copy);
  }
  return *this;
}

OleVariant& OleVariant::operator=(OleVariant&& o) noexcept {
  if (this != &o) {
    Clear();
    FType = std::exchange(o.FType, static_cast<VARTYPE>(VT_EMPTY));
    FUI8 = std::exchange(o.FUI8, 0);
  }
  return *this;
}

void OleVariant::ReleaseSlow() noexcept {
  const VARTYPE t = FType;
  FType = VT_EMPTY;
  if (t == VT_BSTR) {
    ReleaseText(FBstr);
  } else if (t == VT_DISPATCH || t == VT_UNKNOWN) {
    if (IUnknown* p = FUnknown) {
      FUnknown = nullptr;
      p->Release();
    }
  } else if ((t & (VT_ARRAY | VT_BYREF)) == VT_ARRAY) {
    delete FArray;
  }
  FUI8 = 0;
}

void OleVariant::Clear() noexcept {
  if (OwnsSomething()) ReleaseSlow();
  FType = VT_EMPTY;
  FUI8 = 0;
}

OleVariant OleVariant::Null() noexcept {
  return OleVariantAccess::Make<&OleVariant::FI8>(VT_NULL, std::int64_t{0});
}
OleVariant OleVariant::FromBool(WordBool w) noexcept {
  return OleVariantAccess::Make<&OleVariant::FBool>(VT_BOOL, w);
}
OleVariant OleVariant::FromCurrency(Currency c) noexcept {
  return OleVariantAccess::Make<&OleVariant::FI8>(VT_CY, c.Value);
}
OleVariant OleVariant::FromDate(double serial) noexcept {
  return OleVariantAccess::Make<&OleVariant::FR8>(VT_DATE, serial);
}
OleVariant OleVariant::FromUInt32(std::uint32_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FUI4>(VT_UI4, x);
}
OleVariant OleVariant::FromUInt8(std::uint8_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FUI1>(VT_UI1, x);
}
OleVariant OleVariant::FromInt8(std::int8_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FI1>(VT_I1, x);
}
OleVariant OleVariant::FromUInt16(std::uint16_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FUI2>(VT_UI2, x);
}
OleVariant OleVariant::FromUInt64(std::uint64_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FUI8>(VT_UI8, x);
}
OleVariant OleVariant::ByRef(VARTYPE type, void* ref) noexcept {
  return OleVariantAccess::Make<&OleVariant::FRef>(static_cast<VARTYPE>(type | VT_BYREF), ref);
}

// ---- Raw access -------------------------------------------------------------------------------

namespace {
[[noreturn]] void WrongType(VARTYPE have, const char* want) {
  throw EVariantTypeCastError(CastMessage(have, want));
}
} // namespace

std::int16_t OleVariant::AsI2() const {
  if (FType != VT_I2) WrongType(FType, "Smallint");
  return FI2;
}
std::int32_t OleVariant::AsI4() const {
  if (FType != VT_I4 && FType != VT_INT) WrongType(FType, "Integer");
  return FI4;
}
std::int64_t OleVariant::AsI8() const {
  if (FType != VT_I8) WrongType(FType, "Int64");
  return FI8;
}
float OleVariant::AsR4() const {
  if (FType != VT_R4) WrongType(FType, "Single");
  return FR4;
}
double OleVariant::AsR8() const {
  if (FType != VT_R8) WrongType(FType, "Double");
  return FR8;
}
double OleVariant::AsDate() const {
  if (FType != VT_DATE) WrongType(FType, "Date");
  return FR8;
}
Currency OleVariant::AsCurrency() const {
  if (FType != VT_CY) WrongType(FType, "Currency");
  return Currency{FI8};
}
WordBool OleVariant::AsBool() const {
  if (FType != VT_BOOL) WrongType(FType, "Boolean");
  return FBool;
}
HRESULT OleVariant::AsError() const {
  if (FType != VT_ERROR) WrongType(FType, "Error");
  return FError;
}
const WideString& OleVariant::AsBstr() const {
  if (FType != VT_BSTR) WrongType(FType, "OleStr");
  return FBstr->Text;
}
IDispatch* OleVariant::AsDispatch() const {
  if (FType != VT_DISPATCH) WrongType(FType, "Dispatch");
  return FDispatch;
}
IUnknown* OleVariant::AsUnknown() const {
  if (FType != VT_UNKNOWN && FType != VT_DISPATCH) WrongType(FType, "Unknown");
  return FUnknown;
}
const SafeArray& OleVariant::AsArray() const {
  if ((FType & (VT_ARRAY | VT_BYREF)) != VT_ARRAY) WrongType(FType, "Array");
  return *FArray;
}
SafeArray& OleVariant::AsArray() {
  if ((FType & (VT_ARRAY | VT_BYREF)) != VT_ARRAY) WrongType(FType, "Array");
  return *FArray;
}
void* OleVariant::RefPtr() const {
  if (!IsByRef()) WrongType(FType, "ByRef");
  return FRef;
}

OleVariant OleVariant::Deref() const {
  if (!IsByRef()) return *this;
  const VARTYPE base = static_cast<VARTYPE>(FType & ~VT_BYREF);
  void* p = FRef;
  if (!p) throw EVariantTypeCastError("Variant reference is null");
  if (base & VT_ARRAY) return OleVariant(*static_cast<const SafeArray*>(p));
  switch (base) {
  case VT_I2: return OleVariant(*static_cast<const std::int16_t*>(p));
  case VT_I4: return OleVariant(*static_cast<const std::int32_t*>(p));
  case VT_INT: return OleVariantAccess::Typed(VT_INT, *static_cast<const std::uint32_t*>(p));
  case VT_R4: return OleVariant(*static_cast<const float*>(p));
  case VT_R8: return OleVariant(*static_cast<const double*>(p));
  case VT_DATE: return FromDate(*static_cast<const double*>(p));
  case VT_CY: return FromCurrency(*static_cast<const Currency*>(p));
  case VT_BSTR: return OleVariant(*static_cast<const WideString*>(p));
  case VT_DISPATCH: return OleVariant(*static_cast<IDispatch* const*>(p));
  case VT_ERROR: return Error(*static_cast<const HRESULT*>(p));
  case VT_BOOL: return FromBool(*static_cast<const WordBool*>(p));
  case VT_VARIANT: {
    const OleVariant& inner = *static_cast<const OleVariant*>(p);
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
  default: throw EVariantTypeCastError("Invalid variant type (" + std::to_string(base) + ")");
  }
}

// ---- Coercions --------------------------------------------------------------------------------

HRESULT VariantChangeType(OleVariant& dest, const OleVariant& src, VARTYPE vt) noexcept {
  try {
    OleVariant result;
    HRESULT hr = Convert(src, vt, result);
    if (SUCCEEDED(hr)) dest = std::move(result);
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return DISP_E_TYPEMISMATCH;
  }
}

namespace {
OleVariant Coerce(const OleVariant& v, VARTYPE vt, const char* targetName) {
  OleVariant r;
  HRESULT hr = VariantChangeType(r, v, vt);
  if (FAILED(hr)) {
    VARTYPE from = v.VType();
    if (v.IsByRef()) {
      from = static_cast<VARTYPE>(from & ~VT_BYREF);
      if (v.RefPtr() && !IsNestedVariantRef(v)) try {
          from = v.Deref().VType();
        } catch (const EVariantError&) {
        }
    }
    RaiseConversion(hr, from, targetName);
  }
  return r;
}
} // namespace

std::int32_t OleVariant::ToInt32() const {
  if (FType == VT_I4) return FI4;
  return Coerce(*this, VT_I4, "Integer").FI4;
}
std::int16_t OleVariant::ToInt16() const {
  if (FType == VT_I2) return FI2;
  return Coerce(*this, VT_I2, "Smallint").FI2;
}
std::int64_t OleVariant::ToInt64() const {
  if (FType == VT_I8) return FI8;
  return Coerce(*this, VT_I8, "Int64").FI8;
}
std::uint32_t OleVariant::ToUInt32() const {
  if (FType == VT_UI4) return FUI4;
  return Coerce(*this, VT_UI4, "LongWord").FUI4;
}
float OleVariant::ToSingle() const {
  if (FType == VT_R4) return FR4;
  return Coerce(*this, VT_R4, "Single").FR4;
}
double OleVariant::ToDouble() const {
  if (FType == VT_R8) return FR8;
  return Coerce(*this, VT_R8, "Double").FR8;
}
double OleVariant::ToDate() const {
  if (FType == VT_DATE) return FR8;
  return Coerce(*this, VT_DATE, "Date").FR8;
}
Currency OleVariant::ToCurrency() const {
  if (FType == VT_CY) return Currency{FI8};
  return Currency{Coerce(*this, VT_CY, "Currency").FI8};
}
bool OleVariant::ToBool() const {
  if (FType == VT_BOOL) return FBool != 0;
  return Coerce(*this, VT_BOOL, "Boolean").FBool != 0;
}
WideString OleVariant::ToWideString() const {
  if (FType == VT_BSTR) return FBstr->Text;
  OleVariant r = Coerce(*this, VT_BSTR, "OleStr");
  if (r.FBstr->Refs.load(std::memory_order_acquire) == 1) return std::move(r.FBstr->Text); // ours alone
  return r.FBstr->Text;
}
std::string OleVariant::ToString() const {
  if (FType == VT_BSTR) return Utf16ToUtf8(FBstr->Text);
  return Utf16ToUtf8(Coerce(*this, VT_BSTR, "String").FBstr->Text);
}
ComPtr<IDispatch> OleVariant::ToDispatch() const {
  if (FType == VT_DISPATCH) return ComPtr<IDispatch>(FDispatch);
  return ComPtr<IDispatch>(Coerce(*this, VT_DISPATCH, "Dispatch").FDispatch);
}
ComPtr<IUnknown> OleVariant::ToUnknown() const {
  if (FType == VT_UNKNOWN || FType == VT_DISPATCH) return ComPtr<IUnknown>(FUnknown);
  return ComPtr<IUnknown>(Coerce(*this, VT_UNKNOWN, "Unknown").FUnknown);
}

// ---- Comparison and text ----------------------------------------------------------------------

bool operator==(const OleVariant& a, const OleVariant& b) {
  if (a.FType != b.FType) return false;
  if (a.IsByRef()) return a.FRef == b.FRef;
  if (a.IsArray()) return *a.FArray == *b.FArray;
  switch (a.FType) {
  case VT_EMPTY:
  case VT_NULL: return true;
  case VT_BSTR: return a.FBstr == b.FBstr || a.FBstr->Text == b.FBstr->Text;
  case VT_R4: return a.FR4 == b.FR4;
  case VT_R8:
  case VT_DATE: return a.FR8 == b.FR8;
  case VT_I1:
  case VT_UI1: return a.FUI1 == b.FUI1;
  case VT_I2:
  case VT_UI2:
  case VT_BOOL: return a.FUI2 == b.FUI2;
  case VT_I4:
  case VT_UI4:
  case VT_INT:
  case VT_UINT:
  case VT_ERROR: return a.FUI4 == b.FUI4;
  default: return a.FUI8 == b.FUI8; // 64-bit values, currency, interfaces by address
  }
}

std::string OleVariant::DebugString() const {
  std::string name;
  const VARTYPE base = BaseType();
  const char* code = VtCodeName(base);
  name = code ? code : "VT_" + std::to_string(base);
  if (IsArray()) name = "VT_ARRAY|" + name;
  if (IsByRef()) name += "|VT_BYREF";
  if (IsByRef()) {
    if (!FRef) return name + ":(null)";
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
    const SafeArray& a = *FArray;
    std::string s = name + "[";
    for (std::size_t i = 0; i < a.Bounds().size(); ++i) {
      const SafeArrayBound& b = a.Bounds()[i];
      if (i) s += ',';
      s += std::to_string(b.LowerBound) + ".." +
           std::to_string(static_cast<std::int64_t>(b.LowerBound) + static_cast<std::int64_t>(b.Count) - 1);
    }
    s += "]:{";
    for (std::size_t i = 0; i < a.Elements().size(); ++i) {
      if (i) s += ',';
      s += a.Elements()[i].DebugString();
    }
    return s + "}";
  }
  if (FType == VT_EMPTY || FType == VT_NULL) return name;
  return name + ":" + ValueText(*this);
}

// ---- SafeArray --------------------------------------------------------------------------------

SafeArray::SafeArray(VARTYPE elementType, std::span<const SafeArrayBound> bounds)
    : FElementType(elementType), FBounds(bounds.begin(), bounds.end()) {
  if (bounds.empty() || !IsStorableElement(elementType)) throw EVariantError("Invalid safe array");
  std::size_t count = 1;
  for (const SafeArrayBound& b : bounds) {
    if (b.Count != 0 && count > std::numeric_limits<std::size_t>::max() / b.Count)
      throw EVariantError("Invalid safe array");
    count *= b.Count;
  }
  OleVariant init;
  if (elementType != VT_VARIANT) VariantChangeType(init, OleVariant(), elementType);
  if (elementType == VT_ERROR) init = OleVariant::Error(S_OK);
  FData.assign(count, init);
}

std::int32_t SafeArray::LowerBound(std::uint32_t dim) const {
  if (dim < 1 || dim > FBounds.size())
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
  return FBounds[dim - 1].LowerBound;
}

std::int32_t SafeArray::UpperBound(std::uint32_t dim) const {
  if (dim < 1 || dim > FBounds.size())
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
  const SafeArrayBound& b = FBounds[dim - 1];
  return static_cast<std::int32_t>(static_cast<std::int64_t>(b.LowerBound) +
                                   static_cast<std::int64_t>(b.Count) - 1);
}

std::size_t SafeArray::Offset(std::span<const std::int32_t> indices) const {
  if (indices.size() != FBounds.size())
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
  std::size_t offset = 0, stride = 1;
  for (std::size_t d = 0; d < FBounds.size(); ++d) {
    const std::int64_t rel = static_cast<std::int64_t>(indices[d]) - FBounds[d].LowerBound;
    if (rel < 0 || rel >= static_cast<std::int64_t>(FBounds[d].Count))
      throw EVariantBadIndexError("Variant or safe array index out of bounds");
    offset += static_cast<std::size_t>(rel) * stride;
    stride *= FBounds[d].Count;
  }
  return offset;
}

const OleVariant& SafeArray::Get(std::span<const std::int32_t> indices) const {
  return FData[Offset(indices)];
}

void SafeArray::Put(std::span<const std::int32_t> indices, const OleVariant& value) {
  OleVariant& slot = FData[Offset(indices)];
  if (FElementType == VT_VARIANT) {
    slot = value;
    return;
  }
  slot = Coerce(value, FElementType, BaseTypeName(FElementType));
}

SafeArray VarArrayOf(std::initializer_list<OleVariant> values) {
  SafeArray a(VT_VARIANT, {SafeArrayBound{0, static_cast<std::uint32_t>(values.size())}});
  std::int32_t i = 0;
  for (const OleVariant& v : values)
    a.Put({i++}, v);
  return a;
}

} // namespace officecomp
