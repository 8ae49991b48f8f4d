// The design registry: the palette, the rule that picks a property's editor, categories and packages.
#include "DesignerTestComponents.h"

#include <stdexcept>

namespace officecomp::designtest {
namespace {

// Makes an editor that behaves like Base and differs in its name. ClassName is spelled from the
// struct's own name, which is what the tests compare, and the inherited constructors let the
// registry's users create it like its base.
#define OC_TEST_EDITOR(Name, Base)                                                                         \
  struct Name : Base {                                                                                     \
    static constexpr std::string_view ClassName = #Name;                                                   \
    using Base::Base;                                                                                      \
  };
// Each one derives from the plain editor of the property type it is registered for below.
OC_TEST_EDITOR(TAnyString, TStringProperty)
OC_TEST_EDITOR(TGadgetString, TStringProperty)
OC_TEST_EDITOR(TSubString, TStringProperty)
OC_TEST_EDITOR(TCaptionEditor, TStringProperty)
OC_TEST_EDITOR(TCaptionAgain, TStringProperty)
OC_TEST_EDITOR(TLinkEditor, TComponentProperty)
OC_TEST_EDITOR(TModeEditor, TIntegerProperty)
#undef OC_TEST_EDITOR

using RegistryTest = DesignerTest;

// Property must exist in Class, since the result of FindProperty is dereferenced unchecked. Class
// is passed on as well because the answer depends on it: Note gives TGadgetString for TGadget but
// TSubString for TSubGadget.
std::string_view PickedFor(const TClassInfo& Class, std::string_view Property) {
  return DesignRegistry().GetEditorClass(*Class.FindProperty(Property), Class).Name;
}

TEST_F(RegistryTest, TheEditorThatAppliesBestIsPicked) {
  // The three unnamed entries go from the most derived class to no class at all. If the order of
  // registration decided between them, TAnyString would win for Note.
  RegisterPropertyEditor(TypeOf<WideString>(), &TSubGadget::ClassInfo(), "", EditorClass<TSubString>());
  RegisterPropertyEditor(TypeOf<WideString>(), &TGadget::ClassInfo(), "", EditorClass<TGadgetString>());
  // A null class stands for components of any class, and an empty name for any property of the
  // type.
  RegisterPropertyEditor(TypeOf<WideString>(), nullptr, "", EditorClass<TAnyString>());
  // Registered for a distant ancestor and in lower case, yet it must beat TSubString for a
  // TSubGadget's Caption, because a name weighs more than a closer class.
  RegisterPropertyEditor(TypeOf<WideString>(), &TComponent::ClassInfo(), "caption", EditorClass<TCaptionEditor>());
  RegisterPropertyEditor(TypeOf<TComponent*>(), &TGadget::ClassInfo(), "", EditorClass<TLinkEditor>());
  RegisterPropertyEditor(TypeOf<TOleEnum>(), &TSubGadget::ClassInfo(), "Mode", EditorClass<TModeEditor>());

  struct Case {
    const TClassInfo& Class;
    std::string_view Property, Editor;
  };
  const Case Cases[] = {
      // a named entry wins over the unnamed ones, even of more derived classes; case-blind name
      {TGadget::ClassInfo(), "Caption", "TCaptionEditor"},
      {TSubGadget::ClassInfo(), "Caption", "TCaptionEditor"},
      // unnamed entries for every property of the type: the most derived class that applies
      {TGadget::ClassInfo(), "Note", "TGadgetString"},
      {TSubGadget::ClassInfo(), "Note", "TSubString"},
      {TGadgetForm::ClassInfo(), "Name", "TStringProperty"}, // a std::string is not a WideString
      // a component type takes the entry of its class or an ancestor's (Link is a TGadget*)
      {TGadget::ClassInfo(), "Link", "TLinkEditor"},
      // an entry for a descendant class does not reach the ancestor's components
      {TGadget::ClassInfo(), "Mode", "TIntegerProperty"},
      {TSubGadget::ClassInfo(), "Mode", "TModeEditor"},
      // the plain editors of the other types: Integer, Byte, Cardinal by the integer editor
      {TGadget::ClassInfo(), "Count", "TIntegerProperty"},
      {TGadget::ClassInfo(), "Level", "TIntegerProperty"},
      {TGadget::ClassInfo(), "Enabled", "TBoolProperty"},
      {TGadget::ClassInfo(), "Shown", "TBoolProperty"},
      {TGadget::ClassInfo(), "Ratio", "TFloatProperty"},
      {TGadget::ClassInfo(), "Title", "TStringProperty"},
      {TGadget::ClassInfo(), "Data", "TVariantProperty"},
      {TGadget::ClassInfo(), "OnPing", "TMethodProperty"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(PickedFor(C.Class, C.Property), C.Editor) << C.Class.Name << "." << C.Property;
}

TEST_F(RegistryTest, OfEqualEntriesTheLastRegisteredWins) {
  RegisterPropertyEditor(TypeOf<WideString>(), &TGadget::ClassInfo(), "Caption", EditorClass<TCaptionEditor>());
  // The names differ in case alone, so with the same type and class the two entries rank equally
  // and the later one decides.
  RegisterPropertyEditor(TypeOf<WideString>(), &TGadget::ClassInfo(), "CAPTION", EditorClass<TCaptionAgain>());
  EXPECT_EQ(PickedFor(TGadget::ClassInfo(), "Caption"), "TCaptionAgain");
  // an entry for another type never applies, whatever its name
  RegisterPropertyEditor(TypeOf<std::int32_t>(), nullptr, "Mode", EditorClass<TModeEditor>());
  // Here the name matches but the type does not: Mode is a TOleEnum. For Count below it is the
  // reverse, the type matches and the name does not.
  EXPECT_EQ(PickedFor(TGadget::ClassInfo(), "Mode"), "TIntegerProperty");
  EXPECT_EQ(PickedFor(TGadget::ClassInfo(), "Count"), "TIntegerProperty");
}

TEST_F(RegistryTest, PalettePagesKeepTheirOrderAndRegisterTheClasses) {
  RegisterComponents("Gadgets", {&TSubGadget::ClassInfo(), &TGadget::ClassInfo()});
  RegisterComponents("Forms", {&TGadgetForm::ClassInfo()});
  // Page names are compared without case, so this adds to the first page, which keeps its first
  // spelling, and no third page appears.
  RegisterComponents("gadgets", {&TGadgetForm::ClassInfo()});
  const auto& Palette = DesignRegistry().Palette();
  // An ASSERT, because the next lines index the vector.
  ASSERT_EQ(Palette.size(), 2u);
  EXPECT_EQ(Palette[0].Name, "Gadgets");
  EXPECT_EQ(Palette[1].Name, "Forms");
  // Classes come in the order they were registered, not sorted, and TGadgetForm may stand on two
  // pages at once.
  EXPECT_EQ(DesignRegistry().PaletteClasses("GADGETS"),
            (std::vector<const TClassInfo*>{&TSubGadget::ClassInfo(), &TGadget::ClassInfo(), &TGadgetForm::ClassInfo()}));
  EXPECT_TRUE(DesignRegistry().PaletteClasses("Nothing").empty());
  EXPECT_EQ(GetClass("TSubGadget"), &TSubGadget::ClassInfo()); // forms naming it can be read
}

TEST_F(RegistryTest, CategoriesApplyToTheClassAndItsDescendantsByNameInAnyCase) {
  RegisterPropertiesInCategory("Visual", TGadget::ClassInfo(), {"Caption", "ratio"});
  RegisterPropertiesInCategory("Sub only", TSubGadget::ClassInfo(), {"Ratio"});
  // Visual now reaches a TSubGadget's Ratio twice, through TGadget and directly, but must be
  // listed once, ahead of "Sub only" because it was registered first.
  RegisterPropertiesInCategory("Visual", TSubGadget::ClassInfo(), {"RATIO"});
  EXPECT_EQ(DesignRegistry().PropertyCategories(TGadget::ClassInfo(), "Ratio"), (std::vector<std::string>{"Visual"}));
  EXPECT_EQ(DesignRegistry().PropertyCategories(TSubGadget::ClassInfo(), "Ratio"),
            (std::vector<std::string>{"Visual", "Sub only"}));
  EXPECT_EQ(DesignRegistry().PropertyCategories(TSubGadget::ClassInfo(), "caption"),
            (std::vector<std::string>{"Visual"}));
  EXPECT_TRUE(DesignRegistry().PropertyCategories(TGadget::ClassInfo(), "Count").empty());
  // TGadgetForm does not descend from TGadget, so a property name alone is not enough to match.
  EXPECT_TRUE(DesignRegistry().PropertyCategories(TGadgetForm::ClassInfo(), "Caption").empty());
}

// Counts the runs of the two units below. It is a global because a package holds plain function
// pointers, which cannot carry captured state; a test that reads it resets it first.
int Calls = 0;
// Makes one registration of each kind, palette, editor and category, so that unloading has all
// three to take back.
void RegisterGadgets() {
  ++Calls;
  RegisterComponents("Gadgets", {&TGadget::ClassInfo()});
  RegisterPropertyEditor(TypeOf<WideString>(), &TGadget::ClassInfo(), "", EditorClass<TGadgetString>());
  RegisterPropertiesInCategory("Visual", TGadget::ClassInfo(), {"Caption"});
}
void RegisterMore() {
  ++Calls;
  RegisterComponents("Gadgets", {&TSubGadget::ClassInfo()});
}
// Registers before it throws, so that there is something to roll back.
void RegisterAndFail() {
  RegisterComponents("Broken", {&TGadgetForm::ClassInfo()});
  throw std::runtime_error("cannot register");
}

TEST_F(RegistryTest, APackageRegistersEachUnitOnceAndUnloadingTakesItBack) {
  Calls = 0;
  // RegisterGadgets is listed twice but runs once, so Calls becomes 2 and not 3. The second
  // LoadPackage returns false and runs nothing.
  const TDesignPackage Package{"gadgets", {&RegisterGadgets, &RegisterMore, &RegisterGadgets}};
  EXPECT_TRUE(LoadPackage(Package));
  EXPECT_FALSE(LoadPackage(Package));
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(DesignRegistry().PaletteClasses("Gadgets").size(), 2u);
  EXPECT_EQ(PickedFor(TGadget::ClassInfo(), "Note"), "TGadgetString");

  RegisterComponents("Gadgets", {&TGadgetForm::ClassInfo()}); // outside any package: stays
  UnloadPackage(Package);
  EXPECT_FALSE(DesignRegistry().IsPackageLoaded(Package));
  // The page was created by the package, yet it survives because it still holds a class registered
  // outside.
  EXPECT_EQ(DesignRegistry().PaletteClasses("Gadgets"), (std::vector<const TClassInfo*>{&TGadgetForm::ClassInfo()}));
  EXPECT_EQ(PickedFor(TGadget::ClassInfo(), "Note"), "TStringProperty");
  EXPECT_TRUE(DesignRegistry().Categories().empty());
  EXPECT_TRUE(LoadPackage(Package)); // and loads again
  // Two more runs on top of the first two: unloading also forgets which units have run, or the
  // second load would register nothing.
  EXPECT_EQ(Calls, 4);
}

TEST_F(RegistryTest, ARegisterThatRaisesLeavesNothingOfItsPackage) {
  const TDesignPackage Package{"broken", {&RegisterAndFail}};
  // The unit's own exception reaches the caller unchanged, after the "Broken" page it had added is
  // gone.
  EXPECT_THROW(LoadPackage(Package), std::runtime_error);
  EXPECT_FALSE(DesignRegistry().IsPackageLoaded(Package));
  EXPECT_TRUE(DesignRegistry().Palette().empty());
}

TEST_F(RegistryTest, AScopeKeepsItsRegistrationsToItself) {
  RegisterPropertyEditor(TypeOf<WideString>(), nullptr, "", EditorClass<TAnyString>());
  {
    // While Inner lives, lookups go to a registry that starts without the outer entries, so the
    // plain editor is found. Leaving the block brings TAnyString back without registering it
    // again.
    TDesignRegistryScope Inner;
    EXPECT_EQ(PickedFor(TGadget::ClassInfo(), "Note"), "TStringProperty");
  }
  EXPECT_EQ(PickedFor(TGadget::ClassInfo(), "Note"), "TAnyString");
}

} // namespace
} // namespace officecomp::designtest
