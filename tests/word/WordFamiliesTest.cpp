// The family suites over the Word application component's rows, against the Word double (Word 16:
// every version gate open).
#include "../components/FamilySuites.h"
#include "WordTestSupport.h"

namespace officecomp::word::test {
namespace {

class WordFamilies : public WordAppTest {
protected:
  // The form owns App, so this reference is valid only until TearDown resets Form.
  TWordApplication& Subject() { return *App; }
  // "Application.Height put(VT_I4:124)" -> "put Height".
  std::vector<std::string> LiveCalls() {
    std::vector<std::string> Calls;
    for (const std::string& Line : JournalLines()) {
      const std::size_t Dot = Line.find('.'), Space = Line.find(' ', Dot);
      // With the dot at 11 and the space at 18 in the example, the three letters from 19 give
      // "put" and the six from 12 give "Height"; the arguments are dropped, and a "method" line
      // would be cut to "met".
      Calls.push_back(Line.substr(Space + 1, 3) + " " + Line.substr(Dot + 1, Space - Dot - 1));
    }
    return Calls;
  }
  // Later LiveCalls results then hold only calls journaled after this point.
  void ClearLiveCalls() { Server().Journal().Clear(); }
  void SetWriting(bool On) { App->SetWriting(On); }
  // The row is ignored: the new value is derived from V alone.
  TPropValue Changed(const components::TPropertyRow&, const TPropValue& V) {
    return components::test::DifferentValue(V);
  }
};

struct TWordApplicationSubject {
  using Fixture = WordFamilies;
};
using namespace components::test;
// The suites can share one instantiation prefix because their suite names differ.
INSTANTIATE_TYPED_TEST_SUITE_P(WordApplication, HeldFamilyTest, TWordApplicationSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(WordApplication, LiveFamilyTest, TWordApplicationSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(WordApplication, WriteOnlyFamilyTest, TWordApplicationSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(WordApplication, FieldFamilyTest, TWordApplicationSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(WordApplication, PropertyRowsTest, TWordApplicationSubject);

} // namespace
} // namespace officecomp::word::test
