// The Excel double's server machinery (private): the member tables built from the interface rows and
// the members' identities, ObjectCore (journal, faults, version gate, dispatch, value store) and the
// row-generated object classes every server object derives from. The objects answer IUnknown, IDispatch
// and their connection points only: every member is reached through GetIDsOfNames and Invoke.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/office/excel/ExcelDouble.h"

namespace officecomp::office::excel::server {

using namespace ::officecomp::Excel;
using namespace ::officecomp::Office;
using xlrows::Double;
using xlrows::In;
using xlrows::Integer;
using xlrows::Out;
using xlrows::Single;

// ---- Member tables -------------------------------------------------------------------------------
// One constexpr table per interface, built from its rows in Core.cpp. Behaviour names a member by its
// identity, generated from the same rows (`m.Is(Id::Visible)` on the application, `Row(id::_Workbook::
// ReadOnly)` anywhere), so a misspelt member does not compile.

enum class MemberKind : std::uint8_t { Property, Method };

// Every row-declared interface, in row order.
enum class Iface : std::uint16_t {
#define OC_XL_INTERFACE(Ns, Name, Base, Iid) Name,
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) Name,
#include "officecomp/bindings/ExcelAll.def"
};

// The members of each interface: id::<Interface>::<Member>, numbered in row order.
#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  namespace id::Name {                                                                                       \
  enum RowId : std::uint16_t {
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#define OC_XL_END(Name)                                                                                      \
  }                                                                                                          \
  ;                                                                                                          \
  }
#define OC_XL_PROP(I, Name, ...) Name,
#define OC_XL_METHOD(I, Name, ...) Name,
#define OC_XL_DISP_PROP(I, Name, ...) Name,
#define OC_XL_DISP_METHOD(I, Name, ...) Name,
#include "officecomp/bindings/ExcelAll.def"

// Which interface a member identity belongs to.
template <class E> struct RowsOfId;
#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  template <> struct RowsOfId<id::Name::RowId> { static constexpr Iface Interface = Iface::Name; };
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#include "officecomp/bindings/ExcelAll.def"

template <class E>
concept MemberId = requires {
  RowsOfId<E>::Interface;
};

// What a fresh Excel reports for a property, as data: a number, a text, a boolean, nothing or null.
struct RowDefault {
  enum class Kind : std::uint8_t { Empty, Int, Real, Bool, Text, Null };
  Kind K = Kind::Empty;
  std::int64_t I = 0;
  double D = 0;
  const char16_t* S = nullptr;
};

inline constexpr std::size_t MaxRowArgs = 31; // Application.Run: the macro and 30 arguments

// The members every interface has and ObjectCore answers itself.
enum class CommonMember : std::uint8_t { None, Application, Parent };

struct MemberInfo {
  std::u16string_view Name;
  std::string_view NameUtf8;
  DISPID DispId = 0;
  MemberKind Kind = MemberKind::Method;
  bool Writable = false;
  bool Locale = false;
  int MinVersion = 8;
  VARTYPE Type = VT_EMPTY; // property type / method result (VT_EMPTY: none)
  RowDefault Default;      // properties: what a fresh Excel reports
  Iface Interface{};
  std::uint16_t Index = 0; // the member's identity within its interface
  std::uint8_t ArgCount = 0;
  CommonMember Common = CommonMember::None;
  VARTYPE Args[MaxRowArgs] = {}; // index arguments / method arguments
  // The arguments' names as the rows spell them, each followed by a comma ("Filename,UpdateLinks,").
  std::u16string_view ArgNames;
  // The arguments that carry a password (bit i: argument i), by their names (office/common/Passwords.h).
  std::uint32_t PasswordArgs = 0;

  std::span<const VARTYPE> ArgTypes() const noexcept { return {Args, ArgCount}; }
  bool IsPasswordArgument(std::size_t i) const noexcept { return i < 32 && (PasswordArgs >> i & 1u) != 0; }
  // The position of the argument of this name (ASCII case-insensitive), or -1 when it has none.
  int ArgPosition(std::u16string_view name) const noexcept;
  template <MemberId E> constexpr bool Is(E e) const noexcept {
    return Interface == RowsOfId<E>::Interface && Index == static_cast<std::uint16_t>(e);
  }
  // The default as a variant of the property's type.
  OleVariant DefaultValue() const;
};

