// The Excel double's call pipeline: member tables expanded from the interface rows, variant conversions,
// and ObjectCore's Call / IDispatch / connection-point handling shared by every server object.
#include "Core.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <new>

#include "Nodes.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/office/common/Passwords.h"

namespace officecomp::office::excel::server {

// ---- Tables from the rows ----------------------------------------------------------------------------

namespace rows {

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
template <> struct VarTypeOf<xlrows::IntegerRef> {
  static constexpr VARTYPE value = VT_I4 | VT_BYREF; // filled in by the callee
};

// A row's OleVariant(...) default, read as data: within this namespace `OleVariant` names this.
struct OleVariant {
  RowDefault Value;
  constexpr OleVariant() = default;
  constexpr OleVariant(int v) : Value{RowDefault::Kind::Int, v, 0, nullptr} {}
  constexpr OleVariant(double v) : Value{RowDefault::Kind::Real, 0, v, nullptr} {}
  constexpr OleVariant(bool v) : Value{RowDefault::Kind::Bool, v ? -1 : 0, 0, nullptr} {}
  constexpr OleVariant(const char16_t* v) : Value{RowDefault::Kind::Text, 0, 0, v} {}
};
template <> struct VarTypeOf<OleVariant> { static constexpr VARTYPE value = VT_VARIANT; };

constexpr RowDefault MakeDefault(const OleVariant& v) {
  return v.Value;
}
template <class T>
requires std::is_integral_v<T>
constexpr RowDefault MakeDefault(T v) {
  return {RowDefault::Kind::Int, static_cast<std::int64_t>(v), 0, nullptr};
}
constexpr RowDefault MakeDefault(WordBool v) {
  return {RowDefault::Kind::Int, static_cast<std::int16_t>(v), 0, nullptr};
}
constexpr RowDefault MakeDefault(double v) {
  return {RowDefault::Kind::Real, 0, v, nullptr};
}
constexpr RowDefault MakeDefault(const char16_t* v) {
  return {RowDefault::Kind::Text, 0, 0, v};
}
constexpr RowDefault MakeDefault(std::nullptr_t) {
  return {RowDefault::Kind::Null, 0, 0, nullptr};
}

constexpr MemberInfo MakeRow(std::u16string_view name, std::string_view utf8, DISPID id, MemberKind kind,
                             bool writable, bool locale, int minVer, VARTYPE type, RowDefault dflt,
                             Iface iface, std::uint16_t index, std::initializer_list<VARTYPE> args,
                             std::u16string_view argNames) {
  MemberInfo m;
  m.Name = name;
  m.NameUtf8 = utf8;
  m.DispId = id;
  m.Kind = kind;
  m.Writable = writable;
  m.Locale = locale;
  m.MinVersion = minVer;
  m.Type = type;
  m.Default = dflt;
  m.Interface = iface;
  m.Index = index;
  if (type == VT_DISPATCH) {
    if (name == u"Application") m.Common = CommonMember::Application;
    if (name == u"Parent") m.Common = CommonMember::Parent;
  }
  for (VARTYPE a : args)
    m.Args[m.ArgCount++] = a;
  m.ArgNames = argNames;
  m.PasswordArgs = PasswordArgumentMask(argNames);
  return m;
}

#define OC_SRV_VARTYPES(...) OC_PP_FOR_EACH(OC_SRV_VARTYPE, __VA_ARGS__)
#define OC_SRV_VARTYPE(pair) OC_SRV_VARTYPE_ pair
#define OC_SRV_VARTYPE_(T, Arg) , VarTypeOf<T>::value
#define OC_SRV_ARGNAMES(...) u"" OC_PP_FOR_EACH(OC_SRV_ARGNAME, __VA_ARGS__)
#define OC_SRV_ARGNAME(pair) OC_SRV_ARGNAME_ pair
#define OC_SRV_ARGNAME_(T, Arg) u"" #Arg u","
#define OC_SRV_WRITABLE_RO false
#define OC_SRV_WRITABLE_RW true
#define OC_SRV_ROW_PROP(I, Name, Type, Access, DispId, Locale, MinVer, Default, ...)                         \
  MakeRow(u"" #Name, #Name, DispId, MemberKind::Property, OC_PP_CAT(OC_SRV_WRITABLE_, Access),               \
          OC_XL_IS_LOC(Locale), MinVer, VarTypeOf<Type>::value, MakeDefault(Default), Iface::I, id::I::Name, \
          {OC_PP_LIST(OC_SRV_VARTYPES(__VA_ARGS__))}, OC_SRV_ARGNAMES(__VA_ARGS__)),
#define OC_SRV_ROW_METHOD(I, Name, Result, DispId, Locale, MinVer, ...)                                      \
  MakeRow(u"" #Name, #Name, DispId, MemberKind::Method, false, OC_XL_IS_LOC(Locale), MinVer,                 \
          VarTypeOf<Result>::value, RowDefault{}, Iface::I, id::I::Name,                                     \
          {OC_PP_LIST(OC_SRV_VARTYPES(__VA_ARGS__))}, OC_SRV_ARGNAMES(__VA_ARGS__)),
#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  namespace of_##Name {                                                                                      \
    constexpr MemberInfo Rows[] = {
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#define OC_XL_END(Name)                                                                                      \
  MemberInfo {}                                                                                              \
  }                                                                                                          \
  ;                                                                                                          \
  }
#define OC_XL_PROP(...) OC_SRV_ROW_PROP(__VA_ARGS__)
#define OC_XL_DISP_PROP(...) OC_SRV_ROW_PROP(__VA_ARGS__)
#define OC_XL_METHOD(...) OC_SRV_ROW_METHOD(__VA_ARGS__)
#define OC_XL_DISP_METHOD(...) OC_SRV_ROW_METHOD(__VA_ARGS__)
#include "officecomp/bindings/ExcelAll.def"
#undef OC_SRV_ROW_PROP
#undef OC_SRV_ROW_METHOD
#undef OC_SRV_VARTYPES
#undef OC_SRV_VARTYPE
#undef OC_SRV_VARTYPE_
#undef OC_SRV_ARGNAMES
#undef OC_SRV_ARGNAME
#undef OC_SRV_ARGNAME_
#undef OC_SRV_WRITABLE_RO
#undef OC_SRV_WRITABLE_RW

// Each interface: its name, identifier and rows (without the closing empty row).
struct InterfaceRows {
  std::string_view Name;
  const IID* Iid;
  std::span<const MemberInfo> Members;
};
constexpr InterfaceRows All[] = {
#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  {#Name, &Ns::Iid, std::span<const MemberInfo>(of_##Name::Rows, std::size(of_##Name::Rows) - 1)},
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#include "officecomp/bindings/ExcelAll.def"
};

struct EventRow {
  std::string_view Interface;
  std::u16string_view Name;
  DISPID Id;
};
constexpr EventRow Events[] = {
#define OC_XL_EVENT(I, Name, DispId, ...) {#I, u"" #Name, DispId},
#include "officecomp/bindings/ExcelAll.def"
};

} // namespace rows

