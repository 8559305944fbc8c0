/*
 * Runs the realtime supervisor on a background thread against a scripted cloud, with its back-off
 * sleeps on a manual clock. What it tells the sink and the relay lands in one recorder and its
 * reports in another, so tests compare plain lines in order. A test scripts the stream's replies
 * before start, because the first request goes out without a back-off, then steps the clock
 * through each delay to get the next request. The last two tests call the delay and resume-id
 * functions directly, with no thread.
 */
#include "core/net/realtime_supervisor.h"

#include <gtest/gtest.h>

#include "core/net/net_test_fixture.h"
#include "core/net/realtime_state.h"
#include "core/net/realtime_test_fixture.h"
#include "core/net/realtime_topics.h"
#include "core/obs/background.h"
#include "testing/process_sockets.h"

namespace velto::net {
namespace {

using namespace std::chrono_literals;
using testing::Reply;
using testing::StreamReplies;

class SupervisorTest : public test::NetFixture {
 protected:
  test::Recorder seen;      // what the sink and the relay got
  test::Recorder reports;   // "code|level|detail"
  obs::BackgroundThreads threads;

  // The supervisor's thread reaches the recorders by reference and through the report callback's
  // this. Stopping the threads in the destructor body ends that use before the members are
  // destroyed, also when a failed ASSERT left a test before its abort.
  ~SupervisorTest() override { threads.stop_all(); }

  RealtimeTask start(std::string branch = "abc", std::vector<std::string_view> topics = realtime_topic_names("waiter")) {
    SupervisorInputs in{
        .parts = net->realtime_connection_parts(),
        .branch_id = branch,
        .topics = join_topics(topics),
        .sink = std::make_shared<test::RecordingSink>(seen),
        .relay = std::make_shared<test::RecordingRelay>(seen),
        .jitter_seed = realtime_jitter_seed(branch),
        .ended = nullptr,
        .sleeper = &sleeper,
        .report =
            [this](std::string_view code, obs::ReportLevel level, std::string detail) {
              reports.add(std::string(code) + "|" + std::string(obs::report_level_word(level)) + "|" + detail);
            },
    };
    return spawn_realtime_supervisor(
        [this](std::string name, obs::BackgroundThreads::Body body) { return threads.spawn(name, body); },
        std::move(in));
  }

