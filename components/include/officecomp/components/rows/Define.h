// Row expansion, in the component's source file at namespace scope: the definitions its rows produce
// (getters and setters through the families, metadata and the extra form-file entries, the property,
// method and event rows as data, the activation step, the event properties, dispatchers and the
// switch the sink calls, the methods and collection accessors, the destructor) and the compile-time
// checks that tie each row to its family and its interface member.
//
// A component names itself once, in its rows file (no include guard), which its header includes before
// rows/Handlers.h and its source before this file:
//
//   #define OC_COMPONENT TExcelFoo                     the class
//   #define OC_BASE TExcelComponent                    the side's base
//   #define OC_INTERFACE Excel::_Foo                   the interface it holds
//   #define OC_PARENT TExcelWorkbook                   the class of its parent (none: an application)
//   #define OC_HANDLER_KIND Foo                        handler types are T<Kind><Event>Event
//   #define OC_PROPERTIES "officecomp/excel/ExcelFooProperties.def"
//   #define OC_METHODS "..."  OC_EVENTS "..."          where it has them
//   #define OC_ACTIVATION "ExcelFooActivation.def"     where activation applies held values
//   #define OC_SINK TExcelFooEvents                    its sink class, where it has events,
//   #define OC_SINK_POLICY WhileHandlerAssigned        connected while a handler is assigned, or
//                                                      WhileActive
//   #define OC_SINK_IID Excel::DIID_FooEvents          the event interface (an expression)
//   #define OC_MEMBER_VERSIONS versions::Excel::_Foo   each member's first version (optional)
//   #define OC_FAMILIES, OC_RULES                      the namespaces of the Family and Rule columns
//                                                      (optional: components::family, ::rule)
//   #define OC_EVENT_WRAP(Name, Call)                  wraps each dispatcher's handler call (optional)
//
// The rows (one line each, in the .def files; attributes in any order, each optional):
//
//   OC_PROPERTY(Type, Name, Family, Locale, Member(M), DispId(n), DispId(n, EmptyParamFirst), ByName,
//               Named(M), Initial(v), Default(v), NoDefault, Entry(N))
//   OC_METHOD(Result, Name, (Type, Argument)..., Locale, Member(M), DispId(n))
//   OC_COLLECTION(Accessor, Interface, Member)
//   OC_EVENT(Name, DISPID, (Type, Parameter)..., Handler(T), Dispatcher(D))
//   OC_APPLY(Name, Rule)            OC_NOT_APPLIED(Name)
//
// A row that disagrees with its family or its interface fails to build with a message naming the row
// and the column that is wrong. No include guard; it undefines the names at its end.

// Everything it needs comes with officecomp/components/Rows.h, which the component's header includes
// outside its namespace; this file is included inside it.
#include "officecomp/components/Rows.h"

#ifndef OC_FAMILIES
#define OC_FAMILIES ::officecomp::components::family
#endif
#ifndef OC_RULES
#define OC_RULES ::officecomp::components::rule
#endif
#ifndef OC_MEMBER_VERSIONS
#define OC_MEMBER_VERSIONS void
#endif

#undef OC_ROW_TYPES // this component's row types, always
#include "officecomp/components/rows/Types.h"

// ---- Checks of the property rows ---------------------------------------------------------------------

#define OC_ROW_FAULT(Name)                                                                                   \
  ::officecomp::components::PropertyFault<OC_ROW(Name), OC_COMPONENT, OC_INTERFACE, OC_MEMBER_VERSIONS>()
#define OC_PROPERTY(Type, Name, Family, ...)                                                                 \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::DefaultColumn,                    \
                "property row " #Name ": the Default column: the family " #Family                            \
                " is not stored with a default");                                                            \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::LocaleOnSide,                     \
                "property row " #Name ": the Locale column: this side has no locale");                       \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::NoGetter,                         \
                "property row " #Name ": the Member column: the interface has no getter of that member");    \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::GetterLocale,                     \
                "property row " #Name ": the Locale column: the interface member takes a locale exactly "    \
                "when the row says Locale");                                                                 \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::GetterType,                       \
                "property row " #Name ": the Type column (" #Type ") is not the type of the interface "      \
                "member");                                                                                   \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::NoSetter,                         \
                "property row " #Name ": the Family column: " #Family                                        \
                " writes, but the interface has no setter of that member");                                  \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::SetterLocale,                     \
                "property row " #Name ": the Locale column: the interface member's setter takes a locale "   \
                "exactly when the row says Locale");                                                         \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::SetterType,                       \
                "property row " #Name ": the Type column (" #Type ") is not the type of the interface "      \
                "member's setter");                                                                          \
  static_assert(OC_ROW_FAULT(Name) != ::officecomp::components::TRowFault::Version,                          \
                "property row " #Name ": the Family column: " #Family                                        \
                " does not gate the version the member exists from");
