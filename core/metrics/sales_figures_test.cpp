/*
 * Fills a ledger with hand-made orders and refunds, runs compute_sales_figures on it and compares
 * the result with figures worked out by hand. The tests write their rows through the fixture's
 * helpers, then ask for one branch and one window, given as two instants, with Cairo's clock
 * deciding the hour buckets. Rows that must not count stand beside rows that must, so a single
 * comparison checks several filters at once. Each helper takes the store lock for itself and lets
 * it go on return.
 */
#include "core/metrics/sales_figures.h"

#include <gtest/gtest.h>

#include "core/ledger/ledger_test_fixture.h"
#include "core/metrics/metrics_test_fixture.h"

namespace velto::metrics {
namespace {

using test::at;
using test::OrderRow;
using test::RefundRow;

class SalesFiguresTest : public ledger::test::LedgerFixture {
 protected:
  const TimeZone cairo = *TimeZone::locate("Africa/Cairo");

  // ASSERT_TRUE returns from this helper alone: after a failed insert the later rows are not
  // written, and the test runs on, already marked as failed.
  void orders(std::initializer_list<OrderRow> rows) {
    auto locked = store->store_lock();
    for (const auto& o : rows) ASSERT_TRUE(test::put_order(locked.conn(), o)) << o.okey;
  }
  void refunds(std::initializer_list<RefundRow> rows) {
    auto locked = store->store_lock();
    for (const auto& r : rows) ASSERT_TRUE(test::put_refund(locked.conn(), r)) << r.rkey;
  }
  // A failed computation is recorded with EXPECT, since ASSERT needs a function that returns void.
  // The caller then gets default figures and its own comparison can still run.
  SalesFigures figures(std::string_view branch, std::string_view from, std::string_view to) {
    auto locked = store->store_lock();
    auto r = compute_sales_figures(locked.conn(), branch, cairo, at(from), at(to));
    EXPECT_TRUE(r) << r.error().display();
    return r ? std::move(*r) : SalesFigures{};
  }
};

// Cairo's clocks went from 00:00 to 01:00 on 2024-04-26: the days 25 and 26 run from
// 2024-04-24T22:00Z to 2024-04-26T21:00Z, the 26th 23 hours long.
TEST_F(SalesFiguresTest, AWindowAcrossCairosClockChange) {
  {
    // The block lets the store lock go before orders() takes it.
    auto locked = store->store_lock();
    // T1 is the one till put under a branch. r4 below names T9, so it is not counted as issued at
    // B1.
    ASSERT_TRUE(test::put_till(locked.conn(), "T1", "B1"));
  }
  orders({
      // Its text's date is a UTC day before the window, its instant inside (02:30 in Cairo).
      {.okey = "o1", .total = 1000, .created_at = "2024-04-24t23:30:00-01:00",
       .raw = R"({"items":[{"item_name":"Tea","menu_item_id":"m-tea","quantity":2,"line_total":1000}]})",
       .legs = {{"cash", 400}, {"cash", 600}}},
      // 01:30 on the 26th, the first hour after the gap; refunded after the window.
      {.okey = "o2", .server_id = "S2", .total = 2000, .created_at = "2024-04-25T22:30:00Z",
       .raw = R"({"items":[{"item_name":"Tea","menu_item_id":"m-tea","quantity":1,"line_total":500},
                           {"item_name":"Cake","quantity":3,"line_total":1500}]})",
       .legs = {{"card", 1500}, {"cash", 500}}},
      {.okey = "o3", .status = "voided", .total = 700, .created_at = "2024-04-26T12:00:00+03:00"},
      {.okey = "o4", .status = "refunded", .total = 900, .created_at = "2024-04-26T12:00:00+03:00"},
      {.okey = "o5", .total = 5000, .created_at = "2024-04-24T23:59:00+02:00"},  // the day before
      // Server id equal to its key; a body that is not JSON and nothing queued: items missing.
      {.okey = "k6", .server_id = "k6", .total = 800, .created_at = "2024-04-26T23:30:00+03:00", .raw = "{not json",
       .legs = {{"bank_transfer", 800}}},
      {.okey = "o7", .branch_id = "B2", .total = 400, .created_at = "2024-04-26T12:00:00+03:00"},
      {.okey = "o8", .total = 400, .created_at = "2024-04-27T00:00:00+03:00"},  // the window's end
      {.okey = "o9", .total = 400, .created_at = "yesterday"},
      {.okey = "o10", .status = "open", .total = 0, .created_at = "2024-04-25T08:00:00+02:00",
       .raw = R"({"items":[]})"},  // not voided or refunded: a sale, even open
  });
  // A refund counts in two separate ways. Its amount lowers the net of its order, whenever it was
  // issued; and it counts as issued by its own time and branch. r1 does only the first, being
  // issued after the window, and r2 only the second, as o5 lies before the window. r3 and r4 lower
  // k6's net but are not issued at B1.
  refunds({
      {.rkey = "r1", .order_id = "S2", .amount = 500, .issued_at = "2024-05-10T10:00:00Z"},
      {.rkey = "r2", .order_id = "o5", .amount = 300, .issued_at = "2024-04-26T10:00:00+03:00"},
      {.rkey = "r3", .order_id = "k6", .amount = 100, .issued_at = "2024-04-26T20:00:00Z",
       .raw = R"({"branch_id":"B2"})"},
      {.rkey = "r4", .order_id = "k6", .till_id = "T9", .amount = 50, .issued_at = "2024-04-26T20:00:00Z"},
      {.rkey = "r5", .order_id = "nobody", .amount = 70, .issued_at = "not a time"},
  });

  SalesFigures want;
  // o1, o2, k6 and o10. The voided o3 and the refunded o4 are counted apart and add nothing to the
  // gross.
  want.order_count = 4;
  // 1000 + 2000 + 800 + 0.
  want.gross_sales = 3800;
  // r1's 500 on o2, then 100 and 50 from r3 and r4 on k6.
  want.refunded_amount = 650;
  want.net_sales = 3150;
  want.average_ticket = 788;  // 3150 / 4 = 787.5
  want.voided_count = 1;
  want.voided_amount = 700;
  // This is o4, counted by its status; it has no refund row.
  want.refunded_orders_count = 1;
  want.refunds_issued_count = 1;
  want.refunds_issued_amount = 300;
  want.items_missing = 2;  // k6, and o10 with an empty list and nothing queued
  // Cash is 400 + 600 from o1 and 500 from o2, and o1's two legs count as one order. Card and cash
  // tie at 1500, so the name decides.
  want.tenders = {{"card", 1500, 1}, {"cash", 1500, 2}, {"bank_transfer", 800, 1}};
  // Tea adds up over o1 and o2: 2 + 1 pieces, 1000 + 500 in money. Cake ties with it on both and
  // comes first by name.
  want.top_items = {{"Cake", std::nullopt, 3, 1500}, {"Tea", "m-tea", 3, 1500}};
  // Hours hold net sales: o2's 2000 less r1's 500.
  want.hourly[1] = {1, 1500};
  want.hourly[2] = {1, 1000};
  want.hourly[8] = {1, 0};
  // k6: 800 - 100 - 50.
  want.hourly[23] = {1, 650};
  EXPECT_EQ(figures("B1", "2024-04-24T22:00:00Z", "2024-04-26T21:00:00Z"), want);

  // An empty window and a branch without orders: zeros, 24 empty hours, empty lists. The refund
  // map still sees every refund.
  SalesFigures nothing;
  // o8 was created at this very instant and still does not count, because the window's end is
  // exclusive.
  EXPECT_EQ(figures("B1", "2024-04-26T21:00:00Z", "2024-04-26T21:00:00Z"), nothing);
  EXPECT_EQ(figures("B3", "2024-04-24T22:00:00Z", "2024-04-26T21:00:00Z"), nothing);
}

