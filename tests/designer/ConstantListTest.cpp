// The common constant-list editor, on two tables declared and defined the way each side's are.
#include "DesignerTestComponents.h"

#include <stdexcept>

namespace officecomp::designtest {
namespace {

// Builds constant-list editors from one list file and drives them through the gadget's Mode and
// Count. The file is named before each of two includes, the first for the declarations and the
// second for the definitions. Tests set the gadget's fields directly to check what is shown, and
// use SetValue to check what is stored.
#define OC_CONSTANT_LISTS "TestConstants.def"
#include "officecomp/designer/rows/DeclareConstantLists.h"
#define OC_CONSTANT_LISTS "TestConstants.def"
#include "officecomp/designer/rows/DefineConstantLists.h"

class ConstantListTest : public DesignerTest {
protected:
  // The base constructor has already opened the registry scope and made the gadgets, so both
  // entries land in this test's registry.
  ConstantListTest() {
    RegisterPropertyEditor(TypeOf<TOleEnum>(), &TGadget::ClassInfo(), "Mode", EditorClass<TTestModeProperty>());
    RegisterPropertyEditor(TypeOf<std::int32_t>(), &TGadget::ClassInfo(), "Count", EditorClass<TTestCountProperty>());
  }
};

TEST_F(ConstantListTest, TablesKeepTheirOrderAndTheDropDownOffersEveryName) {
  ASSERT_EQ(TTestModeProperty::Table().size(), 4u);
  EXPECT_EQ(TTestModeProperty::Table()[3].Name, "tmTemplate8");
  auto Mode = EditorFor(A, "Mode");
  EXPECT_EQ(Mode->GetAttributes(), (TPropertyAttributes{paValueList, paSortList}));
  EXPECT_EQ(ValuesOf(*Mode), (std::vector<std::string>{"tmAutomatic", "tmManual", "tmTemplate", "tmTemplate8"}));
}

TEST_F(ConstantListTest, AValueIsShownByItsFirstNameElseAsASignedNumber) {
  auto Mode = EditorFor(A, "Mode");
  struct Case {
    TOleEnum Value;
    std::string_view Shown;
  };
  // 0xFFFFEFF7 is -4105 as a signed 32-bit number and has a name. 17 belongs to both tmTemplate
  // and tmTemplate8, and the earlier row wins.
  const Case Cases[] = {{0xFFFFEFF7, "tmAutomatic"}, {17, "tmTemplate"}, {0, "0"}, {0xFFFFFFFF, "-1"}, {7, "7"}};
  for (const Case& C : Cases) {
    A->FMode = C.Value;
    EXPECT_EQ(Mode->GetValue(), C.Shown) << C.Value;
  }
  A->FCount = -4105; // an Integer property: the same table mechanism
  EXPECT_EQ(EditorFor(A, "Count")->GetValue(), "-4105");
}

TEST_F(ConstantListTest, TextIsANameOfTheTableExactlyElseAnInteger) {
  auto Mode = EditorFor(A, "Mode");
  Mode->SetValue("tmTemplate8");
  // Either name stores 17, so the text typed is not the text read back.
  EXPECT_EQ(A->FMode, 17u);
  EXPECT_EQ(Mode->GetValue(), "tmTemplate");
  Mode->SetValue("-4105");
  EXPECT_EQ(A->FMode, 0xFFFFEFF7u);
  EXPECT_EQ(Mode->GetValue(), "tmAutomatic");
  // None of these equals a name exactly, so each is tried as an integer and refused.
  for (const char* Text : {"TMMANUAL", "tmmanual", " tmManual", "tmManual ", ""}) {
    try {
      Mode->SetValue(Text);
      ADD_FAILURE() << "took '" << Text << "'";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "'" + std::string(Text) + "' is not a valid integer value");
    }
  }
  // The refused texts left the earlier value in place.
  EXPECT_EQ(A->FMode, 0xFFFFEFF7u);
}

TEST_F(ConstantListTest, AFailingReadIsShownInParenthesesAndOnlyTheFrameworksExceptions) {
  auto Mode = EditorFor(A, "Mode");
  A->Failure = "Excel is gone";
  EXPECT_EQ(Mode->GetValue(), "(Excel is gone)");
  // Failure stays set, since Foreign alone raises nothing.
  A->Foreign = true;
  EXPECT_THROW(Mode->GetValue(), std::runtime_error);
}

} // namespace
} // namespace officecomp::designtest
