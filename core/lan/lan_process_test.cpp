// Terminals as processes: velto_test_worker lan_terminal children on 127.0.0.1, each with its own store file,
// told of each other as the UI's DNS-SD would tell them.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/lan/lan_process_test_fixture.h"
#include "testing/temp_dir.h"

namespace velto {
namespace {

using test::Terminal;

std::string note(const Terminal& t) { return "note " + t.device() + " " + std::to_string(t.port); }

// The msg id of "got <id> <event> <hop>".
std::string msg_id_of(const std::string& got) { return got.substr(4, got.find(' ', 4) - 4); }

TEST(LanProcesses, ThreeTerminalsSeeEachOtherRelayOnceAndSurviveAKill) {
  testing::TempDir dir;
  Terminal a(dir.file("a.db"), "dev-a");
  Terminal b(dir.file("b.db"), "dev-b");
  Terminal c(dir.file("c.db"), "dev-c");
  ASSERT_NE(a.port, 0);
  ASSERT_NE(b.port, 0);
  ASSERT_NE(c.port, 0);
  for (Terminal* t : {&a, &b, &c}) {
    for (Terminal* other : {&a, &b, &c}) {
      if (other != t) {
        EXPECT_EQ(t->ask(note(*other), "noted"), "noted 1");
      }
    }
    EXPECT_EQ(t->ask("status", "status"), "status active=1 peers=2 hubs=0 port=" + std::to_string(t->port));
  }

  ASSERT_EQ(a.ask("broadcast kitchen.fired", "sent"), "sent");
  const auto at_b = b.next_line_starting("got ");
  const auto at_c = c.next_line_starting("got ");
  ASSERT_TRUE(at_b && at_c);
  EXPECT_TRUE(at_b->ends_with(" kitchen.fired 0"));
  EXPECT_EQ(msg_id_of(*at_b), msg_id_of(*at_c));
  // A second notice behind the first: once it is in, any relayed copy of the first would be too.
  ASSERT_EQ(a.ask("broadcast kitchen.item_bumped", "sent"), "sent");
  for (Terminal* t : {&b, &c}) {
    ASSERT_TRUE(t->next_line_starting("got ")) << t->device();
    EXPECT_EQ(t->count_seen("got " + msg_id_of(*at_b)), 1) << t->device();
  }
  EXPECT_EQ(a.count_seen("got "), 0);  // its own, relayed back, are dropped

  c.kill_now();
  ASSERT_EQ(a.ask("broadcast kitchen.fired", "sent"), "sent");
  EXPECT_TRUE(b.next_line_starting("got "));
  ASSERT_EQ(a.ask("advance 12001", "advanced"), "advanced");
  ASSERT_EQ(a.ask(note(b), "noted"), "noted 1");
  EXPECT_EQ(a.ask("status", "status"), "status active=1 peers=1 hubs=0 port=" + std::to_string(a.port));

  c.start();  // on its store: the same device id
  ASSERT_NE(c.port, 0);
  EXPECT_EQ(a.ask(note(c), "noted"), "noted 1");
  EXPECT_EQ(c.ask(note(a), "noted"), "noted 1");
  EXPECT_EQ(a.ask("status", "status"), "status active=1 peers=2 hubs=0 port=" + std::to_string(a.port));
  ASSERT_EQ(c.ask("broadcast kitchen.fired", "sent"), "sent");
  EXPECT_TRUE(a.next_line_starting("got "));
}

TEST(LanProcesses, HubsInARingCarryAMessageRoundWithinFourHops) {
  testing::TempDir dir;
  std::vector<std::unique_ptr<Terminal>> ring;
  for (const char* id : {"dev-a", "dev-b", "dev-c", "dev-d"}) {
    ring.push_back(std::make_unique<Terminal>(dir.file(std::string(id) + ".db"), id));
    ASSERT_NE(ring.back()->port, 0);
  }
  for (std::size_t i = 0; i < ring.size(); ++i) {
    ASSERT_EQ(ring[i]->ask("hub " + std::to_string(ring[(i + 1) % ring.size()]->port), "hub"), "hub");
  }
  ASSERT_EQ(ring[0]->ask("broadcast kitchen.fired", "sent"), "sent");
  for (std::size_t i = 1; i < ring.size(); ++i) {
    EXPECT_EQ(ring[i]->next_line_starting("got ").value_or("").back(), static_cast<char>('0' + i - 1))
        << ring[i]->device();
  }
}

}  // namespace
}  // namespace velto
