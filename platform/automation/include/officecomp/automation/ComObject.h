// TComObject<Interfaces...>: the usual way to implement interfaces. It derives TInterfacedObject and
// every listed interface, counts references (the last Release deletes the object) and answers
// QueryInterface for IUnknown, each listed interface, IDispatch when a listed interface derives it, and
// the bases an interface names through `using InterfaceBase = X;` (declare it in an interface that
// derives another one than IUnknown/IDispatch; it is followed transitively). Descendants answer more
// identifiers by overriding DoQueryInterface.
#pragma once

#include <type_traits>

#include "officecomp/automation/Com.h"

namespace officecomp {

namespace detail {
template <class I>
concept HasInterfaceBase = requires {
  typename I::InterfaceBase;
};

// The pointer to the object as interface I, or null when riid is neither I nor one of its bases.
template <class Self, class I> void* FindInterface(Self* self, const IID& riid) noexcept {
  I* p = static_cast<I*>(self);
  if (IsEqualGUID(riid, uuidof<I>())) return p;
  if constexpr (HasInterfaceBase<I>) {
    using B = typename I::InterfaceBase;
    if constexpr (!std::is_same_v<B, IUnknown> && !std::is_same_v<B, I>) {
      if (void* r = FindInterface<I, B>(p, riid)) return r;
    }
  }
  if constexpr (std::is_base_of_v<IDispatch, I> && !std::is_same_v<IDispatch, I>) {
    if (IsEqualGUID(riid, IID_IDispatch)) return static_cast<IDispatch*>(p);
  }
  return nullptr;
}

template <class First, class...> struct FirstOf { using type = First; };
} // namespace detail

template <class... Interfaces> class TComObject : public TInterfacedObject, public Interfaces... {
  static_assert(sizeof...(Interfaces) > 0, "TComObject needs at least one interface");
  static_assert((std::is_base_of_v<IUnknown, Interfaces> && ...), "every interface derives IUnknown");
  using FirstInterface = typename detail::FirstOf<Interfaces...>::type;

public:
  HRESULT OFFICECOMP_STDCALL QueryInterface(const IID& riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    void* p = nullptr;
    if (IsEqualGUID(riid, IID_IUnknown)) {
      p = UnknownSelf();
    } else {
      ((p = p ? p : detail::FindInterface<TComObject, Interfaces>(this, riid)), ...);
      if (!p) p = DoQueryInterface(riid);
    }
    *ppvObject = p;
    if (!p) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG OFFICECOMP_STDCALL AddRef() override { return DoAddRef(); }
  ULONG OFFICECOMP_STDCALL Release() override { return DoRelease(); }

  // The object's identity: its IUnknown (the first listed interface's). No reference is taken.
  IUnknown* UnknownSelf() noexcept { return static_cast<FirstInterface*>(this); }

protected:
  // Answers identifiers beyond the listed interfaces: return the interface pointer (no AddRef; the
  // caller takes the reference) or null.
  virtual void* DoQueryInterface(const IID& riid) noexcept {
    (void)riid;
    return nullptr;
  }
};

} // namespace officecomp
