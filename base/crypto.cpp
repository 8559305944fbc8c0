/*
 * Wraps libcrypto and libargon2 in functions that take byte spans or string views and return
 * digests, booleans or text. The string overloads reinterpret characters as bytes and forward to
 * the span versions, so both forms share one implementation. Password checks parse the stored hash
 * and enforce its cost limits first, then recompute and compare through constant_time_equal. A
 * rejected signature, key or password is a plain false, while a failed digest setup or random draw
 * aborts the process.
 */
#include "base/crypto.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "base/base64.h"

namespace velto::crypto {
namespace {

// The span borrows the characters, so it is valid only as long as the string behind the view.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// A decimal u32 without sign; leading zeros are read as libargon2 reads them.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
  // Ten digits is the length of 4294967295. The cap also keeps the 64-bit accumulator from
  // overflowing, since it can reach 9999999999 at most.
  if (s.empty() || s.size() > 10) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Ten digits can still exceed 32 bits: 4294967296 would turn into 0 in the cast below.
  if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// Cuts `s` at the next '$' (or its end) and returns the part before it.
std::string_view next_field(std::string_view& s) {
  // Without a '$', cut is npos: substr then returns the whole rest and `s` becomes empty.
  const std::size_t cut = s.find('$');
  const std::string_view field = s.substr(0, cut);
  s = cut == std::string_view::npos ? std::string_view() : s.substr(cut + 1);
  return field;
}

// `text` must be exactly "<name>=<decimal>".
std::optional<std::uint32_t> parse_param(std::string_view text, std::string_view name) {
  // The size test must come first. It proves that the '=' position exists and that at least one
  // character follows it, so for "m" the shortest text that passes has three characters.
  if (text.size() <= name.size() + 1 || text.substr(0, name.size()) != name || text[name.size()] != '=') {
    return std::nullopt;
  }
  return parse_u32(text.substr(name.size() + 1));
}

// The decoded fields of one PHC string. m is counted in KiB, as its comparison with max_memory_kib
// shows.
struct PhcArgon2 {
  argon2_type type;
  std::uint32_t version;
  std::uint32_t m, t, p;
  std::vector<std::uint8_t> salt, hash;
};

// Gives nullopt at the first deviation. Costs are checked against `limits` before salt and hash
// are decoded, so a returned value is always within them.
std::optional<PhcArgon2> parse_phc_argon2(std::string_view s, const Argon2Limits& limits) {
  if (s.empty() || s[0] != '$') return std::nullopt;
  s.remove_prefix(1);
  // Four or five '$'-separated fields follow: id, [version], parameters, salt, hash.
  std::string_view fields[6];
  std::size_t count = 0;
  while (true) {
    // Stops a seventh field before it is written past the array. Six fields do fit, and are
    // refused by the count check after the loop.
    if (count == 6) return std::nullopt;
    // Must be read before next_field, which leaves `s` empty both when no '$' was left and when
    // the '$' was the last character. In the second case one more, empty field has to be counted,
    // so a trailing '$' is not overlooked.
    const bool last = s.find('$') == std::string_view::npos;
    fields[count++] = next_field(s);
    if (last) break;
  }
  if (count != 4 && count != 5) return std::nullopt;

  PhcArgon2 out{};
  const std::string_view id = fields[0];
  if (id == "argon2id") {
    out.type = Argon2_id;
  } else if (id == "argon2i") {
    out.type = Argon2_i;
  } else if (id == "argon2d") {
    out.type = Argon2_d;
  } else {
    return std::nullopt;
  }

  // Index of the next unread field. It moves past the version only when there is one, so the code
  // below serves both layouts.
  std::size_t next = 1;
  out.version = ARGON2_VERSION_13;
  if (count == 5) {
    const auto v = parse_param(fields[next++], "v");
    if (!v || (*v != ARGON2_VERSION_13 && *v != ARGON2_VERSION_10)) return std::nullopt;
    out.version = *v;
  }

  // "m=..,t=..,p=.." in that order.
  std::string_view params = fields[next++];
  std::optional<std::uint32_t> values[3];
  const std::string_view names[3] = {"m", "t", "p"};
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = params.find(',');
    // The first two parameters must be followed by a comma and the third must not, which refuses
    // both missing and extra parameters.
    if ((i < 2) == (comma == std::string_view::npos)) return std::nullopt;
    values[i] = parse_param(params.substr(0, comma), names[i]);
    if (!values[i]) return std::nullopt;
    params = i < 2 ? params.substr(comma + 1) : std::string_view();
  }
  out.m = *values[0];
  out.t = *values[1];
  out.p = *values[2];
  // Widened because p * 8 can wrap in 32 bits: p = 536870912 would give 0 and let any m pass.
  if (out.t < 1 || out.p < 1 || std::uint64_t{out.m} < std::uint64_t{out.p} * 8) return std::nullopt;
  if (out.m > limits.max_memory_kib || out.t > limits.max_iterations || out.p > limits.max_parallelism) {
    return std::nullopt;
  }

