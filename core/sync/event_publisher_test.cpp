/*
 * Runs a whole test core against a scripted cloud service and a LAN recorder, and checks what
 * publishing queued ids leaves behind: outbox statuses, requests sent, messages announced and
 * passes run. Rows go straight into the outbox, their ids are then published or flushed, and the
 * publisher is waited for until it is idle before final results are read. Time inside the core is
 * a manual clock that moves only when a test advances it, while the ten-second limits are real
 * time. The scheduler is paused at start, and only the paced-drain test lets it run.
 */
#include "core/sync/event_publisher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/lan/lan_send.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/lan_recorder.h"

namespace velto::sync::event_publisher_test {

using namespace std::chrono_literals;
using testing::FakeCloud;
using testing::LanRecorder;
using testing::Reply;
using testing::Request;

const std::string kBranch = "11111111-1111-4111-8111-111111111111";

// A sale's id and idempotency key, UUID-shaped: `n` tells them apart.
std::string sale_id(int n) {
  // 24 characters of prefix and 12 zero-padded digits make 36, plus the terminator, so 40 is
  // enough; 7 ends in 000000000007.
  char buf[40];
  std::snprintf(buf, sizeof buf, "22222222-2222-4222-8222-%012d", n);
  return buf;
}

// The threads of this process named `name`.
int threads_named(const std::string& name) {
  int n = 0;
  // Linux lists one directory per thread here, and its comm file holds the thread's name, cut to
  // 15 bytes; "velto-publish" has 13. A thread that ends during the walk has no readable comm and
  // is not counted.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++n;
  }
  return n;
}

// Holds every reply until release(), then answers them all with `reply`.
class HeldReplies {
 public:
  explicit HeldReplies(Reply reply) : reply_(std::move(reply)) {}
  testing::ReplyHandler handler() {
    // The handler keeps a pointer to this object, which must outlive each request answered through
    // it.
    return [this](const Request&) {
      std::unique_lock lock(mutex_);
      // The flag is tested under the lock and never goes back to false, so a request that arrives
      // after release() is answered without waiting.
      released_cv_.wait(lock, [this] { return released_; });
      return reply_;
    };
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_cv_.notify_all();
  }

 private:
  const Reply reply_;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

TEST(LanDedupKey, TheCommandsOwnKeyElseTheEntityItActsOnElseTheMessageId) {
  struct Case {
    const char* body;
    const char* key;
  };
  // A key is the op, a colon and the first candidate that is a non-empty string: an empty
  // idempotency_key gives way to client_ref "C", and the number 7 as client_ref gives way to
  // ticket_id "T". Without a usable op or candidate, as with order_id 12, the message id "M" is
  // the key.
  const Case cases[] = {
      {R"({"op":"create_order","request":{"idempotency_key":"K","client_ref":"C"}})", "create_order:K"},
      {R"({"op":"cash_movement","request":{"idempotency_key":"","client_ref":"C"}})", "cash_movement:C"},
      // A void names the entity it acts on; the line before its ticket, the order before a ticket.
      {R"({"op":"void_order","order_id":"O","request":{"reason":"other"}})", "void_order:O"},
      {R"({"op":"void_ticket_line","ticket_id":"T","item_id":"I","request":{}})", "void_ticket_line:I"},
      {R"({"op":"void_open_ticket","ticket_id":"T","order_id":"O"})", "void_open_ticket:O"},
      {R"({"op":"void_open_ticket","ticket_id":"T","request":{"client_ref":7}})", "void_open_ticket:T"},
      {R"({"op":"void_order","order_id":12})", "M"},
      {R"({"op":"","order_id":"O"})", "M"},
      {R"({"request":{"idempotency_key":"K"}})", "M"},
      {R"([1])", "M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(lan_dedup_key("M", json::parse(c.body).value()), c.key);
  }
}

class EventPublisherTest : public ::testing::Test {
 protected:
  FakeCloud cloud;
  // Declared before the sleeper, which is built on it; members are destroyed in reverse order, so
  // the sleeper goes first.
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<LanRecorder> lan = std::make_shared<LanRecorder>();
  std::shared_ptr<Core> core;

  // `base_url` empty: the fake; otherwise a port on 127.0.0.1 where nothing listens.
  void start(bool refused = false) {
    core = test::make_test_core(clock, sleeper, {.base_url = refused ? "http://127.0.0.1:1" : cloud.base_url()})
               .value();
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.branch_id = kBranch;
    state.snapshot.online = true;
    test::sign_in(*core, state);
    core->net().set_token("tok");
    core->scheduler().set_paused(true);  // only the publisher drains
  }
  ~EventPublisherTest() override {
    if (core) {
      // The publisher finishes its batch before the core is released, while the fake service and
      // the recorder still exist.
      EXPECT_TRUE(core->publisher().wait_idle(10s));
      test::release_core(core);
    }
  }

  // Writes the outbox row directly, with no command run, and uses the id as idempotency key too. A
  // failed ASSERT leaves only this helper; the test goes on.
  void queue(const std::string& id, const std::string& op, std::string payload) {
    store::NewOutboxEntry e;
    e.id = id;
    e.op_type = op;
    e.idempotency_key = id;
    e.payload = std::move(payload);
    e.event_at = "2024-07-15T09:00:00+00:00";
    e.user_id = "U1";
    ASSERT_TRUE(store::outbox_enqueue(core->store(), e));
  }
  // The request's idempotency_key equals the row's id, which is why the tests expect the LAN key
  // "create_order:" followed by that id.
  void queue_sale(const std::string& id) {
    queue(id, "create_order",
          R"({"request":{"branch_id":")" + kBranch + R"(","idempotency_key":")" + id +
              R"(","items":[],"payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"}})");
  }
  std::string status(const std::string& id) {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::string>("SELECT " VELTO_OUTBOX_STATUS " FROM outbox WHERE id=?1", id).value();
  }
  void publish(std::vector<std::string> ids) {
    velto::publish_events(*core, std::move(ids));
    ASSERT_TRUE(core->publisher().wait_idle(10s));
  }
};

