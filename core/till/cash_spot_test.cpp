/*
 * Drives looks, prints and approvals through a core whose database file sits in a temporary
 * directory, under a manual clock. The fixture stores two people's PINs and signs in a cashier
 * without the capability; tests change the session with blind and seeing. Several tests then count
 * rows in ledger_spot_views, outbox and kv, since a look, its queued command and its spent
 * approval must appear together or not at all. The failure tests reopen the same file after an
 * injected fault or a killed process and check what was kept.
 */
#include "core/till/cash_spot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/till_ops/till_stats.h"
#include "testing/kill_child.h"
#include "testing/temp_dir.h"

namespace velto::till {
namespace {

using test::kApprovalBranch;
using test::kCashierId;
using test::kManagerId;
using test::kSupervisorId;

constexpr std::string_view kTillId = "77777777-7777-4777-8777-777777777777";

session::AuthzGrants grants(std::vector<std::string> caps) {
  session::AuthzGrants g;
  g.capabilities = std::move(caps);
  return g;
}

// Member order matters: the core is built from the directory, clock and sleeper, so it is declared
// after them and destroyed before them. Tests that replace the core open the same "t.db", which
// lets them read what the earlier core committed.
class CashSpotTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.db_path = dir.file("t.db")}).value();
  TillView till{.id = std::string(kTillId), .branch_id = std::string(kApprovalBranch), .status = "open", .is_open = true};

  // Only the manager's stored entry lists the cash spot capability, so approve() enters the
  // manager's PIN. The approvals therefore name kManagerId while the cashier stays signed in.
  void SetUp() override {
    test::store_approval_staff(core->store(), kApprovalBranch,
                               {{std::string(kCashierId), "Sam", "1111", R"("capabilities":["orders.create"])"},
                                {std::string(kManagerId), "Mona", "4321", R"("capabilities":["till.cash_spot_check"])"}});
    blind();
  }
  ~CashSpotTest() override { test::release_core(core); }

  void blind() { test::sign_in(*core, test::cashier_session(grants({"orders.create"}))); }
  // Signs in a holder of the capability, by default the supervisor and so not the person blind()
  // signs in. The print test rests on that difference.
  void seeing(std::string_view user = kSupervisorId) {
    test::sign_in(*core, test::cashier_session(grants({"till.cash_spot_check"}), user));
  }
  // Made anew for each call: it copies the current time and refers to the core's store and
  // session, so an SpotEnv kept across a replaced core or a clock step would be out of date.
  SpotEnv env() {
    return SpotEnv{core->store(), core->session(), core->current_locale(), core->lan_device_id(),
                   core->now_with_clock_skew(), 0};
  }
  api::ApprovalView approve() {
    return approve_cash_spot(core->session(), core->store(), "en", "4321").value();
  }
  std::vector<store::OutboxEntry> items() { return store::outbox_list_open(core->store()).value(); }
};

TEST_F(CashSpotTest, WithoutTheRightOrAnApprovalTheLookIsRefusedInBothLanguages) {
  auto r = record_cash_spot_look(env(), till, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), VeltoError::forbidden("till", "Ask someone who can see the drawer figures to enter their PIN."));
  EXPECT_EQ(spot_needs_pin_refusal("ar").action, "اطلب من حد يقدر يشوف أرقام الخزنة يدخّل رقمه السري.");
  EXPECT_TRUE(items().empty());
  // The same missing capability gives two answers: "needs_approval" while the cashier is signed
  // in, and "deny" after signing out, when there is no snapshot.
  EXPECT_EQ(cash_spot_access(core->session(), "en").decision, "needs_approval");
  test::sign_out(*core);
  EXPECT_EQ(cash_spot_access(core->session(), "en").decision, "deny");

  // The report of an open till is refused; a closed one is shown.
  blind();
  EXPECT_EQ(blind_report_refusal(core->session(), "en", true).error(),
            VeltoError::forbidden("till", "The drawer figures stay hidden until the till is closed."));
  EXPECT_TRUE(blind_report_refusal(core->session(), "en", false));
  seeing();
  EXPECT_TRUE(blind_report_refusal(core->session(), "en", true));

  // The guarded statistics skip exactly "voided".
  std::vector<ledger_ops::OrderSummaryView> orders(3);
  orders[0].total_amount = 500;
  orders[0].status = "paid";
  orders[1].total_amount = 700;
  orders[1].status = "Voided";
  orders[2].total_amount = 900;
  orders[2].status = "voided";
  // 500 + 700 = 1200 over 2 orders: "Voided" with a capital still counts, while the 900 of the
  // exact "voided" is left out.
  EXPECT_EQ(till_ops::till_stats_checked(core->session(), "en", orders).value(), (till_ops::TillStatsView{1200, 2}));
  blind();
  EXPECT_EQ(till_ops::till_stats_checked(core->session(), "en", orders).error(), spot_blind_refusal("en"));
}

