// The Word side's registration through the design registry: the palette page, the editor picked for
// every published property of the three Word components, and the categories.
#include "officecomp/design/word/WordEditors.h"
#include "officecomp/design/word/WordRegister.h"
#include "officecomp/designer/Registry.h"
#include "officecomp/word/WordApplication.h"
#include "officecomp/word/WordDocument.h"
#include "officecomp/word/WordRange.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace officecomp::word::design::test {
namespace {

// Runs the Word registration into a registry of its own for each test, then compares what the
// registry holds with tables written out here. The registry is read in two ways: as raw lists,
// where palette, editor entries and categories must match row by row, and through lookups for
// single properties. EditorTable serves both, since the order test walks it directly and
// ExpectedEditor searches it to predict what a lookup should return. Classes and editor classes
// are compared by address, so a match means the very same object.
class WordRegistrationTest : public ::testing::Test {
protected:
  // Register() is handed no registry, yet the tests read its entries from this scope, so the scope
  // has to exist before SetUp runs. As a member it does, and it lasts until the test's fixture is
  // destroyed.
  TDesignRegistryScope Scope;
  void SetUp() override { Register(); }
  TDesignRegistry& Registry() { return Scope.Registry(); }
};

// The vectors are compared as a whole, so a missing class, an extra one or two in a different
// order all fail.
TEST_F(WordRegistrationTest, ThePalettePageListsApplicationDocumentRange) {
  const std::vector<const TClassInfo*> Expected = {&TWordApplication::ClassInfo(),
                                                   &TWordDocument::ClassInfo(), &TWordRange::ClassInfo()};
  EXPECT_EQ(Registry().PaletteClasses("Word"), Expected);
  // Fatal on a mismatch, because the next line reads element 0.
  ASSERT_EQ(Registry().Palette().size(), 1u) << "the Word side fills one page";
  EXPECT_EQ(Registry().Palette()[0].Name, "Word");
}

// The editor table, in registration order: property type, class, property ("" for every property of
// the type), editor.
struct EditorRow {
  TPropertyType Type;
  const TClassInfo* Class;
  std::string Property;
  const TPropertyEditorClass* Editor;
};

// The table has 25 rows: 6 for the document, 14 for the range, then 5 that name no property. A new
// registration needs its row at the same position here, or every later row is compared with the
// wrong entry.
std::vector<EditorRow> EditorTable() {
  const TPropertyType Enum = TypeOf<TOleEnum>();
  // Both Parent rows use a pointer to the base class as the property type, not a pointer to the
  // document or the range.
  const TPropertyType Parent = TypeOf<TWordComponent*>();
  const TClassInfo* Doc = &TWordDocument::ClassInfo();
  const TClassInfo* Rng = &TWordRange::ClassInfo();
  // The five rows without a property name are entered once on the base class. The lookup tests
  // expect them to reach properties of the application, the document and the range.
  const TClassInfo* Any = &TWordComponent::ClassInfo();
  return {
      {Parent, Doc, "Parent", &EditorClass<TParentProperty>()},
      {TypeOf<WideString>(), Doc, "DocumentName", &EditorClass<TDocumentNameProperty>()},
      {Enum, Doc, "DocumentType", &EditorClass<TWdDocumentTypeProperty>()},
      {Enum, Doc, "FarEastLineBreakLanguage", &EditorClass<TWdFarEastLineBreakLanguageIDProperty>()},
      {Enum, Doc, "Kind", &EditorClass<TWdDocumentKindProperty>()},
      {Enum, Doc, "ProtectionType", &EditorClass<TWdProtectionTypeProperty>()},
      {Parent, Rng, "Parent", &EditorClass<TParentProperty>()},
      {Enum, Rng, "CharacterWidth", &EditorClass<TWdCharacterWidthProperty>()},
      {Enum, Rng, "EmphasisMark", &EditorClass<TWdEmphasisMarkProperty>()},
      {Enum, Rng, "HighlightColorIndex", &EditorClass<TWdColorIndexProperty>()},
      {Enum, Rng, "HorizontalInVertical", &EditorClass<TWdHorizontalInVerticalTypeProperty>()},
      {Enum, Rng, "Kana", &EditorClass<TWdKanaProperty>()},
      {Enum, Rng, "LanguageID", &EditorClass<TWdLanguageIDProperty>()},
      {Enum, Rng, "LanguageIDFarEast", &EditorClass<TWdLanguageIDProperty>()},
      {Enum, Rng, "LanguageIDOther", &EditorClass<TWdLanguageIDProperty>()},
      {Enum, Rng, "Orientation", &EditorClass<TWdTextOrientationProperty>()},
      {Enum, Rng, "RangeCase", &EditorClass<TWdCharacterCaseProperty>()},
      {Enum, Rng, "StoryType", &EditorClass<TWdStoryTypeProperty>()},
      {Enum, Rng, "TwoLinesInOne", &EditorClass<TWdTwoLinesInOneTypeProperty>()},
      {Enum, Rng, "Underline", &EditorClass<TWdUnderlineProperty>()},
      {TypeOf<WideString>(), Any, "", &EditorClass<TCheckedStringProperty>()},
      {TypeOf<std::int32_t>(), Any, "", &EditorClass<TCheckedIntegerProperty>()},
      {TypeOf<std::uint8_t>(), Any, "", &EditorClass<TCheckedIntegerProperty>()},
      {TypeOf<WordBool>(), Any, "", &EditorClass<TCheckedBoolProperty>()},
      {TypeOf<double>(), Any, "", &EditorClass<TCheckedFloatProperty>()},
  };
}

TEST_F(WordRegistrationTest, TheEditorsAreRegisteredInTheirOrder) {
  const std::vector<EditorRow> Table = EditorTable();
  const auto& Entries = Registry().PropertyEditors();
  // Stops here on a different count, since the loop indexes both lists with the same i.
  ASSERT_EQ(Entries.size(), Table.size());
  for (std::size_t i = 0; i < Table.size(); ++i) {
    // Counted from 1, so "row 1" is the document's Parent and "row 21" the first row without a
    // property name.
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(Entries[i].PropertyType, Table[i].Type);
    EXPECT_EQ(Entries[i].ComponentClass, Table[i].Class);
    EXPECT_EQ(Entries[i].PropertyName, Table[i].Property);
    EXPECT_EQ(Entries[i].EditorClass, Table[i].Editor);
  }
}

// The editor every published property of a class gets: a row naming the property, else the checked
// editor of its type, else the designer's plain editor of its kind (About, Active, QuitOnClose, the
// events; a TOleEnum no row names).
const TPropertyEditorClass& ExpectedEditor(const TClassInfo& Class, const TPropInfo& Prop) {
  // Named rows come first, so DocumentName returns its dialog editor here and never reaches the
  // tkWideString case below. The name must match in exact case, and the row's property type is not
  // compared. The returned reference is to the editor class behind Row.Editor, not to the row,
  // because the table is a temporary that ends with the loop.
  for (const EditorRow& Row : EditorTable())
    if (!Row.Property.empty() && Class.InheritsFrom(*Row.Class) && Row.Property == Prop.Name)
      return *Row.Editor;
  // These cases restate the five unnamed rows of the table by kind instead of type, so the two
  // must change together. Integer and byte share one editor, as they do in the table.
  switch (Prop.Kind) {
  case tkWideString: return EditorClass<TCheckedStringProperty>();
  case tkInteger:
  case tkByte: return EditorClass<TCheckedIntegerProperty>();
  case tkWordBool: return EditorClass<TCheckedBoolProperty>();
  case tkDouble: return EditorClass<TCheckedFloatProperty>();
  default: return DefaultEditorClass(Prop.Kind);
  }
}

// The lookup is given the component class itself, also for a property that it inherits, because
// the entries are registered per class.
TEST_F(WordRegistrationTest, EveryPublishedPropertyGetsTheEditorOfItsRow) {
  for (const TClassInfo* Class :
       {&TWordApplication::ClassInfo(), &TWordDocument::ClassInfo(), &TWordRange::ClassInfo()}) {
    for (const TPropInfo* Prop : Class->AllProperties()) {
      SCOPED_TRACE(std::string(Class->Name) + "." + std::string(Prop->Name));
      EXPECT_EQ(&Registry().GetEditorClass(*Prop, *Class), &ExpectedEditor(*Class, *Prop));
    }
  }
}

// The expected editors are spelled out here and do not pass through ExpectedEditor, so a mistake
// in that prediction cannot hide a wrong lookup for these properties.
TEST_F(WordRegistrationTest, TellingPropertiesGetTheirEditors) {
  struct Case {
    // Class and Editor are references, so the final comparison takes the address of the registered
    // object and not of a copy in the row.
    const TClassInfo& Class;
    std::string_view Property;
    const TPropertyEditorClass& Editor;
  };
  const Case Cases[] = {
      // DocumentName keeps its dialog although a WideString of a Word component.
      {TWordDocument::ClassInfo(), "DocumentName", EditorClass<TDocumentNameProperty>()},
      {TWordDocument::ClassInfo(), "Password", EditorClass<TCheckedStringProperty>()},
      {TWordDocument::ClassInfo(), "ShowSpellingErrors", EditorClass<TCheckedBoolProperty>()},
      {TWordDocument::ClassInfo(), "SaveFormat", EditorClass<TCheckedIntegerProperty>()},
      {TWordRange::ClassInfo(), "Text", EditorClass<TCheckedStringProperty>()},
      {TWordRange::ClassInfo(), "Bold", EditorClass<TCheckedIntegerProperty>()},
      {TWordRange::ClassInfo(), "languageidfareast", EditorClass<TWdLanguageIDProperty>()},
      {TWordApplication::ClassInfo(), "Caption", EditorClass<TCheckedStringProperty>()},
      {TWordApplication::ClassInfo(), "ApplicationHeight", EditorClass<TCheckedIntegerProperty>()},
      {TWordApplication::ClassInfo(), "Visible", EditorClass<TCheckedBoolProperty>()},
      // Not of the registered types: the designer's plain editors.
      {TWordApplication::ClassInfo(), "QuitOnClose", DefaultEditorClass(tkBoolean)},
      {TWordApplication::ClassInfo(), "Active", DefaultEditorClass(tkBoolean)},
      {TWordApplication::ClassInfo(), "About", DefaultEditorClass(tkString)},
      {TWordApplication::ClassInfo(), "DocumentOpen", DefaultEditorClass(tkMethod)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Property));
    // The search ignores case: "languageidfareast" has to find the property that the table calls
    // LanguageIDFarEast. The registry is then asked with the property found, not with the text of
    // the case.
    const TPropInfo* Prop = C.Class.FindProperty(C.Property);
    // Fatal, because the next line dereferences Prop.
    ASSERT_NE(Prop, nullptr);
    EXPECT_EQ(&Registry().GetEditorClass(*Prop, C.Class), &C.Editor);
  }
  // The three language properties share one editor class.
  const TClassInfo& Range = TWordRange::ClassInfo();
  // LanguageID's editor is looked up once and serves as the reference for the other two, so this
  // part checks that they are the same without naming the class.
  const auto* Language = &Registry().GetEditorClass(*Range.FindProperty("LanguageID"), Range);
  EXPECT_EQ(&Registry().GetEditorClass(*Range.FindProperty("LanguageIDFarEast"), Range), Language);
  EXPECT_EQ(&Registry().GetEditorClass(*Range.FindProperty("LanguageIDOther"), Range), Language);
}