  // Waits for the supervisor's back-off and checks that it is exactly `delay` on the manual clock.
  void expect_backoff(std::chrono::milliseconds delay, std::size_t requests_so_far) {
    // A registered sleeper shows that the delay has begun. Advancing the clock earlier would spend
    // time before the sleep started, and the measured delay would come out wrong.
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
    clock.advance(delay - 1ms);
    EXPECT_EQ(sleeper.sleepers(), 1u) << "woke before " << delay.count() << " ms";
    EXPECT_EQ(cloud.requests().size(), requests_so_far);
    // The last millisecond must wake it, so 1155ms is checked at 1,154 and at 1,155. The request
    // is then awaited in real time, since another thread makes it.
    clock.advance(1ms);
    ASSERT_TRUE(cloud.wait_for_requests(requests_so_far + 1, 10s));
  }
};

TEST_F(SupervisorTest, StreamsEventsAndResumesFromTheLastId) {
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", streams->handler());
  net->set_token("tok");
  auto task = start();

  testing::Request first;
  auto s1 = streams->next(10s, &first);
  ASSERT_TRUE(s1);
  EXPECT_EQ(first.query, "branch_id=abc&topics=tickets%2Ckitchen%2Cfloor%2Cbookings%2Csync");
  EXPECT_EQ(first.header("accept"), "text/event-stream");
  EXPECT_EQ(first.header("authorization"), "Bearer tok");
  EXPECT_EQ(first.header("x-velto-device"), "dev-1");
  EXPECT_EQ(first.header("last-event-id"), std::nullopt);
  ASSERT_TRUE(seen.wait_for(1));  // connected as soon as the head is in, before any byte of body

  // An event cut across chunks, in CRLF, arrives once; a comment and an empty event reach nobody.
  s1->send(": hello\r\n\r\nid: 7\r\nevent: ticket.fired\r\nda");
  s1->send("ta: {\"id\":\"T1\"}\r\n");
  // The first CRLF is the blank line that completes ticket.fired. The event named x has no data,
  // so it adds no line below.
  s1->send("\r\nevent: x\n\n");
  s1->end();
  ASSERT_TRUE(seen.wait_for(3));
  EXPECT_EQ(seen.lines(), (std::vector<std::string>{"connected", R"(event ticket.fired {"id":"T1"})", "disconnected"}));

  // A stream that was accepted and ended backs off as a first failure: 1,155 ms for "abc".
  testing::Request second;
  expect_backoff(1155ms, 1);
  auto s2 = streams->next(10s, &second);
  ASSERT_TRUE(s2);
  EXPECT_EQ(second.header("last-event-id"), "7");
  // The last_event_id of 42 in the resync outranks the event's own id 9, as the next request
  // shows.
  s2->send("event: resync\nid: 9\ndata: {\"last_event_id\":42}\n\n");
  s2->end();

  testing::Request third;
  expect_backoff(1155ms, 2);
  auto s3 = streams->next(10s, &third);
  ASSERT_TRUE(s3);
  EXPECT_EQ(third.header("last-event-id"), "42");
  // This resync names no id and its connection has carried none, so the stored 42 is forgotten and
  // the fourth request has no last-event-id.
  s3->send("event: resync\ndata: {}\n\n");
  s3->end();

  testing::Request fourth;
  expect_backoff(1155ms, 3);
  ASSERT_TRUE(streams->next(10s, &fourth));
  EXPECT_EQ(fourth.header("last-event-id"), std::nullopt);
  task.abort();
  EXPECT_TRUE(task.wait_exited(10s));
  EXPECT_FALSE(task.ended());
}

TEST_F(SupervisorTest, BacksOffWithTheBranchsJitterAndReportsAStuckStream) {
  cloud.script("GET", "/realtime/stream", Reply{.status = 500});
  auto task = start("abc");
  ASSERT_TRUE(cloud.wait_for_requests(1, 10s));
  std::size_t requests = 1;
  // On top of 1, 2, 4, 8 and 16 s the jitter adds 155, 916, 677, 438 and 199 ms; from the sixth
  // failure the delay is a flat 30 s. requests++ passes the count so far, 1 to 7, and leaves
  // requests at 8.
  for (auto delay : {1155ms, 2916ms, 4677ms, 8438ms, 16199ms, 30000ms, 30000ms}) {
    expect_backoff(delay, requests++);
  }
  // Failures 1 to 20 go unreported; the 21st is the first "realtime.reconnect_stuck".
  while (requests < 21) {
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
    clock.advance(30s);
    ASSERT_TRUE(cloud.wait_for_requests(++requests, 10s));
  }
  // The next sleep begins after failure 21 has been handled, so its report and its "disconnected"
  // are in by now.
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  EXPECT_EQ(reports.lines(), (std::vector<std::string>{
                                 "realtime.reconnect_stuck|error|sse reconnect failing since attempt 20: "
                                 "transient: Internal Server Error"}));
  EXPECT_EQ(seen.lines().size(), 21u);  // one "disconnected" per failure
  task.abort();
  EXPECT_TRUE(task.wait_exited(10s));
}

TEST_F(SupervisorTest, RefusalWithTheServicesBodyStopsForGoodAProxysDoesNot) {
  cloud.script("GET", "/realtime/stream", Reply{.status = 401});  // no body: a proxy's answer
  // The body turns the same status into a final refusal. classify_api_error draws the same line: a
  // 401 without a message is offline, while TOKEN_EXPIRED is unauthenticated.
  cloud.script("GET", "/realtime/stream", Reply{.status = 401, .body = R"({"code":"TOKEN_EXPIRED","error":"x"})"});
  auto task = start();
  ASSERT_TRUE(cloud.wait_for_requests(1, 10s));
  expect_backoff(1155ms, 1);
  // No clock step comes before this wait, so the supervisor has to exit without another back-off.
  ASSERT_TRUE(task.wait_exited(10s));
  EXPECT_TRUE(task.ended());
  EXPECT_EQ(seen.lines(), (std::vector<std::string>{"disconnected", "disconnected"}));
  EXPECT_EQ(reports.lines(),
            (std::vector<std::string>{"realtime.stream_stopped|warning|sse supervisor stopped: 401 (token gone)"}));
}

TEST_F(SupervisorTest, AForbiddenStreamStopsForGood) {
  cloud.script("GET", "/realtime/stream", Reply{.status = 403, .body = R"({"error":"not your branch"})"});
  auto forbidden = start();
  // The first answer is enough: the clock is not stepped, so a supervisor that backed off would
  // still be asleep here.
  ASSERT_TRUE(forbidden.wait_exited(10s));
  EXPECT_TRUE(forbidden.ended());
  EXPECT_EQ(reports.lines(), (std::vector<std::string>{
                                 "realtime.stream_stopped|warning|sse supervisor stopped: 403 (branch/topic access denied)"}));
}

TEST_F(SupervisorTest, DeliveryAndBookingEventsWithAnIdAreRelayed) {
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", streams->handler());
  auto task = start();
  auto s = streams->next(10s);
  ASSERT_TRUE(s);
  // The sink hears of an event before the relay does, which fixes the order of the lines below.
  s->send("id: 1\nevent: delivery.created\ndata: {}\n\n");
  s->send("event: booking.created\ndata: {}\n\n");  // the id of this connection stays: relayed
  s->send("id: 3\nevent: order.created\ndata: {}\n\n");
  s->send("id: 4\nevent: booking.arriving\n\n");  // no data: nobody
  ASSERT_TRUE(seen.wait_for(6));
  EXPECT_EQ(seen.lines(), (std::vector<std::string>{"connected", "event delivery.created {}", "relay 1 delivery.created",
                                                    "event booking.created {}", "relay 1 booking.created",
                                                    "event order.created {}"}));
  // An aborted stream says nothing more.
  task.abort();
  ASSERT_TRUE(task.wait_exited(10s));
  EXPECT_FALSE(task.ended());
  // Still six: an abort adds no "disconnected", unlike a stream that the service ends.
  EXPECT_EQ(seen.lines().size(), 6u);
}

TEST_F(SupervisorTest, AnEventOverTheLimitEndsTheConnectionAsAFailure) {
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", Reply{.status = 502});
  cloud.script("GET", "/realtime/stream", streams->handler());
  auto task = start();
  ASSERT_TRUE(cloud.wait_for_requests(1, 10s));
  expect_backoff(1155ms, 1);  // the 502: failure 1
  auto s = streams->next(10s);
  ASSERT_TRUE(s);
  // The value alone is kMaxSseBytes long, so together with its field name the line is over the
  // limit.
  s->send("data: " + std::string(kMaxSseBytes, 'x') + "\n\n");
  // The count goes on from before the connection: failure 2.
  expect_backoff(2916ms, 2);
  task.abort();
  EXPECT_TRUE(task.wait_exited(10s));
}

TEST_F(SupervisorTest, ASilentStreamIsDroppedAfterTheIdleLimit) {
  // start takes its connection parts from net, so net is replaced first. The 300 ms pass in real
  // time, as this test does not step the manual clock.
  net = make_net("dev-1", std::nullopt, NetOptions{.stream = {.connect = 4s, .total = {}, .idle = 300ms}});
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", streams->handler());
  auto task = start();
  ASSERT_TRUE(streams->next(10s));
  ASSERT_TRUE(seen.wait_for(2));
  EXPECT_EQ(seen.lines(), (std::vector<std::string>{"connected", "disconnected"}));
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));  // backing off
  task.abort();
  EXPECT_TRUE(task.wait_exited(10s));
}

