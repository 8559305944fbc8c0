/*
 * Draws a fresh 16-byte salt and has libargon2 encode costs, salt and hash into one string, so the
 * same PIN gives a different text on each call.
 */
#include "testing/argon2_phc.h"

#include <argon2.h>

#include <cstdint>
#include <stdexcept>

#include "base/crypto.h"

namespace velto::testing {

std::string argon2id_phc(std::string_view pin) {
  constexpr std::uint32_t m = 64, t = 1, p = 1, hash_len = 32;
  std::string salt(16, '\0');
  crypto::random_bytes({reinterpret_cast<std::uint8_t*>(salt.data()), salt.size()});
  std::string encoded(argon2_encodedlen(t, m, p, static_cast<std::uint32_t>(salt.size()), hash_len, Argon2_id), '\0');
  const int rc = argon2_hash(t, m, p, pin.data(), pin.size(), salt.data(), salt.size(), nullptr, hash_len,
                             encoded.data(), encoded.size(), Argon2_id, ARGON2_VERSION_13);
  if (rc != ARGON2_OK) throw std::runtime_error(argon2_error_message(rc));
  // argon2_encodedlen counts the terminating NUL, so the text is cut at the first one.
  encoded.resize(encoded.find('\0'));
  return encoded;
}

}  // namespace velto::testing
