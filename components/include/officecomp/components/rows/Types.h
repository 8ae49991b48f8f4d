// Row expansion: the component's property and method rows as types (their attributes resolved), in the
// namespace TRowsOf<Component>. Included by rows/Define.h, and by rows/Tables.h's users for the rows as
// data; the names come from the component's rows file. OC_ROW_TYPES says they are made: rows/Tables.h
// right after the same component's rows/Define.h uses Define.h's.

#include "officecomp/components/Rows.h"

#ifndef OC_ROWS
// The name is put together where it is used, not here, so OC_COMPONENT must still be defined at
// each use. With OC_COMPONENT as TExcelWorkbook it gives TRowsOfTExcelWorkbook, which keeps the
// equally named rows of two components apart in one source.
#define OC_ROWS OC_PP_CAT(TRowsOf, OC_COMPONENT)
// Names the derived struct, in which the row's attributes have taken effect, not the TRowBase_ one
// with the plain defaults. The name is pasted, so it must be written exactly as in the rows file.
#define OC_ROW(Name) OC_ROWS::TRow_##Name
#endif

#ifndef OC_ROW_TYPES
#define OC_ROW_TYPES

#ifndef OC_FAMILIES
// Applies only when the rows file names no family namespace of its own. Members.h falls back to
// the same one; the two must agree, because the storage in FHeld and the row type are both chosen
// by OC_FAMILIES::Family.
#define OC_FAMILIES ::officecomp::components::family
#endif


// ---- The property rows as types -------------------------------------------------------------------------

