// Row expansion, inside the component's class body, last: the declarations its rows produce. The
// names come from the component's rows file (see rows/Define.h), included with rows/Handlers.h before
// the class.
//
//   public:    the constructor and destructor; ClassInfo, GetClassInfo, PropertyRows; Get<X>/Set<X>
//              per property row; the event properties, DeliverEvent and EventRows; the methods, the
//              collection accessors and MethodRows
//   protected: ApplyHeldValues (the activation rows), AnyHandlerAssigned, DefineProperties (the
//              extra form-file entries), the dispatchers in table order
//   private:   the held values FHeld, the handler slots (FHandlers), the sinks' link (declared last, so cut
//   first
//              when the component is destroyed)
//
// No include guard: one inclusion per class. It ends in the private section and undefines the names.

#ifndef OC_FAMILIES
#define OC_FAMILIES ::officecomp::components::family
#endif

public:
using TLife::TLife;
// Closes first (the life cycle's release, with every failure handed to the application's exception
// hook), while the rows still exist.
~OC_COMPONENT() override;

static const ::officecomp::TClassInfo& ClassInfo();
const ::officecomp::TClassInfo& GetClassInfo() const override;
// The property rows as data, in published order. This and EventRows and MethodRows are defined by
// rows/Tables.h in a test-support library (the side's <library>_rows), not in the library itself.
static std::span<const ::officecomp::components::TPropertyRow> PropertyRows();

#define OC_PROPERTY(Type, Name, Family, ...)                                                                 \
  Type Get##Name() const;                                                                                    \
  void Set##Name(::officecomp::components::TParam<Type> Value);
#include OC_PROPERTIES

#ifdef OC_EVENTS
// Setting a handler also connects or disconnects the sink (UpdateInterfaceConnection).
#define OC_EVENT(Name, DispId, ...)                                                                          \
  const OC_EVENT_HANDLER_TYPE(Name, __VA_ARGS__) & Get##Name() const noexcept {                              \
    return FHandlers                                                                                         \
               ? FHandlers->F##Name                                                                          \
               : ::officecomp::components::UnassignedHandler<OC_EVENT_HANDLER_TYPE(Name, __VA_ARGS__)>();    \
  }                                                                                                          \
  void Set##Name(const OC_EVENT_HANDLER_TYPE(Name, __VA_ARGS__) & Value);
#include OC_EVENTS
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
#define OC_METHOD(Result, Name, ...) Result Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__)));
#include OC_METHODS
#endif

protected:
// Writes the held values into the live object by the activation rows (nothing without them); false
// when a handler destroyed the component meanwhile (nothing of it may be touched then).
bool ApplyHeldValues();
void DefineProperties(::officecomp::TFiler& Filer) override;

#ifdef OC_EVENTS
bool AnyHandlerAssigned() const noexcept;
// The event dispatchers, in table order.
#define OC_EVENT(Name, DispId, ...)                                                                          \
  virtual HRESULT OC_EVENT_DISPATCHER(Name, __VA_ARGS__)(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__)));
#include OC_EVENTS
#else
bool AnyHandlerAssigned() const noexcept {
  return false;
}
#endif

private:
friend struct ::officecomp::components::TRowAccess;
template <class, class> friend class ::officecomp::components::TLifeCycle;

// The held values and fields of the rows; the live families keep nothing.
struct THeldValues {
  THeldValues(); // each from its row's Initial
#define OC_PROPERTY(Type, Name, Family, ...)                                                                 \
  [[no_unique_address]] ::officecomp::components::TStorageOf<OC_FAMILIES::Family, Type> Name;
#include OC_PROPERTIES
  char FEnd;
} FHeld;

#ifdef OC_EVENTS
// The handler slots, made with the first handler assigned: a component that has none (most of them,
// most of the time) keeps one null pointer instead of a slot per event, which halves an Excel
// application component and what destroying it reads.
struct THandlers {
#define OC_EVENT(Name, DispId, ...) OC_EVENT_HANDLER_TYPE(Name, __VA_ARGS__) F##Name;
#include OC_EVENTS
};
std::unique_ptr<THandlers> FHandlers;
// What each dispatcher of this class does (calls the handler): the sink calls it straight when the
// component's dispatcher is not overridden.
#define OC_EVENT(Name, DispId, ...) HRESULT Call##Name##Handler(OC_PP_LIST(OC_PP_PARAMS(__VA_ARGS__)));
#include OC_EVENTS
::officecomp::components::TEventSinkLink<OC_COMPONENT> FSinkLink{*this};
#endif

#include "officecomp/components/rows/Undefine.h"
