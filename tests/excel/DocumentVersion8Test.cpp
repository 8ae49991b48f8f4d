// The workbook and worksheet components in a process that has only met Excel 8 (an executable of its
// own: ExcelMajorVersion is never reset): CalculationVersion reads 0, VBASigned false, and
// EnvelopeVisible and DisplayRightToLeft keep their held values without reaching Excel.
#include "WorkbookFixture.h"

namespace officecomp::excel::test {
namespace {

class DocumentVersion8Test : public WorkbookDoubleTest {
protected:
  std::u16string Version() override { return u"8.0"; }
};

TEST_F(DocumentVersion8Test, TheGatedMembersAreNeverCalled) {
  Book->SetEnvelopeVisible(WordTrue);
  Sheet->SetDisplayRightToLeft(WordTrue);
  Sheet->Open();
  ASSERT_EQ(ExcelMajorVersion(), 8);
  EXPECT_EQ(Book->GetCalculationVersion(), 0);
  EXPECT_EQ(Book->GetVBASigned(), WordFalse);
  EXPECT_EQ(Book->GetEnvelopeVisible(), WordTrue) << "held, and never written";
  EXPECT_EQ(Sheet->GetDisplayRightToLeft(), WordTrue);
  Book->SetEnvelopeVisible(WordFalse);
  Sheet->SetDisplayRightToLeft(WordFalse);
  EXPECT_EQ(Book->GetEnvelopeVisible(), WordFalse);
  for (const std::string& Line : Journal())
    for (const char* Member :
         {".CalculationVersion ", ".VBASigned ", ".EnvelopeVisible ", ".DisplayRightToLeft "})
      EXPECT_EQ(Line.find(Member), std::string::npos) << Line;
  EXPECT_TRUE(Sheet->GetActive()) << "an Excel 8 would have refused them as unknown";
}

} // namespace
} // namespace officecomp::excel::test
