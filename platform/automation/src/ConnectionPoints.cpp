// TConnectionPoint, TConnectionPointContainer, their enumerators, and InterfaceConnect /
// InterfaceDisconnect: one implementation for both backends.
#include "officecomp/automation/ConnectionPoints.h"
#include "RemoteSinks.h"

#include <algorithm>

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/automation/OleVariant.h"

namespace officecomp {

namespace {

// An enumerator over a snapshot taken when it is made; Hand gives out one item with a new reference.
template <class IEnum, class Item, class Out, void (*Hand)(const Item&, Out&)>
class TSnapshotEnum final : public TComObject<IEnum> {
public:
  explicit TSnapshotEnum(std::vector<Item> items) : FItems(std::move(items)) {}

  // Hands out up to celt items and moves on by the number given. With two items left and celt 3,
  // it fills two, sets the count to 2 and returns S_FALSE. The count pointer may be null only when
  // celt is at most 1, since S_OK or S_FALSE then tells the whole story.
  HRESULT OFFICECOMP_STDCALL Next(ULONG celt, Out* rgelt, ULONG* pcFetched) override {
    if (!rgelt || (celt > 1 && !pcFetched)) return E_POINTER;
    ULONG n = 0;
    for (; n < celt && FPos < FItems.size(); ++n, ++FPos)
      Hand(FItems[FPos], rgelt[n]);
    if (pcFetched) *pcFetched = n;
    return n == celt ? S_OK : S_FALSE;
  }
  HRESULT OFFICECOMP_STDCALL Skip(ULONG celt) override {
    // Cannot wrap below zero: Next and Skip both stop at the end, so FPos stays at or below the
    // item count.
    const std::size_t left = FItems.size() - FPos;
    FPos += std::min<std::size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
  }
  HRESULT OFFICECOMP_STDCALL Reset() override {
    FPos = 0;
    return S_OK;
  }
  HRESULT OFFICECOMP_STDCALL Clone(IEnum** ppEnum) override {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    return SafeCall([&] {
      auto* e = new TSnapshotEnum(FItems);
      // The clone goes on from the current position, not from the start, and moves independently
      // afterwards.
      e->FPos = FPos;
      *ppEnum = e;
      e->AddRef();
    });
  }

private:
  std::vector<Item> FItems;
  std::size_t FPos = 0;
};

void HandConnection(const TConnectionPoint::Connection& c, CONNECTDATA& out) {
  out.pUnk = c.Sink.Get();
  // The caller owns the reference in each CONNECTDATA and must release pUnk.
  if (out.pUnk) out.pUnk->AddRef();
  out.dwCookie = c.Cookie;
}
void HandPoint(const ComPtr<IConnectionPoint>& p, IConnectionPoint*& out) {
  out = p.Get();
  out->AddRef();
}

using TEnumConnections =
    TSnapshotEnum<IEnumConnections, TConnectionPoint::Connection, CONNECTDATA, HandConnection>;
using TEnumConnectionPoints =
    TSnapshotEnum<IEnumConnectionPoints, ComPtr<IConnectionPoint>, IConnectionPoint*, HandPoint>;

} // namespace

// ---- TConnectionPoint -------------------------------------------------------------------------

TConnectionPoint::TConnectionPoint(IConnectionPointContainer& container, const IID& eventIID,
                                   TSinkPolicy policy, std::uint32_t adviseLimit)
    : FContainer(container), FEventIID(eventIID), FPolicy(policy), FAdviseLimit(adviseLimit) {}

TConnectionPoint::~TConnectionPoint() {
  UnadviseAll();
}

// Answers for the point's own two interfaces only. The container is reached through
// GetConnectionPointContainer, not by a query.
HRESULT OFFICECOMP_STDCALL TConnectionPoint::QueryInterface(const IID& riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IConnectionPoint)) {
    *ppvObject = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

// The point has no count of its own: a reference to it is a reference to its container, so a
// client holding just the point keeps the whole source alive.
ULONG OFFICECOMP_STDCALL TConnectionPoint::AddRef() {
  return FContainer.AddRef();
}
ULONG OFFICECOMP_STDCALL TConnectionPoint::Release() {
  return FContainer.Release();
}

HRESULT OFFICECOMP_STDCALL TConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = FEventIID;
  return S_OK;
}

HRESULT OFFICECOMP_STDCALL TConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (!ppCPC) return E_POINTER;
  *ppCPC = &FContainer;
  FContainer.AddRef();
  return S_OK;
}

