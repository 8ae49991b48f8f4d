// Every member of the Excel double that takes a password, found by its rows: called with a password in
// each such argument, its journal line, its diff and its kept values show the password only as
// "Password(length n)". A member added with a password argument joins this test by its row.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <map>
#include <string>
#include <vector>

#include "officecomp/automation/Dispatch.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/office/common/Passwords.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace officecomp::office::excel {
namespace {

// Both pointers come from stringized macro arguments, so they point at string literals and stay
// valid for the whole run.
struct Arg {
  const char* Type;
  const char* Name;
};
// One member as the bindings declare it. Args keeps the declared order, so an index into it is
// also the argument's position in the call and in its journal entry.
struct Row {
  const char* Interface;
  const char* Member;
  bool Property;
  std::vector<Arg> Args;
};

#define OC_PWT_ARGS(...) OC_PP_FOR_EACH(OC_PWT_ARG, __VA_ARGS__)
// Each argument arrives as a parenthesised pair, and setting it after OC_PWT_ARG_ turns those
// parentheses into that macro's argument list: (WideString, Password) becomes Arg{"WideString",
// "Password"} and a comma.
#define OC_PWT_ARG(pair) OC_PWT_ARG_ pair
#define OC_PWT_ARG_(T, A) Arg{#T, #A},
// These row macros must be defined before ExcelAll.def is included below, because the include
// expands them in place. Result types, DISPIDs and versions are dropped.
#define OC_XL_PROP(I, Name, Type, Access, DispId, Locale, MinVer, Default, ...)                              \
  Row{#I, #Name, true, {OC_PWT_ARGS(__VA_ARGS__)}},
#define OC_XL_METHOD(I, Name, Result, DispId, Locale, MinVer, ...)                                           \
  Row{#I, #Name, false, {OC_PWT_ARGS(__VA_ARGS__)}},
#define OC_XL_DISP_PROP OC_XL_PROP
#define OC_XL_DISP_METHOD OC_XL_METHOD
// The table is built on the first call, with the included rows as its initializer list, and the
// returned reference stays valid afterwards.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
#include "officecomp/bindings/ExcelAll.def"
  };
  return rows;
}
#undef OC_PWT_ARGS
#undef OC_PWT_ARG
#undef OC_PWT_ARG_

// Seven characters, which is the length expected in the journal text below; the searches for leaks
// look for its first five, "Zebra". Change the three together.
constexpr char16_t Secret[] = u"Zebra42";

class ExcelPasswordJournal : public testkit::ExcelDoubleTest {};

TEST_F(ExcelPasswordJournal, EveryPasswordArgumentOfEveryMemberIsShownOnlyByItsLength) {
  // The random suffix keeps runs that share the temporary directory apart.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("officecomp-password-journal-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  {
    ComPtr<Excel::_Application> app = Excel::CoExcelApplication::Create();
    IDispatch* appDisp = app.Get();
    // These variants own the references; the map below holds only raw pointers, so they must live
    // as long as the loop does.
    const OleVariant books = DispGetByName(appDisp, u"Workbooks");
    const OleVariant book = DispCallByName(books.AsDispatch(), u"Add");
    const OleVariant sheets = DispGetByName(book.AsDispatch(), u"Worksheets");
    const OleVariant sheet = DispCallByName(sheets.AsDispatch(), u"Item", {OleVariant(1)});
    const OleVariant charts = DispGetByName(book.AsDispatch(), u"Charts");
    const OleVariant chart = DispCallByName(charts.AsDispatch(), u"Add");
    // Where each interface with a password member is reached; an interface missing here fails below.
    const std::map<std::string, IDispatch*> objects = {{"_Application", appDisp},
                                                       {"Workbooks", books.AsDispatch()},
                                                       {"_Workbook", book.AsDispatch()},
                                                       {"_Worksheet", sheet.AsDispatch()},
                                                       {"_Chart", chart.AsDispatch()}};
    // Guards against an empty pass: if the name rule stopped matching, the loop would skip every
    // row, and only the check of this list at the end would fail.
    std::vector<std::string> covered;
    for (const Row& r : Rows()) {
      std::vector<std::size_t> passwords;
      for (std::size_t i = 0; i < r.Args.size(); ++i)
        if (IsPasswordArgumentName(std::string_view(r.Args[i].Name))) passwords.push_back(i);
      if (passwords.empty()) continue;
      const std::string name = std::string(r.Interface) + "." + r.Member;
      SCOPED_TRACE(name);
      covered.push_back(name);
      // The call below is made with DISPATCH_METHOD, which does not suit a property.
      ASSERT_FALSE(r.Property) << "a password index argument: extend this test";
      auto object = objects.find(r.Interface);
      ASSERT_NE(object, objects.end()) << "no object of " << r.Interface << " to call: add one above";
      std::vector<OleVariant> args;
      for (std::size_t i = 0; i < r.Args.size(); ++i) {
        const std::string type = r.Args[i].Type, arg = r.Args[i].Name;
        // The password test comes first, so such an argument gets the secret whatever its declared
        // type. File names lead into the temporary folder, one per member.
        if (std::find(passwords.begin(), passwords.end(), i) != passwords.end())
          args.emplace_back(Secret);
        else if (arg == "Filename" || arg == "FileName")
          args.emplace_back((folder / ("pw-" + std::string(r.Member) + ".xlsx")).u16string());
        else if (type == "WideString")
          args.emplace_back(u"x");
        else if (type == "OleVariant")
          args.push_back(EmptyParam);
        else
          args.emplace_back(1);
      }
      // Without this, the first entry read below could belong to an earlier row.
      Journal().Clear();
      try {
        DispInvoke(object->second, DispGetIDOfName(object->second, StringToWide(r.Member)), DISPATCH_METHOD,
                   args);
      } catch (const EOleSysError&) {
        // whether the call succeeds does not matter: its entry is made first
      }
      // A copy, so the references taken into it do not depend on the journal.
      const auto entries = Journal().Entries();
      ASSERT_FALSE(entries.empty());
      const CallRecord& entry = entries.front();
      ASSERT_EQ(entry.Member, r.Member);
      for (std::size_t i : passwords)
        EXPECT_EQ(entry.ArgText(i), "Password(length 7)") << r.Args[i].Name;
      // One call may leave several entries, so each is searched, both as text and in its stored
      // values.
      for (const CallRecord& e : entries) {
        EXPECT_EQ(e.ToString().find("Zebra"), std::string::npos) << e.ToString();
        for (const OleVariant& a : e.Args)
          EXPECT_EQ(a.DebugString().find("Zebra"), std::string::npos) << e.ToString();
      }
      EXPECT_EQ(Journal().Diff({}).find("Zebra"), std::string::npos);
    }
    // The members the components and users call with passwords are among them.
    for (const char* must :
         {"_Application.MailLogon", "Workbooks.Open", "_Workbook.SaveAs", "_Workbook.Protect",
          "_Workbook.ProtectSharing", "_Worksheet.Protect", "_Chart.SaveAs"})
      EXPECT_NE(std::find(covered.begin(), covered.end(), must), covered.end()) << must;
    app = nullptr;
  }
  // With an error code, a file that cannot be removed does not throw and fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Case does not matter and the word may stand anywhere in the name, but it must be complete.
TEST(PasswordRule, AnArgumentIsAPasswordByItsName) {
  for (const char* yes : {"Password", "WriteResPassword", "SharingPassword", "PasswordDocument",
                          "WritePasswordTemplate", "UserPassword", "password"})
    EXPECT_TRUE(IsPasswordArgumentName(std::string_view(yes))) << yes;
  for (const char* no : {"", "Pass", "Filename", "Passwort", "HasPasswor"})
    EXPECT_FALSE(IsPasswordArgumentName(std::string_view(no))) << no;
  // Bit i stands for argument i, counted from zero: Password is 1 and WritePassword is 3, giving 2
  // + 8 = 0b1010. The trailing comma adds no bit.
  static_assert(PasswordArgumentMask(std::u16string_view(u"Filename,Password,ReadOnly,WritePassword,")) ==
                0b1010);
  // A value that is no string is reported without showing it, and an argument left out still reads
  // as left out.
  EXPECT_EQ(PasswordArgumentText(EmptyParam), "EmptyParam");
  EXPECT_EQ(PasswordArgumentText(OleVariant(u"")), "Password(empty)");
  EXPECT_EQ(PasswordArgumentText(OleVariant(42)), "Password(not a string)");
}

} // namespace
} // namespace officecomp::office::excel