namespace {

std::vector<InterfaceInfo> BuildTables() {
  std::vector<InterfaceInfo> all;
  all.reserve(std::size(rows::All));
  for (const auto& r : rows::All) {
    InterfaceInfo& info = all.emplace_back();
    info.Name = r.Name;
    info.Iid = r.Iid;
    info.Members = r.Members;
    for (const MemberInfo& m : r.Members) {
      info.Names.Add(m.Name, m.DispId);
      info.ByDispId.emplace_back(m.DispId, &m);
    }
    std::stable_sort(info.ByDispId.begin(), info.ByDispId.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A row sharing its DISPID with an earlier one is never found by DISPID: only the first is kept.
    info.ByDispId.erase(std::unique(info.ByDispId.begin(), info.ByDispId.end(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; }),
                        info.ByDispId.end());
    unsigned bits = 1;
    while ((std::size_t{1} << bits) < 2 * info.ByDispId.size())
      ++bits;
    info.DispIdShift = 32 - bits;
    info.DispIdSlots.assign(std::size_t{1} << bits, 0);
    const std::size_t mask = info.DispIdSlots.size() - 1;
    for (std::size_t k = 0; k < info.ByDispId.size(); ++k) {
      std::size_t slot = info.DispIdHome(info.ByDispId[k].first);
      while (info.DispIdSlots[slot] != 0)
        slot = (slot + 1) & mask;
      info.DispIdSlots[slot] = static_cast<std::uint16_t>(k + 1);
    }
  }
  return all;
}

const std::vector<InterfaceInfo>& AllTables() {
  static const std::vector<InterfaceInfo> tables = BuildTables();
  return tables;
}

} // namespace

OleVariant MemberInfo::DefaultValue() const {
  using K = RowDefault::Kind;
  const RowDefault& d = Default;
  switch (Type) {
  case VT_BOOL: return OleVariant::FromBool(static_cast<WordBool>(d.I));
  case VT_I4: return OleVariant(static_cast<std::int32_t>(static_cast<std::uint32_t>(d.I)));
  case VT_R8: return OleVariant(d.K == K::Real ? d.D : static_cast<double>(d.I));
  case VT_R4: return OleVariant(static_cast<float>(d.K == K::Real ? d.D : static_cast<double>(d.I)));
  case VT_BSTR: return OleVariant(d.S);
  case VT_DISPATCH: return OleVariant(static_cast<IDispatch*>(nullptr));
  default: break;
  }
  switch (d.K) { // VT_VARIANT: as the row wrote it
  case K::Int: return OleVariant(static_cast<std::int32_t>(d.I));
  case K::Real: return OleVariant(d.D);
  case K::Bool: return OleVariant(d.I != 0);
  case K::Text: return OleVariant(d.S);
  case K::Null: return OleVariant(static_cast<IDispatch*>(nullptr));
  case K::Empty: break;
  }
  return OleVariant();
}

int MemberInfo::ArgPosition(std::u16string_view name) const noexcept {
  // A row spells an argument that would clash with a C++ name with a trailing '_' (Windows_).
  int index = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < ArgNames.size(); ++i) {
    if (ArgNames[i] != u',') continue;
    std::u16string_view arg = ArgNames.substr(begin, i - begin);
    if (arg.size() > 1 && arg.back() == u'_') arg.remove_suffix(1);
    if (WideSameText(arg, name)) return index;
    ++index;
    begin = i + 1;
  }
  return -1;
}