// Checks run in order: pointers, limit, then the interface the policy asks for. The cookie is
// zeroed early, so a failure after that leaves 0.
HRESULT OFFICECOMP_STDCALL TConnectionPoint::Advise(IUnknown* pUnkSink, TConnectionCookie* pdwCookie) {
  if (!pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  if (!pUnkSink) return E_POINTER;
  // A limit of 0 means unlimited.
  if (FAdviseLimit != 0 && FConnections.size() >= FAdviseLimit) return CONNECT_E_ADVISELIMIT;
  const IID& wanted = FPolicy == TSinkPolicy::EventInterface ? FEventIID : IID_IDispatch;
  ComPtr<IUnknown> sink;
  if (FAILED(pUnkSink->QueryInterface(wanted, sink.ReleaseAndGetVoidAddressOf())) || !sink)
    return CONNECT_E_CANNOTCONNECT;
  ComPtr<IDispatch> disp;
  // The result is ignored on purpose: under the EventInterface policy a sink without IDispatch may
  // still connect. Fire cannot call it and records E_NOINTERFACE for it.
  pUnkSink->QueryInterface(IID_IDispatch, disp.ReleaseAndGetVoidAddressOf());
  return SafeCall([&] {
    // The cookie is stored and advanced only after the entry is in the list, so if adding it
    // throws, the caller keeps 0 and no number is used up.
    FConnections.push_back(Connection{FNextCookie, std::move(sink), std::move(disp)});
    *pdwCookie = FNextCookie++;
  });
}

HRESULT OFFICECOMP_STDCALL TConnectionPoint::Unadvise(TConnectionCookie dwCookie) {
  auto it = std::find_if(FConnections.begin(), FConnections.end(),
                         [&](const Connection& c) { return c.Cookie == dwCookie; });
  if (dwCookie == 0 || it == FConnections.end()) return CONNECT_E_NOCONNECTION;
  Connection gone = std::move(*it); // released after the list is consistent: the sink may call back
  FConnections.erase(it);
  return S_OK;
}

HRESULT OFFICECOMP_STDCALL TConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  return SafeCall([&] {
    // Connections returns a copy whose entries hold their sinks, so later Advise and Unadvise
    // calls do not disturb an enumeration under way.
    auto* e = new TEnumConnections(Connections());
    *ppEnum = e;
    e->AddRef();
  });
}

bool TConnectionPoint::IsConnected(std::uint32_t cookie) const noexcept {
  return std::any_of(FConnections.begin(), FConnections.end(),
                     [&](const Connection& c) { return c.Cookie == cookie; });
}

std::vector<TConnectionPoint::Connection> TConnectionPoint::Connections() const {
  return FConnections;
}

// Swapping first means a sink that calls back while being released finds an empty list, not one
// being cleared.
void TConnectionPoint::UnadviseAll() noexcept {
  std::vector<Connection> gone;
  gone.swap(FConnections);
  gone.clear(); // sinks released here, after the list is empty
}

// Calls the sinks in the order they connected. A failing sink does not stop the rest; the first
// failure is what Fire returns. The results list gets one entry per sink handled, none for a sink
// skipped as unadvised, so it can be shorter than the list of connections at the start.
HRESULT TConnectionPoint::Fire(DISPID id, std::span<const OleVariant> args, std::vector<HRESULT>* results) {
  // A sink may drop the last reference on the source during its call (an application's quit event
  // releasing the application): the source, and with it this point, stays alive until Fire returns.
  ComPtr<IConnectionPointContainer> keepAlive(&FContainer);
  // Sinks may advise or unadvise during their call, which would invalidate iterators into
  // FConnections. The copy also keeps each sink alive; one that connects during this call first
  // hears the next event.
  const std::vector<Connection> snapshot = FConnections;
  const std::size_t n = args.size();
  // One block serves all sinks and is refilled for each, last argument first as DISPPARAMS
  // requires: for a, b, c, the loop writes a to index 2, b to 1 and c to 0.
  std::vector<OleVariant> block(n);
  HRESULT first = S_OK;
  for (const Connection& c : snapshot) {
    if (!IsConnected(c.Cookie)) continue; // unadvised by an earlier sink during this call
    // Stands as the result for a sink that has no IDispatch.
    HRESULT hr = E_NOINTERFACE;
    if (c.Dispatch) {
      // fresh copies per sink: a sink may change its by-value arguments
      for (std::size_t i = 0; i < n; ++i)
        block[n - 1 - i] = args[i];
      DISPPARAMS dp{};
      dp.rgvarg = n ? block.data() : nullptr;
      dp.cArgs = static_cast<std::uint32_t>(n);
      OleVariant result;
      EXCEPINFO info{};
      std::uint32_t argErr = 0;
      hr = c.Dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &dp, &result, &info, &argErr);
      ClearExcepInfo(info);
      // The source has read the sink's result: error info the sink set with a failure (a handler's
      // exception) is taken with it, never left for a later, unrelated failure to carry.
      if (FAILED(hr)) ClearErrorInfo();
    }
    if (results) results->push_back(hr);
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  }
  return first;
}

