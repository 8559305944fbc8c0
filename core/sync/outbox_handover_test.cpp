// The drain under a previous teller's token: after an offline sign-in of somebody else, the token
// still in the network state sends only what was queued before the hand-over.
#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"

namespace velto::sync {
namespace {

class HandOverDrain : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = velto::test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  ~HandOverDrain() { velto::test::release_core(core); }

  HandOverDrain() {
    session::SessionState b;
    b.snapshot.user_id = "B";
    velto::test::sign_in(*core, b);
    core->net().set_token("token-of-A");
    core->scheduler().set_paused(true);
  }
  std::int64_t queue(const std::string& id, const std::string& user) {
    store::NewOutboxEntry e;
    e.id = id;
    e.op_type = "bump_kitchen";
    e.idempotency_key = id;
    e.payload = R"({"item_id":"K1"})";
    e.event_at = "2024-07-15T09:00:00+00:00";
    e.user_id = user;
    e.till_id = "T-" + id;  // one till each: nothing orders them
    return store::outbox_enqueue(core->store(), e).value();
  }
  std::string status(std::int64_t seq) {
    return store::outbox_status_of(core->store(), seq).value().value_or("gone");
  }
};

TEST_F(HandOverDrain, SendsOnlyThePreviousTellersItemsThenDropsTheToken) {
  const auto a1 = queue("a1", "A");
  const auto a2 = queue("a2", "A");
  core->session().set_previous_teller_token(true, a2);
  const auto b1 = queue("b1", "B");
  cloud.script("POST", "/sync/replay", testing::Reply{});

  ASSERT_TRUE(flush_outbox(*core));
  EXPECT_EQ(status(a1), "acked");
  EXPECT_EQ(status(a2), "acked");
  EXPECT_EQ(status(b1), "pending");
  ASSERT_EQ(cloud.requests().size(), 2u);
  for (const auto& r : cloud.requests()) EXPECT_EQ(r.header("authorization"), "Bearer token-of-A");

  // Nothing of A's left: the next pass drops A's token and waits for B to sign in.
  ASSERT_TRUE(flush_outbox(*core));
  EXPECT_EQ(cloud.requests().size(), 2u);
  EXPECT_FALSE(core->net().token().has_value());
  EXPECT_FALSE(core->session().previous_teller_token());
  EXPECT_TRUE(core->session().auth_paused());
  EXPECT_EQ(status(b1), "pending");
}

TEST_F(HandOverDrain, ARefusedPreviousTokenIsDroppedNotKept) {
  const auto a1 = queue("a1", "A");
  core->session().set_previous_teller_token(true, a1);
  cloud.script("POST", "/sync/replay", testing::Reply{.status = 401, .body = R"({"code":"TOKEN_EXPIRED","error":"expired"})"});
  ASSERT_TRUE(flush_outbox(*core));
  EXPECT_EQ(status(a1), "pending");
  EXPECT_FALSE(core->net().token().has_value());
  EXPECT_FALSE(core->session().previous_teller_token());
  EXPECT_TRUE(core->session().auth_paused());
}

TEST_F(HandOverDrain, APreviousTellersBacklogOfManyPagesGoesWholeAndNothingQueuedAfterIt) {
  // More than the drain reads at a time on either side of the hand-over: each page stops at it.
  std::int64_t last_of_a = 0;
  for (int i = 0; i < 150; ++i) last_of_a = queue("a" + std::to_string(i), "A");
  core->session().set_previous_teller_token(true, last_of_a);
  for (int i = 0; i < 150; ++i) queue("b" + std::to_string(i), "B");
  cloud.set_reply("POST", "/sync/replay", testing::Reply{});

  ASSERT_TRUE(flush_outbox(*core));
  EXPECT_EQ(cloud.requests().size(), 150u);
  EXPECT_EQ(status(last_of_a), "acked");
  EXPECT_EQ(store::outbox_pending_count(core->store()).value(), 150u);
  for (const auto& r : cloud.requests()) EXPECT_EQ(r.header("authorization"), "Bearer token-of-A");
  ASSERT_TRUE(flush_outbox(*core));
  EXPECT_EQ(cloud.requests().size(), 150u);
  EXPECT_FALSE(core->net().token().has_value());
}

}  // namespace
}  // namespace velto::sync
