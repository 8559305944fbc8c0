/*
 * Checks identifiers through their public interface: name-based ids against fixed results, random
 * ids for their marker bits and distinctness, and parsing by accepted and refused texts. Accepted
 * texts are written back out, so one expected string covers both reading and formatting.
 */
#include "base/uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace velto {
namespace {

// Expected values computed with Python's uuid module.
TEST(UuidTest, Version5MatchesIndependentComputation) {
  // Dereferenced without a check, so these literals must stay parseable.
  const Uuid dns = *Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  const Uuid other = *Uuid::parse("12345678-1234-5678-1234-567812345678");
  struct Case {
    // Refers to the locals above, which outlive the table.
    const Uuid& ns;
    const char* name;
    const char* expected;
  } cases[] = {
      {dns, "", "4ebd0208-8328-5d69-8c44-ec50939c0967"},
      {dns, "www.example.com", "2ed6657d-e927-568b-95e1-2665a8aea6a2"},
      {dns, "velto", "5694b3fc-3ddb-5886-8993-a3f8f09f1dd5"},
      {dns, "\xd9\x82\xd9\x87\xd9\x88\xd8\xa9", "cbaba189-d0a5-5074-8ee4-c41288c0004f"},
      {other, "order-42", "9eae0b19-88d8-5593-ad9b-a6c620022a91"},
  };
  for (const auto& c : cases) {
    const Uuid u = Uuid::v5(c.ns, c.name);
    EXPECT_EQ(u.to_string(), c.expected) << c.name;
    EXPECT_EQ(u.version(), 5);
  }
}

TEST(UuidTest, Version4IsRandomWithVersionAndVariantBits) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const Uuid u = Uuid::v4();
    EXPECT_EQ(u.version(), 4);
    // The mask keeps only the two variant bits, since the other six are random.
    EXPECT_EQ(u.bytes[8] & 0xc0, 0x80);
    seen.insert(u.to_string());
  }
  // The set drops duplicates, so a repeated id would leave fewer than 100.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(UuidTest, ReadsTheFourTextFormsInEitherCase) {
  const char* expected = "a1b2c3d4-e5f6-4789-8abc-def012345678";
  for (const char* text : {"a1b2c3d4-e5f6-4789-8abc-def012345678", "A1B2C3D4-E5F6-4789-8ABC-DEF012345678",
                           "a1b2c3d4e5f647898abcdef012345678", "{a1b2c3d4-e5f6-4789-8abc-def012345678}",
                           "urn:uuid:a1b2c3d4-e5f6-4789-8abc-def012345678",
                           "URN:UUID:A1B2C3D4-E5F6-4789-8ABC-DEF012345678"}) {
    auto u = Uuid::parse(text);
    // error() is evaluated only when the assertion fails, which matters because it may not be
    // called on a result holding a value.
    ASSERT_TRUE(u.has_value()) << text << ": " << u.error();
    EXPECT_EQ(u->to_string(), expected);
  }
}

TEST(UuidTest, RefusesMalformedText) {
  // Several texts have an accepted length so that they get past the length check: the "urn:uid:"
  // one carries an extra digit to reach 45 and fails on its prefix, and the one lacking its first
  // hyphen has 36 and fails at the separator.
  for (const char* text : {"", "a1b2c3d4", "a1b2c3d4-e5f6-4789-8abc-def01234567g",
                           "a1b2c3d4e5f6-4789-8abc-def0123456789", "(a1b2c3d4-e5f6-4789-8abc-def012345678)",
                           "urn:uid:a1b2c3d4-e5f6-4789-8abc-def0123456789", "a1b2c3d4-e5f6-4789-8abc-def012345678 ",
                           "a1b2c3d4e5f647898abcdef01234567", "{a1b2c3d4e5f647898abcdef012345678}"}) {
    EXPECT_FALSE(Uuid::parse(text).has_value()) << text;
  }
  // A default-made Uuid is all zero through the member initializer.
  EXPECT_TRUE(Uuid().is_nil());
  EXPECT_EQ(Uuid().to_string(), "00000000-0000-0000-0000-000000000000");
}

}  // namespace
}  // namespace velto
