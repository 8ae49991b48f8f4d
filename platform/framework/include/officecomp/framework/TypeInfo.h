// Published-property metadata and the class registry. Each component class lists its published
// properties once, one line per property, in a static table of TPropInfo built with Prop<>:
//
//   static const TPropInfo props[] = {
//       Prop<&TFoo::GetCount, &TFoo::SetCount>("Count", Default(0)),
//       Prop<&TFoo::GetTitle, &TFoo::SetTitle>("Title"),                  // no default: always stored
//       Prop<&TFoo::GetSecret, &TFoo::SetSecret>("Secret", NotStored),
//       Prop<&TFoo::GetMode, &TFoo::SetMode>("Mode", StoredBy<&TFoo::IsModeStored>),
//   };
//   static const TClassInfo info{"TFoo", &TComponent::ClassInfo(), &CreateComponentOf<TFoo>, props};
//
// The property's type kind comes from the getter's result type. Form files and the designer use only
// this metadata: TPropInfo::GetValue / SetValue carry values as TPropValue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/framework/Component.h"
#include "officecomp/framework/Exceptions.h"
#include "officecomp/framework/Method.h"

namespace officecomp {

// The kinds of published properties; the order is that of TPropValue's alternatives.
enum TTypeKind : std::uint8_t {
  tkInteger,    // std::int32_t
  tkCardinal,   // std::uint32_t, also TOleEnum
  tkByte,       // std::uint8_t
  tkBoolean,    // bool
  tkWordBool,   // WordBool (std::int16_t, true is -1)
  tkDouble,     // double
  tkString,     // std::string, UTF-8
  tkWideString, // WideString
  tkVariant,    // OleVariant
  tkComponent,  // TComponent* (or a descendant: TPropInfo::RefClass)
  tkMethod,     // TMethod (a TMethodRef<Sig> in the class)
};

using TPropValue = std::variant<std::int32_t, std::uint32_t, std::uint8_t, bool, WordBool, double,
                                std::string, WideString, OleVariant, TComponent*, TMethod>;

constexpr TTypeKind KindOf(const TPropValue& v) noexcept {
  return static_cast<TTypeKind>(v.index());
}
// "Integer", "Cardinal", ... for messages and the designer.
std::string_view TypeKindName(TTypeKind kind) noexcept;

struct TClassInfo;

// One published property.
struct TPropInfo {
  std::string_view Name;
  TTypeKind Kind = tkInteger;
  const TClassInfo& (*RefClass)() = nullptr; // Component kind: the class a value must descend from
  const void* Signature = nullptr;           // Method kind: the handler type
  TPropValue (*Get)(TComponent&) = nullptr;
  void (*Set)(const TPropInfo&, TComponent&, const TPropValue&) = nullptr; // null: read-only
  std::optional<TPropValue> Default; // none: always stored (when stored at all)
  bool Stored = true;
  bool (*StoredFn)(TComponent&) = nullptr; // when set, decides instead of Stored

  TPropValue GetValue(TComponent& c) const { return Get(c); }
  // Raises EPropertyError for a read-only property, a value of another kind, a component that is not
  // of RefClass or a handler of another type; the property is then unchanged.
  void SetValue(TComponent& c, const TPropValue& v) const;
  bool IsStored(TComponent& c) const { return StoredFn ? StoredFn(c) : Stored; }
  // True when v equals the default (a nil reference, an unassigned handler and an Empty variant count
  // as default).
  bool IsDefault(const TPropValue& v) const;
};

// A class: its name, parent, factory (null for an abstract class) and own properties in declaration
// order. Descendants inherit the parent's properties, which come first.
struct TClassInfo {
  std::string_view Name;
  const TClassInfo* Parent = nullptr;
  TComponent* (*Create)(TComponent* AOwner) = nullptr;
  std::span<const TPropInfo> Properties;

  bool InheritsFrom(const TClassInfo& other) const noexcept;
  // Case-insensitive; the most derived declaration of a name wins. nullptr when absent.
  const TPropInfo* FindProperty(std::string_view name) const noexcept;
  // All published properties in published order: the root class's first. A name declared again by a
  // descendant keeps its first position and takes the descendant's entry.
  const std::vector<const TPropInfo*>& AllProperties() const;

