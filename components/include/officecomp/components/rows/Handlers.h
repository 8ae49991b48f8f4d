// Row expansion, in the component's namespace before its class: the handler types of the event rows,
// T<Kind><Event>Event. Needs OC_EVENTS (the event row file) and OC_HANDLER_KIND (Application,
// Workbook, ...); officecomp/components/Rows.h is included first. No include guard: one inclusion per
// component header; Members.h undefines the names.

#define OC_HANDLER_TYPE(Name) OC_PP_CAT(OC_PP_CAT(T, OC_HANDLER_KIND), OC_PP_CAT(Name, Event))

#ifdef OC_EVENTS
#define OC_EVENT(Name, DispId, ...)                                                                          \
  using OC_HANDLER_TYPE(Name) =                                                                              \
      ::officecomp::components::TEventHandler<void(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__)))>;
#include OC_EVENTS
#endif
