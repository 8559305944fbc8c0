/*
 * Checks, against the ledger fixture's store, where an order's items come from: its own JSON, then
 * its queued commands, then nothing. Tests put commands into the outbox with queue(), then call
 * order_item_entries through entries(), or queued_item_source through source_of() to see which
 * source was chosen. Two levels of result matter throughout: a failed Result is an error, while a
 * successful one holding an empty optional means the items are unknown. Later steps of a test
 * build on the outbox and synced rows left by earlier ones, so the order of statements counts.
 */
#include "core/metrics/order_item_entries.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/ledger/ledger_test_fixture.h"

namespace velto::metrics {
namespace {

using ledger::test::j;

class OrderItemEntriesTest : public ledger::test::LedgerFixture {
 protected:
  // Starts with an empty name cache and takes the store lock itself until it returns, so callers
  // hold no lock of their own. The order text "null" stands for an order without JSON.
  Result<ItemEntries> entries(std::string_view okey, std::string_view order_json) {
    ItemLookupCache cache;
    auto locked = store->store_lock();
    return order_item_entries(locked.conn(), okey, j(order_json), cache);
  }

  // The source the queued commands name for the order, with what it is asked.
  std::vector<std::string> source_of(std::string_view okey) {
    // Flattens the source to text so a case can compare it in one line. Kind none becomes an empty
    // vector; a failed read gives the same, but the EXPECT has already failed the test by then.
    auto locked = store->store_lock();
    auto source = queued_item_source(locked.conn(), okey);
    EXPECT_TRUE(source) << source.error().display();
    if (!source) return {};
    switch (source->kind) {
      case QueuedItemSource::Kind::order_line_picks:
        return {"picks " + json::to_string(source->items) + " " + json::to_string(source->loyalty_redemptions)};
      case QueuedItemSource::Kind::open_ticket:
        return {"ticket " + std::string(okey)};
      case QueuedItemSource::Kind::none:
        break;
    }
    return {};
  }
};

TEST_F(OrderItemEntriesTest, TheOrdersOwnItemsComeFirst) {
  // Without the order's own items this sale would be chosen and the answer would be none, so
  // getting entries back proves the queue was not consulted.
  queue("c1", "create_order", "order", "o1", R"({"request":{"items":[{"q":1}]}})");
  auto got = entries("o1", R"({"items":[
      {"item_name":"Tea","menu_item_id":"m1","quantity":2,"line_total":300},
      {"menu_item_id":"","quantity":2.0,"line_total":-5},
      {"item_name":7,"quantity":-3,"line_total":18446744073709551615}]})");
  ASSERT_TRUE(got);
  // The second entry's 2.0 is not a JSON integer and gives 0. In the third, the name 7 is not text
  // and becomes "", and 18446744073709551615 is 2^64 - 1, beyond int64, so its total is 0.
  // Negative integers pass through unchanged.
  const std::vector<ItemFigure> want = {{"Tea", "m1", 2, 300}, {"", std::nullopt, 0, -5}, {"", std::nullopt, -3, 0}};
  EXPECT_EQ(*got, want);
}

// A combo sold at 145.00 (its head at 0, its parts 90.00 and 55.00) is one entry at 145.00.
TEST_F(OrderItemEntriesTest, AComboCountsOnceAtWhatItsPartsTook) {
  auto got = entries("o1", R"({"items":[
      {"id":"h1","item_name":"Breakfast","menu_item_id":"c1","quantity":1,"line_total":0,"line_kind":"combo"},
      {"id":"p1","item_name":"Foul","menu_item_id":"m1","quantity":1,"line_total":9000,"line_kind":"combo_part","combo_line_id":"h1"},
      {"id":"p2","item_name":"Tea","menu_item_id":"m2","quantity":1,"line_total":5500,"line_kind":"combo_part","combo_line_id":"h1"},
      {"id":"l1","item_name":"Water","menu_item_id":"m3","quantity":2,"line_total":1000}]})");
  ASSERT_TRUE(got);
  // Both parts point to h1, so its total is 0 + 9000 + 5500 = 14500 while its quantity stays 1.
  // The plain line keeps its place after the combo.
  const std::vector<ItemFigure> want = {{"Breakfast", "c1", 1, 14500}, {"Water", "m3", 2, 1000}};
  EXPECT_EQ(*got, want);
}

TEST_F(OrderItemEntriesTest, QueuedCommandsGiveTheItemsOfAnOrderWithout) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> queued;  // (op_type, payload) for entity "o1"
    std::vector<std::string> want_source;
  };
  // The settled-bill case carries the unparsable payload "x": the op type alone selects the
  // ticket, and the sale queued behind it is not reached.
  const Case cases[] = {
      {"nothing queued", {}, {}},
      {"a sale", {{"create_order", R"({"request":{"items":[{"q":1}],"loyalty_redemptions":[{"u":1}]}})"}},
       {R"(picks [{"q":1}] [{"u":1}])"}},
      {"a sale without lines, then a settled bill",
       {{"create_order", R"({"request":{"items":[]}})"}, {"void_order", "{}"}, {"settle_open_ticket", "{}"}},
       {"ticket o1"}},
      {"a settled bill ends the search", {{"settle_open_ticket", "x"}, {"create_order", R"({"request":{"items":[1]}})"}},
       {"ticket o1"}},
      {"a mirrored sale", {{"lan_mirror", R"({"op":"create_order","request":{"items":[2]}})"}},
       {"picks [2] null"}},
      {"mirrors without an op are passed over",
       {{"lan_mirror", R"({"op":""})"}, {"lan_mirror", "not json"}, {"lan_mirror", R"({"op":5})"}}, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Clears the previous case's rows, which would otherwise come first in queue order. The
    // counter n runs on across cases, so command ids do not repeat.
    exec("DELETE FROM outbox");
    for (const auto& [op, payload] : c.queued) queue("c" + std::to_string(++n), op, "order", "o1", payload);
    // If the search ignored the order key, the "nothing queued" case would answer picks [9].
    queue("c" + std::to_string(++n), "create_order", "order", "o2", R"({"request":{"items":[9]}})");  // another order
    EXPECT_EQ(source_of("o1"), c.want_source) << c.name;
    // Neither source can name a line on this device yet: the order counts as one without items.
    auto got = entries("o1", R"({"items":[]})");
    ASSERT_TRUE(got) << c.name;
    EXPECT_FALSE(*got) << c.name;
  }
}

