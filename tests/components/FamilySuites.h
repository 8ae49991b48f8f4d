// The contract of each property family, as typed test suites over a component's own rows (its
// PropertyRows(), so counts and names come from the rows). A component's tests instantiate them with
// one line each:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Foo, HeldFamilyTest, TFooSubject);
//
// or every suite at once, over a list of subjects (::testing::Types<...>):
//
//   OC_FAMILY_SUITES(Excel, TEveryComponent);
//
// TFooSubject::Fixture is a GoogleTest fixture offering:
//   Component& Subject()                       the component under test, inactive at the start
//   void Activate()                            makes it active with every gate open, forgets the calls
//   std::vector<std::string> LiveCalls()       the calls on the live object since, as "get M" / "put M"
//   void ClearLiveCalls()
//   void SetWriting(bool)                      puts the component into the form writer's state
//   TPropValue Changed(const TPropertyRow&, const TPropValue&)   a value the object accepts, differing
#pragma once

#include "officecomp/components/Families.h"
#include "officecomp/components/OpenFamilies.h"
#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace officecomp::components::test {

// A value of the same kind that differs from v.
inline TPropValue DifferentValue(const TPropValue& v) {
  // Every branch returns a TPropValue, as std::visit needs one result type. Alternatives without a
  // branch of their own are returned as they came.
  return std::visit(
      [](const auto& x) -> TPropValue {
        using T = std::decay_t<decltype(x)>;
        // The type-kind enumerator doubles as the variant index, so naming it puts the result in
        // the WordBool alternative without relying on conversions. The other branches keep the
        // type too: an integer 0 becomes 7, 0.0 becomes 1.5, and an empty string becomes
        // "-changed".
        if constexpr (std::is_same_v<T, WordBool>)
          return TPropValue(std::in_place_index<tkWordBool>, x ? WordFalse : WordTrue);
        else if constexpr (std::is_same_v<T, bool>)
          return TPropValue(!x);
        else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>)
          return TPropValue(T(x + 7));
        else if constexpr (std::is_same_v<T, double>)
          return TPropValue(x + 1.5);
        else if constexpr (std::is_same_v<T, WideString>)
          return TPropValue(x + u"-changed");
        else
          return TPropValue(x);
      },
      v);
}

// Kind is matched as exact text. No match gives an empty list, over which a suite's loops pass
// without checking anything; PropertyRowsTest guards against misspelt kinds.
template <class C> std::vector<TPropertyRow> RowsOfKind(std::string_view Kind) {
  std::vector<TPropertyRow> Out;
  for (const TPropertyRow& Row : C::PropertyRows())
    if (Row.Kind == Kind) Out.push_back(Row);
  return Out;
}

// Finds the published property by the row's name. A row the class does not publish throws, which
// fails the running test with the name instead of dereferencing null. The reference is into the
// class's own information.
template <class C> const TPropInfo& PropertyOf(const TPropertyRow& Row) {
  const TPropInfo* P = C::ClassInfo().FindProperty(Row.Name);
  if (!P) throw std::runtime_error("no property " + std::string(Row.Name));
  return *P;
}

// Builds the text LiveCalls() records: a row whose Member is "Visible" gives "get Visible" or "put
// Visible". Rows with the member "_" have no counterpart on the object, so tests expect no call
// for them.
inline std::string CallOf(const char* Access, const TPropertyRow& Row) {
  return std::string(Access) + " " + std::string(Row.Member);
}

// ---- Held: the held value while inactive or writing, the live one while active -------------------------

template <class S> class HeldFamilyTest : public S::Fixture {};
// GoogleTest needs this order for each suite: declare it, define its tests, register them by name,
// then instantiate it with subjects. The fixture depends on the type parameter, which is why its
// members are reached through this->.
TYPED_TEST_SUITE_P(HeldFamilyTest);

// Runs on the component as the fixture delivers it, inactive, so each value read comes from the
// component itself.
TYPED_TEST_P(HeldFamilyTest, InactiveTheyKeepWhatIsSetAndAreStoredUnlessDefault) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  for (const TPropertyRow& Row : RowsOfKind<C>("held")) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    // Different from the initial value, so reading it back proves that the setter took effect.
    const TPropValue V = DifferentValue(Row.Initial);
    P.SetValue(this->Subject(), V);
    EXPECT_EQ(P.GetValue(this->Subject()), V);
    EXPECT_TRUE(P.Stored);
    // Row.Default is text; "NoDefault" means the property information must carry no default, and
    // any other text means it must carry one.
    EXPECT_EQ(P.Default.has_value(), Row.Default != "NoDefault");
    EXPECT_TRUE(Row.Held);
  }
}

