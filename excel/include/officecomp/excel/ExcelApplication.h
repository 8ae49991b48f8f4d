// TExcelApplication, the root of every Excel component tree: it starts a new Excel when activated,
// records its major version, writes the configured settings into it, delivers its events to the
// assigned handlers and releases it (after Quit when QuitOnClose is set) when deactivated. Its
// properties, methods and events are declared one line per row in the .def files next to this header.
//
// Failures: object creation and every call to Excel raise the automation runtime's exceptions
// (EOleSysError / EOleException) unchanged; a method or collection accessor used while inactive raises
// EExcelError "Cannot perform this operation on an inactive <Name> component". A failed activation
// releases Excel and leaves the component inactive.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/excel/EventSink.h"
#include "officecomp/excel/ExcelComponent.h"
#include "officecomp/excel/PropertyFamilies.h"

#include <cstdint>
#include <span>
#include <type_traits>

namespace officecomp::excel {

// The handler types of the application's events: TApplication<Event>Event.
#define XL_APP_EVENT(Name, DispId, ...)                                                                      \
  using TApplication##Name##Event = TEventHandler<void(OFFICECOMP_EVENT_PARAMS(__VA_ARGS__))>;
#include "officecomp/excel/ExcelApplicationEvents.def"

class TExcelApplication;

// The sink Excel's AppEvents connection point calls; the component creates one per connection and
// keeps only the cookie.
class TExcelApplicationEvents : public TEventSink<TExcelApplication> {
public:
  explicit TExcelApplicationEvents(TExcelApplication& Component);
  // One entry per event row, in table order.
  static std::span<const TEventEntry<TExcelApplication>> Table() noexcept;
};

class TExcelApplication : public TExcelComponent {
protected:
  template <class T> using In = xlrows::In<T>;

public:
  explicit TExcelApplication(TComponent* AOwner);
  // Closes first (quitting Excel when QuitOnClose is set); a failure goes to the application's
  // exception hook, and Excel is released all the same.
  ~TExcelApplication() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override;

  // ---- Published properties, after About and Active ----
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                \
  Type Get##Name() const;                                                                                    \
  void Set##Name(TParam<Type> Value);
#include "officecomp/excel/ExcelApplicationProperties.def"

  // ---- Published events: setting a handler also connects or disconnects the sink ----
#define XL_APP_EVENT(Name, DispId, ...)                                                                      \
  const TApplication##Name##Event& Get##Name() const noexcept {                                              \
    return F##Name;                                                                                          \
  }                                                                                                          \
  void Set##Name(const TApplication##Name##Event& Value);
#include "officecomp/excel/ExcelApplicationEvents.def"

  // ---- The live collections and the methods of Excel's Application object ----
#define XL_APP_COLLECTION(Accessor, Interface, Member) ComPtr<Interface> Accessor() const;
#define XL_APP_METHOD(Result, Name, Member, Locale, ...)                                                     \
  Result Name(OC_XL_PARAMS(OC_XL_IN_PARAMS(__VA_ARGS__)));
#include "officecomp/excel/ExcelApplicationMethods.def"

  // Connects the sink when active, some handler is assigned and no sink is connected; disconnects it
  // when no handler is assigned and one is connected. Does nothing while inactive. Never raises for a
  // source that has no AppEvents point or refuses the sink: the cookie then stays 0.
  void UpdateInterfaceConnection();
  // The connection cookie of the event sink; 0 while none is connected.
  std::uint32_t GetConnection() const noexcept {
    return FConnection;
  }

protected:
  bool DoGetActive() const override;
  // Creates Excel, records its version, applies the held values, connects the sink; any failure
  // releases Excel and propagates.
  void DoCreateHandle() override;
  // Quit when QuitOnClose, then disconnect (also after a failed Quit), then release whatever happened;
  // a failure propagates.
  void DoFreeHandle() override;

  // The event dispatchers, in table order behind the base's virtual operations.
#define XL_APP_EVENT(Name, DispId, ...) virtual HRESULT Do##Name(OFFICECOMP_EVENT_PARAMS(__VA_ARGS__));
#include "officecomp/excel/ExcelApplicationEvents.def"

private:
  friend class TExcelApplicationEvents;
  friend struct TExcelApplicationAccess;

  void ApplyHeldValues();
  bool AnyHandlerAssigned() const noexcept;

  ComPtr<Excel::_Application> FExcelApplication;
  std::uint32_t FConnection = 0;
  bool FReleasing = false; // DoFreeHandle is under way

  // The held values of the H, H9 and HG rows and the plain fields of the F rows (QuitOnClose,
  // LocaleID); R, R9 and W rows keep nothing.
  struct THeldValues {
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                \
  [[no_unique_address]] TRowStorage<family::Family, Type> Name;
#include "officecomp/excel/ExcelApplicationProperties.def"
  } FHeld;

  // The handler slots.
#define XL_APP_EVENT(Name, DispId, ...) TApplication##Name##Event F##Name;
#include "officecomp/excel/ExcelApplicationEvents.def"

  // What the sinks reach this component through; declared last, so it is cut first when the component
  // is destroyed.
  TEventSinkLink<TExcelApplication> FSinkLink{*this};
};

} // namespace officecomp::excel
