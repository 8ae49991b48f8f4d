// The fault sweep's tables: the calls a step makes, one line each as the journal prints a call
// ("Book1.Title get", "Workbooks.Add method"), and "<object>.FindConnectionPoint method" where the step
// connects or disconnects a sink (never journalled). A call that appears again in a table is its next
// occurrence: planning a fault on a row fails exactly that call.
#pragma once

#include "officecomp/office/common/CallJournal.h"
#include "officecomp/office/common/ServerParts.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace officecomp::test::sweep {

using office::CallKind;
using office::PlannedFault;

struct TCall {
  std::string Line;
  PlannedFault Fault; // Once, on the call's own occurrence
  bool Connection() const { return Fault.Member == "FindConnectionPoint"; }
};

inline std::vector<TCall> Calls(const std::vector<std::string>& Table, HRESULT Code,
                                const std::string& Text) {
  std::vector<TCall> Out;
  for (const std::string& Line : Table) {
    const std::size_t Space = Line.rfind(' '), Dot = Line.rfind('.', Space);
    if (Space == std::string::npos || Dot == std::string::npos)
      throw std::invalid_argument("bad row: " + Line);
    const std::string Kind = Line.substr(Space + 1);
    PlannedFault F;
    F.Object = Line.substr(0, Dot);
    F.Member = Line.substr(Dot + 1, Space - Dot - 1);
    F.Kind = Kind == "get" ? CallKind::Get : Kind == "put" ? CallKind::Put : CallKind::Method;
    F.Code = Code;
    F.Description = Text;
    F.FromCall = 1;
    for (const TCall& Earlier : Out)
      if (Earlier.Line == Line) ++F.FromCall;
    Out.push_back({Line, F});
  }
  return Out;
}

// The rows a journal shows (all but the connections).
inline std::vector<std::string> Journalled(const std::vector<std::string>& Table) {
  std::vector<std::string> Out;
  for (const std::string& Line : Table)
    if (Line.find(".FindConnectionPoint ") == std::string::npos) Out.push_back(Line);
  return Out;
}

} // namespace officecomp::test::sweep