TYPED_TEST_P(HeldFamilyTest, ActiveTheyReadAndWriteTheObjectAndStoreWhatWasWritten) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  // Activation also forgets earlier calls, so what is recorded from here on was caused by the rows
  // below.
  this->Activate();
  for (const TPropertyRow& Row : RowsOfKind<C>("held")) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    const TPropValue Live = P.GetValue(this->Subject());
    ASSERT_FALSE(this->LiveCalls().empty());
    // Only the last call is compared, which lets a held row make others before it; most other
    // suites compare the whole list.
    EXPECT_EQ(this->LiveCalls().back(), CallOf("get", Row));
    this->ClearLiveCalls();
    // The live object has to accept this value, so the fixture chooses it, starting from what was
    // just read.
    const TPropValue V = this->Changed(Row, Live);
    P.SetValue(this->Subject(), V);
    ASSERT_FALSE(this->LiveCalls().empty());
    EXPECT_EQ(this->LiveCalls().back(), CallOf("put", Row));
    this->ClearLiveCalls();
    // While writing, the getter answers with the held value although the component is still
    // active. That makes the stored copy visible without deactivating.
    this->SetWriting(true);
    EXPECT_EQ(P.GetValue(this->Subject()), V) << "the setter stored the held value";
    this->SetWriting(false);
    EXPECT_TRUE(this->LiveCalls().empty()) << "nothing reaches the object while a form is written";
  }
}

// Each test defined above must be named here; GoogleTest reports one that is left out.
REGISTER_TYPED_TEST_SUITE_P(HeldFamilyTest, InactiveTheyKeepWhatIsSetAndAreStoredUnlessDefault,
                            ActiveTheyReadAndWriteTheObjectAndStoreWhatWasWritten);

// ---- Live: the fixed value while inactive or writing, nothing held, never stored ------------------------

template <class S> class LiveFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(LiveFamilyTest);

// Setting such a property while inactive is neither an error nor remembered: the fixed value is
// read before and after.
TYPED_TEST_P(LiveFamilyTest, InactiveTheyGiveTheirFixedValueHoldNothingAndAreNeverStored) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  for (const TPropertyRow& Row : RowsOfKind<C>("live")) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    P.SetValue(this->Subject(), DifferentValue(Row.Initial));
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    EXPECT_FALSE(P.Stored);
    EXPECT_FALSE(Row.Held || Row.Applied);
  }
}

TYPED_TEST_P(LiveFamilyTest, ActiveTheyReadTheObjectAndOnlyWritableOnesWrite) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  this->Activate();
  for (const TPropertyRow& Row : RowsOfKind<C>("live")) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    const TPropValue Live = P.GetValue(this->Subject());
    // Comparing the whole list requires one read to make exactly one call. It relies on the list
    // being cleared at the end of the previous row's turn.
    EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("get", Row)});
    this->ClearLiveCalls();
    // Read-only rows are set as well, to show that the setter then does nothing: it neither throws
    // nor reaches the object.
    P.SetValue(this->Subject(), this->Changed(Row, Live));
    if (Row.Writes)
      EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("put", Row)});
    else
      EXPECT_TRUE(this->LiveCalls().empty());
    this->ClearLiveCalls();
    this->SetWriting(true);
    // The fixed value and not the one just read, so the state of the running object does not end
    // up in a form file.
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    this->SetWriting(false);
    EXPECT_TRUE(this->LiveCalls().empty());
  }
}

REGISTER_TYPED_TEST_SUITE_P(LiveFamilyTest, InactiveTheyGiveTheirFixedValueHoldNothingAndAreNeverStored,
                            ActiveTheyReadTheObjectAndOnlyWritableOnesWrite);

// ---- Write-only: nothing read in any state, written only while active --------------------------------

template <class S> class WriteOnlyFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(WriteOnlyFamilyTest);