TEST_F(CashSpotTest, OneApprovalOpensOneLook) {
  const api::ApprovalView a = approve();
  // Compared as text, so the key order and the explicit nulls are checked along with the values.
  EXPECT_EQ(core->store().kv_get("cash_spot:approval:" + a.id).value(),
            R"({"id":")" + a.id + R"(","capability":"till.cash_spot_check","approver_id":")" + std::string(kManagerId) +
                R"(","approver_name":"Mona","amount_minor":null,"value_minor":null,"percent_bps":null})");

  // Another approver's id: refused, the entry stays.
  api::ApprovalView forged = a;
  // The id is right, so the DELETE does find and remove the entry before the approver is compared.
  // That the entry is still there afterwards shows the refusal rolled the transaction back.
  forged.approver_id = std::string(kCashierId);
  EXPECT_FALSE(record_cash_spot_look(env(), till, forged));
  EXPECT_TRUE(core->store().kv_get("cash_spot:approval:" + a.id).value());

  auto look = record_cash_spot_look(env(), till, a);
  ASSERT_TRUE(look) << look.error().display();
  ASSERT_EQ(look->views.size(), 1u);
  EXPECT_EQ(look->views[0].approved_by_name, "Mona");
  // Pending because the look's outbox item has not been acknowledged.
  EXPECT_TRUE(look->views[0].pending);
  EXPECT_FALSE(core->store().kv_get("cash_spot:approval:" + a.id).value());
  auto again = record_cash_spot_look(env(), till, a);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), spot_needs_pin_refusal("en"));
  // An approval spent on the close figures opens no look either.
  const api::ApprovalView b = approve();
  EXPECT_TRUE(consume_cash_spot_approval(core->session(), core->store(), "en", b));
  EXPECT_FALSE(record_cash_spot_look(env(), till, b));
  // Four looks were tried, with the forged, the good, the spent and the consumed approval, and one
  // was queued.
  EXPECT_EQ(items().size(), 1u);
}

TEST_F(CashSpotTest, TwoCallersWithOneApprovalGetOneLook) {
  const api::ApprovalView a = approve();
  std::atomic<int> looks{0};
  {
    // The inner scope ends by joining the threads, as std::jthread does on destruction, so the
    // counts below are read after all four callers have finished.
    std::vector<std::jthread> callers;
    for (int i = 0; i < 4; ++i) {
      callers.emplace_back([&] {
        // The callers share one approval but each builds its own env. Whoever's transaction
        // deletes the kv entry first gets the look; the others find it gone.
        if (record_cash_spot_look(env(), till, a)) ++looks;
      });
    }
  }
  EXPECT_EQ(looks.load(), 1);
  EXPECT_EQ(items().size(), 1u);
}

