// The automation variant: a tagged value (empty, null, integers, Single, Double, currency, date,
// boolean, string, dispatch and unknown interfaces, error codes, safe arrays, by-reference values),
// its standard coercions, EmptyParam and the dispatch argument block (DISPPARAMS, EXCEPINFO).
//
// Failures: the To...() coercions raise EVariantTypeCastError ("Could not convert variant of type
// (Null) into type (Integer)") or EVariantOverflowError ("Overflow while converting variant of type
// (Double) into type (Smallint)"); the raw As...() accessors raise EVariantTypeCastError when the
// variant does not hold that type; VariantChangeType reports the same failures as result codes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/base/Exception.h"

namespace officecomp {

#if OFFICECOMP_AUTOMATION_WINDOWS
// The type codes (VT_EMPTY ... VT_BYREF, VT_TYPEMASK) are the system's enumerators, with the same
// values as on the portable runtime.
using ::VARENUM;
#else
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0xFFF,
};
#endif

// ---- Errors -----------------------------------------------------------------------------------

class EVariantError : public Exception {
public:
  using Exception::Exception;
};
// "Could not convert variant of type (<from>) into type (<to>)"
class EVariantTypeCastError : public EVariantError {
public:
  using EVariantError::EVariantError;
};
// "Overflow while converting variant of type (<from>) into type (<to>)"
class EVariantOverflowError : public EVariantError {
public:
  using EVariantError::EVariantError;
};
// "Variant or safe array index out of bounds"
class EVariantBadIndexError : public EVariantError {
public:
  using EVariantError::EVariantError;
};

// The framework's name of a variant type as used in conversion messages: "Empty", "Null", "Smallint",
// "Integer", "Single", "Double", "Currency", "Date", "OleStr", "Dispatch", "Error", "Boolean",
// "Variant", "Unknown", "ShortInt", "Byte", "Word", "LongWord", "Int64", "UInt64"; arrays are
// "Array <element>", unknown codes "Unknown type (<n>)".
std::string VarTypeAsText(VARTYPE vt);

// ---- Currency ---------------------------------------------------------------------------------

// A fixed-point amount scaled by 10,000 (Value 15000 is 1.5).
struct Currency {
  std::int64_t Value = 0;
  double ToDouble() const noexcept { return static_cast<double>(Value) / 10000.0; }
  friend constexpr bool operator==(Currency, Currency) = default;
};

class SafeArray;

#if !OFFICECOMP_AUTOMATION_WINDOWS
namespace detail {
// The text of string variants: made once, shared by every copy of the variant (a copy takes a
// reference), never changed, freed with the last reference.
struct TBstrBlock {
  std::atomic<std::uint32_t> Refs;
  WideString Text;
};
} // namespace detail
#endif

// ---- By-reference strings ---------------------------------------------------------------------

// The storage a VT_BSTR by-reference value points to: one string in the runtime's own form (the
// system's BSTR on Windows), owned by the slot. Pass its address to OleVariant::ByRef(VT_BSTR, &slot);
// the callee reads and replaces the text through the reference.
class TByRefString {
public:
  TByRefString() noexcept = default;
  explicit TByRefString(std::u16string_view text) { Assign(text); }
  TByRefString(const TByRefString&) = delete;
  TByRefString& operator=(const TByRefString&) = delete;
  ~TByRefString();

  std::u16string_view View() const noexcept;
  void Assign(std::u16string_view text);

private:
#if OFFICECOMP_AUTOMATION_WINDOWS
  BSTR FText = nullptr;
#else
  WideString FText;
#endif
};

// ---- OleVariant -------------------------------------------------------------------------------

