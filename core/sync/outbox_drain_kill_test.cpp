// A drain cut short, by a killed process or a failing store, loses nothing and applies nothing
// twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "core/core_test_fixture.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/store/outbox_queries.h"
#include "core/sync/outbox_drain.h"
#include "core/sync/replay_workload_test_fixture.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/replay_standin.h"
#include "testing/temp_dir.h"

namespace velto::sync::outbox_drain_kill_test {

using velto::testing::ReplayStandIn;

std::int64_t count(store::Store& store, const std::string& sql) {
  auto locked = store.store_lock();
  return locked.conn().query_one<std::int64_t>(sql).value();
}

pid_t start_worker(const std::string& db, const std::string& url, std::int64_t start_nanos) {
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string start = std::to_string(start_nanos);
    ::execl(VELTO_TEST_WORKER, VELTO_TEST_WORKER, "outbox_drain", db.c_str(), url.c_str(), start.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

TEST(OutboxDrainKill, AProcessKilledAtFiftyPointsLosesNothingAndAppliesNothingTwice) {
  velto::testing::TempDir dir;
  const std::string db = dir.file("till.db");
  velto::testing::FakeCloud cloud;
  // Faults that cost no real time, so the child meets them between the kills.
  auto standin = std::make_shared<ReplayStandIn>(
      velto::testing::ReplayFaultOptions{.seed = 5, .rate = 0.2, .weights = {0, 1, 1, 1, 0, 1, 1, 1}});
  standin->install(cloud);

  std::vector<test::WorkloadItem> items;
  {
    velto::testing::ManualClock clock;
    velto::testing::ManualSleeper sleeper{clock};
    auto core = test::make_test_core(clock, sleeper, {.db_path = db}).value();
    items = test::queue_workload(core->store(), 6, 50, 11);
  }

  // Each round the child is killed at the k-th command the service applies: at once (the service
  // still holds the applied request) or a random few hundred microseconds later (anywhere in its
  // answer, the acknowledgement's transaction, the next item's mark or request).
  std::mt19937_64 random(3);
  std::mutex mutex;
  std::atomic<pid_t> child = 0;
  int applied_this_round = 0;
  int kill_at = 0;
  int delay_us = 0;
  std::vector<std::thread> killers;
  standin->set_hook([&](ReplayStandIn::Stage stage, const std::string&) {
    if (stage != ReplayStandIn::Stage::applied) return;
    std::lock_guard lock(mutex);
    ++applied_this_round;
    const pid_t pid = child.load();
    // A late kill that has not landed by the next command applied (a loaded machine wakes its
    // killer late, while the child goes on) lands there: each round ends within a command of its
    // point, so the rounds do not run the workload out before their kills, however busy the machine.
    if (kill_at > 0 && applied_this_round == kill_at + 1) {
      ::kill(pid, SIGKILL);
      return;
    }
    if (applied_this_round != kill_at) return;
    if (delay_us == 0) {
      ::kill(pid, SIGKILL);
    } else {
      killers.emplace_back([pid, us = delay_us] {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        ::kill(pid, SIGKILL);
      });
    }
  });

  std::int64_t start = velto::testing::kManualClockStartUnixNanos;
  int kills = 0;
  for (int round = 0; round < 50; ++round) {
    {
      std::lock_guard lock(mutex);
      applied_this_round = 0;
      kill_at = 1 + static_cast<int>(random() % 4);
      delay_us = round % 3 == 0 ? 0 : static_cast<int>(random() % 800);
    }
    start += 600'000'000'000;  // ten minutes on: whatever the last child deferred is due
    child = start_worker(db, cloud.base_url(), start);
    // Waited for without being reaped until this round's late killers are done: the child's pid
    // stays its own (a zombie's) while a killer may still fire at it, and is never another
    // process's.
    siginfo_t ended{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.load()), &ended, WEXITED | WNOWAIT), 0);
    {
      std::lock_guard lock(mutex);
      kill_at = 0;
      for (auto& t : killers) t.join();
      killers.clear();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child.load(), &status, 0), child.load());
    if (WIFSIGNALED(status)) {
      ++kills;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
      break;  // everything went before this round's kill
    }
  }
  EXPECT_GE(kills, 40);
  std::size_t faulted = 0;
  for (const auto& entry : standin->log()) faulted += entry.fault != velto::testing::ReplayFault::none ? 1 : 0;
  std::printf("%d kills; the service failed %zu of %zu requests\n", kills, faulted, standin->requests());

