/*
 * Covers the beacon from its text to its effect on a node. The first tests work on strings alone:
 * what is written, and which datagrams are kept or dropped. The later ones use real sockets on
 * this machine: a node receives beacons for a second node on the same loop and pushes its digest
 * there, and a node finds its port taken. Time is a manual clock, so a peer's expiry is tested to
 * the millisecond without waiting.
 */
#include "core/lan/lan_beacon.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/lan/lan_links.h"
#include "core/lan/lan_test_fixture.h"

namespace velto::lan {
namespace {

using test::eventually;

// Sends one datagram to 127.0.0.1:port.
void send_datagram(std::uint16_t port, std::string_view bytes) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::close(fd);
}

class LanBeacon : public ::testing::Test {
 protected:
  LanBeacon() {
    LanOptions options = test::test_options(reports);
    // Port 0 lets the OS pick a free one, so the tests do not depend on a fixed port being
    // available.
    options.beacon_port = 0;
    node = test::make_state("dev-a", options, hooks, clock, sleeper, loop);
  }
  ~LanBeacon() override {
    // The aborts run while the loop still does, since the receiver's abort only posts its close
    // there. The loop is declared before the node and the aborts, so it is also destroyed after
    // them.
    for (auto& a : aborts) a();
    loop.stop();
  }
  // The branch chooses only the signing key, not the branch_id in the message, so a test can get
  // one wrong and keep the other right.
  std::string signed_text(std::string_view msg, std::string_view branch = test::kBranch) {
    return encode_signed_frame(lan_sign_frame(lan_frame_key(test::kSecret, branch), std::string(msg)));
  }

  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  EventLoop loop;
  test::Reports reports;
  std::shared_ptr<test::RecordingHooks> hooks = std::make_shared<test::RecordingHooks>();
  std::shared_ptr<LanNodeState> node;
  std::vector<std::function<void()>> aborts;
};

TEST_F(LanBeacon, BeaconIsWrittenWithAllNineMembersInOrder) {
  // Compared as whole text, so order counts too, and the three values not set must appear as null
  // rather than be left out.
  EXPECT_EQ(json::to_json(lan_current_beacon(*node)),
            R"({"device_id":"dev-a","branch_id":"8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10","role":"teller",)"
            R"("station_id":null,"open_shift_id":null,"device_code":null,"open_tills":[],"tcp_port":0,)"
            R"("sent_at_ms":)" + std::to_string(clock.now_unix_millis()) + "}");
  // Two tills, so that the id below shows it is the first one's; the second has empty texts, which
  // must still be written.
  node->store_open_tills({{"T1", "P1", "Mona", "2024-07-15T08:00:00Z"}, {"T2", "P2", "", ""}});
  node->store_device_code("K7");
  node->set_bound_port(47600);
  const Beacon b = lan_current_beacon(*node);
  EXPECT_EQ(b.open_shift_id, "T1");
  EXPECT_EQ(b.device_code, "K7");
  EXPECT_EQ(b.tcp_port, 47600);
  const std::string text = json::to_json(b);
  EXPECT_NE(text.find(R"("open_tills":[{"till_id":"T1","person_id":"P1","person_name":"Mona",)"
                      R"("opened_at":"2024-07-15T08:00:00Z"},{"till_id":"T2","person_id":"P2","person_name":"",)"
                      R"("opened_at":""}],"tcp_port":47600,)"),
            std::string::npos)
      << text;
  // The datagram is the signed frame alone, and this node's own comes back as nothing.
  const std::string datagram = lan_beacon_datagram(node->identity().key, b);
  EXPECT_EQ(datagram, signed_text(text));
  // The frame is intact and correctly signed, so it is the device id alone that drops it.
  EXPECT_EQ(lan_read_beacon_datagram(*node, datagram), std::nullopt);
}

TEST_F(LanBeacon, DatagramsThatAreNotAPeersBeaconAreDropped) {
  // The head leaves its object open and the tail closes it, so a case can put extra members in
  // between.
  const std::string head = R"({"device_id":"dev-b","branch_id":"8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10","role":"waiter")";
  const std::string tail = R"(,"tcp_port":47600,"sent_at_ms":1})";
  const std::string plain = head + tail;
  // The blanks follow the signed frame and leave its signature valid. Size is then the only
  // difference between the 8192 bytes that are kept and the 8193 that are not.
  const std::string padded_to_limit = signed_text(plain) + std::string(kBeaconMaxBytes - signed_text(plain).size(), ' ');
  // The rows for another branch come as a pair: one has the right branch_id under the wrong key,
  // the other the wrong branch_id under the right key. The changed signature puts 64 zeros after
  // the 8 characters that open the frame, so the original text resumes at offset 72.
  struct Case {
    std::string name;
    std::string datagram;
    bool kept;
  } cases[] = {
      {"only the required members", signed_text(plain), true},
      {"an unknown member and the far past", signed_text(head + R"(,"x":[[{}]],"tcp_port":1,"sent_at_ms":-5})"), true},
      {"white space around the beacon", signed_text(" \n" + plain + "\t\r\n"), true},
      {"a till without a name", signed_text(head + R"(,"open_tills":[{"till_id":"T1","person_id":"P1"}])" + tail), true},
      {"8192 bytes", padded_to_limit, true},
      {"8193 bytes", padded_to_limit + " ", false},
      {"another branch's key", signed_text(plain, "another-branch"), false},
      {"another branch", signed_text(R"({"device_id":"dev-b","branch_id":"other","role":"")" + tail), false},
      {"this terminal's own", signed_text(R"({"device_id":"dev-a")" + plain.substr(plain.find(','))), false},
      {"a member given twice", signed_text(head + R"(,"device_id":"dev-c")" + tail), false},
      {"tcp_port 70000", signed_text(head + R"(,"tcp_port":70000,"sent_at_ms":1})"), false},
      {"tcp_port as text", signed_text(head + R"(,"tcp_port":"1","sent_at_ms":1})"), false},
      {"no tcp_port", signed_text(head + R"(,"sent_at_ms":1})"), false},
      {"no sent_at_ms", signed_text(head + R"(,"tcp_port":1})"), false},
      {"open_tills null", signed_text(head + R"(,"open_tills":null)" + tail), false},
      {"a till without its person", signed_text(head + R"(,"open_tills":[{"till_id":"T1"}])" + tail), false},
      {"text after the beacon", signed_text(plain + "x"), false},
      {"text after the frame", signed_text(plain) + "x", false},
      {"a changed signature", "{\"sig\":\"" + std::string(64, '0') + signed_text(plain).substr(72), false},
      {"not UTF-8", "{\"sig\":\"\xff\"}", false},
      {"not a frame", plain, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lan_read_beacon_datagram(*node, c.datagram).has_value(), c.kept) << c.name;
  }
  // The table only shows that such a beacon is kept; this shows that the till's missing name and
  // opening time are read as empty strings, and an absent station as none.
  const auto read = lan_read_beacon_datagram(
      *node, signed_text(head + R"(,"open_tills":[{"till_id":"T1","person_id":"P1"}])" + tail));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->open_tills, (std::vector<BeaconTill>{{"T1", "P1", "", ""}}));
  EXPECT_EQ(read->station_id, std::nullopt);
  EXPECT_TRUE(reports.codes().empty());  // every drop is silent
}