// Value semantics: a copy is a value of its own (arrays duplicated, interfaces AddRef'd, strings
// copied or shared), a move leaves the source empty, destruction releases. Scalars, interfaces and
// by-reference values live inline (no heap); strings and arrays own one heap block.
//
// On the portable runtime a variant is 16 bytes and a string's immutable text is shared by its copies.
// On Windows an OleVariant is the system's VARIANT (it derives it, with nothing added): an OleVariant*
// is a VARIANT* for the system's calls, strings are BSTRs, arrays SAFEARRAYs, and copies and clearing
// are the system's VariantCopy and VariantClear.
//
// By-reference values (ByRef) point into the caller's storage and own nothing. The pointee type for
// each base type: VT_I2 int16_t, VT_I4/VT_INT int32_t, VT_R4 float, VT_R8/VT_DATE double, VT_CY Currency,
// VT_BSTR TByRefString, VT_DISPATCH IDispatch*, VT_ERROR HRESULT, VT_BOOL WordBool, VT_VARIANT OleVariant,
// VT_UNKNOWN IUnknown*, VT_I1 int8_t, VT_UI1 uint8_t, VT_UI2 uint16_t, VT_UI4/VT_UINT uint32_t, VT_I8
// int64_t, VT_UI8 uint64_t; VT_ARRAY|x points to a SafeArray. Coercions read through the reference.
#if OFFICECOMP_AUTOMATION_WINDOWS
class OleVariant : public ::VARIANT {
public:
  constexpr OleVariant() noexcept : VARIANT{} {}
  OleVariant(std::int16_t v) noexcept : VARIANT{} {
    vt = VT_I2;
    iVal = v;
  }
  OleVariant(std::int32_t v) noexcept : VARIANT{} {
    vt = VT_I4;
    lVal = v;
  }
  OleVariant(std::int64_t v) noexcept : VARIANT{} {
    vt = VT_I8;
    llVal = v;
  }
  OleVariant(float v) noexcept : VARIANT{} {
    vt = VT_R4;
    fltVal = v;
  }
  OleVariant(double v) noexcept : VARIANT{} {
    vt = VT_R8;
    dblVal = v;
  }
  OleVariant(bool v) noexcept : VARIANT{} {
    vt = VT_BOOL;
    boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  }
  OleVariant(WordBool v) noexcept : VARIANT{} { // VT_BOOL holding v as it is
    vt = VT_BOOL;
    boolVal = v;
  }
#else
class OleVariant {
public:
  constexpr OleVariant() noexcept : FType(VT_EMPTY), FI8(0) {}
  OleVariant(std::int16_t v) noexcept : FType(VT_I2), FI8(0) { FI2 = v; }
  OleVariant(std::int32_t v) noexcept : FType(VT_I4), FI8(0) { FI4 = v; }
  OleVariant(std::int64_t v) noexcept : FType(VT_I8), FI8(v) {}
  OleVariant(float v) noexcept : FType(VT_R4), FI8(0) { FR4 = v; }
  OleVariant(double v) noexcept : FType(VT_R8), FR8(v) {}
  OleVariant(bool v) noexcept : FType(VT_BOOL), FI8(0) { FBool = v ? WordTrue : WordFalse; }
  OleVariant(WordBool v) noexcept : FType(VT_BOOL), FI8(0) { FBool = v; } // VT_BOOL holding v as it is
#endif
  OleVariant(const char16_t* s);     // VT_BSTR; null gives the empty string
  OleVariant(std::u16string_view s); // VT_BSTR
  OleVariant(const WideString& s);   // VT_BSTR
  OleVariant(WideString&& s);        // VT_BSTR
  OleVariant(const char* utf8);      // VT_BSTR from UTF-8; null gives the empty string
  OleVariant(std::string_view utf8); // VT_BSTR from UTF-8
  OleVariant(const std::string& utf8) : OleVariant(std::string_view(utf8)) {}
  OleVariant(IDispatch* p) noexcept; // VT_DISPATCH, AddRef (null allowed)
  OleVariant(IUnknown* p) noexcept;  // VT_UNKNOWN, AddRef (null allowed)
  template <class I>
  requires std::is_base_of_v<IUnknown, I> OleVariant(const ComPtr<I>& p)
  noexcept : OleVariant(ToInterfaceArg(p.Get())) {}
  OleVariant(const SafeArray& a); // VT_ARRAY | element type, a copy
  OleVariant(SafeArray&& a);      // VT_ARRAY | element type

#if OFFICECOMP_AUTOMATION_WINDOWS
  OleVariant(const OleVariant& o);
  OleVariant(OleVariant&& o) noexcept : VARIANT(o) {
    o.vt = VT_EMPTY;
    o.llVal = 0;
  }
#else
  OleVariant(const OleVariant& o) : FType(o.FType), FUI8(o.FUI8) {
    if (FType == VT_BSTR)
      FBstr->Refs.fetch_add(1, std::memory_order_relaxed);
    else if (OwnsSomething())
      CopyOwned(o);
  }
  OleVariant(OleVariant&& o) noexcept : FType(o.FType), FI8(o.FI8) {
    o.FType = VT_EMPTY;
    o.FI8 = 0;
  }
#endif
  OleVariant& operator=(const OleVariant& o);
  OleVariant& operator=(OleVariant&& o) noexcept;
  constexpr ~OleVariant() {
    if (OwnsSomething()) ReleaseSlow();
  }

