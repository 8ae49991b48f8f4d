// The family suites over the rows of every Excel component (the side's generated component list),
// against the Excel double (Excel 16: every version gate open; the double starts in the normal window
// state, so the geometry gate is open too). Each component is made below the parents its rows name,
// up to the fixture's application, and activated as it comes: new workbooks and sheets are added.
#include "../components/FamilySuites.h"
#include "ExcelDoubleFixture.h"
#include "officecomp/excel/Components.h"

#include <type_traits>

namespace officecomp::excel::test {
namespace {

// A component that can put itself into the form writer's state.
template <class C> class TWritable : public C {
public:
  using C::C;
  void SetWriting(bool On) { this->SetComponentStateFlag(csWriting, On); }
};

template <class C> class ComponentFamilies : public ExcelDoubleTest {
protected:
  TWritable<C>* FSubject = MakeSubject();

  // The component and, inactive, every parent its rows name up to the application.
  template <class P> TExcelComponent* MakeParent() {
    if constexpr (std::is_same_v<P, TExcelApplication>) {
      return App;
    } else {
      auto* Parent = new P(Form.get());
      Parent->SetName("Parent" + std::to_string(reinterpret_cast<std::uintptr_t>(Parent) % 100000));
      Parent->SetParent(MakeParent<typename P::TParentComponent>());
      return Parent;
    }
  }
  TWritable<C>* MakeSubject() {
    if constexpr (std::is_same_v<C, TExcelApplication>) {
      return nullptr;
    } else {
      auto* S = new TWritable<C>(Form.get());
      S->SetName("Subject");
      S->SetParent(MakeParent<typename C::TParentComponent>());
      return S;
    }
  }

  C& Subject() {
    if constexpr (std::is_same_v<C, TExcelApplication>)
      return *App;
    else
      return *FSubject;
  }
  void Activate() {
    Subject().Open();
    ClearLiveCalls();
  }
  void SetWriting(bool On) {
    if constexpr (std::is_same_v<C, TExcelApplication>)
      App->SetWriting(On);
    else
      FSubject->SetWriting(On);
  }
  // "Book1!Sheet1.Name put(VT_BSTR:...)" -> "put Name".
  std::vector<std::string> LiveCalls() {
    std::vector<std::string> Calls;
    for (const std::string& Line : Journal()) {
      const std::size_t Space = Line.find(' '), Dot = Line.rfind('.', Space);
      Calls.push_back(Line.substr(Space + 1, 3) + " " + Line.substr(Dot + 1, Space - Dot - 1));
    }
    return Calls;
  }
  void ClearLiveCalls() { Server().Journal().Clear(); }
  TPropValue Changed(const components::TPropertyRow& Row, const TPropValue& V) {
    return test::Changed(TRowInfo{std::string(Row.Name), std::string(Row.Family), std::string(Row.Member),
                                  Row.UsesLocale, Row.Initial},
                         V);
  }
};

template <class C> struct TSubject {
  using Fixture = ComponentFamilies<C>;
};
#define OC_SUBJECT(C) , TSubject<C>
using TEveryComponent = ::testing::Types<OC_PP_LIST(OC_EXCEL_COMPONENTS(OC_SUBJECT))>;
#undef OC_SUBJECT
using namespace components::test;
OC_FAMILY_SUITES(Excel, TEveryComponent);

} // namespace
} // namespace officecomp::excel::test