const MemberInfo* InterfaceInfo::Find(std::u16string_view name) const noexcept {
  for (const auto& m : Members)
    if (WideSameText(m.Name, name)) return &m;
  return nullptr;
}

const MemberInfo* InterfaceInfo::FindDispId(DISPID id) const noexcept {
  if (DispIdSlots.empty()) return nullptr;
  const std::size_t mask = DispIdSlots.size() - 1;
  for (std::size_t slot = DispIdHome(id);; slot = (slot + 1) & mask) {
    const std::uint16_t k = DispIdSlots[slot];
    if (k == 0) return nullptr;
    if (ByDispId[k - 1].first == id) return ByDispId[k - 1].second;
  }
}

const InterfaceInfo& Interface(Iface i) {
  return AllTables()[static_cast<std::size_t>(i)];
}

const InterfaceInfo& Interface(std::string_view name) {
  for (const auto& info : AllTables())
    if (info.Name == name) return info;
  throw EExcelDoubleError("the Excel double has no interface " + std::string(name));
}

std::span<const InterfaceInfo> Interfaces() {
  return AllTables();
}

const MemberInfo& RowOf(Iface i, std::uint16_t index) noexcept {
  return rows::All[static_cast<std::size_t>(i)].Members[index];
}

DISPID EventDispId(std::string_view eventInterface, std::u16string_view event) {
  for (const auto& e : rows::Events)
    if (e.Interface == eventInterface && e.Name == event) return e.Id;
  throw EExcelDoubleError("the Excel double has no event " + std::string(eventInterface) + "." +
                          WideToString(event));
}

// ---- Conversions -------------------------------------------------------------------------------------