// A terminal that reconnects all day holds no connection the service closed: fifty streams, each
// ended by the service, which then lets the connection go, with a pull on the same client while
// each is open, leave no connection in "close wait" and, once the task stops, none at all.
TEST_F(SupervisorTest, ReconnectsLeaveNoConnectionTheServiceClosed) {
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", [inner = streams->handler()](const testing::Request& r) {
    Reply reply = inner(r);
    reply.close_after = true;
    return reply;
  });
  cloud.script("GET", "/sync/pull", Reply{.body = "{}", .close_after = true});
  const int port = cloud.port();
  auto task = start();
  for (std::size_t round = 0; round < 50; ++round) {
    // Each round makes two requests, the stream and the pull, so round 3 starts with 6 behind it.
    // The delay stays at 1,155 ms because the stream before it was accepted.
    if (round > 0) expect_backoff(1155ms, 2 * round);
    auto s = streams->next(10s);
    ASSERT_TRUE(s) << "round " << round;
    auto pulled = net->http_client()->send(http::Request{.url = cloud.base_url() + "/sync/pull"});
    ASSERT_TRUE(pulled && pulled->status == 200) << "round " << round;
    s->send("id: " + std::to_string(round) + "\nevent: ticket.fired\ndata: {}\n\n");
    s->end();
    ASSERT_TRUE(seen.wait_for(3 * (round + 1))) << "round " << round;
    ASSERT_TRUE(testing::wait_until_no_connection_to(port, testing::TcpState::close_wait))
        << "round " << round << ": " << testing::connections_to(port, testing::TcpState::close_wait)
        << " connections the service closed are still open";
  }
  task.abort();
  ASSERT_TRUE(task.wait_exited(10s));
  EXPECT_EQ(testing::connections_to(port), 0u);
}

