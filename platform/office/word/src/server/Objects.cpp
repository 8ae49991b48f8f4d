// The Word double's objects: the member tables from the Word interface rows, and the behaviour of
// the application, the document collection, documents, ranges, windows and the selection.
#include "Objects.h"

#include "officecomp/automation/ErrorInfo.h"

#include <algorithm>
#include <cstdint>

namespace officecomp::office::word::server {

namespace {

using namespace ::officecomp::Word;

template <class T> constexpr VARTYPE VtOf() {
  if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>)
    return VT_I4;
  else if constexpr (std::is_same_v<T, std::int16_t>)
    return VT_I2;
  else if constexpr (std::is_same_v<T, float>)
    return VT_R4;
  else if constexpr (std::is_same_v<T, WordBool>)
    return VT_BOOL;
  else if constexpr (std::is_same_v<T, WideString>)
    return VT_BSTR;
  else if constexpr (std::is_same_v<T, OleVariant>)
    return VT_VARIANT;
  else
    return VT_DISPATCH;
}

template <class T, class V> OleVariant DefaultOf(const V& v) {
  if constexpr (std::is_same_v<T, WordBool>)
    return OleVariant::FromBool(v);
  else if constexpr (std::is_same_v<V, std::nullptr_t>)
    return OleVariant(static_cast<IDispatch*>(nullptr));
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return OleVariant(static_cast<std::int32_t>(v));
  else
    return OleVariant(static_cast<T>(v));
}

#define OC_WDD_ONE(pair) +1
#define OC_WDD_COUNT(...) (0 OC_PP_FOR_EACH(OC_WDD_ONE, __VA_ARGS__))
#define OC_WDD_VOIDTYPE_1(T) VT_EMPTY
#define OC_WDD_VOIDTYPE_0(T) VtOf<T>()

std::vector<InterfaceRows> BuildRows() {
  std::vector<InterfaceRows> all;
#define OC_WD_INTERFACE(Name, Iid) all.push_back({#Name, &Iid, {}});
#define OC_WD_DISPINTERFACE(Name, Iid) OC_WD_INTERFACE(Name, Iid)
#define OC_WD_PROP(I, Name, Type, Access, MinVer, Default, ...)                                              \
  all.back().Members.push_back({u"" #Name, #Name, true, std::string_view(#Access) != "WO",                   \
                                std::string_view(#Access) != "RO", MinVer, VtOf<Type>(),                     \
                                [] { return DefaultOf<Type>(Default); },                                     \
                                static_cast<std::uint8_t>(OC_WDD_COUNT(__VA_ARGS__)), 0});
#define OC_WD_METHOD(I, Name, Result, MinVer, ...)                                                           \
  all.back().Members.push_back({u"" #Name, #Name, false, false, false, MinVer,                               \
                                OC_PP_CAT(OC_WDD_VOIDTYPE_, OC_XL_IS_VOID(Result))(Result), nullptr,         \
                                static_cast<std::uint8_t>(OC_WDD_COUNT(__VA_ARGS__)), 0});
#define OC_WD_EVENT(I, Name, DispId, ...)                                                                    \
  all.back().Members.push_back({u"" #Name, #Name, false, false, false, 8, VT_EMPTY, nullptr,                 \
                                static_cast<std::uint8_t>(OC_WDD_COUNT(__VA_ARGS__)), DispId});
#include "officecomp/bindings/WordAll.def"
  for (auto& i : all)
    for (std::size_t n = 0; n < i.Members.size(); ++n)
      if (i.Members[n].DispId == 0) i.Members[n].DispId = static_cast<DISPID>(n + 1);
  return all;
}

bool SameName(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

HRESULT Fail(const model::WordStatus& status) {
  SetErrorInfo(StringToWide(status.Description()), u"Microsoft Word");
  return status.Code();
}

std::string Utf8(std::u16string_view s) {
  return WideToString(s);
}

std::optional<std::int32_t> OptionalInt(const OleVariant& v) {
  if (IsEmptyParam(v) || v.IsEmpty()) return std::nullopt;
  return v.ToInt32();
}

model::FormatAttr AttrOf(std::u16string_view member) {
  if (member == u"Bold") return model::FormatAttr::Bold;
  if (member == u"Italic") return model::FormatAttr::Italic;
  if (member == u"FontName") return model::FormatAttr::Name;
  return model::FormatAttr::Size;
}

} // namespace

const InterfaceRows& Rows(Iface i) {
  static const std::vector<InterfaceRows> All = BuildRows();
  return All[static_cast<std::size_t>(i)];
}

const MemberRow* InterfaceRows::Find(std::u16string_view name) const noexcept {
  for (const auto& m : Members)
    if (SameName(m.Name, name)) return &m;
  return nullptr;
}
const MemberRow* InterfaceRows::Find(DISPID id) const noexcept {
  for (const auto& m : Members)
    if (m.DispId == id) return &m;
  return nullptr;
}

ComPtr<IDispatch> MakeObject(const std::shared_ptr<WordServer>& server, Iface kind, std::string path,
                             std::shared_ptr<model::Document> doc, std::shared_ptr<model::TextSpan> span) {
  WordObject* core = nullptr;
  IDispatch* d = nullptr;
  auto make = [&](auto* object) {
    core = object;
    d = object->Dispatch();
  };
  switch (kind) {
  case Iface::_Application: make(new ObjectOf<_Application>(server, kind, std::move(path))); break;
  case Iface::Documents: make(new ObjectOf<Documents>(server, kind, std::move(path))); break;
  case Iface::_Document: make(new ObjectOf<_Document>(server, kind, std::move(path))); break;
  case Iface::WordRange: make(new ObjectOf<WordRange>(server, kind, std::move(path))); break;
  case Iface::Window: make(new ObjectOf<Window>(server, kind, std::move(path))); break;
  case Iface::WordSelection: make(new ObjectOf<WordSelection>(server, kind, std::move(path))); break;
  default: return nullptr;
  }
  core->Doc = std::move(doc);
  core->Span = std::move(span);
  if (kind == Iface::_Application) {
    core->Points().AddConnectionPoint(DIID_ApplicationEvents, TSinkPolicy::EventInterface);
    if (server->MajorVersion() >= 9)
      core->Points().AddConnectionPoint(DIID_ApplicationEvents2, TSinkPolicy::EventInterface);
  } else if (kind == Iface::_Document) {
    core->Points().AddConnectionPoint(DIID_DocumentEvents, TSinkPolicy::EventInterface);
  }
  return ComPtr<IDispatch>(d);
}

// ---- The call pipeline --------------------------------------------------------------------------------

WordObject::WordObject(std::shared_ptr<WordServer> server, Iface kind, std::string path)
    : FServer(std::move(server)), FKind(kind), FPath(std::move(path)) {
  FServer->Register(this);
}

WordObject::~WordObject() {
  FServer->Unregister(this);
}

HRESULT WordObject::DispGetIDsOfNames(OleNameList names, std::uint32_t count, DISPID* ids) noexcept {
  if (!names || !ids || count == 0) return E_POINTER;
  if (FServer->HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
  HRESULT hr = S_OK;
  for (std::uint32_t i = 0; i < count; ++i) {
    const MemberRow* m = i == 0 ? Rows(FKind).Find(OleNameText(names[i])) : nullptr;
    if (m && m->MinVersion > std::max(8, FServer->MajorVersion())) m = nullptr;
    ids[i] = m ? m->DispId : DISPID_UNKNOWN;
    if (!m) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT WordObject::DispInvoke(DISPID id, std::uint16_t flags, DISPPARAMS* params,
                               OleVariant* result) noexcept {
  try {
    if (FServer->HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
    const MemberRow* m = Rows(FKind).Find(id);
    if (!m || m->MinVersion > std::max(8, FServer->MajorVersion())) return DISP_E_MEMBERNOTFOUND;
    CallKind kind = CallKind::Method;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
      kind = CallKind::Put;
    else if (m->Property)
      kind = CallKind::Get;
    if ((kind == CallKind::Put && !m->Writable) || (kind == CallKind::Get && !m->Readable) ||
        (kind == CallKind::Method && m->Property))
      return DISP_E_MEMBERNOTFOUND;
    // Arguments in declared order (a put's value last); left-out ones as EmptyParam.
    std::vector<OleVariant> args;
    const std::uint32_t n = params ? params->cArgs : 0;
    for (std::uint32_t i = 0; i < n; ++i)
      args.push_back(DispArgs(params)[n - 1 - i].IsByRef() ? DispArgs(params)[n - 1 - i].Deref()
                                                           : DispArgs(params)[n - 1 - i]);
    std::size_t wanted = m->ArgCount + (kind == CallKind::Put ? 1 : 0);
    // Word 8's Documents.Add takes (Template, NewTemplate) only; DocumentType and Visible came with 9.
    if (FKind == Iface::Documents && m->Name == u"Add" && FServer->MajorVersion() < 9) wanted = 2;
    if (args.size() > wanted) return DISP_E_BADPARAMCOUNT;
    if (kind != CallKind::Put)
      while (args.size() < wanted)
        args.push_back(EmptyParam);
    OleVariant r;
    const HRESULT hr = Call(*m, kind, args, r);
    if (SUCCEEDED(hr) && result) *result = std::move(r);
    return hr;
  } catch (const std::exception&) {
    return DISP_E_TYPEMISMATCH;
  }
}

HRESULT WordObject::Call(const MemberRow& m, CallKind kind, std::vector<OleVariant>& args,
                         OleVariant& result) {
  CallRecord record;
  record.Object = FPath;
  record.Member = m.NameUtf8; // the member table's static text
  record.Kind = kind;
  for (const auto& a : args) {
    if (a.VType() == VT_DISPATCH || a.IsByRef()) // what they refer to may be gone when the text is asked for
      record.AddArg(a.VType() == VT_DISPATCH ? OleVariant(static_cast<IDispatch*>(nullptr)) : a,
                    IsEmptyParam(a) ? "EmptyParam" : a.DebugString());
    else
      record.AddArg(a);
  }
  auto& journal = FServer->Journal();
  const std::uint64_t generation = journal.Generation();
  const std::size_t at = journal.Size();
  journal.Append(record);
  PlannedFault fault;
  HRESULT hr = S_OK;
  if (FServer->MatchFault(FPath, m.NameUtf8, kind, fault)) {
    if (!fault.Description.empty()) SetErrorInfo(StringToWide(fault.Description), u"Microsoft Word");
    hr = fault.Code;
  } else if (Doc && !Doc->IsOpen()) {
    hr = RPC_E_DISCONNECTED;
  } else if (kind == CallKind::Get) {
    hr = Get(m, args, result);
  } else if (kind == CallKind::Put) {
    hr = Put(m, args.back());
  } else {
    hr = Method(m, args, result);
  }
  if (journal.Generation() == generation && at < journal.Size()) journal[at].Result = hr;
  return hr;
}

// ---- Behaviour ----------------------------------------------------------------------------------------

HRESULT WordObject::Get(const MemberRow& m, std::span<const OleVariant>, OleVariant& result) {
  auto& server = *FServer;
  const auto self = server.shared_from_this();
  switch (FKind) {
  case Iface::_Application:
    if (m.Name == u"Version") {
      result = OleVariant(std::u16string_view(server.Version()));
    } else if (m.Name == u"Documents") {
      result = OleVariant(MakeObject(self, Iface::Documents, "Documents"));
    } else if (m.Name == u"ActiveDocument") {
      const auto& all = server.Documents().All();
      if (all.empty())
        return Fail(model::WordStatus::Error(model::WordErrorNumber::CommandFailed,
                                             "This command is not available because no document is open."));
      result = OleVariant(MakeObject(self, Iface::_Document, Utf8(all.front()->Name()), all.front()));
    } else if (m.Type == VT_DISPATCH) {
      result = OleVariant(static_cast<IDispatch*>(nullptr));
    } else {
      result = server.Property(m.NameUtf8);
    }
    return S_OK;
  case Iface::Documents:
    if (m.Name == u"Count")
      result = OleVariant(server.Documents().Count());
    else
      result = OleVariant(static_cast<IDispatch*>(nullptr));
    return S_OK;
  case Iface::_Document:
    if (m.Name == u"Name")
      result = OleVariant(std::u16string_view(Doc->Name()));
    else if (m.Name == u"FullName")
      result = OleVariant(Doc->FullName());
    else if (m.Name == u"Path")
      result = OleVariant(Doc->Path());
    else if (m.Name == u"ReadOnly")
      result = OleVariant::FromBool(Doc->ReadOnly() ? WordTrue : WordFalse);
    else if (m.Name == u"Saved")
      result = OleVariant::FromBool(Doc->Saved() ? WordTrue : WordFalse);
    else if (m.Name == u"Content")
      result = OleVariant(
          MakeObject(self, Iface::WordRange, Utf8(Doc->Name()) + "!Content", Doc, Doc->Text().Content()));
    else
      result = OleVariant(static_cast<IDispatch*>(nullptr));
    return S_OK;
  case Iface::WordRange:
  case Iface::WordSelection:
    if (m.Name == u"Text")
      result = OleVariant(Doc->Text().TextOf(*Span));
    else if (m.Name == u"Start")
      result = OleVariant(Span->Start);
    else if (m.Name == u"End")
      result = OleVariant(Span->End);
    else if (m.Name == u"Document")
      result = OleVariant(MakeObject(self, Iface::_Document, Utf8(Doc->Name()), Doc));
    else
      result = Doc->Text().Format(*Span, AttrOf(m.Name));
    return S_OK;
  case Iface::Window:
    if (m.Name == u"Caption")
      result = OleVariant(std::u16string_view(Doc->Name()));
    else if (m.Name == u"Index")
      result = OleVariant(std::int32_t{1});
    else
      result = OleVariant(MakeObject(self, Iface::_Document, Utf8(Doc->Name()), Doc));
    return S_OK;
  default: return E_NOTIMPL;
  }
}

HRESULT WordObject::Put(const MemberRow& m, const OleVariant& value) {
  OleVariant v;
  if (m.Type != VT_VARIANT && m.Type != VT_DISPATCH) {
    const HRESULT hr = VariantChangeType(v, value, m.Type);
    if (FAILED(hr)) return hr;
  } else {
    v = value;
  }
  switch (FKind) {
  case Iface::_Application: FServer->Values()[std::string(m.NameUtf8)] = v; return S_OK;
  case Iface::_Document:
    if (m.Name == u"Saved") Doc->SetSaved(v.ToBool());
    return S_OK;
  case Iface::WordRange:
  case Iface::WordSelection: {
    auto& text = Doc->Text();
    model::WordStatus status;
    if (m.Name == u"Text")
      status = text.SetText(*Span, v.ToWideString());
    else if (m.Name == u"Start")
      status = text.SetStart(*Span, v.ToInt32());
    else if (m.Name == u"End")
      status = text.SetEnd(*Span, v.ToInt32());
    else
      status = text.SetFormat(*Span, AttrOf(m.Name), v);
    return status ? S_OK : Fail(status);
  }
  default: return S_OK;
  }
}

HRESULT WordObject::Method(const MemberRow& m, std::span<const OleVariant> args, OleVariant& result) {
  auto& server = *FServer;
  const auto self = server.shared_from_this();
  auto document = [&](const std::shared_ptr<model::Document>& d) {
    result = OleVariant(MakeObject(self, Iface::_Document, Utf8(d->Name()), d));
  };
  auto text = [](const OleVariant& v) {
    return IsEmptyParam(v) ? std::u16string() : std::u16string(v.ToWideString());
  };
  switch (FKind) {
  case Iface::_Application:
    if (m.Name == u"Quit") server.EndServer(); // joins a quit under way
    return S_OK;
  case Iface::Documents: {
    model::WordStatus status;
    if (m.Name == u"Add" || m.Name == u"AddOld") {
      document(server.Documents().Add());
    } else if (m.Name == u"Open") {
      model::OpenOptions options;
      options.ReadOnly = !IsEmptyParam(args[2]) && args[2].ToBool();
      options.Password = text(args[4]);
      options.WritePassword = text(args[7]);
      auto d = server.Documents().Open(args[0].ToWideString(), options, status);
      if (!status) return Fail(status);
      document(d);
    } else if (m.Name == u"Item") {
      auto d = server.Documents().Item(args[0], status);
      if (!status) return Fail(status);
      document(d);
    } else if (m.Name == u"Close") {
      server.Documents().CloseAll();
    }
    return S_OK;
  }
  case Iface::_Document: {
    model::WordStatus status;
    if (m.Name == u"Range") {
      auto span = Doc->Text().Range(OptionalInt(args[0]), OptionalInt(args[1]), status);
      if (!status) return Fail(status);
      result = OleVariant(MakeObject(self, Iface::WordRange,
                                     Utf8(Doc->Name()) + "!Range(" + std::to_string(span->Start) + "," +
                                         std::to_string(span->End) + ")",
                                     Doc, span));
    } else if (m.Name == u"Close") {
      server.Documents().Close(*Doc);
    } else if (m.Name == u"Save") {
      status = server.Documents().Save(*Doc, std::filesystem::temp_directory_path());
    } else if (m.Name == u"SaveAs") {
      model::SaveAsOptions options;
      if (!IsEmptyParam(args[3])) options.Password = text(args[3]);
      if (!IsEmptyParam(args[5])) options.WritePassword = text(args[5]);
      if (!IsEmptyParam(args[6])) options.ReadOnlyRecommended = args[6].ToBool();
      status = server.Documents().SaveAs(*Doc, args[0].ToWideString(), options);
    }
    return status ? S_OK : Fail(status);
  }
  default: return S_OK;
  }
}

} // namespace officecomp::office::word::server
