// Ownership, names, notifications, free notifications, state flags and method references.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "FrameworkFixture.h"

namespace officecomp::test {
namespace {

using Lines = std::vector<std::string>;

TTestComponent* Make(TComponent* owner, const std::string& name, bool record = false) {
  auto* c = new TTestComponent(owner);
  c->SetName(name);
  c->RecordNotifications = record;
  return c;
}

using ComponentTest = FrameworkTest;

TEST_F(ComponentTest, OwnerListsItsComponentsAndDestroysThemLastFirst) {
  auto* form = Make(nullptr, "Form");
  TTestComponent* a = Make(form, "A");
  TTestComponent* b = Make(form, "B");
  TTestComponent* c = Make(form, "C");
  ASSERT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(form->Components(0), a);
  EXPECT_EQ(form->Components(2), c);
  EXPECT_EQ(b->GetOwner(), form);
  EXPECT_EQ(b->GetComponentIndex(), 1);
  EXPECT_EQ(form->GetComponentIndex(), -1);
  EXPECT_THROW(form->Components(3), EComponentError);
  EXPECT_THROW(form->Components(-1), EComponentError);

  delete form;
  EXPECT_EQ(TakeJournal(), (Lines{"destroy Form", "destroy C", "destroy B", "destroy A"}));
}

TEST_F(ComponentTest, InsertAndRemoveReachTheOwnerAndEverySibling) {
  auto* form = Make(nullptr, "Form", true);
  Make(form, "A", true);
  Make(form, "B", true);
  TakeJournal();

  auto* c = Make(nullptr, "C", true);
  form->InsertComponent(c);
  EXPECT_EQ(TakeJournal(), (Lines{"A hears insert C", "B hears insert C", "Form hears insert C"}));

  delete c;
  EXPECT_EQ(TakeJournal(),
            (Lines{"destroy C", "A hears remove C", "B hears remove C", "Form hears remove C"}));
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->FindComponent("C"), nullptr);
  delete form;
}

// Components made by their class factory whose class keeps TComponent's Notification are skipped
// by their owner's notifications only while a notification could change nothing in them: what they
// own still hears everything, and a free-notification link to a removed sibling is still dropped.
TEST_F(ComponentTest, PlainComponentsStillPassNotificationsOnAndDropLinks) {
  std::unique_ptr<TComponent> form(CreateComponentOf<TComponent>(nullptr));
  TComponent* plain = CreateComponentOf<TComponent>(form.get());
  plain->SetName("Plain");
  TTestComponent* inner = Make(plain, "Inner", true);
  TComponent* added = CreateComponentOf<TComponent>(form.get());
  added->SetName("Added");
  delete added;
  EXPECT_EQ(TakeJournal(), (Lines{"Inner hears insert ", "Inner hears remove Added"}));
  delete inner;
  TakeJournal();

  // plain owns nothing now; its link to a sibling still makes it hear that sibling's removal
  TTestComponent* partner = Make(form.get(), "Partner", true);
  plain->FreeNotification(partner);
  form->RemoveComponent(partner);
  delete plain; // the link was dropped with the removal: the partner hears nothing
  EXPECT_EQ(TakeJournal(), Lines{});
  delete partner;
  EXPECT_EQ(TakeJournal(), (Lines{"destroy Partner"}));
}

// An insertion reaches only the components that can act on it: listeners for everything, and owners,
// whose components hear it in turn. Plain components made in code and components whose class listens
// for removals only are passed by, and still hear removals.
TEST_F(ComponentTest, InsertionsPassByComponentsThatCannotActOnThem) {
  struct TRemovalListener : TTestComponent {
    using TTestComponent::TTestComponent;
    TNotificationInterest NotificationInterest() const noexcept override { return niRemovals; }
  };
  auto* form = Make(nullptr, "Form");
  new TComponent(form);
  auto* removals = new TRemovalListener(form);
  removals->SetName("R");
  removals->RecordNotifications = true; // records whatever reaches it
  Make(form, "A", true);
  auto* owner = new TComponent(form);
  Make(owner, "Inner", true);
  new TComponent(form);
  TakeJournal();

  auto* x = Make(form, "X");
  EXPECT_EQ(TakeJournal(), (Lines{"A hears insert ", "Inner hears insert "})); // unnamed while constructed
  delete x;
  EXPECT_EQ(TakeJournal(),
            (Lines{"destroy X", "R hears remove X", "A hears remove X", "Inner hears remove X"}));
  delete form;
}

// The class of a component is known only once it is constructed: one inserted while its owner is
// being told of another's insertion is asked later, and listens as its class says.
TEST_F(ComponentTest, AComponentInsertedDuringItsOwnersNotificationStillListens) {
  struct TMaker : TTestComponent {
    using TTestComponent::TTestComponent;
    bool MakeOne = true;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TTestComponent::Notification(AComponent, Operation);
      if (Operation == opInsert && std::exchange(MakeOne, false)) new TComponent(this);
    }
  };
  auto* maker = new TMaker(nullptr);
  Make(maker, "X", true); // X is still in TComponent's constructor when the maker inserts another
  Make(maker, "Y");
  EXPECT_EQ(TakeJournal(), (Lines{"X hears insert "}));
  delete maker;
}

