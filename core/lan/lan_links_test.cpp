/*
 * Exercises the TCP line protocol from both ends: raw clients speak to listening nodes over
 * loopback, while catch-up envelopes are also handed to the line handler directly, with no socket
 * in between. The nodes of a test share one event loop, one clock, one sleeper and one list of
 * reports, so a report count covers all of them. What a node let through is read from its
 * recording hooks, what it refused from the answer and the reports. A node's port can be asked for
 * once its listener has been started. Relays and pushes finish on their own time, so their results
 * are polled for, while an answered request can be checked at once.
 */
#include "core/lan/lan_links.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/lan/lan_test_fixture.h"
#include "testing/printer_sink.h"

namespace velto::lan {
namespace {

using test::eventually;
using test::RawClient;

// The destructor body runs before the members go, so the accept loops are aborted and the event
// loop is stopped while the clock, the sleeper and the reports still exist. The sleeper is built
// from the clock, which therefore has to be declared first.
class LanLinks : public ::testing::Test {
 protected:
  std::shared_ptr<LanNodeState> start(std::string device_id, std::shared_ptr<test::RecordingHooks> hooks,
                                      LanOptions options) {
    auto state = test::make_state(std::move(device_id), options, std::move(hooks), clock, sleeper, loop);
    auto abort = lan_start_listener(state);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failed bind the test is marked failed, yet the state is
    // still handed back.
    EXPECT_TRUE(abort);
    if (abort) aborts.push_back(std::move(*abort));
    return state;
  }
  ~LanLinks() override {
    for (auto& a : aborts) a();
    loop.stop();
  }