TEST(RealtimeBackoffTest, DelaysFollowTheFailureCount) {
  // For "abc" this is (97 * 31 + 98) * 31 + 99, over the byte values of the letters.
  EXPECT_EQ(realtime_jitter_seed("abc"), 96'354u);
  const std::chrono::milliseconds expected[] = {1155ms, 2916ms, 4677ms, 8438ms, 16199ms, 30000ms, 30000ms};
  for (std::uint64_t n = 1; n <= 7; ++n) EXPECT_EQ(realtime_backoff_delay(n, 96'354), expected[n - 1]) << n;
  // A huge failure count must still give the cap, so the growth of the delay may not overflow.
  EXPECT_EQ(realtime_backoff_delay(1'000'000, 96'354), 30000ms);
}

TEST(RealtimeLastEventIdTest, ResyncNamesTheIdToResumeFrom) {
  struct Case {
    std::optional<std::string> before;
    SseEvent event;
    std::optional<std::string> after;
  };
  // The last part of each event is its id. A plain event with an id replaces the stored one, and
  // without an id keeps it. A resync takes an integer last_event_id such as 42, but not -1, 4.5 or
  // a string; it then falls back to its own id, and with none it clears the stored one.
  const Case cases[] = {
      {"5", {"message", "x", "7"}, "7"},
      {"5", {"message", "x", std::nullopt}, "5"},
      {"5", {"resync", R"({"last_event_id":42})", "9"}, "42"},
      {"5", {"resync", R"({"last_event_id":-1})", "9"}, "9"},
      {"5", {"resync", R"({"last_event_id":4.5})", std::nullopt}, std::nullopt},
      {"5", {"resync", "not json", std::nullopt}, std::nullopt},
      {"5", {"resync", R"({"last_event_id":"42"})", "3"}, "3"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> id = c.before;
    note_last_event_id(id, c.event);
    EXPECT_EQ(id, c.after) << c.event.event_type << " " << c.event.data;
  }
}

}  // namespace
}  // namespace velto::net
