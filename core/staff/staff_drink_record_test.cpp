/*
 * Checks staff drink recording against a real SQLite store: the exact text that is queued, kept
 * and sent, the refusals, the use of approvals, and that a drink is stored whole or not at all.
 * The tests share the fixture's store, its grants and pool settings, and the list of LAN notices
 * in `sent`. Most of them call record_staff_drink and then read the tables directly. The last two
 * interrupt or kill the work and reopen the store before they look at what is left.
 */
#include "core/staff/staff_drink_record.h"

#include <gtest/gtest.h>

#include <limits>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include "core/cart/cart_lines.h"
#include "core/staff/staff_test_fixture.h"
#include "testing/kill_child.h"

namespace velto::staff {
namespace {

// The three counts cover everything one recording can write: the ledger row, the outbox item and
// the spent approval. Comparing them as a tuple shows a partial write at once, for example (1, 0,
// 0).
class StaffDrinkRecordTest : public test::StaffFixture {
 protected:
  // The default drink passes the pool's judgement: an eligible item, one unit and a note that is
  // not blank. A case changes only what it is about.
  StaffDrinkInput input(std::uint32_t quantity = 1, std::string note = "Ali") {
    return StaffDrinkInput{.menu_item_id = "latte", .quantity = quantity, .note = std::move(note)};
  }
  std::int64_t drinks() { return count("SELECT COUNT(*) FROM ledger_staff_drinks"); }
  std::int64_t items() { return count("SELECT COUNT(*) FROM outbox"); }
  std::int64_t spent() { return count("SELECT COUNT(*) FROM kv WHERE k LIKE 'approval_used:%'"); }
};

TEST_F(StaffDrinkRecordTest, ARecordedDrinkByteForByte) {
  const auto view = record_staff_drink(staff(), input(2, "  Ali \t"), std::nullopt).value();
  const std::string id = view.id;
  EXPECT_EQ(view.item_name, "Latte");
  EXPECT_EQ(view.quantity, 2);
  EXPECT_FALSE(view.overspent);
  // Two units of an allowance of 3 are used, which leaves 1.
  EXPECT_EQ(std::tuple(view.day.used, view.day.remaining), std::tuple(2, 1));
  EXPECT_EQ(view.message, "Marked as a staff drink");

  // The request is cut into three pieces because the row has two more keys that sort into the
  // gaps: "business_date" falls between "branch_id" and "device_id", and "overspent_on_replay"
  // between "overspent" and "quantity".
  const std::string head = R"({"allowance_at_record":3,"branch_id":"B1",)";
  const std::string middle = R"("device_id":"11111111-2222-4333-8444-555555555555","id":")" + id +
                             R"(","item_name":"Latte","menu_item_id":"latte","note":"Ali","order_id":null,"overspent":false,)";
  const std::string tail =
      R"("quantity":2,"recorded_at":"2026-12-18T10:00:00+00:00","size_label":null,"till_id":null,"used_before":0})";
  const std::string request = head + middle + tail;
  EXPECT_EQ(text("SELECT payload FROM outbox"), R"({"request":)" + request + R"(,"approval":null})");
  EXPECT_EQ(text("SELECT raw FROM ledger_staff_drinks"),
            head + R"("business_date":"2026-12-18",)" + middle + R"("overspent_on_replay":false,)" + tail);
  EXPECT_EQ(text("SELECT id || '|' || idempotency_key || '|' || op_type || '|' || event_at || '|' || entity_type || '|' || "
                 "entity_id || '|' || user_id || '|' || device_id || '|' || ifnull(till_id,'-') FROM outbox"),
            "staff_drink:" + id + "|staff_drink:" + id + "|record_staff_drink|2026-12-18T10:00:00+00:00|record_staff_drink|" +
                id + "|" + std::string(test::kTeller) + "|11111111-2222-4333-8444-555555555555|-");
  // The two columns are joined into one text, so "local2" stands for origin "local" and quantity
  // 2.
  EXPECT_EQ(text("SELECT origin || quantity FROM ledger_staff_drinks"), "local2");

  // The peers hear of it.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].topic + " " + sent[0].event, "orders staff_drink.recorded");
  // The notice has to carry the stored row itself, character for character, so that a peer holds
  // the same copy as this terminal.
  EXPECT_EQ(json::to_string(sent[0].data), text("SELECT raw FROM ledger_staff_drinks"));
  EXPECT_EQ(json::to_string(sent[0].op),
            R"({"op":"record_staff_drink","request":)" + request + R"(,"teller_id":")" + std::string(test::kTeller) + "\"}");
}

