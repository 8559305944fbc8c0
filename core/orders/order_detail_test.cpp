/*
 * Exercises the order detail in two steps: first the conversion of one JSON value, which needs no
 * store, then the look-up by id against a store holding cached copies, ledger rows and queued
 * items. order_text builds the stored texts, and the fixture's helpers put them in the cache or
 * the ledger under fixed ids. Each source is given its own teller name, so the name in the answer
 * tells which source was used. The later tests queue a void or a refund, then change the outbox
 * status to see the overlay come and go.
 */
#include "core/orders/order_detail.h"

#include <gmock/gmock.h>

#include <string>

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/local.h"
#include "core/ledger/writer.h"
#include "api/models/order_test_fixtures.h"
#include "api/models/record_test_support.h"

namespace velto::orders {
namespace {

using ledger::LedgerConn;
using ledger::LedgerWriteOrigin;
using ledger::test::j;

// The order's two names: cached copies are stored under this one, ledger rows under kOkey. Queued
// items and refunds below use one or the other, so many expectations hold only when both are taken
// as the same order.
constexpr std::string_view kServerId = "22222222-2222-4222-8222-222222222222";
constexpr std::string_view kOkey = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
// Leaves out "cost_missing", "addons", "optionals" and "name_translations", so a text with this
// line reads as an OrderFull only after the conversion has filled them in.
constexpr std::string_view kLine =
    R"({"deductions_snapshot":null,"id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","item_name":"Latte",)"
    R"("line_total":1140,"order_id":"22222222-2222-4222-8222-222222222222","quantity":1,"unit_price":1140})";

// A server order as the ledger or the cache holds it, with one field changed when asked.
std::string order_text(std::string_view teller_name, std::string_view extra_key = "", std::string_view extra = "") {
  // The extra change is applied last, so it can also replace the "items" set here. An empty
  // `extra` removes the key; an empty JSON string has to be passed with its quotes, as the
  // "teller_id" case does.
  json::Value v = api::test::parse_or_die(api::test::kMinimalOrder);
  v.set("idempotency_key", json::Value(kOkey));
  v.set("teller_name", json::Value(teller_name));
  v.set("items", j("[" + std::string(kLine) + "]"));
  if (!extra_key.empty()) {
    if (extra.empty()) v.as_object()->erase(extra_key);
    else v.set(std::string(extra_key), j(extra));
  }
  return json::to_string(v);
}

TEST(OrderDetailFromLedgerTest, FillsWhatAStoredOrderLacksAndRefusesTheRest) {
  // A stored order without the keys the ledger's own writers may leave out.
  json::Value stored = j(order_text("Mona"));
  for (std::string_view k : {"delivery_fee", "discount_value", "order_type", "payment_legs", "shift_id"})
    stored.as_object()->erase(k);
  // Null rather than erased like the five keys above, so both ways of lacking a value are covered.
  stored.set("discount_amount", json::Value());
  // The parameter is taken by value, so the defaults are filled into a copy and `stored` stays
  // incomplete.
  auto r = order_detail_from_ledger(stored);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->delivery_fee, 0);
  EXPECT_EQ(r->discount_amount, 0);
  EXPECT_EQ(r->discount_value, 0);
  EXPECT_EQ(r->order_type, "takeaway");
  EXPECT_TRUE(r->payment_legs.empty());
  // The copied "till_id" stands in for the erased shift, so the two ids must be equal.
  EXPECT_EQ(r->shift_id, r->till_id);
  ASSERT_EQ(r->items.size(), 1u);
  EXPECT_TRUE(r->items[0].cost_missing);
  EXPECT_TRUE(r->items[0].addons.empty() && r->items[0].optionals.empty());
  EXPECT_EQ(r->items[0].name_translations, j("{}"));

