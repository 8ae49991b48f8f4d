// The family suites over the application component's rows, against the Excel double (Excel 16: every
// version gate open; the double starts in the normal window state, so the geometry gate is open too).
#include "../components/FamilySuites.h"
#include "ExcelDoubleFixture.h"

namespace officecomp::excel::test {
namespace {

class ApplicationFamilies : public ExcelDoubleTest {
protected:
  TExcelApplication& Subject() { return *App; }
  using ExcelDoubleTest::Activate;
  // "Application.Height put(VT_R8:124) lcid=0" -> "put Height".
  std::vector<std::string> LiveCalls() {
    std::vector<std::string> Calls;
    for (const std::string& Line : Journal()) {
      const std::size_t Dot = Line.find('.'), Space = Line.find(' ', Dot);
      const std::string Member = Line.substr(Dot + 1, Space - Dot - 1);
      Calls.push_back(Line.substr(Space + 1, 3) + " " + Member);
    }
    return Calls;
  }
  void ClearLiveCalls() { Server().Journal().Clear(); }
  void SetWriting(bool On) { App->SetWriting(On); }
  TPropValue Changed(const components::TPropertyRow& Row, const TPropValue& V) {
    return test::Changed(TRowInfo{std::string(Row.Name), std::string(Row.Family), std::string(Row.Member),
                                  Row.UsesLocale, Row.Initial},
                         V);
  }
};

struct TApplicationSubject {
  using Fixture = ApplicationFamilies;
};
using namespace components::test;
INSTANTIATE_TYPED_TEST_SUITE_P(Application, HeldFamilyTest, TApplicationSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Application, LiveFamilyTest, TApplicationSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Application, FieldFamilyTest, TApplicationSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Application, PropertyRowsTest, TApplicationSubject);

} // namespace
} // namespace officecomp::excel::test