  // The signing key comes from `branch`, not from the message's own branch_id, so a test can make
  // the two disagree in either direction.
  std::string signed_message_line(const LanMessage& m, std::string_view branch = test::kBranch) {
    return lan_message_line(lan_frame_key(test::kSecret, branch), m);
  }
  // The default sender is none of the nodes started here; a message that carries the receiving
  // node's own id would be dropped.
  LanMessage message(std::string id, std::uint8_t hop, std::string sender = "dev-x") {
    LanMessage m;
    m.msg_id = std::move(id);
    m.branch_id = std::string(test::kBranch);
    m.topic = "kitchen";
    m.event_type = "kitchen.fired";
    m.data = "{}";
    m.hop = hop;
    m.sender_id = std::move(sender);
    m.sent_at_ms = 1;
    return m;
  }
  // The answer to `request` sent whole (and the sending side closed when `end`).
  std::optional<std::string> ask(std::uint16_t port, std::string_view request, bool end = false) {
    RawClient c(port);
    EXPECT_TRUE(c.connected());
    c.send(request);
    if (end) c.end_sending();
    // An empty string means the node closed without a byte; no value means the client's own wait
    // ran out while the connection was still open.
    return c.read_to_close();
  }

  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  EventLoop loop;
  test::Reports reports;
  std::vector<std::function<void()>> aborts;
};

TEST_F(LanLinks, AnswersRawRequestsByTheirFirstWord) {
  auto hooks = std::make_shared<test::RecordingHooks>();
  auto node = start("dev-a", hooks, test::test_options(reports));
  const std::uint16_t port = node->bound_port();
  ASSERT_NE(port, 0);

  LanMessage far = message("m-300", 0);
  // message() takes the hop as an 8-bit number, which cannot hold 300, so the JSON text is changed
  // instead. This is done before signing, so the signature matches the altered text and only the
  // hop is out of range.
  std::string hop300 = json::to_json(far);
  // The 7 is the length of the searched text, quotes included. If the writer ever put a space
  // after the colon, find would give npos and replace would throw std::out_of_range.
  hop300.replace(hop300.find(R"("hop":0)"), 7, R"("hop":300)");
  const std::string hop300_line =
      "MSG " + encode_signed_frame(lan_sign_frame(lan_frame_key(test::kSecret, test::kBranch), hop300)) + "\n";

  // The two long requests sit on either side of the limit: 262,144 bytes plus a LF is still a line
  // and gets "ok", while 267,144 bytes with no LF gets no answer.
  struct Case {
    std::string name;
    std::string request;
    bool end;
    std::string answer;                   // "" with no answer: closed unanswered
    std::optional<std::string> reported;  // the one report it makes
  } cases[] = {
      {"ping", "PING\n", false, "pong\n", {}},
      {"ping and more", "PINGED anyway\n", false, "pong\n", {}},
      {"lower-case ping", "ping\n", false, "ok\n", {}},
      {"other word", "HELLO there\n", false, "ok\n", {}},
      {"MSG alone", "MSG\n", false, "ok\n", "lan.frame_malformed"},
      {"line ended by the stream's end", "MSG {", true, "ok\n", "lan.frame_malformed"},
      {"hop 300 signed", hop300_line, false, "ok\n", "lan.frame_unsigned"},
      {"largest line", std::string(kMaxLineBytes, 'A') + "\n", false, "ok\n", {}},
      {"empty line", "\n", false, "", {}},
      {"nothing", "", true, "", {}},
      {"not UTF-8", "MSG \xff\n", false, "", {}},
      {"too long without a line end", std::string(kMaxLineBytes + 5000, 'A'), false, "", {}},
  };
  for (const Case& c : cases) {
    // Reports pile up over the cases, so each case is judged by the growth of the list: one more
    // code, or none.
    std::size_t before = reports.codes().size();
    EXPECT_EQ(ask(port, c.request, c.end), c.answer) << c.name;
    auto codes = reports.codes();
    if (c.reported) {
      ASSERT_EQ(codes.size(), before + 1) << c.name;
      EXPECT_EQ(codes.back(), *c.reported) << c.name;
    } else {
      EXPECT_EQ(codes.size(), before) << c.name;
    }
  }
  // Also covers the signed hop of 300: it was answered "ok", but no message reached the hooks.
  EXPECT_TRUE(hooks->messages.empty());
}

TEST_F(LanLinks, CatchUpLineIsAnsweredByItsRepliesThenOk) {
  auto hooks = std::make_shared<test::RecordingHooks>();
  hooks->replies = {json::Value("first"), json::Value("second")};
  auto node = start("dev-a", hooks, test::test_options(reports));

  auto peer_hooks = std::make_shared<test::RecordingHooks>();
  // This peer has no listener; it only signs the request and later takes the replies, both in
  // process.
  auto peer = test::make_state("dev-b", test::test_options(reports), peer_hooks, clock, sleeper, loop);
  const std::string line = *lan_frame_sync(*peer, std::nullopt, json::Value("digest"));
  auto answer = ask(node->bound_port(), line + "\n");
  ASSERT_TRUE(answer);
  const auto first_end = answer->find('\n');
  // With no LF at all, first_end is npos and first_end + 1 wraps to 0, so this search fails as
  // well and the ASSERT below stops the test before any offset is used.
  const auto second_end = answer->find('\n', first_end + 1);
  ASSERT_NE(second_end, std::string::npos);
  EXPECT_EQ(answer->substr(second_end + 1), "ok\n");
  // Each reply is a signed envelope from dev-a to dev-b that the peer takes.
  peer_hooks->replies = {};
  // The 5 skips "SYNC ", as the handler takes the frame text without its first word.
  EXPECT_TRUE(lan_handle_sync_line(peer, answer->substr(5, first_end - 5)).empty());
  // The second line starts at first_end + 1 and its frame five characters later. With LFs at 100
  // and 201 the frame starts at 106 and is 201 - 100 - 6 = 95 characters long.
  EXPECT_TRUE(lan_handle_sync_line(peer, answer->substr(first_end + 6, second_end - first_end - 6)).empty());
  ASSERT_EQ(peer_hooks->bodies.size(), 2u);
  EXPECT_EQ(peer_hooks->bodies[0], json::Value("first"));
  EXPECT_EQ(peer_hooks->bodies[1], json::Value("second"));
  ASSERT_EQ(hooks->bodies.size(), 1u);
  EXPECT_EQ(hooks->bodies[0], json::Value("digest"));
}

// Each envelope carries a different number, so the one body left at the end tells which was let
// through: 1 is addressed to a third terminal, 2 is the node's own, 3 is addressed to this node.
TEST_F(LanLinks, CatchUpEnvelopesFromItselfOrForAnotherTerminalAreDropped) {
  auto hooks = std::make_shared<test::RecordingHooks>();
  auto node = test::make_state("dev-a", test::test_options(reports), hooks, clock, sleeper, loop);
  auto peer = test::make_state("dev-b", test::test_options(reports), std::make_shared<test::RecordingHooks>(), clock,
                               sleeper, loop);
  const auto rest = [](std::string line) { return line.substr(5); };
  lan_handle_sync_line(node, rest(*lan_frame_sync(*peer, "dev-c", json::Value(1))));
  lan_handle_sync_line(node, rest(*lan_frame_sync(*node, std::nullopt, json::Value(2))));
  lan_handle_sync_line(node, rest(*lan_frame_sync(*peer, "dev-a", json::Value(3))));
  ASSERT_EQ(hooks->bodies.size(), 1u);
  EXPECT_EQ(hooks->bodies[0], json::Value(3));
}

TEST_F(LanLinks, PeerClockOffsetKeepsTheLargestSkewAboveTenMinutes) {
  auto hooks = std::make_shared<test::RecordingHooks>();
  auto node = test::make_state("dev-a", test::test_options(reports), hooks, clock, sleeper, loop);
  auto peer_hooks = std::make_shared<test::RecordingHooks>();
  auto peer = test::make_state("dev-b", test::test_options(reports), peer_hooks, clock, sleeper, loop);
  // A positive skew puts the peer's clock behind the node's: with 700,000 the peer signs at the
  // node's time less 700 seconds, and the offset comes out as +700,000.
  const auto send_with_skew = [&](std::int64_t skew) {
    peer_hooks->now = hooks->now - skew;
    lan_handle_sync_line(node, lan_frame_sync(*peer, std::nullopt, json::Value(0))->substr(5));
  };
  // Exactly ten minutes in milliseconds, which still counts as no skew; the limit has to be
  // exceeded.
  send_with_skew(600'000);
  EXPECT_EQ(node->peer_clock_offset(), 0);
  send_with_skew(700'000);
  // Past the limit but smaller in size than 700,000, so the offset stays. The next one, -800,000,
  // is larger in size and replaces it, sign included.
  send_with_skew(-650'000);
  EXPECT_EQ(node->peer_clock_offset(), 700'000);
  send_with_skew(-800'000);
  EXPECT_EQ(node->peer_clock_offset(), -800'000);
  // The three skews past ten minutes are each passed to the hooks, even -650,000, which left the
  // offset alone.
  EXPECT_EQ(hooks->skews.size(), 3u);
  EXPECT_EQ(hooks->bodies.size(), 4u);  // handled anyway
}

TEST_F(LanLinks, AnIdleConnectionIsClosedAtTheDeadline) {
  auto node = start("dev-a", std::make_shared<test::RecordingHooks>(), test::test_options(reports));
  // The client's five seconds must outlast the node's own wait; otherwise the read gives no value,
  // which does not equal "".
  RawClient idle(node->bound_port(), std::chrono::seconds(5));
  EXPECT_EQ(idle.read_to_close(), "");
}

TEST_F(LanLinks, AcceptedConnectionsAreCappedAndFreedWhenTheyEnd) {
  LanOptions options = test::test_options(reports);
  // Long enough that the deadline cannot free a place while the test is counting them.
  options.exchange_deadline = std::chrono::seconds(30);
  options.max_connections = 2;
  auto node = start("dev-a", std::make_shared<test::RecordingHooks>(), options);
  const std::uint16_t port = node->bound_port();
  // Held by pointer so that this one connection can be ended in the middle of the test while the
  // second keeps its place.
  auto first = std::make_unique<RawClient>(port, std::chrono::milliseconds(300));
  RawClient second(port, std::chrono::milliseconds(300));
  ASSERT_EQ(first->read_to_close(), std::nullopt);  // held open, unanswered
  {
    RawClient third(port, std::chrono::seconds(5));
    EXPECT_EQ(third.read_to_close(), "");  // closed at once
  }
  first.reset();  // its end frees its place
  // The node learns of the closed connection on its event loop, so an attempt made too early may
  // still be turned away; each try opens a new connection.
  EXPECT_TRUE(eventually([&] {
    RawClient next(port, std::chrono::seconds(5));
    next.send("PING\n");
    return next.read_to_close() == "pong\n";
  }));
}

// The wait for a request line ends at the first silence of request_idle, not at the exchange
// deadline; a peer that keeps sending within it is heard, however long its line takes.
TEST_F(LanLinks, APeerSilentForAPauseIsClosedAndOneThatKeepsSendingIsAnswered) {
  LanOptions options = test::test_options(reports);
  // Longer than the client's ten-second wait, so a close seen by the client comes from the idle
  // limit and not from this deadline.
  options.exchange_deadline = std::chrono::seconds(30);
  options.request_idle = std::chrono::seconds(1);
  auto node = start("dev-a", std::make_shared<test::RecordingHooks>(), options);
  struct Case {
    std::string name;
    std::vector<std::string> pieces;  // sent half a second apart
    std::optional<std::string> answer;
  } cases[] = {
      {"sends nothing", {}, ""},
      {"half a line, then nothing", {"PI"}, ""},
      {"a line in pieces that take longer than the pause", {"PI", "N", "G\n"}, "pong\n"},
  };
  for (const Case& c : cases) {
    RawClient client(node->bound_port(), std::chrono::seconds(10));
    ASSERT_TRUE(client.connected()) << c.name;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      // Three pieces make two gaps of 500 ms, a full second in all, yet each gap is below the
      // one-second limit. The line is answered because the limit applies to each silence and not
      // to the whole line.
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the peer's own pace
      client.send(c.pieces[i]);
    }
    EXPECT_EQ(client.read_to_close(), c.answer) << c.name;
  }
}

// One address holds at most its share of the places: 64 idle connections from 127.0.0.1 leave
// room for a terminal at another address, whose message is handled at once.
TEST_F(LanLinks, OneAddressHoldsOnlyItsShareOfThePlaces) {
  auto hooks = std::make_shared<test::RecordingHooks>();
  LanOptions options = test::test_options(reports);
  // Both limits are set far beyond the length of the test, so no idle connection times out and the
  // counts below show the caps alone.
  options.exchange_deadline = std::chrono::seconds(30);
  options.request_idle = std::chrono::seconds(30);
  // The expected counts rest on these defaults: 64 connections from one address would fill all the
  // places if only the total were capped, and with the share 16 stay and 64 - 16 = 48 are closed.
  ASSERT_EQ(options.max_connections, 64u);
  ASSERT_EQ(options.max_connections_per_source, 16u);
  auto node = start("dev-a", hooks, options);
  const std::uint16_t port = node->bound_port();
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 64; ++i) {
    idle.push_back(std::make_unique<RawClient>(port, std::chrono::milliseconds(100), "127.0.0.1"));
    // Holds for the refused ones too: the system completes the TCP handshake, and the node closes
    // the connection afterwards.
    ASSERT_TRUE(idle.back()->connected());
  }
  // Accepted after the idle ones (the listener takes connections in turn), so they are placed or
  // closed by the time this is answered.
  {
    // Another loopback address, which counts as a different source although it is the same
    // machine.
    RawClient peer(port, std::chrono::seconds(5), "127.0.0.2");
    ASSERT_TRUE(peer.connected());
    peer.send(signed_message_line(message("m-peer", 0)) + "\n");
    EXPECT_EQ(peer.read_to_close(), "ok\n");
  }
  {
    std::lock_guard lock(hooks->mutex);
    ASSERT_EQ(hooks->messages.size(), 1u);
    EXPECT_EQ(hooks->messages[0].msg_id, "m-peer");
  }
  std::size_t held = 0;
  std::size_t closed = 0;
  std::unique_ptr<RawClient>* a_held = nullptr;
  for (auto& c : idle) {
    // No value after 100 ms means still open, an empty string means closed. The 16 held ones cost
    // about 1.6 seconds of waiting, well inside the 30-second limits.
    const auto got = c->read_to_close();
    if (!got) {
      ++held;
      a_held = &c;
    } else if (got->empty()) {
      ++closed;
    }
  }
  EXPECT_EQ(held, 16u);
  EXPECT_EQ(closed, 48u);
  // The share is given back as its connections end.
  ASSERT_NE(a_held, nullptr);
  // Destroys the client through its slot in the vector, which has not grown since the pointer was
  // taken, so the pointer is still valid.
  a_held->reset();
  EXPECT_TRUE(eventually([&] {
    RawClient next(port, std::chrono::seconds(5), "127.0.0.1");
    next.send("PING\n");
    return next.read_to_close() == "pong\n";
  }));
}

TEST_F(LanLinks, RelayAcceptsOnceAndForwardsWithinFourHops) {
  auto a_hooks = std::make_shared<test::RecordingHooks>();
  auto b_hooks = std::make_shared<test::RecordingHooks>();
  auto a = start("dev-a", a_hooks, test::test_options(reports));
  auto b = start("dev-b", b_hooks, test::test_options(reports));
  // Only a is told about b, so the messages b receives are those that a relayed.
  ASSERT_EQ(a->note_peer_record({"dev-b", std::string(test::kBranch), "127.0.0.1", "teller", {}, {}, b->bound_port()},
                                false),
            NoteOutcome::fresh);
  const auto received = [](test::RecordingHooks& h) {
    // Messages are recorded while the test thread runs, so they are copied out under the hooks'
    // lock.
    std::lock_guard lock(h.mutex);
    std::vector<std::pair<std::string, int>> out;
    for (const LanMessage& m : h.messages) out.emplace_back(m.msg_id, m.hop);
    return out;
  };
  const std::uint16_t port = a->bound_port();
  EXPECT_EQ(ask(port, signed_message_line(message("m0", 0)) + "\n"), "ok\n");
  EXPECT_EQ(ask(port, signed_message_line(message("m0", 0)) + "\n"), "ok\n");  // seen: dropped
  // Hop 3 is taken and passed on as 4. Hop 4 is taken but goes no further, since it would become
  // 5, and hop 5 is not even taken.
  EXPECT_EQ(ask(port, signed_message_line(message("m3", 3)) + "\n"), "ok\n");
  EXPECT_EQ(ask(port, signed_message_line(message("m4", 4)) + "\n"), "ok\n");
  EXPECT_EQ(ask(port, signed_message_line(message("m5", 5)) + "\n"), "ok\n");
  EXPECT_EQ(ask(port, signed_message_line(message("own", 0, "dev-a")) + "\n"), "ok\n");
  // Names the right branch but is signed with another branch's key, so the signature check fails
  // and is reported.
  EXPECT_EQ(ask(port, signed_message_line(message("other-branch", 0), "another") + "\n"), "ok\n");
  LanMessage foreign = message("foreign", 0);
  // The reverse case: the signature is good but the message names another branch, so it is dropped
  // without a report.
  foreign.branch_id = "another";
  EXPECT_EQ(ask(port, signed_message_line(foreign) + "\n"), "ok\n");
  // The order is fixed here, because ask() waits for each answer before the next message is sent.
  EXPECT_EQ(received(*a_hooks), (std::vector<std::pair<std::string, int>>{{"m0", 0}, {"m3", 3}, {"m4", 4}}));
  // The last line is sent after the others were handled, so its arrival means theirs would have.
  EXPECT_EQ(ask(port, signed_message_line(message("marker", 0)) + "\n"), "ok\n");
  ASSERT_TRUE(eventually([&] { return received(*b_hooks).size() >= 3; }));
  auto at_b = received(*b_hooks);
  // Each relay is a send of its own, so they may reach b in any order; sorting makes the
  // comparison independent of it.
  std::ranges::sort(at_b);
  EXPECT_EQ(at_b, (std::vector<std::pair<std::string, int>>{{"m0", 1}, {"m3", 4}, {"marker", 1}}));
  EXPECT_EQ(reports.codes(), std::vector<std::string>{"lan.frame_unsigned"});  // the other branch's key
}

TEST_F(LanLinks, UpkeepPushesTheDigestToLivePeersAndHubsOnce) {
  auto a_hooks = std::make_shared<test::RecordingHooks>();
  a_hooks->digest = json::Value("digest-a");
  auto b_hooks = std::make_shared<test::RecordingHooks>();
  b_hooks->replies = {json::Value("have")};
  auto a = start("dev-a", a_hooks, test::test_options(reports));
  auto b = start("dev-b", b_hooks, test::test_options(reports));
  lan_link_upkeep(a, "dev-b");  // not a live peer: nothing
  a->note_peer_record({"dev-b", std::string(test::kBranch), "127.0.0.1", "teller", {}, {}, b->bound_port()}, false);
  a->add_hub({"127.0.0.1", b->bound_port()});  // the same address: contacted once
  lan_link_upkeep(a, std::nullopt);
  // b answers "have"; a handles it as a follow-up (its hooks give no replies, so it ends there).
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(a_hooks->mutex);
    return !a_hooks->bodies.empty();
  }));
  std::lock_guard lock(b_hooks->mutex);
  // One body settles two points: the push aimed at dev-b before it was known sent nothing, and the
  // peer and the hub with the same address shared one conversation.
  ASSERT_EQ(b_hooks->bodies.size(), 1u);
  EXPECT_EQ(b_hooks->bodies[0], json::Value("digest-a"));
  EXPECT_EQ(a_hooks->bodies[0], json::Value("have"));
}

// The held peer takes the line and never answers, so the conversation with it runs until the
// exchange deadline closes it.
TEST_F(LanLinks, UpkeepSkipsATargetWhoseConversationStillRunsAndNoOther) {
  auto a_hooks = std::make_shared<test::RecordingHooks>();
  a_hooks->digest = json::Value("digest-a");
  LanOptions options = test::test_options(reports);
  // Leaves time for two passes while the held conversation runs, and is short enough to wait out
  // afterwards.
  options.exchange_deadline = std::chrono::seconds(2);
  auto a = start("dev-a", a_hooks, options);
  auto c_hooks = std::make_shared<test::RecordingHooks>();
  auto c = start("dev-c", c_hooks, test::test_options(reports));
  velto::testing::PrinterSink held;
  const HubAddress slow{"127.0.0.1", static_cast<std::uint16_t>(held.port())};
  const HubAddress quick{"127.0.0.1", c->bound_port()};
  a->add_hub(slow);
  a->add_hub(quick);
  const auto pushes_at_c = [&] {
    std::lock_guard lock(c_hooks->mutex);
    return c_hooks->bodies.size();
  };
  const auto lines_held = [&] { return held.received().size(); };

  lan_link_upkeep(a, std::nullopt);
  // Waiting for c's conversation to be over matters: if it were still running, the next pass would
  // skip c as well and its count would stay at 1.
  ASSERT_TRUE(eventually([&] { return lines_held() == 1 && pushes_at_c() == 1 && !a->conversation_running(quick); }));
  lan_link_upkeep(a, std::nullopt);  // the held peer still talks: only c hears this push
  ASSERT_TRUE(eventually([&] { return pushes_at_c() == 2; }));
  EXPECT_TRUE(a->conversation_running(slow));

  ASSERT_TRUE(eventually([&] { return !a->conversation_running(slow); }));  // the deadline ended it
  // Still one line after two passes, so the second pass did skip the held peer and did not queue a
  // push for later.
  EXPECT_EQ(lines_held(), 1u);
  lan_link_upkeep(a, std::nullopt);  // its conversation over, the next pass talks to it again
  EXPECT_TRUE(eventually([&] { return lines_held() == 2 && pushes_at_c() == 3; }));
}

}  // namespace
}  // namespace velto::lan
