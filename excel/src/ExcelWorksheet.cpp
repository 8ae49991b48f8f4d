// TExcelWorksheet: its rows expanded through the shared row expansions, then what is its own: the
// parent rule, taking or adding the sheet, letting go of it, the sink that stays connected while it is
// active, and the sheet's SaveAs with the locale as its last argument.
#include "officecomp/excel/ExcelWorksheet.h"

#include "ExcelInterfaceVersions.h"
#include "ExcelParentMessage.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/components/SinkConnection.h"
#include "officecomp/excel/ExcelWorkbook.h"

#include <utility>

namespace officecomp::excel {

namespace gate {
using components::gate::AnyVersion;
using Excel9 = components::gate::Above<8>;
} // namespace gate

#define OC_COMPONENT TExcelWorksheet
#define OC_BASE TExcelComponent
#define OC_INTERFACE Excel::_Worksheet
#define OC_HANDLER_KIND Worksheet
#define OC_PROPERTIES "officecomp/excel/ExcelWorksheetProperties.def"
#define OC_METHODS "officecomp/excel/ExcelWorksheetMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelWorksheetEvents.def"
#define OC_ACTIVATION "ExcelWorksheetActivation.def"
#define OC_MEMBER_VERSIONS versions::Excel::_Worksheet
#define OC_GATES ::officecomp::excel::gate
// Pastes the given name onto a fixed prefix, so a name Foo becomes OC_WORKSHEET_DISPATCHER_Foo.
// Like the other OC_ macros here, it has to be defined before Define.h is included.
#define OC_DISPATCHER(Name) OC_PP_CAT(OC_WORKSHEET_DISPATCHER_, Name)
#include "officecomp/components/rows/Define.h"

TExcelWorksheet::TExcelWorksheet(TComponent* AOwner) : TExcelComponent(AOwner) {}

TExcelWorksheet::~TExcelWorksheet() {
  CloseOnDestroy();
}

// Accepts a workbook component or a class derived from it. A null Component gives false, since
// dynamic_cast of null is null.
bool TExcelWorksheet::DoCheckParent(TExcelComponent* Component) {
  return dynamic_cast<TExcelWorkbook*>(Component) != nullptr;
}

bool TExcelWorksheet::DoGetActive() const {
  return static_cast<bool>(FExcelWorksheet);
}

void TExcelWorksheet::DoCreateHandle() {
  auto* Workbook = dynamic_cast<TExcelWorkbook*>(GetParent());
  // The cast gives null both for no parent and for a parent of another type, so both cases raise
  // the same message.
  if (!Workbook) throw EExcelError(ParentMissingMessage(GetName()));
  try {
    const ComPtr<Excel::Sheets> Sheets = Workbook->GetExcelWorksheets();
    IDispatch* Raw = nullptr;
    if (!FHeld.WorksheetName.Value.empty()) {
      // The sheet of that name as it is: none of the held settings is written to it.
      CheckAutoResult(Sheets->get__Default(OleVariant(FHeld.WorksheetName.Value), &Raw));
      // Attach takes over the reference returned in Raw, and the temporary drops it at the end of
      // the statement, even if the cast throws. The member holds its own reference, obtained
      // through the cast.
      FExcelWorksheet = IntfCast<Excel::_Worksheet>(ComPtr<IDispatch>::Attach(Raw).Get());
    } else {
      // The arguments are Before, After, Count and Type: one sheet of the default type, which
      // Excel places before the active sheet because no position is given.
      CheckAutoResult(Sheets->Add(EmptyParam, EmptyParam, OleVariant(std::int32_t{1}), EmptyParam,
                                  FHeld.LocaleID.Value, &Raw));
      FExcelWorksheet = IntfCast<Excel::_Worksheet>(ComPtr<IDispatch>::Attach(Raw).Get());
      // Runs before the sink is connected, so events raised by these writes do not reach this
      // component's handlers.
      ApplyHeldValues();
    }
    UpdateInterfaceConnection();
  } catch (...) {
    // A cookie of 0 means no connection was made. Disconnecting needs the interface, so it comes
    // before the member is cleared.
    if (FExcelWorksheet && FConnection != 0)
      components::DisconnectEventSink(FExcelWorksheet.Get(), Excel::DIID_DocEvents, FConnection);
    FExcelWorksheet = nullptr;
    FConnection = 0;
    throw;
  }
}

void TExcelWorksheet::DoFreeHandle() {
  if (!FExcelWorksheet) return;
  // Both members are emptied before the call out, so a nested call returns at the test above. Live
  // releases the sheet on leaving the scope, also by an exception.
  const ComPtr<Excel::_Worksheet> Live = std::move(FExcelWorksheet);
  std::uint32_t Connection = std::exchange(FConnection, 0);
  components::DisconnectEventSink(Live.Get(), Excel::DIID_DocEvents, Connection);
}

void TExcelWorksheet::UpdateInterfaceConnection() {
  // Connected whenever active, handlers or not; only DoFreeHandle disconnects.
  components::UpdateSinkConnection<components::sink::WhileActive, TExcelWorksheetEvents>(
      *this, AnyHandlerAssigned(), FExcelWorksheet.Get(), Excel::DIID_DocEvents, FConnection);
}

void TExcelWorksheet::SaveAs(const WideString& Filename, const OleVariant& FileFormat,
                             const OleVariant& Password, const OleVariant& WriteResPassword,
                             const OleVariant& ReadOnlyRecommended, const OleVariant& CreateBackup,
                             const OleVariant& AddToMru, const OleVariant& TextCodepage,
                             const OleVariant& TextVisualLayout) {
  // Must come first: FExcelWorksheet is null while the component is inactive, and the next
  // statement dereferences it.
  CheckActive();
  CheckAutoResult(FExcelWorksheet->SaveAs(
      Filename, FileFormat, Password, WriteResPassword, ReadOnlyRecommended, CreateBackup, AddToMru,
      TextCodepage, TextVisualLayout, OleVariant(static_cast<std::int32_t>(FHeld.LocaleID.Value))));
}

} // namespace officecomp::excel

// An explicit instantiation has to stand in a namespace enclosing the template, hence its place
// after the closing brace.
template class officecomp::components::TComponentSink<officecomp::excel::TExcelWorksheet>;
