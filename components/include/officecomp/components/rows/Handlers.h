// Row expansion, in the component's namespace before its class: the handler types of the event rows,
// T<Kind><Event>Event, and the sink class OC_SINK names. Needs OC_EVENTS (the event row file),
// OC_HANDLER_KIND (Application, Workbook, ...) and OC_SINK; officecomp/components/Rows.h is included
// first. No include guard: one inclusion per
// component header; Members.h undefines the names.

#define OC_HANDLER_TYPE(Name) OC_PP_CAT(OC_PP_CAT(T, OC_HANDLER_KIND), OC_PP_CAT(Name, Event))

#ifdef OC_SINK
// The component's sink: what Office's connection point calls. Its Invoke is defined with the rows.
class OC_COMPONENT;
class OC_SINK : public ::officecomp::components::TComponentSink<OC_COMPONENT> {
public:
  using TComponentSink::TComponentSink;
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID dispIdMember, const IID& riid, LCID lcid, std::uint16_t wFlags,
                                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                    std::uint32_t* puArgErr) override;
};
#endif

#ifdef OC_EVENTS
#define OC_EVENT(Name, DispId, ...)                                                                          \
  using OC_HANDLER_TYPE(Name) =                                                                              \
      ::officecomp::components::TEventHandler<void(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__)))>;
#include OC_EVENTS
#endif
