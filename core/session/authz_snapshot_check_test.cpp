/*
 * Tests snapshot verification, grant building and loading with envelopes signed on the spot by a
 * test signer. The verification cases start from one good envelope and key list and change one
 * thing at a time, so each expected result points to a single check. The grants test needs no
 * signature, since it works on a bare body. The loading test runs the whole path through two real
 * stores that share one manual clock.
 */
#include "core/session/authz_snapshot_check.h"

#include <gtest/gtest.h>

#include <cctype>

#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/session/snapshot_test_fixture.h"
#include "core/store/store.h"
#include "testing/temp_dir.h"

namespace velto::session {
namespace {

// In whole seconds, the unit verify_authz_snapshot compares with.
constexpr std::int64_t kExpires = 2'000'000'000;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class VerifyTest : public ::testing::Test {
 protected:
  test::SnapshotSigner signer;
  api::SnapshotBody body = test::snapshot_body("dev-a", "br-1", kExpires, {test::snapshot_user("u1", {64, 69})});

  // The defaults describe a call that succeeds, one second before expiry, so a test passes only
  // what it wants to differ. An envelope that cannot be read has already failed the test through
  // EXPECT_TRUE, so the bad_signature returned then cannot hide it.
  SnapshotCheck check(const std::string& envelope_text, const std::string& keys, std::int64_t now = kExpires - 1,
                      std::string_view device = "dev-a", std::string_view branch = "br-1") {
    auto snapshot = api::read_signed_snapshot(envelope_text);
    EXPECT_TRUE(snapshot) << envelope_text;
    if (!snapshot) return SnapshotCheck::bad_signature;
    return verify_authz_snapshot(*snapshot, keys, device, branch, now);
  }
};

TEST_F(VerifyTest, KeysSignatureDeviceBranchAndExpiry) {
  const std::string good = signer.envelope(body);
  // The 13 skips public_key (10 characters) and the three characters ":" after it, so this relies
  // on a key list written without spaces. The next 64 characters are the key's hex digits.
  const std::string key = signer.keys().substr(signer.keys().find("public_key") + 13, 64);
  const std::string sig = api::read_signed_snapshot(good)->sig;
  // Swaps only the signature text; the body stays as signed.
  auto with_sig = [&](const std::string& s) {
    std::string text = good;
    text.replace(text.find(sig), sig.size(), s);
    return text;
  };
  api::SnapshotBody more = body;
  more.users[0].eff.caps.add(201);  // one more right than was signed
  // The envelope is signed for the original body and its caps text is replaced afterwards, so the
  // signature no longer fits. The search relies on the envelope writing caps exactly as
  // json::to_json does.
  std::string tampered = signer.envelope(body);
  const std::string signed_caps = json::to_json(body.users[0].eff.caps);
  tampered.replace(tampered.find(signed_caps), signed_caps.size(), json::to_json(more.users[0].eff.caps));

  // Has the full 64 hex digits, so it passes decoding and is turned down by the curve point check
  // alone.
  const std::string off_curve = "02" + std::string(62, '0');
  // In the case with 63 digits first, the bare 7 is skipped as it is not an object, but the short
  // key ends the lookup before the good one. Dropping or adding one digit gives signatures of 127
  // and 129, on either side of the required 128.
  struct Case {
    const char* what;
    std::string text;
    std::string keys;
    std::int64_t now;
    SnapshotCheck expected;
  } cases[] = {
      {"valid", good, signer.keys(), kExpires - 1, SnapshotCheck::valid},
      {"upper-case hex", with_sig(upper(sig)), R"([{"kid":"k1","public_key":")" + upper(key) + "\"}]",
       kExpires - 1, SnapshotCheck::valid},
      {"now at expiry", good, signer.keys(), kExpires, SnapshotCheck::expired},
      {"no key list", good, "", kExpires - 1, SnapshotCheck::no_key},
      {"key list not an array", good, R"({"kid":"k1"})", kExpires - 1, SnapshotCheck::no_key},
      {"another kid", good, R"([{"kid":"k2","public_key":")" + key + "\"}]", kExpires - 1, SnapshotCheck::no_key},
      {"63 digits first, a good key later", good,
       R"([7,{"kid":"k1","public_key":")" + key.substr(1) + R"("},{"kid":"k1","public_key":")" + key + "\"}]",
       kExpires - 1, SnapshotCheck::no_key},
      {"off the curve", good, R"([{"kid":"k1","public_key":")" + off_curve + "\"}]", kExpires - 1,
       SnapshotCheck::no_key},
      {"sig of 127", with_sig(sig.substr(1)), signer.keys(), kExpires - 1, SnapshotCheck::bad_signature},
      {"sig of 129", with_sig(sig + "0"), signer.keys(), kExpires - 1, SnapshotCheck::bad_signature},
      {"sig not hex", with_sig("g" + sig.substr(1)), signer.keys(), kExpires - 1, SnapshotCheck::bad_signature},
      {"a caps bit added", tampered, signer.keys(), kExpires - 1, SnapshotCheck::bad_signature},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text, c.keys, c.now), c.expected) << c.what;

  EXPECT_EQ(check(good, signer.keys(), kExpires - 1, "dev-b"), SnapshotCheck::wrong_device);
  EXPECT_EQ(check(good, signer.keys(), kExpires - 1, "dev-a", "br-2"), SnapshotCheck::wrong_branch);
}