  struct Case {
    const char* name;
    json::Value value;
  };
  // At the top level a null counts as lacking, but on a line a default is given just for a missing
  // key. The null therefore stays and cannot be read as a list.
  json::Value null_addons = j(order_text("Mona"));
  (*null_addons.as_object())["items"].as_array()->at(0).set("addons", json::Value());
  // A complete line in its positional form, which reads as a line elsewhere, never in a stored order.
  json::Value array_line = j(order_text("Mona"));
  {
    json::Value line = j(kLine);
    line.set("cost_missing", json::Value(false));
    line.set("addons", j("[]"));
    line.set("optionals", j("[]"));
    line.set("name_translations", j("{}"));
    // Proves that the positional line is readable by itself, so the refusal below comes from the
    // stored order's rule that lines are objects and not from a badly built array.
    ASSERT_TRUE(json::from_value<api::OrderItemFull>(j(api::test::array_form<api::OrderItemFull>(json::to_string(line)))));
    array_line.set("items", j("[" + api::test::array_form<api::OrderItemFull>(json::to_string(line)) + "]"));
  }
  // Cut to 32 bits, 5000000000 would become 705032704, a believable total, and -2147483649 would
  // become 2147483647. Both must give no detail instead.
  const Case refused[] = {
      {"not an object", j("[1]")},
      {"a line that is not an object", array_line},
      {"a line key given as null is left as it is", null_addons},
      {"a total beyond 32 bits is refused, never wrapped", j(order_text("Mona", "total_amount", "5000000000"))},
      {"an order number beyond 32 bits", j(order_text("Mona", "order_number", "-2147483649"))},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(order_detail_from_ledger(c.value).has_value()) << c.name;
  }
}

class OrderDetailLocalTest : public ledger::test::LedgerFixture {
 protected:
  // The lock is held until this helper returns, which has to be before order_detail_local takes it
  // on the same thread. The copy is fetched at 1, so a row stamped later may lend it its status
  // and void fields, but not its teller name.
  void cache(std::string_view order_id, std::string_view raw) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute("INSERT INTO order_details(order_id, raw, fetched_at) VALUES(?1, ?2, 1)",
                                      order_id, raw));
  }
  // Writes through the ledger's own upsert inside a transaction, under kOkey whatever the record
  // says. The default origin, a server feed, gives the row the server id that the look-up demands.
  void ledger_row(std::string_view record,
                  ledger::LedgerWriteOrigin origin = ledger::LedgerWriteOrigin::ServerFeed(5)) {
    ASSERT_TRUE(in_tx(
        [&](ledger::LedgerConn db) { return ledger::ledger_upsert(db, ledger::kOrder, kOkey, j(record), origin); }));
  }
  // The teller name of the detail found, "none", or the error's detail.
  std::string found(std::string_view id) {
    auto r = order_detail_local(*store, id);
    if (!r) return r.error().detail;
    return *r ? (*r)->order.teller_name : "none";
  }
  // A missing detail is recorded as a failure and returned as an empty text, so the caller's
  // comparison fails too and nothing empty is dereferenced.
  std::string status(std::string_view id) {
    auto r = order_detail_local(*store, id);
    EXPECT_TRUE(r && *r) << id;
    return r && *r ? (*r)->order.status : "";
  }
  // One key serves as outbox id, idempotency key, entity id and "client_ref", which ties the
  // queued item to its ledger record. It is pasted into the JSON unescaped, so it must hold no
  // quotes or backslashes. `order_id` may be either name of the order.
  void local_refund(std::string key, std::int64_t amount, std::string_view order_id) {
    store::NewOutboxEntry e;
    e.id = key;
    e.op_type = "refund_order";
    e.idempotency_key = key;
    e.payload = "{}";
    e.event_at = "2024-07-15T12:00:00Z";
    e.entity_type = "refund";
    e.entity_id = key;
    const std::string record = R"({"client_ref":")" + key + R"(","order_id":")" + std::string(order_id) +
                               R"(","till_id":"T","amount":)" + std::to_string(amount) +
                               R"(,"method":"cash","is_cash":true,"issued_at":"2024-07-15T12:00:00Z"})";
    ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) { return ledger::ledger_append_local_refund(db, e, j(record)); }));
  }
};

