// The streams that outlive their call, through the exported entry points: the view changes of
// watch_tables and the two realtime streams of start_realtime, each on the UI's own port.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/bridge/bridge_test_support.h"
#include "core/bridge/gen/functions.h"
#include "core/bridge/gen/records.h"
#include "core/bridge/handles.h"
#include "core/bridge/stream_sink.h"
#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/net/realtime_state.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/tables/tables_test_fixture.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::bridge::stream_test {
namespace {

using namespace std::chrono_literals;
using testing::Inbox;
using testing::refusal_text;
using testing::with_handle;
using Names = std::vector<std::string>;

constexpr const char* kBranch = "0b4f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e";
const Bytes kEnd{kReplyEnd};

Bytes sink_args(std::initializer_list<std::int64_t> ports) {
  Writer w;
  for (std::int64_t p : ports) w.text(std::to_string(p));
  return w.take();
}

// One item of a stream: 0 and the item, read whole.
template <class T>
T item_of(const Bytes& message) {
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.empty() ? -1 : message[0], kReplyOk);
  Reader r{std::span(message).subspan(1)};
  T value{};
  EXPECT_TRUE(get(r, value)) << r.error();
  EXPECT_TRUE(r.at_end());
  return value;
}

class StreamTest : public ::testing::Test {
 protected:
  StreamTest() {
    core_ = velto::test::make_test_core(clock_, sleeper_, {.db_path = dir_.file("velto.db"), .base_url = cloud_.base_url()})
                .value();
    weak_ = core_;
    handle_ = HandleTable::instance().add(core_);
  }
  ~StreamTest() override {
    if (handle_ != 0) release();
  }

  Bytes call(std::int32_t number, const Bytes& args = {}) {
    return testing::call_entry(inbox_, number, with_handle(handle_, args));
  }
  // The UI lets the core go: its last reference, then the core's own end (its tasks joined).
  void release() {
    core_bridge_release(handle_);
    handle_ = 0;
    velto::test::release_core(core_);
    ASSERT_TRUE(weak_.expired());
  }
  // Lets every forwarder that opened its window on a change post its batch: `want` names each
  // port and the number of posts (taken or refused) it holds by then. One forwarder may enter its
  // window a moment after another, so the clock moves a window at a time until all have posted.
  void close_windows(std::initializer_list<std::pair<std::int64_t, std::size_t>> want) {
    auto done = [&] {
      for (const auto& [port, n] : want) {
        if (inbox_.replies(port).size() + inbox_.refused(port).size() < n) return false;
      }
      return true;
    };
    for (int round = 0; round < 20 && !done(); ++round) {
      const auto deadline = clock_.monotonic_nanos() + std::chrono::nanoseconds(50ms).count();
      if (sleeper_.wait_for_sleeper_due(deadline, 2s)) clock_.advance(50ms);
      for (const auto& [port, n] : want) inbox_.wait_posts(port, n, 500ms);
    }
    ASSERT_TRUE(done());
  }
  void sign_in_as(std::string role) {
    session::SessionState s;
    s.snapshot.role = std::move(role);
    s.snapshot.branch_id = std::string(kBranch);
    s.snapshot.online = true;
    velto::test::sign_in(*core_, std::move(s));
  }

  velto::testing::FakeCloud cloud_;
  velto::testing::TempDir dir_;
  velto::testing::ManualClock clock_;
  velto::testing::ManualSleeper sleeper_{clock_};
  Inbox inbox_;
  std::shared_ptr<Core> core_;
  std::weak_ptr<Core> weak_;
  std::uint64_t handle_ = 0;
};

TEST(StreamSinkTest, APortIsDigitsOnlyWithinAnInt64) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> port;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
      {"\xd9\xa3", std::nullopt},  // an Arabic-Indic digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_port_text(c.text), c.port);
  }
}

