// When a component's event sink is connected, as a policy: while the component is active and some
// handler is assigned (the usual rule: clearing the last handler disconnects), or whenever it is active
// (a component whose events always reach its dispatchers; only its release disconnects). The
// components' UpdateInterfaceConnection is one call of UpdateSinkConnection with their policy.
//
// Failures: none; a source without the connection point, or one that refuses the sink, leaves the
// cookie at 0 (ConnectEventSink and DisconnectEventSink never raise).
#pragma once

#include "officecomp/components/EventSink.h"

#include <cstdint>

namespace officecomp::components {

namespace sink {
struct WhileHandlerAssigned {
  static constexpr bool Always = false;
};
struct WhileActive {
  static constexpr bool Always = true;
};
} // namespace sink

// Source is the held interface, null while inactive (then nothing happens). AnyHandler: whether some
// handler is assigned now.
template <class Policy, class TSink, class C>
void UpdateSinkConnection(C& Component, bool AnyHandler, IUnknown* Source, const IID& EventIID,
                          std::uint32_t& Connection) {
  if (!Source) return;
  const bool Wanted = Policy::Always || AnyHandler;
  if (Wanted && Connection == 0)
    ConnectEventSink<TSink>(Component, Source, EventIID, Connection);
  else if (!Wanted && Connection != 0)
    DisconnectEventSink(Source, EventIID, Connection);
}

} // namespace officecomp::components