TEST(SnapshotGrantsTest, ActiveFirstMatchOnlyKnownNumbers) {
  // The numbers are out of order on purpose: 61 is orders.create and 64 is orders.void, and the
  // result lists them in catalogue order. 222 has no key and must vanish from both capabilities
  // and limits.
  api::SnapshotUser first = test::snapshot_user("u1", {64, 61, 222}, {69});
  first.eff.limits[64] = api::Limits{.max_age_minutes = 30, .own = true};
  first.eff.limits[222] = api::Limits{.max_amount = 1};
  first.eff.owner = true;
  // Same id with another right: if the later entry were used or merged, the capabilities below
  // would differ.
  api::SnapshotUser again = test::snapshot_user("u1", {201});
  api::SnapshotUser inactive = test::snapshot_user("u2", {64});
  inactive.active = false;
  const auto body = test::snapshot_body("d", "b", kExpires, {first, again, inactive});

  auto grants = snapshot_user_grants(body, "u1");
  ASSERT_TRUE(grants);
  EXPECT_EQ(grants->capabilities, (std::vector<std::string>{"orders.create", "orders.void"}));
  EXPECT_EQ(grants->ask_manager, (std::vector<std::string>{"refunds.create"}));
  ASSERT_EQ(grants->limits.size(), 1u);
  EXPECT_EQ(grants->limits.at("orders.void"), (api::Limits{.max_age_minutes = 30, .own = true}));
  EXPECT_TRUE(grants->owner);
  EXPECT_EQ(snapshot_user_grants(body, "u2"), std::nullopt);
  // Ids are compared exactly, so a different letter case finds nobody.
  EXPECT_EQ(snapshot_user_grants(body, "U1"), std::nullopt);
}

// Two terminals, each with its own store file: a snapshot is good only on the terminal and for
// the branch it was issued to, and only with the key list beside it.
TEST(LoadVerifiedSnapshotTest, TwoTerminalsAndTwoBranches) {
  // Directory, clock and sleeper are declared before the cores, so they are destroyed after them.
  testing::TempDir dir;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  auto a = test::make_test_core(clock, sleeper, {.db_path = dir.file("a.db")}).value();
  auto b = test::make_test_core(clock, sleeper, {.db_path = dir.file("b.db")}).value();
  test::SnapshotSigner signer;
  // Whole seconds, as the loader also computes them, so advancing by 3600 lands exactly on the
  // expiry second.
  const std::int64_t expires = clock.now_unix_nanos() / 1'000'000'000 + 3600;
  const std::string text =
      signer.envelope(test::snapshot_body(a->lan_device_id(), "br-1", expires, {test::snapshot_user("u1", {64})}));
  // Both terminals hold the same text, signed for a's device id, so only the device id can make
  // b's result differ.
  for (Core* core : {a.get(), b.get()}) {
    ASSERT_TRUE(core->store().kv_set("authz:snapshot", text));
  }
  EXPECT_EQ(load_verified_snapshot(a->store(), "br-1"), std::nullopt);  // no key list yet
  for (Core* core : {a.get(), b.get()}) ASSERT_TRUE(core->store().kv_set("authz:keys", signer.keys()));

  auto loaded = load_verified_snapshot(a->store(), "br-1");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->users.at(0).user_id, "u1");
  EXPECT_EQ(load_verified_snapshot(b->store(), "br-1"), std::nullopt);  // another device
  EXPECT_EQ(load_verified_snapshot(a->store(), "br-2"), std::nullopt);  // another branch
  EXPECT_EQ(a->store().kv_get("authz:snapshot").value(), text);         // loading leaves it stored

  clock.advance(std::chrono::seconds(3600));
  EXPECT_EQ(load_verified_snapshot(a->store(), "br-1"), std::nullopt);  // expired
  test::release_core(a);
  test::release_core(b);
}

}  // namespace
}  // namespace velto::session
