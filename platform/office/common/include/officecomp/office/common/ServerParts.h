// What the Office doubles' servers share besides the journal: a planned fault, the description of one
// live object and the major version of a version text. Nothing here raises.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "officecomp/automation/Com.h"
#include "officecomp/office/common/CallJournal.h"

namespace officecomp::office {

// A member of an object that fails with a chosen code and error description. Matching calls are
// counted per plan; the FromCall-th one fails, and with Once false every later one too. Member
// "FindConnectionPoint" (a method, never journalled) makes connecting or disconnecting a sink fail.
struct PlannedFault {
  std::string Object;           // a journal path ("Application", "Book1!Sheet1"), or "*" for any
  std::string Member;           // "Visible", "Add", ...
  std::optional<CallKind> Kind; // only gets, puts or method calls; any when absent
  HRESULT Code = E_FAIL;
  std::string Description; // reaches CheckAutoResult through the error info ("" sets none)
  int FromCall = 1;
  bool Once = true;
};

// Why a planned fault could never fail a call, whatever its member ("" when it could): a code that is
// no failure (the call would go on as if none were planned), a FromCall below 1, FindConnectionPoint
// planned for a get or a put.
std::string PlannedFaultFlaw(const PlannedFault& fault);
// The fault as the doubles' messages name it: "Application.Visible put (call 2)", "*.Add (calls 1 on)".
std::string PlannedFaultName(const PlannedFault& fault);

// One live object of a server: something a client holds a reference to.
struct LiveObject {
  std::string Kind; // "Application", "Workbooks", "Workbook", "Document", "Range", ...
  std::string Path; // as in the journal
  ULONG References = 0;
  std::size_t Sinks = 0; // sinks connected to its connection points
};

// The major version a server reports for a version text: its leading digits ("16.0" gives 16), 0 where
// it begins with none.
inline int MajorVersionOf(std::u16string_view version) noexcept {
  int major = 0;
  for (char16_t c : version) {
    if (c < u'0' || c > u'9') break;
    major = major * 10 + (c - u'0');
  }
  return major;
}

} // namespace officecomp::office
