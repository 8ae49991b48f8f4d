// The fixture of the chart and range tests against the Excel double: the workbook fixture's tree
// (application App, workbook Book, worksheet Sheet, all inactive) with a chart component Chart under
// the workbook and a range component Range under the sheet, each able to be put into the form
// writer's state.
#pragma once

#include "WorkbookFixture.h"
#include "officecomp/excel/ExcelChart.h"
#include "officecomp/excel/ExcelRange.h"

namespace officecomp::excel::test {

class TTestChart : public TExcelChart {
public:
  using TExcelChart::TExcelChart;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
};

class TTestRange : public TExcelRange {
public:
  using TExcelRange::TExcelRange;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
};

class TreeDoubleTest : public WorkbookDoubleTest {
protected:
  TTestChart* Chart = MakeChart();
  TTestRange* Range = MakeRange();

  TTestChart* MakeChart() {
    auto* C = new TTestChart(Form.get());
    C->SetName("Chart");
    C->SetParent(Book);
    return C;
  }
  TTestRange* MakeRange() {
    auto* R = new TTestRange(Form.get());
    R->SetName("Range");
    R->SetParent(Sheet);
    return R;
  }
  // The application and workbook active, the journal empty.
  void OpenBook() {
    Book->Open();
    Server().Journal().Clear();
  }
  // The sheet active on Excel's Sheet1 of the new workbook, the journal empty.
  void OpenSheet() {
    Sheet->SetWorksheetName(u"Sheet1");
    Sheet->Open();
    Server().Journal().Clear();
  }
};

} // namespace officecomp::excel::test
