// TWordApplication, the root of every Word component tree: it starts a new Word when activated,
// records its major version, writes the configured settings into it, connects its event sink whenever
// it is active (to ApplicationEvents2, or ApplicationEvents for Word 8), and releases it (after
// Quit(false) when QuitOnClose is set) when deactivated; Word quitting by itself deactivates it. Its
// properties, methods and events are declared one line per row in the .def files next to this header
// and expand through the shared row expansions (officecomp/components/rows); its life cycle is the
// shared one (officecomp/components/Lifecycle.h).
//
// Failures: object creation and every call to Word raise the automation runtime's exceptions
// unchanged; a method or GetWordDocuments used while inactive raises EWordError "Cannot perform this
// operation on an inactive <Name> component". A failed activation releases Word and leaves the
// component inactive. An ApplicationQuit handler that raises still lets the component deactivate; its
// exception then goes where a handler's exception goes (the application's exception hook).
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/bindings/WordInterfaces.h"
#include "officecomp/components/Rows.h"
#include "officecomp/word/WordComponent.h"

#include <cstdint>
#include <string_view>

namespace officecomp::word {

// The handler types of the application's events, TApplication<Event>Event (apart from the Excel
// side's types of the same names, in their own namespace), and its sink TWordApplicationEvents.
#include "officecomp/word/WordApplicationRows.h"
#include "officecomp/components/rows/Handlers.h"

class TWordApplication : public components::RowsBase<TWordApplication> {
public:
  // Besides IUnknown and IDispatch the sink answers the event interface of the version:
  // ApplicationEvents2 while WordMajorVersion is above 8, ApplicationEvents while it is 8.
  static bool SinkAnswers(const IID& riid) noexcept;

protected:
  // Creates Word and records its version.
  components::TAcquired<Word::_Application> Acquire();
  // Quit(false, EmptyParam, EmptyParam), also while Word is already quitting (it joins the quit under
  // way).
  static void Quit(Word::_Application* Live);

private:
  // Runs an event's handler call; after Word's quit event's handler, closes the component.
  template <class F> HRESULT AroundEvent(std::string_view Name, F&& Call) {
    if (Name != "ApplicationQuit") return Call();
    return QuitEvent([](void* C) { return (*static_cast<F*>(C))(); }, &Call);
  }
  [[gnu::noinline]] HRESULT QuitEvent(HRESULT (*Deliver)(void*), void* Call);

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::word
