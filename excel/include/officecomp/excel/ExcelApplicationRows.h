// The names of TExcelApplication: one place its header and its source both use (see
// components/rows/Define.h). No include guard.

#define OC_COMPONENT TExcelApplication
#define OC_BASE TExcelComponent
#define OC_INTERFACE Excel::_Application
#define OC_HANDLER_KIND Application
#define OC_PROPERTIES "officecomp/excel/ExcelApplicationProperties.def"
#define OC_METHODS "officecomp/excel/ExcelApplicationMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelApplicationEvents.def"
#define OC_ACTIVATION "ExcelApplicationActivation.def"
#define OC_SINK TExcelApplicationEvents
#define OC_SINK_POLICY WhileHandlerAssigned
#define OC_SINK_IID Excel::DIID_AppEvents
#define OC_MEMBER_VERSIONS versions::Excel::_Application