TEST_F(SalesFiguresTest, AverageTicketRoundsHalfUp) {
  orders({
      {.okey = "p1", .branch_id = "UP", .total = 10, .created_at = "2024-07-01T10:00:00Z"},
      {.okey = "p2", .branch_id = "UP", .total = 11, .created_at = "2024-07-01T11:00:00Z"},
      {.okey = "n1", .branch_id = "DOWN", .total = 0, .created_at = "2024-07-01T10:00:00Z"},
      {.okey = "n2", .branch_id = "DOWN", .total = 0, .created_at = "2024-07-01T11:00:00Z"},
  });
  // Orders of zero with refunds on them bring the net of DOWN to -21.
  refunds({
      {.rkey = "r1", .order_id = "n1", .amount = 10, .issued_at = "2024-07-01T12:00:00Z"},
      {.rkey = "r2", .order_id = "n2", .amount = 11, .issued_at = "2024-07-01T12:00:00Z"},
  });
  // Half up means towards the larger number, below zero too: 21 / 2 = 10.5 gives 11, and -21 / 2 =
  // -10.5 gives -10, not -11.
  const std::tuple<const char*, std::int64_t, std::int64_t> cases[] = {{"UP", 21, 11}, {"DOWN", -21, -10}};
  for (const auto& [branch, net, average] : cases) {
    const auto f = figures(branch, "2024-07-01T00:00:00Z", "2024-07-02T00:00:00Z");
    EXPECT_EQ(f.net_sales, net) << branch;
    EXPECT_EQ(f.average_ticket, average) << branch;
  }
}

