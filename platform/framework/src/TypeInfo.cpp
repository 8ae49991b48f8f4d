// Property metadata: typed access through TPropInfo, property lookup along the class chain, and the
// class registry.
#include "officecomp/framework/TypeInfo.h"

#include <algorithm>

namespace officecomp {

std::string_view TypeKindName(TTypeKind kind) noexcept {
  switch (kind) {
  case tkInteger: return "Integer";
  case tkCardinal: return "Cardinal";
  case tkByte: return "Byte";
  case tkBoolean: return "Boolean";
  case tkWordBool: return "WordBool";
  case tkDouble: return "Double";
  case tkString: return "String";
  case tkWideString: return "WideString";
  case tkVariant: return "OleVariant";
  case tkComponent: return "Component";
  case tkMethod: return "Method";
  }
  return "Unknown";
}

namespace detail {
void RaiseBadValue(const TPropInfo& p, const TPropValue& v) {
  std::string msg = "Invalid property value for ";
  msg += p.Name;
  if (KindOf(v) != p.Kind) {
    msg += ": ";
    msg += TypeKindName(KindOf(v));
    msg += " given, ";
    msg += TypeKindName(p.Kind);
    msg += " expected";
  } else if (p.Kind == tkComponent && p.RefClass) {
    msg += ": the component is not a ";
    msg += p.RefClass().Name;
  }
  throw EPropertyError(msg);
}
void RaiseReadOnly(const TPropInfo& p) { throw EPropertyError("Property " + std::string(p.Name) + " is read-only"); }
} // namespace detail

void TPropInfo::SetValue(TComponent& c, const TPropValue& v) const {
  if (!Set) detail::RaiseReadOnly(*this);
  Set(*this, c, v);
}

bool TPropInfo::IsDefault(const TPropValue& v) const { return Default && *Default == v; }

bool TClassInfo::InheritsFrom(const TClassInfo& other) const noexcept {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const noexcept {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->Properties)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = this; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropInfo& p : (*it)->Properties) {
      auto same = std::find_if(result.begin(), result.end(), [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
      if (same != result.end())
        *same = &p;
      else
        result.push_back(&p);
    }
  return result;
}

namespace {
std::vector<const TClassInfo*>& Registry() {
  static std::vector<const TClassInfo*> classes;
  return classes;
}
} // namespace

void RegisterClass(const TClassInfo& info) {
  for (const TClassInfo* c : Registry())
    if (SameText(c->Name, info.Name)) {
      if (c == &info) return;
      throw EFilerError("Class " + std::string(info.Name) + " already registered");
    }
  Registry().push_back(&info);
}

void UnRegisterClass(const TClassInfo& info) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), &info), r.end());
}

const TClassInfo* GetClass(std::string_view name) noexcept {
  for (const TClassInfo* c : Registry())
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

const TClassInfo& FindClass(std::string_view name) {
  if (const TClassInfo* c = GetClass(name)) return *c;
  throw EClassNotFound("Class " + std::string(name) + " not found");
}

} // namespace officecomp
