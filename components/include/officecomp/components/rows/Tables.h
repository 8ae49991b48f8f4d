// Row expansion, in a test-support source at the component's namespace: the component's rows as data
// (PropertyRows, EventRows, MethodRows), for the tests and the generated reference. The library
// itself carries none of them. Include the component's header, then its rows file, then this file (on
// its own, or right after the same component's rows/Define.h).
// No include guard; it undefines the names at its end.

#include "officecomp/components/rows/Types.h"

std::span<const ::officecomp::components::TPropertyRow> OC_COMPONENT::PropertyRows() {
  static const ::officecomp::components::TPropertyRow Rows[] = {
#define OC_PROPERTY(Type, Name, Family, ...)                                                                 \
  ::officecomp::components::RowData<OC_ROW(Name)>(),
#include OC_PROPERTIES
  };
  return Rows;
}


#ifdef OC_EVENTS
std::span<const ::officecomp::components::TEventRow> OC_COMPONENT::EventRows() {
  static constexpr ::officecomp::components::TEventRow Rows[] = {
#define OC_EVENT(Name, DispId, ...)                                                                          \
  {#Name, DispId, OC_PP_STR(OC_EVENT_HANDLER_TYPE(Name, __VA_ARGS__)),                                       \
   ::officecomp::components::PairsText(#__VA_ARGS__), OC_PP_STR(OC_EVENT_DISPATCHER(Name, __VA_ARGS__))},
#include OC_EVENTS
  };
  return Rows;
}

#endif

#ifdef OC_METHODS
std::span<const ::officecomp::components::TMethodRow> OC_COMPONENT::MethodRows() {
  static constexpr ::officecomp::components::TMethodRow Rows[] = {
#define OC_METHOD(Result, Name, ...)                                                                         \
  {#Name,                                                                                                    \
   #Result,                                                                                                  \
   OC_ROWS::TMethod_##Name::MemberText,                                                                      \
   OC_ROWS::TMethod_##Name::UsesLocale,                                                                      \
   false,                                                                                                    \
   ::officecomp::components::PairsText(#__VA_ARGS__)},
#define OC_COLLECTION(Accessor, Interface, Member) {#Accessor, #Interface, #Member, false, true, ""},
#include OC_METHODS
  };
  return Rows;
}
#endif

#include "officecomp/components/rows/Undefine.h"
#undef OC_ROWS
#undef OC_ROW
#undef OC_ROW_TYPES
