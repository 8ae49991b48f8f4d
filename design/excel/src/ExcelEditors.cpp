// The Excel side's property editors and the tables of its constant-list editors.
#include "officecomp/design/excel/ExcelEditors.h"

#include "officecomp/automation/Dispatch.h"
#include "officecomp/base/SysUtils.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/excel/ExcelComponent.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"
#include "officecomp/framework/Application.h"

#include <cstdint>
#include <utility>

namespace officecomp::excel::design {

namespace {

// C taken as a T: the framework's invalid-cast error when it is not one (null stays null).
template <class T> T* As(TComponent* C) {
  if (!C) return nullptr;
  auto* Typed = dynamic_cast<T*>(C);
  if (!Typed) throw EInvalidCast("Invalid class typecast");
  return Typed;
}

// The directory part of a file name, with its trailing delimiter ("" when there is none), and the
// name after it. Both delimiters are taken, and a drive's colon: a workbook may be named either way.
std::size_t NameStart(const std::string& Path) {
  std::size_t At = Path.find_last_of("/\\");
  if (At == std::string::npos && Path.size() >= 2 && Path[1] == ':') At = 1;
  return At == std::string::npos ? 0 : At + 1;
}
std::string ExtractFilePath(const std::string& Path) {
  return Path.substr(0, NameStart(Path));
}
std::string ExtractFileName(const std::string& Path) {
  return Path.substr(NameStart(Path));
}

// The names of the items of a workbook's collection (Worksheets or Charts), each queried for I, handed
// to Proc. Opens the workbook component (and its application) first, which stay open. Every failure
// ends the list quietly; the names handed on stay in it. A handler called during the activation may
// destroy the workbook component: then the list ends too.
template <class I>
void ListSheetNames(TExcelComponent* Parent, ComPtr<Excel::Sheets> (TExcelWorkbook::*Collection)() const,
                    const TGetStrProc& Proc) {
  try {
    TComponentWatch Watch;
    Watch.Watch(Parent);
    Parent->Open();
    if (!Watch.Alive(Parent)) return;
    auto* Workbook = As<TExcelWorkbook>(Parent);
    const ComPtr<Excel::Sheets> Sheets = (Workbook->*Collection)();
    std::int32_t Count = 0;
    CheckAutoResult(Sheets->get_Count(&Count));
    for (std::int32_t i = 1; i <= Count; ++i) {
      IDispatch* Raw = nullptr;
      CheckAutoResult(Sheets->get_Item(OleVariant(i), &Raw));
      const ComPtr<I> Sheet = IntfCast<I>(ComPtr<IDispatch>::Attach(Raw).Get());
      WideString Name;
      CheckAutoResult(Sheet->get_Name(&Name));
      Proc(Utf16ToUtf8(Name));
    }
  } catch (...) {
    // the list ends here, as far as it got
  }
}

} // namespace

// ---- TParentProperty --------------------------------------------------------------------------------

void TParentProperty::GetValues(const TGetStrProc& Proc) {
  const TGetStrProc* Previous = std::exchange(FProc, &Proc);
  struct TRestore {
    const TGetStrProc*& Slot;
    const TGetStrProc* Value;
    ~TRestore() { Slot = Value; }
  } Restore{FProc, Previous};
  Designer().GetComponentNames(PropInfo().RefClass(), [this](const std::string& Name) { CheckComponent(Name); });
}

void TParentProperty::CheckComponent(const std::string& Name) {
  TComponent* Found = Designer().GetComponent(Name);
  if (!Found) return; // gone since it was listed
  auto* Candidate = As<TExcelComponent>(Found);
  auto* Edited = As<TExcelComponent>(GetComponent(0));
  if (Edited && Edited->TestParent(Candidate)) (*FProc)(Name);
}

// ---- TOleVariantProperty ----------------------------------------------------------------------------

std::string TOleVariantProperty::GetValue() {
  return GuardedText([this] {
    if (GetVarValue().IsNull()) return std::string("Null");
    return GetVarValue().ToString();
  });
}

void TOleVariantProperty::SetValue(const std::string& Value) {
  SetVarValue(OleVariant(WideString(Utf8ToUtf16(Value))));
}

// ---- TWorkbookNameProperty --------------------------------------------------------------------------

void TWorkbookNameProperty::Edit() {
  TOpenDialog Dialog; // goes in every case, also when setting the value raises
  const std::string Current = GetStrValue();
  Dialog.SetFileName(ExtractFileName(Current));
  Dialog.SetInitialDir(ExtractFilePath(Current));
  Dialog.SetFilter(Filter);
  Dialog.SetFilterIndex(1);
  Dialog.SetOptions(Dialog.GetOptions() + TOpenOptions{ofPathMustExist, ofFileMustExist});
  if (Dialog.Execute()) SetValue(Dialog.GetFileName());
}

TPropertyAttributes TWorkbookNameProperty::GetAttributes() {
  return {paDialog, paRevertable};
}

// ---- The sheet-name lists ---------------------------------------------------------------------------

TPropertyAttributes TWorksheetNameProperty::GetAttributes() {
  return {paValueList, paSortList};
}

void TWorksheetNameProperty::GetValues(const TGetStrProc& Proc) {
  auto* Sheet = As<TExcelWorksheet>(GetComponent(0));
  if (!Sheet || !Sheet->GetParent()) return;
  ListSheetNames<Excel::_Worksheet>(Sheet->GetParent(), &TExcelWorkbook::GetExcelWorksheets, Proc);
}

// ---- The checked editors ----------------------------------------------------------------------------

std::string TCheckedStringProperty::GetValue() {
  return GuardedText([this] { return TStringProperty::GetValue(); });
}

std::string TCheckedIntegerProperty::GetValue() {
  return GuardedText([this] { return TIntegerProperty::GetValue(); });
}

std::string TCheckedBoolProperty::GetValue() {
  return GuardedText([this] { return TBoolProperty::GetValue(); });
}

std::string TCheckedFloatProperty::GetValue() {
  return GuardedText([this] { return TFloatProperty::GetValue(); });
}

// ---- The constant lists -----------------------------------------------------------------------------

#define OC_CONSTANT_LISTS "officecomp/design/excel/XlConstantLists.def"
#include "officecomp/designer/rows/DefineConstantLists.h"

} // namespace officecomp::excel::design
