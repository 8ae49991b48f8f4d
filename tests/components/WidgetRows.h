// The names of TWidget, the test-only application: one place its header and its source both use.
// No include guard.

#define OC_COMPONENT TWidget
#define OC_BASE TTestComponent
#define OC_INTERFACE IWidget
#define OC_HANDLER_KIND Widget
#define OC_PROPERTIES "WidgetProperties.def"
#define OC_METHODS "WidgetMethods.def"
#define OC_EVENTS "WidgetEvents.def"
#define OC_ACTIVATION "WidgetActivation.def"
#define OC_SINK TWidgetEvents
#define OC_SINK_POLICY WhileHandlerAssigned
#define OC_SINK_IID DIID_WidgetEvents
#define OC_MEMBER_VERSIONS TWidgetVersions
