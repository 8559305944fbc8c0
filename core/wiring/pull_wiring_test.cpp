#include "core/wiring/pull_wiring.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_test_fixture.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/pull_gate.h"
#include "core/sync/scheduler.h"
#include "core/sync/sync_status.h"
#include "testing/fake_cloud.h"

namespace velto {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kWiredBranch = "5b2e7c10-9d4f-4a8e-b1c3-6f7a8b9c0d1e";

std::string wired_page(bool full, std::int64_t next) {
  return std::string(R"({"full":)") + (full ? "true" : "false") + R"(,"has_more":false,"server_time":"t","next":)" +
         std::to_string(next) + "}";
}

class PullWiringTest : public ::testing::Test {
 protected:
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  testing::FakeCloud cloud;
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  ~PullWiringTest() override { test::release_core(core); }

  void SetUp() override {
    session::SessionState state;
    state.snapshot.branch_id = std::string(kWiredBranch);
    state.token = "tok";
    test::sign_in(*core, std::move(state));
    // The branch has had its full pull: the manual syncs read no floor first.
    core->store().kv_set("sync:last_full_at:" + std::string(kWiredBranch), "2026-12-18T09:00:00Z").value();
  }
  std::vector<testing::Request> pulls() {
    std::vector<testing::Request> out;
    for (auto& r : cloud.requests()) {
      if (r.path == "/sync/pull") out.push_back(r);
    }
    return out;
  }
  struct StreamRow {
    std::string state;
    std::optional<std::int64_t> last_ok_at;
    std::optional<std::string> kind;
  };
  std::optional<StreamRow> stream_row() {
    auto locked = core->store().store_lock();
    auto row = locked.conn()
                   .query_optional<std::string, std::optional<std::int64_t>, std::optional<std::string>>(
                       "SELECT state, last_ok_at, last_err_kind FROM sync_streams WHERE stream=?1",
                       "branch:" + std::string(kWiredBranch))
                   .value();
    if (!row) return std::nullopt;
    auto& [state, ok, kind] = *row;
    return StreamRow{state, ok, kind};
  }
  bool online() { return core->session_snapshot()->online; }
};

TEST_F(PullWiringTest, ManualSyncsPullEvenBeforeAnyKickAndRecordTheOutcomeEverywhere) {
  cloud.script("POST", "/sync/pull", testing::Reply{200, {}, wired_page(false, 7)});
  const sync::SyncStatusView now = sync_now(*core);
  ASSERT_EQ(pulls().size(), 1u);  // nothing shared before a first pull
  auto row = stream_row();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->state, "live");
  EXPECT_EQ(row->last_ok_at, clock.now_unix_millis());
  EXPECT_EQ(core->sync_status().last_sync_note(), "done");
  EXPECT_TRUE(online());
  EXPECT_EQ(now.activity, "done");
  EXPECT_EQ(now.next_cursor, 7);
  EXPECT_EQ(now.freshness, (sync::FreshnessView{"fresh", std::nullopt, 0, std::nullopt}));

  // A second sync now pulls again; a full one never takes the incremental outcome.
  cloud.set_reply("POST", "/sync/pull", testing::Reply{200, {}, wired_page(true, 9)});
  (void)sync_now(*core);
  ASSERT_TRUE(sync_full(*core));
  auto sent = pulls();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].query, "since=7");
  EXPECT_EQ(sent[2].query, "");
  EXPECT_NE(sent[2].body.find(R"("ledger_page_size":5000)"), std::string::npos);
}

TEST_F(PullWiringTest, AFailedPullIsRecordedByItsKindAndOnlyAConnectionFailureCountsAsOffline) {
  struct Case {
    int status;
    std::string_view note;
    std::string_view note_kind;
    std::string_view stream_kind;
    std::uint32_t offline_results;
  };
  const Case cases[] = {
      {409, "error", "http_error", "server", 0},
      {500, "offline", "offline", "offline", 1},  // a 5xx is transient here: worth another try
      {429, "error", "http_error", "throttled", 0},
      {407, "offline", "offline", "offline", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    session::set_session_online(core->session(), true);
    cloud.set_reply("POST", "/sync/pull", testing::Reply{c.status, {}, R"({"code":"X"})"});
    auto out = pull_sync_with_status(*core, false, true);
    ASSERT_FALSE(out);
    EXPECT_EQ(core->sync_status().last_sync_note(), c.note);
    EXPECT_EQ(core->sync_status().pull_note().last_error_kind, c.note_kind);
    EXPECT_EQ(core->sync_status().pull_note().last_error, out.error().display());
    auto row = stream_row();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, "bootstrapping");  // never succeeded
    EXPECT_EQ(row->kind, c.stream_kind);
    EXPECT_EQ(core->session().offline_results(), c.offline_results);
    EXPECT_TRUE(online());  // one offline result alone never shows the terminal offline
  }
}

// A pull the service refuses for the session's token, after an outage marked the terminal
// offline: the service answered, so the terminal counts as online again and its session is marked
// to be signed in again (the shell asks for the PIN though nothing waits to be sent), while a pull
// that met no service leaves it offline.
TEST_F(PullWiringTest, APullRefusedForItsTokenCountsAsTheServiceInReach) {
  core->net().set_token("tok");
  cloud.set_reply("POST", "/sync/pull", testing::Reply{401, {}, R"({"error":"token expired"})"});
  cloud.set_reply("POST", "/auth/staff/refresh", testing::Reply{401, {}, R"({"error":"token expired"})"});
  session::set_session_online(core->session(), false);
  ASSERT_TRUE(core->session().is_signed_in());
  ASSERT_FALSE(core->session().auth_paused());
  auto refused = pull_sync_with_status(*core, false, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::unauthenticated) << refused.error().display();
  EXPECT_TRUE(online());
  EXPECT_TRUE(core->session().auth_paused());
  cloud.set_reply("POST", "/sync/pull", testing::Reply{.drop_connection = true});
  session::set_session_online(core->session(), false);
  (void)pull_sync_with_status(*core, false, true);
  EXPECT_FALSE(online());
}

// Sync now never fails: signed out, its report tells what the pull met.
TEST_F(PullWiringTest, SignedOutThePullFailsInTheReportAndNoStreamRowIsWritten) {
  test::sign_out(*core);
  const sync::SyncStatusView out = sync_now(*core);
  EXPECT_EQ(out.activity, "error");
  EXPECT_EQ(out.last_error, "auth required: not signed in");
  EXPECT_FALSE(out.online);
  EXPECT_TRUE(pulls().empty());
  auto locked = core->store().store_lock();
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT count(*) FROM sync_streams").value(), 0);
}

TEST_F(PullWiringTest, TheKickPullsForItsRequestsAndACallerWithNoNewRequestSharesThatPull) {
  cloud.script("POST", "/sync/pull", testing::Reply{200, {}, wired_page(false, 3)});
  core->scheduler().request_sync_soon();
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(250ms);
  for (int i = 0; i < 5000 && core->sync_status().last_sync_note() != "done"; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(core->sync_status().last_sync_note(), "done");
  ASSERT_EQ(pulls().size(), 1u);
  const auto first = stream_row();

  clock.advance(10s);
  auto shared = pull_sync_with_status(*core, false, false);
  ASSERT_TRUE(shared);
  EXPECT_EQ(pulls().size(), 1u);
  // The shared outcome is not recorded again as a newer success.
  EXPECT_EQ(stream_row()->last_ok_at, first->last_ok_at);
}

}  // namespace
}  // namespace velto
