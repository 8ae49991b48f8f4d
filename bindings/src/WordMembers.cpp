// The typed members of the Word interface rows: dispatch calls by name, through the same calls as the
// Excel members (ExcelMembers.h), with no locale (Word's members take none).
#include "officecomp/automation/OleVariant.h"

#include <cstdint>

namespace officecomp::xlmembers {
// A 16-bit integer result (declared before the calls that coerce results to it).
HRESULT Result(OleVariant& r, std::int16_t* out) noexcept;
} // namespace officecomp::xlmembers

#include "ExcelMembers.h"
#include "ExcelMembersEnd.def"
#include "officecomp/bindings/WordInterfaces.h"

namespace officecomp::xlmembers {
HRESULT Result(OleVariant& r, std::int16_t* out) noexcept {
  if (!out) return E_POINTER;
  std::int32_t v = 0;
  const HRESULT hr = Result(r, &v);
  if (FAILED(hr)) return hr;
  if (v < INT16_MIN || v > INT16_MAX) return DISP_E_OVERFLOW;
  *out = static_cast<std::int16_t>(v);
  return S_OK;
}
} // namespace officecomp::xlmembers

// The members' slots: wdslot::<Interface>::<Member>, numbered in row order (a get and its put share one).
#define OC_WD_INTERFACE(Name, Iid)                                                                           \
  namespace officecomp::wdslot::Name {                                                                       \
  enum Slot : std::uint16_t {
#define OC_WD_END(Name)                                                                                      \
  }                                                                                                          \
  ;                                                                                                          \
  }
#define OC_WD_DISPINTERFACE(Name, Iid) OC_WD_INTERFACE(Name, Iid)
#define OC_WD_PROP(I, Name, ...) Name,
#define OC_WD_METHOD(I, Name, ...) Name,
#include "officecomp/bindings/WordAll.def"

#define OC_WM_NAME(I, Name)                                                                                  \
  static constexpr TDispMember Member {                                                                      \
    u"" #Name, wdslot::I::Name                                                                               \
  }
#define OC_WM_GET(I, Name, Type, ...)                                                                        \
  HRESULT I::get_##Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__) OC_XL_OUT_PARAM(Type))) {                  \
    OC_WM_NAME(I, Name);                                                                                     \
    return xlmembers::Get(this, &uuid, Member, 0, RHS OC_PP_NAMES(__VA_ARGS__));                         \
  }
#define OC_WM_PUT(I, Name, Type, ...)                                                                        \
  HRESULT I::put_##Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__), In<Type> RHS)) {                          \
    OC_WM_NAME(I, Name);                                                                                     \
    return xlmembers::Put(this, &uuid, Member, 0, RHS OC_PP_NAMES(__VA_ARGS__));                         \
  }
#define OC_WM_PROP_RO(I, Name, Type, ...) OC_WM_GET(I, Name, Type, __VA_ARGS__)
#define OC_WM_PROP_WO(I, Name, Type, ...) OC_WM_PUT(I, Name, Type, __VA_ARGS__)
#define OC_WM_PROP_RW(I, Name, Type, ...)                                                                    \
  OC_WM_GET(I, Name, Type, __VA_ARGS__) OC_WM_PUT(I, Name, Type, __VA_ARGS__)
#define OC_WM_CALL_1(Name, ...) xlmembers::CallVoid(this, &uuid, Member, 0 OC_PP_NAMES(__VA_ARGS__))
#define OC_WM_CALL_0(Name, ...) xlmembers::Call(this, &uuid, Member, 0, RHS OC_PP_NAMES(__VA_ARGS__))

#define OC_WD_INTERFACE(Name, Iid) namespace officecomp::Word {
#define OC_WD_DISPINTERFACE(Name, Iid) namespace officecomp::Word {
#define OC_WD_END(Name) }
#define OC_WD_PROP(I, Name, Type, Access, MinVer, Default, ...)                                              \
  OC_PP_CAT(OC_WM_PROP_, Access)(I, Name, Type __VA_OPT__(, ) __VA_ARGS__)
#define OC_WD_METHOD(I, Name, Result, MinVer, ...)                                                           \
  HRESULT I::Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__) OC_XL_RESULT_PARAM(Result))) {                   \
    OC_WM_NAME(I, Name);                                                                                     \
    return OC_PP_CAT(OC_WM_CALL_, OC_XL_IS_VOID(Result))(Name, __VA_ARGS__);                                 \
  }
#include "officecomp/bindings/WordAll.def"
