// TWordApplication, the root of every Word component tree: it starts a new Word when activated,
// records its major version, writes the configured settings into it, connects its event sink whenever
// it is active (to ApplicationEvents2, or ApplicationEvents for Word 8), and releases it (after
// Quit(false) when QuitOnClose is set) when deactivated; Word quitting by itself deactivates it. Its
// properties, methods and events are declared one line per row in the .def files next to this header
// and expand through the shared row expansions (officecomp/components/rows).
//
// Failures: object creation and every call to Word raise the automation runtime's exceptions
// unchanged; a method or GetWordDocuments used while inactive raises EWordError "Cannot perform this
// operation on an inactive <Name> component". A failed activation releases Word and leaves the
// component inactive.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/WordInterfaces.h"
#include "officecomp/components/Rows.h"
#include "officecomp/word/WordComponent.h"

#include <cstdint>
#include <string_view>

#define OC_COMPONENT TWordApplication
#define OC_HANDLER_KIND Application
#define OC_PROPERTIES "officecomp/word/WordApplicationProperties.def"
#define OC_METHODS "officecomp/word/WordApplicationMethods.def"
#define OC_EVENTS "officecomp/word/WordApplicationEvents.def"

namespace officecomp::word {

// The handler types of the application's events: TApplication<Event>Event (apart from the Excel
// side's types of the same names, in their own namespace).
#include "officecomp/components/rows/Handlers.h"

class TWordApplication;

// The sink Word's application events call; the component creates one per connection and keeps only
// the cookie. Besides IUnknown and IDispatch it answers the event interface of the version:
// ApplicationEvents2 while WordMajorVersion is above 8, ApplicationEvents while it is 8.
class TWordApplicationEvents : public components::TComponentSink<TWordApplication> {
public:
  using TComponentSink::TComponentSink;

protected:
  void* DoQueryInterface(const IID& riid) noexcept override;
};

class TWordApplication : public TWordComponent {
public:
  explicit TWordApplication(TComponent* AOwner);
  // Closes first (quitting Word when QuitOnClose is set); a failure goes to the application's
  // exception hook, and Word is released all the same.
  ~TWordApplication() override;

  // Connects the sink when active and none is connected; handlers play no part. Never raises for a
  // source that refuses the sink: the cookie then stays 0.
  void UpdateInterfaceConnection();
  // The connection cookie of the event sink; 0 while none is connected.
  std::uint32_t GetConnection() const noexcept { return FConnection; }

protected:
  bool DoGetActive() const override;
  // Creates Word, records its version, applies the held values, connects the sink; any failure
  // releases Word and propagates.
  void DoCreateHandle() override;
  // Quit(false, EmptyParam, EmptyParam) when QuitOnClose (also while Word is already quitting: it
  // joins the quit under way), then disconnect (also after a failed Quit), then release whatever
  // happened; a failure propagates.
  void DoFreeHandle() override;

private:
  // What the property families call.
  Word::_Application* RowInterface() const noexcept { return FWordApplication.Get(); }
  // Runs an event's handler call; after Word's quit event's handler, closes the component.
  template <class F> HRESULT AroundEvent(std::string_view Name, F&& Call) {
    if (Name != "ApplicationQuit") return Call();
    return QuitEvent([](void* C) { return (*static_cast<F*>(C))(); }, &Call);
  }
  [[gnu::noinline]] HRESULT QuitEvent(HRESULT (*Deliver)(void*), void* Call);

  ComPtr<Word::_Application> FWordApplication;
  std::uint32_t FConnection = 0;

  // Properties, events, methods: the rows' members.
#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::word

// The sink's code lives beside the component's switch over its events (WordApplication.cpp).
extern template class officecomp::components::TComponentSink<officecomp::word::TWordApplication>;
