// The event-sink mechanism every component with events shares: handler types, the standard dispatcher
// body, the sink object that Office calls through IDispatch::Invoke, and connecting and disconnecting
// it. A component's sink class only names its component (TComponentSink<TComp>); the switch over the
// DISPIDs it calls (TComp::DeliverEvent) comes from the component's event rows. The arguments are fetched and
// converted by the dispatcher's parameter types:
//
//   IDispatch*       fetched as VT_DISPATCH, handed on as it is
//   I* (interface)   fetched as VT_DISPATCH, queried for I (null stays null)
//   WordBool         fetched as VT_BOOL, handed on as true (-1) or false (0)
//   std::int32_t     fetched as VT_I4
//   WordBool&        by reference: the caller's own variable (Cancel), located in the argument array
//   SafeArray*       by reference: the caller's own array, located the same way
//
// An argument given positionally with exactly the fetched type is read where it lies; any other is
// fetched with DispGetParam into a temporary, with its coercions and its errors.
//
// A sink reaches its component through the component's TEventSinkLink, which the component cuts when
// it is destroyed: a sink that a source still holds then (its disconnection failed while the source
// lived on) answers S_OK to every event and calls nothing.
//
// Failures: Invoke returns S_OK for a DISPID outside the table, DispGetParam's code for a missing or
// unconvertible by-value argument (the handler is not called), and for a by-reference argument that is
// missing or not a by-reference boolean DISP_E_PARAMNOTFOUND or DISP_E_TYPEMISMATCH (its position in
// *puArgErr). An exception while converting or handling (an object without the interface the event
// names, a handler that raises) never crosses Invoke: it goes to the application's exception hook and
// Invoke returns the safe-call result for it (E_UNEXPECTED, or the code of an automation error).
#pragma once

#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/base/Preprocessor.h"
#include "officecomp/framework/Application.h"
#include "officecomp/framework/Method.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

// The few functions on the path of every event are folded into their callers: the sink's whole path
// stays a handful of calls (Invoke, the component's switch, its dispatcher, the handler).
// Each event's delivery stays a function of its own, which a component's switch over its DISPIDs
// jumps to: the switch then needs no stack frame for its largest event.
#if defined(__GNUC__)
#define OC_EVENT_INLINE [[gnu::always_inline]] inline
#define OC_EVENT_OUTLINE [[gnu::noinline]]
#else
#define OC_EVENT_INLINE inline
#define OC_EVENT_OUTLINE
#endif

