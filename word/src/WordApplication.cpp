// TWordApplication: its rows expanded through the shared row expansions, then what is its own:
// activation, deactivation, the connection of its event sink by Word's version, and Word's quit event
// closing the component.
#include "officecomp/word/WordApplication.h"

#include "WordInterfaceVersions.h"
#include "WordVersion.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/WordCreators.h"
#include "officecomp/bindings/WordIds.h"

#include <exception>
#include <string_view>

namespace officecomp::word {

// The Gate column of the Word components' activation rows.
namespace gate {
using components::gate::AnyVersion;
using Word9 = components::gate::Above<8>;
} // namespace gate

// Word's quit event closes the component once its handler has run (unless the handler destroyed it).
#define OC_EVENT_WRAP(Name, Call) AroundEvent(#Name, [&] { return Call; })

#define OC_COMPONENT TWordApplication
#define OC_BASE TWordComponent
#define OC_INTERFACE Word::_Application
#define OC_HANDLER_KIND Application
#define OC_PROPERTIES "officecomp/word/WordApplicationProperties.def"
#define OC_METHODS "officecomp/word/WordApplicationMethods.def"
#define OC_EVENTS "officecomp/word/WordApplicationEvents.def"
#define OC_ACTIVATION "WordApplicationActivation.def"
#define OC_MEMBER_VERSIONS versions::Word::_Application
#define OC_GATES ::officecomp::word::gate
#include "officecomp/components/rows/Define.h"

namespace {
// The event interface of the version at this moment: ApplicationEvents2 from Word 9 on.
const IID& EventInterface() noexcept {
  return WordMajorVersion() > 8 ? Word::DIID_ApplicationEvents2 : Word::DIID_ApplicationEvents;
}
} // namespace

void* TWordApplicationEvents::DoQueryInterface(const IID& riid) noexcept {
  const std::int32_t Version = WordMajorVersion();
  if ((Version > 8 && IsEqualGUID(riid, Word::DIID_ApplicationEvents2)) ||
      (Version == 8 && IsEqualGUID(riid, Word::DIID_ApplicationEvents)))
    return static_cast<IDispatch*>(this);
  return nullptr;
}

TWordApplication::TWordApplication(TComponent* AOwner) : TWordComponent(AOwner) {}

TWordApplication::~TWordApplication() {
  // Destroyed from a handler while DoFreeHandle waits for Quit: that frame will find the component
  // gone and touch nothing, so the sink is disconnected here, before the interface goes.
  if (Releasing() && FWordApplication)
    components::DisconnectEventSink(FWordApplication.Get(), EventInterface(), FConnection);
  CloseOnDestroy();
}

// ---- Activation and deactivation ----------------------------------------------------------------------

bool TWordApplication::DoGetActive() const {
  return static_cast<bool>(FWordApplication);
}

void TWordApplication::DoCreateHandle() {
  FWordApplication = Word::CoWordApplication::Create();
  try {
    ReadWordMajorVersion(FWordApplication.Get());
    ApplyHeldValues();
    UpdateInterfaceConnection();
  } catch (...) {
    // Settings already written stay written; Word is not told to quit.
    FWordApplication = nullptr;
    throw;
  }
}

void TWordApplication::DoFreeHandle() {
  if (!FWordApplication) return;
  // Quit raises events, whose handlers may close or destroy this component: the interface is kept
  // alive here for the length of the call, and nothing of the component is touched once it is gone.
  TAliveCheck Alive(*this);
  const ComPtr<Word::_Application> Live = FWordApplication;
  // Whatever Quit and the disconnection do, Word is released. A cookie that a failed disconnection
  // left behind belongs to the Word just released and means nothing to the next one, so it goes too.
  struct TRelease {
    TWordApplication& Self;
    TAliveCheck& Alive;
    ~TRelease() {
      if (!Alive) return;
      Self.FWordApplication = nullptr;
      Self.FConnection = 0;
    }
  } Release{*this, Alive};
  // The sink is disconnected even when Quit fails: a Word that refused to quit lives on, and a sink
  // left connected to it would deliver its later events to a component that may be gone by then.
  std::exception_ptr QuitFailure;
  if (FHeld.QuitOnClose.Value) {
    try {
      CheckAutoResult(Live->Quit(OleVariant::FromBool(WordFalse), EmptyParam, EmptyParam));
    } catch (...) {
      QuitFailure = std::current_exception();
    }
    if (!Alive) return; // destroyed by a handler meanwhile: its destructor disconnected the sink
  }
  components::DisconnectEventSink(Live.Get(), EventInterface(), FConnection);
  if (QuitFailure) std::rethrow_exception(QuitFailure);
}

// ---- Events -------------------------------------------------------------------------------------------

void TWordApplication::UpdateInterfaceConnection() {
  if (!FWordApplication || FConnection != 0) return;
  components::ConnectEventSink<TWordApplicationEvents>(*this, FWordApplication.Get(), EventInterface(),
                                                       FConnection);
}

HRESULT TWordApplication::QuitEvent(HRESULT (*Deliver)(void*), void* Call) {
  TAliveCheck Alive(*this);
  const HRESULT Result = Deliver(Call);
  // Word is going: the component deactivates itself (its active documents and ranges first).
  if (Alive) Close();
  return Result;
}

} // namespace officecomp::word

template class officecomp::components::TComponentSink<officecomp::word::TWordApplication>;
