// The drain against a service that fails three requests in ten, on the manual clock.
//
// VELTO_DRAIN_SOAK_COMMANDS sets the number of commands over the 40 tills (six tenths of it over 3
// tills): 1,000 unless set, as the sanitizer build drains about 30 a second;
// VELTO_DRAIN_SOAK_COMMANDS=10000 runs the full day.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "core/core_test_fixture.h"
#include "core/store/outbox_queries.h"
#include "core/sync/outbox_drain.h"
#include "core/sync/replay_workload_test_fixture.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/replay_standin.h"
#include "testing/temp_dir.h"

namespace velto::sync::outbox_drain_soak_test {

using testing::ReplayFault;
using testing::Reply;

int soak_commands() {
  const char* v = std::getenv("VELTO_DRAIN_SOAK_COMMANDS");
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : 1'000;
}

// `commands` over `tills`: with 40 tills a batch holds one item of a till, with 3 many, each
// sent only once the one before it of its till was answered.
void soak(int tills, int commands) {
  const int per_till = std::max(commands / tills, 3);
  velto::testing::TempDir dir;
  velto::testing::FakeCloud cloud;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  // A reply past the time-out costs the client the time-out in real time, so it is the rarest kind.
  // The time-out leaves room for a slow sanitized build on a busy machine: an ordinary reply that
  // came after it would read as offline and be sent once more.
  auto standin = std::make_shared<velto::testing::ReplayStandIn>(velto::testing::ReplayFaultOptions{
      .seed = 42, .rate = 0.3, .max_in_row = 5, .weights = {0, 8, 8, 8, 1, 8, 8, 8},
      .late = std::chrono::milliseconds(600)});
  standin->install(cloud);
  net::NetOptions net;
  net.api.total = std::chrono::milliseconds(300);
  auto core = test::make_test_core(clock, sleeper,
                                   {.db_path = dir.file("soak.db"), .base_url = cloud.base_url(), .net = net})
                  .value();
  session::SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.online = true;
  test::sign_in(*core, state);
  core->net().set_token("tok");
  core->scheduler().set_paused(true);
  store::Store& store = core->store();

  const auto items = test::queue_workload(store, tills, per_till, 7);
  ASSERT_EQ(items.size(), static_cast<std::size_t>(tills * per_till));

  // Leaves nobody depends on: some refused for good, some failing for good.
  std::set<std::int64_t> refused, failing;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (item.op != "cash_movement" && item.op != "refund_order") continue;
    if (i % 97 == 0) {
      refused.insert(item.seq);
      standin->always(item.key, Reply{.status = 403, .body = R"({"code":"NOT_ALLOWED"})"});
    } else if (i % 89 == 0) {
      failing.insert(item.seq);
      standin->always(item.key, Reply{.status = 500, .body = R"({"error":"ledger locked"})"});
    }
  }
  ASSERT_FALSE(refused.empty());
  ASSERT_FALSE(failing.empty());

  int passes = 0;
  for (; passes < 100'000; ++passes) {
    ASSERT_TRUE(velto::flush_outbox(*core));
    if (store::outbox_pending_count(store).value() == 0) break;
    clock.advance(std::chrono::seconds(15));
  }
  ASSERT_EQ(store::outbox_pending_count(store).value(), 0u) << "after " << passes << " passes";

  // Dead: exactly the standing refusals and failures, with their texts.
  std::map<std::int64_t, store::OutboxEntry> open;
  const auto open_items = store::outbox_list_open(store).value();
  for (const auto& e : open_items) open.emplace(e.seq, e);
  std::set<std::int64_t> dead;
  for (const auto& [seq, e] : open) {
    EXPECT_EQ(e.status, "dead") << e.op_type << " " << seq;
    dead.insert(seq);
    if (failing.contains(seq)) {
      EXPECT_EQ(e.last_error, "ledger locked");
      EXPECT_EQ(e.attempts, 7);
    } else if (refused.contains(seq)) {
      EXPECT_EQ(e.last_error, "You don't have permission to do that.");
    }
  }
  std::set<std::int64_t> expected_dead = refused;
  expected_dead.insert(failing.begin(), failing.end());
  EXPECT_EQ(dead, expected_dead);

  // The service's view: each acknowledged command applied once by its key, each till's in order.
  std::map<std::string, const test::WorkloadItem*> by_key;
  for (const auto& item : items) {
    std::string key = item.key;
    if (item.op == "void_order") {
      // The void names the sale by the server's id, learned when the sale was acknowledged.
      auto locked = store.store_lock();
      auto server = locked.conn().query_optional<std::optional<std::string>>(
          "SELECT server_id FROM ledger_orders WHERE okey=?1", item.order);
      key = "void_order:" + (server && *server && **server ? ***server : item.order);
    }
    EXPECT_TRUE(by_key.emplace(key, &item).second) << key;
  }
  const auto applied = standin->applied();
  EXPECT_EQ(applied.size(), items.size() - expected_dead.size());
  std::set<std::string> seen;
  std::map<std::string, std::int64_t> last_seq;  // per till
  for (const std::string& key : applied) {
    EXPECT_TRUE(seen.insert(key).second) << key << " applied twice";
    auto it = by_key.find(key);
    ASSERT_NE(it, by_key.end()) << key;
    const test::WorkloadItem& item = *it->second;
    EXPECT_FALSE(expected_dead.contains(item.seq)) << key;
    EXPECT_LT(last_seq[item.till], item.seq) << item.op << " of " << item.till << " out of order";
    last_seq[item.till] = item.seq;
  }

  // Every fault kind was met, and every standing failure reached the service at least on each of
  // its eight tries (a reply that came after the time-out is offline, not a try, and goes again;
  // the stored attempts above are the exact count).
  std::map<ReplayFault, int> faults;
  std::map<std::string, int> tries;
  for (const auto& e : standin->log()) {
    ++faults[e.fault];
    ++tries[e.key];
  }
  for (int k = 1; k < static_cast<int>(velto::testing::kReplayFaultKinds); ++k) {
    EXPECT_GT(faults[static_cast<ReplayFault>(k)], 0) << "fault kind " << k;
  }
  for (const auto& item : items) {
    if (failing.contains(item.seq)) {
      EXPECT_GE(tries[item.key], 8) << item.key;
    } else if (refused.contains(item.seq)) {
      EXPECT_GE(tries[item.key], 1) << item.key;
    }
  }
  std::printf("soak: %zu commands over %d tills, %zu requests, %d passes\n", items.size(), tills,
              standin->requests(), passes + 1);
  core.reset();
}

TEST(OutboxDrainSoak, EveryCommandGoesOnceInItsTillsOrderThroughThirtyPercentFaults) { soak(40, soak_commands()); }

TEST(OutboxDrainSoak, AFewTillsBatchedBehindEachOtherKeepTheirOrderThroughTheSameFaults) {
  soak(3, std::max(soak_commands() * 6 / 10, 60));
}

}  // namespace velto::sync::outbox_drain_soak_test
