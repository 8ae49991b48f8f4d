// TSet: a small set of enumeration flags (component state, dialog buttons, dialog options), each
// enumerator being a bit number.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace officecomp {

// A set of up to 32 enumerators of E; E's values are bit numbers 0..31.
template <class E> class TSet {
public:
  constexpr TSet() noexcept = default;
  constexpr TSet(std::initializer_list<E> items) noexcept {
    for (E e : items)
      FBits |= Bit(e);
  }

  constexpr bool Contains(E e) const noexcept { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const noexcept { return FBits == 0; }
  constexpr TSet& Include(E e) noexcept {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) noexcept {
    FBits &= ~Bit(e);
    return *this;
  }
  constexpr std::uint32_t Bits() const noexcept { return FBits; }

  constexpr TSet operator+(TSet o) const noexcept { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const noexcept { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const noexcept { return FromBits(FBits & o.FBits); }
  friend constexpr bool operator==(TSet, TSet) noexcept = default;

  static constexpr TSet FromBits(std::uint32_t bits) noexcept {
    TSet s;
    s.FBits = bits;
    return s;
  }

private:
  static constexpr std::uint32_t Bit(E e) noexcept { return std::uint32_t{1} << static_cast<unsigned>(e); }
  std::uint32_t FBits = 0;
};

} // namespace officecomp
