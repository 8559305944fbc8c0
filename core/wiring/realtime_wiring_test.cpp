/*
 * Runs the realtime wiring against a scripted cloud, with recorders in place of the UI's message
 * and alert sinks. Time moves only when a test advances the manual clock, and no test here does,
 * so waits on the sleeper do not run out by themselves. Supervisors run on their own threads, so
 * the tests wait for a recorded line or a thread's exit before they compare anything.
 */
#include "core/wiring/realtime_wiring.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/wiring/device_wiring.h"
#include "core/net/realtime_state.h"
#include "core/net/realtime_test_fixture.h"
#include "core/net/realtime_topics.h"
#include "core/session/session.h"
#include "core/store/change_broadcast.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "testing/fake_cloud.h"

namespace velto::realtime_wiring_test {

using namespace std::chrono_literals;
using testing::Reply;
using testing::StreamReplies;

constexpr const char* kBranch = "0b4f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e";

class RealtimeStartTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  net::test::Recorder messages;
  net::test::Recorder alerts;
  // Declared after the clock, the sleeper and the cloud because it is built from all three, and
  // members are initialized in the order they are declared.
  std::shared_ptr<Core> core =
      test::make_test_core(clock, sleeper, {.app_version = "2.1", .base_url = cloud.base_url()}).value();

  // A supervisor still running holds the core for a moment whenever it tells the core sink
  // something; were that the last hold, the core would end on its thread after this fixture's
  // sleeper is gone. So the stream stops before the core is let go.
  ~RealtimeStartTest() override {
    // A test may have reset the core already, hence the null check. The task is taken out before
    // unsubscribing, which empties the slot, so that its exit can still be waited for.
    if (const auto task = core ? core->realtime().task() : std::nullopt) {
      realtime_unsubscribe(*core);
      EXPECT_TRUE(task->wait_exited(10s));
    }
    velto::test::release_core(core);
  }

  // Passing nullopt as the branch signs in a session that has none, which is different from nobody
  // being signed in.
  void sign_in_as(std::string role, std::optional<std::string> branch = std::string(kBranch), bool online = true) {
    session::SessionState s;
    s.snapshot.role = std::move(role);
    s.snapshot.branch_id = std::move(branch);
    s.snapshot.online = online;
    test::sign_in(*core, std::move(s));
  }
  // Each call wraps the same two recorders in new sinks, so lines from a first and a second start
  // end up in the same lists.
  Result<void> start() {
    return start_realtime(*core, std::make_shared<net::test::RecordingSink>(messages),
                          std::make_shared<net::test::RecordingAlerts>(alerts));
  }
  // Takes what is queued without waiting and joins the batches into one list, so the borders
  // between messages are lost. The receiver is left empty: a second call returns only names
  // published since the first.
  std::vector<std::string> drain_changes(store::ChangeReceiver& r) {
    std::vector<std::string> names;
    for (auto got = r.try_recv(); got.status == store::ChangeReceiver::Status::message; got = r.try_recv()) {
      names.insert(names.end(), got.message.begin(), got.message.end());
    }
    return names;
  }
};

TEST_F(RealtimeStartTest, NeedsASessionWithABranch) {
  EXPECT_EQ(start().error(), VeltoError::unauthenticated("sign in before starting realtime"));
  sign_in_as("teller", std::nullopt);
  EXPECT_EQ(start().error(), VeltoError::validation("branch", "no branch bound"));
  EXPECT_FALSE(is_realtime_subscribed(*core));
}