TEST_F(OrderItemEntriesTest, ASettledBillCountsItsSyncedLinesLessVoidsUntilANewRoundIsQueued) {
  constexpr std::string_view kTicket = "71c4e700-0000-4000-8000-00000000000a";
  // The line argument is raw JSON, inserted unquoted. Each item totals 600, which makes the
  // record's subtotal of 1800.
  const auto item = [](std::string_view id, std::string_view line, bool voided) {
    return R"({"id":")" + std::string(id) + R"(","line":)" + std::string(line) +
           R"(,"line_total":600,"menu_item_id":"3e000000-0000-4000-8000-000000000001",)"
           R"("round_fired_at":"2024-07-15T09:00:00Z","round_number":1,"voided":)" + (voided ? "true" : "false") + "}";
  };
  const std::string record =
      R"({"branch_id":"11111111-1111-4111-8111-111111111111","id":")" + std::string(kTicket) + R"(","items":[)" +
      item("1e000000-0000-4000-8000-000000000001", R"({"name":"Tea","qty":4294967299})", false) + "," +
      item("1e000000-0000-4000-8000-000000000002", R"({"name":"Cake"})", true) + "," +
      item("1e000000-0000-4000-8000-000000000003", R"({"name":"Soup"})", false) +
      R"(],"opened_at":"2024-07-15T08:30:00Z","opened_by":"5e11e500-0000-4000-8000-000000000001",)"
      R"("status":"settled","subtotal":1800})";
  // This settlement makes the open ticket the source for every step below; the record, the void
  // and the rounds then change the answer one at a time.
  queue("s1", "settle_open_ticket", "order", std::string(kTicket), "{}");
  EXPECT_EQ(entries(kTicket, R"({"items":[]})").value(), std::nullopt);  // no synced record: none
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, 'b', 1, ?2)", kTicket, record));
  }
  const std::string void_soup = R"({"item_id":"1e000000-0000-4000-8000-000000000003","request":{},"ticket_id":")" +
                                std::string(kTicket) + R"("})";
  // Queued under entity "open_ticket", so it is not among the order's own commands; it reaches the
  // answer through the ticket source, by the Soup line's item_id.
  queue("v1", "void_ticket_line", "open_ticket", std::string(kTicket), void_soup);
  // Tea's qty 4294967299 is 2^32 + 3. It is expected to be clamped to INT32_MAX; cutting it to 32
  // bits would give 3.
  const std::vector<ItemFigure> tea = {{"Tea", "3e000000-0000-4000-8000-000000000001", INT32_MAX, 600}};
  EXPECT_EQ(entries(kTicket, R"({"items":[]})").value(), tea);  // cake voided there, soup here

  // A round the server already holds changes nothing; one fired later leaves the items unknown.
  const auto round = [&](std::string id) {
    return R"({"request":{"items":[]},"round_id":")" + id + R"(","ticket_id":")" + std::string(kTicket) + R"("})";
  };
  queue("r1", "ticket_add_round", "open_ticket", std::string(kTicket), round("r1"));  // queued 08:59
  EXPECT_EQ(entries(kTicket, R"({"items":[]})").value(), tea);
  queue("r2", "ticket_add_round", "open_ticket", std::string(kTicket), round("r2"));
  // Moves r2 past the record's newest round, fired at 09:00. The answer becomes none even though
  // r2's item list is empty, so the time decides here, not the content.
  exec("UPDATE outbox SET event_at = '2024-07-15T09:30:00Z' WHERE id = 'r2'");
  EXPECT_EQ(entries(kTicket, R"({"items":[]})").value(), std::nullopt);
}

TEST_F(OrderItemEntriesTest, TheSourcesNameNothingYetAndStoreFailuresAreInternal) {
  queue("c1", "create_order", "order", "o1", R"({"request":{"items":[{"menu_item_id":"m1","quantity":1}]}})");
  ItemLookupCache cache;
  {
    // The inner block releases the lock before entries() below takes it again.
    auto locked = store->store_lock();
    auto got = order_item_entries(locked.conn(), "o1", json::Value(), cache);
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
  }
  // With the table gone, the outbox read itself fails. The order passed next is null, so the
  // search has to get as far as that read, and the failure must surface as an error instead of as
  // missing items.
  exec("DROP TABLE outbox");
  auto got = entries("o1", "null");
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().detail.starts_with("db: ")) << got.error().detail;
  auto locked = store->store_lock();
  EXPECT_FALSE(queued_item_source(locked.conn(), "o1"));
}

}  // namespace
}  // namespace velto::metrics