TEST_F(CashSpotTest, AStoreFailureAtAnyPointLeavesTheLookWholeOrAbsentWithItsApproval) {
  // The fault fires after `budget` steps of the look's transaction; each time the store is opened
  // afresh: a look with its item and spent approval, or none and the approval still usable.
  for (std::uint32_t budget = 0;; ++budget) {
    SCOPED_TRACE(budget);
    // A new approval for each round. Those of failed rounds stay in kv, which is why the count
    // below asks for this round's key alone.
    const api::ApprovalView a = approve();
    core->store().arm_fault(store::StoreFaultMode::interrupt, 0, budget);
    const bool looked = record_cash_spot_look(env(), till, a).has_value();
    test::release_core(core);
    core = test::make_test_core(clock, sleeper, {.db_path = dir.file("t.db")}).value();
    blind();
    // Held to the end of the round and released before the next approve() writes to the store.
    auto locked = core->store().store_lock();
    const auto rows = locked.conn().query_one<std::int64_t>("SELECT count(*) FROM ledger_spot_views").value();
    const auto queued = locked.conn().query_one<std::int64_t>("SELECT count(*) FROM outbox").value();
    const auto kept = locked.conn().query_one<std::int64_t>("SELECT count(*) FROM kv WHERE k=?1",
                                                            "cash_spot:approval:" + a.id).value();
    // Failed rounds leave no row and the loop stops at the first success, so the count is 0 or 1.
    // The approval must be there exactly when the look is not: rows 0 gives kept 1, rows 1 gives
    // kept 0.
    EXPECT_EQ(rows, looked ? 1 : 0);
    EXPECT_EQ(queued, rows);
    EXPECT_EQ(kept, 1 - rows);
    if (looked || budget > 400) break;
  }
}

// The same for a print of the look: its item queued and the call answered, or neither.
TEST_F(CashSpotTest, AStoreFailureAtAnyPointLeavesThePrintWholeOrAbsent) {
  // The look is recorded before any fault is armed, so the rounds below put only the print under
  // test.
  const api::ApprovalView a = approve();
  const auto look = record_cash_spot_look(env(), till, a);
  ASSERT_TRUE(look);
  for (std::uint32_t budget = 0;; ++budget) {
    SCOPED_TRACE(budget);
    core->store().arm_fault(store::StoreFaultMode::interrupt, 0, budget);
    const bool printed = record_cash_spot_print(env(), look->view_id).has_value();
    test::release_core(core);
    core = test::make_test_core(clock, sleeper, {.db_path = dir.file("t.db")}).value();
    blind();
    auto locked = core->store().store_lock();
    // The look's own item has the bare view id, which the pattern does not match, so this counts
    // prints alone.
    const auto prints =
        locked.conn().query_one<std::int64_t>("SELECT count(*) FROM outbox WHERE id LIKE '%:print%'").value();
    // Answer and file must agree. A fault in the read-back, after the item was inserted, has to
    // remove the item again.
    EXPECT_EQ(prints, printed ? 1 : 0);
    if (printed || budget > 400) break;
  }
}

TEST_F(CashSpotTest, AHoldersLookIsQueuedBehindTheOpenAndPendingUntilAcknowledged) {
  // Queued under the till's id, so that the look finds an open item to wait behind.
  store::NewOutboxEntry open{.id = std::string(kTillId), .op_type = "open_till", .idempotency_key = "o",
                             .payload = "{}", .event_at = "2026-12-18T08:00:00Z"};
  const std::int64_t open_seq = store::outbox_enqueue(core->store(), open).value();
  seeing();
  const api::ApprovalView a = approve();  // a holder ignores a given approval and leaves it
  auto look = record_cash_spot_look(env(), till, a);
  ASSERT_TRUE(look) << look.error().display();
  EXPECT_TRUE(core->store().kv_get("cash_spot:approval:" + a.id).value());
  // This second look, made without an approval, is the one examined below; it is why the payload
  // ends in a null approval.
  look = record_cash_spot_look(env(), till, std::nullopt);
  ASSERT_TRUE(look);

  const store::OutboxEntry item = items().back();
  const std::string device = core->lan_device_id();
  // The manual clock has not been moved since the look, so working out the time again gives the
  // same text.
  const std::string at = core->now_with_clock_skew().to_rfc3339(UtcStyle::plus_zero);
  ASSERT_TRUE(at.ends_with("+00:00"));
  EXPECT_EQ(item.payload, R"({"till_id":")" + std::string(kTillId) + R"(","device_id":")" + device +
                              R"(","request":{"device_id":")" + device + R"(","id":")" + look->view_id +
                              R"(","printed":false,"viewed_at":")" + at + R"("},"approval":null})");
  EXPECT_EQ(item.id, look->view_id);
  EXPECT_EQ(item.idempotency_key, look->view_id);
  EXPECT_EQ(item.op_type, "spot_report_view");
  EXPECT_EQ(item.depends_on_seq, open_seq);
  EXPECT_EQ(item.entity_id, look->view_id);
  EXPECT_EQ(item.user_id, std::string(kSupervisorId));

  // The keys come out sorted, not in the order record_cash_spot_look sets them. With no approval
  // given, the four approval fields are null.
  std::string raw = core->store().store_lock().conn().query_one<std::string>(
      "SELECT raw FROM ledger_spot_views WHERE id=?1", look->view_id).value();
  EXPECT_EQ(raw, R"({"approval_id":null,"approval_wire":null,"approved_by":null,"approved_by_name":null,)"
                 R"("branch_id":")" + std::string(kApprovalBranch) + R"(","device_id":")" + device + R"(","id":")" +
                     look->view_id + R"(","printed":false,"till_id":")" + std::string(kTillId) +
                     R"(","viewed_at":")" + at + R"(","viewed_by":")" + std::string(kSupervisorId) +
                     R"(","viewed_by_name":"Sam"})");

  {
    // The block gives the lock back before list_spot_views_locked takes it again.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(store::outbox_mark_acked(locked, item.seq, std::nullopt));
  }
  auto views = list_spot_views_locked(core->store(), kTillId).value();
  ASSERT_EQ(views.size(), 2u);
  // Only the second look's item was acknowledged, so that look is no longer pending while the
  // first still is.
  for (const SpotViewLineView& v : views) EXPECT_EQ(v.pending, v.id != look->view_id) << v.id;
}

