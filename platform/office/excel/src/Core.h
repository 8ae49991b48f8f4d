// The Excel double's server machinery (private): the member tables built from the interface rows, the
// conversions between typed values and variants, ObjectCore (journal, faults, version gate, dispatch,
// value store) and the row-generated object classes every server object derives from.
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

enum class MemberKind : std::uint8_t { Property, Method };

struct InterfaceInfo;

struct MemberInfo {
  std::u16string_view Name;
  std::string NameUtf8;
  DISPID DispId = 0;
  MemberKind Kind = MemberKind::Method;
  bool Writable = false;
  bool Locale = false;
  int MinVersion = 8;
  OleVariant (*Default)() = nullptr; // properties: what a fresh Excel reports
  VARTYPE Type = VT_EMPTY;           // property type / method result (VT_EMPTY: none)
  std::vector<VARTYPE> ArgTypes;     // index arguments / method arguments
  const InterfaceInfo* Owner = nullptr;

  bool Is(std::u16string_view name) const noexcept { return Name == name; }
};

struct InterfaceInfo {
  std::string Name;
  const IID* Iid = nullptr;
  std::vector<MemberInfo> Members;
  TDispatchTable Names;

  const MemberInfo* Find(std::u16string_view name) const noexcept;
  const MemberInfo* FindDispId(DISPID id) const noexcept;
  // The member by exact name; a missing row is a programming error of the double (raises).
  const MemberInfo& Member(std::u16string_view name) const;
};

// The table of a row-declared interface by name ("_Application", "Workbooks", "ExcelRange", ...).
const InterfaceInfo& Interface(std::string_view name);

// An event of an event interface: its DISPID.
DISPID EventDispId(std::string_view eventInterface, std::u16string_view event);

// ---- Typed values <-> variants -----------------------------------------------------------------------

template <class T> struct VarTypeOf {
  static constexpr VARTYPE value = VT_DISPATCH; // interfaces
};
template <> struct VarTypeOf<void> { static constexpr VARTYPE value = VT_EMPTY; };
template <> struct VarTypeOf<WordBool> { static constexpr VARTYPE value = VT_BOOL; };
template <> struct VarTypeOf<std::int32_t> { static constexpr VARTYPE value = VT_I4; };
template <> struct VarTypeOf<std::uint32_t> {
  static constexpr VARTYPE value = VT_I4; // Excel hands its enumerations out as 32-bit integers
};
template <> struct VarTypeOf<double> { static constexpr VARTYPE value = VT_R8; };
template <> struct VarTypeOf<float> { static constexpr VARTYPE value = VT_R4; };
template <> struct VarTypeOf<WideString> { static constexpr VARTYPE value = VT_BSTR; };
template <> struct VarTypeOf<OleVariant> { static constexpr VARTYPE value = VT_VARIANT; };
template <> struct VarTypeOf<xlrows::IntegerRef> {
  static constexpr VARTYPE value = VT_I4 | VT_BYREF; // filled in by the callee
};

inline OleVariant ToVariant(WordBool v) {
  return OleVariant::FromBool(v);
}
inline OleVariant ToVariant(std::int32_t v) {
  return OleVariant(v);
}
inline OleVariant ToVariant(std::uint32_t v) {
  return OleVariant(static_cast<std::int32_t>(v));
}
inline OleVariant ToVariant(double v) {
  return OleVariant(v);
}
inline OleVariant ToVariant(float v) {
  return OleVariant(v);
}
inline OleVariant ToVariant(const WideString& v) {
  return OleVariant(v);
}
inline OleVariant ToVariant(const char16_t* v) {
  return OleVariant(v);
}
inline OleVariant ToVariant(const OleVariant& v) {
  return v;
}
inline OleVariant ToVariant(std::int32_t* ref) {
  return OleVariant::ByRef(VT_I4, ref);
}
inline OleVariant ToVariant(std::nullptr_t) {
  return OleVariant(static_cast<IDispatch*>(nullptr));
}
template <class I>
requires std::is_base_of_v<IDispatch, I> OleVariant ToVariant(I* p) {
  return OleVariant(static_cast<IDispatch*>(p));
}

template <class... T> std::array<OleVariant, sizeof...(T)> ArgPack(const T&... v) {
  return {ToVariant(v)...};
}

