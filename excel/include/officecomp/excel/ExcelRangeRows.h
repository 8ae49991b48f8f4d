// The names of TExcelRange: one place its header and its source both use (see
// components/rows/Define.h). It has no events and no sink. No include guard.

#define OC_COMPONENT TExcelRange
#define OC_BASE TExcelComponent
#define OC_INTERFACE Excel::ExcelRange
#define OC_PARENT TExcelWorksheet
#define OC_PROPERTIES "officecomp/excel/ExcelRangeProperties.def"
#define OC_METHODS "officecomp/excel/ExcelRangeMethods.def"
#define OC_ACTIVATION "ExcelRangeActivation.def"
