// Workbooks.Open of the Excel double: thirteen to fifteen arguments through dispatch, read-only and
// password-protected files (a wrong password fails with Excel's error), and passwords kept out of the
// journal, which shows only whether one was empty and its length.
#include <gtest/gtest.h>

#include <random>
#include <filesystem>

#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"
#include "officecomp/office/excel/model/WorkbookFile.h"

namespace officecomp::office::excel {
namespace {

// Drives Workbooks.Open through late-bound dispatch against real files. A test has Write put a
// workbook, protected or not, into the fixture's temporary folder. Open then calls the member by
// DISPID with a chosen number of arguments, and the checks read the returned book, the server's
// workbook list or the call journal. The application lives in the fixture: it is made once the
// double is registered and let go before the registration is torn down.
constexpr DISPID WorkbooksOpen = 0x16006;

class ExcelOpenDouble : public testkit::ExcelDoubleTest {
protected:
  ComPtr<Excel::_Application> App;
  // The random number keeps two runs at the same time out of each other's files. The folder itself
  // comes into being only when Write is first called.
  std::filesystem::path Folder = std::filesystem::temp_directory_path() /
                                 ("officecomp-open-password-" + std::to_string(std::random_device{}()));

  void SetUp() override {
    ExcelDoubleTest::SetUp(); // registers the double
    App = Excel::CoExcelApplication::Create();
  }
  // The application is released before the base class tears down. Passing an error_code keeps
  // remove_all from throwing when the folder was never made or a file cannot be deleted.
  void TearDown() override {
    App = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
    ExcelDoubleTest::TearDown();
  }
  // Saves a workbook with the single sheet Data and returns its full path. The Password property
  // is written only for a non-empty password, so an empty one gives an unprotected file.
  std::u16string Write(const std::string& name, const std::u16string& password) {
    std::filesystem::create_directories(Folder);
    model::WorkbookData data;
    if (!password.empty()) data.Properties["Password"] = OleVariant(password);
    model::SheetData sheet;
    sheet.Name = u"Data";
    data.Sheets.push_back(std::move(sheet));
    model::SaveWorkbookFile(Folder / name, data);
    return (Folder / name).u16string();
  }
  ComPtr<IDispatch> Books() {
    ComPtr<Excel::Workbooks> books;
    CheckAutoResult(App->get_Workbooks(books.ReleaseAndGetAddressOf()));
    return ComPtr<IDispatch>(books.Get());
  }
  // Open by dispatch with count arguments: the file, then EmptyParam but for ReadOnly and Password.
  OleVariant Open(const std::u16string& file, std::size_t count, const OleVariant& readOnly,
                  const OleVariant& password) {
    // Arguments are placed by position, counted from zero: 0 is the file, 2 ReadOnly and 4
    // Password. So count must be at least 5.
    std::vector<OleVariant> args(count, EmptyParam);
    args[0] = OleVariant(file);
    args[2] = readOnly;
    args[4] = password;
    return DispInvoke(Books().Get(), WorkbooksOpen, DISPATCH_METHOD, args);
  }
  ExcelServer& Server() { return *ExcelDouble::LastServer(); }
};

TEST_F(ExcelOpenDouble, OpenTakesThirteenToFifteenArgumentsAndHonoursReadOnly) {
  const std::u16string file = Write("plain.xlsx", u"");
  for (std::size_t count : {13u, 14u, 15u}) {
    SCOPED_TRACE(count);
    // ReadOnly is true only in the round with 14 arguments, so the property read back must change
    // with the argument and change back.
    OleVariant book = Open(file, count, OleVariant(count == 14), OleVariant(u""));
    EXPECT_EQ(DispGetByName(book.AsDispatch(), u"ReadOnly").ToBool(), count == 14);
    EXPECT_EQ(DispGetByName(book.AsDispatch(), u"HasPassword").ToBool(), false);
    // The variant holds a reference to the workbook, so it is emptied before the user closes the
    // book. The result false means no handler cancelled, and the next round can open the same file
    // again.
    book.Clear();
    ASSERT_FALSE(Server().CloseWorkbook("plain.xlsx"));
  }
  EXPECT_THROW(Open(file, 16, EmptyParam, EmptyParam), EOleSysError) << "one too many";
}

TEST_F(ExcelOpenDouble, AProtectedFileOpensOnlyWithItsPassword) {
  const std::u16string file = Write("secret.xlsx", u"s3cret");
  // Three ways of not giving the password: another text, an empty text and an omitted argument.
  // All must fail alike.
  for (const OleVariant& wrong : {OleVariant(u"wrong"), OleVariant(u""), EmptyParam}) {
    try {
      Open(file, 13, EmptyParam, wrong);
      ADD_FAILURE() << "opened with a wrong password";
    } catch (const EOleException& e) {
      EXPECT_EQ(e.ErrorCode(), XL_E_OBJECTDEFINED);
      EXPECT_NE(std::string(e.what()).find("The password you supplied is not correct"), std::string::npos);
      // The error text must not give away the password the file really has.
      EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos);
    }
  }
  // A refused opening must not leave a half-opened workbook in the server.
  EXPECT_TRUE(Server().WorkbookNames().empty());
  OleVariant book = Open(file, 13, EmptyParam, OleVariant(u"s3cret"));
  EXPECT_TRUE(DispGetByName(book.AsDispatch(), u"HasPassword").ToBool());
  book.Clear();
  EXPECT_EQ(Server().OpenWorkbook(WideToString(file)), "secret.xlsx")
      << "the user's own opening is not asked";
}

TEST_F(ExcelOpenDouble, TheJournalShowsAPasswordOnlyAsEmptyOrItsLength) {
  const std::u16string file = Write("secret.xlsx", u"s3cret");
  OleVariant book = Open(file, 13, EmptyParam, OleVariant(u"s3cret"));
  DispCall(book.AsDispatch(), DispGetIDOfName(book.AsDispatch(), u"Protect"), {OleVariant(u"lock")});
  DispCall(book.AsDispatch(), DispGetIDOfName(book.AsDispatch(), u"Unprotect"), {OleVariant(u"")});
  book.Clear();
  // The entries are counted from the end because creating the application and fetching Workbooks
  // may come first. Open is third from last, then Protect, then Unprotect, so looking up a
  // member's name must add no entry of its own.
  const auto& entries = Server().Journal().Entries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[entries.size() - 3].ArgTexts()[4], "Password(length 6)");
  EXPECT_EQ(entries[entries.size() - 2].ArgTexts()[0], "Password(length 4)");
  EXPECT_EQ(entries.back().ArgTexts()[0], "Password(empty)");
  for (const CallRecord& e : entries) {
    EXPECT_EQ(e.ToString().find("s3cret"), std::string::npos) << e.ToString();
    EXPECT_EQ(e.ToString().find("lock"), std::string::npos) << e.ToString();
    // The recorded argument values are searched as well as their texts, since a password kept in
    // Args could still be read by a test.
    for (const OleVariant& a : e.Args) {
      if (a.VType() == VT_BSTR) {
        EXPECT_EQ(a.ToWideString().find(u"s3cret"), std::u16string::npos);
      }
    }
  }
}

} // namespace
} // namespace officecomp::office::excel