TEST_F(OrderDetailLocalTest, TheCachedCopyWinsAndTheLedgerRowStandsIn) {
  cache(kServerId, order_text("Cached"));
  ledger_row(order_text("Ledger"));
  EXPECT_EQ(found(kServerId), "Cached");
  EXPECT_EQ(found(kOkey), "Ledger");  // the cache is keyed by the server id only
  // An id that neither source knows is an empty answer, not an error.
  EXPECT_EQ(found("33333333-3333-4333-8333-333333333333"), "none");
}

TEST_F(OrderDetailLocalTest, FallsBackOrFindsNothingAsTheSourcesAllow) {
  struct Case {
    const char* name;
    // Without a value here or in `row`, that source is left empty for the case.
    std::optional<std::string> cached;
    std::optional<std::string> row;
    ledger::LedgerWriteOrigin origin;
    std::string want;
  };
  // The first cases spoil the cached copy at different depths: the text, its shape, then the
  // conversion. The later ones spoil the row. Each unreadable source leads to the next one or to
  // "none", and no case ends in an error text.
  const Case cases[] = {
      {"cache not JSON", "not json", order_text("Ledger"), ledger::LedgerWriteOrigin::ServerFeed(5), "Ledger"},
      {"cache not an object", "[1,2]", order_text("Ledger"), ledger::LedgerWriteOrigin::ServerFeed(5), "Ledger"},
      {"cache does not convert", R"({"id":"x"})", order_text("Ledger"), ledger::LedgerWriteOrigin::ServerFeed(5),
       "Ledger"},
      {"cache does not convert, no row", R"({"id":"x"})", std::nullopt, ledger::LedgerWriteOrigin::ServerFeed(5),
       "none"},
      {"cache alone", order_text("Cached"), std::nullopt, ledger::LedgerWriteOrigin::ServerFeed(5), "Cached"},
      {"row without a server id", std::nullopt, order_text("Ledger"), ledger::LedgerWriteOrigin::Local(), "none"},
      {"row with no lines", std::nullopt, order_text("Ledger", "items", "[]"), ledger::LedgerWriteOrigin::ServerFeed(5),
       "none"},
      {"row without items", std::nullopt, order_text("Ledger", "items"), ledger::LedgerWriteOrigin::ServerFeed(5),
       "none"},
      {"row with items not a list", std::nullopt, order_text("Ledger", "items", "\"x\""),
       ledger::LedgerWriteOrigin::ServerFeed(5), "none"},
      {"row whose teller id is empty", std::nullopt, order_text("Ledger", "teller_id", "\"\""),
       ledger::LedgerWriteOrigin::ServerFeed(5), "none"},
      {"row whose waiver names no id", std::nullopt, order_text("Ledger", "service_charge_waived_by", "\"Omar\""),
       ledger::LedgerWriteOrigin::ServerFeed(5), "none"},
      {"row without its time", std::nullopt, order_text("Ledger", "created_at", "null"),
       ledger::LedgerWriteOrigin::ServerFeed(5), "none"},
      {"row with lines and a server id", std::nullopt, order_text("Ledger"), ledger::LedgerWriteOrigin::ServerFeed(5),
       "Ledger"},
  };
  for (const Case& c : cases) {
    // Every case reuses the same ids, so a copy or row left from the case before could answer in
    // place of the one under test.
    exec("DELETE FROM order_details; DELETE FROM ledger_orders;");
    if (c.cached) cache(kServerId, *c.cached);
    if (c.row) {
      ledger_row(*c.row, c.origin);
      // A local row keeps its own key and has no server id.
      EXPECT_EQ(found(kOkey), c.want) << c.name;
    }
    // A local row is not known by the server id, so that look-up is made just for the server-fed
    // cases, including those with no row at all.
    if (c.origin != ledger::LedgerWriteOrigin::Local()) {
      EXPECT_EQ(found(kServerId), c.want) << c.name;
    }
  }
}

