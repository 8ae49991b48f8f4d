// The parts of the generic component base that need no template: the design-time question, the
// hand-over of a failure to the exception hook, and the texts of the checks.
#include "officecomp/components/ComponentBase.h"
#include "officecomp/components/Lifecycle.h"

#include "officecomp/framework/Application.h"

namespace officecomp::components::detail {

void ConfirmAtDesignTime(const std::string& Text) {
  if (MessageDlg(Text, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) Abort();
}

void ReportCurrentException() noexcept {
  try {
    throw;
  } catch (const std::exception& E) {
    try {
      Application().HandleException(E);
    } catch (...) {
      // A hook that raises here would end the process: what it raises goes no further.
    }
  } catch (...) {
  }
}

std::string InactiveMessage(const std::string& Name) {
  return "Cannot perform this operation on an inactive " + Name + " component";
}

std::string ActiveMessage(const std::string& Name) {
  return "Cannot perform this operation on an active " + Name + " component";
}

std::string ParentMessage(const std::string& Name) {
  return "Component " + Name + " can't be the parent";
}

std::string ParentMissingMessage(const std::string& Name) {
  return "'" + Name + ".Parent' property must be set before activating";
}

} // namespace officecomp::components::detail
