// The machinery through TWidget, a component built from rows alone on a side without a locale: the
// family suites over its rows, each gate kind open and closed, activation by its rows, methods, events
// through its sink, and the parent tree under handlers that close or destroy components while their
// own release is under way.
#include "FamilySuites.h"
#include "Widget.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/framework/Application.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace officecomp::components::test {
namespace {

using Lines = std::vector<std::string>;

// Drives TWidget against TFakeWidget, whose Journal lists the calls it received, and compares that
// list with the expected one. Form owns the components, and TestMajorVersion is shared state that
// the version gates consult at the moment of a call, so a test can move it between two lines. Held
// values and handlers are set on the closed component; after activation the calls go to the
// object, if the gates let them. The parent tree tests hook into OnRecalculate or FailMember,
// because a component with QuitOnClose set calls Recalculate on its object while it is released.
template <class C> constexpr bool HasCheckInactive = requires(C& Component) {
  Component.CheckInactive();
};

class WidgetTest : public ::testing::Test {
protected:
  std::vector<std::string> Hooked;
  // The lambda writes to Hooked, so Hook stands after it: members are destroyed in reverse, and
  // the hook is gone before the list.
  TExceptionHandlerScope Hook{[this](const std::exception& E) { Hooked.push_back(E.what()); }};
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  // MakeWidget reads Form, so this initializer has to stay below it. Form owns the widget; a test
  // that deletes W itself sets it to nullptr afterwards.
  TWidget* W = MakeWidget("W");

  // 10 opens every version gate: above 8, below 12.
  void SetUp() override { TestMajorVersion = 10; }
  // Form goes first, because destroying its components is what releases their objects; only then
  // can Live be expected to be 0. The version is shared by all tests and is put back to 8.
  void TearDown() override {
    Form.reset();
    ClearErrorInfo();
    TestMajorVersion = 8;
    EXPECT_EQ(TFakeWidget::Live, 0) << "a widget object is left alive";
  }

  TWidget* MakeWidget(const std::string& Name) {
    auto* C = new TWidget(Form.get());
    C->SetName(Name);
    return C;
  }
  // The object created last, not necessarily W's: once a second component is activated, this
  // answers with that one's object. Before the first activation it throws instead of dereferencing
  // null.
  TFakeWidget& Object() {
    if (!TFakeWidget::Last) throw std::runtime_error("no widget object");
    return *TFakeWidget::Last;
  }

