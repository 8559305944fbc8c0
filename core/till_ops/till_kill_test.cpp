// A till act killed mid-way, or failing at any store acquisition, leaves the act whole or absent;
// redone, it opens one till and closes it once. Real store files, forked children killed with
// SIGKILL while their transaction is about to commit or just after it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <tuple>

#include "core/core_test_fixture.h"
#include "core/session/device_code.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/till/current_till.h"
#include "core/wiring/till_wiring.h"
#include "testing/kill_child.h"
#include "testing/temp_dir.h"

namespace velto::till_ops {
namespace {

const std::string kKillBranch = "11111111-1111-4111-8111-111111111111";
const std::string kKillTeller = "22222222-2222-4222-8222-222222222222";

enum class Act { open, movement, close };

class TillKillTest : public ::testing::Test {
 protected:
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core;

  ~TillKillTest() override { test::release_core(core); }

  void open_core() {
    core = test::make_test_core(clock, sleeper, {.db_path = dir.file("till.db")}).value();
    session::SessionState state;
    state.snapshot.user_id = kKillTeller;
    state.snapshot.display_name = "Mona";
    state.snapshot.role = "teller";
    state.snapshot.branch_id = kKillBranch;
    test::sign_in(*core, state);
    core->scheduler().set_paused(true);
    ASSERT_TRUE(core->store().kv_set("till:active_user", kKillTeller));
    (void)core->lan_device_id();
    (void)session::ensure_device_code(core->store());
  }
  std::int64_t count(const std::string& sql) {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }
  bool run(Act act) {
    switch (act) {
      case Act::open: return open_till(*core, 5000, std::nullopt).has_value();
      case Act::movement: return record_cash_movement(*core, CashMovementInput{-300, "float", {}, {}, {}}).has_value();
      case Act::close: return close_till(*core, CloseTillInput{4700, {}, {}, true}).has_value();
    }
    return false;
  }
  // (tills, open tills, outbox items, cash rows, pointer set)
  std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, bool> state() {
    return {count("SELECT count(*) FROM ledger_tills"), count("SELECT count(*) FROM ledger_tills WHERE status='open'"),
            count("SELECT count(*) FROM outbox"), count("SELECT count(*) FROM ledger_cash"),
            core->store().kv_get(till::device_till_key(kKillTeller)).value().has_value()};
  }

  // Runs `act` in a child on the store file, killed inside its transaction (at the commit) or right
  // after it returned.
  void run_child_and_kill(Act act, bool inside) {
    test::release_core(core);
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&] {
          open_core();
          return core->store().store_lock().conn().raw();
        },
        "outbox", inside, [&] { return run(act); }));
    open_core();
  }
};

TEST_F(TillKillTest, AKilledActIsWholeOrAbsentAndRedoneOnce) {
  open_core();
  using S = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, bool>;
  run_child_and_kill(Act::open, true);
  EXPECT_EQ(state(), (S{0, 0, 0, 0, false}));
  run_child_and_kill(Act::open, false);
  EXPECT_EQ(state(), (S{1, 1, 1, 0, true}));
  EXPECT_TRUE(open_till(*core, 5000, std::nullopt).value().already_open);  // redone: the same till
  EXPECT_EQ(state(), (S{1, 1, 1, 0, true}));

  run_child_and_kill(Act::movement, true);
  EXPECT_EQ(state(), (S{1, 1, 1, 0, true}));
  run_child_and_kill(Act::movement, false);
  EXPECT_EQ(state(), (S{1, 1, 2, 1, true}));

  run_child_and_kill(Act::close, true);
  EXPECT_EQ(state(), (S{1, 1, 2, 1, true}));
  run_child_and_kill(Act::close, false);
  EXPECT_EQ(state(), (S{1, 0, 3, 1, true}));
  EXPECT_EQ(close_till(*core, CloseTillInput{4700, {}, {}, true}).error(),
            VeltoError::validation("till", "no open till"));  // redone: one close
  EXPECT_EQ(state(), (S{1, 0, 3, 1, true}));
}

// With the fault hook at each acquisition (and each interrupt budget), every act is whole or absent.
TEST_F(TillKillTest, AFaultAtAnyAcquisitionLeavesTheActWholeOrAbsent) {
  open_core();
  using S = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, bool>;
  struct Step {
    Act act;
    S before;
    S after;
  };
  for (const Step& step : {Step{Act::open, S{0, 0, 0, 0, false}, S{1, 1, 1, 0, true}},
                           Step{Act::movement, S{1, 1, 1, 0, true}, S{1, 1, 2, 1, true}},
                           Step{Act::close, S{1, 1, 2, 1, true}, S{1, 0, 3, 1, true}}}) {
    bool done = false;
    for (std::uint32_t countdown = 0; !done && countdown < 40; ++countdown) {
      for (std::uint32_t budget = 0; !done; budget = budget == 0 ? 1 : budget * 2) {
        SCOPED_TRACE("act " + std::to_string(static_cast<int>(step.act)) + " countdown " + std::to_string(countdown) +
                     " budget " + std::to_string(budget));
        core->store().arm_fault(store::StoreFaultMode::interrupt, countdown, budget);
        const bool ok = run(step.act);
        const bool fired = core->store().fault_hook().fired;
        core->store().store_lock().conn().set_progress_handler(0, {});
        core->store().arm_fault(store::StoreFaultMode::none, 0);
        const S now = state();
        if (now == step.after) {
          done = true;
        } else {
          EXPECT_EQ(now, step.before) << ok;
        }
        if (!fired) break;  // past the act's last acquisition
      }
    }
    EXPECT_TRUE(done);
  }
}

}  // namespace
}  // namespace velto::till_ops