TEST_F(LanBeacon, ReceivedBeaconRecordsThePeerAndANewPeerGetsItsDigestAtOnce) {
  auto socket = lan_bind_beacon(node);
  ASSERT_TRUE(socket) << socket.error().display();
  // The socket was bound to port 0, so the port to send to has to be asked for.
  const std::uint16_t port = beacon_socket_port(**socket);
  aborts.push_back(lan_beacon_recv_start(node, *socket));

  // The peer that beacons: a listener whose hooks record the digest it is pushed.
  auto peer_hooks = std::make_shared<test::RecordingHooks>();
  auto peer = test::make_state("dev-b", test::test_options(reports), peer_hooks, clock, sleeper, loop);
  // Started before any beacon is built, because each one carries the listener's bound port.
  auto listener = lan_start_listener(peer);
  ASSERT_TRUE(listener);
  aborts.push_back(std::move(*listener));
  hooks->digest = json::Value("digest-a");

  // Each beacon announces another till, so the test sees when the receiver has handled it.
  const auto beacon_with = [&](std::string till) {
    peer->store_open_tills({{std::move(till), "P9", "Sami", "2024-07-15T08:00:00Z"}});
    return lan_beacon_datagram(peer->identity().key, lan_current_beacon(*peer));
  };
  const auto announced = [&](std::string_view till) {
    // The receiver works on the loop's thread, so the test polls until the record shows the till.
    // Exactly one till must be there: a new beacon replaces the old list rather than adding to it.
    return eventually([&] {
      auto tills = node->live_peer_tills();
      return tills.size() == 1 && tills[0].till_id == till;
    });
  };
  const auto digests = [&] {
    std::lock_guard lock(peer_hooks->mutex);
    return peer_hooks->bodies.size();
  };
  // A beacon longer than 8192 bytes is never taken, not even cut down to a size that would read.
  Beacon far = lan_current_beacon(*peer);
  // An id of its own, so that this beacon would show up as a separate peer if it were taken.
  far.device_id = "dev-z";
  std::string too_long = lan_beacon_datagram(peer->identity().key, far);
  // Padded with blanks to 8193 bytes: cut to 8192 it would still be a valid beacon, so only the
  // length check can drop it.
  too_long.append(kBeaconMaxBytes + 1 - too_long.size(), ' ');
  send_datagram(port, too_long);
  // Sent after the long one, so once T9 shows, the long one has been dealt with and the check for
  // dev-z means something.
  send_datagram(port, beacon_with("T9"));
  ASSERT_TRUE(announced("T9"));
  EXPECT_EQ(node->peer_address("dev-b"), (HubAddress{"127.0.0.1", peer->bound_port()}));
  EXPECT_FALSE(node->peer_address("dev-z"));
  EXPECT_TRUE(node->has_open_peer());
  ASSERT_TRUE(eventually([&] { return digests() == 1; }));

  // Later beacons while it is live only refresh the record: no second digest.
  send_datagram(port, beacon_with("T8"));
  ASSERT_TRUE(announced("T8"));
  // T8 was heard at 0 ms, so T7 arrives when that record is exactly 12,000 ms old. The peer still
  // counts as live, and no digest is due.
  clock.advance(std::chrono::milliseconds(12'000));
  send_datagram(port, beacon_with("T7"));
  ASSERT_TRUE(announced("T7"));  // heard at 12,000 ms
  clock.advance(std::chrono::milliseconds(12'000));
  // At 24,000 ms the record from 12,000 ms is exactly 12,000 ms old and still live; one
  // millisecond more and it is not.
  EXPECT_TRUE(node->peer_address("dev-b"));
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(node->peer_address("dev-b"));
  // Still the one digest from T9: neither T8 nor T7 added another.
  EXPECT_EQ(digests(), 1u);
  // Heard again after it stopped being live: a digest again.
  send_datagram(port, beacon_with("T6"));
  ASSERT_TRUE(announced("T6"));
  EXPECT_TRUE(eventually([&] { return digests() == 2; }));
  EXPECT_TRUE(reports.codes().empty());
}

TEST_F(LanBeacon, TakenBeaconPortIsReportedAndTheNodeRunsWithout) {
  // Sockets that all allow address reuse share the port (terminals on one machine do), so the
  // port is taken by one that does not.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The port in addr was zero, so the OS picked one; getsockname writes it back into addr for the
  // options below.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  LanOptions options = test::test_options(reports);
  options.beacon_port = ntohs(addr.sin_port);
  auto other = test::make_state("dev-c", options, hooks, clock, sleeper, loop);
  LanNode taken(other);
  // The plain socket stays open until this returns, as closing it sooner would free the port and
  // let the bind succeed.
  lan_beacon_start(taken);
  ::close(fd);
  EXPECT_FALSE(other->discovery_flags().beacon_bound);
  ASSERT_EQ(reports.codes(), std::vector<std::string>{"lan.beacon_bind"});
  std::lock_guard lock(reports.mutex);
  // Only the start is compared, because the platform's own error text follows it.
  EXPECT_TRUE(reports.list[0].detail.starts_with("udp beacon bind on " + std::to_string(options.beacon_port) + ": "))
      << reports.list[0].detail;
}

}  // namespace
}  // namespace velto::lan