TEST_F(CashSpotTest, PrintRulesAndEveryPrintReachesTheService) {
  // The blind viewer prints their own approved look; a manager may not print it.
  const api::ApprovalView a = approve();
  auto look = record_cash_spot_look(env(), till, a);
  ASSERT_TRUE(look);
  seeing();
  EXPECT_EQ(record_cash_spot_print(env(), look->view_id).error(), spot_needs_pin_refusal("en"));
  blind();
  // The row is looked up before the viewer is checked, so an unknown id gives a validation error
  // and not the PIN refusal.
  EXPECT_EQ(record_cash_spot_print(env(), "nope").error(), VeltoError::validation("view_id", "no such spot view"));
  auto line = record_cash_spot_print(env(), look->view_id);
  ASSERT_TRUE(line) << line.error().display();
  EXPECT_TRUE(line->printed);

  // Queries the table itself so that prints of any status are counted, including the one marked
  // acked further down. Ordering by seq makes prints[0] the oldest.
  const auto print_items = [&] {
    std::vector<store::OutboxEntry> out;
    auto locked = core->store().store_lock();
    const auto rows = locked.conn()
                          .query_all<std::string, std::string, std::string>(
                              "SELECT id, status, payload FROM outbox WHERE id LIKE '%:print%' ORDER BY seq")
                          .value();
    for (const auto& [id, status, payload] : rows) {
      out.push_back(store::OutboxEntry{.id = id, .payload = payload, .status = status});
    }
    return out;
  };
  auto prints = print_items();
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].id, look->view_id + ":print");
  auto cmd = json::parse(prints[0].payload).value();
  // The print was given no approval; this one comes from the approval_wire kept in the look's row.
  EXPECT_EQ(*cmd.find("approval")->find("id")->as_string(), a.id);
  EXPECT_EQ(json::to_string(*cmd.find("request")->find("printed")), "true");

  // Printed again while the first print waits: the same item takes it.
  clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(record_cash_spot_print(env(), look->view_id));
  prints = print_items();
  ASSERT_EQ(prints.size(), 1u);
  const std::string later = core->now_with_clock_skew().to_rfc3339(UtcStyle::plus_zero);
  EXPECT_EQ(*json::parse(prints[0].payload).value().find("request")->find("printed_at")->as_string(), later);

  // Once the print went out, the next print is an item of its own.
  {
    auto locked = core->store().store_lock();
    // Marks the first print as sent. The pattern ends at ":print", so it would not match an id
    // with a UUID after it.
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status='acked' WHERE id LIKE '%:print'"));
  }
  ASSERT_TRUE(record_cash_spot_print(env(), look->view_id));
  prints = print_items();
  ASSERT_EQ(prints.size(), 2u);
  EXPECT_TRUE(prints[1].id.starts_with(look->view_id + ":print:"));
  // ":print:" has 7 characters and a UUID's text 36, so a view id of 36 gives 79.
  EXPECT_EQ(prints[1].id.size(), look->view_id.size() + 7 + 36);
  EXPECT_EQ(prints[1].status, "pending");
}

