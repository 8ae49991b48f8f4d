// InterfaceConnect / InterfaceDisconnect through the system's connection-point interfaces.
#include "officecomp/automation/ConnectionPoints.h"

namespace officecomp {

namespace {

// The source's connection point for iid, or null when it has none (or no container at all).
ComPtr<IConnectionPoint> FindPoint(IUnknown* source, const IID& iid) noexcept {
  if (!source) return {};
  ComPtr<IConnectionPointContainer> container;
  if (FAILED(source->QueryInterface(IID_IConnectionPointContainer, container.ReleaseAndGetVoidAddressOf())) ||
      !container)
    return {};
  ComPtr<IConnectionPoint> point;
  if (FAILED(container->FindConnectionPoint(iid, point.ReleaseAndGetAddressOf()))) return {};
  return point;
}

} // namespace

void InterfaceConnect(IUnknown* source, const IID& iid, IUnknown* sink, std::uint32_t& connection) noexcept {
  connection = 0;
  ComPtr<IConnectionPoint> point = FindPoint(source, iid);
  if (!point) return;
  DWORD cookie = 0;
  if (SUCCEEDED(point->Advise(sink, &cookie))) connection = static_cast<std::uint32_t>(cookie);
}

void InterfaceDisconnect(IUnknown* source, const IID& iid, std::uint32_t& connection) noexcept {
  if (connection == 0) return;
  ComPtr<IConnectionPoint> point = FindPoint(source, iid);
  if (point && SUCCEEDED(point->Unadvise(static_cast<DWORD>(connection)))) connection = 0;
}

} // namespace officecomp
