// Named arguments on the Excel double, by Automation's rules: GetIDsOfNames gives each argument name
// after the member's its position (DISP_E_UNKNOWNNAME and DISPID_UNKNOWN for a name the member lacks),
// Invoke takes the named arguments first in the block at the positions their DISPIDs name, and refuses
// a DISPID that is no argument of the member, or one already given, with DISP_E_PARAMNOTFOUND.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"
#include "officecomp/office/excel/model/WorkbookFile.h"

namespace officecomp::office::excel {
namespace {

class ExcelNamedArguments : public testkit::ExcelDoubleTest {
protected:
  std::filesystem::path Folder = std::filesystem::temp_directory_path() /
                                 ("officecomp-named-arguments-" + std::to_string(std::random_device{}()));
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
    ExcelDoubleTest::TearDown();
  }
  std::u16string WriteProtected() {
    std::filesystem::create_directories(Folder);
    model::WorkbookData data;
    data.Properties["Password"] = OleVariant(u"s3cret");
    model::SheetData sheet;
    sheet.Name = u"Data";
    data.Sheets.push_back(std::move(sheet));
    model::SaveWorkbookFile(Folder / "locked.xlsx", data);
    return (Folder / "locked.xlsx").u16string();
  }
  // The DISPIDs of a member and its arguments by name, and what GetIDsOfNames returned.
  static HRESULT Ids(IDispatch* object, std::vector<const char16_t*> names, std::vector<DISPID>& ids) {
    std::vector<OleNamePtr> list;
    for (const char16_t* n : names)
      list.push_back(OleNameArg(n));
    ids.assign(names.size(), 12345);
    return object->GetIDsOfNames(GUID_NULL, list.data(), static_cast<std::uint32_t>(list.size()), 0,
                                 ids.data());
  }
  // A method call with positional arguments (declared order) and named ones (position, value).
  static HRESULT Call(IDispatch* object, DISPID id, std::vector<OleVariant> positional,
                      std::vector<std::pair<DISPID, OleVariant>> named, OleVariant& result,
                      std::uint32_t& argErr) {
    std::vector<OleVariant> block;
    std::vector<DISPID> namedIds;
    for (auto& [at, value] : named) {
      block.push_back(value);
      namedIds.push_back(at);
    }
    for (auto it = positional.rbegin(); it != positional.rend(); ++it)
      block.push_back(*it);
    DISPPARAMS dp{block.data(), namedIds.empty() ? nullptr : namedIds.data(),
                  static_cast<std::uint32_t>(block.size()), static_cast<std::uint32_t>(namedIds.size())};
    EXCEPINFO info{};
    argErr = ~0u;
    const HRESULT hr = object->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &dp, &result, &info, &argErr);
    ClearExcepInfo(info);
    ClearErrorInfo();
    return hr;
  }
};

TEST_F(ExcelNamedArguments, OpenTakesItsPasswordByName) {
  const std::u16string file = WriteProtected();
  auto app = Excel::CoExcelApplication::Create();
  const OleVariant books = DispGetByName(app.Get(), u"Workbooks");
  std::vector<DISPID> ids;
  ASSERT_EQ(Ids(books.AsDispatch(), {u"Open", u"password", u"ReadOnly"}, ids), S_OK);
  EXPECT_EQ(ids[1], 4);
  EXPECT_EQ(ids[2], 2);
  OleVariant book;
  std::uint32_t argErr = 0;
  Journal().Clear();
  ASSERT_EQ(Call(books.AsDispatch(), ids[0], {OleVariant(file)},
                 {{ids[1], OleVariant(u"s3cret")}, {ids[2], OleVariant(true)}}, book, argErr),
            S_OK);
  EXPECT_TRUE(DispGetByName(book.AsDispatch(), u"ReadOnly").ToBool());
  const CallRecord& open = Journal().Entries().front();
  EXPECT_EQ(open.Member, "Open");
  EXPECT_EQ(open.ArgText(2), "VT_BOOL:-1");
  EXPECT_EQ(open.ArgText(4), "Password(length 6)");
  EXPECT_EQ(open.ArgText(5), "EmptyParam");
  book.Clear();
  ASSERT_FALSE(Server().CloseWorkbook("locked.xlsx"));
  // a wrong one by name fails as a wrong one by position does
  EXPECT_EQ(
      Call(books.AsDispatch(), ids[0], {OleVariant(file)}, {{ids[1], OleVariant(u"guess")}}, book, argErr),
      DISP_E_EXCEPTION);
}

TEST_F(ExcelNamedArguments, UnknownOrRepeatedNamesAreRefusedAsAutomationRefusesThem) {
  auto app = Excel::CoExcelApplication::Create();
  const OleVariant books = DispGetByName(app.Get(), u"Workbooks");
  IDispatch* disp = books.AsDispatch();
  std::vector<DISPID> ids;
  EXPECT_EQ(Ids(disp, {u"Open", u"Pasword", u"Password"}, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids, (std::vector<DISPID>{0x16006, DISPID_UNKNOWN, 4}));
  EXPECT_EQ(Ids(disp, {u"Nope", u"Password"}, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids, (std::vector<DISPID>{DISPID_UNKNOWN, DISPID_UNKNOWN}));
  const DISPID open = 0x16006;
  const struct {
    const char* Case;
    std::vector<OleVariant> Positional;
    std::vector<std::pair<DISPID, OleVariant>> Named;
    std::uint32_t ArgErr;
  } refused[] = {
      {"an unknown name's DISPID", {OleVariant(u"f.xlsx")}, {{DISPID_UNKNOWN, OleVariant(u"x")}}, 0},
      {"past the last argument", {OleVariant(u"f.xlsx")}, {{4, OleVariant(u"x")}, {15, OleVariant(1)}}, 1},
      {"the first argument again", {OleVariant(u"f.xlsx")}, {{0, OleVariant(u"g.xlsx")}}, 0},
      {"a name given twice", {OleVariant(u"f.xlsx")}, {{4, OleVariant(u"x")}, {4, OleVariant(u"y")}}, 1},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Case);
    OleVariant result;
    std::uint32_t argErr = 0;
    Journal().Clear();
    EXPECT_EQ(Call(disp, open, r.Positional, r.Named, result, argErr), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(argErr, r.ArgErr);
    EXPECT_TRUE(Journal().Empty()) << "a refused call reaches no member";
  }
  // The first argument may come by name too.
  OleVariant result;
  std::uint32_t argErr = 0;
  EXPECT_EQ(Call(disp, open, {}, {{0, OleVariant((Folder / "none.xlsx").u16string())}}, result, argErr),
            DISP_E_EXCEPTION)
      << "a missing file, named by name";
}

} // namespace
} // namespace officecomp::office::excel
