// Every member of the Word double that takes a password, found by its rows (and every property put
// whose name says it holds one): called with a password in each such argument, its journal line, its
// diff and its kept values show the password only as "Password(length n)". A member added with a
// password argument joins this test by its row.
#include "officecomp/automation/Dispatch.h"
#include "officecomp/bindings/WordCreators.h"
#include "officecomp/bindings/WordInterfaces.h"
#include "officecomp/office/common/Passwords.h"
#include "officecomp/office/word/WordDoubleTesting.h"

#include <filesystem>
#include <random>
#include <map>

namespace officecomp::office::word::testkit {
namespace {

// The type and name of one parameter, as spelled in its row. The test chooses the value to pass
// from these two texts.
struct Arg {
  const char* Type;
  const char* Name;
};
// One member of the double's interfaces. Writable matters for properties alone; method rows always
// hold false there.
struct Row {
  const char* Interface;
  const char* Member;
  bool Property;
  bool Writable;
  std::vector<Arg> Args;
};

// Turns a row's parameter pairs into Arg initializers. Placing OC_PWT_ARG_ before a pair makes the
// pair its argument list, so (WideString, FileName) becomes Arg{"WideString", "FileName"} with a
// trailing comma.
#define OC_PWT_ARGS(...) OC_PP_FOR_EACH(OC_PWT_ARG, __VA_ARGS__)
#define OC_PWT_ARG(pair) OC_PWT_ARG_ pair
#define OC_PWT_ARG_(T, A) Arg{#T, #A},
// The access is compared as text, and whatever is not RO counts as writable. Version, default and
// result type are dropped because the test does not need them.
#define OC_WD_PROP(I, Name, Type, Access, MinVer, Default, ...)                                              \
  Row{#I, #Name, true, std::string_view(#Access) != "RO", {OC_PWT_ARGS(__VA_ARGS__)}},
#define OC_WD_METHOD(I, Name, Result, MinVer, ...) Row{#I, #Name, false, false, {OC_PWT_ARGS(__VA_ARGS__)}},
// The rows are included straight into the initializer list, so the table follows the .def file
// without a second list to maintain. It is built on the first call and kept.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
#include "officecomp/bindings/WordAll.def"
  };
  return rows;
}
#undef OC_PWT_ARGS
#undef OC_PWT_ARG
#undef OC_PWT_ARG_

// Seven characters, hence "Password(length 7)" below. The searches look for "Zebra" alone, so that
// a value cut short is found as well.
constexpr char16_t Secret[] = u"Zebra42";

class WordPasswordJournal : public WordDoubleTest {};

TEST_F(WordPasswordJournal, EveryPasswordArgumentOfEveryMemberIsShownOnlyByItsLength) {
  // The random suffix keeps runs at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("officecomp-word-password-journal-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  {
    auto app = Word::CoWordApplication::Create();
    IDispatch* appDisp = app.Get();
    const OleVariant docs = DispGetByName(appDisp, u"Documents");
    const OleVariant doc = DispCallByName(docs.AsDispatch(), u"Add");
    const OleVariant content = DispGetByName(doc.AsDispatch(), u"Content");
    // Where each interface with a password member is reached; an interface missing here fails below.
    const std::map<std::string, IDispatch*> objects = {{"_Application", appDisp},
                                                       {"Documents", docs.AsDispatch()},
                                                       {"_Document", doc.AsDispatch()},
                                                       {"WordRange", content.AsDispatch()}};
    std::vector<std::string> covered;
    for (const Row& r : Rows()) {
      // Holds positions rather than names, since the same index finds the argument in the call and
      // later in its journal entry.
      std::vector<std::size_t> passwords;
      for (std::size_t i = 0; i < r.Args.size(); ++i)
        if (IsPasswordArgumentName(std::string_view(r.Args[i].Name))) passwords.push_back(i);
      // For such a property the secret is the value being put, not one of the arguments listed in
      // the row.
      const bool putsOne = r.Property && r.Writable && IsPasswordArgumentName(std::string_view(r.Member));
      if (passwords.empty() && !putsOne) continue;
      const std::string name = std::string(r.Interface) + "." + r.Member;
      SCOPED_TRACE(name);
      covered.push_back(name);
      auto object = objects.find(r.Interface);
      ASSERT_NE(object, objects.end()) << "no object of " << r.Interface << " to call: add one above";
      std::vector<OleVariant> args;
      for (std::size_t i = 0; i < r.Args.size(); ++i) {
        const std::string type = r.Args[i].Type, arg = r.Args[i].Name;
        // Passwords are decided first, whatever their type. FileName points into the temporary
        // folder, so a call that does write a file leaves it where the end of the test removes it.
        if (std::find(passwords.begin(), passwords.end(), i) != passwords.end())
          args.emplace_back(Secret);
        else if (arg == "FileName")
          args.emplace_back((folder / ("pw-" + std::string(r.Member) + ".docx")).u16string());
        else if (type == "WideString")
          args.emplace_back(u"x");
        else if (type == "OleVariant")
          args.push_back(EmptyParam);
        else
          args.emplace_back(1);
      }
      // Emptied for each member so that the first entry afterwards is the call under test; entries
      // of calls it sets off may follow.
      Journal().Clear();
      try {
        const DISPID id = DispGetIDOfName(object->second, StringToWide(r.Member));
        if (r.Property) {
          ASSERT_TRUE(passwords.empty()) << "a password index argument: extend this test";
          DispPut(object->second, id, OleVariant(Secret));
        } else {
          DispInvoke(object->second, id, DISPATCH_METHOD, args);
        }
      } catch (const EOleSysError&) {
        // whether the call succeeds does not matter: its entry is made first
      }
      const auto entries = Journal().Entries();
      ASSERT_FALSE(entries.empty());
      const CallRecord& entry = entries.front();
      ASSERT_EQ(entry.Member, r.Member);
      for (std::size_t i : passwords)
        EXPECT_EQ(entry.ArgText(i), "Password(length 7)") << r.Args[i].Name;
      // A put records its value as the last argument. With no index arguments there is one entry,
      // at index 0.
      if (putsOne) {
        EXPECT_EQ(entry.ArgText(entry.Args.size() - 1), "Password(length 7)");
      }
      // The entries after the first are searched too, both as text and in their kept values,
      // because a password could be handed on to another call.
      for (const CallRecord& e : entries) {
        EXPECT_EQ(e.ToString().find("Zebra"), std::string::npos) << e.ToString();
        for (const OleVariant& a : e.Args)
          EXPECT_EQ(a.DebugString().find("Zebra"), std::string::npos) << e.ToString();
      }
      // Compared with an empty expectation, the diff has every recorded line to show.
      EXPECT_EQ(Journal().Diff({}).find("Zebra"), std::string::npos);
    }
    // Keeps the test from passing on nothing: if the name check stopped matching, the loop would
    // skip every row without a failure.
    for (const char* must : {"Documents.Open", "_Document.SaveAs"})
      EXPECT_NE(std::find(covered.begin(), covered.end(), must), covered.end()) << must;
    app = nullptr;
  }
  // With the error_code overload a folder that cannot be removed does not throw and so does not
  // fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

} // namespace
} // namespace officecomp::office::word::testkit