  auto salt = decode_base64_unpadded(fields[next++]);
  auto hash = decode_base64_unpadded(fields[next++]);
  // The upper salt bound keeps the narrowing to 32 bits in argon2_verify exact.
  if (!salt || !hash || salt->size() < ARGON2_MIN_SALT_LENGTH ||
      salt->size() > std::numeric_limits<std::uint32_t>::max() || hash->size() < 10 || hash->size() > 64) {
    return std::nullopt;
  }
  out.salt = std::move(*salt);
  out.hash = std::move(*hash);
  return out;
}

}  // namespace

Sha1Digest sha1(std::span<const std::uint8_t> data) {
  Sha1Digest out{};
  SHA1(data.data(), data.size(), out.data());
  return out;
}

Sha1Digest sha1(std::string_view data) { return sha1(bytes_of(data)); }

Sha256Digest sha256(std::span<const std::uint8_t> data) {
  Sha256Digest out{};
  SHA256(data.data(), data.size(), out.data());
  return out;
}

Sha256Digest sha256(std::string_view data) { return sha256(bytes_of(data)); }

// Holds the OpenSSL context out of the header, which only declares this type. The stream owns it
// through a raw pointer, hence the deleted copies.
struct Sha256Stream::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
};

Sha256Stream::Sha256Stream() : state_(new State) {
  if (state_->ctx == nullptr || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256Stream::~Sha256Stream() {
  EVP_MD_CTX_free(state_->ctx);
  delete state_;
}

void Sha256Stream::update(std::string_view piece) { EVP_DigestUpdate(state_->ctx, piece.data(), piece.size()); }

Sha256Digest Sha256Stream::finish() {
  Sha256Digest out{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(state_->ctx, out.data(), &len);
  return out;
}

Sha256Digest hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  Sha256Digest out{};
  unsigned int len = 0;
  // HMAC() with an empty key needs a non-null pointer.
  static const std::uint8_t empty = 0;
  HMAC(EVP_sha256(), key.empty() ? &empty : key.data(), static_cast<int>(key.size()), data.data(), data.size(),
       out.data(), &len);
  return out;
}

Sha256Digest hmac_sha256(std::string_view key, std::string_view data) {
  return hmac_sha256(bytes_of(key), bytes_of(data));
}

void random_bytes(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  // RAND_bytes reports failure with a value other than 1. Carrying on would hand out bytes that
  // are not random.
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) std::abort();
}

void prepare_random_source() {
  std::uint8_t unused[1];
  random_bytes(unused);
}

bool constant_time_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths have to match
  // before it runs.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  return constant_time_equal(bytes_of(a), bytes_of(b));
}

bool ed25519_verify(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature) {
  if (public_key.size() != 32 || signature.size() != 64) return false;
  // The key is decoded (and refused when it is not a curve point) inside the check itself;
  // OpenSSL also refuses a signature whose S is not below the group order.
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  static const std::uint8_t empty = 0;
  // The chain tests key and context before using them. The digest argument stays null because
  // Ed25519 fixes its own hash, and the message goes in whole because the scheme has no
  // incremental form in this interface.
  const bool ok = key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                  EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                                   message.empty() ? &empty : message.data(), message.size()) == 1;
  // A refused signature leaves entries on this thread's OpenSSL error queue; they are not ours to keep.
  ERR_clear_error();
  return ok;
}

