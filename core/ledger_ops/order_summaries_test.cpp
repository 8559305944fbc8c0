/*
 * The tests store order records as JSON text and queue commands against them, then check the
 * summary rows built from both. A row takes its fields from the record, and its sync label from
 * the newest create or settle command that is still open: pending, inflight or dead. While such a
 * command exists the row is unsynced and hides its order number and teller. The list functions
 * work on the whole store, while order_sync_state builds one row on a connection held under the
 * store lock, so several tests compare the two. The last test covers rows built from a service
 * order, which needs no stored record.
 */
#include "core/ledger_ops/order_summaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/models/order_test_fixtures.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/rows.h"
#include "core/ledger_ops/ledger_rows_test_support.h"
#include "core/till/current_till.h"

namespace velto::ledger_ops {
namespace {

// Each test fills the fixture's store itself through put_order and queue. Queue order matters: the
// label depends on which command was queued last, so moving queue calls around changes the
// expected status.
class OrderSummariesTest : public ledger::test::LedgerFixture {
 protected:
  // Without a server id the row's id is the okey; with one, the server id takes its place, as
  // "srv-1" does for "o1" in the first test.
  void put_order(std::string_view okey, std::string_view till, std::string_view raw,
                 std::optional<std::string> server_id = std::nullopt) {
    test::put_order(*store, okey, till, raw, std::move(server_id));
  }
  // Keeps the order of the rows, so one comparison of ids checks both which orders are listed and
  // how they are sorted.
  std::vector<std::string> ids(const std::vector<OrderSummaryView>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
  }
};

TEST_F(OrderSummariesTest, ASettledOrderShowsItsOwnFields) {
  put_order("o1", "t1", R"({"order_number":42,"subtotal":1000,"tax_amount":140,"total_amount":1140,
      "payment_method":"card","status":"completed","created_at":"2024-07-15T09:00:00Z","teller_name":"Mona",
      "order_type":"dine_in","customer_name":"Sara","price_flagged":true,"order_ref":"BR1-240715-K7Q-0042"})",
            "srv-1");
  const auto rows = ledger_orders_of_till(*store, "t1").value();
  ASSERT_EQ(rows.size(), 1u);
  // The record has no device_code, so the K7Q in the label K7Q-42 can only come from the
  // order_ref. Nothing is queued for the order, so it counts as synced and shows its number and
  // teller.
  EXPECT_EQ(rows[0], (OrderSummaryView{"srv-1", 42, 1000, 140, 1140, "card", "completed", "2024-07-15T09:00:00Z", false,
                                       "Mona", "dine_in", "Sara", true, "BR1-240715-K7Q-0042", "K7Q-42"}));
}

TEST_F(OrderSummariesTest, TheNewestOpenCommandGivesTheLabel) {
  put_order("dead", "t1", R"({"order_number":1,"teller_name":"Mona","device_code":"K7Q"})");
  put_order("void", "t1", R"({"order_number":2,"status":"voided","teller_name":"Mona"})");
  put_order("acked", "t1", R"({"order_number":3,"teller_name":"Mona","status":"completed"})");
  // The pending create alone would read "queued". The dead settle queued after it is newer and
  // also open, so the order reads "failed".
  queue("i1", "create_order", "order", "dead", "{}", "pending");
  queue("i2", "settle_open_ticket", "order", "dead", "{}", "dead");
  queue("i3", "create_order", "order", "void", "{}", "inflight");
  queue("i4", "create_order", "order", "acked", "{}", "acked");
  queue("i5", "void_order", "order", "acked", "{}", "pending");  // not a create or settle command

  auto locked = store->store_lock();
  const auto dead = order_sync_state(locked.conn(), "dead", std::nullopt, ledger::test::j(R"({"order_number":1,
      "teller_name":"Mona","device_code":"K7Q"})")).value();
  EXPECT_EQ(dead.status, "failed");
  EXPECT_TRUE(dead.unsynced);
  // Number and teller are in the record but are withheld while the order is unsynced. Compare
  // "acked" below, whose only create command is closed and which shows both.
  EXPECT_EQ(dead.order_number, std::nullopt);
  EXPECT_EQ(dead.teller_name, std::nullopt);
  EXPECT_EQ(dead.display_number, "K7Q-1");  // the hidden number still names the order

  const auto voided = order_sync_state(locked.conn(), "void", std::nullopt,
                                       ledger::test::j(R"({"order_number":2,"status":"voided"})")).value();
  // A voided record keeps its status even with a create in flight, which would otherwise read
  // "queued". The open command still marks the row unsynced and hides the number.
  EXPECT_EQ(voided.status, "voided");
  EXPECT_TRUE(voided.unsynced);
  EXPECT_EQ(voided.order_number, std::nullopt);

  const auto acked = order_sync_state(locked.conn(), "acked", std::nullopt,
                                      ledger::test::j(R"({"order_number":3,"teller_name":"Mona"})")).value();
  EXPECT_EQ(acked.status, "completed");
  EXPECT_FALSE(acked.unsynced);
  EXPECT_EQ(acked.order_number, 3);
  EXPECT_EQ(acked.teller_name, "Mona");
}