struct InterfaceInfo {
  std::string_view Name;
  const IID* Iid = nullptr;
  std::span<const MemberInfo> Members;
  TDispatchTable Names;
  std::vector<std::pair<DISPID, const MemberInfo*>> ByDispId; // sorted; the first row of a DISPID
  // ByDispId hashed by DISPID (open addressing, linear probing): each slot holds an index into ByDispId
  // plus one, or 0 for none. Its size is a power of two at least twice the members'.
  std::vector<std::uint16_t> DispIdSlots;
  unsigned DispIdShift = 32; // 32 - log2(slot count)

  // By name, ASCII case-insensitive as automation compares names; null when there is none.
  const MemberInfo* Find(std::u16string_view name) const noexcept;
  const MemberInfo* FindDispId(DISPID id) const noexcept;
  // The slot where the probe for id starts.
  std::size_t DispIdHome(DISPID id) const noexcept {
    return DispIdShift >= 32 ? 0 : (static_cast<std::uint32_t>(id) * 0x9E3779B1u) >> DispIdShift;
  }
};

// The table of an interface by its ordinal or its name ("_Application", "Workbooks", "ExcelRange", ...);
// a name without a table is a fault of the double (raises).
const InterfaceInfo& Interface(Iface i);
const InterfaceInfo& Interface(std::string_view name);
// Every interface's table.
std::span<const InterfaceInfo> Interfaces();

// The row of a member identity.
const MemberInfo& RowOf(Iface i, std::uint16_t index) noexcept;
template <MemberId E> const MemberInfo& Row(E e) noexcept {
  return RowOf(RowsOfId<E>::Interface, static_cast<std::uint16_t>(e));
}

// An event of an event interface: its DISPID.
DISPID EventDispId(std::string_view eventInterface, std::u16string_view event);

// Coerces an Invoke argument to a row type (VT_VARIANT: as it is, by-reference values read through).
HRESULT CoerceArg(const OleVariant& in, VARTYPE type, OleVariant& out);

// ---- Server objects ----------------------------------------------------------------------------------

// A private interface every object of the double answers, so that the double recognises its own objects
// among interface arguments.
inline constexpr GUID IID_IExcelDoubleObject = MakeGUID("{6D1F3C2A-8E47-4B59-9A0D-3C5E7F21B804}");
struct IExcelDoubleObject : IUnknown {
  static constexpr const GUID& uuid = IID_IExcelDoubleObject;
  virtual ObjectCore* Core() noexcept = 0;

protected:
  ~IExcelDoubleObject() = default;
};

// The double's object behind an interface pointer, or null for a foreign one.
ObjectCore* CoreOf(IUnknown* p) noexcept;

// What every server object shares: its server and its node (the Excel state it shows), the call
// pipeline and IDispatch. The node's state outlives the object; the object keeps its server alive.
class ObjectCore {
public:
  ObjectCore(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node, const InterfaceInfo& info);
  ObjectCore(const ObjectCore&) = delete;
  ObjectCore& operator=(const ObjectCore&) = delete;
  virtual ~ObjectCore();

  ExcelServer& Server() const noexcept { return *FServer; }
  Node& GetNode() const noexcept { return *FNode; }
  const std::shared_ptr<Node>& NodePtr() const noexcept { return FNode; }
  const InterfaceInfo& Info() const noexcept { return FInfo; }
  std::string Path() const;
  std::string Kind() const;

  // The object as IDispatch, no reference taken.
  virtual IDispatch* Dispatch() noexcept = 0;
  virtual ULONG References() const noexcept = 0;
  virtual TConnectionPointContainer& Points() noexcept = 0;

  // Every Invoke comes here: server gone, object disconnected, version gate, planned fault, journal,
  // then the behaviour. args are in declared order (put: value last). The caller keeps the object
  // alive for the call (DispInvoke does).
  HRESULT Call(const MemberInfo& m, CallKind kind, std::span<const OleVariant> args, std::optional<LCID> lcid,
               OleVariant* result) noexcept;