// There are nine entries, three categories for each of the three classes. The same category name
// therefore comes back once per class, and an entry is told apart by category and class together.
TEST_F(WordRegistrationTest, CategoriesAreRegisteredInTheirOrder) {
  struct Row {
    std::string Category;
    const TClassInfo* Class;
    // Count, First and Last fix the length and both ends of a name list. The names between them
    // are covered by the closing loop, which looks each one up in its class.
    std::size_t Count;
    std::string First, Last;
  };
  const Row Rows[] = {
      {"Action", &TWordApplication::ClassInfo(), 2, "Active", "Visible"},
      {"Readonly", &TWordApplication::ClassInfo(), 16, "Build", "Version"},
      {"Visual", &TWordApplication::ClassInfo(), 13, "ApplicationHeight", "StatusBar"},
      {"Action", &TWordDocument::ClassInfo(), 3, "Active", "DocumentName"},
      {"Readonly", &TWordDocument::ClassInfo(), 18, "ActiveTheme", "VBASigned"},
      {"Visual", &TWordDocument::ClassInfo(), 3, "ShowGrammaticalErrors", "ShowSpellingerrors"},
      {"Action", &TWordRange::ClassInfo(), 5, "Active", "Text"},
      {"Readonly", &TWordRange::ClassInfo(), 6, "BookmarkID", "StoryLength"},
      {"Visual", &TWordRange::ClassInfo(), 14, "Bold", "Underline"},
  };
  const auto& Entries = Registry().Categories();
  // Has to hold before the loop, which uses the index of Rows to read Entries.
  ASSERT_EQ(Entries.size(), std::size(Rows));
  for (std::size_t i = 0; i < std::size(Rows); ++i) {
    SCOPED_TRACE(Rows[i].Category + " of " + std::string(Rows[i].Class->Name));
    EXPECT_EQ(Entries[i].Category, Rows[i].Category);
    EXPECT_EQ(Entries[i].ComponentClass, Rows[i].Class);
    // The smallest Count is 2, so passing this also guarantees that front() and back() have an
    // element to return.
    ASSERT_EQ(Entries[i].PropertyNames.size(), Rows[i].Count);
    EXPECT_EQ(Entries[i].PropertyNames.front(), Rows[i].First);
    EXPECT_EQ(Entries[i].PropertyNames.back(), Rows[i].Last);
  }
  // Every name of a category row is a published property of its class (the entry written
  // "ShowSpellingerrors" through the case-blind match).
  for (const auto& Entry : Entries)
    for (const std::string& Name : Entry.PropertyNames)
      EXPECT_NE(Entry.ComponentClass->FindProperty(Name), nullptr) << Entry.Category << ": " << Name;
}

