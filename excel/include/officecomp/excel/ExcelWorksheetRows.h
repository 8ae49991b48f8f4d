// The names of TExcelWorksheet: one place its header and its source both use (see
// components/rows/Define.h). No include guard.

#define OC_COMPONENT TExcelWorksheet
#define OC_BASE TExcelComponent
#define OC_INTERFACE Excel::_Worksheet
#define OC_PARENT TExcelWorkbook
#define OC_HANDLER_KIND Worksheet
#define OC_PROPERTIES "officecomp/excel/ExcelWorksheetProperties.def"
#define OC_METHODS "officecomp/excel/ExcelWorksheetMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelWorksheetEvents.def"
#define OC_ACTIVATION "ExcelWorksheetActivation.def"
#define OC_SINK TExcelWorksheetEvents
#define OC_SINK_POLICY WhileActive
#define OC_SINK_IID Excel::DIID_DocEvents
#define OC_MEMBER_VERSIONS versions::Excel::_Worksheet
