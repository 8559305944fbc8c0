/*
 * Drives one LanNodeState, dev-a, by direct calls and checks its peer table, hub list and seen-id
 * set. The fixture builds a fresh node per test on a manual clock, so peers age when advance_ms is
 * called and not by real time. Peers enter as notes or beacon records; a repeated note then
 * doubles as a probe, answering known while the entry is live and fresh once it has lapsed.
 */
#include "core/lan/lan_node.h"

#include <gtest/gtest.h>

#include "core/lan/lan_test_fixture.h"

namespace velto::lan {
namespace {

class LanPeerTable : public ::testing::Test {
 protected:
  LanNoteInput note(std::string device, std::string branch = std::string(test::kBranch)) {
    return {std::move(device), std::move(branch), "127.0.0.1", "teller", "", "", 47600};
  }
  LanPeer beacon_peer(std::string device, std::vector<BeaconTill> tills) {
    LanPeer p{.device_id = std::move(device), .branch_id = std::string(test::kBranch), .role = "waiter",
              .host = "127.0.0.1", .open_tills = std::move(tills), .last_heard_ms = clock.monotonic_millis(),
              .tcp_port = 47600};
    // An empty till list leaves open_shift_id unset, as front() needs at least one element.
    if (!p.open_tills.empty()) p.open_shift_id = p.open_tills.front().till_id;
    return p;
  }
  void advance_ms(std::int64_t ms) { clock.advance(std::chrono::milliseconds(ms)); }

  // Declared ahead of node, which is built from them: members are destroyed in reverse order, so
  // these outlast the fixture's hold on it.
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  EventLoop loop;
  test::Reports reports;
  std::shared_ptr<LanNodeState> node =
      test::make_state("dev-a", test::test_options(reports), std::make_shared<test::RecordingHooks>(), clock, sleeper,
                       loop);
};

TEST_F(LanPeerTable, PeerIsLiveFor12000MsOnTheMonotonicClock) {
  EXPECT_EQ(node->note_peer_record(note("dev-b"), false), NoteOutcome::fresh);
  EXPECT_EQ(node->note_peer_record(note("dev-b"), false), NoteOutcome::known);
  // The window includes its end: at age 12000 the peer still counts, at 12001 it does not.
  advance_ms(12'000);
  EXPECT_EQ(node->live_peer_count(), 1u);
  advance_ms(1);
  EXPECT_EQ(node->live_peer_count(), 0u);
  EXPECT_EQ(node->note_peer_record(note("dev-b"), false), NoteOutcome::fresh);

  // A wall clock stepped back (or forward) changes nothing: liveness counts monotonic time.
  clock.set_wall(clock.now_unix_nanos() - 3'600'000'000'000);
  // Measured on the wall clock, the age would now be almost an hour negative and the peer would
  // still look live.
  advance_ms(12'001);
  EXPECT_EQ(node->live_peer_count(), 0u);
  EXPECT_EQ(node->note_peer_record(note("dev-b"), false), NoteOutcome::fresh);
  clock.set_wall(clock.now_unix_nanos() + 7'200'000'000'000);
  advance_ms(12'000);
  EXPECT_EQ(node->live_peer_count(), 1u);
}

TEST_F(LanPeerTable, NotesThatAreNotPeersOfTheBranchAreIgnoredAndLeaveNoTrace) {
  LanNoteInput empty_host = note("dev-b");
  empty_host.host = "";
  LanNoteInput no_port = note("dev-b");
  no_port.tcp_port = 0;
  // In order: the node's own id, another branch, no device id, no host, port 0. Each input has one
  // bad field, so each check is tested alone.
  for (const LanNoteInput& in : {note("dev-a"), note("dev-b", "other-branch"), note(""), empty_host, no_port}) {
    EXPECT_FALSE(node->note_peer(in));
  }
  EXPECT_EQ(node->live_peer_count(), 0u);
  EXPECT_FALSE(node->discovery_flags().last_ui_report_ms);
}

TEST_F(LanPeerTable, NoteKeepsBeaconTillsOnlyWhileThePeerIsLive) {
  const BeaconTill till{"T1", "P1", "Mona", "2024-07-15T08:00:00Z"};
  EXPECT_TRUE(node->record_beacon_peer(beacon_peer("dev-b", {till})));
  EXPECT_FALSE(node->record_beacon_peer(beacon_peer("dev-b", {till})));
  EXPECT_TRUE(node->has_open_peer());
  node->note_peer_record(note("dev-b"), false);  // a note carries no tills; the beacon's stay
  ASSERT_EQ(node->live_peer_tills().size(), 1u);
  EXPECT_EQ(node->live_peer_tills()[0].till_id, "T1");
  EXPECT_EQ(node->live_peer_tills()[0].device_code, std::nullopt);  // "" stored as none
  // Past the window there is no live entry to take tills from, so the note brings the peer back
  // with none.
  advance_ms(12'001);
  node->note_peer_record(note("dev-b"), false);
  EXPECT_TRUE(node->live_peer_tills().empty());
  EXPECT_FALSE(node->has_open_peer());
}

TEST_F(LanPeerTable, CountsHubsAndMatchesTheTellerRoleExactly) {
  node->add_hub({"127.0.0.2", 47600});
  node->add_hub({"127.0.0.2", 47600});
  EXPECT_EQ(node->live_peer_count(), 1u);
  LanNoteInput b = note("dev-b");
  b.role = "Teller";
  LanNoteInput c = note("dev-c");
  c.role = "teller ";
  node->note_peer_record(b, false);
  node->note_peer_record(c, false);
  EXPECT_FALSE(node->teller_peer_live());
  node->note_peer_record(note("dev-d"), false);
  EXPECT_TRUE(node->teller_peer_live());
  EXPECT_EQ(node->live_peer_count(), 4u);
  // Links go to each live peer, then to hubs that are not one of them.
  node->add_hub({"127.0.0.1", 47600});
  EXPECT_EQ(node->link_targets().size(), 4u);
}

TEST_F(LanPeerTable, PruneRemovesOnlyPeersPastTheLivenessWindow) {
  node->note_peer_record(note("dev-b"), false);
  advance_ms(6'000);
  node->note_peer_record(note("dev-c"), false);
  // dev-b is now 12001 ms old and dev-c 6001 ms.
  advance_ms(6'001);
  node->prune();
  EXPECT_FALSE(node->peer_address("dev-b"));
  EXPECT_EQ(node->note_peer_record(note("dev-b"), false), NoteOutcome::fresh);
  EXPECT_EQ(node->note_peer_record(note("dev-c"), false), NoteOutcome::known);
}

TEST_F(LanPeerTable, SeenIdsForgetTheOldestPast4096) {
  EXPECT_TRUE(node->seen_insert("first"));
  EXPECT_FALSE(node->seen_insert("first"));
  // With "first" these fill the set to 4096. The repeat below must not renew its age, or
  // "one-more" would push out id-0 instead.
  for (int i = 0; i < 4095; ++i) node->seen_insert("id-" + std::to_string(i));
  EXPECT_FALSE(node->seen_insert("first"));
  node->seen_insert("one-more");
  EXPECT_TRUE(node->seen_insert("first"));
}

}  // namespace
}  // namespace velto::lan
