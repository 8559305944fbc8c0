// The sync protocol between terminals as processes: velto_test_worker lan_terminal --sync children on
// 127.0.0.1, each with its own store and manual clock, the cloud service a FakeCloud.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/lan/lan_process_test_fixture.h"
#include "testing/fake_cloud.h"
#include "testing/replay_standin.h"
#include "testing/temp_dir.h"

namespace velto::lan_sync_process_test {
namespace {

using velto::test::Terminal;

constexpr std::string_view kBranchId = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";
// Terminals' LAN device ids are UUIDs, as the core makes them: a mirrored sale names its device by it.
constexpr std::string_view kDeviceA = "d0000000-0000-4000-8000-00000000000a";
constexpr std::string_view kDeviceB = "d0000000-0000-4000-8000-00000000000b";
constexpr auto kLong = std::chrono::seconds(150);  // a whole window of pages under the sanitizers

std::unique_ptr<Terminal> sync_terminal(testing::TempDir& dir, const std::string& device, const std::string& url) {
  return std::make_unique<Terminal>(dir.file(device + ".db"), device, std::vector<std::string>{}, false,
                                    std::vector<std::string>{"--sync", url});
}

// The answer's text after its first word ("sql 20000" -> "20000").
std::string rest(const std::optional<std::string>& answer) {
  if (!answer) return "<no answer>";
  const auto space = answer->find(' ');
  return space == std::string::npos ? "" : answer->substr(space + 1);
}

std::string sql(Terminal& t, const std::string& query) { return rest(t.ask("sql " + query, "sql ")); }

std::string in_list(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) out += (out.empty() ? "'" : ",'") + k + "'";
  return "(" + out + ")";
}

// A LAN message of a third terminal ("dev-c") in its JSON form, stamped at the workers' clock start.
std::string message_json(const std::string& msg_id, const std::string& event_type, const std::string& data_json,
                         const std::string& replay_op_json) {
  const auto quoted = [](const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
  };
  return R"({"msg_id":")" + msg_id + R"(","branch_id":")" + std::string(kBranchId) +
         R"(","topic":"kitchen","event_type":")" + event_type + R"(","data":)" + quoted(data_json) +
         R"(,"hop":0,"sender_id":"dev-c","sent_at_ms":1721034000000,"replay_op":)" +
         (replay_op_json.empty() ? std::string("null") : quoted(replay_op_json)) + "}";
}

class LanSyncProcesses : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::FakeCloud cloud;
};

