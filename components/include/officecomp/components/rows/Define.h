// Row expansion, in the component's source file at namespace scope: the definitions its rows produce
// (getters and setters through the families, metadata, the property and event rows as data, the
// activation step, the event properties, dispatchers and sink table, the methods and collection
// accessors) and the compile-time checks that tie each row to its family and its interface member.
// Name the component and include it once:
//
//   #define OC_COMPONENT TExcelFoo                     the class
//   #define OC_BASE TExcelComponent                    its parent class (for the class metadata)
//   #define OC_INTERFACE Excel::_Foo                   the interface it holds
//   #define OC_PROPERTIES "officecomp/excel/ExcelFooProperties.def"
//   #define OC_METHODS "..."  OC_EVENTS "..."          where it has them
//   #define OC_ACTIVATION "ExcelFooActivation.def"     where activation applies held values
//   #define OC_MEMBER_VERSIONS versions::Excel::_Foo   a struct naming each member's first version
//                                                      (optional: no version check without it)
//   #define OC_FAMILIES, OC_GATES                      the namespaces of the Family and Gate columns
//                                                      (optional: components::family, components::gate)
//   #define OC_DISPATCHER(Name) ...                    the dispatcher of event Name (optional: Do<Name>;
//                                                      the same as the class header's)
//   #define OC_EVENT_WRAP(Name, Call)                  wraps each dispatcher's handler call
//                                                      (optional: the call alone)
//
//   #define OC_SINK TExcelFooEvents                    its sink class, declared by Handlers.h
//
// A row that disagrees with its family or its interface fails to build with a message naming it.
// No include guard; it undefines the naming macros at its end.

#include "officecomp/components/EventSink.h"
#include "officecomp/components/Families.h"
#include "officecomp/components/Preprocessor.h"
#include "officecomp/framework/TypeInfo.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#ifndef OC_FAMILIES
// The leading :: makes the name resolve from the global namespace wherever this file is included.
// A Family column is written straight after this prefix, so a component that sets its own
// namespace here must make the families its rows name reachable through it, the shared ones
// included.
#define OC_FAMILIES ::officecomp::components::family
#endif
#ifndef OC_GATES
// Read just by the activation checks, which compare a row's Gate column with the Gate type of its
// property's family. The two must be the same type, not merely equivalent ones, so a component's
// own gate namespace has to reach the very types its families use.
#define OC_GATES ::officecomp::components::gate
#endif
#ifndef OC_MEMBER_VERSIONS
// void stands for "no version struct". It is passed on as a type to VersionFits, while a row's
// MinVersion would read V::Member and cannot compile for void, so it must not be instantiated in
// that case.
#define OC_MEMBER_VERSIONS void
#endif
#ifndef OC_DISPATCHER
// Event Change gives DoChange. The member definition, the event table and the delivery switch all
// spell the dispatcher through this macro, so an override changes them together.
#define OC_DISPATCHER(Name) OC_PP_CAT(Do, Name)
#endif

// The Locale column: Locale (the member takes the locale) or NoLocale.
#define OC_LOCALE_Locale true
#define OC_LOCALE_NoLocale false
// Pastes the column's word onto OC_LOCALE_, so Locale becomes OC_LOCALE_Locale and then true. Any
// word other than the two above leaves an undeclared identifier, and the row fails to compile
// instead of silently counting as NoLocale.
#define OC_USES_LOCALE(Locale) OC_PP_CAT(OC_LOCALE_, Locale)

// With OC_COMPONENT set to TExcelFoo this is TRowsOfTExcelFoo. The namespace per component keeps
// equally named rows of two components apart. OC_PP_CAT is needed because a plain ## would paste
// the word OC_COMPONENT itself instead of its value.
#define OC_ROWS OC_PP_CAT(TRowsOf, OC_COMPONENT)
// For use outside the rows namespace, as in the getters and the metadata. Code inside that
// namespace writes TRow_ and the name directly.
#define OC_ROW(Name) OC_ROWS::TRow_##Name

