// Salted password hashes for the Word double: SHA-256, HMAC-SHA-256 and PBKDF2 as their standards
// define them.
#include "officecomp/office/word/model/PasswordHash.h"

#include "officecomp/base/SysUtils.h"

#include <cstring>
#include <random>

namespace officecomp::office::word::model {

namespace {

using Bytes32 = std::array<std::uint8_t, 32>;

// One constant for each of the 64 rounds in Compress. Any change alters the digests, and stored
// password hashes would stop matching.
constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Valid for n from 1 to 31, because n = 0 would shift by the full 32 bits, which is undefined. The
// callers here pass 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) noexcept {
  return (x >> n) | (x << (32 - n));
}

// Holds a hash in progress as a plain value: a copy continues independently from the same point,
// which Hmac relies on. Finish feeds padding into the state, so a finished state can't take more
// input.
class Sha256State {
public:
  // Input may arrive in pieces of any size with the same result. A block is compressed as soon as
  // it is full, so FFill is between 0 and 63 on return.
  void Update(std::string_view data) {
    for (char c : data) {
      FBlock[FFill++] = static_cast<std::uint8_t>(c);
      if (FFill == 64) {
        Compress();
        FFill = 0;
      }
    }
    FBits += static_cast<std::uint64_t>(data.size()) * 8;
  }
  Bytes32 Finish() {
    // The length is copied first, because the padding below also goes through Update and raises
    // FBits.
    const std::uint64_t bits = FBits;
    const char one = static_cast<char>(0x80);
    Update(std::string_view(&one, 1));
    const char zero = 0;
    // Stops at 56 to leave 8 bytes for the length. For "abc", the marker brings FFill to 4, 52
    // zeros bring it to 56, and the length 24 fills the block. With 60 bytes left in the block,
    // the zeros run on into another one.
    while (FFill != 56)
      Update(std::string_view(&zero, 1));
    // The length goes in with its highest byte first. The eighth byte fills the block and triggers
    // the last Compress.
    for (int i = 7; i >= 0; --i) {
      const char b = static_cast<char>(bits >> (i * 8));
      Update(std::string_view(&b, 1));
    }
    Bytes32 out{};
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j)
        out[static_cast<std::size_t>(i * 4 + j)] = static_cast<std::uint8_t>(FH[i] >> (24 - j * 8));
    return out;
  }

private:
  void Compress() {
    std::uint32_t w[64];
    // Words are assembled with the highest byte first, whatever the byte order of the machine.
    // Finish writes them out the same way.
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t{FBlock[i * 4]} << 24 | std::uint32_t{FBlock[i * 4 + 1]} << 16 |
             std::uint32_t{FBlock[i * 4 + 2]} << 8 | std::uint32_t{FBlock[i * 4 + 3]};
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = FH[0], b = FH[1], c = FH[2], d = FH[3], e = FH[4], f = FH[5], g = FH[6], h = FH[7];
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t t1 =
          h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // The block's result is added to the previous state, not stored over it, so each block depends
    // on those before it. Unsigned wraparound is part of the algorithm.
    FH[0] += a;
    FH[1] += b;
    FH[2] += c;
    FH[3] += d;
    FH[4] += e;
    FH[5] += f;
    FH[6] += g;
    FH[7] += h;
  }

  std::uint32_t FH[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::uint8_t FBlock[64] = {};
  std::size_t FFill = 0;
  std::uint64_t FBits = 0;
};

// The view does not own its bytes, so the array must outlive it.
std::string_view Bytes(const std::uint8_t* p, std::size_t n) {
  return {reinterpret_cast<const char*>(p), n};
}

// HMAC-SHA-256 with the key's inner and outer pads prepared once.
class Hmac {
public:
  explicit Hmac(std::string_view key) {
    std::uint8_t k[64] = {};
    // A key longer than one block is replaced by its 32-byte hash, and a shorter one is filled up
    // with zeros from the initialiser.
    if (key.size() > 64) {
      const Bytes32 d = Sha256(key);
      std::memcpy(k, d.data(), d.size());
    } else {
      std::memcpy(k, key.data(), key.size());
    }
    std::uint8_t pad[64];
    for (int i = 0; i < 64; ++i)
      pad[i] = k[i] ^ 0x36;
    FInner.Update(Bytes(pad, 64));
    for (int i = 0; i < 64; ++i)
      pad[i] = k[i] ^ 0x5c;
    FOuter.Update(Bytes(pad, 64));
  }
  // Works on copies, so one Hmac serves many messages. For a 32-byte message this costs two
  // compressions instead of four, which counts in the iteration loop below.
  Bytes32 Of(std::string_view message) const {
    Sha256State inner = FInner;
    inner.Update(message);
    const Bytes32 d = inner.Finish();
    Sha256State outer = FOuter;
    outer.Update(Bytes(d.data(), d.size()));
    return outer.Finish();
  }

private:
  Sha256State FInner, FOuter;
};

} // namespace

Bytes32 Sha256(std::string_view bytes) {
  Sha256State s;
  s.Update(bytes);
  return s.Finish();
}

PasswordHash PasswordHash::Of(std::u16string_view password) {
  std::array<std::uint8_t, 16> salt{};
  std::random_device random;
  // Four draws of 32 bits fill the 16 salt bytes. A fresh salt means that hashing the same
  // password twice gives different digests.
  for (std::size_t i = 0; i < salt.size(); i += 4) {
    const std::uint32_t r = random();
    for (std::size_t j = 0; j < 4; ++j)
      salt[i + j] = static_cast<std::uint8_t>(r >> (j * 8));
  }
  return Of(password, salt, DefaultIterations);
}

PasswordHash PasswordHash::Of(std::u16string_view password, const std::array<std::uint8_t, 16>& salt,
                              std::uint32_t iterations) {
  // PBKDF2 with one block of output: U1 = HMAC(P, S || 1), Un = HMAC(P, Un-1), T = U1 ^ ... ^ Uc.
  std::string key = Utf16ToUtf8(password);
  const Hmac mac(key);
  // Has to come after mac is built: the Hmac constructor reads the key and keeps no view of it.
  std::fill(key.begin(), key.end(), '\0');
  std::string first(Bytes(salt.data(), salt.size()));
  // The explicit length 4 is needed because the literal starts with a zero byte. Without it the
  // string would end at once and the block number would be lost.
  first += std::string("\0\0\0\1", 4);
  Bytes32 u = mac.Of(first);
  Bytes32 t = u;
  for (std::uint32_t i = 1; i < iterations; ++i) {
    u = mac.Of(Bytes(u.data(), u.size()));
    for (std::size_t j = 0; j < t.size(); ++j)
      t[j] ^= u[j];
  }
  PasswordHash h;
  h.Iterations = iterations;
  h.Salt = salt;
  h.Digest = t;
  return h;
}

// Repeats the derivation with the stored salt and iteration count, so hashes made with another
// count still match.
bool PasswordHash::Matches(std::u16string_view password) const {
  const PasswordHash other = Of(password, Salt, Iterations);
  // Differences are gathered over the whole digest without an early exit, so the work does not
  // depend on where the first mismatch lies.
  std::uint8_t diff = 0;
  for (std::size_t i = 0; i < Digest.size(); ++i)
    diff |= static_cast<std::uint8_t>(Digest[i] ^ other.Digest[i]);
  return diff == 0;
}

} // namespace officecomp::office::word::model
