/*
 * Runs the settings reader against a fake server and checks when a read starts a request, what is
 * stored and what is published. Each test signs in, reads through read_setting_with_refresh and
 * then watches three places: the server's request log, the kv entry and the change receiver. The
 * fetch runs on a task of its own, so the tests poll or sleep before they look.
 */
#include "core/wiring/settings_wiring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "api/models/loyalty.h"
#include "api/models/loyalty_test_fixtures.h"
#include "core/core_test_fixture.h"
#include "core/session/settings_refresh.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::settings_wiring_test {
namespace {

using testing::Reply;

constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";
const std::string& kLoyalty = api::test::kSettings;

class SettingsRefreshTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  // Needs the address of cloud, which is therefore declared earlier. No database path is given, so
  // cores made this way share no file.
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  ~SettingsRefreshTest() { velto::test::release_core(core); }
  store::ChangeReceiver changes = core->store().store_subscribe_changes();

  void sign_in(bool online) {
    session::SessionState state;
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.online = online;
    test::sign_in(*core, std::move(state));
  }
  // Uses the branch id as the row's id too, so a second call replaces the first row.
  void synced_row(std::string_view data) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES('branch_settings', ?1, ?1, 1, ?2)",
        kBranch, data));
  }
  Result<session::BranchSettingsRead> read(const session::BranchSettingsSection& section,
                                           std::chrono::milliseconds limit = net::kServerCallLimit) {
    return read_setting_with_refresh(*core, section, limit);
  }
  // The kv entry once it differs from `before`, waiting a little for the fetch's task.
  std::optional<std::string> kv_after(std::string_view key, std::optional<std::string> before) {
    // Waits at most 400 times 5 ms, about 2 seconds, then returns the old value, so a fetch that
    // never lands fails the comparison and does not hang the test.
    for (int i = 0; i < 400; ++i) {
      auto v = core->store().kv_get(key).value();
      if (v != before) return v;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return before;
  }
  // Takes what is waiting without blocking and empties the receiver, so a second call shows only
  // later notices.
  std::vector<std::string> published() {
    std::vector<std::string> names;
    for (auto r = changes.try_recv(); r.status == store::ChangeReceiver::Status::message; r = changes.try_recv())
      names.insert(names.end(), r.message.begin(), r.message.end());
    return names;
  }
};

TEST_F(SettingsRefreshTest, AFieldInTheSyncedRowOrAnOfflineSessionStartsNothing) {
  cloud.script("GET", "/loyalty/settings", Reply{.body = kLoyalty});
  sign_in(true);
  // A null field is still a field: the answer counts as synced, with no value, and no fetch
  // starts.
  synced_row(R"({"loyalty":null,"kitchen_routing_effective":"stations"})");
  for (int i = 0; i < 3; ++i) {
    auto loyalty = read(session::kLoyaltySettings);
    ASSERT_TRUE(loyalty);
    EXPECT_EQ(loyalty->source, session::BranchSettingsSource::synced);
    EXPECT_FALSE(loyalty->value);
    ASSERT_TRUE(read(session::kRoutingModeSettings));
  }

  // Without the field the reader falls back to the cached copy, the only kind of answer that may
  // start a fetch.
  synced_row("{}");
  sign_in(false);
  ASSERT_TRUE(core->store().kv_set("cache:loyalty_settings", R"({"enabled":false})"));
  auto stale = read(session::kLoyaltySettings);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->source, session::BranchSettingsSource::cache);
  // An offline read must not take the name, or the read after signing in online would start
  // nothing.
  EXPECT_FALSE(core->settings_fetches().contains("loyalty"));
  EXPECT_TRUE(cloud.requests().empty());

  // The first read once online starts the fetch.
  sign_in(true);
  ASSERT_TRUE(read(session::kLoyaltySettings));
  EXPECT_TRUE(cloud.wait_for_requests(1, std::chrono::seconds(5)));
  EXPECT_EQ(cloud.requests()[0].query, "branch_id=11111111-1111-4111-8111-111111111111");
}

TEST_F(SettingsRefreshTest, EightReadersAtOnceStartOneRequestThatStoresTheRecordAndPublishesSyncOnce) {
  // The delay keeps the first request open while the other readers arrive, so a missing claim
  // would show as extra requests.
  cloud.script("GET", "/loyalty/settings", Reply{.body = kLoyalty, .delay = std::chrono::milliseconds(50)});
  sign_in(true);
  std::vector<std::thread> readers;
  for (int i = 0; i < 8; ++i) readers.emplace_back([&] { (void)read(session::kLoyaltySettings); });
  for (auto& t : readers) t.join();

  const auto stored = kv_after("cache:loyalty_settings", std::nullopt);
  ASSERT_TRUE(stored);
  // What is stored is the decoded record written out again, not the bytes of the reply.
  EXPECT_EQ(*stored, json::to_json(json::from_json<api::LoyaltySettings>(kLoyalty).value()));
  EXPECT_EQ(cloud.requests().size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a second notice would be here by now
  EXPECT_EQ(published(), std::vector<std::string>{"sync"});

  // Started once per core: later reads find the name and ask nothing.
  ASSERT_TRUE(read(session::kLoyaltySettings));
  EXPECT_EQ(cloud.requests().size(), 1u);
}

TEST_F(SettingsRefreshTest, TheRoutingModeIsKeptAsAJsonString) {
  // Only the effective mode is kept. Its inner quotes have to be escaped again, otherwise the
  // stored entry would not parse as JSON.
  cloud.script("GET", "/kitchen/routing-mode", Reply{.body = R"({"effective":"per \"station\"","mode":null})"});
  sign_in(true);
  ASSERT_TRUE(read(session::kRoutingModeSettings));
  EXPECT_EQ(kv_after("cache:kitchen_routing_mode", std::nullopt), R"("per \"station\"")");
}

TEST_F(SettingsRefreshTest, AFailedFetchKeepsTheOldCopyPublishesNothingAndIsNotRetried) {
  // Three ways to fail: a reply after 2,000 ms against a limit of 150 ms, a status of 500, and a
  // body that arrives well but does not decode.
  struct Case {
    std::string name;
    Reply reply;
  } cases[] = {
      {"late", Reply{.body = "{}", .delay = std::chrono::milliseconds(2000)}},
      {"error status", Reply{.status = 500, .body = R"({"error":"down"})"}},
      {"undecodable", Reply{.body = R"({"prep_time_minutes":20})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A name is claimed once per core, so each case needs a new core, and with it a new
    // subscription and an empty request log.
    core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
    changes = core->store().store_subscribe_changes();
    cloud.clear_log();
    cloud.script("GET", "/delivery/settings", [r = c.reply](const testing::Request&) { return r; });
    sign_in(true);
    ASSERT_TRUE(core->store().kv_set("cache:delivery_settings", R"({"old":true})"));
    ASSERT_TRUE(read(session::kDeliverySettings, std::chrono::milliseconds(150)));
    ASSERT_TRUE(cloud.wait_for_requests(1, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the limit and the task's end
    EXPECT_EQ(core->store().kv_get("cache:delivery_settings").value(), R"({"old":true})");
    EXPECT_TRUE(published().empty());
    // The failed fetch has not given its name back, so this read starts nothing and the count
    // stays at 1.
    ASSERT_TRUE(read(session::kDeliverySettings, std::chrono::milliseconds(150)));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(cloud.requests().size(), 1u);
  }
}

}  // namespace
}  // namespace velto::settings_wiring_test