  // Built on first use from the rows above (which never change): the published order and a
  // case-insensitive name index, so that streaming a component costs one lookup per property.
  struct TIndex;
  mutable std::shared_ptr<const TIndex> FIndex = nullptr;

private:
  const TIndex& Index() const;
};

// new T(AOwner). A T that does not override Notification is marked as such, so that its owner's
// notifications skip it while it owns nothing and has no free-notification partners (it could do
// nothing with them).
template <class T> TComponent* CreateComponentOf(TComponent* AOwner) {
  T* c = new T(AOwner);
  if constexpr (!TComponent::OverridesNotification<T>()) {
    const bool wasInert = c->IsInert();
    c->FQuietNotification = true;
    c->ReachChanged(wasInert);
  }
  return c;
}

// ---- The class registry: explicit registration only -------------------------------------------

// Registering the same class again does nothing; another class under a registered name (compared
// case-insensitively) raises EFilerError "Class X already registered".
void RegisterClass(const TClassInfo& info);
void UnRegisterClass(const TClassInfo& info);
// nullptr when no class of that name is registered.
const TClassInfo* GetClass(std::string_view name) noexcept;
// Raises EClassNotFound "Class X not found".
const TClassInfo& FindClass(std::string_view name);

// ---- Building property rows ---------------------------------------------------------------------

template <class V> struct TDefaultOption { V Value; };
// The value a property is not stored with.
template <class V> constexpr TDefaultOption<V> Default(V v) {
  return {v};
}

struct TStoredOption {
  bool Value;
};
inline constexpr TStoredOption NotStored{false};

template <auto Fn> struct TStoredByOption {};
// A stored predicate: a member `bool IsXStored() const` of the class.
template <auto Fn> inline constexpr TStoredByOption<Fn> StoredBy{};

namespace detail {

template <class M> struct TGetterTraits;
template <class C, class R> struct TGetterTraits<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R> struct TGetterTraits<R (C::*)()> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct TGetterTraits<R (C::*)() const noexcept> : TGetterTraits<R (C::*)() const> {};
template <class C, class R> struct TGetterTraits<R (C::*)() noexcept> : TGetterTraits<R (C::*)()> {};

template <class M> struct TMemberClass;
template <class C, class R, class... A> struct TMemberClass<R (C::*)(A...)> { using Class = C; };
template <class C, class R, class... A> struct TMemberClass<R (C::*)(A...) const> { using Class = C; };
template <class C, class R, class... A> struct TMemberClass<R (C::*)(A...) noexcept> { using Class = C; };
template <class C, class R, class... A> struct TMemberClass<R (C::*)(A...) const noexcept> {
  using Class = C;
};

template <class T> struct TIsMethodRef : std::false_type {};
template <class S> struct TIsMethodRef<TMethodRef<S>> : std::true_type {};

template <class V> consteval TTypeKind KindFor() {
  if constexpr (std::is_same_v<V, std::int32_t>)
    return tkInteger;
  else if constexpr (std::is_same_v<V, std::uint32_t>)
    return tkCardinal;
  else if constexpr (std::is_same_v<V, std::uint8_t>)
    return tkByte;
  else if constexpr (std::is_same_v<V, bool>)
    return tkBoolean;
  else if constexpr (std::is_same_v<V, WordBool>)
    return tkWordBool;
  else if constexpr (std::is_same_v<V, double>)
    return tkDouble;
  else if constexpr (std::is_same_v<V, std::string>)
    return tkString;
  else if constexpr (std::is_same_v<V, WideString>)
    return tkWideString;
  else if constexpr (std::is_same_v<V, OleVariant>)
    return tkVariant;
  else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TComponent, std::remove_pointer_t<V>>)
    return tkComponent;
  else if constexpr (TIsMethodRef<V>::value)
    return tkMethod;
  else
    static_assert(sizeof(V) == 0, "not a published property type");
}

[[noreturn]] void RaiseBadValue(const TPropInfo& p, const TPropValue& v);
[[noreturn]] void RaiseReadOnly(const TPropInfo& p);

template <class V> TPropValue ToPropValue(V&& v) {
  using D = std::remove_cvref_t<V>;
  constexpr auto K = KindFor<D>();
  if constexpr (K == tkComponent)
    return TPropValue(static_cast<TComponent*>(v));
  else if constexpr (K == tkMethod)
    return TPropValue(v.GetMethod());
  else
    return TPropValue(std::in_place_index<static_cast<std::size_t>(K)>, std::forward<V>(v));
}

template <class V> V FromPropValue(const TPropInfo& p, const TPropValue& v) {
  constexpr auto K = KindFor<V>();
  constexpr auto I = static_cast<std::size_t>(K);
  if (v.index() != I) RaiseBadValue(p, v);
  if constexpr (K == tkComponent) {
    TComponent* c = std::get<I>(v);
    if (!c) return nullptr;
    auto* typed = dynamic_cast<V>(c);
    if (!typed) RaiseBadValue(p, v);
    return typed;
  } else if constexpr (K == tkMethod) {
    return V::FromMethod(std::get<I>(v));
  } else {
    return std::get<I>(v);
  }
}

template <class V, class D> TPropValue DefaultValue(const D& d) {
  constexpr auto K = KindFor<V>();
  if constexpr (K == tkWordBool && std::is_same_v<D, bool>)
    return TPropValue(std::in_place_index<static_cast<std::size_t>(K)>, ToWordBool(d));
  else
    return TPropValue(std::in_place_index<static_cast<std::size_t>(K)>, static_cast<V>(d));
}

template <class V> void Apply(TPropInfo& p, const TDefaultOption<V>& o, auto kindTag) {
  using PV = typename decltype(kindTag)::type;
  static_assert(KindFor<PV>() != tkVariant && KindFor<PV>() != tkComponent && KindFor<PV>() != tkMethod,
                "variant, reference and handler properties have no explicit default");
  p.Default = DefaultValue<PV>(o.Value);
}
inline void Apply(TPropInfo& p, TStoredOption o, auto) {
  p.Stored = o.Value;
}
template <auto Fn> void Apply(TPropInfo& p, TStoredByOption<Fn>, auto) {
  using C = typename TMemberClass<decltype(Fn)>::Class;
  p.StoredFn = [](TComponent& c) -> bool { return (static_cast<C&>(c).*Fn)(); };
}

template <class T> struct TTypeTag { using type = T; };

} // namespace detail