  // ---- Named makers ----
  static OleVariant Null() noexcept;
  static constexpr OleVariant Error(HRESULT code) noexcept {
    return OleVariant(VT_ERROR, code);
  }
  static OleVariant FromBool(WordBool w) noexcept;        // VT_BOOL holding w as it is
  static OleVariant FromCurrency(Currency c) noexcept;    // VT_CY
  static OleVariant FromDate(double serial) noexcept;     // VT_DATE, days since 1899-12-30
  static OleVariant FromUInt32(std::uint32_t v) noexcept; // VT_UI4
  static OleVariant FromUInt8(std::uint8_t v) noexcept;   // VT_UI1
  static OleVariant FromInt8(std::int8_t v) noexcept;     // VT_I1
  static OleVariant FromUInt16(std::uint16_t v) noexcept; // VT_UI2
  static OleVariant FromUInt64(std::uint64_t v) noexcept; // VT_UI8
  // A by-reference value: `type` is the base type (VT_BYREF is added), `ref` the caller's storage.
  static OleVariant ByRef(VARTYPE type, void* ref) noexcept;

  // ---- Queries ----
#if OFFICECOMP_AUTOMATION_WINDOWS
  constexpr VARTYPE VType() const noexcept {
    return vt;
  }
#else
  constexpr VARTYPE VType() const noexcept {
    return FType;
  }
#endif
  // The base type without VT_BYREF and VT_ARRAY.
  VARTYPE BaseType() const noexcept {
    return static_cast<VARTYPE>(VType() & VT_TYPEMASK);
  }
  bool IsEmpty() const noexcept {
    return VType() == VT_EMPTY;
  }
  bool IsNull() const noexcept {
    return VType() == VT_NULL;
  }
  bool IsByRef() const noexcept {
    return (VType() & VT_BYREF) != 0;
  }
  bool IsArray() const noexcept {
    return (VType() & VT_ARRAY) != 0;
  }

  // ---- Raw accessors (no coercion, no dereference; wrong type raises EVariantTypeCastError) ----
  std::int16_t AsI2() const;
  std::int32_t AsI4() const; // VT_I4 and VT_INT
  std::int64_t AsI8() const;
  float AsR4() const;
  double AsR8() const;
  double AsDate() const;
  Currency AsCurrency() const;
  WordBool AsBool() const;
  HRESULT AsError() const;
  // The text of a string variant, valid while the variant holds it unchanged.
  std::u16string_view AsBstr() const;
  IDispatch* AsDispatch() const; // no AddRef
  IUnknown* AsUnknown() const;   // no AddRef
  const SafeArray& AsArray() const;
  SafeArray& AsArray();
  void* RefPtr() const; // the caller's storage of a by-reference value

  // A copy with any by-reference value resolved to the value it points to. A VT_VARIANT reference is
  // followed one level (the variant it leads to may itself refer to a value); one that leads to
  // another VT_VARIANT reference raises EVariantTypeCastError, as does a null reference. The
  // coercions report such a chain as DISP_E_BADVARTYPE.
  OleVariant Deref() const;