  HRESULT DispGetIDsOfNames(OleNameList names, std::uint32_t count, DISPID* ids) noexcept;
  HRESULT DispInvoke(DISPID id, LCID lcid, std::uint16_t flags, DISPPARAMS* params, OleVariant* result,
                     EXCEPINFO* excepInfo, std::uint32_t* argErr) noexcept;
  HRESULT FindPoint(const IID& riid, IConnectionPoint** ppCP) noexcept;
  HRESULT EnumPoints(IEnumConnectionPoints** ppEnum) noexcept;

  // Sets error info with the description and returns code, as Excel does for a refused call.
  static HRESULT Fail(HRESULT code, std::string_view description);

  // A property's value as DoGet gives it, without journal, fault or gate (the test API's view).
  HRESULT Peek(const MemberInfo& m, OleVariant& result);

  // Fires an event of this object's event interface on its sinks (by Excel's event name).
  void Fire(std::u16string_view event, std::span<const OleVariant> args);

protected:
  // The behaviour behind Call. Defaults: a property reads and writes the node's value store (starting
  // from the row's default); a method does nothing and returns an empty result.
  virtual HRESULT DoGet(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result);
  virtual HRESULT DoPut(const MemberInfo& m, std::span<const OleVariant> args, const OleVariant& value);
  virtual HRESULT DoMethod(const MemberInfo& m, std::span<const OleVariant> args, OleVariant& result);

  // "Unable to set the <member> property of the <class> class"
  HRESULT RefusePut(const MemberInfo& m) const;

  // Gives the object its connection point for an event interface ("AppEvents", DIID_AppEvents).
  void AddEvents(const IID& iid, std::string eventInterface);

  // The event interface of this object's connection point (DIID_AppEvents, ...), or null for none.
  const IID* FEventIid = nullptr;
  std::string FEventInterface;

private:
  std::shared_ptr<ExcelServer> FServer;
  std::shared_ptr<Node> FNode;
  const InterfaceInfo& FInfo;
};

// The COM side of a server object for interface I: reference counting, QueryInterface, IDispatch and
// the connection point container, all forwarding to ObjectCore.
template <class I>
class ServerObject : public TDispatchObject<I, IConnectionPointContainer, IExcelDoubleObject>,
                     public ObjectCore {
public:
  ServerObject(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node, const InterfaceInfo& info)
      : ObjectCore(std::move(server), std::move(node), info), FPoints(*this) {}

  // IDispatch: names through the member table (with the version gate), calls through ObjectCore.
  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID&, OleNameList rgszNames, std::uint32_t cNames, LCID,
                                           DISPID* rgDispId) override {
    return DispGetIDsOfNames(rgszNames, cNames, rgDispId);
  }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID dispIdMember, const IID&, LCID lcid, std::uint16_t wFlags,
                                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                    std::uint32_t* puArgErr) override {
    return DispInvoke(dispIdMember, lcid, wFlags, pDispParams, AsOleVariant(pVarResult), pExcepInfo,
                      puArgErr);
  }
  // IConnectionPointContainer
  HRESULT OFFICECOMP_STDCALL EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
    return EnumPoints(ppEnum);
  }
  HRESULT OFFICECOMP_STDCALL FindConnectionPoint(const IID& riid, IConnectionPoint** ppCP) override {
    return FindPoint(riid, ppCP);
  }
  // IExcelDoubleObject
  ObjectCore* Core() noexcept override { return this; }

  IDispatch* Dispatch() noexcept override { return static_cast<I*>(this); }
  ULONG References() const noexcept override { return this->RefCount(); }
  TConnectionPointContainer& Points() noexcept override { return FPoints; }

private:
  TConnectionPointContainer FPoints;
};

// ---- The row-generated classes: RowsOf_<Interface> is the server object of an interface -------------

#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  class RowsOf_##Name : public ServerObject<Ns::Name> {                                                      \
  public:                                                                                                    \
    using InterfaceType = Ns::Name;                                                                          \
    using Id = id::Name::RowId;                                                                              \
    static const InterfaceInfo& Table() { return server::Interface(Iface::Name); }                           \
    RowsOf_##Name(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node)                           \
        : ServerObject<Ns::Name>(std::move(server), std::move(node), Table()) {}                             \
  };
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#include "officecomp/bindings/ExcelAll.def"

} // namespace officecomp::office::excel::server
