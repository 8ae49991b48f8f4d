// The variant's To...() and Coerced...() accessors on both runtimes: a variant of the asked type read
// as it is, the fast paths between numbers and text, and the coercion for every other type, over each
// runtime's reads of its storage (OleVariantAccess, VariantRules.h).
#include "VariantRules.h"

#include "officecomp/base/SysUtils.h"

namespace officecomp {

using namespace detail;

namespace {
using V = OleVariantAccess;
} // namespace

std::int32_t OleVariant::CoercedInt32() const {
  // a text of a decimal integer in range: the coercion's own rule, without its steps
  if (std::int64_t i = 0;
      VType() == VT_BSTR && TextInteger(V::Text(*this), i) && i >= INT32_MIN && i <= INT32_MAX)
    return static_cast<std::int32_t>(i);
  return V::Field<VT_I4>(Coerce(*this, VT_I4, "Integer"));
}
std::int16_t OleVariant::ToInt16() const {
  if (VType() == VT_I2) return V::Field<VT_I2>(*this);
  return V::Field<VT_I2>(Coerce(*this, VT_I2, "Smallint"));
}
std::int64_t OleVariant::ToInt64() const {
  if (VType() == VT_I8) return V::Field<VT_I8>(*this);
  return V::Field<VT_I8>(Coerce(*this, VT_I8, "Int64"));
}
std::uint32_t OleVariant::ToUInt32() const {
  if (VType() == VT_UI4) return V::Field<VT_UI4>(*this);
  return V::Field<VT_UI4>(Coerce(*this, VT_UI4, "LongWord"));
}
float OleVariant::CoercedSingle() const {
  return V::Field<VT_R4>(Coerce(*this, VT_R4, "Single"));
}
double OleVariant::CoercedDouble() const {
  if (double d = 0; VType() == VT_BSTR && TextReal(V::Text(*this), d)) return d;
  return V::Field<VT_R8>(Coerce(*this, VT_R8, "Double"));
}
double OleVariant::ToDate() const {
  if (VType() == VT_DATE) return V::Field<VT_DATE>(*this);
  return V::Field<VT_DATE>(Coerce(*this, VT_DATE, "Date"));
}
Currency OleVariant::ToCurrency() const {
  if (VType() == VT_CY) return V::Field<VT_CY>(*this);
  return V::Field<VT_CY>(Coerce(*this, VT_CY, "Currency"));
}
bool OleVariant::CoercedBool() const {
  return V::Field<VT_BOOL>(Coerce(*this, VT_BOOL, "Boolean")) != 0;
}
WideString OleVariant::ToWideString() const& {
  if (VType() == VT_BSTR) return WideString(V::Text(*this));
  char digits[NumberTextSize];
  if (char* end = NumberChars(*this, digits)) return WideString(digits, end);
  OleVariant r = Coerce(*this, VT_BSTR, "OleStr");
  return V::TakeText(r);
}
WideString OleVariant::ToWideString() && {
  if (VType() != VT_BSTR) return std::as_const(*this).ToWideString();
  return V::TakeText(*this);
}
std::string OleVariant::ToString() const {
  if (VType() == VT_BSTR) return Utf16ToUtf8(V::Text(*this));
  return Utf16ToUtf8(V::Text(Coerce(*this, VT_BSTR, "String")));
}
ComPtr<IDispatch> OleVariant::ToDispatch() const {
  if (VType() == VT_DISPATCH) return ComPtr<IDispatch>(V::Field<VT_DISPATCH>(*this));
  return ComPtr<IDispatch>(V::Field<VT_DISPATCH>(Coerce(*this, VT_DISPATCH, "Dispatch")));
}
ComPtr<IUnknown> OleVariant::ToUnknown() const {
  if (VType() == VT_UNKNOWN || VType() == VT_DISPATCH) return ComPtr<IUnknown>(V::Field<VT_UNKNOWN>(*this));
  return ComPtr<IUnknown>(V::Field<VT_UNKNOWN>(Coerce(*this, VT_UNKNOWN, "Unknown")));
}

} // namespace officecomp
