/*
 * Tests the parity code at two levels. The plain tests call the diff, the summing and the applying
 * directly, on entries that item and the payload helpers build in memory, so they need no store.
 * The ParityCheckTest fixture builds a core with a database in a temporary directory, queues
 * commands through its outbox and reads back the event log and the reporter's counts. The case
 * tables pair queued entries with the sums expected of them.
 */
#include "core/till/parity.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/obs/event_log.h"
#include "core/obs/reporter.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/outbox_status_test_fixture.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::till {
namespace {

constexpr std::string_view kTill = "6f1c1e0a-0000-4000-8000-000000000001";
constexpr std::string_view kOtherTill = "6f1c1e0a-0000-4000-8000-000000000002";

// `fields` is spliced in as raw JSON after a comma, so it has to be one or more complete members
// without braces around them.
std::string sale_payload(std::string_view till, std::string_view fields) {
  return R"({"request":{"branch_id":"11111111-1111-4111-8111-111111111111","items":[],"till_id":")" +
         std::string(till) + R"(",)" + std::string(fields) + "}}";
}

// The kind stays pay_in even for a negative amount, as the sums go by the sign of the amount. The
// outer till_id "x" matches no till here: entries are filtered by their own till_id, not by the
// payload's.
std::string movement_payload(std::int64_t amount, std::string_view note) {
  return R"({"till_id":"x","request":{"amount":)" + std::to_string(amount) + R"(,"kind":"pay_in","note":")" +
         std::string(note) + R"("}})";
}

// A queued refund of a sale, as the refund command queues it.
std::string refund_payload(std::int64_t amount, std::string_view method) {
  return R"({"request":{"amount":)" + std::to_string(amount) + R"(,"method":")" + std::string(method) +
         R"(","order_id":"7a000000-0000-4000-8000-000000000001","reason":"customer_request","till_id":")" +
         std::string(kTill) + R"("}})";
}

store::OutboxEntry item(std::string op, std::string payload, std::string status = "pending",
                        std::string till = std::string(kTill)) {
  store::OutboxEntry e;
  // Built before op and payload are moved from. Two entries of one type with payloads of equal
  // length share an id, which the summing does not read.
  e.id = op + "-" + std::to_string(payload.size());
  e.op_type = std::move(op);
  e.payload = std::move(payload);
  e.status = std::move(status);
  e.event_at = "2024-07-15T09:05:00Z";
  e.till_id = std::move(till);
  return e;
}

TEST(ParityDiffTest, LinesInTheirThreeFormsAndAtMostTwenty) {
  // cash_in and voided agree and so give no line; the other three names give one line of each
  // form, the server's names first.
  const FigureMap server = {{"cash_in", "0"}, {"expected_cash", "5000"}, {"voided", "0"}, {"z_server", "1"}};
  const FigureMap local = {{"a_local", "2"}, {"cash_in", "0"}, {"expected_cash", "4500"}, {"voided", "0"}};
  EXPECT_EQ(diff_report_figures("till T server vs local", server, local),
            (std::vector<std::string>{"till T server vs local: expected_cash server 5000 local 4500",
                                      "till T server vs local: z_server only on the server",
                                      "till T server vs local: a_local only on this device"}));
  FigureMap many_server, many_local;
  // Starting at 100 keeps the names at three digits, so that the map's text order is also the
  // numeric order and the cut after 20 falls behind f119.
  for (int i = 0; i < 25; ++i) {
    many_server["f" + std::to_string(100 + i)] = "1";
    many_local["f" + std::to_string(100 + i)] = "2";
  }
  const auto lines = diff_report_figures("L", many_server, many_local);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "L: f100 server 1 local 2");
  EXPECT_EQ(lines.back(), "L: f119 server 1 local 2");
  EXPECT_TRUE(diff_report_figures("L", server, server).empty());
}