// The inactive checks come first because the fixture offers a way to activate but none to
// deactivate.
TYPED_TEST_P(WriteOnlyFamilyTest, TheyReadTheirFixedValueAlwaysAndWriteOnlyWhileActive) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  for (const TPropertyRow& Row : RowsOfKind<C>("write-only")) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    P.SetValue(this->Subject(), DifferentValue(Row.Initial));
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    EXPECT_FALSE(P.Stored);
  }
  this->Activate();
  for (const TPropertyRow& Row : RowsOfKind<C>("write-only")) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    EXPECT_TRUE(this->LiveCalls().empty());
    // There is no live value to start from, as these rows never read the object, so the change is
    // based on the fixed value.
    P.SetValue(this->Subject(), this->Changed(Row, Row.Initial));
    EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("put", Row)});
    this->ClearLiveCalls();
  }
}

REGISTER_TYPED_TEST_SUITE_P(WriteOnlyFamilyTest, TheyReadTheirFixedValueAlwaysAndWriteOnlyWhileActive);
// Only components with a write-only row instantiate it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WriteOnlyFamilyTest);

// ---- Fields: plain values of the component, whatever its state -----------------------------------------

template <class S> class FieldFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(FieldFamilyTest);

// Activation must make no difference here: the same holding behaviour is expected, and an empty
// call list after every row.
TYPED_TEST_P(FieldFamilyTest, TheyKeepWhatIsSetActiveOrNotAndNeverCallTheObject) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("field");
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    EXPECT_EQ(PropertyOf<C>(Row).GetValue(this->Subject()), Row.Initial);
    EXPECT_TRUE(PropertyOf<C>(Row).Stored);
    // The member "_" marks a row with nothing behind it on the live object.
    EXPECT_EQ(Row.Member, "_");
  }
  this->Activate();
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    const TPropValue V = DifferentValue(Row.Initial);
    P.SetValue(this->Subject(), V);
    EXPECT_EQ(P.GetValue(this->Subject()), V);
    // Puts the initial value back, so one row's change cannot influence the rows after it. The
    // check below covers this write too.
    P.SetValue(this->Subject(), Row.Initial);
    EXPECT_TRUE(this->LiveCalls().empty());
  }
}

REGISTER_TYPED_TEST_SUITE_P(FieldFamilyTest, TheyKeepWhatIsSetActiveOrNotAndNeverCallTheObject);

// ---- Unstored held: held as the held families, but never written to form files -------------------------

template <class S> class UnstoredFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(UnstoredFamilyTest);

// Differs from the held suite in two ways: Stored must be false, and each read or write must make
// exactly one call.
TYPED_TEST_P(UnstoredFamilyTest, TheyHoldAndReachTheObjectAsHeldOnesButAreNeverStored) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("unstored");
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    // The changed value is left in place, so Activate() below runs with these values held.
    P.SetValue(this->Subject(), DifferentValue(Row.Initial));
    EXPECT_EQ(P.GetValue(this->Subject()), DifferentValue(Row.Initial));
    EXPECT_FALSE(P.Stored);
    EXPECT_TRUE(Row.Held && Row.Applied);
  }
  this->Activate();
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    // Whatever was held before activation, an active read has to go to the object, as the single
    // "get" below shows.
    const TPropValue Live = P.GetValue(this->Subject());
    EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("get", Row)});
    this->ClearLiveCalls();
    const TPropValue V = this->Changed(Row, Live);
    P.SetValue(this->Subject(), V);
    EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("put", Row)});
    this->ClearLiveCalls();
    this->SetWriting(true);
    // Shows that the setter updated the held copy along with the object.
    EXPECT_EQ(P.GetValue(this->Subject()), V);
    this->SetWriting(false);
    EXPECT_TRUE(this->LiveCalls().empty());
  }
}

REGISTER_TYPED_TEST_SUITE_P(UnstoredFamilyTest, TheyHoldAndReachTheObjectAsHeldOnesButAreNeverStored);
// Only components with rows of this kind instantiate it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UnstoredFamilyTest);

// ---- Open arguments: held for the call that opens the object, never written to it ---------------------

template <class S> class ArgumentFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(ArgumentFamilyTest);

