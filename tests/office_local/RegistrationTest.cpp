// The local server's registration rules, on a scratch classes root of the test's own under
// HKEY_CURRENT_USER: what is written, the refusal to take a real Office's place (naming what is
// registered, writing nothing), the replacement of the double's own registration, and unregistering
// exactly what carries the double's mark. And the registration this run's suite uses: creation by
// ProgID starts the double's server process.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "officecomp/automation/Automation.h"
#include "officecomp/automation/ComInit.h"
#include "officecomp/office/local/LocalServer.h"

namespace {

using namespace officecomp;
namespace lc = officecomp::office::local;

constexpr const char16_t* Scratch = u"Software\\officecomp-tests\\Classes";
const std::wstring ScratchW = L"Software\\officecomp-tests\\Classes";

bool Exists(const std::wstring& sub) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, (ScratchW + L"\\" + sub).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

void Write(const std::wstring& sub, const std::wstring& value) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (ScratchW + L"\\" + sub).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

std::wstring W(const std::u16string& s) {
  return std::wstring(s.begin(), s.end());
}

// A folder of the test's own for the server path (the type library is written beside it).
std::u16string ScratchServer() {
  wchar_t temp[MAX_PATH];
  const DWORD n = ::GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp, n) + L"officecomp-registration-test";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring path = dir + L"\\server.exe";
  return std::u16string(path.begin(), path.end());
}

bool FileExists(const std::u16string& path) {
  return ::GetFileAttributesW(std::wstring(path.begin(), path.end()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

class LocalServerRegistration : public ::testing::Test {
protected:
  void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\officecomp-tests"); }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\officecomp-tests"); }
  lc::ClassesRoot Root{Scratch};
  std::u16string Server = ScratchServer();
  std::u16string Folder = Server.substr(0, Server.size() - 10);
};

TEST_F(LocalServerRegistration, WritesTheClassTheProgIDTheControlAndEveryInterfaceAndRemovesThemAll) {
  const auto written = lc::RegisterLocalServer(lc::DoubleKind::Excel, Server, Root);
  EXPECT_EQ(written, lc::RegistrationKeys(lc::DoubleKind::Excel));
  EXPECT_EQ(lc::RegisteredServerCommand(lc::DoubleKind::Excel, Root), u"\"" + Server + u"\" excel");
  const std::u16string library = Folder + lc::TypeLibraryFileName(lc::DoubleKind::Excel);
  EXPECT_TRUE(FileExists(library));
  EXPECT_TRUE(Exists(L"Excel.Application\\CLSID"));
  EXPECT_TRUE(Exists(L"Interface\\{000208DA-0000-0000-C000-000000000046}\\ProxyStubClsid32")); // _Workbook
  EXPECT_TRUE(Exists(L"Interface\\{00024413-0000-0000-C000-000000000046}\\ProxyStubClsid32")); // AppEvents
  // Registering again replaces the double's own registration.
  EXPECT_EQ(lc::RegisterLocalServer(lc::DoubleKind::Excel, Server, Root).size(), written.size());

  EXPECT_EQ(lc::UnregisterLocalServer(lc::DoubleKind::Excel, Root), written);
  for (const auto& key : written)
    EXPECT_FALSE(Exists(W(key))) << std::string(key.begin(), key.end());
  EXPECT_FALSE(FileExists(library));
  EXPECT_TRUE(lc::UnregisterLocalServer(lc::DoubleKind::Excel, Root).empty());
}

TEST_F(LocalServerRegistration, ARealApplicationsRegistrationIsRefusedByNameAndNothingIsWritten) {
  struct Case {
    lc::DoubleKind Kind;
    std::wstring Key, Sub, Value;
    std::string Named;
  };
  const Case cases[] = {
      {lc::DoubleKind::Excel, L"CLSID\\{00024500-0000-0000-C000-000000000046}", L"LocalServer32",
       L"C:\\Office\\EXCEL.EXE /automation",
       "CLSID\\{00024500-0000-0000-C000-000000000046} (LocalServer32 = \"C:\\Office\\EXCEL.EXE "
       "/automation\")"},
      {lc::DoubleKind::Word, L"Word.Application", L"CLSID", L"{000209FF-0000-0000-C000-000000000046}",
       "Word.Application (CLSID = \"{000209FF-0000-0000-C000-000000000046}\")"},
      {lc::DoubleKind::Excel, L"Interface\\{000208D5-0000-0000-C000-000000000046}", L"TypeLib",
       L"{00020813-0000-0000-C000-000000000046}", "Interface\\{000208D5-0000-0000-C000-000000000046}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Named);
    Write(c.Key + L"\\" + c.Sub, c.Value);
    try {
      lc::RegisterLocalServer(c.Kind, Server, Root);
      ADD_FAILURE() << "registered over a real application";
    } catch (const lc::ELocalServerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("does not take its place"), std::string::npos) << e.what();
    }
    const auto keys = lc::RegistrationKeys(c.Kind);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const auto& k) { return Exists(W(k)); }), 1)
        << "only the real registration is there";
    // Unregistering leaves what the double did not write.
    EXPECT_TRUE(lc::UnregisterLocalServer(c.Kind, Root).empty());
    EXPECT_TRUE(Exists(c.Key + L"\\" + c.Sub));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\officecomp-tests");
  }
}

TEST_F(LocalServerRegistration, OneDoublesRegistrationNeitherReplacesNorRemovesTheOthers) {
  lc::RegisterLocalServer(lc::DoubleKind::Word, Server, Root);
  EXPECT_FALSE(lc::RegisteredServerCommand(lc::DoubleKind::Word, Root).empty());
  EXPECT_TRUE(lc::UnregisterLocalServer(lc::DoubleKind::Excel, Root).empty());
  EXPECT_FALSE(lc::RegisteredServerCommand(lc::DoubleKind::Word, Root).empty());
  EXPECT_EQ(lc::UnregisterLocalServer(lc::DoubleKind::Word, Root).size(),
            lc::RegistrationKeys(lc::DoubleKind::Word).size());
}

// The registration the suite's fixture made for this prefix: the system starts the server for the
// ProgID as it would start Excel or Word, and the server ends when the client lets go.
TEST(LocalServerByProgID, TheSystemStartsTheDoublesServerForItsProgID) {
  TComInitializer com;
  ASSERT_FALSE(lc::RegisteredServerCommand(lc::DoubleKind::Excel).empty())
      << "the office_server.register fixture did not run";
  for (const char16_t* progId : {u"Excel.Application", u"Word.Application"}) {
    SCOPED_TRACE(std::string(progId, progId + std::char_traits<char16_t>::length(progId)));
    ComPtr<IDispatch> app = CreateOleObject(progId);
    ASSERT_TRUE(app);
    EXPECT_EQ(DispGetByName(app.Get(), u"Version").ToString(), "16.0");
    DispCallByName(app.Get(), u"Quit");
  }
}

} // namespace
