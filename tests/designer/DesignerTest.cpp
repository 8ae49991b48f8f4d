// The form designer's services: components by class and name, the selection, the modified notice, and
// components destroyed while the designer holds them.
#include "DesignerTestComponents.h"

namespace officecomp::designtest {
namespace {

using FormDesignerTest = DesignerTest;

std::vector<std::string> NamesOf(IDesigner& D, const TClassInfo& Class) {
  std::vector<std::string> Names;
  D.GetComponentNames(Class, [&](const std::string& N) { Names.push_back(N); });
  return Names;
}

TEST_F(FormDesignerTest, ComponentsByClassAndByName) {
  EXPECT_EQ(NamesOf(*Designer, TGadget::ClassInfo()), (std::vector<std::string>{"A", "B", "Sub"}));
  EXPECT_EQ(NamesOf(*Designer, TSubGadget::ClassInfo()), (std::vector<std::string>{"Sub"}));
  EXPECT_TRUE(NamesOf(*Designer, TGadgetForm::ClassInfo()).empty()); // the form is not its own component
  EXPECT_EQ(Designer->GetComponent("sub"), Sub);
  EXPECT_EQ(Designer->GetComponent("FORM1"), Form.get());
  EXPECT_EQ(Designer->GetComponent("Nobody"), nullptr);
  EXPECT_EQ(Designer->GetComponent(""), nullptr);
  EXPECT_TRUE(Form->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(A->ComponentState().Contains(csDesigning));

  TGadgetForm Other(nullptr);
  Other.SetName("Other");
  auto* Elsewhere = new TGadget(&Other);
  Elsewhere->SetName("X");
  EXPECT_EQ(Designer->GetComponentName(Elsewhere), "Other.X");
  EXPECT_EQ(Designer->GetComponentName(B), "B");
  EXPECT_EQ(Designer->GetComponentName(nullptr), "");
}

TEST_F(FormDesignerTest, TheSelectionForgetsADestroyedComponent) {
  Designer->SetSelections({B, nullptr, A, B});
  EXPECT_EQ(Designer->GetSelections(), (std::vector<TComponent*>{B, A}));
  delete B;
  EXPECT_EQ(Designer->GetSelections(), (std::vector<TComponent*>{A}));
  Form.reset(); // the whole form
  EXPECT_TRUE(Designer->GetSelections().empty());
  EXPECT_EQ(Designer->GetRoot(), nullptr);
  std::vector<std::string> Names = NamesOf(*Designer, TGadget::ClassInfo());
  EXPECT_TRUE(Names.empty());
}

TEST_F(FormDesignerTest, ACallbackMayDestroyTheComponentsBeingListed) {
  std::vector<std::string> Seen;
  Designer->GetComponentNames(TGadget::ClassInfo(), [&](const std::string& N) {
    Seen.push_back(N);
    if (TComponent* C = Designer->GetComponent(N)) delete C; // each, as it is listed
    if (N == "A") delete Designer->GetComponent("Sub");
  });
  // the names were gathered first: Sub is still named, but no longer found
  EXPECT_EQ(Seen, (std::vector<std::string>{"A", "B", "Sub"}));
  EXPECT_EQ(Form->ComponentCount(), 0);
}

TEST_F(FormDesignerTest, EverySetThroughAnEditorTellsTheDesigner) {
  int Notices = 0;
  Designer->SetOnModified([&] { ++Notices; });
  EditorFor(A, "Title")->SetValue("x");
  EditorFor(A, "Enabled")->SetValue("True");
  EXPECT_EQ(Designer->ModifiedCount(), 2);
  EXPECT_EQ(Notices, 2);
}

} // namespace
} // namespace officecomp::designtest