// A sink's copies share one stream: items and a failure go out as they are posted, the end once,
// when the last copy goes; once the UI refused a post nothing but the end is tried again.
TEST(StreamSinkTest, TheLastHolderEndsTheStreamOnce) {
  Inbox inbox;
  const std::int64_t port = inbox.new_port();
  {
    Sink<Names> sink(std::make_shared<StreamPort>(port));
    Sink<Names> copy = sink;
    EXPECT_TRUE(sink.post({"orders", "tills"}));
    EXPECT_TRUE(copy.fail("the store closed"));
    sink.reset();
    EXPECT_EQ(inbox.replies(port).size(), 2u);  // a copy still holds the stream
  }
  auto got = inbox.wait(port, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(item_of<Names>(got[0]), (Names{"orders", "tills"}));
  Writer failure;
  failure.u8(kReplyFailure);
  failure.text("the store closed");
  EXPECT_EQ(got[1], failure.bytes());
  EXPECT_EQ(got[2], kEnd);

  const std::int64_t closed = inbox.new_port();
  inbox.close(closed);
  {
    Sink<Names> sink(std::make_shared<StreamPort>(closed));
    EXPECT_FALSE(sink.post({"orders"}));
    EXPECT_FALSE(sink.post({"tills"}));  // not tried: the UI said it is gone
  }
  auto refused = inbox.refused(closed);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(item_of<Names>(refused[0]), (Names{"orders"}));
  EXPECT_EQ(refused[1], kEnd);
}

// A sink argument that is not a port number refuses the call before its body runs, and no
// stream is opened on anything.
TEST_F(StreamTest, ASinkThatIsNotAPortRefusesTheCall) {
  for (const char* text : {"", "12a", "-3", "18446744073709551615"}) {
    SCOPED_TRACE(text);
    Writer w;
    w.text(text);
    EXPECT_EQ(refusal_text(call(fn::watch_tables, w.bytes())),
              "API function 322 watch_tables: argument 1 (change_sink): a stream sink is the decimal number of a port (" +
                  std::to_string(std::string(text).size()) + " bytes given)");
  }
  // The first sink read well; the second did not: the first one's stream ends at once.
  const std::int64_t first = inbox_.new_port();
  Writer w;
  w.text(std::to_string(first));
  w.text("x");
  EXPECT_NE(refusal_text(call(fn::start_realtime, w.bytes())), "");
  EXPECT_EQ(inbox_.wait(first), std::vector<Bytes>{kEnd});
}

TEST_F(StreamTest, WatchTablesPostsEachChangeAsOneSortedBatch) {
  const std::int64_t port = inbox_.new_port();
  const std::int64_t other = inbox_.new_port();
  ASSERT_EQ(call(fn::watch_tables, sink_args({port})), Bytes{kReplyOk});
  ASSERT_EQ(call(fn::watch_tables, sink_args({other})), Bytes{kReplyOk});

  // A worker call that changes a cart (holding the walk-in cart on a table queues the hold). The
  // hold asks to be sent at once; that send publishes views of its own at a time of its own, so
  // it is held back here: the batches are this test's.
  sign_in_as("teller");
  core_->scheduler().set_paused(true);
  ASSERT_TRUE(core_->store().kv_set("floor:tables", json::to_json(std::vector<tables::TableWire>{tables::test::table("T4")})));
  Writer add;
  put(add, std::optional<std::string>());
  add.text("item-1");
  add.text("Latte");
  put(add, std::int64_t{1500});
  Bytes added = call(fn::cart_add, add.bytes());
  ASSERT_EQ(added.empty() ? -1 : added[0], kReplyOk) << refusal_text(added);
  auto mine = core_->store().store_subscribe_changes();
  Writer hold;
  put(hold, std::optional<std::string>());
  hold.text("Ana");
  put(hold, std::optional<std::string>());
  put(hold, std::optional<std::string>());
  put(hold, std::optional<std::string>("T4"));
  Bytes held = call(fn::hold_cart_on_table, hold.bytes());
  ASSERT_FALSE(held.empty());
  Names published;
  for (auto got = mine.try_recv(); got.status == store::ChangeReceiver::Status::message; got = mine.try_recv()) {
    published.insert(published.end(), got.message.begin(), got.message.end());
  }
  ASSERT_FALSE(published.empty()) << "reply " << int(held[0]) << " " << refusal_text(held);
  std::sort(published.begin(), published.end());
  published.erase(std::unique(published.begin(), published.end()), published.end());
  EXPECT_EQ(published, (Names{"floor", "outbox"}));
  EXPECT_TRUE(inbox_.replies(port).empty());  // the window is still open
  close_windows({{port, 1}, {other, 1}});
  EXPECT_EQ(item_of<Names>(inbox_.wait(port).at(0)), published);
  EXPECT_EQ(item_of<Names>(inbox_.wait(other).at(0)), published);

  // A receiver that fell behind the broadcast learns that anything may have changed.
  for (int i = 0; i < 600; ++i) core_->store().publish_view_change("v" + std::to_string(i));
  close_windows({{port, 2}, {other, 2}});
  EXPECT_EQ(item_of<Names>(inbox_.wait(port, 2).at(1)), Names{"*"});
  EXPECT_EQ(item_of<Names>(inbox_.wait(other, 2).at(1)), Names{"*"});

  // The UI closes one stream: its forwarder ends at the next post, and its sink ends the stream
  // (a post the UI refuses too); the other stream goes on.
  inbox_.close(port);
  core_->store().publish_view_change("orders");
  close_windows({{port, 4}, {other, 3}});  // the port's two taken, and the batch and the end refused
  auto refused = inbox_.wait_refused(port, 2);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(item_of<Names>(refused[0]), Names{"orders"});
  EXPECT_EQ(refused[1], kEnd);
  EXPECT_EQ(item_of<Names>(inbox_.wait(other, 3).at(2)), Names{"orders"});
  core_->store().publish_view_change("tills");
  close_windows({{other, 4}});
  EXPECT_EQ(item_of<Names>(inbox_.wait(other, 4).at(3)), Names{"tills"});
  EXPECT_EQ(inbox_.refused(port).size(), 2u);  // nothing more from the ended forwarder

  // The core stops: the stream still open ends, once.
  release();
  EXPECT_EQ(inbox_.wait(other, 5).at(4), kEnd);
  EXPECT_EQ(inbox_.replies(other).size(), 5u);
}

TEST_F(StreamTest, RealtimeCarriesEventsConnectionChangesAndAlertsOnTheirOwnPorts) {
  auto streams = std::make_shared<velto::testing::StreamReplies>();
  cloud_.script("GET", "/realtime/stream", streams->handler());

  // Nobody signed in: the call fails and both new streams end at once.
  const std::int64_t early_messages = inbox_.new_port();
  const std::int64_t early_alerts = inbox_.new_port();
  Bytes refused = call(fn::start_realtime, sink_args({early_messages, early_alerts}));
  Reader r{std::span(refused).subspan(1)};
  VeltoError error;
  ASSERT_EQ(refused.at(0), kReplyFailure);
  ASSERT_TRUE(get(r, error));
  EXPECT_EQ(error, VeltoError::unauthenticated("sign in before starting realtime"));
  EXPECT_EQ(inbox_.wait(early_messages), std::vector<Bytes>{kEnd});
  EXPECT_EQ(inbox_.wait(early_alerts), std::vector<Bytes>{kEnd});

  sign_in_as("waiter");
  const std::int64_t messages = inbox_.new_port();
  const std::int64_t alerts = inbox_.new_port();
  ASSERT_EQ(call(fn::start_realtime, sink_args({messages, alerts})), Bytes{kReplyOk});
  auto stream = streams->next(10s);
  ASSERT_TRUE(stream);
  EXPECT_EQ(item_of<RealtimeMessage>(inbox_.wait(messages).at(0)), RealtimeMessage(RealtimeConnectionChanged{true}));
  EXPECT_EQ(inbox_.wait(messages).at(0), (Bytes{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(call(fn::is_realtime_subscribed), (Bytes{0, 1}));

  // A second start while the first runs: its two streams end at once, the first goes on.
  const std::int64_t second_messages = inbox_.new_port();
  const std::int64_t second_alerts = inbox_.new_port();
  ASSERT_EQ(call(fn::start_realtime, sink_args({second_messages, second_alerts})), Bytes{kReplyOk});
  EXPECT_EQ(inbox_.wait(second_messages), std::vector<Bytes>{kEnd});
  EXPECT_EQ(inbox_.wait(second_alerts), std::vector<Bytes>{kEnd});

  stream->send("event: ticket.ready\ndata: {\"id\":\"T1\",\"table_label\":\"T4\"}\n\n");
  EXPECT_EQ(item_of<RealtimeMessage>(inbox_.wait(messages, 2).at(1)),
            RealtimeMessage(RealtimeEvent{"ticket.ready", R"({"id":"T1","table_label":"T4"})"}));
  auto alerted = inbox_.wait(alerts, 3);
  ASSERT_EQ(alerted.size(), 3u);
  EXPECT_EQ(alerted[0], (Bytes{0, 0, 0, 0, 0}));
  EXPECT_EQ(item_of<AlertCommand>(alerted[1]), AlertCommand(AlertNotify{"Order ready", "T4", "ticket.ready:T1"}));
  EXPECT_EQ(alerted[2], (Bytes{0, 2, 0, 0, 0}));

  // The service's stream drops: the connection change says so.
  stream->end();
  EXPECT_EQ(item_of<RealtimeMessage>(inbox_.wait(messages, 3).at(2)), RealtimeMessage(RealtimeConnectionChanged{false}));

  // Unsubscribing aborts the task; the chain stays installed, so the streams stay open.
  auto task = core_->realtime().task();
  ASSERT_TRUE(task);
  ASSERT_EQ(call(fn::unsubscribe_realtime), Bytes{kReplyOk});
  EXPECT_EQ(call(fn::is_realtime_subscribed), (Bytes{0, 0}));
  EXPECT_TRUE(task->wait_exited(10s));
  EXPECT_EQ(inbox_.replies(messages).size(), 3u);
  EXPECT_EQ(inbox_.replies(alerts).size(), 3u);

  // The core goes: each stream ends exactly once.
  release();
  EXPECT_EQ(inbox_.wait(messages, 4).at(3), kEnd);
  EXPECT_EQ(inbox_.wait(alerts, 4).at(3), kEnd);
  EXPECT_EQ(inbox_.replies(messages).size(), 4u);
  EXPECT_EQ(inbox_.replies(alerts).size(), 4u);
}

}  // namespace
}  // namespace velto::bridge::stream_test
