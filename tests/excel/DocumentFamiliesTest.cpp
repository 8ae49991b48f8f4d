// The family suites over the workbook's and the worksheet's rows, against the Excel double (Excel 16:
// every version gate open). The workbook is a new one, the worksheet a sheet taken by name.
#include "../components/FamilySuites.h"
#include "WorkbookFixture.h"

namespace officecomp::excel::test {
namespace {

class DocumentFamilies : public WorkbookDoubleTest {
protected:
  // "Book1!Sheet1.Name put(VT_BSTR:...)" -> "put Name".
  std::vector<std::string> LiveCalls() {
    std::vector<std::string> Calls;
    for (const std::string& Line : Journal()) {
      // The space is searched from the dot on, so spaces before it do no harm, but a dot inside a
      // book or sheet name would cut the line in the wrong place. For "Book1!Sheet1.Name put(" the
      // dot is at 12 and the space at 17, giving "put" and the four characters "Name". Three
      // letters are kept, so a method call reads "met".
      const std::size_t Dot = Line.find('.'), Space = Line.find(' ', Dot);
      Calls.push_back(Line.substr(Space + 1, 3) + " " + Line.substr(Dot + 1, Space - Dot - 1));
    }
    return Calls;
  }
  void ClearLiveCalls() { Server().Journal().Clear(); }
  TPropValue Changed(const components::TPropertyRow& Row, const TPropValue& V) {
    // The qualification is needed: a plain Changed would find this member, which hides the free
    // function.
    return test::Changed(TRowInfo{std::string(Row.Name), std::string(Row.Family), std::string(Row.Member),
                                  Row.UsesLocale, Row.Initial},
                         V);
  }
};

class WorkbookFamilies : public DocumentFamilies {
protected:
  TExcelWorkbook& Subject() { return *Book; }
  void Activate() {
    Book->Open();
    // Opening journals calls of its own; clearing them leaves LiveCalls with only what a test does
    // afterwards.
    ClearLiveCalls();
  }
  void SetWriting(bool On) { Book->SetWriting(On); }
};

class WorksheetFamilies : public DocumentFamilies {
protected:
  TExcelWorksheet& Subject() { return *Sheet; }
  void Activate() {
    // Set before Open so that the existing sheet is taken; without a name, opening adds a new one.
    Sheet->SetWorksheetName(u"Sheet1");
    Sheet->Open();
    ClearLiveCalls();
  }
  void SetWriting(bool On) { Sheet->SetWriting(On); }
};

// The typed suites are instantiated with this tag, which carries nothing but the fixture type to
// run on.
struct TWorkbookSubject {
  using Fixture = WorkbookFamilies;
};
struct TWorksheetSubject {
  using Fixture = WorksheetFamilies;
};
using namespace components::test;
INSTANTIATE_TYPED_TEST_SUITE_P(Workbook, HeldFamilyTest, TWorkbookSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Workbook, LiveFamilyTest, TWorkbookSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Workbook, FieldFamilyTest, TWorkbookSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Workbook, UnstoredFamilyTest, TWorkbookSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Workbook, ArgumentFamilyTest, TWorkbookSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Workbook, LiveStoredFamilyTest, TWorkbookSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Workbook, ParentFamilyTest, TWorkbookSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Workbook, PropertyRowsTest, TWorkbookSubject);
// The worksheet runs five of the workbook's eight suites, leaving out the unstored, argument and
// live stored ones. The prefix must differ from the workbook's, as it tells apart two
// instantiations of one suite.
INSTANTIATE_TYPED_TEST_SUITE_P(Worksheet, HeldFamilyTest, TWorksheetSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Worksheet, LiveFamilyTest, TWorksheetSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Worksheet, FieldFamilyTest, TWorksheetSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Worksheet, ParentFamilyTest, TWorksheetSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Worksheet, PropertyRowsTest, TWorksheetSubject);

} // namespace
} // namespace officecomp::excel::test
