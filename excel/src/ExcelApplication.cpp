// TExcelApplication: its rows expanded through the shared row expansions, then what is its own: how
// Excel is created and told to quit, and the gate of the window geometry.
#include "officecomp/excel/ExcelApplication.h"

#include "ExcelInterfaceVersions.h"
#include "ExcelVersion.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"

namespace officecomp::excel {

#include "officecomp/excel/ExcelApplicationRows.h"
#include "officecomp/components/rows/Define.h"

namespace {
constexpr TOleEnum xlNormal = static_cast<TOleEnum>(-4143);
} // namespace

components::TAcquired<Excel::_Application> TExcelApplication::Acquire() {
  ComPtr<Excel::_Application> Created = Excel::CoExcelApplication::Create();
  WideString Version;
  CheckAutoResult(Created->get_Version(0, &Version));
  ApplyExcelVersionText(WideToString(Version));
  return {Created, true};
}

void TExcelApplication::Quit(Excel::_Application* Live) {
  CheckAutoResult(Live->Quit());
}

bool TExcelApplication::RowGateAllows() {
  return GetWindowState() == xlNormal;
}

} // namespace officecomp::excel