// While active, the held value and the object's value may differ, so both are read and followed
// separately: the first through the writing state, the second directly.
TYPED_TEST_P(ArgumentFamilyTest, TheyAreHeldForTheOpeningCallAndNeverWriteTheObject) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("argument");
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    // "NotStored" in the row's Default column marks arguments that are kept out of form files; any
    // other text requires Stored.
    EXPECT_EQ(P.Stored, Row.Default != "NotStored");
    EXPECT_TRUE(Row.Held);
    EXPECT_FALSE(Row.Applied || Row.Writes);
  }
  this->Activate();
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    this->SetWriting(true);
    // Read in the writing state, this must not touch the object. The call check below covers both
    // reads and allows one "get" at most.
    const TPropValue Held = P.GetValue(this->Subject());
    this->SetWriting(false);
    const TPropValue Live = P.GetValue(this->Subject());
    if (Row.Member == "_") {
      EXPECT_TRUE(this->LiveCalls().empty());
    } else {
      EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("get", Row)});
    }
    this->ClearLiveCalls();
    const TPropValue V = DifferentValue(Held);
    // A setter may refuse a change while active by throwing, and either outcome is accepted as
    // long as the held value agrees with it. With 0 held and 7 tried, 7 must be held after success
    // and 0 after a refusal.
    bool Refused = false;
    try {
      P.SetValue(this->Subject(), V); // some may be set only while inactive
    } catch (const std::exception&) {
      Refused = true;
    }
    EXPECT_TRUE(this->LiveCalls().empty()) << "the object is never written";
    this->SetWriting(true);
    // Checked in the writing state, since a plain read of an active component may be answered by
    // the object.
    EXPECT_EQ(P.GetValue(this->Subject()), Refused ? Held : V);
    this->SetWriting(false);
    // Setting the argument must not alter what the object reports. Rows without a member have no
    // such value and were checked through the held one.
    if (Row.Member != "_") {
      EXPECT_EQ(P.GetValue(this->Subject()), Live) << "still the object's value";
    }
    // Drops the "get" made by the read just above, so the next row starts from an empty list.
    this->ClearLiveCalls();
  }
}

REGISTER_TYPED_TEST_SUITE_P(ArgumentFamilyTest, TheyAreHeldForTheOpeningCallAndNeverWriteTheObject);
// Only components with rows of this kind instantiate it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ArgumentFamilyTest);

// ---- Live, stored: read-only, marked stored, reading the fixed value (its Default) while written --------

template <class S> class LiveStoredFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(LiveStoredFamilyTest);

// Stored is true here, yet nothing is to be written. That works because the value read during
// writing equals the property's default, so the two must stay equal.
TYPED_TEST_P(LiveStoredFamilyTest, TheyReadTheObjectWhileActiveAndWriteNothingToFormFiles) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("live, stored");
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_TRUE(P.Stored);
    // Stops the test before the optional is dereferenced.
    ASSERT_TRUE(P.Default.has_value());
    EXPECT_EQ(*P.Default, Row.Initial) << "what it reads while written is never written";
    // These rows are read-only, so setting one must be ignored without an exception.
    P.SetValue(this->Subject(), DifferentValue(Row.Initial));
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    EXPECT_FALSE(Row.Held || Row.Applied || Row.Writes);
  }
  this->Activate();
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    (void)P.GetValue(this->Subject());
    EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("get", Row)});
    this->ClearLiveCalls();
    this->SetWriting(true);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    this->SetWriting(false);
    EXPECT_TRUE(this->LiveCalls().empty());
  }
}

REGISTER_TYPED_TEST_SUITE_P(LiveStoredFamilyTest, TheyReadTheObjectWhileActiveAndWriteNothingToFormFiles);
// Only components with rows of this kind instantiate it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LiveStoredFamilyTest);

// ---- Parent: the base's link, published and stored unless nil --------------------------------------------

template <class S> class ParentFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(ParentFamilyTest);