TEST_F(OrderSummariesTest, DamagedFieldsReadAsDefaultsAndTheRowStays) {
  put_order("o1", "t1", "not json");
  // Each value has the wrong type or range for its field. The total is a text, the subtotal is
  // beyond 64 bits and the flag is not a boolean, so they read as 0, 0 and false. One bad field
  // does not spoil the others or drop the row.
  put_order("o2", "t1", R"({"order_number":12.0,"total_amount":"1500","subtotal":99999999999999999999,
                            "order_type":"","customer_name":"","price_flagged":"yes"})");
  put_order("o3", "t1", R"({"order_number":4294967297})");  // low 32 bits: 1
  const auto rows = ledger_orders_of_till(*store, "t1").value();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(r.total_amount, 0);
    EXPECT_EQ(r.subtotal, 0);
    EXPECT_EQ(r.status, "completed");
    EXPECT_EQ(r.customer_name, std::nullopt);
    EXPECT_FALSE(r.price_flagged);
  }
  // None of the three records has a created_at, so they tie and sort by id descending: o3 at 0, o2
  // at 1, o1 at 2.
  EXPECT_EQ(rows[2].id, "o1");
  EXPECT_EQ(rows[2].order_type, "takeaway");
  EXPECT_EQ(rows[2].display_number, "0");
  EXPECT_EQ(rows[1].order_number, std::nullopt);  // 12.0 is no integer
  EXPECT_EQ(rows[1].order_type, "");              // a text, even empty, is kept
  EXPECT_EQ(rows[0].order_number, 1);
}

TEST_F(OrderSummariesTest, NewestFirstThenUnreadableTimesTiesByIdDescending) {
  // 10:00 at +02:00 is 08:00 UTC, so "a" ties with "b" and the higher id goes first. Compared as
  // plain text, "a" would wrongly lead the list, ahead of "c" at 09:00.
  put_order("a", "t1", R"({"created_at":"2024-07-15T10:00:00+02:00"})");
  put_order("b", "t1", R"({"created_at":"2024-07-15T08:00:00Z"})");  // the same instant as "a"
  // A space in place of the T and a fraction of a second still make a readable time. Otherwise "c"
  // would sink to the end beside "d" and "e".
  put_order("c", "t1", R"({"created_at":"2024-07-15 09:00:00.5Z"})");
  put_order("d", "t1", R"({"created_at":""})");
  put_order("e", "t1", R"({"created_at":"yesterday"})");
  // The latest time of all, but on another till, so it must not appear in the list of t1.
  put_order("f", "t2", R"({"created_at":"2024-07-16T08:00:00Z"})");
  EXPECT_EQ(ids(ledger_orders_of_till(*store, "t1").value()), (std::vector<std::string>{"c", "b", "a", "e", "d"}));
}

