// Sinks advised to an object in another process (the system's runtime only). A connection to a proxy
// also keeps the sink here until it is disconnected: when the disconnection fails (the server
// process is gone, so nothing will ever release what it held), the sink is cut off from the other
// process (CoDisconnectObject), which lets go of the references the system held for it. Elsewhere
// these do nothing.
#pragma once

#include <cstdint>

#include "officecomp/automation/Com.h"

namespace officecomp::detail {

#if OFFICECOMP_AUTOMATION_WINDOWS
void NoteAdvisedSink(IUnknown* source, const IID& iid, std::uint32_t cookie, IUnknown* sink) noexcept;
void NoteUnadvised(IUnknown* source, const IID& iid, std::uint32_t cookie, bool succeeded) noexcept;
#else
inline void NoteAdvisedSink(IUnknown*, const IID&, std::uint32_t, IUnknown*) noexcept {}
inline void NoteUnadvised(IUnknown*, const IID&, std::uint32_t, bool) noexcept {}
#endif

} // namespace officecomp::detail
