// TLifeCycle, what every component built from rows shares between its side's base and its own code:
// the held interface and the sink cookie, the parent check by class and the missing-parent message,
// the guarded acquisition that keeps nothing when it fails or when a handler destroys, deactivates or
// re-parents the component meanwhile, the held values written only into an object the acquisition
// added, the release (after Quit for an application that quits on close), the sink connected by the
// component's policy, and the destructor. A component derives from RowsBase<TFoo> and supplies only
//
//   components::TAcquired<I> Acquire(TParent& Parent);   below a parent: open, add, take, narrow
//   components::TAcquired<I> Acquire();                  an application: create it
//   static void Quit(I* Live);                           an application: how it is told to quit
//                                                        (with a QuitOnClose row saying when)
//
// and what is truly its own. Its names (class, side base, interface, parent class, sink, policy and
// event interface) come from its rows file through rows/Handlers.h, which also declares RowsOf, the
// lookup RowsBase uses.
//
// Failures: activation raises the side's error "'<Name>.Parent' property must be set before
// activating" without a parent of the class the component names, and passes every failure of the
// acquisition, the held values and the connection on after releasing what it obtained (the component
// stays inactive). A release that fails to quit raises that failure once the sink is disconnected and
// the object released.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/components/ComponentBase.h"
#include "officecomp/components/EventSink.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace officecomp::components {

// When a component's sink is connected: while the component is active and some handler is assigned
// (clearing the last handler disconnects), whenever it is active (only its release disconnects), or
// never (a component without events).
namespace sink {
struct WhileHandlerAssigned {
  static constexpr bool Always = false;
};
struct WhileActive {
  static constexpr bool Always = true;
};
struct None {};
} // namespace sink

// What an acquisition obtained: the object, and whether it was added (only an added object receives
// the held values).
template <class I> struct TAcquired {
  ComPtr<I> Object;
  bool Added = false;
};

namespace detail {
std::string ParentMissingMessage(const std::string& Name);
} // namespace detail

// Names a component's rows file gives, found by argument-dependent lookup of RowsOf(C*), which
// rows/Handlers.h declares in the component's namespace.
template <class C, class R> class TLifeCycle;
template <class C> using TRowsNames = decltype(RowsOf(static_cast<C*>(nullptr)));
template <class C> using RowsBase = TLifeCycle<C, TRowsNames<C>>;

