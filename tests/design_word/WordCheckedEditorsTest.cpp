// The Word checked editors on an application component whose Word has gone away: each shows the
// automation error's message in parentheses instead of raising; what does not call Word still shows.
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/Exception.h"
#include "officecomp/design/word/WordEditors.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/office/word/WordDoubleTesting.h"
#include "officecomp/word/WordApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace officecomp::word::design::test {
namespace {

namespace wd = officecomp::office::word;

// Reads properties through the checked editors while the Word double is made to fail, and checks
// that the failure turns into text. Shown builds an editor of the given class directly on the
// application component, so no registration takes part. The base fixture's SetUp runs before the
// designer is made, and its TearDown runs after the form and its components are gone.
class WordCheckedEditorsTest : public wd::testkit::WordDoubleTest {
protected:
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  // Owned by the form, so resetting the form in TearDown deletes it.
  TWordApplication* App = new TWordApplication(Form.get());
  std::unique_ptr<TFormDesigner> Designer;

  void SetUp() override {
    WordDoubleTest::SetUp();
    Form->SetName("Form1");
    App->SetName("App");
    Designer = std::make_unique<TFormDesigner>(Form.get());
    Designer->Select(App);
  }
  void TearDown() override {
    Designer.reset();
    Form.reset();
    ClearErrorInfo();
    WordDoubleTest::TearDown();
  }
  template <class E> std::string Shown(std::string_view Property) {
    E Editor(*Designer, 1);
    // An editor takes its component and property per entry, and Initialize comes after the entries
    // are filled in. With one entry the editor stands for a single selected component.
    Editor.SetPropEntry(0, App, App->GetClassInfo().FindProperty(Property));
    Editor.Initialize();
    return Editor.GetValue();
  }
};

TEST_F(WordCheckedEditorsTest, AGetterFailingOnAWordThatHasGoneIsShownInParentheses) {
  // The component is not active yet, so these values are kept and read back without Word.
  App->SetCaption(u"Letters");
  App->SetApplicationHeight(480);
  EXPECT_EQ(Shown<TCheckedStringProperty>("Caption"), "Letters");
  EXPECT_EQ(Shown<TCheckedIntegerProperty>("ApplicationHeight"), "480");
  EXPECT_EQ(Shown<TCheckedBoolProperty>("Visible"), "True");

  App->SetActive(true);
  // These faults last until ClearFaults. They have to, because Caption is read twice: once
  // directly for the message and once through the editor.
  for (const char* Member : {"Caption", "Height", "Visible"})
    Server().FailFrom("Application", Member, RPC_S_SERVER_UNAVAILABLE, "The RPC server is unavailable.");
  // The expected text is taken from the getter itself, so the test does not depend on how the
  // message is worded.
  std::string Message;
  try {
    App->GetCaption();
  } catch (const Exception& E) {
    Message = E.Message();
  }
  // Without this check a getter that succeeded would leave the expected text as "()" and hide the
  // real cause.
  ASSERT_FALSE(Message.empty()) << "the double's Word did not fail";
  EXPECT_EQ(Shown<TCheckedStringProperty>("Caption"), "(" + Message + ")");
  EXPECT_EQ(Shown<TCheckedIntegerProperty>("ApplicationHeight"), "(" + Message + ")");
  EXPECT_EQ(Shown<TCheckedBoolProperty>("Visible"), "(" + Message + ")");
  EXPECT_EQ(Shown<TCheckedBoolProperty>("Active"), "True") << "what does not call Word still shows";
  Server().ClearFaults();
}

// The checked editors change reading alone: attributes match those of the plain editor, and
// setting still converts and raises as usual.
TEST_F(WordCheckedEditorsTest, SettingAndAttributesAreTheBaseEditors) {
  TCheckedBoolProperty Visible(*Designer, 1);
  Visible.SetPropEntry(0, App, App->GetClassInfo().FindProperty("Visible"));
  Visible.Initialize();
  EXPECT_EQ(Visible.GetAttributes(), TBoolProperty(*Designer, 1).GetAttributes());
  Visible.SetValue("false");
  EXPECT_EQ(App->GetVisible(), WordFalse);
  TCheckedIntegerProperty Height(*Designer, 1);
  Height.SetPropEntry(0, App, App->GetClassInfo().FindProperty("ApplicationHeight"));
  Height.Initialize();
  // A checked editor does not turn a failed conversion into text. The error reaches the caller
  // before the property is touched, so the height stays 0.
  EXPECT_THROW(Height.SetValue("tall"), EConvertError);
  EXPECT_EQ(App->GetApplicationHeight(), 0);
}

} // namespace
} // namespace officecomp::word::design::test
