/*
 * Tests the streaming SHA-256, Ed25519 and Argon2 functions. The Ed25519 cases decode fixed
 * vectors with unhex, while the Argon2 cases build their strings at run time by calling libargon2
 * directly, so the parser under test is checked against an independent encoder. Most refusal tests
 * first show that an input is accepted and then change one thing in it, which ties the refusal to
 * that change. The tests share only constants and helpers, so they can run in any order.
 */
#include "base/crypto.h"

#include <argon2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace velto::crypto {
namespace {

// Reads two digits per byte, so "af82" gives 0xAF, 0x82. An odd last digit would be dropped
// silently, and std::stoi throws on text that does not start as a number; literals passed here
// need an even count of hex digits.
std::vector<std::uint8_t> unhex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// RFC 8032, section 7.1: TEST 1, 2, 3 and SHA(abc).
struct Ed25519Vector {
  // Hex text, not bytes. The views point at string literals, which live as long as the program.
  std::string_view public_key, message, signature;
};
// Order matters, since tests below pick entries by index: entry 0 has the empty message and entry
// 2 a two-byte message.
constexpr Ed25519Vector kRfc8032[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
     "655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
     "b00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28d"
     "c027beceea1ec40a"},
    {"ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
     "2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17a"
     "d9bef1177331a704"},
};

TEST(Sha256StreamTest, PiecesGiveTheDigestOfTheWhole) {
  const std::string whole = std::string(100'000, 'a') + "tail";
  // Cuts at 0 and at the full size make one piece empty. A cut at 1 leaves a partial block to be
  // carried into the second update, 64 is exactly one SHA-256 block, and 65537 leaves one byte
  // over after many blocks.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{65'537}, whole.size()}) {
    Sha256Stream stream;
    stream.update(std::string_view(whole).substr(0, cut));
    stream.update(std::string_view(whole).substr(cut));
    EXPECT_EQ(stream.finish(), sha256(whole)) << cut;
  }
  // With no update at all, finish must give the digest of empty input.
  Sha256Stream empty;
  EXPECT_EQ(empty.finish(), sha256(std::string_view()));
}

TEST(Ed25519Test, PointCheckOfPublicKeys) {
  for (const auto& v : kRfc8032) EXPECT_TRUE(ed25519_is_point(unhex(v.public_key))) << v.public_key;
  // 62 digits are 31 zero bytes. With two digits in front they make a 32-byte little-endian
  // number, so "03" + zeros is y = 3.
  const std::string zeros(62, '0');
  struct Case {
    std::string hex;
    bool point;
  } cases[] = {
      {"01" + zeros, true},    // the neutral element, x = 0
      {"03" + zeros, true},    // y = 3 lies on the curve
      {"02" + zeros, false},   // y = 2 does not: x^2 is no square
      {"01" + std::string(60, '0') + "80", false},  // x = 0 with the sign bit set
      {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false},  // y = p, not canonical
  };
  for (const Case& c : cases) EXPECT_EQ(ed25519_is_point(unhex(c.hex)), c.point) << c.hex;
  EXPECT_FALSE(ed25519_is_point(unhex(std::string(62, '1'))));  // 31 bytes
}

TEST(Ed25519Test, AcceptsTheRfcVectorsAndNothingTampered) {
  for (const auto& v : kRfc8032) {
    const auto key = unhex(v.public_key);
    auto message = unhex(v.message);
    const auto signature = unhex(v.signature);
    EXPECT_TRUE(ed25519_verify(key, message, signature)) << v.public_key;

    // Bytes 0 and 31 are the ends of the signature's first half, R; bytes 32 and 63 are the ends
    // of its second half, S.
    for (std::size_t byte : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{63}}) {
      auto bad = signature;
      bad[byte] ^= 0x01;
      EXPECT_FALSE(ed25519_verify(key, message, bad)) << v.public_key << " signature byte " << byte;
    }
    // The changed key either decodes to another point or to none. Both must give false, so the
    // test need not know which happens.
    auto bad_key = key;
    bad_key[5] ^= 0x10;
    EXPECT_FALSE(ed25519_verify(bad_key, message, signature));
    // The added byte is zero, so this fails only if the length of the message counts and not just
    // its non-zero content.
    auto longer = message;
    longer.push_back(0);
    EXPECT_FALSE(ed25519_verify(key, longer, signature));
    // back() on an empty vector is undefined, and the first vector has an empty message.
    if (!message.empty()) {
      // Changes `message` in place, so it has to stay the last use of it in this pass.
      message.back() ^= 0x80;
      EXPECT_FALSE(ed25519_verify(key, message, signature));
    }
  }
  // The right signature under another vector's key.
  EXPECT_FALSE(ed25519_verify(unhex(kRfc8032[1].public_key), unhex(kRfc8032[0].message), unhex(kRfc8032[0].signature)));
}

