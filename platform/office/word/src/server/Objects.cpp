// The Word double's objects: the member tables from the Word interface rows, and the behaviour of
// the application, the document collection, documents, ranges, windows and the selection.
#include "Objects.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/office/common/Passwords.h"

#include <algorithm>
#include <cstdint>

namespace officecomp::office::word::server {

namespace {

using namespace ::officecomp::Word;

// Maps the C++ type of a member row to the variant type that Put converts to and that the
// fallbacks in Get and the method handlers test. Signed and unsigned 32-bit integers share VT_I4.
// A type not listed here becomes VT_DISPATCH, so a new plain value type needs its own branch:
// without one Put would pass its values on unconverted and unmodelled reads would give a null
// object.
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

// The order of the branches matters. WordBool is tested first so that the default becomes VT_BOOL
// and not a number, and a null default is recognised by the type of the value, since the member
// type may be any interface. Unsigned values are cast to signed so that the variant holds VT_I4,
// as VtOf says.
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
// Expands to a sum with one +1 for each argument pair: two arguments give (0 +1 +1), that is 2,
// and no arguments give 0.
#define OC_WDD_COUNT(...) (0 OC_PP_FOR_EACH(OC_WDD_ONE, __VA_ARGS__))
// Chosen by whether the result type is void. VtOf would answer VT_DISPATCH for void, and the
// method handlers would then hand back a null object where the member has no result; VT_EMPTY is
// what tells them to leave the result alone.
#define OC_WDD_VOIDTYPE_1(T) VT_EMPTY
#define OC_WDD_VOIDTYPE_0(T) VtOf<T>()
// Joins the argument names into one literal at compile time, with a comma after each: arguments
// Template and NewTemplate give "Template,NewTemplate,". The leading empty literal keeps the
// expression valid for a member without arguments.
#define OC_WDD_ARGNAMES(...) u"" OC_PP_FOR_EACH(OC_WDD_ARGNAME, __VA_ARGS__)
// The pair comes with its own parentheses, so placing it after the macro name forms the call that
// splits it into type and name.
#define OC_WDD_ARGNAME(pair) OC_WDD_ARGNAME_ pair
#define OC_WDD_ARGNAME_(T, Arg) u"" #Arg u","

// Expands the binding rows once, with each row macro defined to append to a table. A member goes
// to the interface opened last, so the rows of an interface must follow its own heading row. Rows
// uses the Iface value as an index into the result, so the interfaces must also come in the order
// of that enumeration.
std::vector<InterfaceRows> BuildRows() {
  std::vector<InterfaceRows> all;
#define OC_WD_INTERFACE(Name, Iid) all.push_back({#Name, &Iid, {}});
#define OC_WD_DISPINTERFACE(Name, Iid) OC_WD_INTERFACE(Name, Iid)
// The access word is compared as text: "RO" clears the writable mark, "WO" the readable one, and
// anything else leaves both set. The default is kept as a function, so its variant is made when it
// is asked for and not while the table is built.
#define OC_WD_PROP(I, Name, Type, Access, MinVer, Default, ...)                                              \
  all.back().Members.push_back(                                                                              \
      {u"" #Name, #Name, true, std::string_view(#Access) != "WO", std::string_view(#Access) != "RO", MinVer, \
       VtOf<Type>(), [] { return DefaultOf<Type>(Default); },                                                \
       static_cast<std::uint8_t>(OC_WDD_COUNT(__VA_ARGS__)), 0, OC_WDD_ARGNAMES(__VA_ARGS__)});
// A method row is neither readable nor writable, which is how DispInvoke refuses a put on it. It
// has no default function, so code that uses Default must test it for null first, as Get does for
// ranges.
#define OC_WD_METHOD(I, Name, Result, MinVer, ...)                                                           \
  all.back().Members.push_back({u"" #Name, #Name, false, false, false, MinVer,                               \
                                OC_PP_CAT(OC_WDD_VOIDTYPE_, OC_XL_IS_VOID(Result))(Result), nullptr,         \
                                static_cast<std::uint8_t>(OC_WDD_COUNT(__VA_ARGS__)), 0,                     \
                                OC_WDD_ARGNAMES(__VA_ARGS__)});
// An event brings its own dispatch id, which the numbering below keeps as long as it is not 0.
#define OC_WD_EVENT(I, Name, DispId, ...)                                                                    \
  all.back().Members.push_back({u"" #Name, #Name, false, false, false, 8, VT_EMPTY, nullptr,                 \
                                static_cast<std::uint8_t>(OC_WDD_COUNT(__VA_ARGS__)), DispId,                \
                                OC_WDD_ARGNAMES(__VA_ARGS__)});
#include "officecomp/bindings/WordAll.def"
  // Numbering waits until the rows are complete, because an id is derived from the position within
  // the interface.
  for (auto& i : all)
    for (std::size_t n = 0; n < i.Members.size(); ++n) {
      // Id 0 marks a row without a number of its own; it gets its position counted from 1, so the
      // first member becomes 1 and the third 3. Inserting a row in the middle therefore shifts the
      // ids of the unnumbered rows after it, which matters to a client that has kept ids.
      if (i.Members[n].DispId == 0) i.Members[n].DispId = static_cast<DISPID>(n + 1);
      // Worked out here once from the argument names, so that journalling a call need not search
      // the names again.
      i.Members[n].PasswordArgs = PasswordArgumentMask(i.Members[n].ArgNames);
    }
  return all;
}

// Folds the letters A to Z and compares every other character exactly, so the result does not
// depend on the locale. The length test comes first because the loop indexes both texts with one
// counter.
bool SameName(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Leaves the model's message as the thread's COM error info and returns its code, so that "return
// Fail(status)" reports both. Call it for a failed status: for a successful one it would return
// S_OK and still set error info.
HRESULT Fail(const model::WordStatus& status) {
  SetErrorInfo(StringToWide(status.Description()), u"Microsoft Word");
  return status.Code();
}

std::string Utf8(std::u16string_view s) {
  return WideToString(s);
}

// An argument left out and an empty variant both count as absent. DocumentMethod passes the
// absence on to the text's Range, which puts in 0 for the start and the end of the story for the
// end.
std::optional<std::int32_t> OptionalInt(const OleVariant& v) {
  if (IsEmptyParam(v) || v.IsEmpty()) return std::nullopt;
  return v.ToInt32();
}

// The character format attribute a range member reads and writes (FontName and FontSize are the
// font's Name and Size).
std::optional<model::FormatAttr> AttrOf(std::string_view member) {
  if (member == "FontName") return model::FormatAttr::Name;
  if (member == "FontSize") return model::FormatAttr::Size;
  return model::FindFormatAttr(member);
}

// Word's WdUnits that the double's ranges move by: characters and the whole story; other units fail.
constexpr std::int32_t wdCharacter = 1;
constexpr std::int32_t wdStory = 6;

// As OptionalInt, but for arguments whose default is known at the call, such as a count of 1.
std::int32_t IntOr(const OleVariant& v, std::int32_t fallback) {
  return IsEmptyParam(v) || v.IsEmpty() ? fallback : v.ToInt32();
}

model::WordStatus BadUnit() {
  return model::WordStatus::Error(model::WordErrorNumber::CommandFailed,
                                  "This method or property is not available for this unit.");
}

model::WordStatus NoDocument() {
  return model::WordStatus::Error(model::WordErrorNumber::CommandFailed,
                                  "This command is not available because no document is open.");
}

// The words of a text as Word's statistics count them: runs of characters other than blanks and marks.
std::int32_t CountWords(std::u16string_view text) {
  std::int32_t words = 0;
  bool inWord = false;
  for (char16_t c : text) {
    const bool blank = c == u' ' || c == u'\t' || c == model::ParagraphMark || c == u'\n' || c == 0x0B;
    // A word is counted at its first character, when the scan steps out of blanks. "ab  c"
    // followed by a paragraph mark gives 2: one at a and one at c, the double blank adding
    // nothing. A punctuation mark standing alone counts as a word too.
    if (!blank && !inWord) ++words;
    inWord = !blank;
  }
  return words;
}

// Range.ComputeStatistics and Document.ComputeStatistics: words (0), lines (1), pages (2), characters
// without blanks (3), paragraphs (4), characters with blanks (5); the double's lines are paragraphs
// and everything fits on one page.
std::int32_t Statistic(std::u16string_view text, std::int32_t which) {
  // One pass gathers the counts that the cases below combine. For "a b", a mark and "c" the length
  // is 5 with one blank and one mark: 3 characters without blanks, 4 with them, and 2 paragraphs.
  std::int32_t paragraphs = 0, blanks = 0, marks = 0;
  for (char16_t c : text) {
    if (c == model::ParagraphMark) ++paragraphs, ++marks;
    else if (c == u' ' || c == u'\t') ++blanks;
  }
  // A range may stop in the middle of a paragraph; that unfinished piece counts as a paragraph as
  // well. Empty text has none, and the test for it also guards back().
  if (!text.empty() && text.back() != model::ParagraphMark) ++paragraphs;
  const auto length = static_cast<std::int32_t>(text.size());
  switch (which) {
  case 0: return CountWords(text);
  case 1: case 4: return paragraphs;
  case 2: return 1;
  case 3: return length - blanks - marks;
  case 5: return length - marks;
  default: return 0;
  }
}

} // namespace

// Gets from a COM pointer to the double's own object behind it by asking for a private interface,
// so null and objects of other servers give null instead of a bad cast. The result is not owned:
// the reference taken here is released on return, so the caller must keep p alive while it uses
// the object.
WordObject* CoreOf(IUnknown* p) noexcept {
  if (!p) return nullptr;
  ComPtr<IWordDoubleObject> own;
  if (FAILED(p->QueryInterface(IID_IWordDoubleObject, own.ReleaseAndGetVoidAddressOf())) || !own)
    return nullptr;
  return own->Core();
}

const InterfaceRows& Rows(Iface i) {
  // Built on first use and kept for the life of the process. The row pointers that Find returns,
  // and the member names the journal records take from them, rely on the table never changing
  // afterwards.
  static const std::vector<InterfaceRows> All = BuildRows();
  return All[static_cast<std::size_t>(i)];
}

// Both Find functions ignore the Word version, so a caller that serves a client must compare
// MinVersion itself, as DispGetIDsOfNames and DispInvoke do.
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
  // Each interface has its own template instance, so the generic lambda takes any of them and
  // keeps two views of the same object: the common core for setting fields, and the dispatch
  // pointer to hand out.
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
  // Document and span are set after construction, so the constructor cannot use them. Range and
  // selection objects must be given both, since their members dereference Span without a test; the
  // application and the document collection have neither.
  core->Doc = std::move(doc);
  core->Span = std::move(span);
  if (kind == Iface::_Application) {
    core->Points().AddConnectionPoint(DIID_ApplicationEvents, TSinkPolicy::EventInterface);
    // The second event set exists from version 9 on, so an object of an older server does not
    // offer it.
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
  // The server is given a bare pointer, which the destructor has to withdraw. The shared FServer
  // keeps the server alive for at least as long as this object, so it is still there for that
  // call.
  FServer->Register(this);
}

WordObject::~WordObject() {
  FServer->Unregister(this);
}

HRESULT WordObject::DispGetIDsOfNames(OleNameList names, std::uint32_t count, DISPID* ids) noexcept {
  ClearErrorInfo(); // as Word's own: a failure reports what this call sets, never older info
  if (!names || !ids || count == 0) return E_POINTER;
  if (FServer->HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
  HRESULT hr = S_OK;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Only the first name is a member; by the rules of IDispatch the others name its arguments.
    // Those stay unknown, in line with DispInvoke refusing named arguments. The loop still runs to
    // the end so that every id is filled in.
    const MemberRow* m = i == 0 ? Rows(FKind).Find(OleNameText(names[i])) : nullptr;
    // A member newer than the running version is hidden as if it did not exist: one with
    // MinVersion 9 is unknown to a version 8 server. Versions below 8 are treated as 8. DispInvoke
    // repeats the test for clients that call by a kept id.
    if (m && m->MinVersion > std::max(8, FServer->MajorVersion())) m = nullptr;
    ids[i] = m ? m->DispId : DISPID_UNKNOWN;
    if (!m) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT WordObject::DispInvoke(DISPID id, std::uint16_t flags, DISPPARAMS* params,
                               OleVariant* result) noexcept {
  try {
    ClearErrorInfo(); // as Word's Invoke does: a failure reports what this call sets, never older info
    if (FServer->HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
    // The call may raise events whose handlers let go of this object: it stays alive until it returns.
    const ComPtr<IDispatch> keep(Dispatch());
    const MemberRow* m = Rows(FKind).Find(id);
    if (!m || m->MinVersion > std::max(8, FServer->MajorVersion())) return DISP_E_MEMBERNOTFOUND;
    // The put flags decide first, then the row. A client may set the method and property-get flags
    // together when it cannot tell which it means, so a call that is not a put becomes a get or a
    // method by what the member is.
    CallKind kind = CallKind::Method;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
      kind = CallKind::Put;
    else if (m->Property)
      kind = CallKind::Get;
    if ((kind == CallKind::Put && !m->Writable) || (kind == CallKind::Get && !m->Readable) ||
        (kind == CallKind::Method && m->Property))
      return DISP_E_MEMBERNOTFOUND;
    // The double takes no named arguments but a put's value: read as positional ones they would land
    // in the wrong places.
    if (kind != CallKind::Put && params && params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    // Arguments in declared order (a put's value last); left-out ones as EmptyParam.
    std::vector<OleVariant> args;
    // DISPPARAMS holds the arguments last to first, hence the index n - 1 - i: of two arguments,
    // entry 1 is the first. The value of a put sits in entry 0 and so ends up last, where Call and
    // Put expect it. References are resolved here so that the handlers see plain values.
    const std::uint32_t n = params ? params->cArgs : 0;
    for (std::uint32_t i = 0; i < n; ++i)
      args.push_back(DispArgs(params)[n - 1 - i].IsByRef() ? DispArgs(params)[n - 1 - i].Deref()
                                                           : DispArgs(params)[n - 1 - i]);
    std::size_t wanted = m->ArgCount + (kind == CallKind::Put ? 1 : 0);
    // Word 8's Documents.Add takes (Template, NewTemplate) only; DocumentType and Visible came with 9.
    if (FKind == Iface::Documents && m->Name == u"Add" && FServer->MajorVersion() < 9) wanted = 2;
    if (args.size() > wanted) return DISP_E_BADPARAMCOUNT;
    // Padding lets the handlers index any declared argument without checking the count. A put is
    // not padded, because its value must remain the last element.
    if (kind != CallKind::Put)
      while (args.size() < wanted)
        args.push_back(EmptyParam);
    OleVariant r;
    const HRESULT hr = Call(*m, kind, args, r);
    // The result is built in a local variable, so a failed call leaves the caller's variant
    // untouched and a caller that wants no result may pass null.
    if (SUCCEEDED(hr) && result) *result = std::move(r);
    return hr;
  } catch (const std::exception&) {
    // A C++ exception must not cross the COM boundary, so one raised while converting arguments or
    // running the member is turned into a failure code here.
    return DISP_E_TYPEMISMATCH;
  }
}

HRESULT WordObject::FindPoint(const IID& riid, IConnectionPoint** ppCP) noexcept {
  ClearErrorInfo();
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  if (FServer->HasQuit()) return RPC_S_SERVER_UNAVAILABLE;
  try {
    PlannedFault fault;
    // A planned fault takes the place of the real lookup, so a test can make connecting to events
    // fail. The match has its own exception handler because this function is noexcept.
    if (FServer->MatchFault(FPath, "FindConnectionPoint", CallKind::Method, fault)) {
      if (!fault.Description.empty()) SetErrorInfo(StringToWide(fault.Description), u"Microsoft Word");
      return fault.Code;
    }
  } catch (...) {
    return HandleSafeCallException();
  }
  return Points().FindConnectionPoint(riid, ppCP);
}

HRESULT WordObject::Call(const MemberRow& m, CallKind kind, std::vector<OleVariant>& args,
                         OleVariant& result) {
  CallRecord record;
  record.Object = FPath;
  record.Member = m.NameUtf8; // the member table's static text
  record.Kind = kind;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OleVariant& a = args[i];
    // A password: an argument named so, or the value put into a property named so.
    const bool value = kind == CallKind::Put && i + 1 == args.size();
    // Passwords take a separate route into the record. Objects are recorded as a null pointer with
    // their text taken now, so the journal does not hold a reference that would keep them alive.
    if (value ? IsPasswordArgumentName(m.Name) : m.IsPasswordArgument(i))
      AddPasswordArgument(record, a);
    else if (a.VType() == VT_DISPATCH || a.IsByRef()) // may be gone when the text is asked for
      record.AddArg(a.VType() == VT_DISPATCH ? OleVariant(static_cast<IDispatch*>(nullptr)) : a,
                    IsEmptyParam(a) ? "EmptyParam" : a.DebugString());
    else
      record.AddArg(a);
  }
  auto& journal = FServer->Journal();
  // The record is appended before the member runs, so calls that event handlers make in the
  // meantime are listed after the call that caused them. Its place is remembered as an index,
  // since those further appends may move the journal's storage.
  const std::uint64_t generation = journal.Generation();
  const std::size_t at = journal.Size();
  journal.Append(record);
  PlannedFault fault;
  HRESULT hr = S_OK;
  // The order decides what a client sees. A planned fault comes first and the member then does not
  // run, even on a closed document. After that a closed document refuses every member of the
  // objects that belong to it, ranges and windows included.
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
  // A handler may have changed the journal during the call. If the generation differs or the
  // journal has become shorter, the index could point at another call's record, so the result is
  // dropped.
  if (journal.Generation() == generation && at < journal.Size()) journal[at].Result = hr;
  return hr;
}

// ---- Behaviour ----------------------------------------------------------------------------------------

OleVariant WordObject::RangeObject(std::shared_ptr<model::TextSpan> span) {
  // The path records the positions at the moment the object is made, as in "Document1!Range(0,5)".
  // Later edits move the span but not this text, and planned faults are matched against it. The
  // string is finished before the span is moved into the new object.
  const std::string path = Utf8(Doc->Name()) + "!Range(" + std::to_string(span->Start) + "," +
                           std::to_string(span->End) + ")";
  return OleVariant(MakeObject(FServer->shared_from_this(), Iface::WordRange, path, Doc, std::move(span)));
}

HRESULT WordObject::Get(const MemberRow& m, std::span<const OleVariant>, OleVariant& result) {
  auto& server = *FServer;
  const auto self = server.shared_from_this();
  switch (FKind) {
  case Iface::_Application:
    if (m.Name == u"Version") {
      result = OleVariant(std::u16string_view(server.Version()));
    } else if (m.Name == u"Documents") {
      result = OleVariant(MakeObject(self, Iface::Documents, "Documents"));
    } else if (m.Name == u"ActiveDocument" || m.Name == u"ActiveWindow" || m.Name == u"Selection") {
      const auto active = server.ActiveDocument();
      if (!active) return Fail(NoDocument());
      const std::string name = Utf8(active->Name());
      // Each read makes a new object around the shared document. Two reads of ActiveDocument thus
      // give different COM objects that show the same state.
      if (m.Name == u"ActiveDocument")
        result = OleVariant(MakeObject(self, Iface::_Document, name, active));
      else if (m.Name == u"ActiveWindow")
        result = OleVariant(MakeObject(self, Iface::Window, name + "!Window1", active));
      else
        result = OleVariant(MakeObject(self, Iface::WordSelection, "Selection", active, server.Selection()));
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
    // The members the document works out itself are tried first, then its stored settings, then
    // the values fixed in the double. A name that none of them knows reads as a null object, which
    // lets a client go on.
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
    else if (m.Name == u"UserControl")
      result = OleVariant::FromBool(Doc->UserControl() ? WordTrue : WordFalse);
    else if (m.Name == u"HasPassword")
      result = OleVariant::FromBool(Doc->HasPassword() ? WordTrue : WordFalse);
    else if (m.Name == u"WriteReserved")
      result = OleVariant::FromBool(Doc->WriteReserved() ? WordTrue : WordFalse);
    else if (m.Name == u"Content")
      result = OleVariant(
          MakeObject(self, Iface::WordRange, Utf8(Doc->Name()) + "!Content", Doc, Doc->Text().Content()));
    else if (m.Name == u"ActiveWindow")
      result = OleVariant(MakeObject(self, Iface::Window, Utf8(Doc->Name()) + "!Window1", Doc));
    else if (m.Name == u"Application")
      result = OleVariant(server.Application().As<IDispatch>());
    else if (auto setting = model::FindDocumentSetting(m.NameUtf8))
      result = Doc->Setting(*setting);
    else if (auto fixed = model::FixedDocumentValue(m.NameUtf8))
      result = *fixed;
    else
      result = OleVariant(static_cast<IDispatch*>(nullptr));
    return S_OK;
  case Iface::WordRange:
  case Iface::WordSelection: {
    // Ranges and the selection share this code because both are a document with a span. Positions
    // are read from the span at each call, so they reflect edits made through other objects since.
    const auto& text = Doc->Text();
    if (m.Name == u"Text")
      result = OleVariant(text.TextOf(*Span));
    else if (m.Name == u"Start")
      result = OleVariant(Span->Start);
    else if (m.Name == u"End")
      result = OleVariant(Span->End);
    else if (m.Name == u"Document")
      result = OleVariant(MakeObject(self, Iface::_Document, Utf8(Doc->Name()), Doc));
    else if (m.Name == u"Case")
      result = OleVariant(text.Case(*Span));
    else if (m.Name == u"StoryLength")
      result = OleVariant(text.StoryLength());
    else if (m.Name == u"StoryType")
      result = OleVariant(std::int32_t{1}); // wdMainTextStory: the only story the double keeps
    else if (m.Name == u"IsEndOfRowMark")
      result = OleVariant::FromBool(WordFalse); // no tables
    else if (auto attr = AttrOf(m.NameUtf8))
      result = text.Format(*Span, *attr);
    else if (m.Default)
      result = m.Default(); // BookmarkID, PreviousBookmarkID: no bookmarks
    return S_OK;
  }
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
  // Converting to the declared type first means a wrong value is refused before anything changes,
  // and the branches below get the type they expect: for a VT_I4 member the text "12" arrives as
  // the number 12. Variant and object members take the value as it came.
  if (m.Type != VT_VARIANT && m.Type != VT_DISPATCH) {
    const HRESULT hr = VariantChangeType(v, value.Deref(), m.Type);
    if (FAILED(hr)) return hr;
  } else {
    v = value;
  }
  switch (FKind) {
  case Iface::_Application: FServer->Values()[std::string(m.NameUtf8)] = v; return S_OK;
  case Iface::_Document: {
    // Starts as success, so a writable member that no branch handles is accepted without effect.
    model::WordStatus status;
    if (m.Name == u"Saved")
      Doc->SetSaved(v.ToBool());
    else if (m.Name == u"UserControl")
      Doc->SetUserControl(v.ToBool());
    else if (m.Name == u"Password")
      Doc->SetPassword(v.ToWideString());
    else if (m.Name == u"WritePassword")
      Doc->SetWritePassword(v.ToWideString());
    else if (auto setting = model::FindDocumentSetting(m.NameUtf8))
      status = Doc->SetSetting(*setting, v);
    return status ? S_OK : Fail(status);
  }
  case Iface::WordRange:
  case Iface::WordSelection: {
    // The setters receive the object's own span and change it in place, so a write to Text leaves
    // this range covering the new text, and moving Start past End takes End along.
    auto& text = Doc->Text();
    model::WordStatus status;
    if (m.Name == u"Text")
      status = text.SetText(*Span, v.ToWideString());
    else if (m.Name == u"Start")
      status = text.SetStart(*Span, v.ToInt32());
    else if (m.Name == u"End")
      status = text.SetEnd(*Span, v.ToInt32());
    else if (m.Name == u"Case")
      status = text.SetCase(*Span, v.ToInt32());
    else if (auto attr = AttrOf(m.NameUtf8))
      status = text.SetFormat(*Span, *attr, v);
    return status ? S_OK : Fail(status);
  }
  default: return S_OK;
  }
}

HRESULT WordObject::Method(const MemberRow& m, std::span<const OleVariant> args, OleVariant& result) {
  auto& server = *FServer;
  const auto self = server.shared_from_this();
  auto text = [](const OleVariant& v) {
    return IsEmptyParam(v) ? std::u16string() : std::u16string(v.ToWideString());
  };
  switch (FKind) {
  case Iface::_Application:
    if (m.Name == u"Quit") server.EndServer(); // joins a quit under way
    return S_OK;
  case Iface::Documents: {
    model::WordStatus status;
    std::shared_ptr<model::Document> d;
    std::shared_ptr<model::Document> base;
    // A copy of the list from before the call. Open returns the existing document for a file that
    // is already open, and comparing with this copy is how the code below tells that from a
    // document newly opened.
    const std::vector<std::shared_ptr<model::Document>> before = server.Documents().All();
    if (m.Name == u"Add" || m.Name == u"AddOld") {
      // A template that names an open document: the new document is based on it, whose New event runs.
      if (!IsEmptyParam(args[0]) && args[0].Deref().VType() == VT_BSTR)
        base = server.Documents().Find(args[0].Deref().ToWideString());
      d = server.Documents().Add();
    } else if (m.Name == u"Open") {
      model::OpenOptions options;
      // The indexes follow the declared order of Open's arguments: 2 is ReadOnly, 4
      // PasswordDocument and 7 WritePasswordDocument. A password left out becomes an empty text.
      options.ReadOnly = !IsEmptyParam(args[2]) && args[2].ToBool();
      options.Password = text(args[4]);
      options.WritePassword = text(args[7]);
      d = server.Documents().Open(args[0].ToWideString(), options, status);
      if (!status) return Fail(status);
    } else if (m.Name == u"Item") {
      d = server.Documents().Item(args[0], status);
      if (!status) return Fail(status);
    } else if (m.Name == u"Close") {
      server.Documents().CloseAll();
      return S_OK;
    }
    if (!d) return S_OK;
    // Set before any event is raised, so the caller gets its document even if a handler closes it
    // or quits Word.
    result = OleVariant(MakeObject(self, Iface::_Document, Utf8(d->Name()), d));
    // Looking a document up neither activates it nor raises events.
    if (m.Name == u"Item") return S_OK;
    // Activation precedes the events, so a handler that asks for the active document finds the new
    // one.
    server.Activate(d);
    // The events of a new or newly opened document, as the user's File > New and File > Open raise them
    // (their handlers may do anything, Quit included: the result is the document all the same).
    if (base) server.FireDocumentEvent(*base, u"New");
    const bool opened = m.Name == u"Open";
    if (opened && std::find(before.begin(), before.end(), d) != before.end()) return S_OK; // open already
    const OleVariant arg[] = {result};
    // The server is asked again before each application event, because the handler of the one
    // before may have ended it.
    if (!server.HasQuit()) server.FireApplicationEvent(opened ? u"DocumentOpen" : u"NewDocument", arg);
    if (!server.HasQuit()) server.FireApplicationEvent(u"DocumentChange", {});
    return S_OK;
  }
  case Iface::_Document: return DocumentMethod(m, args, result);
  case Iface::WordRange:
  case Iface::WordSelection: return RangeMethod(m, args, result);
  default: return S_OK;
  }
}

HRESULT WordObject::DocumentMethod(const MemberRow& m, std::span<const OleVariant> args, OleVariant& result) {
  auto& server = *FServer;
  auto text = [](const OleVariant& v) {
    return IsEmptyParam(v) ? std::u16string() : std::u16string(v.ToWideString());
  };
  model::WordStatus status;
  if (m.Name == u"Range") {
    // With both positions left out the range covers the whole story. For "Hello" and its mark,
    // length 6, a start of 2 alone gives 2 to 6.
    auto span = Doc->Text().Range(OptionalInt(args[0]), OptionalInt(args[1]), status);
    if (!status) return Fail(status);
    result = RangeObject(std::move(span));
  } else if (m.Name == u"Content" || m.Name == u"AutoSummarize" || m.Name == u"GoTo") {
    result = RangeObject(m.Name == u"GoTo" ? Doc->Text().Track({0, 0}) : Doc->Text().Content());
  } else if (m.Name == u"Activate") {
    server.Activate(Doc);
  } else if (m.Name == u"Select") {
    server.Select(Doc, {0, Doc->Text().StoryLength()});
  } else if (m.Name == u"Close") {
    // Its handlers run first; they may close the document themselves.
    const auto keep = Doc;
    server.FireDocumentEvent(*keep, u"Close");
    // A handler may already have closed the document or quit Word; closing is then over and must
    // not be done twice.
    if (!server.HasQuit() && keep->IsOpen()) server.Documents().Close(*keep);
  } else if (m.Name == u"Save") {
    // The temporary folder matters only to a document that has no file yet; any other is saved
    // where it is.
    status = server.Documents().Save(*Doc, std::filesystem::temp_directory_path());
  } else if (m.Name == u"SaveAs" || m.Name == u"SaveAs2000") {
    model::SaveAsOptions options;
    // Unlike in Open, an argument left out stays unset and does not become an empty text, because
    // an empty password is a request to remove one. Index 3 is Password, 5 WritePassword and 6
    // ReadOnlyRecommended.
    if (!IsEmptyParam(args[3])) options.Password = text(args[3]);
    if (!IsEmptyParam(args[5])) options.WritePassword = text(args[5]);
    if (!IsEmptyParam(args[6])) options.ReadOnlyRecommended = args[6].ToBool();
    status = server.Documents().SaveAs(*Doc, args[0].ToWideString(), options);
  } else if (m.Name == u"ComputeStatistics") {
    // Counts over the whole story, final mark included: a new document has 1 paragraph, 0 words
    // and 0 characters.
    result = OleVariant(Statistic(Doc->Text().Text(), static_cast<std::int32_t>(args[0].ToInt32())));
  } else if (m.Name == u"CountNumberedItems") {
    result = OleVariant(std::int32_t{0}); // no lists
  } else if (m.Name == u"Undo" || m.Name == u"Redo") {
    result = OleVariant::FromBool(WordFalse); // the double keeps no undo history
  } else if (m.Type != VT_EMPTY) {
    result = m.Type == VT_DISPATCH ? OleVariant(static_cast<IDispatch*>(nullptr)) : OleVariant();
  }
  // Every other member is accepted and changes nothing the double models.
  return status ? S_OK : Fail(status);
}

HRESULT WordObject::RangeMethod(const MemberRow& m, std::span<const OleVariant> args, OleVariant& result) {
  auto& server = *FServer;
  auto& text = Doc->Text();
  model::TextSpan& span = *Span;
  // Taken before any edit and not refreshed, so a branch that changes the text must not rely on it
  // afterwards. For "Hello" and its mark story is 6 and last is 5.
  const std::int32_t story = text.StoryLength();
  // The last position an insertion point may take: before the final paragraph mark.
  const std::int32_t last = std::max(0, story - 1);
  model::WordStatus status;
  auto unit = [&](std::size_t i) { return IntOr(args[i], wdCharacter); };
  // Finds the span of another range given as an argument. It answers null for anything that is not
  // an object of this server with a span in the same document, so comparing with such a thing
  // gives false and not an error. The argument list keeps the object alive while the pointer is in
  // use.
  auto other = [&](std::size_t i) -> WordObject* {
    const OleVariant given = args[i].Deref();
    WordObject* o = given.VType() == VT_DISPATCH ? CoreOf(given.AsDispatch()) : nullptr;
    return o && o->Span && o->Doc == Doc ? o : nullptr;
  };
  const std::u16string_view name = m.Name;
  if (name == u"SetRange") {
    status = text.SetRange(span, args[0].ToInt32(), args[1].ToInt32());
  } else if (name == u"Collapse") {
    // wdCollapseStart (1, the default) or wdCollapseEnd (0).
    if (IntOr(args[0], 1) == 0)
      span.Start = span.End;
    else
      span.End = span.Start;
  } else if (name == u"WholeStory") {
    status = text.SetRange(span, 0, story);
  } else if (name == u"Move" || name == u"MoveStart" || name == u"MoveEnd") {
    const std::int32_t u = unit(0);
    std::int32_t count = IntOr(args[1], 1);
    if (u != wdCharacter && u != wdStory) return Fail(BadUnit());
    std::int32_t moved = 0;
    if (name == u"Move") {
      // A move forward starts from the end of the range and a move back from its start, the edge
      // the range collapses to.
      const std::int32_t at = count >= 0 ? span.End : span.Start;
      const bool collapses = span.Start != span.End && count != 0; // collapsing counts as one unit
      std::int32_t to = at;
      if (u == wdStory) {
        to = count > 0 ? last : count < 0 ? 0 : at;
        moved = to != at || collapses ? (count > 0 ? 1 : -1) : 0;
      } else {
        // Collapsing uses up one unit of the count. In a story of length 6, moving 1..3 by 2
        // collapses to 3, then steps one further to 4, and reports 4 - 3 + 1 = 2. Moving an
        // insertion point at 4 by 5 stops at 5 and reports 1.
        const std::int32_t step = collapses ? count - (count > 0 ? 1 : -1) : count;
        to = std::clamp(at + step, 0, last);
        moved = to - at + (collapses ? (count > 0 ? 1 : -1) : 0);
      }
      span = {to, to};
    } else {
      // Works on one edge through a reference. Its limit is the story length and not last, so
      // unlike an insertion point an edge may pass the final mark.
      std::int32_t& edge = name == u"MoveStart" ? span.Start : span.End;
      const std::int32_t from = edge;
      edge = u == wdStory ? (count > 0 ? story : count < 0 ? 0 : edge) : std::clamp(edge + count, 0, story);
      // Keeps Start at or before End by dragging the other edge along: moving the start of 1..3 by
      // 4 gives 5..5.
      if (span.Start > span.End) (name == u"MoveStart" ? span.End : span.Start) = edge;
      moved = u == wdStory ? (edge != from ? (count > 0 ? 1 : -1) : 0) : edge - from;
    }
    result = OleVariant(moved);
  } else if (name == u"StartOf" || name == u"EndOf" || name == u"Expand") {
    const std::int32_t u = unit(0);
    if (u != wdCharacter && u != wdStory) return Fail(BadUnit());
    const bool extend = name == u"Expand" || IntOr(args[1], 0) == 1; // wdExtend
    const model::TextSpan before = span;
    if (u == wdStory) {
      if (name != u"EndOf") span.Start = 0;
      if (name != u"StartOf") span.End = story;
      // Without extending, the range collapses onto the edge just set: StartOf gives 0..0 and
      // EndOf an empty range at the end of the story.
      if (!extend) (name == u"StartOf" ? span.End : span.Start) = name == u"StartOf" ? span.Start : span.End;
    } else if (name == u"Expand" && span.Start == span.End && span.End < story) {
      ++span.End;
    }
    // Reports how much the length changed, without a sign: expanding 1..3 to a story of length 6
    // gives 6 - 2 = 4. A range that already covers text does not grow when expanded by characters
    // and reports 0.
    result = OleVariant(std::abs((span.End - span.Start) - (before.End - before.Start)));
  } else if (name == u"Next" || name == u"Previous") {
    const std::int32_t u = unit(0);
    const std::int32_t count = IntOr(args[1], 1);
    if (u != wdCharacter) return Fail(BadUnit());
    // Counts from the nearer edge and leaves this range where it is. For 1..3, Next by 1 is the
    // character at 3 + 1 - 1 = 3, and Previous by 1 the one at 1 - 1 = 0.
    const std::int32_t at = name == u"Next" ? span.End + count - 1 : span.Start - count;
    if (at < 0 || at >= story) {
      result = OleVariant(static_cast<IDispatch*>(nullptr)); // Nothing: no such unit
    } else {
      result = RangeObject(text.Track({at, at + 1}));
    }
  } else if (name == u"InsertAfter" || name == u"InsertParagraphAfter") {
    // The view may look into a temporary string that lives until the call returns, so the
    // expression must stay inside the call and not be stored in a variable first.
    status = text.InsertAfter(span, name == u"InsertAfter" ? args[0].ToWideString() : std::u16string_view(u"\r"));
  } else if (name == u"InsertBefore" || name == u"InsertParagraphBefore") {
    status = text.InsertBefore(span, name == u"InsertBefore" ? args[0].ToWideString() : std::u16string_view(u"\r"));
  } else if (name == u"InsertParagraph") {
    // Replaces the text of the range with a mark, whereas the Before and After forms keep that
    // text.
    status = text.SetText(span, u"\r");
  } else if (name == u"InsertSymbol") {
    const std::u16string symbol(1, static_cast<char16_t>(args[0].ToInt32()));
    status = text.SetText(span, symbol);
  } else if (name == u"Delete") {
    // A range that covers text loses it (one unit); an insertion point loses count characters after
    // it (before it for a negative count). The final paragraph mark stays.
    if (unit(0) != wdCharacter) return Fail(BadUnit());
    const std::int32_t count = IntOr(args[1], 1);
    std::int32_t deleted = 0;
    // Covered text counts as a single unit, so the result is 1 however many characters go, and the
    // count argument plays no part.
    if (span.Start != span.End) {
      status = text.SetText(span, u"");
      deleted = status ? 1 : 0;
    } else {
      // Limited to the text before the final mark. In "Hello" and its mark, an insertion point at
      // 3 with a count of 10 takes 3..5 and reports 2; a count of -2 takes 1..3.
      const model::TextSpan gone = count >= 0 ? model::TextSpan{span.End, std::min(span.End + count, last)}
                                              : model::TextSpan{std::max(0, span.Start + count), span.Start};
      // Past the final mark the computed span runs backwards, for instance 6..5, so testing for a
      // greater end covers that case as well as an empty span.
      if (gone.End > gone.Start) {
        // The text is removed through a tracked span of its own, so this range is moved by the
        // edit in the same way as any other tracked range.
        auto doomed = text.Track(gone);
        status = text.SetText(*doomed, u"");
        if (status) deleted = gone.End - gone.Start;
      }
    }
    result = OleVariant(deleted);
  } else if (name == u"Copy" || name == u"Cut") {
    // The text is copied before Cut removes it, since the removal empties the span.
    server.ClipboardText() = text.TextOf(span);
    if (name == u"Cut") status = text.SetText(span, u"");
  } else if (name == u"Paste") {
    status = text.SetText(span, server.Clipboard());
  } else if (name == u"Select") {
    server.Select(Doc, span);
  } else if (name == u"InRange" || name == u"InStory" || name == u"IsEqual") {
    WordObject* o = other(0);
    bool answer = false;
    // Sharing the document is enough for InStory, as a document has one story. InRange counts
    // equal edges as inside, so a range lies within itself.
    if (o && name == u"InStory")
      answer = true;
    else if (o && name == u"InRange")
      answer = o->Span->Start <= span.Start && span.End <= o->Span->End;
    else if (o)
      answer = *o->Span == span;
    result = OleVariant::FromBool(answer ? WordTrue : WordFalse);
  } else if (name == u"ComputeStatistics") {
    result = OleVariant(Statistic(text.TextOf(span), static_cast<std::int32_t>(args[0].ToInt32())));
  } else if (name == u"Calculate") {
    result = OleVariant(0.0f);
  } else if (name == u"GoTo" || name == u"GoToNext" || name == u"GoToPrevious") {
    // Whatever target is asked for, the answer is a new empty range at the start of the story;
    // this range does not move.
    result = RangeObject(text.Track({0, 0}));
  } else if (m.Type == VT_I4) {
    result = OleVariant(std::int32_t{0}); // MoveUntil and the others: the double moves nothing
  } else if (m.Type != VT_EMPTY) {
    result = m.Type == VT_DISPATCH ? OleVariant(static_cast<IDispatch*>(nullptr)) : OleVariant();
  }
  // Every other member is accepted and changes nothing the double models.
  return status ? S_OK : Fail(status);
}

} // namespace officecomp::office::word::server
