// Property metadata: typed access through TPropInfo, property lookup along the class chain, and the
// class registry.
#include "officecomp/framework/TypeInfo.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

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
// Picks the explanation by the first cause that applies: a kind mismatch is named first, and the
// class is named only when the kinds agree. If neither applies, the message ends after the
// property name.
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
void RaiseReadOnly(const TPropInfo& p) {
  throw EPropertyError("Property " + std::string(p.Name) + " is read-only");
}
} // namespace detail

void TPropInfo::SetValue(TComponent& c, const TPropValue& v) const {
  // An empty Set is what marks a property read-only; calling it unchecked would fail without
  // naming the property.
  if (!Set) detail::RaiseReadOnly(*this);
  Set(*this, c, v);
}

// A property with no Default yields false for every value.
bool TPropInfo::IsDefault(const TPropValue& v) const {
  return Default && *Default == v;
}

// A class counts as inheriting from itself. Descriptions are compared by address, so an equal name
// is not enough.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const noexcept {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

// Holds pointers to the elements of Properties and views of their names, so those must neither
// move nor change once the index exists.
struct TClassInfo::TIndex {
  // Property names compared and hashed ignoring ASCII case, looked up as they come (no key is built).
  struct TNameHash {
    using is_transparent = void;
    // Names that TNameEqual treats as equal must hash alike, hence the folding: 'a' becomes 97 -
    // 97 + 65 = 65, the same as 'A'.
    std::size_t operator()(std::string_view name) const noexcept {
      std::uint64_t h = 0xcbf29ce484222325ULL;
      for (char ch : name)
        h = (h ^ static_cast<unsigned char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch)) * 0x100000001b3ULL;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  struct TNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return SameText(a, b); }
  };
  std::vector<const TPropInfo*> All; // published order
  // name (any case) -> most derived entry
  std::unordered_map<std::string_view, const TPropInfo*, TNameHash, TNameEqual> ByName;
};

// Built on first use from a copy of the parent's index, which is built first by recursion, then
// kept in FIndex.
const TClassInfo::TIndex& TClassInfo::Index() const {
  if (!FIndex) {
    auto index = std::make_shared<TIndex>();
    if (Parent) {
      const TIndex& inherited = Parent->Index();
      index->All = inherited.All;
      index->ByName = inherited.ByName;
    }
    // With inherited A, B and own b, C, All becomes A, b, C: b takes B's place and C goes to the
    // end.
    for (const TPropInfo& p : Properties) {
      auto [it, added] = index->ByName.try_emplace(std::string_view(p.Name), &p);
      if (!added) {
        // Redeclared by this class: keeps the inherited position, takes this entry.
        std::replace(index->All.begin(), index->All.end(), it->second, &p);
        // Must follow the replace, which finds the old entry through it->second. The key still
        // views the inherited entry's name.
        it->second = &p;
      } else {
        index->All.push_back(&p);
      }
    }
    // Stored only when complete, so an exception while building leaves FIndex empty and the next
    // call starts again.
    FIndex = std::move(index);
  }
  return *FIndex;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const noexcept {
  const TIndex& index = Index();
  auto it = index.ByName.find(name);
  return it == index.ByName.end() ? nullptr : it->second;
}

const std::vector<const TPropInfo*>& TClassInfo::AllProperties() const {
  return Index().All;
}

namespace {
std::vector<const TClassInfo*>& Registry() {
  // Created on first call, so classes can register during static initialization.
  static std::vector<const TClassInfo*> classes;
  return classes;
}
} // namespace

// Registering the same object twice does nothing; another object with that name raises. Only the
// address is kept, so info must outlive its registration.
void RegisterClass(const TClassInfo& info) {
  for (const TClassInfo* c : Registry())
    if (SameText(c->Name, info.Name)) {
      if (c == &info) return;
      throw EFilerError("Class " + std::string(info.Name) + " already registered");
    }
  Registry().push_back(&info);
}

// Removes by address, not name; an unregistered class is ignored.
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
