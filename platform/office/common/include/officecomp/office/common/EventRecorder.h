// EventRecorder: an event sink for tests against the Office doubles (or any server that fires through
// IDispatch). It records what it receives and can cancel events; it needs no test framework.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/OleVariant.h"

namespace officecomp::office::testkit {

// A sink for any of the Office event interfaces: records every Invoke as "<dispid>(<args>)" with the
// arguments in declared order (OleVariant::DebugString; interfaces as "VT_DISPATCH:(object)"), and
// writes true into the by-reference argument of the events it is told to cancel. Several recorders can
// share one Log (each line then reads "<Tag> <dispid>"), which shows the order across objects.
class EventRecorder : public TDispatchObject<IDispatch> {
public:
  EventRecorder() = default;
  EventRecorder(std::string tag, std::vector<std::string>* log) : Tag(std::move(tag)), Log(log) {}

  std::vector<std::string> Events;
  std::vector<DISPID> Ids;
  std::vector<DISPID> CancelIds;
  HRESULT Result = S_OK;
  std::string Tag;
  std::vector<std::string>* Log = nullptr;

  HRESULT OFFICECOMP_STDCALL Invoke(DISPID id, const IID&, LCID, std::uint16_t, DISPPARAMS* dp, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    std::string text = std::to_string(id) + "(";
    const bool cancel = std::find(CancelIds.begin(), CancelIds.end(), id) != CancelIds.end();
    for (std::uint32_t i = 0; dp && i < dp->cArgs; ++i) {
      OleVariant& a = DispArgs(dp)[dp->cArgs - 1 - i];
      if (cancel && a.VType() == (VT_BOOL | VT_BYREF)) *static_cast<WordBool*>(a.RefPtr()) = WordTrue;
      if (i) text += ", ";
      text += a.DebugString();
    }
    text += ")";
    Events.push_back(std::move(text));
    Ids.push_back(id);
    if (Log) Log->push_back(Tag + " " + std::to_string(id));
    return Result;
  }
};

} // namespace officecomp::office::testkit
