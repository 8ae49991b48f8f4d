// The result coercions of the typed Excel members.
#include "ExcelMembers.h"

namespace officecomp::xlmembers {

namespace {
// Runs the coercion f and turns whatever it throws into an HRESULT, because the callers are
// noexcept. The assignment happens only after f has returned a value, so a failed coercion leaves
// *out untouched.
template <class T, class F> HRESULT Convert(T* out, F&& f) noexcept {
  if (!out) return E_POINTER;
  try {
    *out = f();
    return S_OK;
  } catch (const EVariantError&) {
    return DISP_E_TYPEMISMATCH;
  } catch (...) {
    return HandleSafeCallException();
  }
}
} // namespace

HRESULT Result(OleVariant& r, WordBool* out) noexcept {
  // A boolean comes back with the 16 bits the server gave (an Excel that answers 1 gives 1); only
  // other types are converted.
  if (r.VType() == VT_BOOL) {
    if (!out) return E_POINTER;
    *out = r.AsBool();
    return S_OK;
  }
  return Convert(out, [&] { return r.ToWordBool(); });
}
HRESULT Result(OleVariant& r, std::int32_t* out) noexcept {
  return Convert(out, [&] { return r.ToInt32(); });
}
HRESULT Result(OleVariant& r, std::uint32_t* out) noexcept {
  return Convert(out, [&] { return static_cast<std::uint32_t>(r.ToInt32()); });
}
HRESULT Result(OleVariant& r, double* out) noexcept {
  return Convert(out, [&] { return r.ToDouble(); });
}
HRESULT Result(OleVariant& r, float* out) noexcept {
  return Convert(out, [&] { return r.ToSingle(); });
}
HRESULT Result(OleVariant& r, WideString* out) noexcept {
  return Convert(out, [&] { return r.ToWideString(); });
}
HRESULT Result(OleVariant& r, OleVariant* out) noexcept {
  if (!out) return E_POINTER;
  *out = std::move(r);
  return S_OK;
}

// Writes *out unchecked, so out must not be null; the interface template of Result passes the
// address of a local and queries the object while r still exists.
HRESULT ResultObject(OleVariant& r, IUnknown** out) noexcept {
  *out = nullptr;
  switch (r.VType()) {
  case VT_EMPTY: return S_OK; // Nothing
  case VT_DISPATCH: *out = r.AsDispatch(); return S_OK;
  case VT_UNKNOWN: *out = r.AsUnknown(); return S_OK;
  default: return DISP_E_TYPEMISMATCH;
  }
}

} // namespace officecomp::xlmembers
