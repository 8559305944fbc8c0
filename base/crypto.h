// Hashes, MACs, signature checks, randomness and password verification.
//
// Everything here is OpenSSL 3's libcrypto (and libargon2 for password hashes);
// nothing is hand-written. All functions are thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velto::crypto {

using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Digest = std::array<std::uint8_t, 32>;

Sha1Digest sha1(std::span<const std::uint8_t> data);
Sha1Digest sha1(std::string_view data);
Sha256Digest sha256(std::span<const std::uint8_t> data);
Sha256Digest sha256(std::string_view data);
// SHA-256 fed in pieces (a file hashed as it is read): the digest of the concatenated pieces.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;
  void update(std::string_view piece);
  // The digest of everything fed so far; the stream is then spent.
  Sha256Digest finish();

 private:
  struct State;
  State* state_;
};

Sha256Digest hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
Sha256Digest hmac_sha256(std::string_view key, std::string_view data);

// Fills `out` from the operating system's random source. Aborts only if the
// source is broken, which leaves nothing safe to do.
void random_bytes(std::span<std::uint8_t> out);
// Sets the random source up now with one throwaway draw: the first draw of a process loads and
// seeds the generator (millions of instructions), which a process start pays better than its
// first sale.
void prepare_random_source();

// Compares without an early exit, so timing reveals nothing but the lengths.
bool constant_time_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
bool constant_time_equal(std::string_view a, std::string_view b);

// Ed25519 signature check (RFC 8032). False for a public key that is not 32 bytes or not a
// point of the curve, a signature that is not 64 bytes or whose S is not below the group
// order, or a signature that does not match.
bool ed25519_verify(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature);

// Whether 32 bytes are the encoding of a point of the Ed25519 curve (RFC 8032, 5.1.3): y below
// 2^255 - 19 and x^2 = (y^2 - 1) / (d y^2 + 1) a square, not x = 0 with the sign bit set. The
// decoding ed25519_verify makes of its key, so a caller can tell an unusable key from a bad
// signature.
bool ed25519_is_point(std::span<const std::uint8_t> public_key);

// The most a stored password hash may ask of this machine. Hashes come from outside, so their
// cost is capped before any work starts.
struct Argon2Limits {
  std::uint32_t max_memory_kib = 262144;
  std::uint32_t max_iterations = 16;
  std::uint32_t max_parallelism = 16;
};

// Checks `password` against an Argon2 hash in PHC form:
//   $argon2id$v=19$m=65536,t=3,p=4$<salt>$<hash>
// with "argon2id", "argon2i" or "argon2d"; version 19 or 16 (19 when "v=" is left out);
// m, t and p in that order, valid for Argon2 (t >= 1, p >= 1, m >= 8 * p) and within `limits`;
// salt of at least 8 bytes and hash of 10 to 64 bytes, both base64 without padding.
// Anything else, or a wrong password, gives false; the comparison takes constant time.
bool argon2_verify(std::string_view phc, std::string_view password, const Argon2Limits& limits = {});

// Lower-case hexadecimal of bytes.
std::string to_hex(std::span<const std::uint8_t> bytes);

}  // namespace velto::crypto
