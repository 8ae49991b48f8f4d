// A live boolean comes back with the 16 bits Excel holds: a VT_BOOL of 1 reads as 1, through the
// typed interface and through the component's getter, not as -1.
#include "ExcelDoubleFixture.h"

namespace officecomp::excel::test {
namespace {

class BooleanBits : public ExcelDoubleTest {};

TEST_F(BooleanBits, AnActiveBooleanGetterReturnsExcelsSixteenBitsUnchanged) {
  Activate();
  for (const WordBool Held : {WordBool{1}, WordTrue, WordFalse, WordBool{2}}) {
    SCOPED_TRACE(Held);
    for (const char* Member : {"Visible", "CanPlaySounds", "CalculateBeforeSave"})
      Server().SetProperty("Application", Member, OleVariant::FromBool(Held));
    WordBool Typed = 99;
    ASSERT_EQ(Server().Application()->get_Visible(0, &Typed), S_OK);
    EXPECT_EQ(Typed, Held);
    EXPECT_EQ(App->GetVisible(), Held) << "held family";
    EXPECT_EQ(App->GetCanPlaySounds(), Held) << "live read-only family";
    EXPECT_EQ(App->GetCalculateBeforeSave(), Held) << "live writable family";
  }
  App->SetActive(false);
}

} // namespace
} // namespace officecomp::excel::test
