// Method references for event handlers: TMethod, the untyped pair of code and data that metadata and
// form files handle, and TMethodRef<Sig>, the typed handler a component calls with one indirect call.
// A handler is streamed by name through the method table of its root component (see TComponent::
// RegisterMethod); a handler that is not in that table (a lambda assigned in code) is not written to
// form files: the writer leaves it out.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "officecomp/framework/Exceptions.h"

namespace officecomp {

using TMethodCode = void (*)();

// Code and data of a handler. Assigned when its code part is set. Two methods are equal when code and
// data are; Signature identifies the handler type, Keep holds a callable the method owns.
struct TMethod {
  TMethodCode Code = nullptr;
  void* Data = nullptr;
  const void* Signature = nullptr;
  std::shared_ptr<void> Keep;

  bool Assigned() const noexcept { return Code != nullptr; }
  friend bool operator==(const TMethod& a, const TMethod& b) noexcept {
    return a.Code == b.Code && a.Data == b.Data;
  }
};

namespace detail {
template <class Sig> struct TSignatureTag { static constexpr char Tag = 0; };
template <class Sig> constexpr const void* SignatureOf() noexcept {
  return &TSignatureTag<Sig>::Tag;
}

template <class M> struct TMemberSignature;
template <class C, class R, class... A> struct TMemberSignature<R (C::*)(A...)> { using Type = R(A...); };
template <class C, class R, class... A> struct TMemberSignature<R (C::*)(A...) const> {
  using Type = R(A...);
};
template <class C, class R, class... A> struct TMemberSignature<R (C::*)(A...) noexcept> {
  using Type = R(A...);
};
template <class C, class R, class... A> struct TMemberSignature<R (C::*)(A...) const noexcept> {
  using Type = R(A...);
};
} // namespace detail

template <class Sig> class TMethodRef;

// A typed handler: e.g. TMethodRef<void(int32_t Target, HRESULT& ReturnValue)>. Calling an unassigned
// handler does nothing and returns R{}; components test Assigned() first anyway.
template <class R, class... A> class TMethodRef<R(A...)> {
public:
  using TSignature = R(A...);
  using TCode = R (*)(void*, A...);

  TMethodRef() noexcept = default;
  TMethodRef(std::nullptr_t) noexcept {}

  // Any callable of the signature; the reference (and its copies) keep it alive. Not streamable unless
  // the same reference is registered in a root's method table.
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, TMethodRef> && !std::is_same_v<std::decay_t<F>, TMethod> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, A...>) TMethodRef(F&& f) {
    using Fn = std::decay_t<F>;
    auto holder = std::make_shared<Fn>(std::forward<F>(f));
    FCode = &CallFunctor<Fn>;
    FData = holder.get();
    FKeep = std::move(holder);
  }

  // The member function M of obj (not owned).
  template <auto M, class C> static TMethodRef Bind(C* obj) noexcept {
    TMethodRef r;
    r.FCode = &CallMember<C, M>;
    r.FData = obj;
    return r;
  }

  // Back from the untyped form. An unassigned method gives an unassigned handler; a method of another
  // handler type raises EPropertyError.
  static TMethodRef FromMethod(const TMethod& m) {
    TMethodRef r;
    if (!m.Assigned()) return r;
    if (m.Signature != detail::SignatureOf<R(A...)>()) throw EPropertyError("Incompatible handler type");
    r.FCode = reinterpret_cast<TCode>(m.Code);
    r.FData = m.Data;
    r.FKeep = m.Keep;
    return r;
  }

  TMethod GetMethod() const {
    if (FCode == &Unassigned) return {};
    return TMethod{reinterpret_cast<TMethodCode>(FCode), FData, detail::SignatureOf<R(A...)>(), FKeep};
  }

  bool Assigned() const noexcept { return FCode != &Unassigned; }
  explicit operator bool() const noexcept { return Assigned(); }

  // A callable held by this reference stays alive for the call even when the handler unassigns or
  // replaces the reference it was called through.
  R operator()(A... a) const {
    if (!FKeep) return FCode(FData, std::forward<A>(a)...);
    const std::shared_ptr<void> keep = FKeep;
    return FCode(FData, std::forward<A>(a)...);
  }

  friend bool operator==(const TMethodRef& x, const TMethodRef& y) noexcept {
    return x.FCode == y.FCode && x.FData == y.FData;
  }

private:
  static R Unassigned(void*, A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
  template <class Fn> static R CallFunctor(void* d, A... a) {
    return (*static_cast<Fn*>(d))(std::forward<A>(a)...);
  }
  template <class C, auto M> static R CallMember(void* d, A... a) {
    return (static_cast<C*>(d)->*M)(std::forward<A>(a)...);
  }

  TCode FCode = &Unassigned;
  void* FData = nullptr;
  std::shared_ptr<void> FKeep;
};

// The handler of member function M of obj, its signature taken from M: MethodOf<&TForm1::Click>(this).
template <auto M, class C> auto MethodOf(C* obj) noexcept {
  return TMethodRef<typename detail::TMemberSignature<decltype(M)>::Type>::template Bind<M>(obj);
}

} // namespace officecomp
