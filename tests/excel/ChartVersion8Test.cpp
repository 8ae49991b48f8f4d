// The chart component in a process that has only met Excel 8 (in excel_version8_tests: ExcelMajorVersion
// is never reset): HasPivotFields keeps its held value without reaching Excel, and WallsAndGridlines2D
// reads false and ignores writes, active or not.
#include "TreeFixture.h"

namespace officecomp::excel::test {
namespace {

class ChartVersion8Test : public TreeDoubleTest {
protected:
  std::u16string Version() override { return u"8.0"; }
};

TEST_F(ChartVersion8Test, HasPivotFieldsAndWallsAndGridlines2DNeverReachExcel) {
  Chart->SetHasPivotFields(WordTrue);
  Chart->SetWallsAndGridlines2D(WordTrue);
  Chart->Open();
  ASSERT_EQ(ExcelMajorVersion(), 8);
  EXPECT_EQ(Chart->GetHasPivotFields(), WordTrue) << "held, and not written to the new chart";
  Chart->SetHasPivotFields(WordFalse);
  EXPECT_EQ(Chart->GetHasPivotFields(), WordFalse);
  Chart->SetWallsAndGridlines2D(WordTrue);
  EXPECT_EQ(Chart->GetWallsAndGridlines2D(), WordFalse);
  for (const std::string& Line : Journal())
    for (const char* Member : {".HasPivotFields ", ".WallsAndGridlines2D "})
      EXPECT_EQ(Line.find(Member), std::string::npos) << Line;
  EXPECT_TRUE(Chart->GetActive()) << "an Excel 8 would have refused them as unknown";
}

} // namespace
} // namespace officecomp::excel::test