  // ---- Coercions (standard automation rules, by-reference values read through) ----
  // Numbers: empty gives 0, booleans -1/0, strings parse as numbers ('.' separator, surrounding
  // blanks allowed), reals round half to even, out of range raises EVariantOverflowError; a dispatch
  // interface gives its default member (DISPID_VALUE read) converted in turn.
  // Booleans: any non-zero number is true; strings "True"/"False" (any case) or numbers.
  // Strings: integers in decimal, reals as FloatToStr (Single with 7 significant digits), currency
  // exactly, dates as DateTimeToStr, booleans "True"/"False", empty "".
  // Null, errors, arrays and interfaces without a default member raise EVariantTypeCastError.
  // A variant of the asked type itself is read inline; every other goes through the coercion.
#if OFFICECOMP_AUTOMATION_WINDOWS
  std::int32_t ToInt32() const {
    return vt == VT_I4 ? lVal : CoercedInt32();
  }
  float ToSingle() const {
    return vt == VT_R4 ? fltVal : CoercedSingle();
  }
  double ToDouble() const {
    return vt == VT_R8 ? dblVal : CoercedDouble();
  }
  bool ToBool() const {
    return vt == VT_BOOL ? boolVal != 0 : CoercedBool();
  }
#else
  std::int32_t ToInt32() const {
    return FType == VT_I4 ? FI4 : CoercedInt32();
  }
  float ToSingle() const {
    return FType == VT_R4 ? FR4 : CoercedSingle();
  }
  double ToDouble() const {
    return FType == VT_R8 ? FR8 : CoercedDouble();
  }
  bool ToBool() const {
    return FType == VT_BOOL ? FBool != 0 : CoercedBool();
  }
#endif
  std::int16_t ToInt16() const;
  std::int64_t ToInt64() const;
  std::uint32_t ToUInt32() const;
  double ToDate() const;
  Currency ToCurrency() const;
  WordBool ToWordBool() const {
    return ToBool() ? WordTrue : WordFalse;
  }
  WideString ToWideString() const&;
  // The same from a variant that is going: its text is moved out when the variant alone holds it.
  WideString ToWideString() &&;
  std::string ToString() const; // UTF-8
  // Empty gives null; dispatch as is; unknown through QueryInterface (not answering raises).
  ComPtr<IDispatch> ToDispatch() const;
  // Empty gives null; dispatch and unknown as they are.
  ComPtr<IUnknown> ToUnknown() const;

  void Clear() noexcept;

  // Same type and same value: strings and arrays by content, interfaces and references by address.
  friend bool operator==(const OleVariant& a, const OleVariant& b);

  // A readable, deterministic form for journals and test output: "VT_EMPTY", "VT_NULL", "VT_I4:42",
  // "VT_R8:1.5", "VT_BSTR:\"x\"", "VT_BOOL:-1", "VT_ERROR:0x80020004", "VT_DISPATCH:(object)" or
  // "VT_DISPATCH:(null)", "VT_DATE:2024-01-05 12:00:00", "VT_BOOL|VT_BYREF:-1" (the value referred
  // to), "VT_ARRAY|VT_VARIANT[1..2,0..1]:{VT_I4:1,VT_EMPTY,...}" (elements in storage order).
  std::string DebugString() const;

private:
#if OFFICECOMP_AUTOMATION_WINDOWS
  constexpr OleVariant(VARTYPE type, HRESULT code) noexcept : VARIANT{} {
    vt = type;
    scode = code;
  }
#else
  constexpr OleVariant(VARTYPE vt, HRESULT code) noexcept : FType(vt), FI8(0) {
    FError = code;
  }
#endif
  static IUnknown* ToInterfaceArg(IUnknown* p) noexcept {
    return p;
  }
  static IDispatch* ToInterfaceArg(IDispatch* p) noexcept {
    return p;
  }
  // Strings, interfaces and arrays own something; scalars and by-reference values do not.
  constexpr bool OwnsSomething() const noexcept {
    const VARTYPE t = VType();
    return (t < 16 && ((1u << t) & ((1u << VT_BSTR) | (1u << VT_DISPATCH) | (1u << VT_UNKNOWN)))) ||
           (t & (VT_ARRAY | VT_BYREF)) == VT_ARRAY;
  }
  void ReleaseSlow() noexcept;
  // The coercions of ToInt32, ToSingle, ToDouble and ToBool from any other type.
  std::int32_t CoercedInt32() const;
  float CoercedSingle() const;
  double CoercedDouble() const;
  bool CoercedBool() const;
  friend class OleVariantAccess;

#if !OFFICECOMP_AUTOMATION_WINDOWS
  // Completes a copy whose bits were taken from o: duplicates the string or array, AddRefs interfaces.
  void CopyOwned(const OleVariant& o);