TEST(Ed25519Test, RefusesWrongSizesInvalidKeysAndNonCanonicalS) {
  const auto key = unhex(kRfc8032[2].public_key);
  const auto message = unhex(kRfc8032[2].message);
  const auto signature = unhex(kRfc8032[2].signature);
  // Fatal on failure: without an accepted starting point the refusals below would prove nothing.
  ASSERT_TRUE(ed25519_verify(key, message, signature));

  // One byte too few and one too many, on each side of the exact sizes of 32 and 64.
  std::vector<std::uint8_t> short_key(key.begin(), key.end() - 1), long_key = key;
  long_key.push_back(0);
  std::vector<std::uint8_t> short_sig(signature.begin(), signature.end() - 1), long_sig = signature;
  long_sig.push_back(0);
  EXPECT_FALSE(ed25519_verify(short_key, message, signature));
  EXPECT_FALSE(ed25519_verify(long_key, message, signature));
  EXPECT_FALSE(ed25519_verify({}, message, signature));
  EXPECT_FALSE(ed25519_verify(key, message, short_sig));
  EXPECT_FALSE(ed25519_verify(key, message, long_sig));
  EXPECT_FALSE(ed25519_verify(key, message, {}));

  // y = 2 has no x on the curve, so this is no public key at all.
  std::vector<std::uint8_t> not_a_point(32, 0);
  // The encoding is little-endian, so setting byte 0 gives y = 2.
  not_a_point[0] = 2;
  EXPECT_FALSE(ed25519_verify(not_a_point, message, signature));

  // S + L passes the curve equation exactly as S does; only the S < L rule refuses it.
  const auto order = unhex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");  // L, little-endian
  auto malleated = signature;
  // Adds L to S byte by byte from the low end; S is bytes 32 to 63 of the signature. For example
  // 0xFF + 0xED is 0x1EC, which stores 0xEC and carries 1.
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = malleated[32 + i] + order[i] + carry;
    malleated[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  // S is below L and L is below 2^253, so the sum fits in 32 bytes. A carry out would mean that
  // the test data is wrong.
  ASSERT_EQ(carry, 0u);
  EXPECT_FALSE(ed25519_verify(key, message, malleated));
}

// A PHC string made by libargon2's own encoder, with a random salt unless one is given.
std::string reference_hash(argon2_type type, std::uint32_t version, std::uint32_t m, std::uint32_t t,
                           std::uint32_t p, std::string_view password, std::size_t hash_len = 32,
                           std::string salt = "") {
  // An empty salt argument means "choose one", so this helper cannot be used to build a string
  // with no salt.
  if (salt.empty()) {
    salt.resize(16);
    random_bytes({reinterpret_cast<std::uint8_t*>(salt.data()), salt.size()});
  }
  std::string encoded(argon2_encodedlen(t, m, p, static_cast<std::uint32_t>(salt.size()),
                                        static_cast<std::uint32_t>(hash_len), type),
                      '\0');
  // The null argument is the raw hash output, which is not wanted; only the encoded text is
  // written.
  const int rc = argon2_hash(t, m, p, password.data(), password.size(), salt.data(), salt.size(), nullptr, hash_len,
                             encoded.data(), encoded.size(), type, version);
  EXPECT_EQ(rc, ARGON2_OK) << argon2_error_message(rc);
  // The buffer was sized with room for the terminating nul. Cutting there matters because the
  // parser would see trailing nuls as part of the hash.
  encoded.resize(encoded.find('\0'));
  return encoded;
}

// "$<salt>$<hash>": everything from the fourth '$' on.
std::string salt_and_hash_of(const std::string& phc) {
  // The first search starts at 0 and each later one just past the previous hit. For
  // "$argon2id$v=19$m=64,t=1,p=1$..." pos goes 0, 9, 14, 27. The count relies on the version field
  // being present.
  std::size_t pos = 0;
  for (int i = 0; i < 4; ++i) pos = phc.find('$', pos + (i > 0 ? 1 : 0));
  return phc.substr(pos);
}

TEST(Argon2Test, VerifiesEveryVariantAndVersion) {
  // Each row keeps m at 8 * p or more, the least Argon2 accepts; both the encoder and the parser
  // would refuse less.
  struct Case {
    argon2_type type;
    std::uint32_t version, m, t, p;
  } cases[] = {
      {Argon2_id, ARGON2_VERSION_13, 64, 1, 1},  {Argon2_id, ARGON2_VERSION_10, 128, 2, 2},
      {Argon2_i, ARGON2_VERSION_13, 256, 3, 1},  {Argon2_i, ARGON2_VERSION_10, 64, 1, 1},
      {Argon2_d, ARGON2_VERSION_13, 1024, 1, 4}, {Argon2_d, ARGON2_VERSION_10, 64, 2, 1},
  };
  for (const auto& c : cases) {
    const std::string phc = reference_hash(c.type, c.version, c.m, c.t, c.p, "correct horse");
    EXPECT_TRUE(argon2_verify(phc, "correct horse")) << phc;
    EXPECT_FALSE(argon2_verify(phc, "correct horsE")) << phc;
    EXPECT_FALSE(argon2_verify(phc, "")) << phc;
  }
  const std::string empty_password = reference_hash(Argon2_id, ARGON2_VERSION_13, 64, 1, 1, "");
  EXPECT_TRUE(argon2_verify(empty_password, ""));
  EXPECT_FALSE(argon2_verify(empty_password, " "));
  // The explicit length keeps the nul and the 'b' in the view. If either side stopped at the nul,
  // the password "a" would match as well.
  const std::string with_nul = reference_hash(Argon2_id, ARGON2_VERSION_13, 64, 1, 1, std::string_view("a\0b", 3));
  EXPECT_TRUE(argon2_verify(with_nul, std::string_view("a\0b", 3)));
  EXPECT_FALSE(argon2_verify(with_nul, "a"));
}

TEST(Argon2Test, TakesAStringWithoutVersionAsVersion19) {
  std::string phc = reference_hash(Argon2_id, ARGON2_VERSION_13, 64, 1, 1, "pin 1234");
  // Removes the five characters "v=19$". The hash stays valid because it was made with version 19,
  // which the parser assumes when the field is absent.
  phc.erase(phc.find("v=19$"), 5);
  ASSERT_EQ(phc.rfind("$argon2id$m=64,t=1,p=1$", 0), 0u);
  EXPECT_TRUE(argon2_verify(phc, "pin 1234"));
}

TEST(Argon2Test, HashLengthsFrom10To64Bytes) {
  for (std::size_t len : {10u, 64u}) {
    EXPECT_TRUE(argon2_verify(reference_hash(Argon2_id, ARGON2_VERSION_13, 64, 1, 1, "pw", len), "pw")) << len;
  }
  // libargon2 itself produces hashes of these lengths, so the refusal comes from the parser's own
  // bounds. 9 and 65 lie just outside them.
  for (std::size_t len : {4u, 9u, 65u}) {
    EXPECT_FALSE(argon2_verify(reference_hash(Argon2_id, ARGON2_VERSION_13, 64, 1, 1, "pw", len), "pw")) << len;
  }
}

TEST(Argon2Test, RefusesMalformedStrings) {
  // Valid: password "password", salt "somesalt" ("c29tZXNhbHQ"), 32-byte hash. Each case breaks one
  // thing, so a parser that let it through would find the hash matching.
  const std::string good = reference_hash(Argon2_id, ARGON2_VERSION_13, 64, 1, 1, "password", 32, "somesalt");
  const std::string salt_and_hash = salt_and_hash_of(good);
  const std::string hash = good.substr(good.rfind('$') + 1);
  const std::string salt = "c29tZXNhbHQ";
  // Confirms that the hand-written salt text is what the encoder wrote, since many cases below are
  // assembled from it.
  ASSERT_EQ(salt_and_hash, "$" + salt + "$" + hash);
  ASSERT_TRUE(argon2_verify(good, "password"));
  ASSERT_TRUE(argon2_verify("$argon2id$v=19$m=064,t=1,p=1" + salt_and_hash, "password"));  // as libargon2 reads it

  // The cost rows sit just past the minimum: m=7 is under 8 * 1, and m=31 with p=4 is under 32.
  const std::string bad[] = {
      "",
      "$",
      good.substr(1),
      good + "$",
      good + "$x",
      good + " ",
      " " + good,
      good.substr(0, good.size() - 1) + "=",
      std::string(good).append(1, '\0'),
      "$argon2$v=19$m=64,t=1,p=1" + salt_and_hash,
      "$Argon2id$v=19$m=64,t=1,p=1" + salt_and_hash,
      "$argon2ix$v=19$m=64,t=1,p=1" + salt_and_hash,
      "$scrypt$v=19$m=64,t=1,p=1" + salt_and_hash,
      "$argon2id$v=18$m=64,t=1,p=1" + salt_and_hash,
      "$argon2id$v=$m=64,t=1,p=1" + salt_and_hash,
      "$argon2id$V=19$m=64,t=1,p=1" + salt_and_hash,
      "$argon2id$v=19,m=64,t=1,p=1" + salt_and_hash,
      "$argon2id$v=19$m=64,t=1" + salt_and_hash,
      "$argon2id$v=19$t=1,m=64,p=1" + salt_and_hash,
      "$argon2id$v=19$m=64,t=1,p=1,keyid=abc" + salt_and_hash,
      "$argon2id$v=19$m=64,t=1,p=1," + salt_and_hash,
      "$argon2id$v=19$m=64,,t=1,p=1" + salt_and_hash,
      "$argon2id$v=19$m=64,t=0,p=1" + salt_and_hash,
      "$argon2id$v=19$m=64,t=1,p=0" + salt_and_hash,
      "$argon2id$v=19$m=7,t=1,p=1" + salt_and_hash,
      "$argon2id$v=19$m=31,t=1,p=4" + salt_and_hash,
      "$argon2id$v=19$m=+64,t=1,p=1" + salt_and_hash,
      "$argon2id$v=19$m=-64,t=1,p=1" + salt_and_hash,
      "$argon2id$v=19$m=6 4,t=1,p=1" + salt_and_hash,
      "$argon2id$v=19$m=,t=1,p=1" + salt_and_hash,
      "$argon2id$v=19$m=4294967360,t=1,p=1" + salt_and_hash,  // 2^32 + 64 must not wrap to 64
      "$argon2id$v=19$m=64,t=1,p=1$$" + hash,                  // no salt
      "$argon2id$v=19$m=64,t=1,p=1$c29tZXNhbA$" + hash,        // 7-byte salt
      "$argon2id$v=19$m=64,t=1,p=1$c29tZXNhbHQ=$" + hash,      // padded salt
      "$argon2id$v=19$m=64,t=1,p=1$c29tZXNhbHR$" + hash,       // non-zero bits past the last byte
      "$argon2id$v=19$m=64,t=1,p=1$c29tZXNhbHQxM$" + hash,     // a length no bytes can have
      "$argon2id$v=19$m=64,t=1,p=1$c29tZXNh-HQ$" + hash,       // URL-safe alphabet
      "$argon2id$v=19$m=64,t=1,p=1$" + salt,                    // no hash
      "$argon2id$v=19$m=64,t=1,p=1$" + salt + "$",              // empty hash
  };
  // The quotes around the text make blanks at either end visible in a failure message.
  for (const auto& text : bad) EXPECT_FALSE(argon2_verify(text, "password")) << "'" << text << "'";
}

TEST(Argon2Test, RefusesCostsOverTheLimitsBeforeHashing) {
  const std::string phc = reference_hash(Argon2_id, ARGON2_VERSION_13, 256, 2, 2, "password");
  // Limits are inclusive: costs equal to them pass. Each line below then lowers one limit by 1, so
  // every limit is shown to act alone.
  EXPECT_TRUE(argon2_verify(phc, "password", {.max_memory_kib = 256, .max_iterations = 2, .max_parallelism = 2}));
  EXPECT_FALSE(argon2_verify(phc, "password", {.max_memory_kib = 255, .max_iterations = 2, .max_parallelism = 2}));
  EXPECT_FALSE(argon2_verify(phc, "password", {.max_memory_kib = 256, .max_iterations = 1, .max_parallelism = 2}));
  EXPECT_FALSE(argon2_verify(phc, "password", {.max_memory_kib = 256, .max_iterations = 2, .max_parallelism = 1}));

  // 4 GiB, a million passes and many lanes: refused on sight under the default limits, where
  // computing them would take minutes and exhaust memory.
  const std::string tail = salt_and_hash_of(phc);
  // Each entry breaks one default limit and is otherwise valid. The last needs m=8192 because 8 *
  // 1024 is the minimum for its p, so the parallelism limit alone refuses it.
  for (const std::string params : {"m=4194304,t=1,p=1", "m=64,t=1000000,p=1", "m=8192,t=1,p=1024"}) {
    EXPECT_FALSE(argon2_verify("$argon2id$v=19$" + params + tail, "password")) << params;
  }
}

}  // namespace
}  // namespace velto::crypto