#ifndef OC_HANDLER_TYPE
// With OC_HANDLER_KIND set to Workbook, event Open gives TWorkbookOpenEvent. OC_HANDLER_KIND has
// to be defined before the event rows expand, unless the component supplies this macro itself;
// otherwise the macro's own name ends up inside the type name and the type is not found.
#define OC_HANDLER_TYPE(Name) OC_PP_CAT(OC_PP_CAT(T, OC_HANDLER_KIND), OC_PP_CAT(Name, Event))
#endif

using ::officecomp::components::NoDefault;

// ---- The property rows as types -------------------------------------------------------------------------

namespace OC_ROWS {

// The parameters end in an underscore because the struct declares Type, Family and Locale itself,
// and plain parameter names would replace those words. Member lookup depends on the template
// parameter I, so a missing get_ or put_ member makes Readable or Writable false rather than
// stopping the build at once; that lets the checks below fail with a message naming the row. The
// .def file must undefine OC_PROPERTY at its end, since the macro is defined again with another
// body for the next pass.
#define OC_PROPERTY(Type_, Name_, Family_, Member_, Locale_, Initial_, Default_)                             \
  struct TRow_##Name_ {                                                                                      \
    using Type = Type_;                                                                                      \
    using Family = OC_FAMILIES::Family_;                                                                     \
    static constexpr bool UsesLocale = OC_USES_LOCALE(Locale_);                                              \
    static Type InitialValue() { return static_cast<Type>(Initial_); }                                       \
    using FamilyGate = Family::Gate;                                                                         \
    template <class I> static HRESULT Read(I* Intf, LCID Locale, Type* Value) {                              \
      if constexpr (UsesLocale) {                                                                            \
        return Intf->get_##Member_(Locale, Value);                                                           \
      } else {                                                                                               \
        (void)Locale;                                                                                        \
        return Intf->get_##Member_(Value);                                                                   \
      }                                                                                                      \
    }                                                                                                        \
    template <class I>                                                                                       \
    static HRESULT Write(I* Intf, LCID Locale, ::officecomp::components::TParam<Type> Value) {               \
      if constexpr (UsesLocale) {                                                                            \
        return Intf->put_##Member_(Locale, Value);                                                           \
      } else {                                                                                               \
        (void)Locale;                                                                                        \
        return Intf->put_##Member_(Value);                                                                   \
      }                                                                                                      \
    }                                                                                                        \
    template <class I> static consteval bool Readable() {                                                    \
      if constexpr (UsesLocale) return requires(I * Intf, LCID Locale, Type * Value) {                       \
          Intf->get_##Member_(Locale, Value);                                                                \
        };                                                                                                   \
      else                                                                                                   \
        return requires(I * Intf, Type * Value) {                                                            \
          Intf->get_##Member_(Value);                                                                        \
        };                                                                                                   \
    }                                                                                                        \
    template <class I> static consteval bool Writable() {                                                    \
      if constexpr (UsesLocale) return requires(I * Intf, LCID Locale, const Type& Value) {                  \
          Intf->put_##Member_(Locale, Value);                                                                \
        };                                                                                                   \
      else                                                                                                   \
        return requires(I * Intf, const Type& Value) {                                                       \
          Intf->put_##Member_(Value);                                                                        \
        };                                                                                                   \
    }                                                                                                        \
    template <class V> static consteval int MinVersion() { return V::Member_; }                              \
  };
#include OC_PROPERTIES

} // namespace OC_ROWS

// ---- Checks of the property rows ---------------------------------------------------------------------

#define OC_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                    \
  static_assert(::officecomp::components::DefaultFits<OC_FAMILIES::Family>(Default),                         \
                "property row " #Name ": the Default column does not fit the family " #Family                \
                " (NotStored exactly for the families never stored)");                                       \
  static_assert(!OC_ROW(Name)::UsesLocale || OC_COMPONENT::TSide::HasLocale,                                 \
                "property row " #Name ": Locale, but this side has no locale");                              \
  static_assert(::officecomp::components::MemberFits<OC_FAMILIES::Family, OC_ROW(Name), OC_INTERFACE>(),     \
                "property row " #Name ": the interface member " #Member                                      \
                " is not there as the row's Locale column and family say");                                  \
  static_assert(                                                                                             \
      ::officecomp::components::VersionFits<OC_FAMILIES::Family, OC_MEMBER_VERSIONS, OC_ROW(Name)>(),        \
      "property row " #Name ": the family " #Family " does not gate the version the member " #Member         \
      " exists from");
#include OC_PROPERTIES

// ---- Getters and setters ---------------------------------------------------------------------------------

#define OC_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                    \
  Type OC_COMPONENT::Get##Name() const {                                                                     \
    return OC_FAMILIES::Family::Get<OC_ROW(Name)>(*this, FHeld.Name);                                        \
  }                                                                                                          \
  void OC_COMPONENT::Set##Name(::officecomp::components::TParam<Type> Value) {                               \
    OC_FAMILIES::Family::Set<OC_ROW(Name)>(*this, FHeld.Name, Value);                                        \
  }