TEST_F(SalesFiguresTest, TopItemsMergeByIdAndNameAndKeepTheFirstTen) {
  std::string items = R"([
    {"item_name":"Tea","quantity":5,"line_total":50},{"item_name":"Tea","quantity":5,"line_total":50},
    {"item_name":"Tea","menu_item_id":"x","quantity":10,"line_total":100},
    {"item_name":"Cake","quantity":10,"line_total":90},{"item_name":"Bun","quantity":10,"line_total":100},
    {"item_name":"Zed","quantity":2.0,"line_total":1},{"quantity":-1,"menu_item_id":""})";
  // A to H get quantities 1 to 8 and no line total, which counts as 0.
  for (char c = 'A'; c <= 'H'; ++c) {
    items += R"(,{"item_name":")" + std::string(1, c) + R"(","quantity":)" + std::to_string(c - 'A' + 1) + "}";
  }
  items += "]";
  orders({{.okey = "i1", .total = 1, .created_at = "2024-07-01T10:00:00Z", .raw = R"({"items":)" + items + "}"}});
  const auto f = figures("B1", "2024-07-01T00:00:00Z", "2024-07-02T00:00:00Z");
  // Sorted by quantity, then line total, then name, with no id before an id. The two plain Tea
  // lines merge into 10 and 100, while the Tea with id x stays apart. C's 3 takes the tenth place,
  // so B and A are cut.
  const std::vector<ItemFigure> want = {
      {"Bun", std::nullopt, 10, 100}, {"Tea", std::nullopt, 10, 100}, {"Tea", "x", 10, 100},
      {"Cake", std::nullopt, 10, 90}, {"H", std::nullopt, 8, 0},      {"G", std::nullopt, 7, 0},
      {"F", std::nullopt, 6, 0},      {"E", std::nullopt, 5, 0},      {"D", std::nullopt, 4, 0},
      {"C", std::nullopt, 3, 0},
  };
  EXPECT_EQ(f.top_items, want);
  EXPECT_EQ(f.items_missing, 0);
}

TEST_F(SalesFiguresTest, AFailedStatementFailsTheWholeComputation) {
  orders({{.okey = "o1", .total = 1, .created_at = "2024-07-01T10:00:00Z"}});
  exec("DROP TABLE ledger_payments");
  auto locked = store->store_lock();
  // Called directly, because figures() would mark the expected error as a failure.
  auto r = compute_sales_figures(locked.conn(), "B1", cairo, at("2024-07-01T00:00:00Z"), at("2024-07-02T00:00:00Z"));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().detail.starts_with("db: ")) << r.error().detail;
}

}  // namespace
}  // namespace velto::metrics
