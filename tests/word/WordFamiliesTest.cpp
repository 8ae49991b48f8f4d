// The family suites over the rows of every Word component (the side's generated component list),
// against the Word double (Word 11: every version gate open, the Word 9 ones and those read live only
// below 12). Each component is made below the parents its rows name, up to the fixture's application,
// and activated as it comes.
#include "../components/FamilySuites.h"
#include "WordTestSupport.h"
#include "officecomp/word/Components.h"

#include <type_traits>

namespace officecomp::word::test {
namespace {

template <class C> class TWritable : public C {
public:
  using C::C;
  void SetWriting(bool On) { this->SetComponentStateFlag(csWriting, On); }
};

template <class C> class ComponentFamilies : public WordAppTest {
protected:
  std::u16string Version() override { return u"11.0"; }
  TWritable<C>* FSubject = MakeSubject();

  template <class P> TWordComponent* MakeParent() {
    if constexpr (std::is_same_v<P, TWordApplication>) {
      return App;
    } else {
      auto* Parent = new P(Form.get());
      Parent->SetParent(MakeParent<typename P::TParentComponent>());
      return Parent;
    }
  }
  TWritable<C>* MakeSubject() {
    if constexpr (std::is_same_v<C, TWordApplication>) {
      return nullptr;
    } else {
      auto* S = new TWritable<C>(Form.get());
      S->SetName("Subject");
      S->SetParent(MakeParent<typename C::TParentComponent>());
      return S;
    }
  }
  C& Subject() {
    if constexpr (std::is_same_v<C, TWordApplication>)
      return *App;
    else
      return *FSubject;
  }
  void Activate() {
    Subject().Open();
    ClearLiveCalls();
  }
  void SetWriting(bool On) {
    if constexpr (std::is_same_v<C, TWordApplication>)
      App->SetWriting(On);
    else
      FSubject->SetWriting(On);
  }
  // "Application.Height put(VT_I4:124)" -> "put Height".
  std::vector<std::string> LiveCalls() {
    std::vector<std::string> Calls;
    for (const std::string& Line : JournalLines()) {
      const std::size_t Space = Line.find(' '), Dot = Line.rfind('.', Space);
      Calls.push_back(Line.substr(Space + 1, 3) + " " + Line.substr(Dot + 1, Space - Dot - 1));
    }
    return Calls;
  }
  void ClearLiveCalls() { Server().Journal().Clear(); }
  TPropValue Changed(const components::TPropertyRow&, const TPropValue& V) {
    return components::test::DifferentValue(V);
  }
};

template <class C> struct TSubject { using Fixture = ComponentFamilies<C>; };
#define OC_SUBJECT(C) , TSubject<C>
using TEveryComponent = ::testing::Types<OC_PP_LIST(OC_WORD_COMPONENTS(OC_SUBJECT))>;
#undef OC_SUBJECT
using namespace components::test;
OC_FAMILY_SUITES(Word, TEveryComponent);

} // namespace
} // namespace officecomp::word::test