TEST_F(RealtimeStartTest, AWaitersStreamFeedsTheCoreTheAlertsAndTheUi) {
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", streams->handler());
  // Subscribed before the sign-in and the start, so that changes published by the connection
  // itself are not missed.
  auto changes = core->store().store_subscribe_changes();
  sign_in_as("waiter");
  ASSERT_TRUE(start());
  ASSERT_TRUE(start());  // already running: no second supervisor
  testing::Request request;
  auto s = streams->next(10s, &request);
  ASSERT_TRUE(s);
  // The commas between topics are percent-encoded as %2C; the branch id has only hex digits and
  // hyphens and stays as it is.
  EXPECT_EQ(request.query, std::string("branch_id=") + kBranch + "&topics=tickets%2Ckitchen%2Cfloor%2Cbookings%2Csync");
  // The core sink tells the scheduler before it passes the change on, so once the UI has recorded
  // "connected" the request count already includes the connection.
  ASSERT_TRUE(messages.wait_for(1));
  const std::uint64_t requests_after_connect = core->scheduler().requests();
  EXPECT_GE(requests_after_connect, 1u);

  // The blank line ends the event. This one event gives one message line, three alert lines and
  // one more sync request.
  s->send("event: ticket.ready\ndata: {\"id\":\"T1\",\"table_label\":\"T4\"}\n\n");
  ASSERT_TRUE(messages.wait_for(2));
  EXPECT_EQ(messages.lines(), (std::vector<std::string>{"connected", R"(event ticket.ready {"id":"T1","table_label":"T4"})"}));
  ASSERT_TRUE(alerts.wait_for(3));
  EXPECT_EQ(alerts.lines(), (std::vector<std::string>{"ping", "notify Order ready|T4|ticket.ready:T1", "haptic"}));
  EXPECT_EQ(core->scheduler().requests(), requests_after_connect + 1);
  // Draining here also clears the receiver, so the check after the stream's end sees only what the
  // disconnect published.
  EXPECT_EQ(drain_changes(changes), (std::vector<std::string>{"sync", "open_tickets", "tills"}));

  // The stream ends: "sync" is published and the periodic loop takes over.
  s->end();
  ASSERT_TRUE(messages.wait_for(3));
  EXPECT_EQ(messages.lines().back(), "disconnected");
  EXPECT_TRUE(core->scheduler().loop_running());
  EXPECT_EQ(drain_changes(changes), std::vector<std::string>{"sync"});
  // The clock stands still, so no wait before a reconnect or a pull runs out and the stream stays
  // the sole request.
  EXPECT_EQ(cloud.requests().size(), 1u);

  // Unsubscribing aborts the task: its thread leaves, and nothing more is said.
  auto task = core->realtime().task();
  ASSERT_TRUE(task);
  realtime_unsubscribe(*core);
  EXPECT_FALSE(is_realtime_subscribed(*core));
  EXPECT_TRUE(task->wait_exited(10s));
  // Counted after the thread has left, so no late line can follow: connected, the event and
  // disconnected make three.
  EXPECT_EQ(messages.lines().size(), 3u);
}

TEST_F(RealtimeStartTest, AStreamRefusedForGoodIsReplacedByTheNextStart) {
  // Scripted replies are used in order: the first connection gets the 401, the next one the open
  // stream.
  cloud.script("GET", "/realtime/stream", Reply{.status = 401, .body = R"({"error":"signed out"})"});
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", streams->handler());
  sign_in_as("kitchen");
  ASSERT_TRUE(start());
  auto first = core->realtime().task();
  // The exit must be waited for, since a start made while the first supervisor still runs returns
  // at once and opens no second stream.
  ASSERT_TRUE(first && first->wait_exited(10s));
  EXPECT_TRUE(first->ended());
  EXPECT_TRUE(is_realtime_subscribed(*core));  // ended, still in the slot

  ASSERT_TRUE(start());
  testing::Request request;
  ASSERT_TRUE(streams->next(10s, &request));
  EXPECT_EQ(request.query, std::string("branch_id=") + kBranch + "&topics=kitchen%2Csync");
  // The replacement starts with no position to resume from, so it sends no last event id.
  EXPECT_EQ(request.header("last-event-id"), std::nullopt);
}

TEST_F(RealtimeStartTest, EventsReachTheUiAfterTheCoreIsGone) {
  sign_in_as("teller");
  auto sink = build_realtime_sinks(*core, std::make_shared<net::test::RecordingSink>(messages),
                                   std::make_shared<net::test::RecordingAlerts>(alerts), "teller");
  EXPECT_EQ(core->realtime().sink(), sink);
  // No supervisor was started, so this drops the fixture's hold on the core while the local sink
  // keeps the chain alive. The calls below go straight into the chain, where locking the weak
  // reference now gives null.
  core.reset();
  sink->on_event("delivery.created", R"({"id":"D1","delivery_ref":"D-1"})");
  sink->on_connection(true);
  EXPECT_EQ(messages.lines(),
            (std::vector<std::string>{R"(event delivery.created {"id":"D1","delivery_ref":"D-1"})", "connected"}));
  EXPECT_EQ(alerts.lines(), (std::vector<std::string>{"ping", "notify New delivery order|D-1|delivery.created:D1", "haptic"}));
}

// Roles match exactly: "Waiter" with a capital gets the same full list as "teller" or an empty
// role, not the waiter's shorter one. The order of the topics is checked too.
TEST(RealtimeTopicsTest, TopicsFollowTheRole) {
  EXPECT_EQ(net::join_topics(net::realtime_topic_names("waiter")), "tickets,kitchen,floor,bookings,sync");
  EXPECT_EQ(net::join_topics(net::realtime_topic_names("kitchen")), "kitchen,sync");
  for (const char* role : {"teller", "", "Waiter"}) {
    EXPECT_EQ(net::join_topics(net::realtime_topic_names(role)),
              "delivery,kitchen,tickets,orders,floor,bookings,tills,sync");
  }
}

}  // namespace velto::realtime_wiring_test