TEST_F(CashSpotTest, TheListReadsEachRowLeniently) {
  // Inserts straight into the table, so the raw text can be something record_cash_spot_look would
  // not write. The time is passed for the column and, separately, inside the raw JSON.
  const auto put = [&](std::string id, std::string at, std::string raw) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_spot_views(id, till_id, viewed_at, raw, origin, local_updated_at) VALUES (?1, ?2, ?3, ?4,"
        " 'server', 0)",
        id, kTillId, at, raw));
  };
  put("b", "2026-12-18T10:00:00Z", R"({"id":"b","viewed_at":"2026-12-18T10:00:00Z","approved_by_name":"","printed":"true"})");
  put("a", "2026-12-18T12:00:00+02:00",
      R"({"id":"a","viewed_at":"2026-12-18T12:00:00+02:00","approved_by_name":"Mona","printed":true,"viewed_by_name":"Sam"})");
  put("c", "soon", R"({"id":"c","viewed_at":"soon"})");
  put("d", "", "not json");
  const auto views = list_spot_views_locked(core->store(), kTillId).value();
  ASSERT_EQ(views.size(), 4u);
  // Unreadable times first (by id: the row that is no JSON has an empty one), then by instant and id.
  EXPECT_EQ(views[0], (SpotViewLineView{"", "", std::nullopt, "", false, false}));
  EXPECT_EQ(views[1].id, "c");
  EXPECT_EQ(views[2], (SpotViewLineView{"a", "Sam", "Mona", "2026-12-18T12:00:00+02:00", true, false}));
  // 12:00 at +02:00 and 10:00 Z are the same instant, so the id decides and "a" precedes "b".
  // Sorting the times as text would put "b" first.
  EXPECT_EQ(views[3].id, "b");
  EXPECT_EQ(views[3].approved_by_name, std::nullopt);  // an empty name is none
  EXPECT_FALSE(views[3].printed);                      // the text "true" is not true
}

TEST_F(CashSpotTest, KilledInsideOrRightAfterALookLeavesItWholeOrAbsent) {
  const api::ApprovalView a = approve();
  const api::ApprovalView b = approve();
  // Both approvals are already in the file, and this process lets go of the database before a
  // child opens it.
  test::release_core(core);
  const auto open = [&] {
    core = test::make_test_core(clock, sleeper, {.db_path = dir.file("t.db")}).value();
    blind();
  };
  const auto count = [&](const std::string& sql) {
    return core->store().store_lock().conn().query_one<std::int64_t>(sql).value();
  };
  // Runs one look in a child process that opens a core of its own and is then killed: inside the
  // look's transaction when `inside` is true, right after the look otherwise.
  const auto kill = [&](bool inside, const api::ApprovalView& approval) {
    ASSERT_TRUE(test::run_child_and_kill(
        [&] {
          open();
          return core->store().store_lock().conn().raw();
        },
        "ledger_spot_views", inside, [&] { return record_cash_spot_look(env(), till, approval).has_value(); }));
    core.reset();
  };

  kill(true, a);
  open();
  // The transaction had not committed, so reopening the file shows none of it, and the DELETE of
  // the approval is undone as well.
  EXPECT_EQ(count("SELECT count(*) FROM ledger_spot_views"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM kv WHERE k='cash_spot:approval:" + a.id + "'"), 1);
  core.reset();

  // Takes the second approval, as the first is still unspent. The killed look left nothing behind,
  // so counts of exactly 1 belong to this look.
  kill(false, b);
  open();
  EXPECT_EQ(count("SELECT count(*) FROM ledger_spot_views"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM kv WHERE k='cash_spot:approval:" + b.id + "'"), 0);
}

}  // namespace
}  // namespace velto::till