#include OC_PROPERTIES

// ---- Metadata ---------------------------------------------------------------------------------------------

const ::officecomp::TClassInfo& OC_COMPONENT::ClassInfo() {
  // Built on the first call, in row order: the properties first, then one entry per event under
  // the event's name, so a handler is published like a property. Events carry no Default column,
  // which is why they go through Prop and not RowProp.
  static const ::officecomp::TPropInfo Props[] = {
#define OC_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                    \
  ::officecomp::components::RowProp<&OC_COMPONENT::Get##Name, &OC_COMPONENT::Set##Name, Type>(#Name, Default),
#include OC_PROPERTIES
#ifdef OC_EVENTS
#define OC_EVENT(Name, DispId, ...)                                                                          \
  ::officecomp::Prop<&OC_COMPONENT::Get##Name, &OC_COMPONENT::Set##Name>(#Name),
#include OC_EVENTS
#endif
  };
  // Calling the parent's ClassInfo here builds the parent's metadata first, up the whole chain.
  // OC_PP_STR expands its argument before quoting it, giving "TExcelFoo" and not "OC_COMPONENT".
  // Props is static as well and is declared earlier, so it is complete when Info is built from it.
  static const ::officecomp::TClassInfo Info{OC_PP_STR(OC_COMPONENT), &OC_BASE::ClassInfo(),
                                             &::officecomp::CreateComponentOf<OC_COMPONENT>, Props};
  return Info;
}

const ::officecomp::TClassInfo& OC_COMPONENT::GetClassInfo() const {
  return ClassInfo();
}

// The property rows as plain data, which ReferenceOf passes on to RenderReference. The text fields
// are the row's own tokens, so a type alias appears as the row spells it and a Default of
// NotStored appears as that word. The span refers to a static array and stays valid after the
// call.
std::span<const ::officecomp::components::TPropertyRow> OC_COMPONENT::PropertyRows() {
  // The fields are positional and must keep the order of TPropertyRow; two neighbours of the same
  // type could be swapped without a compile error. The last three come from the family: whether it
  // holds a value (its storage is not TNoValue), whether activation has to deal with that value,
  // and its Writes setting. The array is const rather than constexpr because the initial values
  // are converted by calls when it is first built. At least one row is needed, as C++ has no empty
  // arrays.
  static const ::officecomp::components::TPropertyRow Rows[] = {
#define OC_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                    \
  {#Name,                                                                                                    \
   #Type,                                                                                                    \
   #Family,                                                                                                  \
   OC_FAMILIES::Family::Kind,                                                                                \
   #Member,                                                                                                  \
   OC_ROW(Name)::UsesLocale,                                                                                 \
   ::officecomp::detail::ToPropValue(OC_ROW(Name)::InitialValue()),                                          \
   #Default,                                                                                                 \
   !std::is_same_v<::officecomp::components::TStorageOf<OC_FAMILIES::Family, Type>,                          \
                   ::officecomp::components::TNoValue<Type>>,                                                \
   OC_FAMILIES::Family::Applied,                                                                             \
   OC_FAMILIES::Family::Writes},
#include OC_PROPERTIES
  };
  return Rows;
}

// ---- The activation step ------------------------------------------------------------------------------

