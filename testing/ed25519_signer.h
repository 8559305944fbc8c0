// Ed25519Signer: a key pair made at construction, for tests that need signed documents (the
// permission snapshot). Nothing of it is kept anywhere; every signer has a fresh key.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velto::testing {

class Ed25519Signer {
 public:
  Ed25519Signer();
  ~Ed25519Signer();
  Ed25519Signer(const Ed25519Signer&) = delete;
  Ed25519Signer& operator=(const Ed25519Signer&) = delete;

  // The 32-byte public key as 64 lower-case hex digits.
  std::string public_key_hex() const;
  // The 64-byte signature of `message` as 128 lower-case hex digits.
  std::string sign_hex(std::string_view message) const;

 private:
  struct Key;
  std::unique_ptr<Key> key_;
};

}  // namespace velto::testing