HRESULT CoerceArg(const OleVariant& in, VARTYPE type, OleVariant& out) {
  if (type & VT_BYREF) { // the caller's storage, written by the callee
    if (in.VType() != type) return DISP_E_TYPEMISMATCH;
    out = in;
    return S_OK;
  }
  if (in.VType() == type && !(type & VT_ARRAY)) { // already of the type: what a conversion would copy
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

// A member newer than the server's version. The rows' oldest version (8) stands for every earlier one:
// a version text before 8 ("7.5", "1.5", none) has the members of 8.
bool NewerThan(const MemberInfo& m, const ExcelServer& s) noexcept {
  return m.MinVersion > 8 && m.MinVersion > s.MajorVersion();
}

bool IsInterface(VARTYPE type) noexcept {
  return type == VT_DISPATCH || type == VT_UNKNOWN;
}

// Whether an argument is an interface, by reference or not.
bool IsInterfaceArg(const OleVariant& a) {
  const VARTYPE type = a.VType();
  if (!(type & VT_BYREF)) return IsInterface(type);
  const auto base = static_cast<VARTYPE>(type & ~VT_BYREF);
  return IsInterface(base) || (base == VT_VARIANT && IsInterface(a.Deref().VType()));
}

// The journal's text for an interface argument: "VT_DISPATCH:<Book1!Sheet1>", "VT_DISPATCH:<object>"
// for a foreign object, "VT_DISPATCH:(null)". Telling the double's objects from foreign ones asks the
// object for an interface, which a foreign object answers with code of its own.
std::string InterfaceText(const OleVariant& a) {
  const OleVariant v = a.Deref();
  IUnknown* p = v.VType() == VT_DISPATCH ? static_cast<IUnknown*>(v.AsDispatch()) : v.AsUnknown();
  std::string text = "VT_DISPATCH:";
  if (!p) {
    text += "(null)";
  } else if (ObjectCore* core = CoreOf(p)) {
    text += "<" + core->Path() + ">";
  } else {
    text += "<object>";
  }
  return text;
}

// What the journal keeps of an argument: its value without references. An interface is kept as null
// with the text made for it beforehand; every other text is made when a test asks for it.
void JournalArg(const OleVariant& a, std::string* interfaceText, CallRecord& rec) {
  if (interfaceText) {
    rec.AddArg(OleVariant(static_cast<IDispatch*>(nullptr)), std::move(*interfaceText));
    return;
  }
  if (!a.IsByRef()) {
    rec.AddArg(a); // the omitted-argument marker included: its text is "EmptyParam"
    return;
  }
  OleVariant v = a.Deref();
  if (IsEmptyParam(v)) { // a reference to the marker is no omitted argument: it shows as the value it is
    std::string text = v.DebugString();
    rec.AddArg(std::move(v), std::move(text));
    return;
  }
  rec.AddArg(std::move(v));
}

} // namespace

namespace {

// The journal entry of a call in progress, if it was made: the result is noted on it unless the journal
// was cleared meanwhile.
struct JournalledCall {
  CallJournal* Journal = nullptr;
  std::size_t Index = 0;
  std::uint64_t Generation = 0;
  void Note(HRESULT hr) const noexcept {
    if (Journal && Journal->Generation() == Generation && Index < Journal->Size())
      (*Journal)[Index].Result = hr;
  }
};

} // namespace

HRESULT ObjectCore::Call(const MemberInfo& m, CallKind kind, std::span<const OleVariant> args,
                         std::optional<LCID> lcid, OleVariant* result) noexcept {
  JournalledCall journalled;
  try {
    ExcelServer& s = Server();
    if (s.HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
    if (!FNode->IsConnected()) return RPC_E_DISCONNECTED;
    ClearErrorInfo(); // what a failure of this call reports is set below, never left from before

    // The entry is made in place and filled by the double's own code only (so that no call can add or
    // clear entries meanwhile); it is complete before the behaviour runs, which may do either.
    std::vector<std::pair<std::size_t, std::string>> interfaceTexts;
    for (std::size_t i = 0; i < args.size(); ++i)
      if (IsInterfaceArg(args[i])) interfaceTexts.emplace_back(i, InterfaceText(args[i]));
    std::string object = Path();
    CallJournal& journal = s.Journal();
    const std::size_t index = journal.Size();
    const std::uint64_t generation = journal.Generation();
    CallRecord& rec = journal.Add();
    journalled = {&journal, index, generation};
    rec.Object = std::move(object);
    rec.Member = m.NameUtf8;
    rec.Kind = kind;
    rec.Locale = lcid;
    if (!args.empty()) {
      rec.Args.reserve(args.size());
      auto named = interfaceTexts.begin();
      for (std::size_t i = 0; i < args.size(); ++i) {
        std::string* text = named != interfaceTexts.end() && named->first == i ? &(named++)->second : nullptr;
        // A password: an argument named so, or the value put into a property named so.
        const bool value = kind == CallKind::Put && i + 1 == args.size();
        if (value ? IsPasswordArgumentName(m.Name) : m.IsPasswordArgument(i))
          AddPasswordArgument(rec, args[i]);
        else
          JournalArg(args[i], text, rec);
      }
    }

    HRESULT hr = S_OK;
    if (NewerThan(m, s)) {
      hr = DISP_E_MEMBERNOTFOUND;
    } else if (kind == CallKind::Put && !(m.Kind == MemberKind::Property && m.Writable)) {
      hr = DISP_E_MEMBERNOTFOUND;
    } else {
      // Written only on a match and read at once; kept so that a call makes no plan of its own.
      static thread_local PlannedFault hit;
      if (s.MatchFault(rec.Object, m.NameUtf8, kind, hit)) {
        hr = hit.Code;
        if (!hit.Description.empty()) SetErrorInfo(StringToWide(hit.Description), u"Microsoft Excel");
      }
    }
    rec.Result = hr; // the reference is not used past here: the behaviour may add entries
    if (FAILED(hr)) return hr;

    OleVariant r;
    switch (kind) {
    case CallKind::Get: hr = DoGet(m, args, r); break;
    case CallKind::Put:
      hr = args.empty() ? DISP_E_PARAMNOTFOUND : DoPut(m, args.first(args.size() - 1), args.back());
      break;
    case CallKind::Method: hr = DoMethod(m, args, r); break;
    }
    journalled.Note(hr);
    if (SUCCEEDED(hr) && result) *result = std::move(r);
    return hr;
  } catch (...) {
    // The entry, when there is one, shows what the caller gets.
    const HRESULT hr = HandleSafeCallException();
    journalled.Note(hr);
    return hr;
  }
}

HRESULT ObjectCore::DoGet(const MemberInfo& m, std::span<const OleVariant>, OleVariant& result) {
  // Every interface has these two; behaviour of one interface's own members names them by identity.
  if (m.Common == CommonMember::Application) {
    result = OleVariant(Server().App().Face(Server()));
    return S_OK;
  }
  if (m.Common == CommonMember::Parent) {
    auto parent = FNode->Parent.lock();
    result = OleVariant(parent ? parent->Face(Server()) : ComPtr<IDispatch>());
    return S_OK;
  }
  result = FNode->Value(m);
  return S_OK;
}

HRESULT ObjectCore::Peek(const MemberInfo& m, OleVariant& result) {
  std::vector<OleVariant> args(m.ArgTypes().size(), EmptyParam);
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
  std::string cls(FInfo.Name);
  if (!cls.empty() && cls[0] == '_') cls.erase(0, 1);
  return Fail(XL_E_OBJECTDEFINED,
              "Unable to set the " + std::string(m.NameUtf8) + " property of the " + cls + " class");
}

HRESULT ObjectCore::DispGetIDsOfNames(OleNameList names, std::uint32_t count, DISPID* ids) noexcept {
  ClearErrorInfo();
  if (!names || !ids || count == 0) return E_INVALIDARG;
  if (Server().HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
  // The member's name first; the names after it are its arguments', each given its position.
  HRESULT hr = FInfo.Names.GetIDsOfNames(names, 1, ids);
  const MemberInfo* m = SUCCEEDED(hr) ? FInfo.FindDispId(ids[0]) : nullptr;
  if (m && NewerThan(*m, Server())) {
    m = nullptr;
    ids[0] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  for (std::uint32_t i = 1; i < count; ++i) {
    const int at = m && names[i] ? m->ArgPosition(OleNameText(names[i])) : -1;
    ids[i] = at < 0 ? DISPID_UNKNOWN : static_cast<DISPID>(at);
    if (at < 0) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

namespace {

// The arguments of one call: up to eight in place, made only as they are added.
class ArgBuffer {
public:
  explicit ArgBuffer(std::size_t count) {
    if (count > Few) FMany.reserve(count);
  }
  ArgBuffer(const ArgBuffer&) = delete;
  ArgBuffer& operator=(const ArgBuffer&) = delete;
  ~ArgBuffer() {
    if (FMany.capacity() == 0) std::destroy_n(InPlace(), FCount);
  }
  void Push(OleVariant v) {
    if (FMany.capacity() != 0)
      FMany.push_back(std::move(v));
    else
      std::construct_at(InPlace() + FCount, std::move(v));
    ++FCount;
  }
  std::span<const OleVariant> View() const noexcept {
    return {FMany.capacity() != 0 ? FMany.data() : InPlace(), FCount};
  }

private:
  static constexpr std::size_t Few = 8;
  OleVariant* InPlace() noexcept { return std::launder(reinterpret_cast<OleVariant*>(FStorage)); }
  const OleVariant* InPlace() const noexcept {
    return std::launder(reinterpret_cast<const OleVariant*>(FStorage));
  }

  alignas(OleVariant) unsigned char FStorage[Few * sizeof(OleVariant)];
  std::size_t FCount = 0;
  std::vector<OleVariant> FMany;
};

} // namespace

HRESULT ObjectCore::DispInvoke(DISPID id, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                               OleVariant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr) noexcept {
  try {
    // A server keeps itself alive while it serves a call (and so its server): a sink may drop the
    // client's last reference meanwhile (a handler of the before-close events of Application.Quit, say).
    const ComPtr<IDispatch> keep(Dispatch());
    // As Excel's Invoke does: what a failure of this call reports is set during it, never left from
    // before (Call clears it again for callers that come in there).
    ClearErrorInfo();
    if (Server().HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
    const MemberInfo* m = FInfo.FindDispId(id);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{};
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
      kind = m->Kind == MemberKind::Property ? CallKind::Get : CallKind::Method;
    }

    const std::uint32_t positional = dp.cArgs - dp.cNamedArgs;
    if (positional > m->ArgTypes().size()) return DISP_E_BADPARAMCOUNT;
    // Where each declared argument lies in the block: the positional ones last-first after the named
    // ones, each named one at the position its DISPID names (GetIDsOfNames gives a parameter's
    // position). A named DISPID that is no parameter of the member, or one already given, is refused
    // as Automation refuses it.
    constexpr std::uint32_t Absent = ~0u;
    std::array<std::uint32_t, MaxRowArgs> slots;
    slots.fill(Absent);
    for (std::uint32_t i = 0; i < positional; ++i)
      slots[i] = dp.cArgs - 1 - i;
    if (!put) {
      if (dp.cNamedArgs && !dp.rgdispidNamedArgs) return E_INVALIDARG;
      for (std::uint32_t j = 0; j < dp.cNamedArgs; ++j) {
        const DISPID at = dp.rgdispidNamedArgs[j];
        if (at < 0 || static_cast<std::size_t>(at) >= m->ArgTypes().size() || slots[at] != Absent) {
          if (argErr) *argErr = j;
          return DISP_E_PARAMNOTFOUND;
        }
        slots[at] = j;
      }
    }
    // In declared order (a put's value last).
    ArgBuffer args(m->ArgTypes().size() + (put ? 1 : 0));
    for (std::uint32_t i = 0; i < m->ArgTypes().size(); ++i) {
      const VARTYPE type = m->ArgTypes()[i];
      if (slots[i] == Absent) {
        // Left out: optional in Excel's sense, whatever its type (the member sees EmptyParam).
        args.Push(EmptyParam);
        continue;
      }
      const std::uint32_t slot = slots[i];
      const OleVariant& src = DispArgs(&dp)[slot];
      if (type == VT_VARIANT && IsEmptyParam(src)) {
        args.Push(EmptyParam);
        continue;
      }
      OleVariant v;
      if (IsEmptyParam(src) || FAILED(CoerceArg(src, type, v))) {
        if (argErr) *argErr = slot;
        return IsEmptyParam(src) ? DISP_E_PARAMNOTFOUND : DISP_E_TYPEMISMATCH;
      }
      args.Push(std::move(v));
    }
    if (put) {
      OleVariant v;
      if (FAILED(CoerceArg(DispArgs(&dp)[0], m->Type, v))) {
        if (argErr) *argErr = 0;
        return DISP_E_TYPEMISMATCH;
      }
      args.Push(std::move(v));
    }

    // A member's result goes to the caller's variant (Call writes it only on success).
    const bool gives = result && kind != CallKind::Put && m->Type != VT_EMPTY;
    HRESULT hr = Call(*m, kind, args.View(), m->Locale ? std::optional<LCID>(lcid) : std::nullopt,
                      gives ? result : nullptr);
    if (FAILED(hr)) {
      if (excepInfo) {
        if (ComPtr<IErrorInfo> info = GetErrorInfo()) {
          const WideString description = ErrorInfoDescription(info.Get());
          if (!description.empty()) {
            *excepInfo = EXCEPINFO{};
            SetExcepInfo(excepInfo, hr, description, ErrorInfoSource(info.Get()));
            return DISP_E_EXCEPTION;
          }
        }
      }
      return hr;
    }
    if (result && !gives) result->Clear();
    return S_OK;
  } catch (...) {
    return HandleSafeCallException();
  }
}

HRESULT ObjectCore::FindPoint(const IID& riid, IConnectionPoint** ppCP) noexcept {
  ClearErrorInfo();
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
  if (it == Values.end()) it = Values.emplace(m.DispId, m.DefaultValue()).first;
  return it->second;
}

void Node::Kill() {
  Alive = false;
}

} // namespace officecomp::office::excel::server
