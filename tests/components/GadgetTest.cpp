// The machinery through TGadget, a component built from rows alone below the test-only application:
// the family suites over its rows, activation by every rule, the late-bound accessors (by DISPID, with
// EmptyParam first, by name at every call), and its extra form-file entries written and read back.
#include "FamilySuites.h"
#include "Gadget.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/framework/Filer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace officecomp::components::test {
namespace {

using Lines = std::vector<std::string>;

// Drives a gadget below a widget through activation, late-bound calls and a form-text round trip,
// and checks what reached the fake objects. Each test gets a fresh form that owns both components.
// Values set while the gadget is inactive are only held; activation sends those its rules let
// through, and the fake's journal shows the calls in order. The family suites reach the same
// fixture through TGadgetSubject. Teardown destroys the form before it checks that no fake object
// is left.
class TTestGadget : public TGadget {
public:
  using TGadget::TGadget;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
};

class GadgetTest : public ::testing::Test {
protected:
  // Members are initialized in declaration order. Were W and G declared after Form, their nullptr
  // initializers would wipe out the pointers MakeForm had just stored.
  TWidget* W = nullptr;     // set by MakeForm: declared first
  TTestGadget* G = nullptr;
  std::unique_ptr<TComponent> Form = MakeForm();

  // The form owns both components, so W and G are plain pointers that stay valid only while Form
  // lives. The parent link from G to W is separate from that ownership.
  std::unique_ptr<TComponent> MakeForm() {
    auto F = std::make_unique<TComponent>(nullptr);
    F->SetName("Form");
    W = new TWidget(F.get());
    W->SetName("W");
    G = new TTestGadget(F.get());
    G->SetName("G");
    G->SetParent(W);
    return F;
  }
  // Runs after the fixture's constructor, so the form is built before the version becomes 10.
  void SetUp() override { TestMajorVersion = 10; }
  void TearDown() override {
    // Must come before the live counts are checked: destroying the components is what releases the
    // fake objects they hold.
    Form.reset();
    ClearErrorInfo();
    // The version is a global shared by the tests of the executable, so it returns to its initial
    // value.
    TestMajorVersion = 8;
    EXPECT_EQ(TFakeGadget::Live, 0) << "a gadget object is left alive";
    EXPECT_EQ(TFakeWidget::Live, 0) << "a widget object is left alive";
  }
  TFakeGadget& Object() {
    if (!TFakeGadget::Last) throw std::runtime_error("no gadget object");
    return *TFakeGadget::Last;
  }

