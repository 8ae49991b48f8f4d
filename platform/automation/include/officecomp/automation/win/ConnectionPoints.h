// Connection points on the system's runtime: the system's IConnectionPointContainer,
// IConnectionPoint and their enumerators, and InterfaceConnect / InterfaceDisconnect, the client's
// way to attach an event sink. ConnectionPoints.h includes this in place of its own definitions when
// the Windows backend is chosen; the server-side TConnectionPoint is portable-only so far.
//
// Cookies are the system's (DWORD, 32 bits) held as uint32_t; 0 means "not connected".
#pragma once

#include <cstdint>

#include "officecomp/automation/Com.h"

namespace officecomp {

using ::CONNECTDATA;
using ::IConnectionPoint;
using ::IConnectionPointContainer;
using ::IEnumConnectionPoints;
using ::IEnumConnections;
using ::IID_IConnectionPoint;
using ::IID_IConnectionPointContainer;
using ::IID_IEnumConnectionPoints;
using ::IID_IEnumConnections;

static_assert(sizeof(DWORD) == sizeof(std::uint32_t), "a connection cookie is 32 bits");

// Connects sink to source's connection point for iid. connection is set to 0 first and receives the
// cookie on success; it stays 0 when source is null, answers no IConnectionPointContainer, has no
// point for iid, or the point refuses the sink. Never raises.
void InterfaceConnect(IUnknown* source, const IID& iid, IUnknown* sink, std::uint32_t& connection) noexcept;
// When connection is not 0: finds the same point and unadvises the cookie, setting connection to 0
// only when that succeeded (a failure at any step keeps the cookie). Never raises.
void InterfaceDisconnect(IUnknown* source, const IID& iid, std::uint32_t& connection) noexcept;

} // namespace officecomp