TEST_F(ComponentTest, SiblingsDestroyedWithTheirOwnerAreNotNotified) {
  auto* form = Make(nullptr, "Form", true);
  for (int i = 0; i < 3; ++i)
    Make(form, std::string("C").append(std::to_string(i)), true);
  TakeJournal();
  delete form;
  EXPECT_EQ(TakeJournal(), (Lines{"destroy Form", "destroy C2", "destroy C1", "destroy C0"}));
}

TEST_F(ComponentTest, MovingAComponentToAnotherOwner) {
  auto* one = Make(nullptr, "One", true);
  auto* two = Make(nullptr, "Two", true);
  TTestComponent* x = Make(one, "X");
  TakeJournal();
  two->InsertComponent(x);
  EXPECT_EQ(TakeJournal(), (Lines{"One hears remove X", "Two hears insert X"}));
  EXPECT_EQ(x->GetOwner(), two);
  EXPECT_EQ(one->ComponentCount(), 0);
  one->RemoveComponent(x); // not its owner: nothing happens
  EXPECT_EQ(x->GetOwner(), two);
  two->RemoveComponent(x);
  EXPECT_EQ(x->GetOwner(), nullptr);
  delete x;
  delete one;
  delete two;
}

TEST_F(ComponentTest, NamesMustBeIdentifiers) {
  TTestComponent c(nullptr);
  for (const char* bad : {"1abc", "a b", "a-b", "Bu.tton", "caf\xC3\xA9", " x"}) {
    try {
      c.SetName(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid component name");
    }
  }
  for (const char* good : {"_x", "Button1", "a", "ExcelApplication1", ""}) {
    c.SetName(good);
    EXPECT_EQ(c.GetName(), good);
  }
}

TEST_F(ComponentTest, NamesAreUniqueAmongAnOwnersComponentsIgnoringCase) {
  auto* form = Make(nullptr, "Form");
  TTestComponent* b = Make(form, "Button1");
  TTestComponent* other = Make(form, "Other");
  try {
    other->SetName("BUTTON1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
  }
  EXPECT_EQ(other->GetName(), "Other");
  b->SetName("BUTTON1"); // a component may change the case of its own name
  EXPECT_EQ(form->FindComponent("button1"), b);
  EXPECT_EQ(form->FindComponent("Other"), other);
  EXPECT_EQ(form->FindComponent(""), nullptr);
  other->SetName("Renamed");
  EXPECT_EQ(form->FindComponent("Other"), nullptr);
  EXPECT_EQ(form->FindComponent("renamed"), other);
  Make(form, "");
  Make(form, ""); // unnamed components do not collide

  // Inserting a component whose name is taken fails and changes nothing.
  auto* stray = Make(nullptr, "Renamed");
  EXPECT_THROW(form->InsertComponent(stray), EComponentError);
  EXPECT_EQ(stray->GetOwner(), nullptr);
  EXPECT_EQ(form->ComponentCount(), 4);
  // Components of different owners may share a name.
  auto* elsewhere = Make(nullptr, "Other2");
  Make(elsewhere, "Button1");
  delete stray;
  delete elsewhere;
  delete form;
}

// Many names through growth, removals in scattered order and renames: every look-up agrees with the
// components that are there (a removal must not hide a name that shares its run of slots).
TEST_F(ComponentTest, NameLookUpsStayRightThroughRemovalsAndRenames) {
  auto* form = Make(nullptr, "Form");
  std::vector<TTestComponent*> live;
  for (int i = 0; i < 600; ++i)
    live.push_back(Make(form, "Item" + std::to_string(i)));
  auto check = [&] {
    for (TTestComponent* c : live) {
      std::string lower = c->GetName();
      for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      ASSERT_EQ(form->FindComponent(lower), c) << lower;
    }
  };
  // every third one destroyed, every fifth of the rest renamed, every seventh moved away
  for (std::size_t i = live.size(); i-- > 0;)
    if (i % 3 == 0) {
      const std::string name = live[i]->GetName();
      delete live[i];
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
      EXPECT_EQ(form->FindComponent(name), nullptr);
    }
  check();
  for (std::size_t i = 0; i < live.size(); i += 5)
    live[i]->SetName("Renamed" + std::to_string(i));
  check();
  auto* other = Make(nullptr, "Other");
  for (std::size_t i = live.size(); i-- > 0;)
    if (i % 7 == 0) {
      other->InsertComponent(live[i]);
      EXPECT_EQ(other->FindComponent(live[i]->GetName()), live[i]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    }
  check();
  EXPECT_EQ(form->ComponentCount(), static_cast<int>(live.size()));
  delete other;
  delete form;
}

TEST_F(ComponentTest, FreeNotificationAcrossOwnersWorksBothWays) {
  auto* formA = Make(nullptr, "FormA");
  auto* formB = Make(nullptr, "FormB");
  TTestComponent* x = Make(formA, "X", true);
  TTestComponent* y = Make(formB, "Y", true);
  x->FreeNotification(y);
  x->FreeNotification(y); // once only
  TakeJournal();

  delete y;
  EXPECT_EQ(TakeJournal(), (Lines{"destroy Y", "X hears remove Y"}));

  TTestComponent* z = Make(formB, "Z", true);
  z->FreeNotification(x);
  TakeJournal();
  delete formA; // x dies: z hears of it; z must not keep x
  EXPECT_EQ(TakeJournal(), (Lines{"destroy FormA", "destroy X", "Z hears remove X"}));
  TTestComponent* w = Make(formB, "W", true);
  w->FreeNotification(z);
  w->RemoveFreeNotification(z);
  TakeJournal();
  delete z;
  EXPECT_EQ(TakeJournal(), (Lines{"destroy Z", "W hears remove Z"})); // as a sibling only, once
  delete formB;
}

// A component linked to many (a parent of its children): links go in any order, are asked from either
// side, and each partner's death is heard once.
TEST_F(ComponentTest, APartnerOfManyHearsEachDeathOnceInAnyOrder) {
  auto* formA = Make(nullptr, "FormA");
  TTestComponent* hub = Make(formA, "Hub", true);
  std::vector<TTestComponent*> forms, p; // each partner on a form of its own: no siblings hear
  for (const char* name : {"P0", "P1", "P2", "P3", "P4"}) {
    forms.push_back(Make(nullptr, std::string("Form") + name));
    p.push_back(Make(forms.back(), name, true));
    hub->FreeNotification(p.back());
  }
  p[1]->FreeNotification(hub); // linked already, from the other side: still one link
  TakeJournal();
  delete p[2]; // from the middle, then the first, then the newest
  delete p[0];
  delete p[4];
  EXPECT_EQ(TakeJournal(), (Lines{"destroy P2", "Hub hears remove P2", "destroy P0", "Hub hears remove P0",
                                  "destroy P4", "Hub hears remove P4"}));
  hub->RemoveFreeNotification(p[3]);
  p[3]->FreeNotification(hub); // linked again
  TakeJournal();
  delete formA; // the hub goes: the two left hear of it, once each
  EXPECT_EQ(TakeJournal(),
            (Lines{"destroy FormA", "destroy Hub", "P3 hears remove Hub", "P1 hears remove Hub"}));
  for (TTestComponent* form : forms)
    delete form;
}

TEST_F(ComponentTest, DesigningFlagsSpreadToOwnedAndInsertedComponents) {
  auto* form = Make(nullptr, "Form");
  TTestComponent* a = Make(form, "A");
  TTestComponent* aa = Make(a, "AA");
  form->SetDesigning(true);
  EXPECT_TRUE(aa->ComponentState().Contains(csDesigning));
  TTestComponent* late = Make(form, "Late");
  EXPECT_TRUE(late->ComponentState().Contains(csDesigning));
  EXPECT_FALSE(late->ComponentState().Contains(csReading));
  form->SetDesigning(false);
  EXPECT_TRUE(a->ComponentState().Empty());
  delete form;
}

TEST_F(ComponentTest, DestroyingMarksEveryOwnedComponentFirst) {
  struct TWitness : TTestComponent {
    using TTestComponent::TTestComponent;
    std::vector<TComponent*> Watched;
    std::vector<bool>* Saw = nullptr;
    ~TWitness() override {
      if (!Saw) return;
      Saw->push_back(ComponentState().Contains(csDestroying)); // itself, out of its owner's list by now
      for (TComponent* c : Watched)
        Saw->push_back(c->ComponentState().Contains(csDestroying));
    }
  };
  std::vector<bool> saw;
  auto* form = Make(nullptr, "Form");
  auto* first = new TWitness(form);
  auto* inner = Make(first, "Inner");
  auto* deep = Make(inner, "Deep");
  Make(form, "Second");
  auto* last = new TWitness(form);
  last->Watched = {first, inner, deep}; // `last` dies first and sees the others, at any depth, marked
  last->Saw = &saw;
  EXPECT_FALSE(deep->ComponentState().Contains(csDestroying));
  delete form;
  EXPECT_EQ(saw, (std::vector<bool>{true, true, true, true}));

  // A component moved out of an owner being destroyed is not being destroyed.
  struct TRescuer : TTestComponent {
    using TTestComponent::TTestComponent;
    TComponent* Rescued = nullptr;
    TComponent* Haven = nullptr;
    ~TRescuer() override { Haven->InsertComponent(Rescued); }
  };
  auto* haven = Make(nullptr, "Haven");
  auto* doomed = Make(nullptr, "Doomed");
  auto* rescued = Make(doomed, "Rescued");
  auto* rescuer = new TRescuer(doomed);
  rescuer->Rescued = rescued;
  rescuer->Haven = haven;
  delete doomed;
  ASSERT_EQ(rescued->GetOwner(), haven);
  EXPECT_FALSE(rescued->ComponentState().Contains(csDestroying));
  delete haven;
}

// ---- Method references -------------------------------------------------------------------------

// An owner being destroyed finds its components by name without its index: the ones still alive are
// found, the ones gone are not, and a component renamed or added meanwhile keeps names unique.
TEST_F(ComponentTest, NamesStayRightWhileTheOwnerDestroysItsComponents) {
  struct TLooker : TTestComponent {
    using TTestComponent::TTestComponent;
    std::vector<std::string>* Seen = nullptr;
    ~TLooker() override {
      TComponent* owner = GetOwner();
      if (!owner) owner = Owner; // the owner takes its components out of its list before it deletes them
      for (const char* name : {"First", "second", "Looker", "Last"})
        Seen->push_back(std::string(name) + (owner->FindComponent(name) ? " found" : " gone"));
      auto* late = new TTestComponent(owner);
      EXPECT_THROW(late->SetName("FIRST"), EComponentError);
      late->SetName("Late");
      Seen->push_back(owner->FindComponent("late") == late ? "late found" : "late missing");
      delete late;
      Seen->push_back(owner->FindComponent("Late") ? "late still found" : "late gone");
    }
    TComponent* Owner = nullptr;
  };
  std::vector<std::string> seen;
  auto* form = Make(nullptr, "Form");
  Make(form, "First");
  Make(form, "Second");
  auto* looker = new TLooker(form);
  looker->SetName("Looker");
  looker->Owner = form;
  looker->Seen = &seen;
  Make(form, "Last");
  delete form;
  EXPECT_EQ(seen,
            (Lines{"First found", "second found", "Looker gone", "Last gone", "late found", "late gone"}));
}

TEST_F(ComponentTest, HandlersFromMembersAndCallables) {
  TTestForm form(nullptr);
  THandler h = MethodOf<&TTestForm::ItemChanged>(&form);
  ASSERT_TRUE(h.Assigned());
  HRESULT hr = S_OK;
  h(42, hr);
  EXPECT_EQ(form.LastValue, 42);
  EXPECT_EQ(hr, S_FALSE);

  int calls = 0;
  THandler lambda = [&calls](std::int32_t v, HRESULT& r) {
    calls += v;
    r = E_FAIL;
  };
  THandler copy = lambda;
  copy(2, hr);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(copy, lambda);

  THandler none;
  EXPECT_FALSE(none.Assigned());
  EXPECT_FALSE(none.GetMethod().Assigned());
  none(1, hr); // an unassigned handler does nothing
  EXPECT_EQ(hr, E_FAIL);
}

TEST_F(ComponentTest, MethodTableMapsNamesAndMethodsBothWays) {
  TTestForm form(nullptr);
  TMethod changed = form.MethodAddress("itemchanged");
  ASSERT_TRUE(changed.Assigned());
  EXPECT_EQ(changed, MethodOf<&TTestForm::ItemChanged>(&form).GetMethod());
  EXPECT_EQ(form.MethodName(changed), "ItemChanged");
  EXPECT_FALSE(form.MethodAddress("Missing").Assigned());

  TTestForm other(nullptr); // the same code on another object is another method
  EXPECT_EQ(form.MethodName(MethodOf<&TTestForm::ItemChanged>(&other).GetMethod()), "");
  THandler lambda = [](std::int32_t, HRESULT&) {};
  EXPECT_EQ(form.MethodName(lambda.GetMethod()), "");
  form.RegisterMethod("Wired", lambda);
  EXPECT_EQ(form.MethodName(lambda.GetMethod()), "Wired");

  // Back to the typed handler: the signature is checked.
  HRESULT hr = S_OK;
  THandler::FromMethod(changed)(7, hr);
  EXPECT_EQ(form.LastValue, 7);
  using TOther = TMethodRef<void(double)>;
  EXPECT_THROW(TOther::FromMethod(changed), EPropertyError);
  EXPECT_FALSE(TOther::FromMethod(TMethod{}).Assigned());
}

TEST_F(ComponentTest, AHandlerMayUnassignItselfWhileItRuns) {
  TMethodRef<void(std::int32_t)> handler;
  auto seen = std::make_shared<std::vector<std::int32_t>>();
  handler = [&handler, seen](std::int32_t v) {
    handler = nullptr; // releases the reference's hold on this callable
    seen->push_back(v);
  };
  handler(5);
  EXPECT_FALSE(handler.Assigned());
  EXPECT_EQ(*seen, (std::vector<std::int32_t>{5}));
}

TEST_F(ComponentTest, AHandlerFromTheUntypedFormKeepsItsCallableAlive) {
  TMethod m;
  auto counter = std::make_shared<int>(0);
  {
    THandler h = [counter](std::int32_t v, HRESULT&) { *counter += v; };
    m = h.GetMethod();
  }
  HRESULT hr = S_OK;
  THandler::FromMethod(m)(5, hr);
  EXPECT_EQ(*counter, 5);
}

} // namespace
} // namespace officecomp::test