// The cases cover "+00:00", "Z", a local offset and a time that does not parse. The shift moves
// the instant and leaves the way the offset is written alone: 12:00:00+02:00 moved by 1000 ms is
// 12:00:01+02:00, not a UTC time.
TEST_F(StaffDrinkRecordTest, TheServerBodyShiftsTheTimeAtItsOwnOffset) {
  const std::string approval = R"({"approver_id":"m","capability":"orders.staff_drink.record","id":"a"})";
  struct Case {
    std::string recorded_at, approval;
    std::int64_t shift;
    std::string want;
  } cases[] = {
      {"2026-12-18T10:00:00.000+00:00", "null", -1500,
       R"({"op":"record_staff_drink","request":{"recorded_at":"2026-12-18T09:59:58.500+00:00"},"teller_id":"U1"})"},
      {"2026-12-18T10:00:00Z", "null", -1500,
       R"({"op":"record_staff_drink","request":{"recorded_at":"2026-12-18T09:59:58.500Z"},"teller_id":"U1"})"},
      {"2026-12-18T12:00:00+02:00", approval, 1000,
       R"({"approval":)" + approval +
           R"(,"op":"record_staff_drink","request":{"recorded_at":"2026-12-18T12:00:01+02:00"},"teller_id":"U1"})"},
      {"yesterday", "null", -1500,
       R"({"op":"record_staff_drink","request":{"recorded_at":"yesterday"},"teller_id":"U1"})"},
  };
  for (const Case& c : cases) {
    const std::string payload = R"({"request":{"recorded_at":")" + c.recorded_at + R"("},"approval":)" + c.approval + "}";
    EXPECT_EQ(json::to_string(build_staff_drink_request(payload, "U1", c.shift).value()), c.want) << c.recorded_at;
  }
  // A skew change that saturated is no overflow: the time stops at the last instant there is.
  const auto far = build_staff_drink_request(R"({"request":{"recorded_at":"2026-12-18T10:00:00+00:00"}})", "U1",
                                             std::numeric_limits<std::int64_t>::max());
  // The largest shift overflows as soon as it is multiplied into nanoseconds, so the expected text
  // is the last nanosecond of the 64-bit range and not a sum with the recorded time.
  EXPECT_EQ(*far.value().find("request")->find("recorded_at")->as_string(),
            DateTime::from_unix_nanos(std::numeric_limits<std::int64_t>::max()).to_rfc3339(UtcStyle::plus_zero));
  EXPECT_EQ(build_staff_drink_request(R"({"approval":null})", "U1", 0).error(), "no request");
  // The message for broken JSON belongs to the reader, so only the failure is checked and not its
  // text.
  EXPECT_FALSE(build_staff_drink_request("{", "U1", 0));
}

// In each case `held` lists the capabilities granted outright and `ask` those that need an
// approval; a capability in neither list is denied. An empty `pool` stands for the usual settings,
// and `error` is the start of the expected message.
TEST_F(StaffDrinkRecordTest, TheGateAndThePoolRefuseBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> held, ask;
    std::string pool;
    std::optional<std::string> approval_of;
    StaffDrinkInput in;
    std::string error;
  } cases[] = {
      {"needs approval, none", {}, {"orders.staff_drink.record"}, "", std::nullopt, input(),
       "forbidden: approval/"},
      {"needs approval, another act's", {}, {"orders.staff_drink.record"}, "", "orders.void", input(),
       "forbidden: approval/"},
      {"denied", {}, {}, "", std::nullopt, input(), "forbidden: staff_drink/"},
      {"pool off", {"orders.staff_drink.record"}, {}, R"({"enabled":false})", std::nullopt, input(),
       "invalid: item: The staff pool is switched off for this branch"},
      {"blank note", {"orders.staff_drink.record"}, {}, "", std::nullopt, input(1, " \t"),
       "invalid: note: Write who the drink is for before recording it"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grants(c.held, c.ask);
    // Set again for each case, since the store is shared: without it the switched-off pool would
    // still apply to the blank note case after it.
    pool(c.pool.empty() ? R"({"enabled":true,"daily_allowance":3,"eligible_item_ids":["latte"]})" : c.pool);
    std::optional<api::ApprovalView> given;
    if (c.approval_of) given = issued(*c.approval_of, "apr-" + std::to_string(++n));
    const auto r = record_staff_drink(staff(), c.in, given);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().display().starts_with(c.error)) << r.error().display();
    // The store is not emptied between cases, so zeros here also show that no earlier case left
    // anything behind.
    EXPECT_EQ(std::tuple(drinks(), items(), spent()), std::tuple(0, 0, 0));
  }
  EXPECT_TRUE(sent.empty());
}

// The same approval is given three times: passed over under an outright grant, then spent, then
// refused because it is spent already. The second step works only because the first one left the
// approval unused.
TEST_F(StaffDrinkRecordTest, AnApprovalIsKeptOnlyWhenNeededAndSpentOnce) {
  // Allowed outright: a given approval is neither queued nor spent.
  const auto given = issued("orders.staff_drink.record");
  ASSERT_TRUE(record_staff_drink(staff(), input(), given));
  EXPECT_EQ(text("SELECT json_extract(payload,'$.approval') IS NULL FROM outbox"), "1");
  EXPECT_EQ(spent(), 0);
  // Needed: it travels in the payload and is spent on the drink; a second drink cannot use it.
  grants({}, {"orders.staff_drink.record"});
  const auto second = record_staff_drink(staff(), input(), given).value();
  EXPECT_EQ(text("SELECT json_extract(payload,'$.approval') FROM outbox WHERE entity_id='" + second.id + "'"),
            R"({"amount_minor":null,"approver_id":")" + std::string(test::kManager) +
                R"(","capability":"orders.staff_drink.record","id":"apr-1","percent_bps":null,"value_minor":null})");
  EXPECT_EQ(text("SELECT v FROM kv WHERE k='approval_used:apr-1'"), "staff_drink:" + second.id);
  const auto third = record_staff_drink(staff(), input(), given);
  EXPECT_TRUE(third.error().display().starts_with("forbidden: approval/")) << third.error().display();
  // The refused third drink added no row to the two before it.
  EXPECT_EQ(drinks(), 2);
}

