// A form holding Excel and Word components under the library's package: each side's components get
// that side's editors, although the two sides' parent and checked editors bear the same names.
#include "officecomp/design/Package.h"
#include "officecomp/design/excel/ExcelEditors.h"
#include "officecomp/design/word/WordEditors.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/designer/Registry.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/word/WordApplication.h"
#include "officecomp/word/WordDocument.h"
#include "officecomp/word/WordRange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace officecomp::word::design::test {
namespace {

namespace xd = officecomp::excel::design;
namespace wdd = officecomp::word::design;
using officecomp::excel::TExcelApplication;
using officecomp::excel::TExcelWorkbook;

// Puts Excel and Word components on one form and checks that the registry and the parent lists
// keep the two sides apart. SetUp loads the package into the scoped registry, links the parents
// and then builds the designer; the tests ask for editors or parent names through it. Editor
// classes are compared by address, since both sides use the same names. The designer holds a plain
// pointer to the form and has to go first in TearDown.
class MixedFormTest : public ::testing::Test {
protected:
  TDesignRegistryScope Scope;
  // Declared before the components because their initialisers call Make, which passes this form as
  // owner. Members are initialised in the order of declaration.
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TExcelApplication* XlApp = Make<TExcelApplication>("XlApp");
  TExcelWorkbook* Book = Make<TExcelWorkbook>("Book");
  TWordApplication* WdApp = Make<TWordApplication>("WdApp");
  TWordDocument* Doc = Make<TWordDocument>("Doc");
  TWordRange* Range = Make<TWordRange>("Range");
  std::unique_ptr<TFormDesigner> Designer;

  // The form owns the component, so the raw pointers in the fixture are not deleted and become
  // invalid once TearDown resets the form.
  template <class T> T* Make(const char* Name) {
    auto* C = new T(Form.get());
    C->SetName(Name);
    return C;
  }
  void SetUp() override {
    // True means that this call loaded the package, so nothing had loaded it into this test's
    // registry before.
    ASSERT_TRUE(LoadPackage(officecomp::design::OfficecompDesignPackage()));
    Form->SetName("Form1");
    Book->SetParent(XlApp);
    Doc->SetParent(WdApp);
    Range->SetParent(Doc);
    Designer = std::make_unique<TFormDesigner>(Form.get());
  }
  void TearDown() override {
    Designer.reset();
    Form.reset();
  }
  // The editor made for the question dies with the temporary item. Only the pointer to its class
  // is returned, and that is what the tests compare.
  const TPropertyEditorClass* EditorOf(TComponent* C, std::string_view Property) {
    return GetPropertyEditor(*Designer, C, Property).EditorClass;
  }
  std::vector<std::string> ValuesOf(TComponent* C, std::string_view Property) {
    Designer->Select(C);
    std::vector<std::string> Out;
    // The temporary item that owns the editor lives until the end of the full statement, so the
    // editor survives all the callbacks.
    GetPropertyEditor(*Designer, C, Property).Editor->GetValues([&](const std::string& S) {
      Out.push_back(S);
    });
    return Out;
  }
};

TEST_F(MixedFormTest, EachSideGetsItsOwnEditors) {
  struct Case {
    TComponent* Component;
    std::string_view Property;
    const TPropertyEditorClass& Editor;
  };
  // ApplicationHeight tells the sides apart by type as well: it is a floating-point property in
  // Excel and an integer in Word, so one name leads to two kinds of editor.
  const Case Cases[] = {
      {Book, "Parent", EditorClass<xd::TParentProperty>()},
      {Doc, "Parent", EditorClass<wdd::TParentProperty>()},
      {Range, "Parent", EditorClass<wdd::TParentProperty>()},
      {XlApp, "Caption", EditorClass<xd::TCheckedStringProperty>()},
      {WdApp, "Caption", EditorClass<wdd::TCheckedStringProperty>()},
      {XlApp, "ApplicationHeight", EditorClass<xd::TCheckedFloatProperty>()},
      {WdApp, "ApplicationHeight", EditorClass<wdd::TCheckedIntegerProperty>()},
      {Book, "Saved", EditorClass<xd::TCheckedBoolProperty>()},
      {Doc, "Saved", EditorClass<wdd::TCheckedBoolProperty>()},
      {Book, "WorkbookName", EditorClass<xd::TWorkbookNameProperty>()},
      {Doc, "DocumentName", EditorClass<wdd::TDocumentNameProperty>()},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Component->GetName() + "." + std::string(C.Property));
    const TPropertyEditorClass* Picked = EditorOf(C.Component, C.Property);
    ASSERT_NE(Picked, nullptr);
    // Compares addresses. Comparing names would let the other side's TParentProperty pass, as the
    // two checks after the loop make plain.
    EXPECT_EQ(Picked, &C.Editor) << "picked " << Picked->Name;
  }
  EXPECT_NE(&EditorClass<xd::TParentProperty>(), &EditorClass<wdd::TParentProperty>());
  EXPECT_EQ(EditorClass<xd::TParentProperty>().Name, EditorClass<wdd::TParentProperty>().Name);
}

// Both applications are on the same form, yet Book is offered XlApp alone and Doc is offered WdApp
// alone.
TEST_F(MixedFormTest, TheParentListsStayOnTheirSide) {
  EXPECT_EQ(ValuesOf(Book, "Parent"), (std::vector<std::string>{"XlApp"}));
  EXPECT_EQ(ValuesOf(Doc, "Parent"), (std::vector<std::string>{"WdApp"}));
  EXPECT_EQ(ValuesOf(Range, "Parent"), (std::vector<std::string>{"Doc"}));
}

TEST_F(MixedFormTest, ThePackageRegistersBothSidesOnceAndTakesBothBack) {
  // Asserted because front() on an empty list would be undefined.
  ASSERT_FALSE(Scope.Registry().PaletteClasses("Excel").empty());
  EXPECT_EQ(Scope.Registry().PaletteClasses("Excel").front(), &TExcelApplication::ClassInfo());
  EXPECT_EQ(Scope.Registry().PaletteClasses("Word").size(), 3u);
  const std::size_t Editors = Scope.Registry().PropertyEditors().size();
  EXPECT_FALSE(LoadPackage(officecomp::design::OfficecompDesignPackage())) << "loaded already";
  EXPECT_EQ(Scope.Registry().PropertyEditors().size(), Editors);
  UnloadPackage(officecomp::design::OfficecompDesignPackage());
  EXPECT_TRUE(Scope.Registry().Palette().empty());
  EXPECT_TRUE(Scope.Registry().PropertyEditors().empty());
  EXPECT_TRUE(Scope.Registry().Categories().empty());
  // With the registrations gone, a WideString property falls back to the designer's default editor
  // for its type kind. The component and the designer keep working without the package.
  EXPECT_EQ(EditorOf(WdApp, "Caption"), &DefaultEditorClass(tkWideString));
}

} // namespace
} // namespace officecomp::word::design::test