  VARTYPE FType;
  union {
    std::int64_t FI8;
    std::uint64_t FUI8;
    std::int32_t FI4;
    std::uint32_t FUI4;
    std::int16_t FI2;
    std::uint16_t FUI2;
    std::int8_t FI1;
    std::uint8_t FUI1;
    float FR4;
    double FR8; // also VT_DATE
    WordBool FBool;
    HRESULT FError;
    detail::TBstrBlock* FBstr;
    IDispatch* FDispatch;
    IUnknown* FUnknown;
    SafeArray* FArray;
    void* FRef;
  };
#endif
};

#if OFFICECOMP_AUTOMATION_WINDOWS
// An OleVariant is a VARIANT with nothing added, so arrays of either are the same memory.
static_assert(std::is_standard_layout_v<OleVariant> && sizeof(OleVariant) == sizeof(::VARIANT) &&
              alignof(OleVariant) == alignof(::VARIANT));
static_assert(offsetof(::VARIANT, vt) == 0 && offsetof(::VARIANT, llVal) == 8 && sizeof(::VARIANT) == 24);
using ::VARIANT;
using ::VARIANTARG;
#else
using VARIANTARG = OleVariant;
using VARIANT = OleVariant;
#endif

// The variant a VARIANT* of an Invoke (its result, an argument) is.
inline OleVariant* AsOleVariant(VARIANT* v) noexcept {
  return static_cast<OleVariant*>(v);
}
inline const OleVariant* AsOleVariant(const VARIANT* v) noexcept {
  return static_cast<const OleVariant*>(v);
}

// The "optional argument not given" value: VT_ERROR holding DISP_E_PARAMNOTFOUND.
extern const OleVariant EmptyParam;
bool IsEmptyParam(const OleVariant& v) noexcept;

// Converts src to type vt (a base type, or VT_ARRAY|x for an identical array type) into dest; dest
// may be src. Returns S_OK, DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, DISP_E_BADVARTYPE (a type code this
// runtime does not know) or the failure of a default-member read; dest is unchanged on failure.
// Never raises.
HRESULT VariantChangeType(OleVariant& dest, const OleVariant& src, VARTYPE vt) noexcept;

// ---- SafeArray --------------------------------------------------------------------------------

struct SafeArrayBound {
  std::int32_t LowerBound = 0;
  std::uint32_t Count = 0;
  friend constexpr bool operator==(const SafeArrayBound&, const SafeArrayBound&) = default;
};

// A 1..n-dimensional array with a lower bound per dimension; storage order has the first index
// varying fastest. On the portable runtime the elements are held as variants of the element type
// (VT_VARIANT arrays hold any variant); on Windows a SafeArray is the system's SAFEARRAY (it holds
// nothing but the pointer, so the slot of an array variant is a SafeArray), its elements stored as the
// system stores them. Index failures raise EVariantBadIndexError; a value that does not convert to the
// element type raises as the variant coercions do.
class SafeArray {
public:
  // Raises EVariantError "Invalid safe array" for no dimensions or an element type that is not a
  // storable base type (VT_EMPTY, VT_NULL, VT_ARRAY, VT_BYREF).
  SafeArray(VARTYPE elementType, std::span<const SafeArrayBound> bounds);
  SafeArray(VARTYPE elementType, std::initializer_list<SafeArrayBound> bounds)
      : SafeArray(elementType, std::span<const SafeArrayBound>(bounds.begin(), bounds.size())) {}
#if OFFICECOMP_AUTOMATION_WINDOWS
  SafeArray(const SafeArray& o);
  SafeArray(SafeArray&& o) noexcept : FArray(std::exchange(o.FArray, nullptr)) {}
  SafeArray& operator=(const SafeArray& o);
  SafeArray& operator=(SafeArray&& o) noexcept;
  ~SafeArray();
#endif

  VARTYPE ElementType() const noexcept;
  std::uint32_t DimCount() const noexcept;
  // Dimensions count from 1.
  std::int32_t LowerBound(std::uint32_t dim) const;
  std::int32_t UpperBound(std::uint32_t dim) const;
  SafeArrayBound Bound(std::uint32_t dim) const;
  std::size_t ElementCount() const noexcept;

