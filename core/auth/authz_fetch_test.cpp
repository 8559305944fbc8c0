/*
 * Runs the snapshot fetch against a scripted cloud, with a real core and store and snapshots
 * signed by the test itself. The fixture enrols the terminal and offers the signing keys; each
 * test then serves a snapshot text, calls fetch() and compares its result with the stored values
 * and the requests sent. The number of requests matters as much as the result, since it shows when
 * the keys were fetched again.
 */
#include "core/auth/authz_fetch.h"

#include <gtest/gtest.h>

#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/session/authz_snapshot_check.h"
#include "core/session/device_config.h"
#include "core/session/snapshot_test_fixture.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::auth {
namespace {

const std::string kSnapshotPath = "/devices/me/authz-snapshot";

// The order of the members matters, as they are built from top to bottom: the core needs the
// cloud's address, the clock and the sleeper, and the device id and the time are read from what
// stands above them.
class AuthzFetchTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  test::SnapshotSigner signer;
  std::string device = core->lan_device_id();
  // The tests never move the clock on, so this stays the second that the fetch compares with.
  std::int64_t now_s = clock.now_unix_nanos() / 1'000'000'000;

  // Credential and branch are the two things the fetch asks for before it sends anything; without
  // either, each test would end in not_configured.
  void SetUp() override {
    ASSERT_TRUE(core->store().kv_set("device:credential", "cred-1"));
    ASSERT_TRUE(session::device_config_save(core->store(), session::DeviceConfig{.branch_id = "br-1"}));
    cloud.script("GET", "/auth/authz-keys", testing::Reply{.body = signer.keys()});
  }
  void TearDown() override { test::release_core(core); }

  // A snapshot valid for this device and branch for another hour. Issue time and epoch are set by
  // the caller, because these two decide whether it may replace the stored one.
  api::SnapshotBody body(std::int64_t issued_at, std::int64_t epoch, std::initializer_list<std::uint16_t> caps = {64}) {
    auto b = test::snapshot_body(device, "br-1", now_s + 3600, {test::snapshot_user("u1", caps)});
    b.issued_at = issued_at;
    b.org_epoch = epoch;
    return b;
  }
  void serve(const std::string& text) { cloud.set_reply("GET", kSnapshotPath, testing::Reply{.body = text}); }
  SnapshotFetch fetch() { return refresh_authz_snapshot(core->net(), core->store(), device); }
  std::optional<std::string> kv(std::string_view key) { return core->store().kv_get(key).value(); }
};

TEST_F(AuthzFetchTest, FirstFetchTakesTheKeysAndKeepsBothByteForByte) {
  // The spaces and the newline around the envelope would be lost if the reply were parsed and
  // written out anew, so they show that the raw text is stored.
  const std::string text = "  " + signer.envelope(body(now_s, 1)) + "\n";
  serve(text);
  EXPECT_EQ(fetch(), SnapshotFetch::stored);
  const auto requests = cloud.requests();
  // One request for the snapshot and one for the keys, in that order, since the store holds no
  // keys yet.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, kSnapshotPath);
  EXPECT_EQ(requests[0].header("X-Velto-Device"), device);
  EXPECT_EQ(requests[0].header("X-Velto-Device-Token"), "cred-1");
  // The device's own headers identify it; no user is signed in for this request.
  EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(requests[1].path, "/auth/authz-keys");
  EXPECT_EQ(kv("authz:snapshot"), text);
  EXPECT_EQ(kv("authz:keys"), signer.keys());
  EXPECT_TRUE(session::load_verified_snapshot(core->store(), "br-1"));

  cloud.clear_log();
  // The same issue again has equal issue time and epoch, which counts as not older.
  EXPECT_EQ(fetch(), SnapshotFetch::stored);  // the kept keys serve: one request
  EXPECT_EQ(cloud.requests().size(), 1u);
}