bool ed25519_is_point(std::span<const std::uint8_t> public_key) {
  if (public_key.size() != 32) return false;
  std::array<std::uint8_t, 32> big_endian{};
  // The key is little-endian but BN_bin2bn reads big-endian, so the bytes are reversed. The sign
  // of x, the top bit of the last key byte, lands in the top bit of byte 0 and must be read before
  // it is masked off.
  for (std::size_t i = 0; i < 32; ++i) big_endian[i] = public_key[31 - i];
  const bool x_sign = (big_endian[0] & 0x80) != 0;
  big_endian[0] &= 0x7f;
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), &BN_CTX_free);
  if (!ctx) return false;
  BN_CTX_start(ctx.get());
  // Once one BN_CTX_get fails, the later ones fail too, so testing the last one, t, covers all
  // seven.
  BIGNUM* p = BN_CTX_get(ctx.get());
  BIGNUM* d = BN_CTX_get(ctx.get());
  BIGNUM* y = BN_CTX_get(ctx.get());
  BIGNUM* yy = BN_CTX_get(ctx.get());
  BIGNUM* u = BN_CTX_get(ctx.get());
  BIGNUM* v = BN_CTX_get(ctx.get());
  BIGNUM* t = BN_CTX_get(ctx.get());
  bool ok = false;
  // p = 2^255 - 19; d = -121665 / 121666 mod p.
  if (t != nullptr && BN_set_word(t, 19) && BN_lshift(p, BN_value_one(), 255) && BN_sub(p, p, t) &&
      BN_set_word(d, 121666) && BN_mod_inverse(d, d, p, ctx.get()) && BN_set_word(t, 121665) &&
      BN_mod_mul(d, d, t, p, ctx.get()) && BN_sub(d, p, d) &&
      BN_bin2bn(big_endian.data(), static_cast<int>(big_endian.size()), y) && BN_cmp(y, p) < 0 &&
      BN_mod_sqr(yy, y, p, ctx.get()) && BN_mod_sub(u, yy, BN_value_one(), p, ctx.get()) &&
      BN_mod_mul(v, d, yy, p, ctx.get()) && BN_mod_add(v, v, BN_value_one(), p, ctx.get())) {
    // v is never 0 (d is not a square); x^2 = u / v must have a root.
    if (BN_mod_inverse(t, v, p, ctx.get()) && BN_mod_mul(t, u, t, p, ctx.get())) {
      // u is 0 for y = 1 and y = p - 1. Then x = 0, which has no negative, so a set sign bit
      // encodes nothing.
      if (BN_is_zero(t)) {
        ok = !x_sign;
      } else {
        // Only the existence of a root matters: a non-zero x has two roots, one for each sign bit.
        // The null first argument makes OpenSSL allocate the result, which is freed here.
        BIGNUM* root = BN_mod_sqrt(nullptr, t, p, ctx.get());
        ok = root != nullptr;
        BN_free(root);
      }
    }
  }
  BN_CTX_end(ctx.get());
  ERR_clear_error();
  return ok;
}

bool argon2_verify(std::string_view phc, std::string_view password, const Argon2Limits& limits) {
  try {
    if (password.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    std::optional<PhcArgon2> h = parse_phc_argon2(phc, limits);
    if (!h) return false;
    // Sized from the stored hash because Argon2 mixes the output length into its result; a shorter
    // hash is not a prefix of a longer one.
    std::vector<std::uint8_t> computed(h->hash.size());
    // Zeroing leaves the members not set below, such as secret, associated data and allocator
    // callbacks, unused.
    argon2_context ctx{};
    ctx.out = computed.data();
    ctx.outlen = static_cast<std::uint32_t>(computed.size());
    // libargon2 reads the password through a non-const pointer but writes it only when asked to clear it.
    ctx.pwd = password.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    ctx.pwdlen = static_cast<std::uint32_t>(password.size());
    ctx.salt = h->salt.data();
    ctx.saltlen = static_cast<std::uint32_t>(h->salt.size());
    ctx.t_cost = h->t;
    ctx.m_cost = h->m;
    // The lane count changes the result, while the thread count only sets how many lanes run at
    // once.
    ctx.lanes = h->p;
    ctx.threads = h->p;
    ctx.version = h->version;
    ctx.flags = ARGON2_DEFAULT_FLAGS;
    const bool ok = argon2_ctx(&ctx, h->type) == ARGON2_OK && constant_time_equal(computed, h->hash);
    // Wipes the computed hash before its memory is released. This has to follow the comparison.
    OPENSSL_cleanse(computed.data(), computed.size());
    return ok;
  } catch (...) {
    // Only allocation can throw here; a hash we cannot check is a hash that does not match.
    return false;
  }
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High half first: 0xA7 becomes "a7", and 0x0F keeps its leading zero.
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

}  // namespace velto::crypto
