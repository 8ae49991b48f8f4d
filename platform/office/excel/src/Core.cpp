// The Excel double's call pipeline: member tables expanded from the interface rows, variant conversions,
// and ObjectCore's Call / IDispatch / connection-point handling shared by every server object.
#include "Core.h"

#include <algorithm>
#include <map>

#include "Nodes.h"
#include "officecomp/automation/WideString.h"

namespace officecomp::office::excel::server {

// ---- Tables from the rows ----------------------------------------------------------------------------

namespace {

struct Tables {
  std::map<std::string, InterfaceInfo, std::less<>> Interfaces;
  std::map<std::string, std::map<std::u16string, DISPID, std::less<>>, std::less<>> Events;
};

MemberInfo MakeMember(std::u16string_view name, DISPID id, MemberKind kind, bool writable, bool locale,
                      int minVer, OleVariant (*dflt)(), VARTYPE type, std::vector<VARTYPE> args) {
  MemberInfo m;
  m.Name = name;
  m.NameUtf8 = WideToString(name);
  m.DispId = id;
  m.Kind = kind;
  m.Writable = writable;
  m.Locale = locale;
  m.MinVersion = minVer;
  m.Default = dflt;
  m.Type = type;
  m.ArgTypes = std::move(args);
  return m;
}

#define OC_SRV_VARTYPES(...) OC_XL_FOR_EACH(OC_SRV_VARTYPE, __VA_ARGS__)
#define OC_SRV_VARTYPE(pair) OC_SRV_VARTYPE_ pair
#define OC_SRV_VARTYPE_(T, Arg) , VarTypeOf<T>::value
#define OC_SRV_WRITABLE_RO false
#define OC_SRV_WRITABLE_RW true
#define OC_SRV_ROW_PROP(Name, Type, Access, DispId, Locale, MinVer, Default, ...)                            \
  t->Members.push_back(MakeMember(u"" #Name, DispId, MemberKind::Property,                                   \
                                  OC_XL_CAT(OC_SRV_WRITABLE_, Access), OC_XL_IS_LOC(Locale), MinVer,         \
                                  [] { return ToVariant(static_cast<In<Type>>(Default)); },                  \
                                  VarTypeOf<Type>::value, {OC_XL_PARAMS(OC_SRV_VARTYPES(__VA_ARGS__))}));
#define OC_SRV_ROW_METHOD(Name, Result, DispId, Locale, MinVer, ...)                                         \
  t->Members.push_back(MakeMember(u"" #Name, DispId, MemberKind::Method, false, OC_XL_IS_LOC(Locale),        \
                                  MinVer, nullptr, VarTypeOf<Result>::value,                                 \
                                  {OC_XL_PARAMS(OC_SRV_VARTYPES(__VA_ARGS__))}));

Tables BuildTables() {
  Tables all;
  InterfaceInfo* t = nullptr;
  std::map<std::u16string, DISPID, std::less<>>* events = nullptr;
#define OC_XL_INTERFACE(NS_, NAME_, BASE_, IID_)                                                             \
  t = &all.Interfaces[#NAME_];                                                                               \
  t->Name = #NAME_;                                                                                          \
  t->Iid = &NS_::IID_;                                                                                       \
  events = &all.Events[#NAME_];
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#define OC_XL_PROP(I, ...) OC_SRV_ROW_PROP(__VA_ARGS__)
#define OC_XL_DISP_PROP(I, ...) OC_SRV_ROW_PROP(__VA_ARGS__)
#define OC_XL_METHOD(I, ...) OC_SRV_ROW_METHOD(__VA_ARGS__)
#define OC_XL_DISP_METHOD(I, ...) OC_SRV_ROW_METHOD(__VA_ARGS__)
#define OC_XL_EVENT(I, Name, DispId, ...) (*events)[u"" #Name] = DispId;
#include "officecomp/bindings/ExcelAll.def"
#undef OC_SRV_ROW_PROP
#undef OC_SRV_ROW_METHOD
#undef OC_SRV_VARTYPES
#undef OC_SRV_VARTYPE
#undef OC_SRV_VARTYPE_
#undef OC_SRV_WRITABLE_RO
#undef OC_SRV_WRITABLE_RW
  for (auto& [name, info] : all.Interfaces) {
    for (auto& m : info.Members) {
      m.Owner = &info;
      info.Names.Add(m.Name, m.DispId);
    }
  }
  return all;
}

const Tables& AllTables() {
  static const Tables tables = BuildTables();
  return tables;
}

} // namespace

const MemberInfo* InterfaceInfo::Find(std::u16string_view name) const noexcept {
  for (const auto& m : Members)
    if (WideSameText(m.Name, name)) return &m;
  return nullptr;
}

const MemberInfo* InterfaceInfo::FindDispId(DISPID id) const noexcept {
  for (const auto& m : Members)
    if (m.DispId == id) return &m;
  return nullptr;
}

const MemberInfo& InterfaceInfo::Member(std::u16string_view name) const {
  for (const auto& m : Members)
    if (m.Name == name) return m;
  throw EExcelDoubleError("the Excel double has no row " + Name + "." + WideToString(name));
}

const InterfaceInfo& Interface(std::string_view name) {
  const auto& all = AllTables().Interfaces;
  auto it = all.find(name);
  if (it == all.end()) throw EExcelDoubleError("the Excel double has no interface " + std::string(name));
  return it->second;
}

DISPID EventDispId(std::string_view eventInterface, std::u16string_view event) {
  const auto& all = AllTables().Events;
  auto it = all.find(eventInterface);
  if (it != all.end()) {
    auto e = it->second.find(event);
    if (e != it->second.end()) return e->second;
  }
  throw EExcelDoubleError("the Excel double has no event " + std::string(eventInterface) + "." +
                          WideToString(event));
}

// ---- Conversions -------------------------------------------------------------------------------------

namespace {
template <class T, class F> HRESULT Convert(T* out, F&& f) {
  if (!out) return E_POINTER;
  try {
    *out = f();
    return S_OK;
  } catch (const EVariantError&) {
    return DISP_E_TYPEMISMATCH;
  }
}
} // namespace

HRESULT FromVariant(const OleVariant& v, WordBool* out) {
  return Convert(out, [&] { return v.ToWordBool(); });
}
HRESULT FromVariant(const OleVariant& v, std::int32_t* out) {
  return Convert(out, [&] { return v.ToInt32(); });
}
HRESULT FromVariant(const OleVariant& v, std::uint32_t* out) {
  return Convert(out, [&] { return static_cast<std::uint32_t>(v.ToInt32()); });
}
HRESULT FromVariant(const OleVariant& v, double* out) {
  return Convert(out, [&] { return v.ToDouble(); });
}
HRESULT FromVariant(const OleVariant& v, float* out) {
  return Convert(out, [&] { return v.ToSingle(); });
}
HRESULT FromVariant(const OleVariant& v, WideString* out) {
  return Convert(out, [&] { return v.ToWideString(); });
}
HRESULT FromVariant(const OleVariant& v, OleVariant* out) {
  return Convert(out, [&] { return v; });
}

HRESULT QueryFromVariant(const OleVariant& v, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<IUnknown> unk;
  try {
    unk = v.ToUnknown();
  } catch (const EVariantError&) {
    return DISP_E_TYPEMISMATCH;
  }
  if (!unk) return S_OK;
  return unk->QueryInterface(iid, out);
}

HRESULT CoerceArg(const OleVariant& in, VARTYPE type, OleVariant& out) {
  if (type & VT_BYREF) { // the caller's storage, written by the callee
    if (in.VType() != type) return DISP_E_TYPEMISMATCH;
    out = in;
    return S_OK;
  }
  OleVariant value = in.Deref();
  if (type == VT_VARIANT) {
    out = std::move(value);
    return S_OK;
  }
  if (type == VT_DISPATCH) {
    if (value.IsEmpty()) {
      out = OleVariant(static_cast<IDispatch*>(nullptr));
      return S_OK;
    }
    if (value.VType() == VT_DISPATCH) {
      out = std::move(value);
      return S_OK;
    }
    if (value.VType() == VT_UNKNOWN) {
      ComPtr<IDispatch> d;
      if (value.AsUnknown() &&
          SUCCEEDED(value.AsUnknown()->QueryInterface(IID_IDispatch, d.ReleaseAndGetVoidAddressOf()))) {
        out = OleVariant(d.Get());
        return S_OK;
      }
    }
    return DISP_E_TYPEMISMATCH;
  }
  return VariantChangeType(out, value, type);
}

ObjectCore* CoreOf(IUnknown* p) noexcept {
  if (!p) return nullptr;
  ComPtr<IExcelDoubleObject> own;
  if (FAILED(p->QueryInterface(IID_IExcelDoubleObject, own.ReleaseAndGetVoidAddressOf())) || !own)
    return nullptr;
  return own->Core();
}

// ---- ObjectCore ----------------------------------------------------------------------------------------

ObjectCore::ObjectCore(std::shared_ptr<ExcelServer> server, std::shared_ptr<Node> node,
                       const InterfaceInfo& info)
    : FServer(std::move(server)), FNode(std::move(node)), FInfo(info) {
  FServer->Register(this);
}

ObjectCore::~ObjectCore() {
  FNode->Detach(this);
  FServer->Unregister(this);
}

std::string ObjectCore::Path() const {
  return FNode->Path();
}
std::string ObjectCore::Kind() const {
  return FNode->KindName();
}

namespace {

// What the journal keeps of an argument: its value without references, and its text.
void JournalArg(const OleVariant& a, CallRecord& rec) {
  if (IsEmptyParam(a)) {
    rec.Args.push_back(a);
    rec.ArgTexts.push_back("EmptyParam");
    return;
  }
  OleVariant v = a.Deref();
  if (v.VType() == VT_DISPATCH || v.VType() == VT_UNKNOWN) {
    IUnknown* p = v.VType() == VT_DISPATCH ? static_cast<IUnknown*>(v.AsDispatch()) : v.AsUnknown();
    std::string text = "VT_DISPATCH:";
    if (!p) {
      text += "(null)";
    } else if (ObjectCore* core = CoreOf(p)) {
      text += "<" + core->Path() + ">";
    } else {
      text += "<object>";
    }
    rec.Args.push_back(OleVariant(static_cast<IDispatch*>(nullptr)));
    rec.ArgTexts.push_back(std::move(text));
    return;
  }
  rec.ArgTexts.push_back(v.DebugString());
  rec.Args.push_back(std::move(v));
}

} // namespace

HRESULT ObjectCore::Call(const MemberInfo& m, CallKind kind, std::span<const OleVariant> args,
                         std::optional<LCID> lcid, OleVariant* result) noexcept {
  try {
    ExcelServer& s = Server();
    if (s.HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
    if (!FNode->IsConnected()) return RPC_E_DISCONNECTED;
    ClearErrorInfo(); // what a failure of this call reports is set below, never left from before

    CallRecord rec;
    rec.Object = Path();
    rec.Member = m.NameUtf8;
    rec.Kind = kind;
    rec.Locale = lcid;
    for (const auto& a : args)
      JournalArg(a, rec);

    HRESULT hr = S_OK;
    PlannedFault hit;
    if (m.MinVersion > s.MajorVersion()) {
      hr = DISP_E_MEMBERNOTFOUND;
    } else if (kind == CallKind::Put && !(m.Kind == MemberKind::Property && m.Writable)) {
      hr = DISP_E_MEMBERNOTFOUND;
    } else if (s.MatchFault(rec.Object, m.NameUtf8, kind, hit)) {
      hr = hit.Code;
      if (!hit.Description.empty()) SetErrorInfo(StringToWide(hit.Description), u"Microsoft Excel");
    }
    rec.Result = hr;
    CallJournal& journal = s.Journal();
    const std::size_t index = journal.Size();
    const std::uint64_t generation = journal.Generation();
    journal.Append(std::move(rec));
    if (FAILED(hr)) return hr;

    OleVariant r;
    switch (kind) {
    case CallKind::Get: hr = DoGet(m, args, r); break;
    case CallKind::Put:
      hr = args.empty() ? DISP_E_PARAMNOTFOUND : DoPut(m, args.first(args.size() - 1), args.back());
      break;
    case CallKind::Method: hr = DoMethod(m, args, r); break;
    }
    if (journal.Generation() == generation && index < journal.Size()) journal[index].Result = hr;
    if (SUCCEEDED(hr) && result) *result = std::move(r);
    return hr;
  } catch (...) {
    return HandleSafeCallException();
  }
}

HRESULT ObjectCore::DoGet(const MemberInfo& m, std::span<const OleVariant>, OleVariant& result) {
  if (m.Type == VT_DISPATCH && m.Is(u"Application")) {
    result = OleVariant(Server().App().Face(Server()));
    return S_OK;
  }
  if (m.Type == VT_DISPATCH && m.Is(u"Parent")) {
    auto parent = FNode->Parent.lock();
    result = OleVariant(parent ? parent->Face(Server()) : ComPtr<IDispatch>());
    return S_OK;
  }
  result = FNode->Value(m);
  return S_OK;
}

HRESULT ObjectCore::Peek(const MemberInfo& m, OleVariant& result) {
  std::vector<OleVariant> args(m.ArgTypes.size(), EmptyParam);
  return DoGet(m, args, result);
}

HRESULT ObjectCore::DoPut(const MemberInfo& m, std::span<const OleVariant>, const OleVariant& value) {
  OleVariant stored;
  HRESULT hr = CoerceArg(value, m.Type, stored);
  if (FAILED(hr)) return hr;
  FNode->Value(m) = std::move(stored);
  return S_OK;
}

HRESULT ObjectCore::DoMethod(const MemberInfo&, std::span<const OleVariant>, OleVariant& result) {
  result.Clear();
  return S_OK;
}

HRESULT ObjectCore::Fail(HRESULT code, std::string_view description) {
  SetErrorInfo(StringToWide(description), u"Microsoft Excel");
  return code;
}

HRESULT ObjectCore::RefusePut(const MemberInfo& m) const {
  std::string cls = FInfo.Name;
  if (!cls.empty() && cls[0] == '_') cls.erase(0, 1);
  return Fail(XL_E_OBJECTDEFINED, "Unable to set the " + m.NameUtf8 + " property of the " + cls + " class");
}

HRESULT ObjectCore::DispGetIDsOfNames(const char16_t* const* names, std::uint32_t count,
                                      DISPID* ids) noexcept {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  if (Server().HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
  HRESULT hr = FInfo.Names.GetIDsOfNames(names, count, ids);
  if (SUCCEEDED(hr)) {
    const MemberInfo* m = FInfo.FindDispId(ids[0]);
    if (m && m->MinVersion > Server().MajorVersion()) {
      for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
  }
  return hr;
}

HRESULT ObjectCore::DispInvoke(DISPID id, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                               OleVariant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr) noexcept {
  try {
    if (Server().HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
    const MemberInfo* m = FInfo.FindDispId(id);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none;
    DISPPARAMS& dp = params ? *params : none;
    if (dp.cArgs < dp.cNamedArgs || (dp.cArgs && !dp.rgvarg)) return E_INVALIDARG;

    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    CallKind kind;
    if (put) {
      if (m->Kind != MemberKind::Property || !m->Writable) return DISP_E_MEMBERNOTFOUND;
      if (dp.cNamedArgs != 1 || !dp.rgdispidNamedArgs || dp.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTFOUND;
      kind = CallKind::Put;
    } else {
      if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
      if (dp.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
      kind = m->Kind == MemberKind::Property ? CallKind::Get : CallKind::Method;
    }

    const std::uint32_t positional = dp.cArgs - dp.cNamedArgs;
    if (positional > m->ArgTypes.size()) return DISP_E_BADPARAMCOUNT;
    std::vector<OleVariant> args;
    args.reserve(m->ArgTypes.size() + 1);
    for (std::uint32_t i = 0; i < m->ArgTypes.size(); ++i) {
      const VARTYPE type = m->ArgTypes[i];
      if (i >= positional) {
        // Left out: optional in Excel's sense, whatever its type (the member sees EmptyParam).
        args.push_back(EmptyParam);
        continue;
      }
      const std::uint32_t slot = dp.cArgs - 1 - i;
      const OleVariant& src = dp.rgvarg[slot];
      if (type == VT_VARIANT && IsEmptyParam(src)) {
        args.push_back(EmptyParam);
        continue;
      }
      OleVariant v;
      if (IsEmptyParam(src) || FAILED(CoerceArg(src, type, v))) {
        if (argErr) *argErr = slot;
        return IsEmptyParam(src) ? DISP_E_PARAMNOTFOUND : DISP_E_TYPEMISMATCH;
      }
      args.push_back(std::move(v));
    }
    if (put) {
      OleVariant v;
      if (FAILED(CoerceArg(dp.rgvarg[0], m->Type, v))) {
        if (argErr) *argErr = 0;
        return DISP_E_TYPEMISMATCH;
      }
      args.push_back(std::move(v));
    }

    OleVariant r;
    HRESULT hr = Call(*m, kind, args, m->Locale ? std::optional<LCID>(lcid) : std::nullopt, &r);
    if (FAILED(hr)) {
      if (excepInfo) {
        if (ComPtr<IErrorInfo> info = GetErrorInfo()) {
          WideString description, source;
          info->GetDescription(&description);
          info->GetSource(&source);
          if (!description.empty()) {
            *excepInfo = EXCEPINFO{};
            excepInfo->bstrDescription = std::move(description);
            excepInfo->bstrSource = std::move(source);
            excepInfo->scode = hr;
            return DISP_E_EXCEPTION;
          }
        }
      }
      return hr;
    }
    if (result) {
      if (kind != CallKind::Put && m->Type != VT_EMPTY)
        *result = std::move(r);
      else
        result->Clear();
    }
    return S_OK;
  } catch (...) {
    return HandleSafeCallException();
  }
}

HRESULT ObjectCore::FindPoint(const IID& riid, IConnectionPoint** ppCP) noexcept {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  if (Server().HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
  if (!FNode->IsConnected()) return RPC_E_DISCONNECTED;
  // Not journalled, but a test can plan its failure: a sink that cannot connect or be disconnected.
  try {
    PlannedFault hit;
    if (Server().MatchFault(Path(), "FindConnectionPoint", CallKind::Method, hit)) return hit.Code;
  } catch (...) {
    return HandleSafeCallException();
  }
  return Points().FindConnectionPoint(riid, ppCP);
}

HRESULT ObjectCore::EnumPoints(IEnumConnectionPoints** ppEnum) noexcept {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  if (Server().HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
  if (!FNode->IsConnected()) return RPC_E_DISCONNECTED;
  return Points().EnumConnectionPoints(ppEnum);
}

void ObjectCore::AddEvents(const IID& iid, std::string eventInterface) {
  FEventIid = &iid;
  FEventInterface = std::move(eventInterface);
  Points().AddConnectionPoint(iid, TSinkPolicy::AnyDispatch);
}

void ObjectCore::Fire(std::u16string_view event, std::span<const OleVariant> args) {
  if (!FEventIid || Server().HasQuit()) return;
  TConnectionPoint* point = Points().Find(*FEventIid);
  if (!point || point->SinkCount() == 0) return;
  point->Fire(EventDispId(FEventInterface, event), args);
}

// ---- Node ----------------------------------------------------------------------------------------------

std::string Node::Path() const {
  auto parent = Parent.lock();
  if (!parent || dynamic_cast<AppNode*>(parent.get())) return WideToString(Name);
  return parent->Path() + "!" + WideToString(Name);
}

ComPtr<IDispatch> Node::Face(ExcelServer& server) {
  if (FFace) return ComPtr<IDispatch>(FFace->Dispatch());
  return MakeFace(server);
}

OleVariant& Node::Value(const MemberInfo& m) {
  auto it = Values.find(m.DispId);
  if (it == Values.end()) it = Values.emplace(m.DispId, m.Default ? m.Default() : OleVariant()).first;
  return it->second;
}

void Node::Kill() {
  Alive = false;
}

} // namespace officecomp::office::excel::server
