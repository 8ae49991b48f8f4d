// The application component in a process that has only met an Excel older than version 9: members
// that exist from Excel 9 on are never called, and their properties keep to the held or fixed value.
// This suite has an executable of its own because nothing resets ExcelMajorVersion once a newer Excel
// has been reached; every test here starts "8.0" servers only.
#include "ExcelDoubleFixture.h"

#include <algorithm>

namespace officecomp::excel::test {
namespace {

class Version8Test : public ExcelDoubleTest {
protected:
  std::u16string Version() override { return u"8.0"; }
  void SetUp() override {
    ExcelDoubleTest::SetUp();
    ASSERT_EQ(ExcelMajorVersion(), 8) << "8 after initialisation";
  }
};

const char* const Excel9Members[] = {"AutoPercentEntry", "CursorMovement",       "DefaultSheetDirection",
                                     "ExtendList",       "ShowWindowsInTaskbar", "CalculationVersion",
                                     "UserLibraryPath"};

TEST_F(Version8Test, ActivationLeavesTheVersion9MembersUntouched) {
  App->SetExtendList(WordFalse);
  App->SetCursorMovement(1);
  App->SetActive(true);
  EXPECT_EQ(ExcelMajorVersion(), 8);
  for (const std::string& L : Journal())
    for (const char* M : Excel9Members)
      EXPECT_EQ(L.find(std::string("Application.") + M + " "), std::string::npos) << L;
  // Nothing failed: an 8.0 Excel would have refused those members as unknown.
  EXPECT_TRUE(App->GetActive());
}

TEST_F(Version8Test, TextsThatNameNoNewerVersionKeepEight) {
  for (const char16_t* Text : {u"8.0", u"8.5"}) {
    Registration().SetVersion(Text);
    App->SetActive(true);
    EXPECT_EQ(ExcelMajorVersion(), 8) << WideToString(Text);
    App->SetActive(false);
  }
}

TEST_F(Version8Test, Version9PropertiesKeepTheirHeldOrFixedValueWhileActive) {
  App->SetCursorMovement(2);
  App->SetActive(true);
  Server().Journal().Clear();
  EXPECT_EQ(App->GetCursorMovement(), 2);
  App->SetExtendList(WordFalse); // only the held value changes
  EXPECT_EQ(App->GetExtendList(), WordFalse);
  EXPECT_EQ(App->GetUserLibraryPath(), u"");
  EXPECT_EQ(App->GetCalculationVersion(), 0);
  EXPECT_TRUE(Server().Journal().Empty()) << Server().Journal().Diff({});
  // Members without a version gate still reach Excel.
  App->SetExtendList(WordTrue);
  EXPECT_EQ(App->GetBuild(), Server().Property("Application", "Build").ToInt32());
}

} // namespace
} // namespace officecomp::excel::test
