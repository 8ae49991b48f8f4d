// The fixture of the Excel design-time tests: the Excel double (nothing of it may be left), a fresh
// design registry with the Excel package loaded, a form under its designer, and what reached the
// application's exception hook. TLoose is an Excel component that accepts any Excel component as its
// parent, with a variant and an enumeration field, for the editors' own cases.
#pragma once

#include "officecomp/design/excel/ExcelEditors.h"
#include "officecomp/design/excel/ExcelRegister.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/designer/Registry.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"
#include "officecomp/framework/Application.h"
#include "officecomp/office/excel/ExcelDouble.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

#include <memory>
#include <string>
#include <vector>

namespace officecomp::excel::design::test {

namespace xl = officecomp::office::excel;

class TLoose : public TExcelComponent {
public:
  using TExcelComponent::TExcelComponent;
  ~TLoose() override { CloseOnDestroy(); }
  static const TClassInfo& ClassInfo() {
    static const TPropInfo Props[] = {
        Prop<&TLoose::GetParent, &TLoose::SetParent>("Parent"),
        Prop<&TLoose::GetData, &TLoose::SetData>("Data"),
        Prop<&TLoose::GetCode, &TLoose::SetCode>("Code", Default(0)),
    };
    static const TClassInfo Info{"TLoose", &TExcelComponent::ClassInfo(), &CreateComponentOf<TLoose>, Props};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  OleVariant GetData() const {
    if (!Failure.empty()) throw EExcelError(Failure);
    return FData;
  }
  void SetData(const OleVariant& V) { FData = V; }
  TOleEnum GetCode() const { return FCode; }
  void SetCode(TOleEnum V) { FCode = V; }

  OleVariant FData;
  TOleEnum FCode = 0;
  std::string Failure;

protected:
  bool DoCheckParent(TExcelComponent*) override { return true; }
  bool DoGetActive() const override { return false; }
  void DoCreateHandle() override {}
  void DoFreeHandle() override {}
};

class DesignTest : public xl::testkit::ExcelDoubleTest {
protected:
  DesignTest() {
    LoadPackage(ExcelDesignPackage());
    Form = std::make_unique<TComponent>(nullptr);
    Form->SetName("Form1");
    Designer = std::make_unique<TFormDesigner>(Form.get());
  }
  void TearDown() override {
    Designer.reset();
    Form.reset();
    Kept.clear();
    EXPECT_TRUE(Hooked.empty()) << Hooked.front();
    xl::testkit::ExcelDoubleTest::TearDown();
  }

  template <class T> T* Make(const std::string& Name, TExcelComponent* Parent = nullptr) {
    auto* C = new T(Form.get());
    C->SetName(Name);
    if (Parent) C->SetParent(Parent);
    return C;
  }
  // The editor the registry picks for Component.Name, the component selected.
  std::unique_ptr<TPropertyEditor> EditorFor(TComponent* Component, std::string_view Name) {
    Designer->Select(Component);
    return GetPropertyEditor(*Designer, Component, Name).Editor;
  }
  template <class E> std::unique_ptr<TPropertyEditor> Editor(TComponent* Component, std::string_view Name) {
    auto Ed = std::make_unique<E>(*Designer, 1);
    Ed->SetPropEntry(0, Component, Component->GetClassInfo().FindProperty(Name));
    Ed->Initialize();
    return Ed;
  }
  static std::vector<std::string> ValuesOf(TPropertyEditor& Editor) {
    std::vector<std::string> V;
    Editor.GetValues([&](const std::string& S) { V.push_back(S); });
    return V;
  }
  // The server started last.
  xl::ExcelServer& Server() {
    Kept.push_back(xl::ExcelDouble::LastServer());
    return *Kept.back();
  }

  TDesignRegistryScope Scope;
  std::vector<std::string> Hooked;
  TExceptionHandlerScope Hook{[this](const std::exception& E) { Hooked.push_back(E.what()); }};
  std::unique_ptr<TComponent> Form;
  std::unique_ptr<TFormDesigner> Designer;
  std::vector<std::shared_ptr<xl::ExcelServer>> Kept;
};

} // namespace officecomp::excel::design::test
