// The Excel side's property editors: the parent selector, the variant editor, the workbook file
// dialog, the worksheet- and chart-name lists read from the live workbook, the checked editors that
// show a failing read as its message in parentheses, and the constant-list editors (one class per
// table of XlConstantLists.def). They edit the first selected component where they need one.
//
// Failures: setting a value is never guarded (a setter's exception reaches the designer); reading one
// through the checked, variant and constant-list editors shows "(" + message + ")" for an exception of
// the framework's base class; the name lists end quietly at the first failure.
#pragma once

#include "officecomp/design/SharedEditors.h"
#include "officecomp/designer/PropertyEditors.h"
#include "officecomp/designer/SharedEditors.h"
#include "officecomp/excel/ExcelComponent.h"

#include <string>
#include <string_view>

namespace officecomp::excel::design {

// Parent: the drop-down lists the form's Excel components the edited component accepts as parent
// (TestParent): applications for a workbook, workbooks for a worksheet or chart, worksheets for a
// range; never the component itself or one below it. Shown and set by name (SetParent decides).
class TParentProperty : public officecomp::design::TSideParentProperty<TExcelComponent> {
public:
  static constexpr std::string_view ClassName = "TParentProperty";
  using TSideParentProperty::TSideParentProperty;
};

// An OleVariant: "Null" for Null, else the variant's text (empty for Empty); a failing read or a
// variant without a text (an array) shows "(" + message + ")". Typed text is stored as a string.
class TOleVariantProperty : public TPropertyEditor {
public:
  static constexpr std::string_view ClassName = "TOleVariantProperty";
  using TPropertyEditor::TPropertyEditor;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// WorkbookName: an ellipsis button opening the framework's file-open dialog in the directory of the
// current value with its file name preselected; a confirmed file is set as if typed.
class TWorkbookNameProperty : public TStringProperty {
public:
  static constexpr std::string_view ClassName = "TWorkbookNameProperty";
  static constexpr const char* Filter = "Excel files (*.xls; *.xlsx)|*.xls;*.xlsx|All files (*.*)|*.*";
  using TStringProperty::TStringProperty;
  void Edit() override;
  // Exactly [paDialog, paRevertable].
  TPropertyAttributes GetAttributes() override;
};

// WorksheetName: the names of the parent workbook's worksheets, read from Excel after opening the
// parent workbook (and so its application), which stay open. Nothing without a parent.
class TWorksheetNameProperty : public TStringProperty {
public:
  static constexpr std::string_view ClassName = "TWorksheetNameProperty";
  using TStringProperty::TStringProperty;
  // Exactly [paValueList, paSortList].
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& Proc) override;
};

// ChartName: as TWorksheetNameProperty, the workbook's chart sheets.
class TChartNameProperty : public TStringProperty {
public:
  static constexpr std::string_view ClassName = "TChartNameProperty";
  using TStringProperty::TStringProperty;
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& Proc) override;
};

// The checked editors: the base editor's text, guarded.
class TCheckedStringProperty : public TGuardedProperty<TStringProperty> {
public:
  static constexpr std::string_view ClassName = "TCheckedStringProperty";
  using TGuardedProperty::TGuardedProperty;
};

class TCheckedIntegerProperty : public TGuardedProperty<TIntegerProperty> {
public:
  static constexpr std::string_view ClassName = "TCheckedIntegerProperty";
  using TGuardedProperty::TGuardedProperty;
};

class TCheckedBoolProperty : public TGuardedProperty<TBoolProperty> {
public:
  static constexpr std::string_view ClassName = "TCheckedBoolProperty";
  using TGuardedProperty::TGuardedProperty;
};

class TCheckedFloatProperty : public TGuardedProperty<TFloatProperty> {
public:
  static constexpr std::string_view ClassName = "TCheckedFloatProperty";
  using TGuardedProperty::TGuardedProperty;
};

// The constant-list editors: TXlCalculationProperty, TXlFileFormatProperty, ...
#define OC_CONSTANT_LISTS "officecomp/design/excel/XlConstantLists.def"
#include "officecomp/designer/rows/DeclareConstantLists.h"

} // namespace officecomp::excel::design