TEST_F(OrderSummariesTest, UnsyncedOrdersAreThoseWithAnOpenCreateOrSettleCommand) {
  put_order("q", "t1", R"({"created_at":"2024-07-15T08:00:00Z"})");
  put_order("f", "t2", R"({"created_at":"2024-07-15T09:00:00Z"})");
  put_order("done", "t1", "{}");
  put_order("other", "t1", "{}");
  queue("i1", "create_order", "order", "q", "{}", "pending");
  queue("i2", "create_order", "order", "q", "{}", "inflight");  // two open items: still one row
  queue("i3", "settle_open_ticket", "order", "f", "{}", "dead");
  queue("i4", "create_order", "order", "done", "{}", "acked");
  queue("i5", "void_order", "order", "other", "{}", "pending");
  // The key and the operation match an order's create, but the item belongs to a refund, so it
  // must not make the order "other" unsynced.
  queue("i6", "create_order", "refund", "other", "{}", "pending");
  const auto rows = unsynced_local_orders(*store).value();
  // The list spans tills: "f" is on t2 and "q" on t1. It is newest first, 09:00 before 08:00.
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"f", "q"}));
  EXPECT_EQ(rows[0].status, "failed");
  EXPECT_EQ(rows[1].status, "queued");
}

TEST_F(OrderSummariesTest, ListsLabelEachOrderByItsNewestOpenCommand) {
  struct Case {
    std::string okey;
    std::vector<std::pair<std::string, std::string>> items;  // (operation, status), oldest first
    std::string status;                                      // the row's status
  };
  // Closed commands and other operations are passed over, not treated as the newest. In
  // "dead-then-acked" the acked settle is later, yet the dead create is the newest open command,
  // so the order is "failed". In "acked-then-other" nothing open is left that counts, so the
  // record's own status shows.
  const std::vector<Case> cases = {
      {"dead-then-acked", {{"create_order", "dead"}, {"settle_open_ticket", "acked"}}, "failed"},
      {"acked-then-dead", {{"create_order", "acked"}, {"settle_open_ticket", "dead"}}, "failed"},
      {"dead-then-pending", {{"create_order", "dead"}, {"create_order", "pending"}}, "queued"},
      {"pending-then-dead", {{"create_order", "pending"}, {"settle_open_ticket", "dead"}}, "failed"},
      {"dead-then-inflight", {{"settle_open_ticket", "dead"}, {"create_order", "inflight"}}, "queued"},
      {"acked-then-other", {{"create_order", "acked"}, {"void_order", "dead"}}, "completed"},
  };
  // Case i gets order number i + 1 and the time 08:0i, so later cases are newer. The single digit
  // after 08:0 holds for at most ten cases.
  const auto raw = [](std::size_t i) {
    return R"({"order_number":)" + std::to_string(i + 1) + R"(,"teller_name":"Mona","created_at":"2024-07-15T08:0)" +
           std::to_string(i) + R"(:00Z"})";
  };
  for (std::size_t i = 0; i < cases.size(); ++i) put_order(cases[i].okey, "t1", raw(i));
  // Queued in rounds, so the items of different orders interleave by seq.
  for (std::size_t round = 0, n = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      queue("i" + std::to_string(++n), c.items[round].first, "order", c.okey, "{}", c.items[round].second);
    }
  }

  const auto till_rows = ledger_orders_of_till(*store, "t1").value();
  const auto unsynced = unsynced_local_orders(*store).value();
  ASSERT_EQ(till_rows.size(), cases.size());
  std::vector<OrderSummaryView> labelled;
  auto locked = store->store_lock();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.okey);
    const OrderSummaryView& row = till_rows[cases.size() - 1 - i];  // newest first
    ASSERT_EQ(row.id, c.okey);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.unsynced, c.status != "completed");
    EXPECT_EQ(row.order_number.has_value(), !row.unsynced);
    // The list and the single-order reading must agree on the whole row, not just on the status.
    EXPECT_EQ(row, order_sync_state(locked.conn(), c.okey, std::nullopt, ledger::test::j(raw(i))).value());
    if (row.unsynced) labelled.push_back(row);
  }
  // The rows were gathered from the oldest case to the newest, while the unsynced list is newest
  // first.
  std::reverse(labelled.begin(), labelled.end());
  EXPECT_EQ(unsynced, labelled);
}

