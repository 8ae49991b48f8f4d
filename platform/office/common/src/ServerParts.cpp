// The checks and names of planned faults both doubles share.
#include "officecomp/office/common/ServerParts.h"

namespace officecomp::office {

std::string PlannedFaultFlaw(const PlannedFault& fault) {
  // FAILED looks at the sign alone, so S_FALSE (1) is refused just as S_OK is.
  if (!FAILED(fault.Code)) return "its code is no failure, so the call would go on as planned";
  if (fault.FromCall < 1) return "calls are counted from 1";
  // A plan without a Kind passes, since it covers method calls too.
  if (fault.Member == "FindConnectionPoint" && fault.Kind && *fault.Kind != CallKind::Method)
    return "FindConnectionPoint is a method";
  // Object and Member are not checked against real names here, so a misspelt one also gets the
  // empty answer.
  return {};
}

std::string PlannedFaultName(const PlannedFault& fault) {
  std::string name = fault.Object + "." + fault.Member;
  if (fault.Kind) name += " " + std::string(CallKindName(*fault.Kind));
  name += fault.Once ? " (call " + std::to_string(fault.FromCall) + ")"
                     : " (calls " + std::to_string(fault.FromCall) + " on)";
  return name;
}

} // namespace officecomp::office