// A sells 30, refunds once and moves cash; B sells 20 and voids one; both heard a third terminal's
// kitchen round, its bump only B. Offline (the service drops every connection) a hub then joins
// them: within a few upkeep passes each holds every sale once, the digests and kitchen caches are
// equal. Once the service answers, both replay and each command is applied there once.
TEST_F(LanSyncProcesses, TerminalsThatSoldOfflineConvergeAndTheServiceStoresEachCommandOnce) {
  cloud.script("POST", "*", testing::Reply{.drop_connection = true});
  cloud.script("GET", "*", testing::Reply{.drop_connection = true});
  auto a = sync_terminal(dir, std::string(kDeviceA), cloud.base_url());
  auto b = sync_terminal(dir, std::string(kDeviceB), cloud.base_url());
  ASSERT_NE(a->port, 0);
  ASSERT_NE(b->port, 0);

  std::vector<std::string> sold_a, sold_b;
  for (int i = 0; i < 30; ++i) {
    const auto sold = a->ask("sell", "sold ");
    ASSERT_TRUE(sold && sold->starts_with("sold ")) << sold.value_or("<none>");
    sold_a.push_back(rest(sold));
  }
  ASSERT_EQ(a->ask("refund", "refunded"), "refunded");
  ASSERT_EQ(a->ask("cash 700", "cash"), "cash");
  for (int i = 0; i < 20; ++i) {
    const auto sold = b->ask("sell", "sold ");
    ASSERT_TRUE(sold && sold->starts_with("sold ")) << sold.value_or("<none>");
    sold_b.push_back(rest(sold));
  }
  ASSERT_EQ(b->ask("void " + sold_b[3], "voided"), "voided");

  const std::string ticket =
      R"({"id":"k1","kitchen_ref":null,"table_label":null,"round_number":1,"source_type":"open_ticket",)"
      R"("status":"firing","created_at":"2024-07-15T09:00:00Z","items":[{"id":"i1","name":"Wrap","qty":1,)"
      R"("size_label":null,"modifiers":[],"notes":null,"station_id":null,"station_name":null,"bumped":false,"combo":null}]})";
  const std::string fired = message_json("6f1c2a3b-0000-4000-8000-000000000001", "kitchen.fired", ticket, "");
  ASSERT_EQ(a->ask("hear " + fired, "heard"), "heard");
  ASSERT_EQ(b->ask("hear " + fired, "heard"), "heard");
  ASSERT_EQ(b->ask("hear " + message_json("6f1c2a3b-0000-4000-8000-000000000002", "kitchen.item_bumped",
                                          R"({"item_id":"i1"})",
                                          R"({"op":"bump_kitchen_item","teller_id":"u1","item_id":"i1"})"),
                   "heard"),
            "heard");

  // The service is out of reach: a few passes leave everything queued.
  EXPECT_NE(a->ask("drain 3", "drained"), "drained 0");
  EXPECT_NE(b->ask("drain 3", "drained"), "drained 0");

  ASSERT_EQ(a->ask("hub " + std::to_string(b->port), "hub"), "hub");
  int passes = 0;
  while (passes < 4 && (passes == 0 || rest(a->ask("digest", "digest ")) != rest(b->ask("digest", "digest ")))) {
    ASSERT_EQ(a->ask("upkeep", "upkept", kLong), "upkept 1");
    ++passes;
  }
  const std::string digest = rest(a->ask("digest", "digest "));
  EXPECT_EQ(digest, rest(b->ask("digest", "digest ")));
  EXPECT_NE(digest.find(R"("log_count":55)"), std::string::npos) << digest;  // 50 sales, void, refund, cash, round, bump
  EXPECT_LE(passes, 3);

  std::vector<std::string> all = sold_a;
  all.insert(all.end(), sold_b.begin(), sold_b.end());
  for (Terminal* t : {a.get(), b.get()}) {
    SCOPED_TRACE(t->device());
    EXPECT_EQ(sql(*t, "SELECT COUNT(*) FROM ledger_orders WHERE okey IN " + in_list(all) + " AND origin='local'"), "50");
    EXPECT_EQ(sql(*t, "SELECT COUNT(*) - COUNT(DISTINCT okey) FROM ledger_orders"), "0");
    EXPECT_EQ(sql(*t, "SELECT json_extract(raw, '$.status') FROM ledger_orders WHERE okey='" + sold_b[3] + "'"),
              "voided");
  }
  // A peer's sale stands with one mirror item each.
  const auto mirrors_of = [](const std::vector<std::string>& keys) {
    std::vector<std::string> ids;
    for (const std::string& k : keys) ids.push_back("lanmirror:create_order:" + k);
    return "SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror' AND id IN " + in_list(ids);
  };
  EXPECT_EQ(sql(*a, mirrors_of(sold_b)), "20");
  EXPECT_EQ(sql(*b, mirrors_of(sold_a)), "30");
  EXPECT_EQ(sql(*a, mirrors_of(sold_a)), "0");
  EXPECT_EQ(sql(*b, "SELECT COUNT(*) FROM ledger_refunds"), "1");
  EXPECT_EQ(sql(*b, "SELECT COUNT(*) FROM ledger_cash"), "1");
  const std::string cache = sql(*a, "SELECT v FROM kv WHERE k='cache:kds:lan'");
  EXPECT_EQ(cache, sql(*b, "SELECT v FROM kv WHERE k='cache:kds:lan'"));
  EXPECT_NE(cache.find(R"("status":"ready")"), std::string::npos) << cache;

  // The service answers now, de-duplicating by idempotency key or client reference.
  auto standin = std::make_shared<testing::ReplayStandIn>();
  standin->install(cloud);
  EXPECT_EQ(a->ask("drain", "drained", kLong), "drained 0");
  EXPECT_EQ(b->ask("drain", "drained", kLong), "drained 0");
  std::map<std::string, int> applied;
  for (const std::string& key : standin->applied()) ++applied[key];
  std::map<std::string, int> requests;
  for (const testing::ReplayLogEntry& e : standin->log()) ++requests[e.key];
  for (const std::string& okey : all) {
    EXPECT_EQ(applied[okey], 1) << okey;
    EXPECT_EQ(requests[okey], 2) << okey;  // each terminal replayed it
  }
  // The void reaches the service from B and from A's mirror, both by the sale's server id (A's
  // mirror named the sale by its order key, as B knew it then): one void, named one way.
  const std::string server_id = sql(*b, "SELECT server_id FROM ledger_orders WHERE okey='" + sold_b[3] + "'");
  ASSERT_FALSE(server_id.empty());
  for (const auto& [key, n] : applied) EXPECT_EQ(n, 1) << key;
  EXPECT_EQ(applied.count("void_order:" + server_id), 1u);
  EXPECT_EQ(requests["void_order:" + server_id], 2);  // each terminal replayed it
  EXPECT_EQ(applied.size(), 54u);  // 50 sales, the void, the refund, the cash movement, the bump
}