// Looks from the property towards its categories, the opposite direction to the entry list. The
// document's Visual entry ends in "ShowSpellingerrors", while the first case asks for
// "ShowSpellingErrors".
TEST_F(WordRegistrationTest, PropertiesAreShownUnderTheirCategories) {
  struct Case {
    const TClassInfo& Class;
    std::string_view Property;
    // Holds the complete expected answer: a property found under a second category would fail, and
    // an empty list means that no category names it.
    std::vector<std::string> Categories;
  };
  const Case Cases[] = {
      {TWordDocument::ClassInfo(), "ShowSpellingErrors", {"Visual"}},
      {TWordDocument::ClassInfo(), "ReadOnly", {"Readonly"}},
      {TWordDocument::ClassInfo(), "Password", {"Readonly"}},
      {TWordDocument::ClassInfo(), "WritePassword", {"Readonly"}},
      {TWordDocument::ClassInfo(), "Parent", {"Action"}},
      {TWordApplication::ClassInfo(), "Visible", {"Action"}},
      {TWordApplication::ClassInfo(), "StatusBar", {"Visual"}},
      {TWordRange::ClassInfo(), "Kana", {"Readonly"}},
      {TWordRange::ClassInfo(), "RangeStart", {"Action"}},
      // In no row: the designer's default grouping.
      {TWordApplication::ClassInfo(), "Caption", {}},
      {TWordDocument::ClassInfo(), "Saved", {}},
      {TWordRange::ClassInfo(), "LanguageID", {}},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(Registry().PropertyCategories(C.Class, C.Property), C.Categories) << C.Property;
}

} // namespace
} // namespace officecomp::word::design::test