  // The fixture of the family suites.
  TGadget& Subject() { return *G; }
  void Activate() {
    G->SetActive(true);
    // Drops the calls activation itself made, so a suite sees only those of its own steps.
    ClearLiveCalls();
  }
  Lines LiveCalls() { return Object().Journal; }
  void ClearLiveCalls() { Object().Journal.clear(); }
  void SetWriting(bool On) { G->SetWriting(On); }
  TPropValue Changed(const TPropertyRow&, const TPropValue& V) {
    if (V.index() == tkVariant) return TPropValue(std::in_place_index<tkVariant>, OleVariant(u"changed"));
    return DifferentValue(V);
  }
};

struct TGadgetSubject {
  using Fixture = GadgetTest;
};
OC_FAMILY_SUITES(Gadget, TGadgetSubject);

TEST_F(GadgetTest, ActivationWritesItsHeldValuesByEveryRuleInOrder) {
  G->SetLabel(u"");               // NonEmpty: nothing
  G->SetKind(5);                  // Compare: read, then written (Excel's 3 differs)
  G->SetValue(OleVariant(u"v"));  // NotEmptyVariant: written
  G->SetNote(OleVariant(u"n"));   // Differs: read, the same: not written
  G->SetWidth(0.0);               // NonZero: nothing
  G->SetShown(WordFalse);         // CompareBool: read, then written
  G->SetTitle(u"");               // CompareLiveString: read; "" differs from "T": written
  // W was never activated explicitly. Activating G brings it up too, since the gadget can only be
  // acquired from the widget's held interface.
  G->SetActive(true);
  EXPECT_EQ(Object().Journal, (Lines{"get Kind", "put Kind", "put Value", "get Note", "get Shown", "put Shown",
                                     "get Title", "put Title"}));
  EXPECT_EQ(W->Children(), std::vector<TTestComponent*>{G});
  // Nothing of the empty or unchanged ones was sent.
  EXPECT_EQ(Object().Values["Label"], OleVariant(u"Gadget"));
  EXPECT_EQ(Object().Values["Width"], OleVariant(2.5));
}

TEST_F(GadgetTest, AVariantRuleTellsEmptyAndTheEmptyStringFromOtherValues) {
  struct TCase {
    OleVariant Held;
    bool Written;
  };
  // Only Empty and the empty string are held back. A space, zero and False count as real values
  // and are written.
  const TCase Cases[] = {{OleVariant(), false}, {OleVariant(u""), false}, {OleVariant(u" "), true},
                         {OleVariant(std::int32_t{0}), true}, {OleVariant(false), true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Held.DebugString());
    G->SetValue(C.Held);
    G->SetActive(true);
    const Lines& J = Object().Journal;
    EXPECT_EQ(std::count(J.begin(), J.end(), "put Value"), C.Written ? 1 : 0);
    // Taking the widget down takes the gadget with it, so the next round stores its value while
    // inactive and starts with a new fake and an empty journal. J refers into the old fake and
    // must not be used after this.
    W->SetActive(false);
  }
}

TEST_F(GadgetTest, LateBoundRowsCallTheirDispidsAndTheNamedOneResolvesItsNameAtEveryCall) {
  Activate();
  TFakeGadget& O = Object();
  // Activate clears only the journal, so argument counts left by activation have to be dropped
  // here.
  O.ArgCounts.clear();
  (void)G->GetValue();
  G->SetValue(OleVariant(std::int32_t{42}));
  (void)G->GetWidth();
  G->SetWidth(3.0);
  // In call order: reading Value sends EmptyParam (1), writing it sends EmptyParam and 42 (2),
  // reading Width sends nothing (0), writing it sends 3.0 (1).
  EXPECT_EQ(O.ArgCounts, (std::vector<std::uint32_t>{1, 2, 0, 1})) << "Value takes EmptyParam first";
  EXPECT_EQ(O.Values["Value"], OleVariant(std::int32_t{42}));
  EXPECT_EQ(O.NameLookups, 0) << "by DISPID: no name is looked up";
  EXPECT_EQ(G->GetLocation(), 2u);
  EXPECT_EQ(G->GetLocation(), 2u);
  EXPECT_EQ(O.NameLookups, 2) << "by name: resolved at each call";
  EXPECT_EQ(G->GetCount(), 4);
}

TEST_F(GadgetTest, TheExtraEntriesFollowThePublishedPropertiesAndComeBackAsStringVariants) {
  G->SetLabel(u"L");
  G->SetValue(OleVariant(42.5));
  const std::string Text = ComponentToText(Form.get());
  const std::size_t Parent = Text.find("Parent = W"), Value = Text.find("Value_ = '42.5'"),
                    Remark = Text.find("Remark_ = ''");
  // Both positions must be checked before they are compared: npos is larger than any position, so
  // a missing Remark_ would pass the order check below.
  ASSERT_NE(Value, std::string::npos) << Text;
  ASSERT_NE(Remark, std::string::npos) << "an Empty entry is written too:\n" << Text;
  EXPECT_LT(Parent, Value) << "after the published properties";
  EXPECT_LT(Value, Remark) << "in row order";
  // Note's value is stored under the entry name Remark_, so its own name must not occur anywhere
  // in the text.
  EXPECT_EQ(Text.find("Note"), std::string::npos) << "never published";

  // The reader creates components from the class names in the text, so both classes must be
  // registered before it runs.
  RegisterClass(TWidget::ClassInfo());
  RegisterClass(TGadget::ClassInfo());
  auto Root = std::make_unique<TComponent>(nullptr);
  ReadComponentFromText(Text, Root.get());
  auto* Copy = dynamic_cast<TGadget*>(Root->FindComponent("G"));
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->GetValue(), OleVariant(u"42.5")) << "a string variant";
  EXPECT_EQ(Copy->GetNote(), OleVariant(u"")) << "the empty string, not Empty";
  EXPECT_EQ(Copy->GetLabel(), u"L");
  EXPECT_EQ(Copy->GetParent(), Root->FindComponent("W"));
  // The double 42.5 came back as the string "42.5", yet both are written as '42.5', so a second
  // pass gives the same text.
  EXPECT_EQ(ComponentToText(Root.get()), Text);
}

} // namespace
} // namespace officecomp::components::test