TEST(PendingTillCashTest, WhatQueuedCommandsAddToTheDrawer) {
  const std::vector<menu::CachedPaymentMethod> methods = {{.name = "drawer", .is_cash = true},
                                                          {.name = "card", .is_cash = false}};
  struct Case {
    const char* name;
    std::vector<store::OutboxEntry> items;
    std::int64_t cash;
    std::size_t lines;
    std::int64_t moved = 0;  // of `cash`, what the movements brought (the rest the sales took)
  };
  // The first case adds 2000 for the movement and 3000 + 500 for the sale and its tip, 5500 in
  // all, of which 2000 moved. In the split case the total of 3000 is not used and the 1000 leg
  // alone counts. Among the payloads that add nothing, the amount 2147483648 lies one above the
  // int32 maximum.
  const Case cases[] = {
      {"a movement and a cash sale with a cash tip",
       {item("cash_movement", movement_payload(2000, "float")),
        item("create_order", sale_payload(kTill, R"("payment_method":"drawer","total_amount":3000,"tip_amount":500)"))},
       5500, 1, 2000},
      {"split legs: only the cash ones", {item("create_order", sale_payload(kTill, R"("payment_method":"card","total_amount":3000,)"
                                                                   R"("payment_splits":[{"amount":1000,"method":"drawer"},{"amount":2000,"method":"card"}])"))},
       1000, 0},
      {"empty splits fall back to the sale's method and total",
       {item("create_order", sale_payload(kTill, R"("payment_method":"cash","total_amount":800,"payment_splits":[])"))}, 800, 0},
      {"a tip by card, a negative tip", {item("create_order", sale_payload(kTill, R"("payment_method":"drawer","total_amount":100,"tip_amount":50,"tip_payment_method":"card")")),
                                         item("create_order", sale_payload(kTill, R"("payment_method":"drawer","tip_amount":-50)"))},
       100, 0},
      {"in flight: possibly in the server's figures already",
       {item("create_order", sale_payload(kTill, R"("payment_method":"drawer","total_amount":3000)"), "inflight"),
        item("cash_movement", movement_payload(700, "x"), "inflight")},
       0, 0},
      {"dead: the cash moved all the same, and shows as a line",
       {item("cash_movement", movement_payload(-300, ""), "dead")}, -300, 1, -300},
      {"other tills, other kinds and undecodable payloads add nothing",
       {item("cash_movement", movement_payload(999, "x"), "pending", std::string(kOtherTill)),
        item("close_till", "{}"), item("create_order", "{not json"), item("create_order", sale_payload(kTill, R"("total_amount":5)")),
        item("cash_movement", R"({"request":{"amount":2147483648,"note":"big"}})"),
        item("cash_movement", R"({"request":{"amount":5}})"),
        // The readers' own rules: a key twice, or a till under both of its keys.
        item("cash_movement", R"({"till_id":"x","shift_id":"x","request":{"amount":5,"note":""}})"),
        item("create_order", sale_payload(kTill, R"("payment_method":"drawer","total_amount":5,"total_amount":5)"))},
       0, 0},
      {"older payloads name the till shift_id",
       {item("cash_movement", R"({"shift_id":"x","request":{"amount":40,"note":""}})"),
        item("create_order", R"({"request":{"branch_id":"11111111-1111-4111-8111-111111111111","items":[],)"
                             R"("shift_id":")" + std::string(kTill) + R"(","payment_method":"drawer","total_amount":60}})")},
       100, 1, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PendingTillCash p = pending_till_cash(c.items, kTill, methods, "Mona");
    EXPECT_EQ(p.cash, c.cash);
    // Works as a check because these cases hold no refunds, which would lower cash without
    // touching sales_cash.
    EXPECT_EQ(p.cash - p.sales_cash, c.moved) << "what the movements brought";
    EXPECT_EQ(p.lines.size(), c.lines);
  }
  const PendingTillCash p = pending_till_cash(std::vector{item("cash_movement", movement_payload(2000, "float"))}, kTill, methods, "Mona");
  // The four values are amount, note, teller and time; the time is the entry's event_at, which
  // item sets.
  EXPECT_EQ(p.lines, (std::vector<TillReportCashLine>{{2000, "float", "Mona", "2024-07-15T09:05:00Z"}}));
  // Without a catalog entry only the code "cash" is cash, as in the ledger's own figures.
  EXPECT_EQ(pending_till_cash(std::vector{item("create_order", sale_payload(kTill, R"("payment_method":"cash","total_amount":40)")),
                                          item("create_order", sale_payload(kTill, R"("payment_method":"drawer","total_amount":60)"))},
                              kTill, {}, "")
                .cash,
            40);
}

// Queued refunds: each counts, its amount among the refunds; a cash one leaves the drawer, so the
// expected cash goes down by it and the cash refunds up; one in flight may be in the server's
// figures already, one dead gave the cash back all the same.
TEST(PendingTillCashTest, QueuedRefundsCountAndTheCashOnesLeaveTheDrawer) {
  const std::vector<menu::CachedPaymentMethod> methods = {{.name = "drawer", .is_cash = true},
                                                          {.name = "card", .is_cash = false}};
  struct Case {
    const char* name;
    std::vector<store::OutboxEntry> items;
    std::int64_t cash, refunds, refunds_cash, count;
  };
  // Each row ends with cash, refunds, refunds_cash and count. For the mixed row the drawer gains
  // 4000 - 1000 = 3000, refunds are 1000 + 700 = 1700 with 1000 of it in cash, and the count is 2.
  // A refund whose request holds an amount alone does not decode, so it is not counted either.
  const Case cases[] = {
      {"a cash refund", {item("refund_order", refund_payload(1500, "drawer"))}, -1500, 1500, 1500, 1},
      {"a card refund: counted, no cash moves", {item("refund_order", refund_payload(2500, "card"))}, 0, 2500, 0, 1},
      {"a cash sale, a cash refund of part of it and a card one",
       {item("create_order", sale_payload(kTill, R"("payment_method":"drawer","total_amount":4000)")),
        item("refund_order", refund_payload(1000, "drawer")), item("refund_order", refund_payload(700, "card"))},
       3000, 1700, 1000, 2},
      {"dead: given back all the same", {item("refund_order", refund_payload(900, "drawer"), "dead")}, -900, 900, 900, 1},
      {"in flight, of another till, undecodable: nothing",
       {item("refund_order", refund_payload(900, "drawer"), "inflight"),
        item("refund_order", refund_payload(900, "drawer"), "pending", std::string(kOtherTill)),
        item("refund_order", "{not json"), item("refund_order", R"({"request":{"amount":5}})")},
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PendingTillCash p = pending_till_cash(c.items, kTill, methods, "Mona");
    EXPECT_EQ(p.cash, c.cash);
    EXPECT_EQ(p.refunds, c.refunds);
    EXPECT_EQ(p.refunds_cash, c.refunds_cash);
    EXPECT_EQ(p.refunds_count, c.count);
  }
}

TEST(PendingTillCashTest, AppliedLinesRecomputeTheCashFigures) {
  TillReportView view;
  view.expected_cash = 10'000;
  view.cash_in = 999;  // stale until recomputed
  view.cash_movements = {{500, "in", "", ""}, {-200, "out", "", ""}};
  view.cash_sales = 4000;
  view.from_server = true;
  // A queued sale's 4.00 and the two movements' 19.00.
  apply_pending_cash(view, PendingTillCash{2300, 400, {{2000, "float", "Mona", "t"}, {-100, "", "Mona", "t"}}});
  // 2300 is the 400 of the sale plus 2000 - 100 from the movements; it goes in whole, while
  // cash_sales takes the 400.
  EXPECT_EQ(view.expected_cash, 12'300);
  EXPECT_EQ(view.cash_sales, 4400);
  EXPECT_FALSE(view.from_server);
  EXPECT_EQ(view.cash_movements.size(), 4u);
  // In is 500 + 2000; out is 200 + 100, kept as a positive number; net is 2500 - 300.
  EXPECT_EQ(view.cash_in, 2500);
  EXPECT_EQ(view.cash_out, 300);
  EXPECT_EQ(view.cash_movements_net, 2200);
}

// Runs the parity code against a core with its own database and manual clock. SetUp makes the
// core; queue and sign_in change its outbox and session, compare feeds it two reports, and
// divergences reads the outcome from its log.
class ParityCheckTest : public ::testing::Test {
 protected:
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core;
  // A destructor body runs before the members are destroyed, so the core is released while the
  // sleeper, the clock and the directory still exist.
  ~ParityCheckTest() { velto::test::release_core(core); }

  void SetUp() override {
    // Reporting on, towards a closed local port: reports are counted, never delivered.
    core = velto::test::make_test_core(clock, sleeper,
                                {.db_path = dir.file("velto.db"), .app_version = "1.2.3", .dsn = "http://pub@127.0.0.1:9/1"})
               .value();
  }

  // The entry is inserted and then given its status under one store lock. The id doubles as the
  // idempotency key and is read from e.id, since the parameter has been moved from. A failed
  // assertion leaves this helper only; the calling test runs on, marked as failed.
  void queue(std::string id, std::string op, std::string payload, std::string status) {
    store::NewOutboxEntry e;
    e.id = std::move(id);
    e.op_type = std::move(op);
    e.idempotency_key = e.id;
    e.payload = std::move(payload);
    e.event_at = "2024-07-15T09:05:00Z";
    e.till_id = std::string(kTill);
    auto locked = core->store().store_lock();
    const auto seq = store::outbox_insert(locked, e).value();
    ASSERT_TRUE(store::put_outbox_status(locked.conn(), seq, status));
  }

  void sign_in(bool online) {
    velto::test::sign_in(*core, session::SessionState{.snapshot = {.display_name = "Mona", .online = online}});
  }

  // Sets two fields and leaves the rest at their defaults, so that whole reports can be compared
  // with one EXPECT_EQ.
  static TillReportView view(std::int64_t expected, bool from_server) {
    TillReportView v;
    v.expected_cash = expected;
    v.from_server = from_server;
    return v;
  }

  // Figure maps of a server and a ledger report that differ in `diffs` figures besides expected_cash.
  static FigureMap figures(const TillReportView& v, int diffs) {
    // The extra names are the same on both sides and differ in value, "s" against "l", so each
    // yields a changed-figure line, not a missing one.
    FigureMap m{{"expected_cash", std::to_string(v.expected_cash)}};
    for (int i = 0; i < diffs; ++i) m["figure_" + std::to_string(10 + i)] = v.from_server ? "s" : "l";
    return m;
  }
  void compare(std::int64_t server_expected, std::int64_t local_expected, int diffs = 0) {
    report_till_divergence(core->event_log(), kTill, figures(view(server_expected, true), diffs),
                           figures(view(local_expected, false), diffs));
  }

  // Filters by prefix so that other entries the core may log do not upset the counts.
  std::vector<obs::EventLogEntry> divergences() {
    std::vector<obs::EventLogEntry> out;
    for (auto& e : core->event_log().entries()) {
      if (e.message.starts_with("divergence ")) out.push_back(e);
    }
    return out;
  }
};

TEST_F(ParityCheckTest, ACompleteTillLogsEachDivergence) {
  compare(5000, 4500);
  const auto logged = divergences();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].level, "warn");
  EXPECT_EQ(logged[0].message, "divergence [money] till " + std::string(kTill) +
                                   " server vs local: expected_cash server 5000 local 4500");
  const auto reporter = obs::current_crash_reporter();
  ASSERT_TRUE(reporter);
  EXPECT_EQ(reporter->stats().offered, 1u);  // "parity.divergence"

  // 25 differing figures: 20 lines; the report waits out its 300 s.
  compare(5000, 4500, 24);
  // 24 extra figures and expected_cash make 25 differences, cut to 20; the log still holds the
  // line from the first comparison.
  EXPECT_EQ(divergences().size(), 1u + 20u);
  EXPECT_EQ(reporter->stats().offered, 1u);

  // Reports that agree log nothing.
  compare(4500, 4500);
  EXPECT_EQ(divergences().size(), 21u);
}

TEST_F(ParityCheckTest, TheCachedServerReportWithThisTerminalsQueuedCash) {
  // Starts from a fresh report of 10000 on every call, so corrections do not pile up from one
  // check to the next.
  const auto corrected = [&] { return with_queued_cash(core->store(), core->session(), kTill, view(10'000, true)); };
  sign_in(true);
  // Nothing queued and online: the server's report as it is.
  EXPECT_EQ(corrected().value(), view(10'000, true));
  // Still nothing queued: going offline changes from_server and no figure.
  sign_in(false);
  EXPECT_EQ(corrected().value(), view(10'000, false));

  sign_in(true);
  queue("m1", "cash_movement", movement_payload(2000, "float"), "pending");
  queue("o1", "create_order", sale_payload(kTill, R"("payment_method":"cash","total_amount":3000,"tip_amount":500)"), "pending");
  queue("o2", "create_order", sale_payload(kTill, R"("payment_method":"cash","total_amount":9000)"), "inflight");
  const auto r = corrected();
  ASSERT_TRUE(r);
  // 10000 + 2000 + 3000 + 500; the 9000 of o2 is in flight and left out.
  EXPECT_EQ(r->expected_cash, 15'500);
  EXPECT_FALSE(r->from_server);
  EXPECT_EQ(r->cash_movements, (std::vector<TillReportCashLine>{{2000, "float", "Mona", "2024-07-15T09:05:00Z"}}));
  EXPECT_EQ(r->cash_in, 2000);
  EXPECT_EQ(r->cash_movements_net, 2000);
  EXPECT_TRUE(divergences().empty());

  // A cash refund queued meanwhile: one refund more, its cash out of the drawer; a card refund
  // only counts. The report is still not the server's own figures.
  TillReportView cached = view(10'000, true);
  cached.refunds = 3000;
  cached.refunds_cash = 2000;
  cached.refunds_count = 2;
  queue("r1", "refund_order", refund_payload(1200, "cash"), "pending");
  queue("r2", "refund_order", refund_payload(800, "card"), "pending");
  // The report is passed by value, so cached keeps 10000, 3000, 2000 and 2 for the second
  // correction below.
  const auto refunded = with_queued_cash(core->store(), core->session(), kTill, cached);
  ASSERT_TRUE(refunded);
  // The queued cash is now 5500 - 1200 = 4300, which gives 14300; the card refund of 800 shows in
  // refunds and in the count alone.
  EXPECT_EQ(refunded->expected_cash, 15'500 - 1200);
  EXPECT_EQ(refunded->refunds, 3000 + 1200 + 800);
  EXPECT_EQ(refunded->refunds_cash, 2000 + 1200);
  EXPECT_EQ(refunded->refunds_count, 4);
  EXPECT_FALSE(refunded->from_server);
  // Only refunds queued, online: laid over all the same, and not the server's own figures.
  for (const char* id : {"m1", "o1"}) {
    // The lock is scoped to one round of the loop, so it is gone before with_queued_cash reads the
    // store. A status of acked takes the entry out of the queued sums, and o2 stays in flight.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status = 'acked' WHERE id = ?", std::string(id)));
  }
  const auto only_refunds = with_queued_cash(core->store(), core->session(), kTill, cached);
  ASSERT_TRUE(only_refunds);
  EXPECT_EQ(only_refunds->expected_cash, 10'000 - 1200);
  EXPECT_EQ(only_refunds->refunds_count, 4);
  EXPECT_FALSE(only_refunds->from_server);

  // A failed outbox read is returned.
  core->store().arm_fault(store::StoreFaultMode::interrupt, 0);
  // Refunds are still queued, yet the result is an error and no partly corrected report: the read
  // is checked before anything is applied.
  const auto failed = corrected();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().detail.starts_with("db: ")) << failed.error().display();
}

}  // namespace
}  // namespace velto::till