// The catch-up of a 100-page window (20,000 server rows) cut by a kill at its middle, of the
// terminal catching up or of the one serving: restarted on its store, the pages resume from the
// catching-up one's mark, as counted by the serving one, and every row arrives once.
class LanSyncKills : public LanSyncProcesses {
 protected:
  static constexpr int kRows = 20'000;
  static constexpr int kPage = 200;

  void SetUp() override {
    cloud.script("POST", "*", testing::Reply{.drop_connection = true});
    serving = sync_terminal(dir, std::string(kDeviceA), cloud.base_url());
    behind = sync_terminal(dir, std::string(kDeviceB), cloud.base_url());
    ASSERT_EQ(serving->ask("seed_rows " + std::to_string(kRows), "seeded"), "seeded");
  }

  void link() { ASSERT_EQ(serving->ask("note " + behind->device() + " " + std::to_string(behind->port), "noted"), "noted 1"); }
  std::int64_t mark() {
    const std::string v = sql(*behind, "SELECT v FROM kv WHERE k='lan:complete_through:" + std::string(kBranchId) + "'");
    return v == "null" ? 0 : std::stoll(v);
  }
  // Starts an upkeep and reads the pages served until one at `at` or beyond.
  void serve_until(std::int64_t at) {
    ASSERT_TRUE(serving->send("upkeep"));
    for (;;) {
      const auto served = serving->next_line_starting("served ", kLong);
      ASSERT_TRUE(served);
      if (std::stoll(rest(served)) >= at) return;
    }
  }
  // Upkeeps until the window is complete (at most four): the `since` of every page served.
  std::vector<std::int64_t> serve_rest() {
    std::vector<std::int64_t> pages;
    for (int pass = 0; pass < 4 && mark() < kRows; ++pass) {
      serving->seen.clear();
      EXPECT_EQ(serving->ask("upkeep", "upkept", kLong), "upkept 1");
      for (const std::string& line : serving->seen) {
        if (line.starts_with("served ")) pages.push_back(std::stoll(line.substr(7)));
      }
    }
    return pages;
  }
  void expect_every_row_once() {
    EXPECT_EQ(mark(), kRows);
    EXPECT_EQ(sql(*behind, "SELECT COUNT(*) FROM sync_rows"), std::to_string(kRows));
    EXPECT_EQ(sql(*behind, "SELECT COUNT(DISTINCT id) FROM sync_rows WHERE peer_seq BETWEEN 1 AND 20000"),
              std::to_string(kRows));
    EXPECT_EQ(sql(*behind, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sql(*serving, "PRAGMA integrity_check"), "ok");
  }
  // The pages after the restart: from the mark on, each once, in order.
  static void expect_resumed_at(const std::vector<std::int64_t>& pages, std::int64_t from) {
    ASSERT_FALSE(pages.empty());
    std::vector<std::int64_t> expected;
    for (std::int64_t since = from; since < kRows; since += kPage) expected.push_back(since);
    EXPECT_EQ(pages, expected);
  }

  std::unique_ptr<Terminal> serving;
  std::unique_ptr<Terminal> behind;
};

TEST_F(LanSyncKills, TheCatchingUpTerminalKilledMidWindowResumesFromItsMark) {
  link();
  serve_until(kRows / 2);
  behind->kill_now();
  EXPECT_TRUE(serving->next_line_starting("upkept", kLong));
  behind->start();
  ASSERT_NE(behind->port, 0);
  const std::int64_t resumed_at = mark();
  EXPECT_GE(resumed_at, kRows / 2 - 2 * kPage);  // the pages stored before the kill are kept
  EXPECT_LT(resumed_at, kRows);
  link();
  expect_resumed_at(serve_rest(), resumed_at);
  expect_every_row_once();
}

TEST_F(LanSyncKills, TheServingTerminalKilledMidWindowIsResumedFromTheMarkOnceBack) {
  link();
  serve_until(kRows / 2);
  serving->kill_now();
  serving->start();  // its store still holds the rows and the cursor
  ASSERT_NE(serving->port, 0);
  const std::int64_t resumed_at = mark();
  EXPECT_GE(resumed_at, kRows / 2 - 2 * kPage);
  EXPECT_LT(resumed_at, kRows);
  link();
  expect_resumed_at(serve_rest(), resumed_at);
  expect_every_row_once();
}

}  // namespace
}  // namespace velto::lan_sync_process_test