TEST_F(StaffDrinkRecordTest, DrinksRecordedAtOnceAreCountedOneAfterAnother) {
  std::vector<std::thread> threads;
  // Each slot starts as an error, so a slot that was not filled would fail at value() below. The
  // vector is not resized while the threads run and each thread writes its own slot, so they need
  // no lock here.
  std::vector<Result<StaffDrinkRecordedView>> results(4, fail(VeltoError::internal("not run")));
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] { results[i] = record_staff_drink(staff(), input(), std::nullopt); });
  }
  for (auto& t : threads) t.join();
  int over = 0;
  for (const auto& r : results) over += r.value().overspent ? 1 : 0;
  EXPECT_EQ(over, 1);
  // The four different counts show that no two drinks read the same total before writing.
  EXPECT_EQ(text("SELECT group_concat(u, ',') FROM (SELECT json_extract(raw,'$.used_before') AS u FROM "
                 "ledger_staff_drinks ORDER BY u)"),
            "0,1,2,3");
  EXPECT_EQ(text("SELECT json_extract(raw,'$.overspent') FROM ledger_staff_drinks WHERE "
                 "json_extract(raw,'$.used_before')=3"),
            "1");
}

TEST_F(StaffDrinkRecordTest, AStoreFailureWritesNothing) {
  {
    // The inner braces give the store lock back before record_staff_drink needs it.
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("DROP TABLE ledger_staff_drinks"));
  }
  const auto r = record_staff_drink(staff(), input(), std::nullopt);
  EXPECT_TRUE(r.error().display().starts_with("internal: db: ")) << r.error().display();
  EXPECT_EQ(items(), 0);
  EXPECT_TRUE(sent.empty());
}

// A fault at any acquisition or step of the store leaves the row, the item and the spent approval
// all there or none.
TEST_F(StaffDrinkRecordTest, AFaultAnywhereLeavesTheWholeDrinkOrNone) {
  grants({}, {"orders.staff_drink.record"});
  bool done = false;
  int n = 0;
  // The budget doubles (0, 1, 2, 4 and so on) until an attempt ends without the fault firing; then
  // the countdown moves on. The first success ends both loops, because a second stored drink would
  // make the counts 2 and break the comparison with (1, 1, 1).
  for (std::uint32_t countdown = 0; !done && countdown < 40; ++countdown) {
    for (std::uint32_t budget = 0; !done; budget = budget == 0 ? 1 : budget * 2) {
      SCOPED_TRACE("countdown " + std::to_string(countdown) + " budget " + std::to_string(budget));
      const auto given = issued("orders.staff_drink.record", "apr-" + std::to_string(++n));
      store->arm_fault(store::StoreFaultMode::interrupt, countdown, budget);
      const auto r = record_staff_drink(staff(), input(), given);
      // The flag belongs to the armed store, so it is read before reopen() puts another in its
      // place. The counts are read afterwards and so show what was really committed.
      const bool fired = store->fault_hook().fired;
      reopen();
      const auto state = std::tuple(drinks(), items(), spent());
      if (r) {
        EXPECT_EQ(state, std::tuple(1, 1, 1));
        done = true;
      } else {
        EXPECT_EQ(state, std::tuple(0, 0, 0));
      }
      if (!fired) break;
    }
  }
  // Without this the test would also pass if all 40 countdowns ended in failure and the complete
  // write was not seen even once.
  EXPECT_TRUE(done);
}

// A process killed inside the transaction leaves nothing; one killed right after it leaves all.
TEST_F(StaffDrinkRecordTest, AProcessKilledMidRecordLeavesTheWholeDrinkOrNone) {
  grants({}, {"orders.staff_drink.record"});
  const auto given = issued("orders.staff_drink.record");
  auto run_child_and_kill = [&](bool inside) {
    store.reset();  // the child holds the store
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&] {
          // The child opens its own store and hands over the raw SQLite connection that the helper
          // works with.
          reopen();
          return store->store_lock().conn().raw();
        },
        "", inside, [&] { return static_cast<bool>(record_staff_drink(staff(), input(), given)); }));
    reopen();
  };
  run_child_and_kill(true);
  EXPECT_EQ(std::tuple(drinks(), items(), spent()), std::tuple(0, 0, 0));
  // The same approval serves again, which is itself part of the check: had the killed run left it
  // spent, this recording would be refused.
  run_child_and_kill(false);
  EXPECT_EQ(std::tuple(drinks(), items(), spent()), std::tuple(1, 1, 1));
}

}  // namespace
}  // namespace velto::staff
