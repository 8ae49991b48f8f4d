// The per-user registration of the doubles' local server: what is written (the application's class and
// ProgID, the control class, the interfaces marshalled as dispatch interfaces), the refusal to go over
// a registration the double did not write, and the removal of exactly what carries its mark.
#include "officecomp/office/local/LocalServer.h"

#include <windows.h>

#include <string>
#include <vector>

#include "officecomp/base/SysUtils.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/OfficeIds.h"
#include "officecomp/bindings/WordIds.h"

namespace officecomp::office::local {

// These ids are part of the registry paths that EntriesOf builds. Unregistering rebuilds the same
// paths, so after a change of id it would no longer find keys written under the old one.
const GUID CLSID_ExcelDoubleControl = MakeGUID("{5B0F3E21-7C4A-4D8E-9A61-2F0C7D3E1A01}");
const GUID CLSID_WordDoubleControl = MakeGUID("{5B0F3E21-7C4A-4D8E-9A61-2F0C7D3E1A02}");
const GUID DIID_ExcelDoubleControl = MakeGUID("{5B0F3E21-7C4A-4D8E-9A61-2F0C7D3E1A11}");
const GUID DIID_WordDoubleControl = MakeGUID("{5B0F3E21-7C4A-4D8E-9A61-2F0C7D3E1A12}");

namespace {

// The automation marshaller (oleaut32's PSOAInterface), driven by the interface's type information.
constexpr const char16_t* PSOAInterface = u"{00020424-0000-0000-C000-000000000046}";
// The mark every key of ours carries (its value names the double): what unregistering looks for.
constexpr const wchar_t* MarkValue = L"officecomp.double";

// Both types hold 16-bit units on Windows, so W and U copy unit by unit and surrogate pairs pass
// through unchanged.
std::wstring W(std::u16string_view s) {
  return std::wstring(s.begin(), s.end());
}
std::u16string U(std::wstring_view s) {
  return std::u16string(s.begin(), s.end());
}
std::u16string GuidText(const GUID& g) {
  return StringToWide(GUIDToString(g));
}

std::string SystemReason(LSTATUS code) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
  // `text`, hence the cast of a pointer to the pointer and the LocalFree after copying. Where the
  // system has no text, the result is the number, as in "error 5".
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::u16string reason = n ? U(std::wstring_view(text, n)) : u"error " + StringToWide(std::to_string(code));
  if (text) ::LocalFree(text);
  // System messages end in a line break, which would otherwise end up inside the exception's text.
  while (!reason.empty() && (reason.back() == u'\r' || reason.back() == u'\n' || reason.back() == u' '))
    reason.pop_back();
  return WideToString(reason);
}

// The place keys are written to and removed from. An entry's path is appended directly, which is
// why Path has to end with a backslash.
struct Root {
  HKEY Hive;
  std::wstring Path; // ends with a backslash
  std::string Shown; // as messages name it
};

// A scratch subkey wins over the other cases. With UserSubkey "Software\Scratch", the entry
// "Excel.Application" goes to HKEY_CURRENT_USER\Software\Scratch\Excel.Application.
Root RootOf(const ClassesRoot& root) {
  if (!root.UserSubkey.empty())
    return {HKEY_CURRENT_USER, W(root.UserSubkey) + L"\\",
            "HKEY_CURRENT_USER\\" + WideToString(root.UserSubkey)};
  if (RunningUnderWine())
    return {HKEY_LOCAL_MACHINE, L"Software\\Classes\\", "HKEY_LOCAL_MACHINE\\Software\\Classes"};
  return {HKEY_CURRENT_USER, L"Software\\Classes\\", "HKEY_CURRENT_USER\\Software\\Classes"};
}

// Where an existing registration is looked for: the merged view the system creates objects from
// (HKEY_CLASSES_ROOT, the machine's classes with the user's over them), or the scratch key.
struct View {
  HKEY Hive;
  std::wstring Path;
};
// Has to follow the same cases as RootOf. The two differ just in the ordinary case: keys are
// written for the user but looked for in the merged view, so an application registered for the
// whole machine is noticed too.
View LookupView(const ClassesRoot& root) {
  if (!root.UserSubkey.empty()) return {HKEY_CURRENT_USER, W(root.UserSubkey) + L"\\"};
  if (RunningUnderWine()) return {HKEY_LOCAL_MACHINE, L"Software\\Classes\\"};
  return {HKEY_CLASSES_ROOT, L""};
}

// Owns one registry handle and closes it at the end of the scope, also when Check throws. It
// cannot be copied, as two owners would close the same handle twice.
class Key {
public:
  Key() = default;
  ~Key() {
    if (FKey) ::RegCloseKey(FKey);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // For an empty Key: the call that fills the slot overwrites what is there without closing it.
  HKEY* Out() { return &FKey; }
  HKEY Get() const { return FKey; }
  explicit operator bool() const { return FKey != nullptr; }

private:
  HKEY FKey = nullptr;
};

// Accepts REG_SZ values. On failure `out` keeps its former content; MarkOf and
// RegisteredServerCommand rely on this to return an empty string.
bool ReadString(HKEY key, const wchar_t* sub, const wchar_t* name, std::wstring& out) {
  DWORD size = 0;
  if (::RegGetValueW(key, sub, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
  // The size is in bytes and includes the terminator: "word" takes 10 bytes, so 5 units, and the
  // loop below trims it to 4.
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(key, sub, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
    return false;
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0')
    text.pop_back();
  out = std::move(text);
  return true;
}

// One value of a subkey we write ("" names the default value).
struct SubValue {
  // Subkey may span several levels, as "1.0\0\win64" does; creating it also creates the levels
  // between. Two items may name the same Subkey to give it two values, as an interface's TypeLib
  // does.
  std::u16string Subkey, Name, Value;
};
// One key we write: its path under the root, its default value, its subkeys' values.
struct Entry {
  // The mark goes on this key alone. Its subkeys carry none and are removed together with it.
  std::u16string Path;
  std::u16string Default;
  std::vector<SubValue> Subkeys;
};

// The interfaces cross processes by the automation marshaller, which describes each as a dispatch
// interface from the double's type library (TypeLib.cpp).
void AddInterface(std::vector<Entry>& out, const GUID& iid, std::u16string_view name, const GUID& libid) {
  // The Version value has to match the "1.0" subkey that EntriesOf writes under the type library,
  // or the marshaller would not find the library.
  out.push_back({u"Interface\\" + GuidText(iid),
                 std::u16string(name),
                 {{u"ProxyStubClsid32", u"", PSOAInterface},
                  {u"TypeLib", u"", GuidText(libid)},
                  {u"TypeLib", u"Version", u"1.0"}}});
}

// Keeps the closing slash so that a file name can be appended: "C:\d\s.exe" gives "C:\d\". A path
// without a slash gives an empty string.
std::u16string Directory(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// The one list that registering, unregistering and RegistrationKeys share, so they agree on the
// keys. The paths do not depend on `serverPath`, which is why callers that need just the paths
// pass an empty one.
std::vector<Entry> EntriesOf(DoubleKind kind, const std::u16string& serverPath) {
  std::vector<Entry> out;
  // The quotes keep a directory with spaces in one piece, and the space at the end separates the
  // verb: "C:\A B\s.exe" excel. RunOfficeServer reads that verb to choose what the process serves.
  const std::u16string quoted = u"\"" + serverPath + u"\" ";
  const GUID& libid = TypeLibraryId(kind);
  // Must name the same file that RegisterLocalServer has WriteTypeLibrary create: beside the
  // server's executable.
  const std::u16string library = Directory(serverPath) + TypeLibraryFileName(kind);
  // win64 and win32 point to the same library, so clients of either width find the interface
  // descriptions.
  out.push_back({u"TypeLib\\" + GuidText(libid),
                 u"officecomp " + StringToWide(ApplicationName(kind)) + u" double interfaces",
                 {{u"1.0", u"", u"officecomp " + StringToWide(ApplicationName(kind)) + u" double interfaces"},
                  {u"1.0\\0\\win64", u"", library},
                  {u"1.0\\0\\win32", u"", library},
                  {u"1.0\\FLAGS", u"", u"0"}}});
  if (kind == DoubleKind::Excel) {
    const std::u16string clsid = GuidText(Excel::CLASS_ExcelApplication);
    out.push_back({u"CLSID\\" + clsid,
                   u"officecomp Excel double",
                   {{u"LocalServer32", u"", quoted + u"excel"}, {u"ProgID", u"", u"Excel.Application"}}});
    out.push_back({u"Excel.Application", u"officecomp Excel double", {{u"CLSID", u"", clsid}}});
    // The control class gets no ProgID; LaunchLocalServer reaches it by its CLSID. Its own verb
    // makes the process serve a control object instead of the application.
    out.push_back({u"CLSID\\" + GuidText(CLSID_ExcelDoubleControl),
                   u"officecomp Excel double control",
                   {{u"LocalServer32", u"", quoted + u"excel-control"}}});
  } else {
    const std::u16string clsid = GuidText(Word::CLASS_WordApplication);
    out.push_back({u"CLSID\\" + clsid,
                   u"officecomp Word double",
                   {{u"LocalServer32", u"", quoted + u"word"}, {u"ProgID", u"", u"Word.Application"}}});
    out.push_back({u"Word.Application", u"officecomp Word double", {{u"CLSID", u"", clsid}}});
    out.push_back({u"CLSID\\" + GuidText(CLSID_WordDoubleControl),
                   u"officecomp Word double control",
                   {{u"LocalServer32", u"", quoted + u"word-control"}}});
  }
  for (const auto& [iid, name] : MarshalledInterfaces(kind))
    AddInterface(out, iid, name, libid);
  return out;
}

// What an existing key holds, for the refusal's message: its LocalServer32 / InprocServer32 / CLSID /
// ProxyStubClsid32 value, whichever it has.
std::string Describe(const View& view, const std::wstring& path) {
  for (const wchar_t* sub :
       {L"LocalServer32", L"InprocServer32", L"CLSID", L"ProxyStubClsid32", L"TypeLib"}) {
    std::wstring value;
    if (ReadString(view.Hive, (view.Path + path + L"\\" + sub).c_str(), nullptr, value))
      return " (" + WideToString(U(sub)) + " = \"" + WideToString(U(value)) + "\")";
  }
  return "";
}

bool KeyExists(HKEY hive, const std::wstring& path) {
  Key k;
  return ::RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, k.Out()) == ERROR_SUCCESS;
}

// The mark of a key: which double wrote it ("" when none or no such key).
std::wstring MarkOf(HKEY hive, const std::wstring& path) {
  // Stays empty when the read fails, so a missing key and an unmarked one look alike.
  // RegisterLocalServer therefore asks KeyExists first.
  std::wstring mark;
  ReadString(hive, path.c_str(), MarkValue, mark);
  return mark;
}

void Check(LSTATUS status, const Root& root, const std::u16string& path) {
  if (status != ERROR_SUCCESS)
    throw ELocalServerError("cannot write " + root.Shown + "\\" + WideToString(path) + ": " +
                            SystemReason(status));
}

// A null `name` writes the key's default value; `root` and `path` serve the error message alone.
void SetDefault(HKEY key, const wchar_t* name, const std::u16string& value, const Root& root,
                const std::u16string& path) {
  const std::wstring text = W(value);
  // The registry wants the size in bytes with the terminator: for "word" that is (4 + 1) * 2 = 10.
  Check(::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
        root, path);
}

} // namespace

std::vector<std::pair<GUID, std::u16string>> MarshalledInterfaces(DoubleKind kind) {
  std::vector<std::pair<GUID, std::u16string>> out;
  if (kind == DoubleKind::Excel) {
    // The control's own interface leads the list because the control is called across processes as
    // well.
    out.emplace_back(DIID_ExcelDoubleControl, u"ExcelDoubleControl");
// The included list expands these macros once per interface. #Name turns the name into a literal
// and u## puts the prefix before it, so an entry named Foo is added as u"Foo".
#define OC_XL_INTERFACE(Ns, Name, Base, Iid) out.emplace_back(Ns::Iid, u## #Name);
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) out.emplace_back(Ns::Iid, u## #Name);
#include "officecomp/bindings/ExcelAll.def"
  } else {
    out.emplace_back(DIID_WordDoubleControl, u"WordDoubleControl");
#define OC_WD_INTERFACE(Name, Iid) out.emplace_back(Word::Iid, u## #Name);
#define OC_WD_DISPINTERFACE(Name, Iid) out.emplace_back(Word::Iid, u## #Name);
#include "officecomp/bindings/WordAll.def"
  }
  return out;
}

// The ids are function-local statics, so the reference returned stays valid for the rest of the
// program and does not depend on the order in which source files are initialised.
const GUID& TypeLibraryId(DoubleKind kind) noexcept {
  static const GUID excel = MakeGUID("{5B0F3E21-7C4A-4D8E-9A61-2F0C7D3E1A21}");
  static const GUID word = MakeGUID("{5B0F3E21-7C4A-4D8E-9A61-2F0C7D3E1A22}");
  return kind == DoubleKind::Excel ? excel : word;
}

// This text is also the value of the mark. With a different text, keys registered before would
// count as somebody else's: registering would refuse and unregistering would skip them.
const char* KindName(DoubleKind kind) noexcept {
  return kind == DoubleKind::Excel ? "excel" : "word";
}

const char* ApplicationName(DoubleKind kind) noexcept {
  return kind == DoubleKind::Excel ? "Excel" : "Word";
}

// Wine's ntdll exports wine_get_version and the one of Windows does not. ntdll is loaded in every
// process, so asking for its handle is enough and nothing has to be freed.
bool RunningUnderWine() noexcept {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::u16string TypeLibraryFileName(DoubleKind kind) {
  return kind == DoubleKind::Excel ? u"officecomp_excel_double.tlb" : u"officecomp_word_double.tlb";
}

std::vector<std::u16string> RegistrationKeys(DoubleKind kind) {
  std::vector<std::u16string> keys;
  for (const Entry& e : EntriesOf(kind, u""))
    keys.push_back(e.Path);
  return keys;
}

std::vector<std::u16string> RegisterLocalServer(DoubleKind kind, const std::u16string& serverPath,
                                                const ClassesRoot& classes) {
  const Root root = RootOf(classes);
  const View view = LookupView(classes);
  const std::wstring mine = W(StringToWide(KindName(kind)));
  const std::vector<Entry> entries = EntriesOf(kind, serverPath);
  // First every check, then every write: a refusal leaves nothing behind.
  for (const Entry& e : entries) {
    const std::wstring path = W(e.Path);
    if (!KeyExists(view.Hive, view.Path + path)) continue;
    const std::wstring mark = MarkOf(view.Hive, view.Path + path);
    if (mark == mine) continue; // the double's own earlier registration: replaced
    const std::string app = ApplicationName(kind);
    // An empty mark means another program's key, and the message adds just what Describe found
    // there. With the mark "word" while registering Excel, it also says "by the officecomp word
    // double".
    throw ELocalServerError(WideToString(e.Path) + Describe(view, path) + " is registered on this machine" +
                            (mark.empty() ? "" : " by the officecomp " + WideToString(U(mark)) + " double") +
                            ": the " + app + " double does not take its place; nothing was written");
  }
  // Comes after the checks, so a refusal creates no file, and before the keys that name the file.
  WriteTypeLibrary(kind, Directory(serverPath) + TypeLibraryFileName(kind));
  std::vector<std::u16string> written;
  for (const Entry& e : entries) {
    Key key;
    // Opens the key if it exists, so registering again overwrites the values in place. A failure
    // part of the way through throws without undoing the entries already written.
    Check(::RegCreateKeyExW(root.Hive, (root.Path + W(e.Path)).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            key.Out(), nullptr),
          root, e.Path);
    SetDefault(key.Get(), nullptr, e.Default, root, e.Path);
    // Written before the subkeys, so that an entry whose subkeys fail is already marked and
    // UnregisterLocalServer can remove it.
    SetDefault(key.Get(), MarkValue, StringToWide(KindName(kind)), root, e.Path);
    for (const SubValue& v : e.Subkeys) {
      Key subkey;
      Check(::RegCreateKeyExW(key.Get(), W(v.Subkey).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, subkey.Out(),
                              nullptr),
            root, e.Path + u"\\" + v.Subkey);
      const std::wstring name = W(v.Name);
      // An empty name is turned into null, which stands for the subkey's default value.
      SetDefault(subkey.Get(), name.empty() ? nullptr : name.c_str(), v.Value, root,
                 e.Path + u"\\" + v.Subkey);
    }
    written.push_back(e.Path);
  }
  return written;
}

std::vector<std::u16string> UnregisterLocalServer(DoubleKind kind, const ClassesRoot& classes) {
  // Works on the place written to, not on the merged view, so registrations made for the whole
  // machine are not touched in the ordinary per-user case.
  const Root root = RootOf(classes);
  const std::wstring mine = W(StringToWide(KindName(kind)));
  std::vector<std::u16string> removed;
  for (const Entry& e : EntriesOf(kind, u"")) {
    const std::wstring path = root.Path + W(e.Path);
    // A key that is absent has an empty mark and is skipped too, so unregistering a second time
    // removes nothing and returns an empty list.
    if (MarkOf(root.Hive, path) != mine) continue; // not ours: left as it is
    if (e.Path.starts_with(u"TypeLib\\")) {
      std::wstring library;
      // The library's path is read back from the registry, since the entries here are built
      // without a server path. This has to precede the deletion of the tree that holds it. The
      // result of deleting the file is ignored, so a library still in use stays on disk while its
      // keys go.
      if (ReadString(root.Hive, (path + L"\\1.0\\0\\win64").c_str(), nullptr, library))
        ::DeleteFileW(library.c_str());
    }
    const LSTATUS status = ::RegDeleteTreeW(root.Hive, path.c_str());
    // A key that vanished since its mark was read counts as removed.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
      throw ELocalServerError("cannot remove " + root.Shown + "\\" + WideToString(e.Path) + ": " +
                              SystemReason(status));
    removed.push_back(e.Path);
  }
  return removed;
}

// Reads the merged view and does not look at the mark, so it returns the command of whichever
// program is registered for the application's class, or an empty string when there is none.
std::u16string RegisteredServerCommand(DoubleKind kind, const ClassesRoot& classes) {
  const View view = LookupView(classes);
  const GUID& clsid = kind == DoubleKind::Excel ? Excel::CLASS_ExcelApplication : Word::CLASS_WordApplication;
  std::wstring command;
  ReadString(view.Hive, (view.Path + L"CLSID\\" + W(GuidText(clsid)) + L"\\LocalServer32").c_str(), nullptr,
             command);
  return U(command);
}

} // namespace officecomp::office::local