#ifdef OC_ACTIVATION
namespace OC_ROWS {

// The rows expand to one sum: three properties of which the first and the last are applied give 0
// +(1) +(0) +(1), which is 2. The leading 0 keeps the expression valid when there are no rows.
constexpr int AppliedRowCount = 0
#define OC_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                    \
  +(OC_FAMILIES::Family::Applied ? 1 : 0)
#include OC_PROPERTIES
    ;
// Holds the Order column in the order the rows stand in the file. OC_APPLY alone is defined for
// this pass, so the activation file has to supply an empty OC_NOT_APPLIED itself, and an empty
// OC_APPLY for the next pass, where it is the other way round.
constexpr int ActivationOrder[] = {
#define OC_APPLY(Order, Name, Rule, Gate) Order,
#include OC_ACTIVATION
};
constexpr int NotAppliedCount = 0
#define OC_NOT_APPLIED(Name) +1
#include OC_ACTIVATION
    ;

// Compares each number with its position: for 1, 2, 4 the entry at index 2 should be 3, so the
// result is false. Gaps, repeats and swapped rows all fail this way.
constexpr bool OrderRunsFromOne() {
  for (std::size_t i = 0; i < std::size(ActivationOrder); ++i)
    if (ActivationOrder[i] != static_cast<int>(i) + 1) return false;
  return true;
}
// The numbers do not sort anything. ApplyHeldValues runs the rows in file order, and this check
// makes the written numbers agree with it, so moving a row means renumbering the rows it passes.
static_assert(OrderRunsFromOne(), "activation order numbers run from 1 without gaps");
// With five applied properties, three activation rows and one OC_NOT_APPLIED, the sum is 4 and the
// build stops. A new property whose family is Applied therefore forces a decision in the
// activation file. The comparison is between totals; the checks below look at the individual
// names.
static_assert(static_cast<int>(std::size(ActivationOrder)) + NotAppliedCount == AppliedRowCount,
              "every held value is either applied or listed as not applied");

// A name without a property row fails here too, because its TRow_ struct does not exist. The gate
// is written in the activation row for the reader and compared with the family's, so changing a
// property's family to one with another gate means changing this row as well.
#define OC_APPLY(Order, Name, Rule, Gate)                                                                    \
  static_assert(TRow_##Name::Family::Applied, "activation row " #Name ": not a held value");                 \
  static_assert(std::is_same_v<TRow_##Name::FamilyGate, OC_GATES::Gate>,                                     \
                "activation row " #Name ": the gate " #Gate                                                  \
                " is not the one its property's family enforces");
// Both macros are defined for this pass, so the applied and the not applied rows are checked
// together.
#define OC_NOT_APPLIED(Name) static_assert(TRow_##Name::Family::Applied, #Name " is not a held value");
#include OC_ACTIVATION

} // namespace OC_ROWS

// Makes one ApplyRow call per activation row, from top to bottom, so a value that depends on
// another must stand below it in the file. Nothing is caught here: an exception from one row
// leaves the rows after it unapplied.
void OC_COMPONENT::ApplyHeldValues() {
// The Rule column picks a type from components::rule that decides how the row is applied. Order
// and Gate are not used at this point, as the checks above have dealt with them.
#define OC_APPLY(Order, Name, Rule, Gate)                                                                    \
  ::officecomp::components::ApplyRow<::officecomp::components::rule::Rule>(                                  \
      *this, &OC_COMPONENT::Get##Name, &OC_COMPONENT::Set##Name, FHeld.Name.Value);
#include OC_ACTIVATION
}
#else
// Without an activation file the function still exists with an empty body, so its callers need no
// case of their own.
void OC_COMPONENT::ApplyHeldValues() {}
#endif

// ---- Events -----------------------------------------------------------------------------------------------

#ifdef OC_EVENTS
// A component may wrap its dispatchers (OC_EVENT_WRAP(Name, Call) -> an expression giving the
// HRESULT), to do something of its own around an event's handler; by default the call alone.
#ifndef OC_EVENT_WRAP
#define OC_EVENT_WRAP(Name, Call) Call
#endif

// Expands to one condition, for events Open and Close: false || FOpen.Assigned() ||
// FClose.Assigned(). The leading false makes it valid for any number of rows, and evaluation stops
// at the first assigned handler.
bool OC_COMPONENT::AnyHandlerAssigned() const noexcept {
  return false
#define OC_EVENT(Name, DispId, ...) || F##Name.Assigned()
#include OC_EVENTS
      ;
}

// The setter stores the handler before it updates the connection, so that the decision to connect
// or disconnect sees the new state; in the other order, clearing the last handler would still
// count it as assigned. Parameter pieces begin with a comma: (A, X), (B, Y) gives ", A X , B Y",
// and OC_PP_LIST drops the first comma. The DispatchEvent call leaves OC_PP_LIST out because there
// the names follow the handler field and need that comma.
#define OC_EVENT(Name, DispId, ...)                                                                          \
  void OC_COMPONENT::Set##Name(const OC_HANDLER_TYPE(Name) & Value) {                                        \
    F##Name = Value;                                                                                         \
    UpdateInterfaceConnection();                                                                             \
  }                                                                                                          \
  OC_EVENT_INLINE HRESULT OC_COMPONENT::Call##Name##Handler(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__))) {         \
    return OC_EVENT_WRAP(Name, ::officecomp::components::DispatchEvent(F##Name OC_PP_NAMES(__VA_ARGS__)));   \
  }                                                                                                          \
  HRESULT OC_COMPONENT::OC_DISPATCHER(Name)(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__))) {                         \
    return Call##Name##Handler(OC_PP_LIST(OC_PP_NAMES(__VA_ARGS__)));                                        \
  }
