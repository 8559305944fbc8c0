/*
 * Exercises the queue views against the core fixture's store, status board and event log. The
 * outbox tests seed rows through one helper and mostly compare whole view records, so an
 * unexpected value in one field is enough to fail them.
 */
#include "core/sync/queue_views.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/obs/event_log.h"
#include "core/store/outbox.h"
#include "core/store/outbox_status_test_fixture.h"
#include "core/store/store.h"
#include "core/sync/sync_status.h"
#include "testing/manual_clock.h"

namespace velto::sync {
namespace {

using testing::ManualClock;
using testing::ManualSleeper;

class QueueViewsTest : public velto::test::CoreFixture {
 protected:

  // Inserts one row, then forces its status, error and attempts directly, so a test can start from
  // a state such as dead without running a sync. Attempts is 3 when an error is given and 0
  // otherwise. A failed assertion here ends only this helper, not the test that called it.
  void add(const std::string& id, const std::string& op_type, const std::string& status, const std::string& till,
           std::optional<std::string> error = std::nullopt) {
    store::NewOutboxEntry e{id, op_type, id, "{}", "2024-07-15T08:00:00+00:00", {}, {}, {}, till, {}, {}, {}};
    auto locked = core->store().store_lock();
    const std::int64_t seq = store::outbox_insert(locked, e).value();
    ASSERT_TRUE(store::put_outbox_status(locked.conn(), seq, status));
    ASSERT_TRUE(
        locked.conn().execute("UPDATE outbox SET last_error=?2, attempts=?3 WHERE seq=?1", seq, error, error ? 3 : 0));
  }
};

// The acked row is absent from the list, and the T2 row shows that a dead opening reaches only its
// own till. Pending is 4 (sale, cash, close, elsewhere), as the dead item is not counted; blocked
// is 3 (sale, cash, close), and close makes the last flag true.
TEST_F(QueueViewsTest, ADeadOpeningHoldsBackItsTillsLaterItems) {
  add("open", "open_till", "dead", "T1", "422 till exists");
  add("sale", "create_order", "pending", "T1");
  add("cash", "cash_movement", "inflight", "T1");
  add("close", "close_till", "pending", "T1");
  add("done", "create_order", "acked", "T1");
  add("elsewhere", "create_order", "pending", "T2");

  EXPECT_EQ(list_outbox(core->store()).value(),
            (std::vector<OutboxItemView>{
                {"open", "open_till", "dead", 3, "422 till exists", "2024-07-15T08:00:00+00:00", false},
                {"sale", "create_order", "pending", 0, std::nullopt, "2024-07-15T08:00:00+00:00", true},
                {"cash", "cash_movement", "inflight", 0, std::nullopt, "2024-07-15T08:00:00+00:00", true},
                {"close", "close_till", "pending", 0, std::nullopt, "2024-07-15T08:00:00+00:00", true},
                {"elsewhere", "create_order", "pending", 0, std::nullopt, "2024-07-15T08:00:00+00:00", false},
            }));

  // Before any till opening: the record as construction made it, with the live counts.
  EXPECT_EQ(sync_on_till_open_status(core->sync_status(), core->store()), (TillOpenSyncView{"", {}, {}, {}, {}, 0, 4, 3, true}));

  core->sync_status().set_till_open_sync(TillOpenSyncRecord{"stale", "T1", "2024-07-15T09:00:00+00:00",
                                                           "2024-07-15T09:00:05+00:00", "offline", 0});
  // Only the record's fields change; the counts stay 4 and 3 because they come from the outbox.
  EXPECT_EQ(sync_on_till_open_status(core->sync_status(), core->store()),
            (TillOpenSyncView{"stale", "T1", "2024-07-15T09:00:00+00:00", "2024-07-15T09:00:05+00:00", "offline", 0,
                              4, 3, true}));
}

// Pending is 1 for the sale; the dead close adds to neither count and leaves the close flag false.
TEST_F(QueueViewsTest, ADeadCloseOnItsOwnIsNotHeldBack) {
  add("close", "close_till", "dead", "T1");
  add("sale", "create_order", "pending", "T1");  // a dead close holds nothing back
  EXPECT_EQ(sync_on_till_open_status(core->sync_status(), core->store()), (TillOpenSyncView{"", {}, {}, {}, {}, 0, 1, 0, false}));
}

TEST_F(QueueViewsTest, StoreFailuresGiveZeroCountsOrTheFailure) {
  add("open", "open_till", "dead", "T1");
  // Enough items that every statement runs long enough for the interrupt to land.
  for (int i = 0; i < 40; ++i) add("sale" + std::to_string(i), "create_order", "pending", "T1");
  // With a state set, the expected view shows that a store failure costs only the counts: the 40
  // pending sales would otherwise give 40, not 0.
  core->sync_status().set_till_open_sync(TillOpenSyncRecord{.state = "running"});
  core->store().arm_fault(store::StoreFaultMode::interrupt, 0);
  EXPECT_EQ(sync_on_till_open_status(core->sync_status(), core->store()), (TillOpenSyncView{"running", {}, {}, {}, {}, 0, 0, 0, false}));
  auto listed = list_outbox(core->store());
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().display().starts_with("internal: db: ")) << listed.error().display();
}

TEST_F(QueueViewsTest, RecentLogsNewestFirstAtMostTwoHundred) {
  EXPECT_TRUE(recent_logs(core->event_log()).empty());
  // Entries 0 to 249 go in and the log keeps the last 200, so 50 to 249 remain; 249 is odd, hence
  // warn.
  for (int i = 0; i < 250; ++i) core->event_log().append(i % 2 ? "warn" : "info", "entry " + std::to_string(i));
  const auto logs = recent_logs(core->event_log());
  ASSERT_EQ(logs.size(), 200u);
  EXPECT_EQ(logs.front(), (DiagLogView{"2024-07-15T09:00:00+00:00", "warn", "entry 249"}));
  EXPECT_EQ(logs.back().message, "entry 50");
  EXPECT_EQ(core->event_log().entries().size(), 200u);  // reading removes nothing
}

TEST(QueueActTest, OnlyTheExactWords) {
  EXPECT_EQ(parse_queue_act("resume").value(), QueueAct::resume);
  EXPECT_EQ(parse_queue_act("discard").value(), QueueAct::discard);
  // Covers a wrong case, a leading space, a trailing space, empty text and an unrelated word.
  for (const char* bad : {"Resume", " resume", "discard ", "", "drop"}) {
    auto r = parse_queue_act(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().display(), "invalid: act: unknown queue act") << bad;
  }
}

}  // namespace
}  // namespace velto::sync
