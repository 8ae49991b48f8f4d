// Row expansion: undefines the names a component's rows file gives (see rows/Define.h). Members.h,
// Define.h and Tables.h include it last; each undefines its own further names itself. No include
// guard: one inclusion at the end of each expansion.
#undef OC_COMPONENT
#undef OC_BASE
#undef OC_INTERFACE
#undef OC_PARENT
#undef OC_PROPERTIES
#undef OC_METHODS
#undef OC_EVENTS
#undef OC_ACTIVATION
#undef OC_HANDLER_KIND
#undef OC_MEMBER_VERSIONS
#undef OC_FAMILIES
#undef OC_RULES
#undef OC_SINK
#undef OC_SINK_POLICY
#undef OC_SINK_IID