#include OC_EVENTS
#undef OC_EVENT_WRAP

// The same DISPID and dispatcher pairs as in the DeliverRows switch, but as data that can be
// walked. Both come from the event rows, so they cannot drift apart.
std::span<const ::officecomp::components::TEventEntry<OC_COMPONENT>> OC_COMPONENT::EventTable() noexcept {
  static constexpr ::officecomp::components::TEventEntry<OC_COMPONENT> Entries[] = {
#define OC_EVENT(Name, DispId, ...)                                                                          \
  ::officecomp::components::EventEntry<&OC_COMPONENT::OC_DISPATCHER(Name)>(DispId),
#include OC_EVENTS
  };
  return Entries;
}

// One switch: two rows with one DISPID fail to build ("duplicate case value"). Used only in this file.
OC_EVENT_INLINE HRESULT OC_COMPONENT::DeliverRows(OC_COMPONENT& Component, DISPID Id, DISPPARAMS* Params,
                                                  std::uint32_t* ArgErr) {
  switch (Id) {
// DeliverDirect gets both the dispatcher and the function that calls the handler behind it, along
// with the raw parameters. DispId is a case label and must be a constant expression.
#define OC_EVENT(Name, DispId, ...)                                                                          \
  case DispId:                                                                                               \
    return ::officecomp::components::DeliverDirect<&OC_COMPONENT::OC_DISPATCHER(Name),                       \
                                                   &OC_COMPONENT::Call##Name##Handler>(Component, Params,    \
                                                                                       ArgErr);
#include OC_EVENTS
  // An event the component has no row for is answered with success, so the source does not see an
  // error for events that are simply not published.
  default: return S_OK;
  }
}

// The entry point for callers outside this source file, as DeliverRows is limited to it. It
// catches nothing, so exceptions reach the caller, unlike in the sink's Invoke below.
HRESULT OC_COMPONENT::DeliverEvent(OC_COMPONENT& Component, DISPID Id, DISPPARAMS* Params,
                                   std::uint32_t* ArgErr) {
  return DeliverRows(Component, Id, Params, ArgErr);
}

#ifdef OC_SINK
// The sink's Invoke lives here, beside the switch it folds in.
HRESULT OFFICECOMP_STDCALL OC_SINK::Invoke(DISPID dispIdMember, const IID&, LCID, std::uint16_t,
                                           DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*,
                                           std::uint32_t* puArgErr) {
  OC_COMPONENT* Target = Component();
  // Tested before the pointer is dereferenced for DeliverRows. A sink without a component ignores
  // the event and reports success.
  if (!Target) return S_OK;
  // The caller is the COM event source, and a C++ exception must not cross that boundary, so
  // whatever is thrown during delivery ends here as an HRESULT.
  try {
    return OC_COMPONENT::DeliverRows(*Target, dispIdMember, pDispParams, puArgErr);
  } catch (...) {
    // Called inside the catch block, while the exception is still the current one.
    return InvokeFailed();
  }
}
#endif

