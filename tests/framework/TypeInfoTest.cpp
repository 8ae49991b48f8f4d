// Published-property metadata: order and inheritance, defaults and stored flags, typed access through
// TPropValue, and the class registry.
#include "FrameworkFixture.h"

namespace officecomp::test {
namespace {

using TypeInfoTest = FrameworkTest;

// Looks properties up in the metadata of the test classes and compares names, kinds, defaults and
// stored flags with written-out expectations. Values then travel through TPropInfo into real
// components and back, both accepted and refused ones. The last test works on the class registry,
// which is shared by the whole program, so what it adds for its own use it also takes out again.
std::vector<std::string> Names(const std::vector<const TPropInfo*>& props) {
  std::vector<std::string> names;
  for (const TPropInfo* p : props)
    names.emplace_back(p->Name);
  return names;
}

TEST_F(TypeInfoTest, DescendantsInheritPropertiesInDeclarationOrder) {
  EXPECT_EQ(Names(TComponent::ClassInfo().AllProperties()), (std::vector<std::string>{"Name", "Tag"}));
  // Inherited properties come first, from the oldest ancestor down: two from TComponent, then
  // Level, then the class's own.
  EXPECT_EQ(
      Names(TAllKinds::ClassInfo().AllProperties()),
      (std::vector<std::string>{"Name", "Tag", "Level", "Int", "Enum", "Small", "Flag", "WordFlag", "Ratio",
                                "Text", "Wide", "Value", "Peer", "OnEvent", "Secret", "Mode"}));
  const TClassInfo& all = TAllKinds::ClassInfo();
  // The pointers are equal, so a descendant hands out its ancestor's own entry and not a copy; the
  // lower-case "tag" also shows that case is ignored.
  EXPECT_EQ(all.FindProperty("tag"), TComponent::ClassInfo().FindProperty("Tag"));
  EXPECT_EQ(all.FindProperty("Nope"), nullptr);
  EXPECT_TRUE(all.InheritsFrom(TComponent::ClassInfo()));
  EXPECT_FALSE(TTestComponent::ClassInfo().InheritsFrom(all));
  TAllKinds c(nullptr);
  EXPECT_EQ(&c.GetClassInfo(), &all);
  EXPECT_EQ(c.ClassName(), "TAllKinds");
}

TEST_F(TypeInfoTest, KindsDefaultsAndStoredFlagsComeFromTheRows) {
  struct Row {
    const char* Name;
    TTypeKind Kind;
    // No value means that the property has no default at all, as for Ratio; Text differs, since
    // its default is an empty string.
    std::optional<TPropValue> Default;
  };
  // The kind also serves as the index of the alternative in TPropValue, which is how the WordFlag
  // row picks its type explicitly.
  const Row rows[] = {
      {"Tag", tkInteger, TPropValue(std::int32_t{0})},
      {"Int", tkInteger, TPropValue(std::int32_t{0})},
      {"Enum", tkCardinal, TPropValue(std::uint32_t{4294963191u})}, // -4105 held as TOleEnum
      {"Small", tkByte, TPropValue(std::uint8_t{0})},
      {"Flag", tkBoolean, TPropValue(false)},
      {"WordFlag", tkWordBool, TPropValue(std::in_place_index<tkWordBool>, WordTrue)},
      {"Ratio", tkDouble, std::nullopt},
      {"Text", tkString, TPropValue(std::string())},
      {"Wide", tkWideString, std::nullopt},
      {"Value", tkVariant, TPropValue(OleVariant())},
      {"Peer", tkComponent, TPropValue(static_cast<TComponent*>(nullptr))},
      {"OnEvent", tkMethod, TPropValue(TMethod{})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TPropInfo* p = TAllKinds::ClassInfo().FindProperty(r.Name);
    // Must be fatal, because the next lines dereference the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind, r.Kind);
    EXPECT_EQ(p->Default, r.Default);
  }
  // RefClass holds the address of the ClassInfo function, not of the metadata object, so the
  // comparison calls nothing.
  EXPECT_EQ(TAllKinds::ClassInfo().FindProperty("Peer")->RefClass, &TAllKinds::ClassInfo);

  TAllKinds c(nullptr);
  const TClassInfo& info = TAllKinds::ClassInfo();
  EXPECT_FALSE(info.FindProperty("Name")->IsStored(c));
  EXPECT_FALSE(info.FindProperty("Secret")->IsStored(c));
  EXPECT_FALSE(info.FindProperty("Mode")->IsStored(c));
  // The stored predicate is asked about this instance: the mode was 0 above and is 2 now, and only
  // a mode above 0 counts as stored.
  c.SetMode(2);
  EXPECT_TRUE(info.FindProperty("Mode")->IsStored(c));
}

TEST_F(TypeInfoTest, ValuesGoThroughTheGetterAndSetter) {
  TAllKinds c(nullptr);
  TAllKinds peer(nullptr);
  TTestForm form(nullptr);
  const TClassInfo& info = TAllKinds::ClassInfo();
  // Every value here differs from the default of its row, which the IsDefault check in the loop
  // relies on. WordFlag is therefore set to false, as its default is true.
  const std::pair<const char*, TPropValue> values[] = {
      {"Tag", std::int32_t{-7}},
      {"Int", std::int32_t{123456}},
      {"Enum", std::uint32_t{0xFFFFEFD1u}}, // -4143
      {"Small", std::uint8_t{200}},
      {"Flag", true},
      {"WordFlag", TPropValue(std::in_place_index<tkWordBool>, WordFalse)},
      {"Ratio", 2.5},
      {"Text", std::string("h\xC3\xA9llo")},
      {"Wide", WideString(u"w\u00FCrde")},
      {"Value", OleVariant(std::int32_t{12})},
      {"Peer", static_cast<TComponent*>(&peer)},
      {"OnEvent", form.MethodAddress("ItemChanged")},
  };
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    const TPropInfo* p = info.FindProperty(name);
    p->SetValue(c, value);
    EXPECT_EQ(p->GetValue(c), value);
    EXPECT_FALSE(p->IsDefault(p->GetValue(c)));
  }
  HRESULT hr = S_OK;
  // Calls the stored handler, which is bound to the form, so the 9 arrives in form.LastValue.
  c.GetOnEvent()(9, hr);
  EXPECT_EQ(form.LastValue, 9);
}

TEST_F(TypeInfoTest, WrongValuesAreRefusedAndLeaveThePropertyUnchanged) {
  TAllKinds c(nullptr);
  TTestComponent notAPeer(nullptr);
  const TClassInfo& info = TAllKinds::ClassInfo();
  // Expects an EPropertyError with exactly this message, then reads the property again to prove
  // that the failed call changed nothing. ADD_FAILURE lets that second check run even when the
  // value was accepted.
  auto expectRefused = [&](const char* name, const TPropValue& v, const std::string& message) {
    SCOPED_TRACE(name);
    const TPropInfo* p = info.FindProperty(name);
    TPropValue before = p->GetValue(c);
    try {
      p->SetValue(c, v);
      ADD_FAILURE() << "accepted";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(p->GetValue(c), before);
  };
  // No conversion takes place: the text "12" is not parsed, and below a signed 1 is refused for an
  // unsigned property although it would fit.
  expectRefused("Int", std::string("12"), "Invalid property value for Int: String given, Integer expected");
  expectRefused("Enum", std::int32_t{1}, "Invalid property value for Enum: Integer given, Cardinal expected");
  // The kind is right here, but the object is of the parent class TTestComponent, so the check has
  // to look at the class as well.
  expectRefused("Peer", static_cast<TComponent*>(&notAPeer),
                "Invalid property value for Peer: the component is not a TAllKinds");
  THandler wrongType;
  TMethodRef<void(double)> otherSignature = [](double) {};
  expectRefused("OnEvent", otherSignature.GetMethod(), "Incompatible handler type");

  // Built from a getter alone, so writing throws while reading still works.
  static const TPropInfo readOnly = Prop<&TAllKinds::GetInt>("ReadOnlyInt");
  EXPECT_THROW(readOnly.SetValue(c, std::int32_t{1}), EPropertyError);
  EXPECT_EQ(std::get<tkInteger>(readOnly.GetValue(c)), 0);
}

TEST_F(TypeInfoTest, ClassRegistryFindsByNameIgnoringCase) {
  // The test class has to be registered before this body starts, as nothing here does it.
  EXPECT_EQ(&FindClass("tallkinds"), &TAllKinds::ClassInfo());
  EXPECT_EQ(GetClass("TNothing"), nullptr);
  try {
    FindClass("TNothing");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TNothing not found");
  }
  RegisterClass(TAllKinds::ClassInfo()); // again: nothing happens
  // Same name but another metadata object: registering it throws, and the first registration stays
  // in force.
  static const TClassInfo impostor{"TAllKinds", &TComponent::ClassInfo(), nullptr, {}};
  EXPECT_THROW(RegisterClass(impostor), EFilerError);
  EXPECT_EQ(&FindClass("TAllKinds"), &TAllKinds::ClassInfo());

  // Static because the registry hands back the address of this very object.
  static const TClassInfo temporary{"TTemporary", &TComponent::ClassInfo(), nullptr, {}};
  RegisterClass(temporary);
  EXPECT_EQ(GetClass("TTemporary"), &temporary);
  UnRegisterClass(temporary);
  EXPECT_EQ(GetClass("TTemporary"), nullptr);

  // Created without an owner, so the test has to delete it.
  TComponent* made = FindClass("TTestComponent").Create(nullptr);
  EXPECT_EQ(made->ClassName(), "TTestComponent");
  delete made;
}

} // namespace
} // namespace officecomp::test