// The list reads each stored record's shown members from its text in place; a row read that way is
// the row its parsed record gives (order_sync_state), down to duplicate keys, escapes, shown keys
// nested in other members, odd payment legs and broken text.
TEST_F(OrderSummariesTest, TheListReadsEachRecordAsItsParseReadsIt) {
  struct Case {
    std::string okey, raw;
    OrderSummaryView row;
  };
  // The row of a record that gives nothing usable. The broken texts below expect it too: the
  // order_number 4 before the cut or the trailing text is dropped, not kept as a partial reading.
  const auto defaults = [](std::string id) {
    return OrderSummaryView{std::move(id), std::nullopt, 0, 0, 0, "", "completed", "", false,
                            std::nullopt, "takeaway", std::nullopt, false, std::nullopt, "0"};
  };
  // Legs are listed only when at least two have an amount above 0, so "one-leg" lists none. In
  // "odd-legs" the 7 and the leg with a text amount are skipped, and a leg without a method gives
  // an empty name. For repeated keys the last one wins. An escaped key counts as its decoded name,
  // while key-like text inside a string does not count. Only top-level members are read. In "wide"
  // the order number is one above the 64-bit maximum and is absent, while the total, exactly at
  // the maximum, is kept.
  const std::vector<Case> cases = {
      {"legs",
       R"({"payment_legs":[{"method":"cash","amount":500},{"amount":0,"method":"card"},{"method":"card","amount":700}],)"
       R"("payment_method":"split","total_amount":1200})",
       {"legs", std::nullopt, 0, 0, 1200, "split", "completed", "", false, std::nullopt, "takeaway", std::nullopt, false,
        std::nullopt, "0", {"cash", "card"}}},
      {"one-leg", R"({"payment_legs":[{"method":"cash","amount":500},{"method":"card","amount":0}]})", defaults("one-leg")},
      {"odd-legs",
       R"({"payment_legs":[7,{"amount":300},{"amount":"9","method":"x"},{"method":"card","amount":200,"method":"wallet"}]})",
       {"odd-legs", std::nullopt, 0, 0, 0, "", "completed", "", false, std::nullopt, "takeaway", std::nullopt, false,
        std::nullopt, "0", {"", "wallet"}}},
      {"twice",
       R"({"status":"voided","customer_name":"Sara","order_number":5,"status":"completed","customer_name":"",)"
       R"("order_number":6,"payment_legs":[{"method":"a","amount":1},{"method":"b","amount":1}],"payment_legs":[]})",
       {"twice", 6, 0, 0, 0, "", "completed", "", false, std::nullopt, "takeaway", std::nullopt, false, std::nullopt,
        "6"}},
      {"escaped",
       R"({"teller_name":"Mo\"na \u00e9","note":"}{\"status\":\"voided\"","st\u0061tus":"voided","order_type":"dine_in"})",
       {"escaped", std::nullopt, 0, 0, 0, "", "voided", "", false, "Mo\"na \xc3\xa9", "dine_in", std::nullopt, false,
        std::nullopt, "0"}},
      {"nested",
       R"({"lines":[{"status":"voided","payment_legs":[{"amount":1},{"amount":2}]}],"meta":{"order_number":9},)"
       R"("order_number":3,"display_number":"A-3","tax_amount":14,"price_flagged":true})",
       {"nested", 3, 0, 14, 0, "", "completed", "", false, std::nullopt, "takeaway", std::nullopt, true, std::nullopt,
        "A-3"}},
      {"wide",
       R"({"order_number":9223372036854775808,"subtotal":-5,"total_amount":9223372036854775807,"tax_amount":7.0,)"
       R"("price_flagged":1,"created_at":7,"teller_name":null})",
       {"wide", std::nullopt, -5, 0, INT64_MAX, "", "completed", "", false, std::nullopt, "takeaway", std::nullopt, false,
        std::nullopt, "0"}},
      {"array-top", R"([{"order_number":1}])", defaults("array-top")},
      {"cut-in-shown", R"({"order_number":4,"teller_name":"Mo)", defaults("cut-in-shown")},
      {"cut-in-other", R"({"order_number":4,"lines":[{"name":"x)", defaults("cut-in-other")},
      {"trailing", R"({"order_number":4} x)", defaults("trailing")},
  };
  for (const Case& c : cases) put_order(c.okey, "t1", c.raw);
  const auto rows = ledger_orders_of_till(*store, "t1").value();
  ASSERT_EQ(rows.size(), cases.size());
  auto locked = store->store_lock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.okey);
    // Looked up by id because the cases are not written in list order.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const OrderSummaryView& r) { return r.id == c.okey; });
    ASSERT_NE(row, rows.end());
    // Checked against a row written by hand as well as against the parsed reading, since a mistake
    // common to both readings would pass the second check alone.
    EXPECT_EQ(*row, c.row);
    EXPECT_EQ(*row, order_sync_state(locked.conn(), c.okey, std::nullopt, ledger::parse_lenient(c.raw)).value());
  }
}

