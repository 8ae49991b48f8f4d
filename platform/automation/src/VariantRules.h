// What the variant's rules (OleVariant.cpp: coercions, type names, text forms), its accessors
// (VariantAccessors.cpp) and its two storages (portable/OleVariant.cpp, win/OleVariant.cpp) share
// inside the automation layer.
#pragma once

#include <string>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/base/SysUtils.h"

#if OFFICECOMP_AUTOMATION_WINDOWS
#include "win/Strings.h"
#endif

namespace officecomp {

// Reaches the representation: the raw bits of a value, variants of types without a constructor, and
// the reads the accessors make of a variant they know the type of: Field<T> the value of a variant of
// base type T (VT_UNKNOWN also reads a VT_DISPATCH), Text the text of a VT_BSTR, and TakeText that text
// out of a variant about to go (moved when the variant alone holds it, where the runtime shares texts).
class OleVariantAccess {
public:
#if OFFICECOMP_AUTOMATION_WINDOWS
  template <VARTYPE T> static auto Field(const OleVariant& v) noexcept {
    if constexpr (T == VT_I2)
      return static_cast<std::int16_t>(v.iVal);
    else if constexpr (T == VT_I4)
      return static_cast<std::int32_t>(v.lVal);
    else if constexpr (T == VT_I8)
      return static_cast<std::int64_t>(v.llVal);
    else if constexpr (T == VT_UI4)
      return static_cast<std::uint32_t>(v.ulVal);
    else if constexpr (T == VT_R4)
      return v.fltVal;
    else if constexpr (T == VT_R8)
      return v.dblVal;
    else if constexpr (T == VT_DATE)
      return static_cast<double>(v.date);
    else if constexpr (T == VT_CY)
      return Currency{v.cyVal.int64};
    else if constexpr (T == VT_BOOL)
      return v.boolVal;
    else if constexpr (T == VT_DISPATCH)
      return v.pdispVal;
    else if constexpr (T == VT_UNKNOWN)
      return v.punkVal;
    else
      static_assert(T != T, "no field read for this type");
  }
  static std::u16string_view Text(const OleVariant& v) noexcept {
    return win::BstrView(v.bstrVal);
  }
  static WideString TakeText(OleVariant& v) {
    return WideString(Text(v)); // a BSTR is copied either way
  }
  static std::uint64_t Bits(const OleVariant& v) {
    return v.ullVal;
  }
  // VT_INT and VT_UINT share the 32-bit slot of VT_I4 and VT_UI4.
  static OleVariant Typed(VARTYPE type, std::uint32_t bits) noexcept {
    OleVariant v;
    v.vt = type;
    v.ulVal = bits;
    return v;
  }
  // The SAFEARRAY a SafeArray holds.
  static SAFEARRAY*& Array(SafeArray& a) noexcept {
    return a.FArray;
  }
  static SAFEARRAY* Array(const SafeArray& a) noexcept {
    return a.FArray;
  }
#else
  template <VARTYPE T> static auto Field(const OleVariant& v) noexcept {
    if constexpr (T == VT_I2)
      return v.FI2;
    else if constexpr (T == VT_I4)
      return v.FI4;
    else if constexpr (T == VT_I8)
      return v.FI8;
    else if constexpr (T == VT_UI4)
      return v.FUI4;
    else if constexpr (T == VT_R4)
      return v.FR4;
    else if constexpr (T == VT_R8 || T == VT_DATE)
      return v.FR8;
    else if constexpr (T == VT_CY)
      return Currency{v.FI8};
    else if constexpr (T == VT_BOOL)
      return v.FBool;
    else if constexpr (T == VT_DISPATCH)
      return v.FDispatch;
    else if constexpr (T == VT_UNKNOWN)
      return v.FUnknown;
    else
      static_assert(T != T, "no field read for this type");
  }
  static const WideString& Text(const OleVariant& v) noexcept {
    return v.FBstr->Text;
  }
  static WideString TakeText(OleVariant& v) {
    if (v.FBstr->Refs.load(std::memory_order_acquire) == 1) return std::move(v.FBstr->Text); // v's alone
    return v.FBstr->Text;
  }
  static std::uint64_t Bits(const OleVariant& v) {
    return v.FUI8;
  }
  // A variant of a type without a constructor of its own; `Member` is the union slot that holds it.
  template <auto Member, class T> static OleVariant Make(VARTYPE type, T value) noexcept {
    OleVariant v;
    v.FType = type;
    v.*Member = value;
    return v;
  }
  static OleVariant Typed(VARTYPE type, std::uint32_t bits) noexcept {
    return Make<&OleVariant::FUI4>(type, bits);
  }
#endif
};

namespace detail {

// The framework's name of a base type ("Integer", "OleStr" ...), null for codes it does not know.
const char* BaseTypeName(VARTYPE t);
// Types a variant (and an array element) can hold by value.
bool IsStorableElement(VARTYPE t);
std::string CastMessage(VARTYPE from, const char* to);
// A raw accessor asked for a type the variant does not hold.
[[noreturn]] void WrongType(VARTYPE have, const char* want);
// A VT_VARIANT reference to another VT_VARIANT reference, which automation refuses.
bool IsNestedVariantRef(const OleVariant& v) noexcept;
inline constexpr const char* NestedReferenceMessage =
    "Invalid variant type (Variant reference to a Variant reference)";
// v converted to vt, raising as the To...() coercions do; targetName names vt in the message.
OleVariant Coerce(const OleVariant& v, VARTYPE vt, const char* targetName);

// The fast paths of the coercions between numbers and text, each the coercion's own rule for the
// cases it takes (false for the others, which take the coercion's whole way):
// v's text when v holds a number (integers, Single, Double), as a VT_BSTR coercion gives it, written
// into buf (NumberTextSize characters, all ASCII): the end of the text, null for another type;
inline constexpr std::size_t NumberTextSize = FloatTextSize;
char* NumberChars(const OleVariant& v, char* buf);
// the value of a text that is a decimal integer (blanks around it allowed), as a number coercion
// reads it;
bool TextInteger(std::u16string_view text, std::int64_t& out) noexcept;
// the Double of a text that is a decimal integer or a number in fixed or scientific notation.
bool TextReal(std::u16string_view text, double& out) noexcept;

#if OFFICECOMP_AUTOMATION_WINDOWS
// The system's coercion (VariantChangeTypeEx) between numbers, booleans, dates and currency, whose
// rules are the same as ours there.
HRESULT SystemChangeType(OleVariant& out, const OleVariant& in, VARTYPE vt) noexcept;
#endif

} // namespace detail
} // namespace officecomp