TYPED_TEST_P(ParentFamilyTest, ItIsTheBasesLinkStoredUnlessNilAndNeverCallsTheObject) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("parent");
  // A component has a single parent link, so it may list one such row or none.
  EXPECT_LE(Rows.size(), 1u);
  // The checks run on an active component on purpose: the last ones show that setting the same
  // parent again does not deactivate it.
  this->Activate();
  for (const TPropertyRow& Row : Rows) {
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_TRUE(P.Stored);
    ASSERT_TRUE(P.Default.has_value());
    // The cast gives the variant a typed component pointer to hold; the default must be a null of
    // that same type.
    EXPECT_EQ(*P.Default, TPropValue(static_cast<TComponent*>(nullptr))) << "stored unless nil";
    EXPECT_EQ(Row.Member, "_");
    const TPropValue Parent = P.GetValue(this->Subject());
    // std::get throws if the property holds another alternative, so this checks the value's type
    // as well as the link.
    EXPECT_EQ(std::get<TComponent*>(Parent), this->Subject().GetParent());
    P.SetValue(this->Subject(), Parent); // the same parent: nothing happens
    EXPECT_TRUE(this->Subject().GetActive());
    EXPECT_TRUE(this->LiveCalls().empty());
  }
}

REGISTER_TYPED_TEST_SUITE_P(ParentFamilyTest, ItIsTheBasesLinkStoredUnlessNilAndNeverCallsTheObject);
// Only components with rows of this kind instantiate it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ParentFamilyTest);

// ---- Extra entries: held, never published, each written as its own form-file entry --------------------

template <class S> class EntryFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(EntryFamilyTest);

// The entries of a form-file object, by name.
inline const TFormValue* EntryOf(const TFormObject& Object, std::string_view Name) {
  // The result points into Object and is valid only while that tree lives. Null means that no
  // entry has that name, which the test uses both ways.
  for (const TFormProperty& P : Object.Properties)
    if (P.Name == Name) return &P.Value;
  return nullptr;
}

// Writes the component to a form tree, reads the tree into a second instance and compares the two.
// The variant's type is not kept on the way, only its text.
TYPED_TEST_P(EntryFamilyTest, TheyAreAlwaysWrittenAsTextAndReadBackAsStringVariants) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("entry");
  // Returns before the parent is touched or a tree is written, as there would be no first row to
  // use.
  if (Rows.empty()) return;
  C& Subject = this->Subject();
  auto* Parent = Subject.GetParent(); // a reference out of the written tree would not resolve
  Subject.SetParent(nullptr);
  for (const TPropertyRow& Row : Rows) {
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_FALSE(P.Stored) << Row.Name << ": not a published entry";
    EXPECT_TRUE(Row.Held && Row.Applied);
  }
  // Empty is written as the empty string, anything else as its text.
  const TPropertyRow& First = Rows.front();
  // Only the first row gets a value, the integer 42; the others keep what they had, so one pass
  // covers both a set entry and untouched ones.
  PropertyOf<C>(First).SetValue(Subject, TPropValue(std::in_place_index<tkVariant>, OleVariant(std::int32_t{42})));
  const TFormObject Tree = WriteComponent(&Subject);
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TFormValue* Entry = EntryOf(Tree, Row.Entry);
    ASSERT_NE(Entry, nullptr) << "the entry " << Row.Entry << " is always written";
    // The value is filed under Row.Entry alone; an entry with the property's own name would mean
    // that it was published too.
    EXPECT_EQ(EntryOf(Tree, Row.Name), nullptr);
  }
  C Copy(nullptr);
  ReadComponent(Tree, &Copy);
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const OleVariant Read = std::get<OleVariant>(PropertyOf<C>(Row).GetValue(Copy));
    const OleVariant Written = std::get<OleVariant>(PropertyOf<C>(Row).GetValue(Subject));
    EXPECT_EQ(Read.VType(), VT_BSTR) << "read back as a string variant";
    // Compared as text because the types may differ: the subject can hold an integer or nothing
    // where the copy holds a string.
    EXPECT_EQ(Read.ToWideString(), Written.ToWideString());
  }
  // The integer 42 written above comes back as the string "42".
  EXPECT_EQ(std::get<OleVariant>(PropertyOf<C>(First).GetValue(Copy)), OleVariant(u"42"));
  // Restores the link removed above, so the fixture gets its component back as it had set it up.
  Subject.SetParent(Parent);
}

REGISTER_TYPED_TEST_SUITE_P(EntryFamilyTest, TheyAreAlwaysWrittenAsTextAndReadBackAsStringVariants);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EntryFamilyTest);

// ---- Selectors: held values that select the object, never read from it, re-selecting when set ----------