TEST_F(OrderSummariesTest, TillOrdersNeedACurrentTill) {
  int asked = 0;
  const auto ensure = [&](std::string_view till_id) {
    EXPECT_EQ(till_id, "t1");
    ++asked;
  };
  // No till is set up yet, so the call fails with the "shift" validation error before the callback
  // is reached, and the count stays 0.
  const auto refused = till_orders_local(*store, ensure);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), VeltoError::validation("shift", "no shift"));
  EXPECT_EQ(asked, 0);

  // The till row, the active user and that user's device till key together make t1 the current
  // till. The callback then runs once, with t1, and only that till's orders come back.
  exec(R"(INSERT INTO ledger_tills(id, branch_id, teller_id, status, opened_at, raw, origin, local_updated_at)
          VALUES('t1', 'b1', 'u1', 'open', '', '{"id":"t1","status":"open"}', 'local', 0))");
  ASSERT_TRUE(store->kv_set("till:active_user", "u1"));
  ASSERT_TRUE(store->kv_set(till::device_till_key("u1"), "t1"));
  put_order("o1", "t1", "{}");
  put_order("o2", "t2", "{}");
  EXPECT_EQ(ids(till_orders_local(*store, ensure).value()), (std::vector<std::string>{"o1"}));
  EXPECT_EQ(asked, 1);
}

TEST_F(OrderSummariesTest, ServerOrderRow) {
  json::Value v = api::test::parse_or_die(api::test::kMinimalOrder);
  // An empty teller name or reference and a null customer all end up absent in the row, not as
  // empty texts.
  v.set("teller_name", json::Value(""));
  v.set("customer_name", json::Value());
  v.set("order_ref", json::Value(""));
  v.set("device_code", json::Value("K7Q"));
  v.set("created_at", json::Value("2024-07-15T08:00:00Z"));
  // A negative total must pass through unchanged, not be raised to 0.
  v.set("total_amount", json::Value(std::int64_t{-100}));
  const auto order = json::from_value<api::Order>(v);
  ASSERT_TRUE(order) << order.error().message;
  const auto row = order_summary_from_server_order(*order);
  EXPECT_EQ(row.id, "22222222-2222-4222-8222-222222222222");
  EXPECT_EQ(row.order_number, 7);
  EXPECT_EQ(row.total_amount, -100);
  // The time is written out again from the parsed order, so the Z given above comes back as
  // +00:00.
  EXPECT_EQ(row.created_at, "2024-07-15T08:00:00+00:00");
  EXPECT_EQ(row.teller_name, std::nullopt);
  EXPECT_EQ(row.customer_name, std::nullopt);
  EXPECT_EQ(row.order_ref, std::nullopt);
  EXPECT_EQ(row.display_number, "7");  // the empty reference still decides, before the device code
  EXPECT_FALSE(row.unsynced);
}

}  // namespace
}  // namespace velto::ledger_ops
