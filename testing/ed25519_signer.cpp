/*
 * Holds one OpenSSL key that the constructor generates and the other methods only read: the public
 * half is exported raw, the private half signs, and both results leave as hex. An OpenSSL failure
 * is thrown as std::runtime_error.
 */
#include "testing/ed25519_signer.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "base/crypto.h"

namespace velto::testing {

// Releases the key also when the constructor throws, as key_ is complete by then; EVP_PKEY_free
// ignores null.
struct Ed25519Signer::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

Ed25519Signer::Ed25519Signer() : key_(std::make_unique<Key>()) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  const bool ok = ctx != nullptr && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &key_->pkey) == 1;
  EVP_PKEY_CTX_free(ctx);
  if (!ok) throw std::runtime_error("ed25519 key generation failed");
}

// Defaulted here, where Key is complete, because unique_ptr needs that to delete it.
Ed25519Signer::~Ed25519Signer() = default;

std::string Ed25519Signer::public_key_hex() const {
  std::array<std::uint8_t, 32> raw{};
  std::size_t size = raw.size();
  if (EVP_PKEY_get_raw_public_key(key_->pkey, raw.data(), &size) != 1) throw std::runtime_error("ed25519 key");
  return crypto::to_hex(raw);
}

std::string Ed25519Signer::sign_hex(std::string_view message) const {
  std::array<std::uint8_t, 64> sig{};
  std::size_t size = sig.size();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 does its own hashing, so the digest stays null and the message goes in whole through
  // the one-shot call, not in updates.
  const bool ok = ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_->pkey) == 1 &&
                  EVP_DigestSign(ctx, sig.data(), &size, reinterpret_cast<const unsigned char*>(message.data()),
                                 message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) throw std::runtime_error("ed25519 signing failed");
  return crypto::to_hex(sig);
}

}  // namespace velto::testing