  // The fixture of the family suites.
  TWidget& Subject() { return *W; }
  // Activation makes calls of its own, which are dropped here so that a test's journal starts with
  // its own first call.
  void Activate() {
    W->SetActive(true);
    ClearLiveCalls();
  }
  Lines LiveCalls() { return Object().Journal; }
  void ClearLiveCalls() { Object().Journal.clear(); }
  void SetWriting(bool On) { W->SetWriting(On); }
  TPropValue Changed(const TPropertyRow&, const TPropValue& V) { return DifferentValue(V); }
};

// The type parameter of the four suites below, which find the class to run on through the Fixture
// alias.
struct TWidgetSubject {
  using Fixture = WidgetTest;
};
INSTANTIATE_TYPED_TEST_SUITE_P(Widget, HeldFamilyTest, TWidgetSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Widget, LiveFamilyTest, TWidgetSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Widget, FieldFamilyTest, TWidgetSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Widget, PropertyRowsTest, TWidgetSubject);

// ---- Gates -------------------------------------------------------------------------------------------

TEST_F(WidgetTest, EachGateKindKeepsTheObjectOutWhileClosed) {
  Activate();
  TestMajorVersion = 8; // version 9 gates close
  // Zoom's gate is closed at version 8, so 150 goes to the held value alone and the read comes
  // from there too. Neither call shows up in the journal.
  W->SetZoom(150);
  EXPECT_EQ(W->GetZoom(), 150);
  EXPECT_EQ(W->GetTheme(), u"");
  TestMajorVersion = 12; // the read-below-12 gate closes for reads only
  // The write still reaches the object at version 12, but the read is answered from the held
  // value. That is why the journal holds "put Routed" and no "get Routed".
  W->SetRouted(WordFalse);
  EXPECT_EQ(W->GetRouted(), WordFalse);
  W->GateOpen = false; // the component's own gate closes writes
  W->SetWidth(99.0);
  EXPECT_EQ(LiveCalls(), Lines{"put Routed"});
  EXPECT_EQ(std::get<double>(Object().Values["Width"]), 640.0);
  // While writing, the getter answers with the held value: 99.0 was stored there, although the
  // object still has its 640.0.
  W->SetWriting(true);
  EXPECT_EQ(W->GetWidth(), 99.0) << "the held value is stored all the same";
  W->SetWriting(false);
}

TEST_F(WidgetTest, ActivationAppliesItsRowsInOrderThroughTheGates) {
  W->SetVisible(WordFalse);
  W->SetZoom(100);
  W->SetWidth(300.0);
  W->SetCaption(u"never applied");
  W->SetActive(true);
  // A "get" followed by a "put" is a value that differed from the held one. Zoom is read, found to
  // be 100 already and not written; Width is written without being read. Caption has no place in
  // the list, so its held text is not applied.
  EXPECT_EQ(LiveCalls(),
            (Lines{"get Visible", "put Visible", "get Zoom", "get Routed", "put Routed", "put Width"}));
  W->SetActive(false);
  TestMajorVersion = 8; // Zoom is gated out: read from the held value, never written
  W->SetZoom(50);
  W->SetActive(true);
  // The journal starts afresh without being cleared, because each activation works on a new
  // object.
  EXPECT_EQ(LiveCalls(), (Lines{"get Visible", "put Visible", "get Routed", "put Routed", "put Width"}));
  W->SetActive(false);
  TestMajorVersion = 12; // Routed reads its held value from 12 on: nothing differs, nothing is written
  W->SetActive(true);
  // The held Zoom is 50 since the step before, and its gate is open again, so this time the
  // comparison leads to a write.
  EXPECT_EQ(LiveCalls(), (Lines{"get Visible", "put Visible", "get Zoom", "put Zoom", "put Width"}));
}

TEST_F(WidgetTest, ASideWithoutALocaleRaisesItsOwnErrorAndHasNoCheckInactive) {
  static_assert(!HasCheckInactive<TWidget>);
  try {
    W->Recalculate();
    FAIL() << "no exception";
  } catch (const ETestError& E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on an inactive W component");
  }
  EXPECT_EQ(W->GetAbout(), "Version 3.4 test side");
  EXPECT_EQ(TTestComponent::ClassInfo().Name, "TTestComponent");
}

TEST_F(WidgetTest, MethodsAndCollectionsForwardTheirArgumentsUnchanged) {
  Activate();
  W->Recalculate();
  EXPECT_EQ(W->Scale(1.5, u"cm"), 3.0);
  EXPECT_EQ(W->GetParts(), nullptr);
  EXPECT_EQ(LiveCalls(), (Lines{"Recalculate", "Scale 1.500000 cm", "get Parts"}));
  // A failure of the object's own member has to come out of the forwarding method as an exception.
  Object().FailMember = "Recalculate";
  EXPECT_THROW(W->Recalculate(), EOleSysError);
}

TEST_F(WidgetTest, EventsReachTheirHandlersThroughTheSink) {
  std::vector<std::string> Seen;
  W->SetChanged([&](IDispatch* Sh, std::int32_t Count, HRESULT&) {
    Seen.push_back("Changed " + std::to_string(Count) + (Sh ? " obj" : " null"));
  });
  W->SetBeforeClose([&](WordBool Saving, WordBool& Cancel, HRESULT& Result) {
    Seen.push_back(std::string("BeforeClose ") + (Saving ? "saving" : "not saving"));
    Cancel = WordTrue;
    Result = S_FALSE;
  });
  Activate();
  EXPECT_NE(W->GetConnection(), 0u);
  // The Changed handler leaves its HRESULT alone, so Fire returns S_OK; BeforeClose below sets
  // S_FALSE, and that becomes the result of its call.
  EXPECT_EQ(Object().Fire(0x10, {OleVariant(static_cast<IDispatch*>(nullptr)), OleVariant(std::int32_t{3})}),
            S_OK);
  WordBool Cancel = WordFalse;
  // Cancel travels by reference, so the handler's WordTrue lands in this local variable.
  EXPECT_EQ(Object().Fire(0x11, {OleVariant(true), OleVariant::ByRef(VT_BOOL, &Cancel)}), S_FALSE);
  EXPECT_EQ(Cancel, WordTrue);
  EXPECT_EQ(Object().Fire(0x12, {}), S_OK) << "an identifier outside the table";
  EXPECT_EQ(Seen, (Lines{"Changed 3 null", "BeforeClose saving"}));
  // The sink is connected only while some handler is assigned. Clearing both disconnects it
  // although the component stays active.
  W->SetChanged({});
  W->SetBeforeClose({});
  EXPECT_EQ(W->GetConnection(), 0u);
  EXPECT_EQ(Object().SinkCount(), 0u);
}

TEST_F(WidgetTest, AnArgumentOfAnotherTypeIsConvertedAndAMissingOneEndsTheCall) {
  int Calls = 0;
  std::int32_t Got = 0;
  W->SetChanged([&](IDispatch*, std::int32_t Count, HRESULT&) {
    ++Calls;
    Got = Count;
  });
  Activate();
  EXPECT_EQ(Object().Fire(0x10, {OleVariant(static_cast<IDispatch*>(nullptr)), OleVariant(u"12")}), S_OK);
  EXPECT_EQ(Got, 12);
  // The second argument is missing, so the call ends before the handler runs and Calls stays at 1.
  EXPECT_EQ(Object().Fire(0x10, {OleVariant(static_cast<IDispatch*>(nullptr))}), DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(Calls, 1);
}

TEST_F(WidgetTest, ASafeArrayByReferenceReachesTheHandlerAsTheCallersArray) {
  SafeArray* Seen = nullptr;
  W->SetListed([&](std::int32_t Count, SafeArray* Items, HRESULT&) {
    Seen = Items;
    EXPECT_EQ(Count, 2);
    *Items = VarArrayOf({OleVariant(u"replaced")});
  });
  Activate();
  SafeArray Items = VarArrayOf({OleVariant(u"a"), OleVariant(u"b")});
  EXPECT_EQ(Object().Fire(0x13, {OleVariant(std::int32_t{2}), OleVariant::ByRef(VT_ARRAY | VT_VARIANT, &Items)}),
            S_OK);
  // The same address, not a copy: what the handler assigns through the pointer replaces the
  // caller's array.
  EXPECT_EQ(Seen, &Items);
  EXPECT_EQ(Items.Get({0}), OleVariant(u"replaced"));
  // Passed by value, or not at all, it is refused with the position of the argument.
  EXPECT_EQ(Object().Fire(0x13, {OleVariant(std::int32_t{2}), OleVariant(Items)}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Object().Fire(0x13, {OleVariant(std::int32_t{2})}), DISP_E_PARAMNOTFOUND);
}

// ---- The parent tree under re-entrant handlers ---------------------------------------------------------

TEST_F(WidgetTest, AParentThatMakesACycleIsRefusedBeforeAnythingChanges) {
  TWidget* Child = MakeWidget("Child");
  TWidget* Grandchild = MakeWidget("Grandchild");
  Child->SetParent(W);
  Grandchild->SetParent(Child);
  // The candidates are W itself, its child and its grandchild, that is, cycles of one, two and
  // three components.
  for (TWidget* Candidate : {W, Child, Grandchild}) {
    SCOPED_TRACE(Candidate->GetName());
    try {
      W->SetParent(Candidate);
      FAIL() << "no exception";
    } catch (const ETestError& E) {
      EXPECT_EQ(std::string(E.what()), "Component " + Candidate->GetName() + " can't be the parent");
    }
    EXPECT_EQ(W->GetParent(), nullptr);
  }
  Grandchild->SetActive(true); // the tree still opens: no cycle was made
  EXPECT_TRUE(W->GetActive());
}

TEST_F(WidgetTest, AComponentDestroyedByAHandlerDuringItsOwnReleaseIsLeftAlone) {
  W->SetQuitOnClose(true);
  W->SetChanged([](IDispatch*, std::int32_t, HRESULT&) {});
  Activate();
  // The delete runs inside SetActive(false), with the component's own release still on the stack.
  // After the callback returns, that release must not touch the component's members again.
  Object().OnRecalculate = [this] { delete W; };
  W->SetActive(false);
  W = nullptr;
  EXPECT_EQ(TFakeWidget::Live, 0) << "the object was released once the call returned";
  EXPECT_TRUE(Hooked.empty());
}

TEST_F(WidgetTest, ClosingTheParentOfAComponentWhoseReleaseIsUnderWayClosesEveryChildOnce) {
  TWidget* Child = MakeWidget("Child");
  TWidget* Other = MakeWidget("Other");
  Child->SetParent(W);
  Other->SetParent(W);
  Child->SetQuitOnClose(true);
  Child->SetActive(true);
  // Taken before Other is activated, since Last moves on to the newest object.
  TFakeWidget* ChildObject = TFakeWidget::Last;
  const ComPtr<IWidget> KeepChildObject(ChildObject); // to read its journal afterwards
  Other->SetActive(true);
  // Closing W closes its children, and Child is one of them, already half released. A single
  // "Recalculate" in its journal proves that it is not released a second time.
  ChildObject->OnRecalculate = [this] { W->SetActive(false); };
  Child->SetActive(false);
  EXPECT_FALSE(W->GetActive() || Child->GetActive() || Other->GetActive());
  EXPECT_TRUE(W->Children().empty());
  EXPECT_EQ(ChildObject->Journal,
            (Lines{"get Visible", "get Zoom", "get Routed", "put Routed", "Recalculate"}));
}

TEST_F(WidgetTest, DestructionWithAChildThatFailsToCloseStillReleasesAndReportsTheFailure) {
  TWidget* Child = MakeWidget("Child");
  TWidget* Grandchild = MakeWidget("Grandchild");
  Child->SetParent(W);
  Grandchild->SetParent(Child);
  W->SetQuitOnClose(true);
  W->SetChanged([](IDispatch*, std::int32_t, HRESULT&) {});
  W->SetActive(true);
  // W is activated before Grandchild so that Last is still the root's object here; the reference
  // keeps it readable after W is deleted.
  const ComPtr<IWidget> Root(TFakeWidget::Last); // kept to read its journal afterwards
  TFakeWidget& RootObject = *TFakeWidget::Last;
  Grandchild->SetQuitOnClose(true);
  Grandchild->SetActive(true);
  TFakeWidget::Last->FailMember = "Recalculate"; // the grandchild's release raises
  RootObject.Journal.clear();
  delete W;
  W = nullptr;
  EXPECT_EQ(Hooked.size(), 1u) << "the child's failure reached the hook";
  EXPECT_EQ(RootObject.Journal, Lines{"Recalculate"}) << "and the root quit all the same";
  EXPECT_EQ(RootObject.SinkCount(), 0u) << "and disconnected its sink";
  EXPECT_FALSE(Grandchild->GetActive());
  // Child outlives its parent, so its pointer to W has to be cleared.
  EXPECT_EQ(Child->GetParent(), nullptr);
}

TEST_F(WidgetTest, AHookThatRaisesWhileAComponentIsDestroyedGoesNoFurther) {
  // Installed after the fixture's Hook, so the failure during destruction is reported to this one,
  // which throws in its turn.
  TExceptionHandlerScope Raising{
      [](const std::exception&) { throw std::runtime_error("the hook itself fails"); }};
  W->SetQuitOnClose(true);
  W->SetActive(true);
  TFakeWidget::Last->FailMember = "Recalculate";
  delete W; // ends the process if anything escapes the destructor
  W = nullptr;
  EXPECT_EQ(TFakeWidget::Live, 0);
}

} // namespace
} // namespace officecomp::components::test
