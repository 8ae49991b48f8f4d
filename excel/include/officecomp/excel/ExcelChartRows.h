// The names of TExcelChart: one place its header and its source both use (see
// components/rows/Define.h). No include guard.

#define OC_COMPONENT TExcelChart
#define OC_BASE TExcelComponent
#define OC_INTERFACE Excel::_Chart
#define OC_PARENT TExcelWorkbook
#define OC_HANDLER_KIND Chart
#define OC_PROPERTIES "officecomp/excel/ExcelChartProperties.def"
#define OC_METHODS "officecomp/excel/ExcelChartMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelChartEvents.def"
#define OC_ACTIVATION "ExcelChartActivation.def"
#define OC_SINK TExcelChartEvents
#define OC_SINK_POLICY WhileHandlerAssigned
#define OC_SINK_IID Excel::DIID_ChartEvents
#define OC_MEMBER_VERSIONS versions::Excel::_Chart