TEST_F(AuthzFetchTest, AnUnknownKidRefetchesTheKeysOnce) {
  test::SnapshotSigner old_signer("k0");
  ASSERT_TRUE(core->store().kv_set("authz:keys", old_signer.keys()));
  serve(signer.envelope(body(now_s, 1)));
  EXPECT_EQ(fetch(), SnapshotFetch::stored);
  EXPECT_EQ(cloud.requests().size(), 2u);

  // A kid the new list lacks as well: the list is fetched once and kept; nothing else stored.
  cloud.clear_log();
  test::SnapshotSigner stranger("k9");
  // Issued a second later than the stored one, so its age cannot be the reason for the refusal.
  serve(stranger.envelope(body(now_s + 1, 1)));
  EXPECT_EQ(fetch(), SnapshotFetch::refused);
  // Snapshot and key list once each; a third request would mean that the fetch had retried.
  EXPECT_EQ(cloud.requests().size(), 2u);
  // The earlier issue time shows that the first snapshot is still the stored one.
  EXPECT_EQ(api::read_signed_snapshot(*kv("authz:snapshot"))->body.issued_at, now_s);
}

TEST_F(AuthzFetchTest, RefusedFetchesLeaveTheStoredSnapshot) {
  const std::string first = signer.envelope(body(now_s, 5));
  serve(first);
  ASSERT_EQ(fetch(), SnapshotFetch::stored);

  // Signed ten seconds after the stored one, like most cases below, so that being older cannot
  // explain their refusal.
  std::string added = signer.envelope(body(now_s + 10, 5));
  const std::string signed_caps = json::to_json(body(0, 0).users[0].eff.caps);
  // The caps list is swapped inside text that is already signed, from 64 alone to 64 and 201, so
  // the signature no longer covers what the body says.
  added.replace(added.find(signed_caps), signed_caps.size(), json::to_json(body(0, 0, {64, 201}).users[0].eff.caps));
  auto expired = body(now_s + 10, 5);
  // The expiry second itself no longer counts as valid.
  expired.expires_at = now_s;  // now equal to the expiry
  auto other_branch = body(now_s + 10, 5);
  other_branch.branch_id = "br-2";
  auto other_device = body(now_s + 10, 5);
  other_device.device_id = "dev-x";
  struct Case {
    const char* what;
    std::string text;
    SnapshotFetch expected;
  } cases[] = {
      {"a caps bit added", added, SnapshotFetch::refused},
      {"expires now", signer.envelope(expired), SnapshotFetch::refused},
      {"another branch", signer.envelope(other_branch), SnapshotFetch::refused},
      {"another device", signer.envelope(other_device), SnapshotFetch::refused},
      {"issued earlier", signer.envelope(body(now_s - 1, 5)), SnapshotFetch::older},
      {"an older epoch", signer.envelope(body(now_s + 10, 4)), SnapshotFetch::older},
      {"not a snapshot", R"({"kid":"k1"})", SnapshotFetch::unreadable},
  };
  for (const Case& c : cases) {
    serve(c.text);
    EXPECT_EQ(fetch(), c.expected) << c.what;
    // Checked after each case, so the first one that overwrites the stored snapshot is named in
    // the output.
    EXPECT_EQ(kv("authz:snapshot"), first) << c.what;
  }
  cloud.set_reply("GET", kSnapshotPath, testing::Reply{.status = 503});
  EXPECT_EQ(fetch(), SnapshotFetch::unreachable);

  // The same issue again, and a later one, replace it.
  const std::string later = signer.envelope(body(now_s + 10, 6));
  // Issue time and epoch are both higher than the stored ones, so this one takes their place after
  // all the refusals.
  serve(later);
  EXPECT_EQ(fetch(), SnapshotFetch::stored);
  EXPECT_EQ(kv("authz:snapshot"), later);
}

TEST_F(AuthzFetchTest, NothingIsSentWithoutACredentialOrABranch) {
  serve(signer.envelope(body(now_s, 1)));
  // An empty credential counts as none, though the key exists.
  ASSERT_TRUE(core->store().kv_set("device:credential", ""));
  EXPECT_EQ(fetch(), SnapshotFetch::not_configured);
  ASSERT_TRUE(core->store().kv_set("device:credential", "cred-1"));
  // The credential is back in place, so now only the missing branch can stop the fetch.
  ASSERT_TRUE(session::device_config_save(core->store(), session::DeviceConfig{}));
  EXPECT_EQ(fetch(), SnapshotFetch::not_configured);
  // Covers both calls above: neither sent a request, not even for the keys.
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_EQ(kv("authz:snapshot"), std::nullopt);
  EXPECT_EQ(kv("authz:keys"), std::nullopt);
}

}  // namespace
}  // namespace velto::auth
