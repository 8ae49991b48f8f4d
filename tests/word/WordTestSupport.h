// Helpers for the Word application component's tests: a form with handlers registered by name, a
// descendant that can put itself into the writing state, and a fixture over the Word double that
// owns the form and forgets what activation wrote.
#pragma once

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"
#include "officecomp/office/word/WordDoubleTesting.h"
#include "officecomp/word/WordApplication.h"

#include <memory>
#include <string>
#include <vector>

namespace officecomp::word::test {

namespace wd = officecomp::office::word;
using Lines = std::vector<std::string>;

class TTestWordApplication : public TWordApplication {
public:
  using TWordApplication::TWordApplication;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
};

// A form whose handlers are streamed by name.
class TWordForm : public TComponent {
public:
  explicit TWordForm(TComponent* AOwner) : TComponent(AOwner) {
    RegisterMethod("AppDocumentOpen", MethodOf<&TWordForm::AppDocumentOpen>(this));
    RegisterMethod("AppDocumentBeforeClose", MethodOf<&TWordForm::AppDocumentBeforeClose>(this));
  }
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info{"TWordForm", &TComponent::ClassInfo(), &CreateComponentOf<TWordForm>, {}};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void AppDocumentOpen(Word::_Document*, HRESULT&) { ++Opens; }
  void AppDocumentBeforeClose(Word::_Document*, WordBool& Cancel, HRESULT&) {
    ++Closes;
    Cancel = WordTrue;
  }
  int Opens = 0;
  int Closes = 0;
};

class WordAppTest : public wd::testkit::WordDoubleTest {
protected:
  virtual std::u16string Version() { return u"16.0"; }
  wd::WordDoubleOptions Options() override { return {Version(), {}}; }

  TTestWordApplication* App = nullptr; // set by MakeForm: declared first
  std::unique_ptr<TWordForm> Form = MakeForm();

  std::unique_ptr<TWordForm> MakeForm() {
    auto F = std::make_unique<TWordForm>(nullptr);
    F->SetName("Form1");
    App = new TTestWordApplication(F.get());
    App->SetName("App");
    return F;
  }
  void TearDown() override {
    Form.reset();
    ClearErrorInfo();
    wd::testkit::WordDoubleTest::TearDown();
  }
  Lines JournalLines() { return Server().Journal().Lines(); }
  // Activates and forgets what activation wrote.
  void Activate() {
    App->SetActive(true);
    Server().Journal().Clear();
  }
};

} // namespace officecomp::word::test
