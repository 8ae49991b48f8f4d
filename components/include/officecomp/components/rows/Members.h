// Row expansion, inside the component's class body, last: the declarations its rows produce. Needs
// OC_COMPONENT (the class), OC_PROPERTIES (the property row file) and, where the component has them,
// OC_METHODS and OC_EVENTS (with OC_HANDLER_KIND); officecomp/components/Rows.h, and Handlers.h for
// the events, are included before the class. Optional: OC_FAMILIES, the namespace the Family column
// names (components::family by default).
//
//   public:    ClassInfo, GetClassInfo, PropertyRows; Get<X>/Set<X> per property row; the event
//              properties, EventTable, DeliverEvent, EventRows, EventSinkLink; the methods, the
//              collection accessors and MethodRows
//   protected: ApplyHeldValues (the activation rows), AnyHandlerAssigned, the dispatchers Do<Event>
//   private:   the held values FHeld, the handler slots F<Event>, the sinks' link (declared last, so
//              cut first when the component is destroyed)
//
// The class supplies what the families call: RowInterface() (the held interface, null while
// inactive), RowLocale() on a side with a locale, RowGateAllows() for rows of a family with the Own
// gate, and UpdateInterfaceConnection() when it has events. No include guard: one inclusion per class.
// It ends in the private section and undefines the naming macros.

#ifndef OC_FAMILIES
#define OC_FAMILIES ::officecomp::components::family
#endif
#ifndef OC_DISPATCHER
#define OC_DISPATCHER(Name) OC_PP_CAT(Do, Name)
#endif

public:
static const ::officecomp::TClassInfo& ClassInfo();
const ::officecomp::TClassInfo& GetClassInfo() const override;
// The property rows as data, in published order.
static std::span<const ::officecomp::components::TPropertyRow> PropertyRows();

#define OC_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                    \
  Type Get##Name() const;                                                                                    \
  void Set##Name(::officecomp::components::TParam<Type> Value);
#include OC_PROPERTIES

#ifdef OC_EVENTS
// Setting a handler also connects or disconnects the sink (UpdateInterfaceConnection).
#define OC_EVENT(Name, DispId, ...)                                                                          \
  const OC_HANDLER_TYPE(Name) & Get##Name() const noexcept {                                                 \
    return F##Name;                                                                                          \
  }                                                                                                          \
  void Set##Name(const OC_HANDLER_TYPE(Name) & Value);
#include OC_EVENTS
// The sink's table: one entry per event row, in table order.
static std::span<const ::officecomp::components::TEventEntry<OC_COMPONENT>> EventTable() noexcept;
// What the sink calls: delivers the event of a DISPID (S_OK for one the rows do not have).
static HRESULT DeliverEvent(OC_COMPONENT& Component, DISPID Id, DISPPARAMS* Params, std::uint32_t* ArgErr);
static std::span<const ::officecomp::components::TEventRow> EventRows();
const ::officecomp::components::TEventSinkLink<OC_COMPONENT>& EventSinkLink() const noexcept {
  return FSinkLink;
}
#endif

#ifdef OC_METHODS
// The method and collection rows as data, in table order.
static std::span<const ::officecomp::components::TMethodRow> MethodRows();
#define OC_COLLECTION(Accessor, Interface, Member) ComPtr<Interface> Accessor() const;
#define OC_METHOD(Result, Name, Member, Locale, ...) Result Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__)));
#include OC_METHODS
#endif

protected:
// Writes the held values into the live object by the activation rows (nothing without them).
void ApplyHeldValues();

#ifdef OC_EVENTS
bool AnyHandlerAssigned() const noexcept;
// The event dispatchers, in table order.
#define OC_EVENT(Name, DispId, ...)                                                                          \
  virtual HRESULT OC_DISPATCHER(Name)(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__)));
#include OC_EVENTS
#endif

private:
friend struct ::officecomp::components::TRowAccess;

// The held values and fields of the rows; the live families keep nothing.
struct THeldValues {
#define OC_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                    \
  [[no_unique_address]] ::officecomp::components::TStorageOf<OC_FAMILIES::Family, Type> Name{Initial};
#include OC_PROPERTIES
} FHeld;

#ifdef OC_EVENTS
// The switch DeliverEvent and the sink's Invoke fold in.
static HRESULT DeliverRows(OC_COMPONENT& Component, DISPID Id, DISPPARAMS* Params, std::uint32_t* ArgErr);
#ifdef OC_SINK
friend class OC_SINK;
#endif
#define OC_EVENT(Name, DispId, ...) OC_HANDLER_TYPE(Name) F##Name;
#include OC_EVENTS
// What each dispatcher of this class does (calls the handler): the sink calls it straight when the
// component's dispatcher is not overridden.
#define OC_EVENT(Name, DispId, ...) HRESULT Call##Name##Handler(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__)));
#include OC_EVENTS
::officecomp::components::TEventSinkLink<OC_COMPONENT> FSinkLink{*this};
#endif

#undef OC_COMPONENT
#undef OC_PROPERTIES
#undef OC_METHODS
#undef OC_EVENTS
#undef OC_HANDLER_KIND
#undef OC_HANDLER_TYPE
#undef OC_FAMILIES
#undef OC_SINK
#undef OC_DISPATCHER
