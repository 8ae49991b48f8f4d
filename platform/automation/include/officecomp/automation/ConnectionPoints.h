// Connection points: IConnectionPointContainer / IConnectionPoint with their enumerators, the
// reusable TConnectionPoint and TConnectionPointContainer that servers embed, and InterfaceConnect /
// InterfaceDisconnect, the client's way to attach an event sink.
//
// Cookies are TConnectionCookie (32 bits), handed out from 1 up per connection point; 0 means "not
// connected".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/ComObject.h"

#include "officecomp/automation/OleVariant.h"

#if OFFICECOMP_AUTOMATION_WINDOWS // the system's interfaces and CONNECTDATA otherwise
#include "officecomp/automation/win/ConnectionPoints.h"
#else

namespace officecomp {

using TConnectionCookie = std::uint32_t;

inline constexpr GUID IID_IConnectionPointContainer = MakeGUID("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr GUID IID_IEnumConnectionPoints = MakeGUID("{B196B285-BAB4-101A-B69C-00AA00341D07}");
inline constexpr GUID IID_IConnectionPoint = MakeGUID("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr GUID IID_IEnumConnections = MakeGUID("{B196B287-BAB4-101A-B69C-00AA00341D07}");

struct IConnectionPoint;
struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk = nullptr; // counted: the receiver releases it
  std::uint32_t dwCookie = 0;
};

struct IEnumConnections : IUnknown {
  static constexpr const GUID& uuid = IID_IEnumConnections;
  // Up to celt connections (each pUnk AddRef'd); S_FALSE when fewer were left.
  virtual HRESULT OFFICECOMP_STDCALL Next(ULONG celt, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
  virtual HRESULT OFFICECOMP_STDCALL Skip(ULONG celt) = 0;
  virtual HRESULT OFFICECOMP_STDCALL Reset() = 0;
  virtual HRESULT OFFICECOMP_STDCALL Clone(IEnumConnections** ppEnum) = 0;

protected:
  ~IEnumConnections() = default;
};

struct IEnumConnectionPoints : IUnknown {
  static constexpr const GUID& uuid = IID_IEnumConnectionPoints;
  virtual HRESULT OFFICECOMP_STDCALL Next(ULONG celt, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
  virtual HRESULT OFFICECOMP_STDCALL Skip(ULONG celt) = 0;
  virtual HRESULT OFFICECOMP_STDCALL Reset() = 0;
  virtual HRESULT OFFICECOMP_STDCALL Clone(IEnumConnectionPoints** ppEnum) = 0;

protected:
  ~IEnumConnectionPoints() = default;
};

struct IConnectionPoint : IUnknown {
  static constexpr const GUID& uuid = IID_IConnectionPoint;
  virtual HRESULT OFFICECOMP_STDCALL GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT OFFICECOMP_STDCALL GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  // S_OK and *pdwCookie; CONNECT_E_CANNOTCONNECT for a sink of the wrong kind, CONNECT_E_ADVISELIMIT,
  // E_POINTER for null arguments (*pdwCookie is 0 on failure).
  virtual HRESULT OFFICECOMP_STDCALL Advise(IUnknown* pUnkSink, TConnectionCookie* pdwCookie) = 0;
  // S_OK, or CONNECT_E_NOCONNECTION for a cookie that is not connected.
  virtual HRESULT OFFICECOMP_STDCALL Unadvise(TConnectionCookie dwCookie) = 0;
  virtual HRESULT OFFICECOMP_STDCALL EnumConnections(IEnumConnections** ppEnum) = 0;

protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr const GUID& uuid = IID_IConnectionPointContainer;
  virtual HRESULT OFFICECOMP_STDCALL EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
  // S_OK and *ppCP (AddRef'd); CONNECT_E_NOCONNECTION when the object has no point for riid.
  virtual HRESULT OFFICECOMP_STDCALL FindConnectionPoint(const IID& riid, IConnectionPoint** ppCP) = 0;

protected:
  ~IConnectionPointContainer() = default;
};

} // namespace officecomp
#endif // OFFICECOMP_AUTOMATION_WINDOWS

namespace officecomp {

// Which sinks a connection point accepts.
enum class TSinkPolicy {
  AnyDispatch,    // any sink that answers IDispatch
  EventInterface, // only a sink that answers the point's own event interface identifier
};

// A connection point embedded in a server object. It has no lifetime of its own: AddRef and Release
// go to the container, so the point lives exactly as long as the object that embeds it. It holds a
// counted reference on each sink until Unadvise, UnadviseAll or its destruction.
class TConnectionPoint final : public IConnectionPoint {
public:
  struct Connection {
    std::uint32_t Cookie;
    ComPtr<IUnknown> Sink;      // what the sink answered for the policy's identifier
    ComPtr<IDispatch> Dispatch; // the sink's IDispatch (null when it answers none), used by Fire
  };

  // adviseLimit 0 means unlimited.
  TConnectionPoint(IConnectionPointContainer& container, const IID& eventIID,
                   TSinkPolicy policy = TSinkPolicy::AnyDispatch, std::uint32_t adviseLimit = 0);
  TConnectionPoint(const TConnectionPoint&) = delete;
  TConnectionPoint& operator=(const TConnectionPoint&) = delete;
  ~TConnectionPoint();

  // IUnknown (answers IUnknown and IConnectionPoint; counting goes to the container)
  HRESULT OFFICECOMP_STDCALL QueryInterface(const IID& riid, void** ppvObject) override;
  ULONG OFFICECOMP_STDCALL AddRef() override;
  ULONG OFFICECOMP_STDCALL Release() override;
  // IConnectionPoint
  HRESULT OFFICECOMP_STDCALL GetConnectionInterface(IID* pIID) override;
  HRESULT OFFICECOMP_STDCALL GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  HRESULT OFFICECOMP_STDCALL Advise(IUnknown* pUnkSink, TConnectionCookie* pdwCookie) override;
  HRESULT OFFICECOMP_STDCALL Unadvise(TConnectionCookie dwCookie) override;
  HRESULT OFFICECOMP_STDCALL EnumConnections(IEnumConnections** ppEnum) override;

  const IID& EventIID() const noexcept { return FEventIID; }
  TSinkPolicy Policy() const noexcept { return FPolicy; }
  std::size_t SinkCount() const noexcept { return FConnections.size(); }
  bool IsConnected(std::uint32_t cookie) const noexcept;
  // A snapshot of the connections (references held by the copy).
  std::vector<Connection> Connections() const;
  // Releases every sink.
  void UnadviseAll() noexcept;

  // Calls Invoke(id, DISPATCH_METHOD) on every sink connected when Fire starts, in advise order,
  // with `args` in declared order (reversed into the last-first block; pass OleVariant::ByRef values
  // for by-reference arguments, which sinks write through). Works on a snapshot: a sink may unadvise
  // itself or others during the call; a sink unadvised before its turn is skipped. Returns S_OK when
  // every sink succeeded, else the first failure (all sinks are still called). `results`, when given,
  // receives each called sink's Invoke result code in order. The container is kept alive (AddRef /
  // Release) for the duration, so a sink may release the source during its call; call Fire only on a
  // source that is referenced.
  HRESULT Fire(DISPID id, std::span<const OleVariant> args, std::vector<HRESULT>* results = nullptr);
  HRESULT Fire(DISPID id, std::initializer_list<OleVariant> args = {},
               std::vector<HRESULT>* results = nullptr) {
    return Fire(id, std::span<const OleVariant>(args.begin(), args.size()), results);
  }

private:
  IConnectionPointContainer& FContainer;
  IID FEventIID;
  TSinkPolicy FPolicy;
  std::uint32_t FAdviseLimit;
  std::uint32_t FNextCookie = 1;
  std::vector<Connection> FConnections; // advise order
};

// The connection points of a server object, for the object's IConnectionPointContainer methods to
// forward to: `return FPoints.FindConnectionPoint(riid, ppCP);`.
class TConnectionPointContainer {
public:
  // `owner` is the server object's container interface (the points count references on it).
  explicit TConnectionPointContainer(IConnectionPointContainer& owner) : FOwner(owner) {}
  TConnectionPointContainer(const TConnectionPointContainer&) = delete;
  TConnectionPointContainer& operator=(const TConnectionPointContainer&) = delete;

  // Adds a point; the reference stays valid as long as the container.
  TConnectionPoint& AddConnectionPoint(const IID& eventIID, TSinkPolicy policy = TSinkPolicy::AnyDispatch,
                                       std::uint32_t adviseLimit = 0);
  // The point for eventIID, or null.
  TConnectionPoint* Find(const IID& eventIID) const noexcept;
  std::span<const std::unique_ptr<TConnectionPoint>> Points() const noexcept { return FPoints; }
  // Connected sinks over all points.
  std::size_t SinkCount() const noexcept;

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum);
  HRESULT FindConnectionPoint(const IID& riid, IConnectionPoint** ppCP);

private:
  IConnectionPointContainer& FOwner;
  std::vector<std::unique_ptr<TConnectionPoint>> FPoints;
};

// Connects sink to source's connection point for iid. connection is set to 0 first and receives the
// cookie on success; it stays 0 when source is null, answers no IConnectionPointContainer, has no
// point for iid, or the point refuses the sink. Never raises.
void InterfaceConnect(IUnknown* source, const IID& iid, IUnknown* sink, std::uint32_t& connection) noexcept;
// When connection is not 0: finds the same point and unadvises the cookie, setting connection to 0
// only when that succeeded (a failure at any step keeps the cookie). Never raises.
void InterfaceDisconnect(IUnknown* source, const IID& iid, std::uint32_t& connection) noexcept;

} // namespace officecomp
