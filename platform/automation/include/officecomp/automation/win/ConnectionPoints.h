// Connection points on the system's runtime: the system's IConnectionPointContainer,
// IConnectionPoint, their enumerators and CONNECTDATA, under the names the portable runtime gives them.
// ConnectionPoints.h includes this in place of its own interfaces when the Windows backend is chosen;
// TConnectionPoint, TConnectionPointContainer and InterfaceConnect / InterfaceDisconnect are the same
// code on both backends.
#pragma once

#include <cstdint>
#include <type_traits>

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

// The system's cookies are DWORDs: 32 bits, held as uint32_t by the layers above.
using TConnectionCookie = ::DWORD;
static_assert(sizeof(TConnectionCookie) == sizeof(std::uint32_t) && std::is_unsigned_v<TConnectionCookie>);

} // namespace officecomp