// ---- TConnectionPointContainer ----------------------------------------------------------------

TConnectionPoint& TConnectionPointContainer::AddConnectionPoint(const IID& eventIID, TSinkPolicy policy,
                                                                std::uint32_t adviseLimit) {
  // Each point is allocated separately, so the reference returned here stays valid when FPoints
  // grows.
  FPoints.push_back(std::make_unique<TConnectionPoint>(FOwner, eventIID, policy, adviseLimit));
  return *FPoints.back();
}

TConnectionPoint* TConnectionPointContainer::Find(const IID& eventIID) const noexcept {
  for (const auto& p : FPoints)
    if (IsEqualGUID(p->EventIID(), eventIID)) return p.get();
  return nullptr;
}

std::size_t TConnectionPointContainer::SinkCount() const noexcept {
  std::size_t n = 0;
  for (const auto& p : FPoints)
    n += p->SinkCount();
  return n;
}

HRESULT OFFICECOMP_STDCALL TConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  return SafeCall([&] {
    std::vector<ComPtr<IConnectionPoint>> items;
    for (const auto& p : FPoints)
      items.emplace_back(p.get());
    auto* e = new TEnumConnectionPoints(std::move(items));
    *ppEnum = e;
    e->AddRef();
  });
}

HRESULT OFFICECOMP_STDCALL TConnectionPointContainer::FindConnectionPoint(const IID& riid,
                                                                          IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = Find(riid);
  if (!*ppCP) return CONNECT_E_NOCONNECTION;
  (*ppCP)->AddRef();
  return S_OK;
}

// ---- Client side ------------------------------------------------------------------------------

namespace {
// Returns an empty pointer when the source is null, has no container or has no point for iid, so
// callers need just one test.
ComPtr<IConnectionPoint> FindPoint(IUnknown* source, const IID& iid) {
  ComPtr<IConnectionPoint> point;
  if (!source) return point;
  ComPtr<IConnectionPointContainer> container;
  if (FAILED(source->QueryInterface(IID_IConnectionPointContainer, container.ReleaseAndGetVoidAddressOf())) ||
      !container)
    return point;
  if (FAILED(container->FindConnectionPoint(iid, point.ReleaseAndGetAddressOf()))) point = nullptr;
  return point;
}
} // namespace

// Reports failure only through connection, which is then 0; nothing is raised.
void InterfaceConnect(IUnknown* source, const IID& iid, IUnknown* sink, std::uint32_t& connection) noexcept {
  connection = 0;
  try {
    ComPtr<IConnectionPoint> point = FindPoint(source, iid);
    if (!point) return;
    TConnectionCookie cookie = 0;
    if (SUCCEEDED(point->Advise(sink, &cookie))) {
      connection = static_cast<std::uint32_t>(cookie);
      detail::NoteAdvisedSink(source, iid, connection, sink);
    }
  } catch (...) {
    connection = 0;
  }
}

// Does nothing for 0, so a second call after a successful disconnect is harmless. If the point
// cannot be found or Unadvise fails, connection keeps its cookie.
void InterfaceDisconnect(IUnknown* source, const IID& iid, std::uint32_t& connection) noexcept {
  if (connection == 0) return;
  try {
    ComPtr<IConnectionPoint> point = FindPoint(source, iid);
    // Saved because connection is zeroed on success, while NoteUnadvised still needs the cookie to
    // know which sink is meant.
    const std::uint32_t cookie = connection;
    if (point && SUCCEEDED(point->Unadvise(connection))) connection = 0;
    detail::NoteUnadvised(source, iid, cookie, connection == 0);
  } catch (...) {
  }
}

} // namespace officecomp
