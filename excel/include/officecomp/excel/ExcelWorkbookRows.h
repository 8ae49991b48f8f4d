// The names of TExcelWorkbook: one place its header and its source both use (see
// components/rows/Define.h). No include guard.

#define OC_COMPONENT TExcelWorkbook
#define OC_BASE TExcelComponent
#define OC_INTERFACE Excel::_Workbook
#define OC_PARENT TExcelApplication
#define OC_HANDLER_KIND Workbook
#define OC_PROPERTIES "officecomp/excel/ExcelWorkbookProperties.def"
#define OC_METHODS "officecomp/excel/ExcelWorkbookMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelWorkbookEvents.def"
#define OC_ACTIVATION "ExcelWorkbookActivation.def"
#define OC_SINK TExcelWorkbookEvents
#define OC_SINK_POLICY WhileHandlerAssigned
#define OC_SINK_IID Excel::DIID_WorkbookEvents
#define OC_MEMBER_VERSIONS versions::Excel::_Workbook
