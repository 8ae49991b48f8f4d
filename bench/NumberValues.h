// The numbers the text-form benchmarks convert (base_bench and automation_bench take the same ones):
// kValues integers of 1 to 10 digits, a quarter negative, as form files and property values hold
// them; and kValues doubles as properties hold them, short decimals (0.8, 155.25, 12.5E-3) and
// full-precision values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace officecomp::bench {

inline constexpr std::size_t kValues = 1024;

// xorshift64: the same values on every run.
inline std::uint64_t Next(std::uint64_t& state) {
  state ^= state << 13, state ^= state >> 7, state ^= state << 17;
  return state;
}

inline const std::vector<std::int32_t>& Integers() {
  static const std::vector<std::int32_t> values = [] {
    std::vector<std::int32_t> v;
    std::uint64_t s = 42;
    for (std::size_t i = 0; i < kValues; ++i) {
      std::int64_t limit = 1;
      for (std::uint64_t d = Next(s) % 10; d > 0; --d)
        limit *= 10;
      auto x = static_cast<std::int32_t>(
          Next(s) % static_cast<std::uint64_t>(std::min<std::int64_t>(limit, 2147483647)));
      v.push_back(i % 4 == 0 ? -x : x);
    }
    return v;
  }();
  return values;
}

inline const std::vector<double>& Doubles() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    std::uint64_t s = 7;
    for (std::size_t i = 0; i < kValues; ++i) {
      double scale = 1;
      for (std::uint64_t d = Next(s) % 12; d > 0; --d)
        scale *= 10;
      double x = i % 2 ? static_cast<double>(Next(s) % 100000) / scale
                       : static_cast<double>(Next(s) >> 11) / 9007199254740992.0 * scale;
      v.push_back(i % 5 == 0 ? -x : x);
    }
    return v;
  }();
  return values;
}

} // namespace officecomp::bench