  start += 600'000'000'000;
  child = start_worker(db, cloud.base_url(), start);
  int status = 0;
  ASSERT_EQ(::waitpid(child.load(), &status, 0), child.load());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  auto core = test::make_test_core(clock, sleeper, {.db_path = db}).value();
  store::Store& store = core->store();
  EXPECT_EQ(store::outbox_pending_count(store).value(), 0u);
  EXPECT_EQ(store::outbox_dead_count(store).value(), 0u);
  EXPECT_EQ(count(store, "SELECT count(*) FROM outbox WHERE status='acked'"), static_cast<std::int64_t>(items.size()));

  std::map<std::string, int> applied;
  for (const auto& key : standin->applied()) ++applied[key];
  EXPECT_EQ(applied.size(), items.size());
  for (const auto& [key, n] : applied) EXPECT_EQ(n, 1) << key;
  std::int64_t sales = 0;
  for (const auto& item : items) sales += item.op == "create_order" ? 1 : 0;
  EXPECT_EQ(count(store, "SELECT count(*) FROM ledger_orders"), sales);
  EXPECT_EQ(count(store, "SELECT count(DISTINCT okey) FROM ledger_orders"), sales);
}

// The ledger's rows as text, in key order.
std::string ledger_dump(store::Store& store) {
  auto locked = store.store_lock();
  std::string out;
  for (const char* table : {"ledger_tills", "ledger_orders"}) {
    auto st = locked.conn().prepare(std::string("SELECT * FROM ") + table + " ORDER BY 1").value();
    while (st.step().value() == sqlite::Step::row) {
      out += table;
      for (int c = 0; c < st.column_count(); ++c) {
        switch (st.column_type(c)) {
          case sqlite::ColumnType::integer: out += "|" + std::to_string(st.column_i64(c).value()); break;
          case sqlite::ColumnType::text: out += "|" + st.column_text(c).value(); break;
          case sqlite::ColumnType::null: out += "|null"; break;
          default: out += "|?"; break;
        }
      }
      out += "\n";
    }
  }
  return out;
}

struct Till {
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core;

  Till(const std::string& db, const std::string& url) {
    core = test::make_test_core(clock, sleeper, {.db_path = db, .base_url = url}).value();
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.online = true;
    test::sign_in(*core, state);
    core->net().set_token("tok");
    core->scheduler().set_paused(true);
  }
  void drain() {
    for (int pass = 0; pass < 20 && store::outbox_pending_count(core->store()).value() > 0; ++pass) {
      ASSERT_TRUE(velto::flush_outbox(*core));
      clock.advance(std::chrono::seconds(15));
    }
  }
};

TEST(OutboxDrainKill, AStoreFailureAtEachUseSendsTheItemAgainAndLeavesTheSameLedger) {
  // A till's opening, a sale and the close; the reference drain meets no failure.
  auto run = [](std::optional<std::uint32_t> fail_at, std::string& ledger, std::vector<std::string>& applied) {
    velto::testing::TempDir dir;
    velto::testing::FakeCloud cloud;
    auto standin = std::make_shared<ReplayStandIn>();
    standin->install(cloud);
    const std::string db = dir.file("till.db");
    bool fired = false;
    {
      Till till(db, cloud.base_url());
      const auto items = test::queue_workload(till.core->store(), 1, 3, 1);
      EXPECT_EQ(items[1].op, "create_order");
      if (fail_at) {
        // The pass's values are read before the fault is armed: its count is of the drain's uses.
        const DrainValues values = velto::drain_values(*till.core);
        till.core->store().arm_fault(store::StoreFaultMode::interrupt, *fail_at);
        (void)till.core->outbox_drain().flush(values);
        fired = till.core->store().fault_hook().fired;
      }
    }
    Till till(db, cloud.base_url());  // the failing connection is gone with its process's core
    till.drain();
    EXPECT_EQ(count(till.core->store(), "SELECT count(*) FROM outbox WHERE status<>'acked'"), 0);
    // Each store file makes its own terminal id, which the opening and the sale carry.
    ledger = ledger_dump(till.core->store());
    const std::string device = till.core->lan_device_id();
    for (auto at = ledger.find(device); at != std::string::npos; at = ledger.find(device)) {
      ledger.replace(at, device.size(), "<device>");
    }
    applied = standin->applied();
    return fired;
  };
  std::string reference;
  std::vector<std::string> reference_applied;
  ASSERT_FALSE(run(std::nullopt, reference, reference_applied));
  ASSERT_EQ(reference_applied.size(), 3u);
  std::uint32_t k = 0;
  for (;; ++k) {
    SCOPED_TRACE(k);
    std::string ledger;
    std::vector<std::string> applied;
    if (!run(k, ledger, applied)) break;  // the pass took fewer locks than k
    EXPECT_EQ(ledger, reference);
    EXPECT_EQ(applied, reference_applied);
  }
  EXPECT_GT(k, 10u);
}

}  // namespace velto::sync::outbox_drain_kill_test