// The typed out-value of a variant result; E_POINTER for a null out, DISP_E_TYPEMISMATCH when it does
// not convert.
HRESULT FromVariant(const OleVariant& v, WordBool* out);
HRESULT FromVariant(const OleVariant& v, std::int32_t* out);
HRESULT FromVariant(const OleVariant& v, std::uint32_t* out);
HRESULT FromVariant(const OleVariant& v, double* out);
HRESULT FromVariant(const OleVariant& v, float* out);
HRESULT FromVariant(const OleVariant& v, WideString* out);
HRESULT FromVariant(const OleVariant& v, OleVariant* out);
HRESULT QueryFromVariant(const OleVariant& v, const IID& iid, void** out);
template <class I>
requires std::is_base_of_v<IUnknown, I> HRESULT FromVariant(const OleVariant& v, I** out) {
  return QueryFromVariant(v, uuidof<I>(), reinterpret_cast<void**>(out));
}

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

  // Every call of a typed member or Invoke comes here: server gone, object disconnected, version gate,
  // planned fault, journal, then the behaviour. args are in declared order (put: value last).
  HRESULT Call(const MemberInfo& m, CallKind kind, std::span<const OleVariant> args, std::optional<LCID> lcid,
               OleVariant* result) noexcept;

  HRESULT DispGetIDsOfNames(const char16_t* const* names, std::uint32_t count, DISPID* ids) noexcept;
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
  HRESULT GetIDsOfNames(const IID&, const char16_t* const* rgszNames, std::uint32_t cNames, LCID,
                        DISPID* rgDispId) override {
    return DispGetIDsOfNames(rgszNames, cNames, rgDispId);
  }
  HRESULT Invoke(DISPID dispIdMember, const IID&, LCID lcid, std::uint16_t wFlags, DISPPARAMS* pDispParams,
                 OleVariant* pVarResult, EXCEPINFO* pExcepInfo, std::uint32_t* puArgErr) override {
    return DispInvoke(dispIdMember, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
  }
  // IConnectionPointContainer
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override { return EnumPoints(ppEnum); }
  HRESULT FindConnectionPoint(const IID& riid, IConnectionPoint** ppCP) override {
    return FindPoint(riid, ppCP);
  }
  // IExcelDoubleObject
  ObjectCore* Core() noexcept override { return this; }

  IDispatch* Dispatch() noexcept override { return static_cast<I*>(this); }
  ULONG References() const noexcept override { return this->RefCount(); }
  TConnectionPointContainer& Points() noexcept override { return FPoints; }

protected:
  const MemberInfo& Row(std::u16string_view name) const { return Info().Member(name); }

  // The typed members, generated from the rows, come through here.
  template <class Out, std::size_t N>
  HRESULT TypedGet(const MemberInfo& m, const std::array<OleVariant, N>& args, std::optional<LCID> lcid,
                   Out out) {
    return CallInto(m, CallKind::Get, args, lcid, out);
  }
  template <std::size_t N>
  HRESULT TypedPut(const MemberInfo& m, const std::array<OleVariant, N>& args, std::optional<LCID> lcid) {
    return Call(m, CallKind::Put, args, lcid, nullptr);
  }
  template <std::size_t N>
  HRESULT TypedCall(const MemberInfo& m, const std::array<OleVariant, N>& args, std::optional<LCID> lcid) {
    return Call(m, CallKind::Method, args, lcid, nullptr);
  }
  template <class Out, std::size_t N>
  HRESULT TypedCall(const MemberInfo& m, const std::array<OleVariant, N>& args, std::optional<LCID> lcid,
                    Out out) {
    return CallInto(m, CallKind::Method, args, lcid, out);
  }

private:
  // A call whose result goes to a typed out-parameter, written only after a success.
  template <class Out, std::size_t N>
  HRESULT CallInto(const MemberInfo& m, CallKind kind, const std::array<OleVariant, N>& args,
                   std::optional<LCID> lcid, Out out) {
    OleVariant r;
    HRESULT hr = Call(m, kind, args, lcid, &r);
    return SUCCEEDED(hr) ? FromVariant(r, out) : hr;
  }

  TConnectionPointContainer FPoints;
};

// ---- The row-generated classes: RowsOf_<Interface> implements every typed member -------------------