// The typed call by name: get_M / put_M on the interface, the locale first when the row says Locale.
#define OC_ROW_TYPED_ACCESS(M)                                                                               \
  struct Access {                                                                                            \
    static constexpr bool Typed = true;                                                                      \
    template <class Row, class I> static HRESULT Read(I* Intf, LCID Locale, typename Row::Type* Value) {     \
      if constexpr (Row::UsesLocale) {                                                                       \
        return Intf->get_##M(Locale, Value);                                                                 \
      } else {                                                                                               \
        (void)Locale;                                                                                        \
        return Intf->get_##M(Value);                                                                         \
      }                                                                                                      \
    }                                                                                                        \
    template <class Row, class I>                                                                            \
    static HRESULT Write(I* Intf, LCID Locale, ::officecomp::components::TParam<typename Row::Type> Value) { \
      if constexpr (Row::UsesLocale) {                                                                       \
        return Intf->put_##M(Locale, Value);                                                                 \
      } else {                                                                                               \
        (void)Locale;                                                                                        \
        return Intf->put_##M(Value);                                                                         \
      }                                                                                                      \
    }                                                                                                        \
    template <class I> static consteval auto Getter() {                                                      \
      if constexpr (requires { &I::get_##M; })                                                               \
        return ::officecomp::components::TAccessorShape<decltype(&I::get_##M)>{};                            \
      else                                                                                                   \
        return ::officecomp::components::TAccessorShape<void>{};                                             \
    }                                                                                                        \
    template <class I> static consteval auto Setter() {                                                      \
      if constexpr (requires { &I::put_##M; })                                                               \
        return ::officecomp::components::TAccessorShape<decltype(&I::put_##M)>{};                            \
      else                                                                                                   \
        return ::officecomp::components::TAccessorShape<void>{};                                             \
    }                                                                                                        \
    template <class V> static consteval int MinVersion() { return V::M; }                                    \
  };

// The attributes of a property row.
#define OC_PROPERTY_ATTR_Locale static constexpr bool UsesLocale = true;
// Replaces the access and the text together, so the call and the reported name stay the same
// member. A row Foo with Member(Bar) calls get_Bar and put_Bar, looks up its version as V::Bar and
// reports "Bar".
#define OC_PROPERTY_ATTR_Member(M)                                                                           \
  OC_ROW_TYPED_ACCESS(M)                                                                                     \
  static constexpr std::string_view MemberText = #M;
// Hides the typed access of the base, so no get_ or put_ member is looked up for the row. It
// declares Access just as Member and ByName do, so a row can carry only one of the three; a
// differing Office name goes in Named instead. Only the id reaches the text: DispId(5, X) reads
// "DISPID 5".
#define OC_PROPERTY_ATTR_DispId(...)                                                                         \
  using Access = ::officecomp::components::access::ByDispId<OC_ROW_DISPID_ARGS(__VA_ARGS__)>;               \
  static constexpr std::string_view AccessText = "DISPID " OC_PP_STR(OC_PP_HEAD(__VA_ARGS__));
// The comma and the qualifier appear only when something follows the id: DispId(5) gives 5,
// DispId(5, X) gives 5, ::officecomp::components::access::X. The qualifier is written once, in
// front of the first extra argument.
#define OC_ROW_DISPID_ARGS(Id, ...) Id __VA_OPT__(, ::officecomp::components::access::__VA_ARGS__)
// The Office member's name where a late-bound row's property is named otherwise (for the reference
// and the tests; the call goes by the DISPID).
#define OC_PROPERTY_ATTR_Named(M) static constexpr std::string_view MemberText = #M;
// Written without parentheses in a row, as it takes no argument. MemberText is left alone, so
// Named can be combined with it.
#define OC_PROPERTY_ATTR_ByName                                                                              \
  using Access = ::officecomp::components::access::ByNameEachCall;                                           \
  static constexpr std::string_view AccessText = "by name";
// Variadic because the preprocessor splits at commas inside braces: Initial(TSet{a, b}) arrives as
// two arguments and is joined again here. The value is a function, not a constant, so Type need
// not be usable in constant expressions. The text is the expression as spelled in the row, with no
// macros expanded.
#define OC_PROPERTY_ATTR_Initial(...)                                                                        \
  static Type InitialValue() { return static_cast<Type>(__VA_ARGS__); }                                      \
  static constexpr std::string_view InitialText = #__VA_ARGS__;
// Sets the kind along with the value, so that code reading DefaultKind knows DefaultValue comes
// from the row. It is independent of Initial: giving one does not set the other.
#define OC_PROPERTY_ATTR_Default(...)                                                                        \
  static constexpr ::officecomp::components::TDefaultKind DefaultKind =                                      \
      ::officecomp::components::TDefaultKind::Given;                                                         \
  static Type DefaultValue() { return static_cast<Type>(__VA_ARGS__); }                                      \
  static constexpr std::string_view DefaultText = #__VA_ARGS__;
// Declares the kind alone, with no value or text. It cannot stand in one row with Default, since
// DefaultKind would then be declared twice.
#define OC_PROPERTY_ATTR_NoDefault                                                                           \
  static constexpr ::officecomp::components::TDefaultKind DefaultKind =                                      \
      ::officecomp::components::TDefaultKind::None;
// The name is taken as written, without the underscore the base appends: a row Foo has the entry
// "Foo_", but with Entry(Bar) it has "Bar".
#define OC_PROPERTY_ATTR_Entry(N) static constexpr std::string_view EntryName = #N;

namespace OC_ROWS {

// Two structs per row, because an attribute declares again a name that already has a default:
// within one struct that would be a redefinition, in a derived one it hides the base's. Read and
// Write therefore take the row as a template argument; Access may sit in the base, yet it must see
// the UsesLocale of TRow_. The parameters end in an underscore so that the members Type and Name
// in the body are not replaced by the arguments. A family whose Member is false reports "_" as its
// member unless an attribute names one.
#define OC_PROPERTY(Type_, Name_, Family_, ...)                                                              \
  struct TRowBase_##Name_ : ::officecomp::components::TRowDefaults<Type_, OC_FAMILIES::Family_> {            \
    static constexpr std::string_view Name = #Name_;                                                         \
    static constexpr std::string_view TypeText = #Type_;                                                     \
    static constexpr std::string_view FamilyText = #Family_;                                                 \
    static constexpr std::string_view MemberText = OC_FAMILIES::Family_::Member ? #Name_ : "_";             \
    static constexpr std::string_view EntryName = #Name_ "_";                                                \
    OC_ROW_TYPED_ACCESS(Name_)                                                                               \
  };                                                                                                         \
  struct TRow_##Name_ : TRowBase_##Name_ {                                                                   \
    OC_PP_ATTRIBUTES(OC_PROPERTY_ATTR_, __VA_ARGS__)                                                         \
  };
#include OC_PROPERTIES

} // namespace OC_ROWS

#ifdef OC_METHODS
// Has its own prefix, so the same word can serve in property and method rows while each table
// expands it separately.
#define OC_METHOD_ATTR_Locale static constexpr bool UsesLocale = true;
// HasMember answers false for an interface without M, whereas instantiating MemberOf for it does
// not compile, so ask HasMember first. All three are replaced together to keep the check, the
// pointer and the text on one member.
#define OC_METHOD_ATTR_Member(M)                                                                             \
  template <class I> static consteval bool HasMember() { return requires { &I::M; }; }                       \
  template <class I> static constexpr auto MemberOf() { return &I::M; }                                      \
  static constexpr std::string_view MemberText = #M;
// Takes the id alone, unlike the property attribute. It declares none of the names Member does, so
// both may stand in one row, and without Member the text remains the method's own name.
#define OC_METHOD_ATTR_DispId(Id)                                                                            \
  static constexpr bool LateBound = true;                                                                    \
  static constexpr DISPID DispId = Id;

namespace OC_ROWS {
// The same split into base and derived struct as for properties, so that Member can hide the three
// defaults made from the method's name. The member lookups are templates, checked only when
// instantiated for an interface; a row whose name the interface lacks still compiles here. Result
// is not used in this expansion.
#define OC_METHOD(Result, Name_, ...)                                                                        \
  struct TMethodBase_##Name_ : ::officecomp::components::TMethodDefaults {                                   \
    template <class I> static consteval bool HasMember() { return requires { &I::Name_; }; }                 \
    template <class I> static constexpr auto MemberOf() { return &I::Name_; }                                \
    static constexpr std::string_view MemberText = #Name_;                                                   \
  };                                                                                                         \
  struct TMethod_##Name_ : TMethodBase_##Name_ {                                                             \
    OC_PP_ATTRIBUTES(OC_METHOD_ATTR_, __VA_ARGS__)                                                           \
  };
#include OC_METHODS
} // namespace OC_ROWS
#endif

#endif