template <class S> class SelectorFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(SelectorFamilyTest);

// Selectors decide which object the component attaches to, so the held value is the answer in
// every state and setting one has to look the object up again.
TYPED_TEST_P(SelectorFamilyTest, TheyAreNeverReadFromTheObjectAndSelectAgainWhenSetWhileActive) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("selector");
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    EXPECT_FALSE(P.Stored) << "kept as an entry of its own";
    // Not being a published property, a selector needs an entry name for its value in the form
    // file.
    EXPECT_FALSE(Row.Entry.empty());
    EXPECT_TRUE(Row.Held);
    EXPECT_FALSE(Row.Applied || Row.Writes);
  }
  this->Activate();
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    // Still the initial value, because nothing was set before activation. The check below proves
    // that no call was needed to read it.
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    EXPECT_TRUE(this->LiveCalls().empty()) << "the held value, active or not";
    P.SetValue(this->Subject(), Row.Initial); // what activation selected with: valid
    // Setting an equal value must not be skipped as a change of nothing: calls have to appear even
    // though the value stays the same.
    EXPECT_FALSE(this->LiveCalls().empty()) << "set while active, it selects the object again";
    EXPECT_TRUE(this->Subject().GetActive());
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    this->ClearLiveCalls();
  }
}

REGISTER_TYPED_TEST_SUITE_P(SelectorFamilyTest, TheyAreNeverReadFromTheObjectAndSelectAgainWhenSetWhileActive);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SelectorFamilyTest);

// ---- Reopening arguments: held for the opening call, read live, setting one deactivates ------------------

template <class S> class ReopeningArgumentFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(ReopeningArgumentFamilyTest);

// Unlike plain arguments, these accept a new value while active, at the price of closing: the
// component ends up inactive with the new value held for the next opening.
TYPED_TEST_P(ReopeningArgumentFamilyTest, TheyReadTheObjectWhileActiveAndSettingOneDeactivatesFirst) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("reopening argument");
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    EXPECT_TRUE(P.Stored);
    EXPECT_TRUE(Row.Held);
    EXPECT_FALSE(Row.Applied || Row.Writes);
  }
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    // Activation belongs inside the loop, since setting the row's property leaves the component
    // inactive and the next row needs it active again.
    this->Activate();
    this->SetWriting(true);
    const TPropValue Held = P.GetValue(this->Subject());
    this->SetWriting(false);
    (void)P.GetValue(this->Subject());
    // Covers both reads: the one in the writing state must add nothing, the plain one exactly one
    // "get".
    EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("get", Row)});
    this->ClearLiveCalls();
    const TPropValue V = DifferentValue(Held);
    P.SetValue(this->Subject(), V);
    EXPECT_FALSE(this->Subject().GetActive()) << "setting it deactivates the component";
    EXPECT_TRUE(this->LiveCalls().empty()) << "the object is never written";
    // The component is inactive by now, so this read returns the held value, which must be the new
    // one.
    EXPECT_EQ(P.GetValue(this->Subject()), V);
    // Puts the original argument back, so the next row's activation opens with the same arguments
    // as this one did.
    P.SetValue(this->Subject(), Held);
  }
}

REGISTER_TYPED_TEST_SUITE_P(ReopeningArgumentFamilyTest, TheyReadTheObjectWhileActiveAndSettingOneDeactivatesFirst);
// Only components with rows of this kind instantiate it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReopeningArgumentFamilyTest);

// ---- Held, write-only: the held value in every state, written while active, never stored -----------------

template <class S> class HeldWriteOnlyFamilyTest : public S::Fixture {};
TYPED_TEST_SUITE_P(HeldWriteOnlyFamilyTest);