#define OC_SRV_PARAMS(...) OC_XL_FOR_EACH(OC_SRV_PARAM, __VA_ARGS__)
#define OC_SRV_PARAM(pair) OC_SRV_PARAM_ pair
#define OC_SRV_PARAM_(T, Arg) , In<T> p_##Arg
#define OC_SRV_NAMES(...) OC_XL_FOR_EACH(OC_SRV_NAME, __VA_ARGS__)
#define OC_SRV_NAME(pair) OC_SRV_NAME_ pair
#define OC_SRV_NAME_(T, Arg) , p_##Arg
#define OC_SRV_LCID(Locale) OC_XL_CAT(OC_SRV_LCID_, Locale)
#define OC_SRV_LCID_LOC std::optional<LCID>(lcid)
#define OC_SRV_LCID_NOLOC std::optional<LCID>()

#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  class RowsOf_##Name : public ServerObject<Ns::Name> {                                                      \
  public:                                                                                                    \
    using InterfaceType = Ns::Name;                                                                          \
    static const InterfaceInfo& Table() { return server::Interface(#Name); }                                 \
    RowsOf_##Name(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node)                           \
        : ServerObject<Ns::Name>(std::move(server), std::move(node), Table()) {}
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#define OC_XL_END(Name)                                                                                      \
  }                                                                                                          \
  ;
#define OC_XL_PROP(I, Name, Type, Access, DispId, Locale, MinVer, Default, ...)                              \
  OC_XL_CAT(OC_SRV_PROP_, Access)(Name, Type, Locale __VA_OPT__(, ) __VA_ARGS__)
#define OC_SRV_PROP_RO(Name, Type, Locale, ...) OC_SRV_GET(Name, Type, Locale, __VA_ARGS__)
#define OC_SRV_PROP_RW(Name, Type, Locale, ...)                                                              \
  OC_SRV_GET(Name, Type, Locale, __VA_ARGS__) OC_SRV_PUT(Name, Type, Locale, __VA_ARGS__)
#define OC_SRV_GET(Name, Type, Locale, ...)                                                                  \
  HRESULT get_##Name(                                                                                        \
      OC_XL_PARAMS(OC_SRV_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale) OC_XL_OUT_PARAM(Type))) override {    \
    static const MemberInfo& m = Row(u"" #Name);                                                             \
    return TypedGet(m, ArgPack(OC_XL_PARAMS(OC_SRV_NAMES(__VA_ARGS__))), OC_SRV_LCID(Locale), RHS);          \
  }
#define OC_SRV_PUT(Name, Type, Locale, ...)                                                                  \
  HRESULT put_##Name(OC_XL_PARAMS(OC_SRV_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale), In<Type> RHS))        \
      override {                                                                                             \
    static const MemberInfo& m = Row(u"" #Name);                                                             \
    return TypedPut(m, ArgPack(OC_XL_PARAMS(OC_SRV_NAMES(__VA_ARGS__), RHS)), OC_SRV_LCID(Locale));          \
  }
#define OC_XL_METHOD(I, Name, Result, DispId, Locale, MinVer, ...)                                           \
  HRESULT Name(OC_XL_PARAMS(OC_SRV_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale) OC_XL_RESULT_PARAM(Result))) \
      override {                                                                                             \
    static const MemberInfo& m = Row(u"" #Name);                                                             \
    return TypedCall(m, ArgPack(OC_XL_PARAMS(OC_SRV_NAMES(__VA_ARGS__))),                                    \
                     OC_SRV_LCID(Locale) OC_XL_CAT(OC_SRV_RESULT_, OC_XL_IS_VOID(Result)));                  \
  }
#define OC_SRV_RESULT_1
#define OC_SRV_RESULT_0 , RHS
#include "officecomp/bindings/ExcelAll.def"
#undef OC_SRV_PROP_RO
#undef OC_SRV_PROP_RW
#undef OC_SRV_GET
#undef OC_SRV_PUT
#undef OC_SRV_RESULT_0
#undef OC_SRV_RESULT_1
#undef OC_SRV_NAMES
#undef OC_SRV_NAME
#undef OC_SRV_NAME_
#undef OC_SRV_PARAMS
#undef OC_SRV_PARAM
#undef OC_SRV_PARAM_
#undef OC_SRV_LCID
#undef OC_SRV_LCID_LOC
#undef OC_SRV_LCID_NOLOC

} // namespace officecomp::office::excel::server
