// Document passwords as the Word double keeps them: never the password itself, only a salted,
// iterated hash (PBKDF2 with HMAC-SHA-256 over the UTF-8 text), in memory and in document files alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace officecomp::office::word::model {

struct PasswordHash {
  static constexpr std::uint32_t DefaultIterations = 10000;
  // A file naming more iterations than this is refused: checking it would take too long.
  static constexpr std::uint32_t MaxIterations = 1000000;

  std::uint32_t Iterations = DefaultIterations;
  std::array<std::uint8_t, 16> Salt{};
  std::array<std::uint8_t, 32> Digest{};

  // The hash of a password with a fresh random salt.
  static PasswordHash Of(std::u16string_view password);
  // The hash of a password with a given salt and iteration count.
  static PasswordHash Of(std::u16string_view password, const std::array<std::uint8_t, 16>& salt,
                         std::uint32_t iterations);
  // True when the password is the one hashed (compared in constant time).
  bool Matches(std::u16string_view password) const;

  friend bool operator==(const PasswordHash&, const PasswordHash&) = default;
};

// SHA-256 of bytes, for the hash above and its tests.
std::array<std::uint8_t, 32> Sha256(std::string_view bytes);

} // namespace officecomp::office::word::model