template <class C, class R> class TLifeCycle : public R::Base {
  using Base = typename R::Base;
  using I = typename R::Interface;
  using P = typename R::Parent;
  using Tree = typename Base::TTreeComponent;

protected:
  using TAliveCheck = typename Base::TAliveCheck;

public:
  using TLife = TLifeCycle;
  using TInterface = I;
  using TParentComponent = P;
  using Base::Base;

  // The held interface, null while inactive: what components below this one acquire from.
  I* HeldInterface() const noexcept { return FInterface.Get(); }
  // The connection cookie of the event sink; 0 while none is connected.
  std::uint32_t GetConnection() const noexcept { return FConnection; }
  // Connects or disconnects the sink by the component's policy; nothing while inactive. Never raises
  // for a source without the connection point or one that refuses the sink: the cookie stays 0.
  void UpdateInterfaceConnection() {
    if constexpr (!std::is_void_v<typename R::Sink>) {
      if (!FInterface) return;
      const bool Wanted = R::SinkPolicy::Always || Self().AnyHandlerAssigned();
      if (Wanted && FConnection == 0)
        ConnectEventSink<typename R::Sink>(Self(), FInterface.Get(), R::EventInterface(), FConnection);
      else if (!Wanted && FConnection != 0)
        DisconnectEventSink(FInterface.Get(), R::EventInterface(), FConnection);
    }
  }

protected:
  // A parent of the class the component names (or a descendant); an application takes the base's.
  bool DoCheckParent(Tree* Component) override {
    if constexpr (std::is_void_v<P>)
      return Base::DoCheckParent(Component);
    else
      return dynamic_cast<P*>(Component) != nullptr;
  }
  bool DoGetActive() const override { return static_cast<bool>(FInterface); }

  void DoCreateHandle() override {
    TAliveCheck Alive(*this);
    TAcquired<I> Got;
    if constexpr (std::is_void_v<P>) {
      Got = Self().Acquire();
    } else {
      auto* Parent = dynamic_cast<P*>(this->GetParent());
      if (!Parent) throw typename Base::TSide::Error(detail::ParentMissingMessage(this->GetName()));
      Got = Self().Acquire(*Parent);
    }
    // A handler of an event the acquisition raised may have destroyed this component: what was
    // obtained goes with this frame, and nothing of the component is touched.
    if (!Alive) return;
    FInterface = std::move(Got.Object);
    try {
      if (Got.Added && !Self().ApplyHeldValues()) return; // destroyed meanwhile
      UpdateInterfaceConnection();
    } catch (...) {
      if (Alive) Abandon();
      throw;
    }
  }

  // Quit first where the component quits on close (its handlers may close or destroy the component
  // meanwhile), then disconnect (also after a failed Quit), then release whatever happened.
  void DoFreeHandle() override {
    if (!FInterface) return;
    TAliveCheck Alive(*this);
    const ComPtr<I> Live = FInterface;
    // A cookie that a failed disconnection left behind belongs to the object just released and means
    // nothing to the next one: it goes too.
    struct TRelease {
      TLifeCycle& Self;
      TAliveCheck& Alive;
      ~TRelease() {
        if (!Alive) return;
        Self.FInterface = nullptr;
        Self.FConnection = 0;
      }
    } Release{*this, Alive};
    std::exception_ptr QuitFailure;
    if constexpr (requires { C::Quit(Live.Get()); }) {
      if (Self().GetQuitOnClose()) {
        try {
          C::Quit(Live.Get());
        } catch (...) {
          QuitFailure = std::current_exception();
        }
        if (!Alive) {
          // Destroyed by a handler meanwhile: its destructor disconnected the sink, and a failed
          // Quit has nobody left to raise for but the hook.
          if (QuitFailure) Report(QuitFailure);
          return;
        }
      }
    }
    if (FConnection != 0) DisconnectEventSink(Live.Get(), R::EventInterface(), FConnection);
    if (QuitFailure) std::rethrow_exception(QuitFailure);
  }

  // The destructor's part, called by the component's generated destructor while its rows still
  // exist. Destroyed from a handler while DoFreeHandle waits for Quit: that frame will find the
  // component gone and touch nothing, so the sink is disconnected here, before the interface goes.
  void Destroying() noexcept {
    if (this->Releasing() && FInterface && FConnection != 0)
      DisconnectEventSink(FInterface.Get(), R::EventInterface(), FConnection);
    this->CloseOnDestroy();
  }

  I* RowInterface() const noexcept { return FInterface.Get(); }

  // Holds Object in place of the held one without leaving the active state (a range re-bound to other
  // cells); nothing while inactive. Only for a component without a sink, whose connection would stay
  // with the old object.
  void ReplaceHeld(ComPtr<I> Object) noexcept {
    static_assert(std::is_void_v<typename R::Sink>, "a component with a sink keeps the object it acquired");
    if (FInterface) FInterface = std::move(Object);
  }

private:
  C& Self() noexcept { return static_cast<C&>(*this); }

  // A failed activation keeps nothing: the sink goes, then the object.
  void Abandon() noexcept {
    if (FInterface && FConnection != 0)
      DisconnectEventSink(FInterface.Get(), R::EventInterface(), FConnection);
    FInterface = nullptr;
    FConnection = 0;
  }
  static void Report(const std::exception_ptr& Failure) noexcept {
    try {
      std::rethrow_exception(Failure);
    } catch (...) {
      detail::ReportCurrentException();
    }
  }

  ComPtr<I> FInterface;
  std::uint32_t FConnection = 0;
};

} // namespace officecomp::components