  // One index per dimension, first dimension first. The element is a copy.
  OleVariant Get(std::span<const std::int32_t> indices) const;
  OleVariant Get(std::initializer_list<std::int32_t> indices) const {
    return Get(std::span<const std::int32_t>(indices.begin(), indices.size()));
  }
  // Stores value converted to the element type.
  void Put(std::span<const std::int32_t> indices, const OleVariant& value);
  void Put(std::initializer_list<std::int32_t> indices, const OleVariant& value) {
    Put(std::span<const std::int32_t>(indices.begin(), indices.size()), value);
  }
  // The element at a storage position (0 .. ElementCount() - 1), a copy.
  OleVariant Element(std::size_t index) const;

  // Same element type, bounds and elements.
  friend bool operator==(const SafeArray& a, const SafeArray& b);

private:
  std::size_t Offset(std::span<const std::int32_t> indices) const;
  friend class OleVariantAccess;

#if OFFICECOMP_AUTOMATION_WINDOWS
  explicit SafeArray(SAFEARRAY* adopted) noexcept : FArray(adopted) {}
  SAFEARRAY* FArray;
#else
  VARTYPE FElementType;
  std::vector<SafeArrayBound> FBounds;
  std::vector<OleVariant> FData;
#endif
};

// A one-dimensional VT_VARIANT array of the given values, lower bound 0.
SafeArray VarArrayOf(std::initializer_list<OleVariant> values);

// ---- Dispatch argument block ------------------------------------------------------------------

#if OFFICECOMP_AUTOMATION_WINDOWS
// DISPPARAMS and EXCEPINFO are the system's (whose EXCEPINFO texts are BSTRs; write them with
// SetExcepInfo, read them with ExcepDescription and ExcepSource); DISPATCH_METHOD ...
// DISPATCH_PROPERTYPUTREF and DISPID_VALUE, DISPID_UNKNOWN, DISPID_PROPERTYPUT are its macros, with
// the same values. Declare them zero-initialised (`DISPPARAMS dp{};`): the system's have no defaults.
using ::DISPPARAMS;
using ::EXCEPINFO;
#else
// Arguments last-first as Automation defines: with n positional arguments the one declared at 0-based
// position p is rgvarg[n - 1 - p]; named arguments (e.g. DISPID_PROPERTYPUT) come first in rgvarg, their
// DISPIDs in rgdispidNamedArgs.
struct DISPPARAMS {
  VARIANTARG* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  std::uint32_t cArgs = 0;
  std::uint32_t cNamedArgs = 0;
};

// What a failing Invoke (DISP_E_EXCEPTION) tells about the failure.
struct EXCEPINFO {
  // Every field starts at its initial value; the constructor is the class's own so that `EXCEPINFO
  // info{};` on every call sets those fields only, not the whole block as well.
  EXCEPINFO() noexcept {}
  std::uint16_t wCode = 0;
  WideString bstrSource;
  WideString bstrDescription;
  WideString bstrHelpFile;
  std::uint32_t dwHelpContext = 0;
  // Filled in late: the caller calls it (when set) before it reads the other fields.
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
  HRESULT scode = 0;
};

inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 8;

inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
#endif

// The arguments of an argument block (rgvarg, last-first) as variants.
inline OleVariant* DispArgs(const DISPPARAMS* dp) noexcept {
  return AsOleVariant(dp->rgvarg);
}

// What a failing Invoke tells its caller: scode and the texts, in the runtime's strings. The texts
// the fields held before are overwritten, not freed (a caller's EXCEPINFO may be uninitialised); the
// caller frees the new ones (ClearExcepInfo). info may be null.
void SetExcepInfo(EXCEPINFO* info, HRESULT scode, std::u16string_view description,
                  std::u16string_view source = {});
// The texts of an EXCEPINFO.
WideString ExcepDescription(const EXCEPINFO& info);
WideString ExcepSource(const EXCEPINFO& info);
WideString ExcepHelpFile(const EXCEPINFO& info);
// Frees the texts an EXCEPINFO holds and sets every field to 0.
void ClearExcepInfo(EXCEPINFO& info) noexcept;

} // namespace officecomp
