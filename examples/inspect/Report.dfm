object MainForm: TMainForm
  object ExcelApp: TExcelApplication
    Active = True
    Caption = 'Quarterly report'
    DisplayAlerts = False
    WindowState = -4137
    SheetChange = ExcelSheetChange
  end
  object Book: TExcelWorkbook
    Parent = ExcelApp
    WorkbookName = 'C:\Reports\Q1.xlsx'
    Password = 'secret'
  end
  object Totals: TExcelWorksheet
    Parent = Book
    WorksheetName = 'Totals'
  end
  object Trend: TExcelChart
    Parent = Book
    ChartName = 'Trend'
    ChartType = 4
  end
  object Sums: TExcelRange
    Parent = Totals
    Range_ = 'B2:C3'
    Value_ = '42'
  end
end
