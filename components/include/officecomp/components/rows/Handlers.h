// Row expansion, in the component's namespace before its class: the handler types of the event rows
// and the sink class the component's names give (OC_SINK). The names come from the component's rows
// file (see rows/Define.h), included just before. No include guard: one inclusion per component
// header; Members.h undefines the names at the end of the class.

//
// Include officecomp/components/Rows.h first, outside the namespace: this file includes nothing.

class OC_COMPONENT;

#ifdef OC_SINK
// The component's sink: what Office's connection point calls; one per connection.
class OC_SINK : public ::officecomp::components::TComponentSink<OC_COMPONENT> {
public:
  using TComponentSink::TComponentSink;
#ifdef OC_SINK_MEMBERS
  OC_SINK_MEMBERS
#endif
};
#endif

#ifdef OC_EVENTS
#define OC_EVENT(Name, DispId, ...)                                                                          \
  using OC_EVENT_HANDLER_TYPE(Name, __VA_ARGS__) =                                                           \
      ::officecomp::components::TEventHandler<void(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__)))>;
#include OC_EVENTS
#endif

// The names the component's life cycle takes (RowsBase<OC_COMPONENT>), found through RowsOf.
struct OC_PP_CAT(OC_COMPONENT, Names) {
  using Base = OC_BASE;
  using Interface = OC_INTERFACE;
#ifdef OC_PARENT
  using Parent = OC_PARENT;
#else
  using Parent = void;
#endif
#ifdef OC_SINK
  using Sink = OC_SINK;
  using SinkPolicy = ::officecomp::components::sink::OC_SINK_POLICY;
  static const IID& EventInterface() noexcept { return OC_SINK_IID; }
#else
  using Sink = void;
  using SinkPolicy = ::officecomp::components::sink::None;
  static const IID& EventInterface() noexcept { return ::officecomp::GUID_NULL; }
#endif
};
OC_PP_CAT(OC_COMPONENT, Names) RowsOf(OC_COMPONENT*); // declared only: found by RowsBase
