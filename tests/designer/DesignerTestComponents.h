// Components for the designer's tests: a gadget with a property of every kind, a descendant, and a form;
// a live count to show that none is left.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/base/Exception.h"
#include "officecomp/framework/Component.h"
#include "officecomp/framework/TypeInfo.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace officecomp::designtest {

// Supplies gadgets whose getters can be made to fail, and a fixture that puts three of them on a
// form under a designer. Constructors raise and destructors lower one shared count, which must be
// back at zero when a test ends. Tests may write the public fields directly, to set up a state
// without going through a property editor.
int& LiveGadgets();

class TGadget : public TComponent {
public:
  explicit TGadget(TComponent* AOwner) : TComponent(AOwner) { ++LiveGadgets(); }
  ~TGadget() override { --LiveGadgets(); }
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // Calls Fail before reading the field, as do the getters of Mode, Shown, Ratio, Caption and
  // Data. The remaining getters and all the setters work even while Failure is set.
  std::int32_t GetCount() const { Fail(); return FCount; }
  void SetCount(std::int32_t V) { FCount = V; }
  TOleEnum GetMode() const { Fail(); return FMode; }
  void SetMode(TOleEnum V) { FMode = V; }
  std::uint8_t GetLevel() const { return FLevel; }
  void SetLevel(std::uint8_t V) { FLevel = V; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool V) { FEnabled = V; }
  WordBool GetShown() const { Fail(); return FShown; }
  void SetShown(WordBool V) { FShown = V; }
  double GetRatio() const { Fail(); return FRatio; }
  void SetRatio(double V) { FRatio = V; }
  std::string GetTitle() const { return FTitle; }
  void SetTitle(const std::string& V) { FTitle = V; }
  WideString GetCaption() const { Fail(); return FCaption; }
  void SetCaption(const WideString& V) { FCaption = V; }
  WideString GetNote() const { return FNote; }
  void SetNote(const WideString& V) { FNote = V; }
  OleVariant GetData() const { Fail(); return FData; }
  void SetData(const OleVariant& V) { FData = V; }
  TGadget* GetLink() const { return FLink; }
  void SetLink(TGadget* V) { FLink = V; }
  TMethodRef<void(int)> GetOnPing() const { return FOnPing; }
  void SetOnPing(TMethodRef<void(int)> V) { FOnPing = V; }

  // The getters marked above raise this while set (an Exception), or a std::runtime_error with Foreign.
  std::string Failure;
  // Has no effect while Failure is empty, since Fail returns before looking at it.
  bool Foreign = false;

  std::int32_t FCount = 0;
  TOleEnum FMode = 0;
  std::uint8_t FLevel = 0;
  bool FEnabled = false;
  WordBool FShown = WordFalse;
  double FRatio = 0;
  std::string FTitle;
  WideString FCaption;
  WideString FNote;
  OleVariant FData;
  // A plain pointer that owns nothing; Notification clears it.
  TGadget* FLink = nullptr;
  TMethodRef<void(int)> FOnPing;

protected:
  // Drops the link when the linked gadget is reported as removed, so that GetLink does not return
  // a dead pointer. Other components and other operations leave it alone.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLink) FLink = nullptr;
  }

private:
  void Fail() const {
    if (Failure.empty()) return;
    if (Foreign) throw std::runtime_error(Failure);
    throw Exception(Failure);
  }
};

class TSubGadget : public TGadget {
public:
  using TGadget::TGadget;
  static const TClassInfo& ClassInfo();
  // Without this override a TSubGadget would report itself as a plain TGadget.
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
};

class TGadgetForm : public TComponent {
public:
  // The form counts itself too, so the fixture starts each test with a count of 4.
  explicit TGadgetForm(TComponent* AOwner) : TComponent(AOwner) { ++LiveGadgets(); }
  ~TGadgetForm() override { --LiveGadgets(); }
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  // Does nothing; it gives the fixture a real method to register under the name "Ping".
  void Ping(int) {}
};

} // namespace officecomp::designtest

#include "officecomp/designer/Designer.h"
#include "officecomp/designer/Registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace officecomp::designtest {

// A fresh design registry, a form with three gadgets (A and B plain, Sub a TSubGadget) under its
// designer, and at the end no component of the form left.
class DesignerTest : public ::testing::Test {
protected:
  // Members are initialised before this body runs, so the registry scope is already open. The form
  // has to come first, because Make passes it as the owner and the designer is built on it.
  DesignerTest() {
    Form = std::make_unique<TGadgetForm>(nullptr);
    Form->SetName("Form1");
    Form->RegisterMethod("Ping", MethodOf<&TGadgetForm::Ping>(Form.get()));
    A = Make<TGadget>("A");
    B = Make<TGadget>("B");
    Sub = Make<TSubGadget>("Sub");
    Designer = std::make_unique<TFormDesigner>(Form.get());
  }
  void TearDown() override {
    // Both are released here and not left to the destructor, because the count is checked before
    // the fixture's members are destroyed. A test may already have reset the form, and then the
    // second reset does nothing.
    Designer.reset();
    Form.reset();
    EXPECT_EQ(LiveGadgets(), 0) << "components of the form left alive";
  }
  // The form owns the new component and destroys it, so the returned pointer must not go into a
  // smart pointer. A test may still delete the component itself.
  template <class T> T* Make(const std::string& Name) {
    auto* C = new T(Form.get());
    C->SetName(Name);
    return C;
  }
  // The editor the registry picks for Component.Name, with one entry.
  std::unique_ptr<TPropertyEditor> EditorFor(TComponent* Component, std::string_view Name) {
    return GetPropertyEditor(*Designer, Component, Name).Editor;
  }
  static std::vector<std::string> ValuesOf(TPropertyEditor& Editor) {
    std::vector<std::string> V;
    Editor.GetValues([&](const std::string& S) { V.push_back(S); });
    return V;
  }

  // Declared first and so destroyed last, after the designer and the form.
  TDesignRegistryScope Scope;
  std::unique_ptr<TGadgetForm> Form;
  TGadget* A = nullptr;
  TGadget* B = nullptr;
  TSubGadget* Sub = nullptr;
  std::unique_ptr<TFormDesigner> Designer;
};

} // namespace officecomp::designtest