TEST_F(EventPublisherTest, OnlineTheDrainAcksTheSaleAndNothingIsAnnounced) {
  start();
  core->lan().set(lan);
  cloud.script("POST", "/sync/replay", Reply{.body = R"({"id":"S1","order_number":1})"});
  queue_sale(sale_id(1));
  publish({sale_id(1)});
  EXPECT_EQ(status(sale_id(1)), "acked");
  EXPECT_EQ(cloud.requests().size(), 1u);
  EXPECT_TRUE(lan->messages().empty());
  EXPECT_EQ(core->publisher().passes(), 1u);
}

TEST_F(EventPublisherTest, RefusedConnectionsAnnounceEachStillQueuedSalesItemInListOrder) {
  start(/*refused=*/true);
  core->lan().set(lan);
  const std::string sale = sale_id(1);
  const std::string movement = "33333333-3333-4333-8333-333333333333";
  queue_sale(sale);
  queue(movement, "cash_movement",
        R"({"till_id":"T","request":{"amount":500,"client_ref":")" + movement + R"(","note":"float"}})");
  queue("k1", "bump_kitchen", R"({"item_id":"K1"})");
  // The movement is listed before the sale though queued after it, so the message order shows that
  // the list decides. "k1" has no announced event and "never-queued" has no row, which leaves two
  // messages from four ids.
  publish({movement, "k1", "never-queued", sale});

  EXPECT_EQ(status(sale), "pending");
  const auto sent = lan->messages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].event_type, "till.cash_movement");
  EXPECT_EQ(sent[0].topic, "orders");
  EXPECT_EQ(sent[0].key, "cash_movement:" + movement);
  EXPECT_EQ(sent[1].event_type, "order.created");
  EXPECT_EQ(sent[1].topic, "orders");
  EXPECT_EQ(sent[1].data, "{}");
  EXPECT_EQ(sent[1].key, "create_order:" + sale);
  // The clock stands still throughout this test, so the time can be compared exactly.
  EXPECT_EQ(sent[1].sent_at_ms, clock.now_unix_millis());
  for (const auto& m : sent) {
    // A UUID's text is 36 characters; its version digit follows 8 digits, a dash, 4 digits and a
    // dash, at index 14.
    ASSERT_EQ(m.msg_id.size(), 36u);
    EXPECT_EQ(m.msg_id[14], '4');  // version 4
    // The replay body as the drain sends it, compact.
    ASSERT_TRUE(m.replay_op);
    const json::Value body = json::parse(*m.replay_op).value();
    EXPECT_EQ(json::to_string(body), *m.replay_op);
  }
  EXPECT_NE(sent[0].msg_id, sent[1].msg_id);
  const json::Value sale_body = json::parse(*sent[1].replay_op).value();
  EXPECT_EQ(*sale_body.find("op")->as_string(), "create_order");
  EXPECT_EQ(*sale_body.find("request")->find("idempotency_key")->as_string(), sale);
}

TEST_F(EventPublisherTest, WithTheLanStoppedThePublisherOnlyDrains) {
  start();
  cloud.script("POST", "/sync/replay", Reply{.status = 503, .body = R"({"error":"busy"})"});
  queue_sale(sale_id(1));
  publish({sale_id(1)});
  EXPECT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(status(sale_id(1)), "pending");
  // The recorder was never put in the LAN slot, so the item stays unannounced although it is still
  // pending.
  EXPECT_TRUE(lan->messages().empty());

  // An empty list still drains.
  publish({});
  EXPECT_EQ(core->publisher().passes(), 2u);
}

