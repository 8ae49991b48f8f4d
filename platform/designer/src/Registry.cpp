// The design registry: palette pages, property-editor entries and categories, the rule that picks an
// editor, and the packages that fill it.
#include "officecomp/designer/Registry.h"

#include "officecomp/base/SysUtils.h"

#include <algorithm>
#include <string>
#include <utility>

namespace officecomp {

TPropertyType TypeOf(const TPropInfo& Prop) {
  return {Prop.Kind, Prop.Kind == tkComponent && Prop.RefClass ? &Prop.RefClass() : nullptr};
}

std::string TypeName(const TPropertyType& Type) {
  if (Type.Kind == tkComponent && Type.Class) return std::string(Type.Class->Name);
  return std::string(TypeKindName(Type.Kind));
}

namespace {

// The property's type is the entry's: the same kind and, for components, the entry's class or a
// descendant.
bool TypeMatches(const TPropertyType& Entry, const TPropertyType& Prop) {
  if (Entry.Kind != Prop.Kind) return false;
  if (Entry.Kind != tkComponent || !Entry.Class) return true;
  return Prop.Class && Prop.Class->InheritsFrom(*Entry.Class);
}

// True when entry A is a better match than entry B (both apply); ties go to the later one, which the
// caller sees last.
bool Better(const TPropertyEditorEntry& A, const TPropertyEditorEntry& B) {
  if (A.PropertyName.empty() != B.PropertyName.empty()) return !A.PropertyName.empty();
  if (A.ComponentClass != B.ComponentClass) {
    if (!B.ComponentClass) return true;
    if (!A.ComponentClass) return false;
    if (A.ComponentClass->InheritsFrom(*B.ComponentClass)) return true;
    if (B.ComponentClass->InheritsFrom(*A.ComponentClass)) return false;
  }
  if (A.PropertyType.Class != B.PropertyType.Class && A.PropertyType.Class && B.PropertyType.Class)
    return A.PropertyType.Class->InheritsFrom(*B.PropertyType.Class);
  return true;
}

TDesignRegistry*& CurrentRegistry() {
  static TDesignRegistry Global;
  static TDesignRegistry* Current = &Global;
  return Current;
}

} // namespace

// ---- Registration ----------------------------------------------------------------------------------

void TDesignRegistry::RegisterComponents(std::string_view Page, std::initializer_list<const TClassInfo*> Classes) {
  auto It = std::find_if(FPages.begin(), FPages.end(), [&](const TPageItems& P) { return SameText(P.Name, Page); });
  if (It == FPages.end()) It = FPages.insert(FPages.end(), TPageItems{std::string(Page), {}});
  for (const TClassInfo* C : Classes) {
    if (!C) continue;
    RegisterClass(*C);
    It->Items.push_back(TPaletteItem{C, FLoading});
  }
  RebuildPalette();
}

void TDesignRegistry::RegisterPropertyEditor(const TPropertyType& PropertyType, const TClassInfo* ComponentClass,
                                             std::string_view PropertyName, const TPropertyEditorClass& EditorClass) {
  FEditors.push_back(
      TPropertyEditorEntry{PropertyType, ComponentClass, std::string(PropertyName), &EditorClass, FLoading});
}

void TDesignRegistry::RegisterPropertiesInCategory(std::string_view Category, const TClassInfo& ComponentClass,
                                                   std::initializer_list<std::string_view> PropertyNames) {
  TPropertyCategoryEntry E{std::string(Category), &ComponentClass, {}, FLoading};
  for (std::string_view Name : PropertyNames)
    E.PropertyNames.emplace_back(Name);
  FCategories.push_back(std::move(E));
}

void TDesignRegistry::RebuildPalette() {
  FPalette.clear();
  for (const TPageItems& P : FPages) {
    if (P.Items.empty()) continue;
    TPalettePage Page{P.Name, {}};
    for (const TPaletteItem& I : P.Items)
      Page.Classes.push_back(I.Class);
    FPalette.push_back(std::move(Page));
  }
}

std::vector<const TClassInfo*> TDesignRegistry::PaletteClasses(std::string_view Page) const {
  for (const TPalettePage& P : FPalette)
    if (SameText(P.Name, Page)) return P.Classes;
  return {};
}

// ---- Look-ups ----------------------------------------------------------------------------------------

const TPropertyEditorEntry* TDesignRegistry::FindEditorEntry(const TPropInfo& Prop,
                                                             const TClassInfo& ComponentClass) const {
  const TPropertyType Type = TypeOf(Prop);
  const TPropertyEditorEntry* Best = nullptr;
  for (const TPropertyEditorEntry& E : FEditors) {
    if (!TypeMatches(E.PropertyType, Type)) continue;
    if (E.ComponentClass && !ComponentClass.InheritsFrom(*E.ComponentClass)) continue;
    if (!E.PropertyName.empty() && !SameText(E.PropertyName, Prop.Name)) continue;
    if (!Best || Better(E, *Best)) Best = &E;
  }
  return Best;
}

const TPropertyEditorClass& TDesignRegistry::GetEditorClass(const TPropInfo& Prop,
                                                            const TClassInfo& ComponentClass) const {
  const TPropertyEditorEntry* E = FindEditorEntry(Prop, ComponentClass);
  return E ? *E->EditorClass : DefaultEditorClass(Prop.Kind);
}

std::vector<std::string> TDesignRegistry::PropertyCategories(const TClassInfo& ComponentClass,
                                                             std::string_view PropertyName) const {
  std::vector<std::string> Result;
  for (const TPropertyCategoryEntry& E : FCategories) {
    if (!ComponentClass.InheritsFrom(*E.ComponentClass)) continue;
    const bool Named = std::any_of(E.PropertyNames.begin(), E.PropertyNames.end(),
                                   [&](const std::string& N) { return SameText(N, PropertyName); });
    if (Named && std::find(Result.begin(), Result.end(), E.Category) == Result.end()) Result.push_back(E.Category);
  }
  return Result;
}

// ---- Packages ----------------------------------------------------------------------------------------

bool TDesignRegistry::LoadPackage(const TDesignPackage& Package) {
  if (IsPackageLoaded(Package)) return false;
  FLoaded.push_back(&Package);
  const void* Previous = std::exchange(FLoading, &Package);
  try {
    std::vector<void (*)()> Done;
    for (void (*Register)() : Package.Units) {
      if (!Register || std::find(Done.begin(), Done.end(), Register) != Done.end()) continue;
      Done.push_back(Register);
      Register();
    }
  } catch (...) {
    FLoading = Previous;
    UnloadPackage(Package);
    throw;
  }
  FLoading = Previous;
  return true;
}

void TDesignRegistry::UnloadPackage(const TDesignPackage& Package) {
  std::erase(FLoaded, static_cast<const void*>(&Package));
  Unregister(&Package);
}

bool TDesignRegistry::IsPackageLoaded(const TDesignPackage& Package) const noexcept {
  return std::find(FLoaded.begin(), FLoaded.end(), &Package) != FLoaded.end();
}

void TDesignRegistry::Unregister(const void* Package) {
  for (TPageItems& P : FPages)
    std::erase_if(P.Items, [&](const TPaletteItem& I) { return I.Package == Package; });
  std::erase_if(FEditors, [&](const TPropertyEditorEntry& E) { return E.Package == Package; });
  std::erase_if(FCategories, [&](const TPropertyCategoryEntry& E) { return E.Package == Package; });
  RebuildPalette();
}

// ---- The current registry ---------------------------------------------------------------------------

TDesignRegistry& DesignRegistry() {
  return *CurrentRegistry();
}

TDesignRegistryScope::TDesignRegistryScope()
    : FRegistry(std::make_unique<TDesignRegistry>()), FPrevious(std::exchange(CurrentRegistry(), FRegistry.get())) {}

TDesignRegistryScope::~TDesignRegistryScope() {
  CurrentRegistry() = FPrevious;
}

void RegisterComponents(std::string_view Page, std::initializer_list<const TClassInfo*> Classes) {
  DesignRegistry().RegisterComponents(Page, Classes);
}

void RegisterPropertyEditor(const TPropertyType& PropertyType, const TClassInfo* ComponentClass,
                            std::string_view PropertyName, const TPropertyEditorClass& EditorClass) {
  DesignRegistry().RegisterPropertyEditor(PropertyType, ComponentClass, PropertyName, EditorClass);
}

void RegisterPropertiesInCategory(std::string_view Category, const TClassInfo& ComponentClass,
                                  std::initializer_list<std::string_view> PropertyNames) {
  DesignRegistry().RegisterPropertiesInCategory(Category, ComponentClass, PropertyNames);
}

bool LoadPackage(const TDesignPackage& Package) {
  return DesignRegistry().LoadPackage(Package);
}

void UnloadPackage(const TDesignPackage& Package) {
  DesignRegistry().UnloadPackage(Package);
}

const TPropertyEditorClass& DefaultEditorClass(TTypeKind Kind) noexcept {
  switch (Kind) {
  case tkInteger:
  case tkCardinal:
  case tkByte: return EditorClass<TIntegerProperty>();
  case tkBoolean:
  case tkWordBool: return EditorClass<TBoolProperty>();
  case tkDouble: return EditorClass<TFloatProperty>();
  case tkString:
  case tkWideString: return EditorClass<TStringProperty>();
  case tkVariant: return EditorClass<TVariantProperty>();
  case tkComponent: return EditorClass<TComponentProperty>();
  case tkMethod: return EditorClass<TMethodProperty>();
  }
  return EditorClass<TPropertyEditor>();
}

} // namespace officecomp