#include OC_PROPERTIES
#undef OC_ROW_FAULT

// ---- Getters and setters ---------------------------------------------------------------------------------

#define OC_PROPERTY(Type, Name, Family, ...)                                                                 \
  Type OC_COMPONENT::Get##Name() const {                                                                     \
    return OC_FAMILIES::Family::Get<OC_ROW(Name)>(*this, FHeld.Name);                                        \
  }                                                                                                          \
  void OC_COMPONENT::Set##Name(::officecomp::components::TParam<Type> Value) {                               \
    OC_FAMILIES::Family::Set<OC_ROW(Name)>(*this, FHeld.Name, Value);                                        \
  }
#include OC_PROPERTIES

OC_COMPONENT::THeldValues::THeldValues()
    :
#define OC_PROPERTY(Type, Name, Family, ...) Name(OC_ROW(Name)::InitialValue()),
#include OC_PROPERTIES
      FEnd(0) {
}

OC_COMPONENT::~OC_COMPONENT() {
  Destroying();
}

// ---- Metadata and the extra form-file entries ----------------------------------------------------------

const ::officecomp::TClassInfo& OC_COMPONENT::ClassInfo() {
  static const ::officecomp::TPropInfo Props[] = {
#define OC_PROPERTY(Type, Name, Family, ...)                                                                 \
  OC_FAMILIES::Family::Store::Info<&OC_COMPONENT::Get##Name, &OC_COMPONENT::Set##Name, OC_ROW(Name)>(#Name),
#include OC_PROPERTIES
#ifdef OC_EVENTS
#define OC_EVENT(Name, DispId, ...)                                                                          \
  ::officecomp::Prop<&OC_COMPONENT::Get##Name, &OC_COMPONENT::Set##Name>(#Name),
#include OC_EVENTS
#endif
  };
  static const ::officecomp::TClassInfo Info{OC_PP_STR(OC_COMPONENT), &OC_BASE::ClassInfo(),
                                             &::officecomp::CreateComponentOf<OC_COMPONENT>, Props};
  return Info;
}

const ::officecomp::TClassInfo& OC_COMPONENT::GetClassInfo() const {
  return ClassInfo();
}

void OC_COMPONENT::DefineProperties(::officecomp::TFiler& Filer) {
  OC_BASE::DefineProperties(Filer);
#define OC_PROPERTY(Type, Name, Family, ...)                                                                 \
  OC_FAMILIES::Family::Store::Define<OC_ROW(Name), &OC_COMPONENT::Get##Name, &OC_COMPONENT::Set##Name>(      \
      Filer, *this);
#include OC_PROPERTIES
}

// ---- The activation step ------------------------------------------------------------------------------

#ifdef OC_ACTIVATION
namespace OC_ROWS {

constexpr int AppliedRowCount = 0
#define OC_PROPERTY(Type, Name, Family, ...) +(OC_FAMILIES::Family::Applied ? 1 : 0)
#include OC_PROPERTIES
    ;
constexpr int ListedCount = 0
#define OC_APPLY(Name, Rule) +1
#define OC_NOT_APPLIED(Name) +1
#include OC_ACTIVATION
    ;
static_assert(ListedCount == AppliedRowCount, "every held value is either applied or listed as not applied");

#define OC_APPLY(Name, Rule)                                                                                 \
  static_assert(TRow_##Name::Family::Applied, "activation row " #Name ": not a held value");                 \
  static_assert(OC_RULES::Rule::Fits<TRow_##Name::Type>,                                                     \
                "activation row " #Name ": the Rule column: " #Rule " does not take the property's type");
#define OC_NOT_APPLIED(Name) static_assert(TRow_##Name::Family::Applied, #Name " is not a held value");
#include OC_ACTIVATION

} // namespace OC_ROWS

bool OC_COMPONENT::ApplyHeldValues() {
  TAliveCheck Alive(*this);
#define OC_APPLY(Name, Rule)                                                                                 \
  {                                                                                                          \
    const auto Held = FHeld.Name.Value;                                                                      \
    OC_RULES::Rule::Apply(*this, &OC_COMPONENT::Get##Name, &OC_COMPONENT::Set##Name, Held);                  \
    if (!Alive) return false;                                                                                \
  }
#include OC_ACTIVATION
  return true;
}
#else
bool OC_COMPONENT::ApplyHeldValues() {
  return true;
}
#endif

// ---- Events -----------------------------------------------------------------------------------------------

#ifdef OC_EVENTS
// A component may wrap its dispatchers (OC_EVENT_WRAP(Name, Call) -> an expression giving the
// HRESULT), to do something of its own around an event's handler; by default the call alone.
#ifndef OC_EVENT_WRAP
#define OC_EVENT_WRAP(Name, Call) Call
#endif

bool OC_COMPONENT::AnyHandlerAssigned() const noexcept {
  if (!FHandlers) return false;
  return false
#define OC_EVENT(Name, DispId, ...) || FHandlers->F##Name.Assigned()
#include OC_EVENTS
      ;
}

#define OC_EVENT(Name, DispId, ...)                                                                          \
  void OC_COMPONENT::Set##Name(const OC_EVENT_HANDLER_TYPE(Name, __VA_ARGS__) & Value) {                     \
    if (FHandlers || Value.Assigned()) { /* no slots are made for an unassigned handler */                   \
      if (!FHandlers) FHandlers = std::make_unique<THandlers>();                                             \
      FHandlers->F##Name = Value;                                                                            \
    }                                                                                                        \
    UpdateInterfaceConnection();                                                                             \
  }                                                                                                          \
  OC_EVENT_INLINE HRESULT OC_COMPONENT::Call##Name##Handler(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__))) {         \
    return OC_EVENT_WRAP(Name, (FHandlers ? ::officecomp::components::DispatchEvent(                         \
                                                FHandlers->F##Name OC_PP_NAMES(__VA_ARGS__))                 \
                                          : HRESULT(S_OK)));                                                 \
  }                                                                                                          \
  HRESULT OC_COMPONENT::OC_EVENT_DISPATCHER(Name, __VA_ARGS__)(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__))) {      \
    return Call##Name##Handler(OC_PP_LIST(OC_PP_NAMES(__VA_ARGS__)));                                        \
  }
