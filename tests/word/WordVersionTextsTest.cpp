// The version step walked through Word's version texts in one process, in order (WordMajorVersion is
// never reset): each text as a newly started Word reports it, and the value it leaves. The Excel
// side's ExcelMajorVersion does not move.
#include "WordTestSupport.h"

#include "officecomp/excel/ExcelComponent.h"

namespace officecomp::word::test {
namespace {

using VersionTextsTest = WordAppTest;

TEST_F(VersionTextsTest, EachTextLeavesItsMajorVersion) {
  // An older Word met while the variable says 9 or more fails the activation at CheckLanguage, a
  // member it does not have (what the caller sees of a member newer than the running Word); the
  // version step has run by then.
  struct Case {
    std::u16string Text;
    std::int32_t Major;
    bool Activates;
  };
  const Case Cases[] = {
      {u"8.0", 8, true},   {u"", 8, true},      {u"9.0", 9, true},   {u"10.0", 10, true}, {u"11.0", 11, true},
      {u"12.0", 12, true}, {u"14.0", 14, true}, {u"15.0", 15, true}, {u"16.0", 16, true}, {u"8.0", 16, false},
      {u"", 16, false},    {u"7.5", 16, false}, {u"1", 16, false},   {u"1.5", 8, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(WideToString(C.Text));
    Registration().SetVersion(C.Text);
    if (C.Activates) {
      App->SetActive(true);
    } else {
      EXPECT_THROW(App->SetActive(true), EOleSysError);
    }
    EXPECT_EQ(App->GetActive(), C.Activates);
    EXPECT_EQ(WordMajorVersion(), C.Major);
    App->SetActive(false);
  }
  EXPECT_EQ(excel::ExcelMajorVersion(), 8);
}

} // namespace
} // namespace officecomp::word::test