// The held copy is the only source for reads, whether active or not; the object sees nothing but
// the writes made while active.
TYPED_TEST_P(HeldWriteOnlyFamilyTest, TheyNeverReadTheObjectWriteItWhileActiveAndAreNeverStored) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const std::vector<TPropertyRow> Rows = RowsOfKind<C>("held, write-only");
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    P.SetValue(this->Subject(), DifferentValue(Row.Initial));
    EXPECT_EQ(P.GetValue(this->Subject()), DifferentValue(Row.Initial));
    EXPECT_FALSE(P.Stored);
    EXPECT_TRUE(Row.Held && Row.Applied && Row.Writes);
    // Restored before activation, because the active pass below expects to read the initial value
    // first.
    P.SetValue(this->Subject(), Row.Initial);
  }
  this->Activate();
  for (const TPropertyRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Name));
    const TPropInfo& P = PropertyOf<C>(Row);
    EXPECT_EQ(P.GetValue(this->Subject()), Row.Initial);
    EXPECT_TRUE(this->LiveCalls().empty()) << "never read";
    const TPropValue V = this->Changed(Row, Row.Initial);
    P.SetValue(this->Subject(), V);
    EXPECT_EQ(this->LiveCalls(), std::vector<std::string>{CallOf("put", Row)});
    this->ClearLiveCalls();
    // The new value must come from the held copy, as the empty call list after it confirms.
    EXPECT_EQ(P.GetValue(this->Subject()), V);
    EXPECT_TRUE(this->LiveCalls().empty());
  }
}

REGISTER_TYPED_TEST_SUITE_P(HeldWriteOnlyFamilyTest, TheyNeverReadTheObjectWriteItWhileActiveAndAreNeverStored);
// Only components with rows of this kind instantiate it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HeldWriteOnlyFamilyTest);

// ---- The rows as a whole
// -----------------------------------------------------------------------------------

template <class S> class PropertyRowsTest : public S::Fixture {};
TYPED_TEST_SUITE_P(PropertyRowsTest);

// Ties the row table to the class information and closes a gap in the other suites, which pick
// rows by kind and would pass over an unknown kind in silence.
TYPED_TEST_P(PropertyRowsTest, TheClassPublishesItsRowsInOrderAndEveryRowHasASuite) {
  using C = std::remove_reference_t<decltype(this->Subject())>;
  const auto Rows = C::PropertyRows();
  const auto Own = C::ClassInfo().Properties;
  // The class may publish more than its rows, but the rows must come first and in the same order.
  // Asserted, since the loop indexes both lists with one counter.
  ASSERT_GE(Own.size(), Rows.size());
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    SCOPED_TRACE(std::string(Rows[i].Name));
    EXPECT_EQ(Own[i].Name, Rows[i].Name);
    // The property's type kind must equal the variant index of its initial value: a WordBool row
    // needs tkWordBool and a value in that alternative. DifferentValue builds on the same
    // numbering.
    EXPECT_EQ(static_cast<std::size_t>(Own[i].Kind), Rows[i].Initial.index());
    // A new kind has to be added here, and its suite to OC_FAMILY_SUITES as well; otherwise its
    // rows either fail this check or are run by no suite.
    EXPECT_TRUE(Rows[i].Kind == "held" || Rows[i].Kind == "live" || Rows[i].Kind == "write-only" ||
                Rows[i].Kind == "field" || Rows[i].Kind == "unstored" || Rows[i].Kind == "argument" ||
                Rows[i].Kind == "live, stored" || Rows[i].Kind == "parent" || Rows[i].Kind == "entry" ||
                Rows[i].Kind == "selector" || Rows[i].Kind == "reopening argument" ||
                Rows[i].Kind == "held, write-only")
        << "a family of kind " << Rows[i].Kind << " needs a suite of its own";
  }
}

REGISTER_TYPED_TEST_SUITE_P(PropertyRowsTest, TheClassPublishesItsRowsInOrderAndEveryRowHasASuite);

// Every suite over the subjects of Types (a ::testing::Types<...>), where the names of
// components::test are in scope; a component without rows of a
// family runs that family's suite over no rows.
#define OC_FAMILY_SUITES(Prefix, Types)                                                                      \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, HeldFamilyTest, Types);             \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, LiveFamilyTest, Types);             \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, WriteOnlyFamilyTest, Types);        \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, FieldFamilyTest, Types);            \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, UnstoredFamilyTest, Types);         \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, ArgumentFamilyTest, Types);         \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, LiveStoredFamilyTest, Types);       \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, ParentFamilyTest, Types);           \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, EntryFamilyTest, Types);            \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, SelectorFamilyTest, Types);         \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, ReopeningArgumentFamilyTest, Types); \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, HeldWriteOnlyFamilyTest, Types);    \
  INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, PropertyRowsTest, Types)

} // namespace officecomp::components::test