#include OC_EVENTS
#undef OC_EVENT_WRAP

// One switch: two rows with one DISPID fail to build ("duplicate case value").
HRESULT OC_COMPONENT::DeliverEvent(OC_COMPONENT& Component, DISPID Id, DISPPARAMS* Params,
                                   std::uint32_t* ArgErr) {
  switch (Id) {
#define OC_EVENT(Name, DispId, ...)                                                                          \
  case DispId:                                                                                               \
    return ::officecomp::components::DeliverDirect<&OC_COMPONENT::OC_EVENT_DISPATCHER(Name, __VA_ARGS__),    \
                                                   &OC_COMPONENT::Call##Name##Handler>(Component, Params,    \
                                                                                       ArgErr);
#include OC_EVENTS
  default: return S_OK;
  }
}

#endif

// ---- Methods and collection accessors ------------------------------------------------------------------

#ifdef OC_METHODS

#define OC_COLLECTION(Accessor, Interface, Member)                                                           \
  ComPtr<Interface> OC_COMPONENT::Accessor() const {                                                         \
    CheckActive();                                                                                           \
    return ::officecomp::components::CallMember<ComPtr<Interface>, false>(                                   \
        ::officecomp::components::TRowAccess::Live(*this), &OC_INTERFACE::get_##Member, 0);                  \
  }
// The body is a template over the interface, so that a late-bound row names no typed member: the
// branch it does not take is never instantiated.
#define OC_METHOD(Result, Name, ...)                                                                         \
  Result OC_COMPONENT::Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__))) {                                      \
    using Row = OC_ROWS::TMethod_##Name;                                                                     \
    static_assert(!Row::UsesLocale || TSide::HasLocale,                                                      \
                  "method row " #Name ": the Locale column: this side has no locale");                       \
    return [&]<class I_>(I_* Live_) -> Result {                                                              \
      if constexpr (Row::LateBound) {                                                                        \
        CheckActive();                                                                                       \
        return ::officecomp::components::CallLateBound<Result>(Live_, Row::DispId OC_PP_NAMES(__VA_ARGS__)); \
      } else {                                                                                               \
        static_assert(Row::template HasMember<I_>(),                                                         \
                      "method row " #Name ": the Member column: the interface has no such member");          \
        static_assert(::officecomp::components::MethodFits<                                                  \
                          Result, Row::UsesLocale, I_,                                                       \
                          decltype(Row::template MemberOf<I_>()) OC_PP_IN_TYPES(__VA_ARGS__)>(),             \
                      "method row " #Name ": its arguments, Locale column or result disagree with the "      \
                      "interface member");                                                                   \
        CheckActive();                                                                                       \
        return ::officecomp::components::CallMember<Result, Row::UsesLocale>(                                \
            Live_, Row::template MemberOf<I_>(),                                                             \
            ::officecomp::components::RowLcid<Row>(*this) OC_PP_NAMES(__VA_ARGS__));                         \
      }                                                                                                      \
    }(::officecomp::components::TRowAccess::Live(*this));                                                    \
  }
#include OC_METHODS

#endif

#include "officecomp/components/rows/Undefine.h"
#undef OC_ROWS
#undef OC_ROW
// OC_ROW_TYPES stays defined: rows/Tables.h right after this file uses the row types made here.