TEST_F(OrderDetailLocalTest, AQueuedVoidShowsOverTheCachedCopy) {
  cache(kServerId, order_text("Cached"));
  ledger_row(order_text("Ledger"));
  // The void names the order by its local key while the detail is asked for by server id, so it
  // shows only if the two are matched.
  queue("v1", "void_order", "order", std::string(kOkey),
        R"({"request":{"voided_at":"2024-07-15T11:00:00+03:00","reason":"wrong_item","note":"spilled"}})");
  auto r = order_detail_local(*store, kServerId);
  ASSERT_TRUE(r && *r);
  // The cached copy is still the base; the void changes its status and void fields alone.
  EXPECT_EQ((*r)->order.teller_name, "Cached");
  EXPECT_EQ((*r)->order.status, "voided");
  EXPECT_EQ((*r)->order.void_reason, std::optional<std::string>("wrong_item"));
  EXPECT_EQ((*r)->order.void_note, std::optional<std::string>("spilled"));
  // The request's own offset is kept: the time is not turned into 08:00 UTC.
  EXPECT_EQ((*r)->order.voided_at.value().to_rfc3339(), "2024-07-15T11:00:00+03:00");

  // Dead still means the terminal intends it; acknowledged means the server has it.
  exec("UPDATE outbox SET status='dead'");
  EXPECT_EQ(status(kServerId), "voided");
  // The update touches the outbox alone, so with no void left to lay over, the status falls back
  // to what the stored texts say.
  exec("UPDATE outbox SET status='acked'");
  EXPECT_EQ(status(kServerId), "completed");
}

TEST_F(OrderDetailLocalTest, AQueuedVoidShowsOnTheLedgerRowWithoutACache) {
  ledger_row(order_text("Ledger"));
  // An unreadable payload must not hide the void itself: the status still changes, and the reason
  // and time come from defaults.
  queue("v1", "void_order", "order", std::string(kOkey), "not json");
  auto r = order_detail_local(*store, kServerId);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->order.status, "voided");
  EXPECT_EQ((*r)->order.void_reason, std::optional<std::string>("other"));
  EXPECT_EQ((*r)->order.voided_at.value().to_rfc3339(), "2024-07-15T08:59:00Z");  // the item's event time
}

TEST_F(OrderDetailLocalTest, AQueuedRefundShowsOverTheCachedCopy) {
  cache(kServerId, order_text("Cached"));  // total 1140
  ledger_row(order_text("Ledger"));
  EXPECT_EQ(status(kServerId), "completed");

  // 500 of 1140 is refunded, which is short of the total, so the order is partially refunded under
  // either id.
  local_refund("r1", 500, kServerId);
  EXPECT_EQ(status(kServerId), "partially_refunded");
  EXPECT_EQ(status(kOkey), "partially_refunded");

  // A refund the server already has, taken before the server named the order, completes it.
  ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) {
    // This refund carries the local key as its "order_id", while the queued one carries the server
    // id. Both must be added, 500 + 640 = 1140, to reach the total; 500 alone would leave the
    // order partially refunded.
    return ledger::ledger_upsert(
        db, ledger::kRefund, "r0",
        j(R"({"id":"srv-r0","client_ref":"r0","order_id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc",)"
          R"("till_id":"T","amount":640,"method":"card","is_cash":false,"issued_at":"2024-07-15T11:00:00Z"})"),
        ledger::LedgerWriteOrigin::ServerFeed(3));
  }));
  EXPECT_EQ(status(kServerId), "refunded");

  // Once the queued refund is acknowledged, the cached copy speaks for itself again.
  exec("UPDATE outbox SET status='acked'");
  // The ledger's refunds still add up to 1140, but they change the status only while one of them
  // is queued.
  EXPECT_EQ(status(kServerId), "completed");

  // A void wins over a refund.
  exec("UPDATE outbox SET status='pending'");
  // With the refund pending again the status would be "refunded"; the queued void must take
  // precedence.
  queue("v1", "void_order", "order", std::string(kOkey), "{}");
  EXPECT_EQ(status(kServerId), "voided");
}

TEST_F(OrderDetailLocalTest, AStoreFailureIsReportedAndTheLockLetGo) {
  // A failed cache read has to surface as an error and not pass for an empty cache, which would
  // lead on to the ledger.
  exec("DROP TABLE order_details");
  EXPECT_EQ(found(kServerId), "db: no such table: order_details");
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 0);  // the store is free again
}

}  // namespace
}  // namespace velto::orders