namespace officecomp::components {

// ---- Handler types and dispatchers --------------------------------------------------------------

namespace detail {
template <class Sig> struct TEventHandlerOf;
template <class... P> struct TEventHandlerOf<void(P...)> {
  using Type = TMethodRef<void(P..., HRESULT& ReturnValue)>;
};
} // namespace detail

// The handler type of an event with parameters P...: void(P..., HRESULT& ReturnValue).
template <class Sig> using TEventHandler = typename detail::TEventHandlerOf<Sig>::Type;

// The unassigned handler of type H: what a component that has no handler slots yet answers.
template <class H> const H& UnassignedHandler() noexcept {
  static const H None;
  return None;
}

// The body of every Do<Event> dispatcher: ReturnValue starts as S_OK, the handler (when assigned) may
// change it and the by-reference arguments; the result is ReturnValue. A handler's exception passes.
template <class H, class... A> OC_EVENT_INLINE HRESULT DispatchEvent(const H& Handler, A&&... Args) {
  HRESULT ReturnValue = S_OK;
  if (Handler.Assigned()) Handler(std::forward<A>(Args)..., ReturnValue);
  return ReturnValue;
}

// ---- Argument fetching --------------------------------------------------------------------------

namespace detail {

// The argument at declared Position when it was given positionally in a block without named
// arguments; null otherwise (the general path then decides).
OC_EVENT_INLINE const OleVariant* PositionalArg(const DISPPARAMS* Params, std::uint32_t Position) noexcept {
  if (!Params || !Params->rgvarg || Params->cNamedArgs != 0 || Position >= Params->cArgs) return nullptr;
  return &DispArgs(Params)[Params->cArgs - 1 - Position];
}

// A by-value argument of VARTYPE Type: read in place when it lies there with that type, else fetched
// with DispGetParam into Fetched.
template <VARTYPE Type> struct TByValue {
  static constexpr bool ByRef = false;
  const OleVariant* Source = nullptr;
  // Made only on the general path.
  union {
    OleVariant Fetched;
  };
  bool HasFetched = false;

  TByValue() noexcept {}
  TByValue(const TByValue&) = delete;
  TByValue& operator=(const TByValue&) = delete;
  ~TByValue() {
    if (HasFetched) Fetched.~OleVariant();
  }
  OC_EVENT_INLINE HRESULT Fetch(DISPPARAMS* Params, std::uint32_t Position, std::uint32_t* ArgErr) {
    if (const OleVariant* V = PositionalArg(Params, Position); V && V->VType() == Type) {
      Source = V;
      return S_OK;
    }
    new (&Fetched) OleVariant();
    HasFetched = true;
    const HRESULT hr = DispGetParam(Params, Position, Type, &Fetched, ArgErr);
    if (SUCCEEDED(hr)) Source = &Fetched;
    return hr;
  }
};

// How one parameter type is fetched, converted and handed to the dispatcher. Only the types below are
// event parameters; any other names itself here.
template <class P> struct TEventArg {
  static_assert(sizeof(P) == 0, "this type is not a supported event-parameter type (see EventSink.h)");
};

// InPlace: the argument can be handed on straight from the caller's array when LiesInPlace says it
// lies there as fetched; InPlaceValue is then what the dispatcher receives.
template <> struct TEventArg<IDispatch*> : TByValue<VT_DISPATCH> {
  static constexpr bool InPlace = true;
  static bool LiesInPlace(const OleVariant& V) noexcept { return V.VType() == VT_DISPATCH; }
  static IDispatch* InPlaceValue(const OleVariant& V) { return V.AsDispatch(); }
  void Convert() {}
  IDispatch* Get() const { return Source->AsDispatch(); }
};

template <class I>
requires(std::is_base_of_v<IUnknown, I> && !std::is_same_v<I, IDispatch>) struct TEventArg<I*>
    : TByValue<VT_DISPATCH> {
  static constexpr bool InPlace = false; // the interface query needs a reference of its own
  ComPtr<I> Converted;
  void Convert() { Converted = IntfCast<I>(static_cast<IUnknown*>(Source->AsDispatch())); }
  I* Get() const { return Converted.Get(); }
};

template <> struct TEventArg<WordBool> : TByValue<VT_BOOL> {
  static constexpr bool InPlace = true;
  static bool LiesInPlace(const OleVariant& V) noexcept { return V.VType() == VT_BOOL; }
  static WordBool InPlaceValue(const OleVariant& V) { return V.AsBool() != 0 ? WordTrue : WordFalse; }
  void Convert() {}
  WordBool Get() const { return Source->AsBool() != 0 ? WordTrue : WordFalse; }
};

template <> struct TEventArg<std::int32_t> : TByValue<VT_I4> {
  static constexpr bool InPlace = true;
  static bool LiesInPlace(const OleVariant& V) noexcept { return V.VType() == VT_I4; }
  static std::int32_t InPlaceValue(const OleVariant& V) { return V.AsI4(); }
  void Convert() {}
  std::int32_t Get() const { return Source->AsI4(); }
};

template <> struct TEventArg<WordBool&> {
  static constexpr bool ByRef = true;
  static constexpr bool InPlace = true;
  static bool LiesInPlace(const OleVariant& V) noexcept {
    return V.VType() == (VT_BOOL | VT_BYREF) && V.RefPtr();
  }
  static WordBool& InPlaceValue(const OleVariant& V) { return *static_cast<WordBool*>(V.RefPtr()); }
  WordBool* Ref = nullptr;
  void Convert() {}
  WordBool& Get() const { return *Ref; }
};

// A safe array by reference: the caller's array, which the handler may read and replace.
template <> struct TEventArg<SafeArray*> {
  static constexpr bool ByRef = true;
  static constexpr bool InPlace = true;
  static bool LiesInPlace(const OleVariant& V) noexcept {
    return (V.VType() & (VT_ARRAY | VT_BYREF)) == (VT_ARRAY | VT_BYREF) && V.RefPtr();
  }
  static SafeArray* InPlaceValue(const OleVariant& V) { return static_cast<SafeArray*>(V.RefPtr()); }
  SafeArray* Ref = nullptr;
  void Convert() {}
  SafeArray* Get() const { return Ref; }
};

// Fetches the by-value argument at Position; by-reference ones wait for LocateRef.
template <class A>
OC_EVENT_INLINE HRESULT FetchArg(A& Arg, DISPPARAMS* Params, std::uint32_t Position, std::uint32_t* ArgErr) {
  if constexpr (A::ByRef)
    return S_OK;
  else
    return Arg.Fetch(Params, Position, ArgErr);
}

// The address a by-reference argument's handler parameter refers to.
inline WordBool* PointerOf(WordBool& Ref) noexcept {
  return &Ref;
}
inline SafeArray* PointerOf(SafeArray* Ref) noexcept {
  return Ref;
}

// A by-reference argument declared at Position of N is element N - 1 - Position of the last-first
// array; the handler writes through the pointer that element holds. It must be there and be a
// by-reference value of its kind, or the write would land in memory that is not the caller's.
template <class A>
HRESULT LocateRef(A& Arg, DISPPARAMS* Params, std::uint32_t Position, std::uint32_t N,
                  std::uint32_t* ArgErr) {
  if constexpr (!A::ByRef) {
    return S_OK;
  } else {
    HRESULT hr = S_OK;
    if (!Params || !Params->rgvarg || Params->cArgs < N)
      hr = DISP_E_PARAMNOTFOUND;
    else if (OleVariant& V = DispArgs(Params)[N - 1 - Position]; !A::LiesInPlace(V))
      hr = DISP_E_TYPEMISMATCH;
    else
      Arg.Ref = PointerOf(A::InPlaceValue(V));
    if (FAILED(hr) && ArgErr) *ArgErr = Position;
    return hr;
  }
}

// The component class and parameter count of a dispatcher HRESULT C::DoX(P...).
template <class M> struct TDispatcherTraits;
template <class C, class... P> struct TDispatcherTraits<HRESULT (C::*)(P...)> {
  using Class = C;
  static constexpr std::size_t Count = sizeof...(P);
  using Tag = void (*)(P...); // carries the parameter types
};

// The general path: every argument fetched (by-value ones with DispGetParam and its coercions),
// located and converted, with the error codes the header describes. The dispatcher is a template
// argument, so the call below is a plain virtual call.
template <auto Dispatcher, class C, class... P, std::size_t... I>
OC_EVENT_OUTLINE HRESULT InvokeFetched(C& Component, [[maybe_unused]] DISPPARAMS* Params,
                                       [[maybe_unused]] std::uint32_t* ArgErr, void (*)(P...),
                                       std::index_sequence<I...>) {
  [[maybe_unused]] constexpr auto N = static_cast<std::uint32_t>(sizeof...(P));
  // The temporaries live here: whatever path leaves this function releases them.
  std::tuple<TEventArg<P>...> Args;
  HRESULT hr = S_OK;
  // By-value arguments in declared order; the first failure ends the call.
  ((SUCCEEDED(hr) ? (hr = FetchArg(std::get<I>(Args), Params, I, ArgErr)) : hr), ...);
  if (FAILED(hr)) return hr;
  ((SUCCEEDED(hr) ? (hr = LocateRef(std::get<I>(Args), Params, I, N, ArgErr)) : hr), ...);
  if (FAILED(hr)) return hr;
  (std::get<I>(Args).Convert(), ...);
  return (Component.*Dispatcher)(std::get<I>(Args).Get()...);
}

// The usual case first: every argument given positionally, each already of the type it is fetched as
// (and no interface to query), is handed on from the caller's array with no copy; anything else takes
// the general path, which gives the same values and reports the errors. Direct, when given, is the
// non-virtual body of C's own dispatcher: a component of class C exactly (no override of the
// dispatcher possible) has it called straight, which folds it in; any other takes the virtual call.
template <auto Dispatcher, auto Direct, class C, class... P, std::size_t... I>
OC_EVENT_INLINE HRESULT InvokeDispatcher(C& Component, DISPPARAMS* Params, std::uint32_t* ArgErr,
                                         void (*Tag)(P...), std::index_sequence<I...> Seq) {
  constexpr auto N = static_cast<std::uint32_t>(sizeof...(P));
  if constexpr (N > 0 && (TEventArg<P>::InPlace && ...)) {
    if (Params && Params->rgvarg && Params->cNamedArgs == 0 && Params->cArgs == N) {
      const OleVariant* A = DispArgs(Params);
      if ((TEventArg<P>::LiesInPlace(A[N - 1 - I]) && ...)) {
        if constexpr (!std::is_same_v<decltype(Direct), std::nullptr_t>) {
          // Two type-information objects of one class in one program can only make this miss.
          if (&typeid(Component) == &typeid(C))
            return (Component.*Direct)(TEventArg<P>::InPlaceValue(A[N - 1 - I])...);
        }
        return (Component.*Dispatcher)(TEventArg<P>::InPlaceValue(A[N - 1 - I])...);
      }
    }
  }
  return InvokeFetched<Dispatcher>(Component, Params, ArgErr, Tag, Seq);
}

} // namespace detail

// ---- The sink -----------------------------------------------------------------------------------

// Fetches the arguments of dispatcher Dispatcher (a member HRESULT C::DoX(P...)) and calls it, folded
// into the caller (a component's switch over its DISPIDs), with Direct the non-virtual body of the
// class's own dispatcher (see InvokeDispatcher); the general path stays out of line.
template <auto Dispatcher, auto Direct,
          class C = typename detail::TDispatcherTraits<decltype(Dispatcher)>::Class>
OC_EVENT_INLINE HRESULT DeliverDirect(C& Component, DISPPARAMS* Params, std::uint32_t* ArgErr) {
  using Traits = detail::TDispatcherTraits<decltype(Dispatcher)>;
  static_assert(std::is_same_v<decltype(Dispatcher), decltype(Direct)>, "a dispatcher and its body");
  return detail::InvokeDispatcher<Dispatcher, Direct>(Component, Params, ArgErr, typename Traits::Tag{},
                                                      std::make_index_sequence<Traits::Count>{});
}

// The component's end of the link its sinks reach it through: a member of the component, cut by its
// destruction. Sinks share the target and find null once the component is gone. The target is made
// with the first sink, so a component that never connects one allocates nothing for it.
template <class C> class TEventSinkLink {
public:
  explicit TEventSinkLink(C& Component) noexcept : FComponent(&Component) {}
  ~TEventSinkLink() {
    if (FTarget) *FTarget = nullptr;
  }
  TEventSinkLink(const TEventSinkLink&) = delete;
  TEventSinkLink& operator=(const TEventSinkLink&) = delete;

  // May raise (the first time) when memory runs out.
  std::shared_ptr<C* const> Share() const {
    if (!FTarget) FTarget = std::make_shared<C*>(FComponent);
    return FTarget;
  }

private:
  C* FComponent;
  mutable std::shared_ptr<C*> FTarget;
};

// The sink of a component built from rows: an IDispatch object whose life its connection decides (the
// component keeps only the cookie) and which reaches its component through the component's link,
// without owning it. It serves no type information and no names; Invoke calls the component's switch
// over its DISPIDs (C::DeliverEvent) and ignores the interface identifier, the locale and the call
// flags, and it never writes the result variant or the exception record. Besides IUnknown and
// IDispatch it answers the identifiers C::SinkAnswers(riid) accepts, where C has it.
template <class C> class TComponentSink : public TComObject<IDispatch> {
public:
  explicit TComponentSink(C& Component) : FComponent(Component.EventSinkLink().Share()) {}

  HRESULT OFFICECOMP_STDCALL GetTypeInfoCount(std::uint32_t* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT OFFICECOMP_STDCALL GetTypeInfo(std::uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID&, OleNameList, std::uint32_t, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID dispIdMember, const IID&, LCID, std::uint16_t,
                                    DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*,
                                    std::uint32_t* puArgErr) override {
    C* Target = *FComponent;
    if (!Target) return S_OK;
    try {
      return C::DeliverEvent(*Target, dispIdMember, pDispParams, puArgErr);
    } catch (...) {
      return InvokeFailed();
    }
  }

  // What Invoke returns for the exception being handled, which it hands to the application's
  // exception hook first (an automation error gives its code, anything else E_UNEXPECTED). Nothing
  // the hook raises passes.
  static HRESULT InvokeFailed() noexcept {
    try {
      throw;
    } catch (const std::exception& E) {
      try {
        Application().HandleException(E);
      } catch (...) {
        // A hook that raises cannot pass its exception through Invoke either.
      }
      return HandleSafeCallException();
    } catch (...) {
      return HandleSafeCallException();
    }
  }

protected:
  // The component served, or null once it is destroyed.
  C* Component() const noexcept { return *FComponent; }
  void* DoQueryInterface(const IID& riid) noexcept override {
    if constexpr (requires { C::SinkAnswers(riid); })
      if (C::SinkAnswers(riid)) return static_cast<IDispatch*>(this);
    return nullptr;
  }

private:
  std::shared_ptr<C* const> FComponent;
};

// ---- Connecting and disconnecting ---------------------------------------------------------------

// A new sink of class TSink (constructed from the component) connected to Source's connection point
// for EventIID; the cookie goes to Connection (0 when the source has no such point or refuses the
// sink: nothing raises). The connection holds the only reference to the sink.
template <class TSink, class C>
void ConnectEventSink(C& Component, IUnknown* Source, const IID& EventIID, std::uint32_t& Connection) {
  ComPtr<IDispatch> Sink(static_cast<IDispatch*>(new TSink(Component)));
  InterfaceConnect(Source, EventIID, Sink.Get(), Connection);
}

// Disconnects the sink of cookie Connection; the cookie becomes 0 when that succeeded.
inline void DisconnectEventSink(IUnknown* Source, const IID& EventIID, std::uint32_t& Connection) {
  InterfaceDisconnect(Source, EventIID, Connection);
}

} // namespace officecomp::components