TEST_F(EventPublisherTest, SalesCommittedWhileAReplyIsHeldShareOneLaterPassAndEachIsAnnouncedOnce) {
  start();
  core->lan().set(lan);
  // Held, then "slow down": every pass stops after its first request and the items stay queued.
  HeldReplies held(Reply{.status = 429, .body = R"({"error":"slow down"})"});
  cloud.script("POST", "/sync/replay", held.handler());
  queue_sale(sale_id(0));
  velto::publish_events(*core, {sale_id(0)});
  // Once the first request has arrived, the first batch is taken and its pass is stuck on the
  // reply, so the 199 sales queued below can only join the next batch.
  ASSERT_TRUE(cloud.wait_for_requests(1, 10s));
  std::vector<std::string> ids{sale_id(0)};
  for (int i = 1; i < 200; ++i) {
    queue_sale(sale_id(i));
    velto::publish_events(*core, {sale_id(i)});
    ids.push_back(sale_id(i));
  }
  held.release();
  ASSERT_TRUE(core->publisher().wait_idle(10s));

  // One pass for the held sale and one for all the others, against 200 publishes.
  EXPECT_LE(core->publisher().passes(), 2u);
  EXPECT_LE(cloud.requests().size(), 2u);
  std::vector<std::string> keys;
  for (const auto& m : lan->messages()) keys.push_back(m.key);
  std::vector<std::string> expected;
  for (const std::string& id : ids) expected.push_back("create_order:" + id);
  EXPECT_EQ(keys, expected);  // each once, in the order listed

  // One thread worked them all, and it goes with the core.
  EXPECT_EQ(threads_named("velto-publish"), 1);
  test::release_core(core);
  EXPECT_EQ(threads_named("velto-publish"), 0);
}

TEST_F(EventPublisherTest, BoundedFlushOfflineStartsThePublisherAtOnce) {
  start(/*refused=*/true);
  core->lan().set(lan);
  // A second sign-in replaces the online session from start() with an offline one.
  session::SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.online = false;
  test::sign_in(*core, state);
  queue_sale(sale_id(1));
  velto::flush_outbox_soon(*core, {sale_id(1)});  // would block on the manual sleeper if it waited
  EXPECT_EQ(sleeper.sleepers(), 0u);
  ASSERT_TRUE(core->publisher().wait_idle(10s));
  EXPECT_EQ(core->publisher().passes(), 1u);
  EXPECT_EQ(lan->messages().size(), 1u);
}

TEST_F(EventPublisherTest, BoundedFlushStopsWaitingAtTheDeadlineButTheHeldAnswerIsStillApplied) {
  start();
  HeldReplies held(Reply{.body = R"({"id":"S1","order_number":1})"});
  cloud.script("POST", "/sync/replay", held.handler());
  queue_sale(sale_id(1));
  // Read before the caller starts; the clock does not move until the test advances it, so the
  // flush's 2500 ms end at exactly this instant.
  const std::int64_t deadline = clock.monotonic_nanos() + std::chrono::nanoseconds(2500ms).count();
  std::atomic<bool> returned{false};
  // The flush blocks on the manual sleeper, so it needs a thread of its own while this one moves
  // the clock.
  std::thread caller([&] {
    velto::flush_outbox_soon(*core, {sale_id(1)});
    returned = true;
  });
  ASSERT_TRUE(cloud.wait_for_requests(1, 10s));
  // The clock may move only once the caller is asleep; otherwise its wait would be measured from a
  // later time.
  ASSERT_TRUE(sleeper.wait_for_sleeper_due(deadline));
  clock.advance(2499ms);
  EXPECT_TRUE(sleeper.wait_for_sleeper_due(deadline));  // still waiting
  EXPECT_FALSE(returned);
  clock.advance(1ms);
  caller.join();
  // The caller has given up, but the request is still held, so the row keeps its inflight status.
  EXPECT_EQ(status(sale_id(1)), "inflight");

  held.release();
  ASSERT_TRUE(core->publisher().wait_idle(10s));  // its pass began once the held one ended
  EXPECT_EQ(status(sale_id(1)), "acked");
  EXPECT_EQ(cloud.requests().size(), 1u);  // answered once, never sent again
}

TEST_F(EventPublisherTest, APacedDrainKicksAgainTwoSecondsLaterAndTheItemIsDueThen) {
  start();
  // The retry after a slow-down comes from the scheduler, so here it must run.
  core->scheduler().set_paused(false);
  // The replies are used in the order scripted: the first request is slowed down, the second
  // accepted.
  cloud.script("POST", "/sync/replay", Reply{.status = 429, .body = R"({"error":"slow down"})"});
  cloud.script("POST", "/sync/replay", Reply{.body = R"({"id":"S1","order_number":1})"});
  queue_sale(sale_id(1));
  ASSERT_TRUE(velto::flush_outbox(*core));
  const std::int64_t now = clock.monotonic_nanos();
  ASSERT_TRUE(sleeper.wait_for_sleeper_due(now + std::chrono::nanoseconds(2s).count()));
  clock.advance(2s);  // the retry timer asks for a kick, which waits its 250 ms
  // 2000 ms of retry delay plus the kick's 250 ms. Each advance waits for its sleeper first, since
  // the second one starts only after the first is due.
  ASSERT_TRUE(sleeper.wait_for_sleeper_due(now + std::chrono::nanoseconds(2250ms).count()));
  clock.advance(250ms);
  ASSERT_TRUE(cloud.wait_for_requests(2, 10s));
  // The service sees the request before the core has stored the answer, so the status is polled in
  // real time, up to 5000 times.
  for (int i = 0; i < 5000 && status(sale_id(1)) != "acked"; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(status(sale_id(1)), "acked");
}

}  // namespace velto::sync::event_publisher_test