// ReferenceOf picks this up when the class has it and leaves the events empty otherwise. The
// handler type goes through OC_PP_STR so that the built name is quoted, for example
// "TWorkbookOpenEvent". The parameters are quoted as written, pairs and parentheses included, and
// are "" for an event without any.
std::span<const ::officecomp::components::TEventRow> OC_COMPONENT::EventRows() {
  static constexpr ::officecomp::components::TEventRow Rows[] = {
#define OC_EVENT(Name, DispId, ...) {#Name, DispId, OC_PP_STR(OC_HANDLER_TYPE(Name)), #__VA_ARGS__},
#include OC_EVENTS
  };
  return Rows;
}
#endif

// ---- Methods and collection accessors
// ----------------------------------------------------------------------

#ifdef OC_METHODS
#define OC_COLLECTION(Accessor, Interface, Member)                                                           \
  ComPtr<Interface> OC_COMPONENT::Accessor() const {                                                         \
    CheckActive();                                                                                           \
    return ::officecomp::components::CallMember<ComPtr<Interface>, false>(                                   \
        ::officecomp::components::TRowAccess::Live(*this), &OC_INTERFACE::get_##Member, 0);                  \
  }
// The parameter list is in the scope of the class, so In is found there, while Result stands
// before the class name and must be visible at namespace scope. Taking the member's address works
// for a member that is not overloaded. CheckActive comes before Live, which fetches the interface
// to call. The locale id is passed to CallMember in either case, and the template flag tells
// whether the member takes it.
#define OC_METHOD(Result, Name, Member, Locale, ...)                                                         \
  Result OC_COMPONENT::Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__))) {                                      \
    static_assert(!OC_USES_LOCALE(Locale) || TSide::HasLocale,                                               \
                  "method row " #Name ": Locale, but this side has no locale");                              \
    static_assert(                                                                                           \
        ::officecomp::components::MethodFits<Result, OC_USES_LOCALE(Locale), OC_INTERFACE,                   \
                                             decltype(&OC_INTERFACE::Member) OC_PP_IN_TYPES(__VA_ARGS__)>(), \
        "method row " #Name                                                                                  \
        ": its arguments, Locale column or result disagree with the interface member " #Member);             \
    CheckActive();                                                                                           \
    return ::officecomp::components::CallMember<Result, OC_USES_LOCALE(Locale)>(                             \
        ::officecomp::components::TRowAccess::Live(*this), &OC_INTERFACE::Member,                            \
        ::officecomp::components::TRowAccess::Lcid(*this) OC_PP_NAMES(__VA_ARGS__));                         \
  }
#include OC_METHODS

// Methods and collection accessors in one list, in file order, read by ReferenceOf in the same way
// as the event rows.
std::span<const ::officecomp::components::TMethodRow> OC_COMPONENT::MethodRows() {
  // The two flags are the use of the locale and whether the row is a collection. A collection row
  // gives the bare interface name as its result, although the accessor returns a ComPtr to it, and
  // it has no locale and no parameters.
  static constexpr ::officecomp::components::TMethodRow Rows[] = {
#define OC_METHOD(Result, Name, Member, Locale, ...)                                                         \
  {#Name, #Result, #Member, OC_USES_LOCALE(Locale), false, #__VA_ARGS__},
#define OC_COLLECTION(Accessor, Interface, Member) {#Accessor, #Interface, #Member, false, true, ""},
#include OC_METHODS
  };
  return Rows;
}
#endif

#undef OC_COMPONENT
#undef OC_BASE
#undef OC_INTERFACE
#undef OC_PROPERTIES
#undef OC_METHODS
#undef OC_EVENTS
#undef OC_ACTIVATION
#undef OC_HANDLER_KIND
#undef OC_HANDLER_TYPE
#undef OC_MEMBER_VERSIONS
#undef OC_FAMILIES
#undef OC_GATES
#undef OC_SINK
#undef OC_DISPATCHER
#undef OC_ROWS
#undef OC_ROW
