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
Sha256Digest hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
Sha256Digest hmac_sha256(std::string_view key, std::string_view data);

// Fills `out` from the operating system's random source. Aborts only if the
// source is broken, which leaves nothing safe to do.
void random_bytes(std::span<std::uint8_t> out);

// Compares without an early exit, so timing reveals nothing but the lengths.
bool constant_time_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
bool constant_time_equal(std::string_view a, std::string_view b);

// Lower-case hexadecimal of bytes.
std::string to_hex(std::span<const std::uint8_t> bytes);

}  // namespace velto::crypto