// One property row: getter, setter (nullptr: read-only), name and options (Default(v), NotStored,
// StoredBy<&T::IsXStored>).
template <auto Getter, auto Setter = nullptr, class... Options>
TPropInfo Prop(std::string_view name, const Options&... options) {
  using Traits = detail::TGetterTraits<decltype(Getter)>;
  using C = typename Traits::Class;
  using V = typename Traits::Value;
  constexpr TTypeKind K = detail::KindFor<V>();
  TPropInfo p;
  p.Name = name;
  p.Kind = K;
  if constexpr (K == tkComponent) {
    p.RefClass = &std::remove_pointer_t<V>::ClassInfo;
    p.Default = TPropValue(static_cast<TComponent*>(nullptr));
  }
  if constexpr (K == tkVariant) p.Default = TPropValue(std::in_place_index<tkVariant>, OleVariant());
  if constexpr (K == tkMethod) {
    p.Signature = detail::SignatureOf<typename V::TSignature>();
    p.Default = TPropValue(TMethod{});
  }
  p.Get = [](TComponent& c) -> TPropValue { return detail::ToPropValue((static_cast<C&>(c).*Getter)()); };
  if constexpr (!std::is_null_pointer_v<decltype(Setter)>) {
    using SC = typename detail::TMemberClass<decltype(Setter)>::Class;
    p.Set = [](const TPropInfo& self, TComponent& c, const TPropValue& v) {
      (static_cast<SC&>(c).*Setter)(detail::FromPropValue<V>(self, v));
    };
  }
  (detail::Apply(p, options, detail::TTypeTag<V>{}), ...);
  return p;
}

} // namespace officecomp
