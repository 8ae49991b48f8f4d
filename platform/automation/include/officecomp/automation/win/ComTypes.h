// The core types of the automation runtime on the system's own (ole32/oleaut32): the system's
// HRESULT, GUID, IUnknown and IDispatch and its result codes, under the names the portable runtime
// gives them. Com.h includes this in place of its own definitions when the Windows backend is chosen.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <ocidl.h>
#include <olectl.h>

// The system's headers name some Win32 functions by macros that pick their A or W variant; the layers
// above use these names for their own members (TComponent::GetClassInfo, RegisterClass ...).
#undef GetClassInfo
#undef RegisterClass
#undef CopyFile
#undef DialogBox

// The system's headers give RPC_S_SERVER_UNAVAILABLE as its Win32 code (positive, a success when read
// as an HRESULT); the runtime returns, and our layers use, the result code made of it.
#undef RPC_S_SERVER_UNAVAILABLE
#define RPC_S_SERVER_UNAVAILABLE _HRESULT_TYPEDEF_(0x800706BAL)
#undef RPC_S_CALL_FAILED // the same for a remote call that failed
#define RPC_S_CALL_FAILED _HRESULT_TYPEDEF_(0x800706BEL)

// The system's interfaces have public non-virtual destructors (objects die through Release), so every
// class implementing one would trip this warning of our build.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace officecomp {

// ---- Scalar types ------------------------------------------------------------------------------

using ::DISPID;
using ::HRESULT;
using ::LCID;
using ::ULONG;
using ::VARTYPE;
// WordBool and TOleEnum are Com.h's own on both backends; a WordBool has VARIANT_BOOL's size and
// values, so it converts to and from the system's at the edges.
static_assert(sizeof(::VARIANT_BOOL) == 2 && VARIANT_TRUE == -1 && VARIANT_FALSE == 0);

// SUCCEEDED, FAILED and the result codes (S_OK, E_FAIL, DISP_E_EXCEPTION, REGDB_E_CLASSNOTREG ...) are
// the system's macros, with the same values as on the portable runtime.

// ---- GUID --------------------------------------------------------------------------------------

using ::CLSID;
using ::GUID;
using ::GUID_NULL;
using ::IID;
using ::IsEqualGUID;

// ---- IUnknown and IDispatch --------------------------------------------------------------------

using ::IDispatch;
using ::IID_IDispatch;
using ::IID_IUnknown;
using ::IUnknown;

// The calling convention of interface members (see Com.h).
#define OFFICECOMP_STDCALL STDMETHODCALLTYPE

// The member names GetIDsOfNames takes: the system's OLECHAR strings, 16-bit like char16_t.
static_assert(sizeof(OLECHAR) == sizeof(char16_t), "OLECHAR is a UTF-16 unit");
using OleNamePtr = LPOLESTR;
using OleNameList = LPOLESTR*;
inline OleNamePtr OleNameArg(const char16_t* name) noexcept {
  return const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(name)); // read, never written
}
inline std::u16string_view OleNameText(const OLECHAR* name) noexcept {
  return name ? std::u16string_view(reinterpret_cast<const char16_t*>(name)) : std::u16string_view();
}

namespace detail {
template <class I>
concept HasUuidMember = requires {
  I::uuid;
};
} // namespace detail

// Interfaces of ours carry their identifier as `static constexpr const GUID& uuid`; the system's are
// known to the compiler's __uuidof.
template <class I> constexpr const GUID& uuidof() noexcept {
  if constexpr (detail::HasUuidMember<I>)
    return I::uuid;
  else
    return __uuidof(I);
}

} // namespace officecomp
