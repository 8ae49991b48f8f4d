// Design-time registration: the component palette (RegisterComponents), the property editors
// (RegisterPropertyEditor) and the property categories (RegisterPropertiesInCategory), kept in the
// current design registry, and the packages whose Register procedures fill it (LoadPackage calls each
// once). Nothing registers itself: a package's Register makes these calls when the package is loaded.
//
// Which editor a property gets: an entry applies to a published property when the property has the
// entry's type (a component type: the entry's class or a descendant), the component is of the entry's
// component class or a descendant (no class: any component), and the entry's property name equals the
// property's without regard to case (an empty name: every property of the type). Of the entries that
// apply, one that names the property wins over one that does not; then the one for the more derived
// component class; then the one registered last. With none, the type's plain editor (integer, boolean,
// float, string, component, variant, method editors).
#pragma once

#include "officecomp/designer/PropertyEditors.h"
#include "officecomp/framework/TypeInfo.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace officecomp {

// A published property's type as the registry matches it: its kind and, for component references,
// the class.
struct TPropertyType {
  TTypeKind Kind = tkInteger;
  const TClassInfo* Class = nullptr; // component kind only

  friend bool operator==(const TPropertyType&, const TPropertyType&) = default;
};

// The type of C++ type T as properties declare it: TypeOf<TOleEnum>(), TypeOf<std::int32_t>(),
// TypeOf<WideString>(), TypeOf<TExcelComponent*>().
template <class T> TPropertyType TypeOf() {
  constexpr TTypeKind Kind = detail::KindFor<T>();
  if constexpr (Kind == tkComponent)
    return {Kind, &std::remove_pointer_t<T>::ClassInfo()};
  else
    return {Kind, nullptr};
}
// The type of a published property.
TPropertyType TypeOf(const TPropInfo& Prop);
// "Integer", "Cardinal", ..., or the class name of a component type.
std::string TypeName(const TPropertyType& Type);

struct TPalettePage {
  std::string Name;
  std::vector<const TClassInfo*> Classes; // in registration order
};

struct TPropertyEditorEntry {
  TPropertyType PropertyType;
  const TClassInfo* ComponentClass = nullptr; // null: any component
  std::string PropertyName;                   // empty: every property of the type
  const TPropertyEditorClass* EditorClass = nullptr;
  const void* Package = nullptr;
};

struct TPropertyCategoryEntry {
  std::string Category;
  const TClassInfo* ComponentClass = nullptr;
  std::vector<std::string> PropertyNames;
  const void* Package = nullptr;
};

// A design-time package: a name and the Register procedures of its units (one per side).
struct TDesignPackage {
  std::string_view Name;
  std::vector<void (*)()> Units;
};

class TDesignRegistry {
public:
  void RegisterComponents(std::string_view Page, std::initializer_list<const TClassInfo*> Classes);
  void RegisterPropertyEditor(const TPropertyType& PropertyType, const TClassInfo* ComponentClass,
                              std::string_view PropertyName, const TPropertyEditorClass& EditorClass);
  void RegisterPropertiesInCategory(std::string_view Category, const TClassInfo& ComponentClass,
                                    std::initializer_list<std::string_view> PropertyNames);

  // The pages in the order they were first named.
  const std::vector<TPalettePage>& Palette() const noexcept { return FPalette; }
  // The classes of a page (case-insensitive name), empty for an unknown page.
  std::vector<const TClassInfo*> PaletteClasses(std::string_view Page) const;
  const std::vector<TPropertyEditorEntry>& PropertyEditors() const noexcept { return FEditors; }
  const std::vector<TPropertyCategoryEntry>& Categories() const noexcept { return FCategories; }

  // The editor for Prop of a component of class ComponentClass, by the rule above.
  const TPropertyEditorClass& GetEditorClass(const TPropInfo& Prop, const TClassInfo& ComponentClass) const;
  // The registered entry that decides it, null when the type's plain editor applies.
  const TPropertyEditorEntry* FindEditorEntry(const TPropInfo& Prop, const TClassInfo& ComponentClass) const;
  // The categories a property of that class is registered in (the class or an ancestor, the name
  // compared without regard to case), in registration order; empty for the default grouping.
  std::vector<std::string> PropertyCategories(const TClassInfo& ComponentClass, std::string_view PropertyName) const;

  // ---- Packages ----
  // Calls each of the package's Register procedures once (a procedure listed twice runs once); true
  // when it did, false when the package was loaded already. A Register that raises takes back what
  // the package registered so far and passes its exception on.
  bool LoadPackage(const TDesignPackage& Package);
  // Takes back everything the package registered (palette entries, editors, categories).
  void UnloadPackage(const TDesignPackage& Package);
  bool IsPackageLoaded(const TDesignPackage& Package) const noexcept;

private:
  void Unregister(const void* Package);

  struct TPaletteItem {
    const TClassInfo* Class;
    const void* Package;
  };
  struct TPageItems {
    std::string Name;
    std::vector<TPaletteItem> Items;
  };
  void RebuildPalette();

  std::vector<TPageItems> FPages;
  std::vector<TPalettePage> FPalette;
  std::vector<TPropertyEditorEntry> FEditors;
  std::vector<TPropertyCategoryEntry> FCategories;
  std::vector<const void*> FLoaded;
  const void* FLoading = nullptr; // the package whose Register runs
};

// The registry the Register* calls below fill and the designer consults.
TDesignRegistry& DesignRegistry();

// Installs a fresh registry for its lifetime and restores the previous one (tests, a second designer).
class TDesignRegistryScope {
public:
  TDesignRegistryScope();
  ~TDesignRegistryScope();
  TDesignRegistryScope(const TDesignRegistryScope&) = delete;
  TDesignRegistryScope& operator=(const TDesignRegistryScope&) = delete;
  TDesignRegistry& Registry() noexcept { return *FRegistry; }

private:
  std::unique_ptr<TDesignRegistry> FRegistry;
  TDesignRegistry* FPrevious;
};

// The designer's registration calls, on the current registry. RegisterComponents also registers the
// classes with the framework's class registry, so that forms naming them can be read.
void RegisterComponents(std::string_view Page, std::initializer_list<const TClassInfo*> Classes);
// The same for component classes named as types: RegisterComponentsOf<TExcelApplication, ...>("Excel").
template <class... Classes> void RegisterComponentsOf(std::string_view Page) {
  RegisterComponents(Page, {&Classes::ClassInfo()...});
}
void RegisterPropertyEditor(const TPropertyType& PropertyType, const TClassInfo* ComponentClass,
                            std::string_view PropertyName, const TPropertyEditorClass& EditorClass);
void RegisterPropertiesInCategory(std::string_view Category, const TClassInfo& ComponentClass,
                                  std::initializer_list<std::string_view> PropertyNames);
bool LoadPackage(const TDesignPackage& Package);
void UnloadPackage(const TDesignPackage& Package);

// The plain editor of a property type (no registration): TIntegerProperty for Integer, Cardinal and
// Byte; TBoolProperty; TFloatProperty; TStringProperty for both string kinds; TVariantProperty;
// TComponentProperty; TMethodProperty.
const TPropertyEditorClass& DefaultEditorClass(TTypeKind Kind) noexcept;

} // namespace officecomp
