/*
 * Runs the staff-drink row functions against the fixture's store and checks what they leave in
 * ledger_staff_drinks, the outbox, the kv table and the event log. Tests put ledger rows and
 * outbox items in place first, then hand over a server copy, a removal or a sale's answer. No
 * server takes part: answers are literal JSON passed straight to finish_staff_drink_replay. The
 * helpers take the store lock themselves, so a test that needs the connection directly holds it in
 * a block of its own or at the end of a loop round.
 */
#include "core/staff/staff_drink_rows.h"

#include <gtest/gtest.h>

#include "api/models/queued_commands.h"
#include "core/ledger/staff_drink.h"
#include "core/staff/staff_drink_record.h"
#include "core/staff/staff_test_fixture.h"
#include "core/store/outbox.h"
#include "core/store/outbox_status_test_fixture.h"

namespace velto::staff {
namespace {

// Full UUIDs, because sale() puts these through Uuid::parse; tests that don't build a sale get by
// with short ids such as "x1".
constexpr std::string_view kDrinkA = "d0000000-0000-4000-8000-00000000000a";
constexpr std::string_view kDrinkB = "d0000000-0000-4000-8000-00000000000b";

// The helpers work together through the drink ids: sale_rows() writes the ledger rows whose ids
// sale() puts on its order lines, and queue() derives its item id and entity id from the same
// drink id.
class StaffDrinkRowsTest : public test::StaffFixture {
 protected:
  obs::EventLogRing log{clock};

  // Parses the raw text before storing it, so it can't plant a row whose raw is not JSON. A failed
  // ASSERT here ends the helper, not the test that called it.
  void row(std::string_view raw, std::string_view origin = "local") {
    auto locked = store->store_lock();
    ASSERT_TRUE(ledger::upsert_staff_drink_row({locked.conn(), locked.clock()}, json::parse(raw).value(), origin));
  }
  // The new entry carries no status, so it is inserted first and then given the wanted status
  // through the sequence number the insert returned.
  void queue(std::string_view id, std::string_view status) {
    store::NewOutboxEntry item{.id = "staff_drink:" + std::string(id), .op_type = "record_staff_drink",
                               .idempotency_key = "k" + std::string(id), .payload = "{}", .event_at = "",
                               .entity_type = "record_staff_drink", .entity_id = std::string(id)};
    auto locked = store->store_lock();
    const auto seq = store::outbox_insert(locked, item);
    ASSERT_TRUE(seq);
    ASSERT_TRUE(store::put_outbox_status(locked.conn(), *seq, status));
  }
  // No raw text stands for a removal by the server; otherwise the parsed object is the server's
  // copy.
  Result<void> apply(std::string_view id, std::optional<std::string_view> raw) {
    auto locked = store->store_lock();
    std::optional<json::Value> value;
    if (raw) value = json::parse(*raw).value();
    return apply_server_staff_drink({locked.conn(), locked.clock()}, "staff_drink", id, value);
  }
  std::string raw_of(std::string_view id) { return text("SELECT raw FROM ledger_staff_drinks WHERE id='" + std::string(id) + "'"); }

  // An acknowledged sale of the two drinks.
  store::OutboxEntry sale(std::optional<std::string> approval_capability = std::nullopt) {
    api::CheckoutCommand cmd;
    for (std::string_view id : {kDrinkA, kDrinkB}) {
      api::OrderItemInput line;
      line.quantity = 1;
      // This id is what ties an order line to its ledger row.
      line.staff_drink = api::StaffDrinkLine{.id = Uuid::parse(id).value(), .note = "Ali"};
      cmd.request.items.push_back(line);
    }
    if (approval_capability) {
      cmd.approval = json::parse(R"({"approver_id":"m","capability":")" + *approval_capability + R"(","id":"a"})").value();
    }
    store::OutboxEntry item;
    // Differs from the "srv-1" of the answers, so a test can tell the sale's item id from the
    // server's order id.
    item.id = "local-order-1";
    item.op_type = "create_order";
    item.payload = json::to_json(cmd);
    // This time, and the user, clock offset and till below, are expected again on each drink's own
    // item when an older server answers.
    item.event_at = "2026-12-18T09:00:00+00:00";
    item.user_id = std::string(test::kTeller);
    item.clock_offset_ms = 250;
    item.till_id = "till-1";
    return item;
  }
  // Both drinks start at comp 300 and extras 50, the figures the pricing test counts from.
  void sale_rows() {
    for (std::string_view id : {kDrinkA, kDrinkB}) {
      row(R"({"id":")" + std::string(id) +
          R"(","branch_id":"B1","business_date":"2026-12-18","quantity":1,"comp_minor":300,"extras_minor":50,)"
          R"("overspent_on_replay":false,"recorded_at":"2026-12-18T09:00:00+00:00","note":"Ali"})");
    }
  }
};

TEST_F(StaffDrinkRowsTest, AServerCopyNeverReplacesADrinkStillOnItsWay) {
  // Compared with the stored raw text as a string, not as parsed JSON, so key order and spacing
  // matter here.
  const std::string local = R"({"branch_id":"B1","business_date":"2026-12-18","id":"x1","note":"mine","quantity":1})";
  const std::string server = R"({"branch_id":"B1","business_date":"2026-12-18","id":"x1","note":"theirs","quantity":1})";
  for (const char* status : {"pending", "inflight", "dead"}) {
    SCOPED_TRACE(status);
    row(local);
    queue("x1", status);
    // Being ignored is not an error: the copy and the removal both return success.
    ASSERT_TRUE(apply("x1", server));
    ASSERT_TRUE(apply("x1", std::nullopt));
    EXPECT_EQ(raw_of("x1"), local);
    auto locked = store->store_lock();
    // Every round reuses the same item id. An item left over as "dead" would also go on shielding
    // the row in the acknowledged case after the loop.
    ASSERT_TRUE(locked.conn().exec("DELETE FROM outbox"));
  }
  // Once acknowledged, the server's copy replaces it; a removal then takes the server's row away,
  // but never a row whose origin is still local.
  queue("x1", "acked");
  ASSERT_TRUE(apply("x1", server));
  EXPECT_EQ(text("SELECT origin FROM ledger_staff_drinks"), "server");
  ASSERT_TRUE(apply("x1", std::nullopt));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_staff_drinks"), 0);
  // Same id and still an acknowledged item, so what protects the row now is its origin and not the
  // outbox.
  row(local);
  ASSERT_TRUE(apply("x1", std::nullopt));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_staff_drinks"), 1);
  // Another type, or a row without an id, is left alone.
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(apply_server_staff_drink({locked.conn(), locked.clock()}, "waste", "x1", std::nullopt));
  }
  // The id argument is given, but the row object itself has no "id".
  ASSERT_TRUE(apply("x2", R"({"branch_id":"B1"})"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_staff_drinks"), 1);
}

TEST_F(StaffDrinkRowsTest, TheDayListIsOldestFirstWithItsSendState) {
  row(R"({"id":"b","branch_id":"B1","business_date":"2026-12-18","quantity":2,"recorded_at":"2026-12-18T10:00:00+00:00"})");
  // 12:00 at +02:00 is 10:00Z, the same instant as b. Sorting the texts would put this row last;
  // comparing instants ties the two and the id decides.
  row(R"({"id":"a","branch_id":"B1","business_date":"2026-12-18","recorded_at":"2026-12-18T12:00:00+02:00","comp_minor":5})");
  row(R"({"id":"c","branch_id":"B1","business_date":"2026-12-18","recorded_at":"2026-12-18T09:00:00Z","order_id":"o1"})");
  // The day before, so it must not appear in the list.
  row(R"({"id":"z","branch_id":"B1","business_date":"2026-12-17","recorded_at":"2026-12-17T09:00:00Z"})");
  {
    auto locked = store->store_lock();
    // Inserted by SQL because row() would fail to parse this raw text.
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_staff_drinks(id, branch_id, business_date, quantity, recorded_at, raw, origin, "
        "local_updated_at) VALUES ('q','B1','2026-12-18',4,'','not json','peer',0)"));
  }
  queue("b", "pending");
  {
    // Row c has no item of its own; it counts as pending because its order_id names this sale,
    // which is still queued.
    store::NewOutboxEntry order{.id = "o1", .op_type = "create_order", .idempotency_key = "o1", .payload = "{}",
                                .event_at = "", .entity_type = "order", .entity_id = "o1"};
    auto locked = store->store_lock();
    ASSERT_TRUE(store::outbox_insert(locked, order));
  }
  const auto list = staff_drinks_today(staff()).value();
  std::vector<std::string> got;
  for (const auto& v : list) got.push_back(v.id + (v.pending ? "*" : ""));
  // The unreadable row first (id ""), then c (09:00Z), then a and b at one instant, by id.
  EXPECT_EQ(got, (std::vector<std::string>{"", "c*", "a", "b*"}));
  // The quantity column holds 4, yet the view shows 1: the values come from the raw JSON, and an
  // unreadable one leaves the defaults.
  EXPECT_EQ(std::tuple(list[0].quantity, list[0].comp_minor.has_value()), std::tuple(1, false));
  EXPECT_EQ(list[2].comp_minor, 5);
  EXPECT_EQ(list[3].quantity, 2);
}

TEST_F(StaffDrinkRowsTest, APricedAnswerSetsCompAndExtras) {
  sale_rows();
  // The second line names a drink the sale doesn't carry, and drink B gets no line at all.
  const auto answer = json::parse(R"({"id":"srv-1","items":[{"staff_drink_id":")" + std::string(kDrinkA) +
                                  R"(","staff_comp_minor":200},{"staff_drink_id":"other","staff_comp_minor":400}]})")
                          .value();
  finish_staff_drink_replay(*store, log, "dev", sale(), answer);
  const auto a = json::parse(raw_of(kDrinkA)).value();
  // The customer's total of 350 stays the same: 50 + 300 - 200 = 150 extras.
  EXPECT_EQ(std::tuple(a.find("comp_minor")->as_i64(), a.find("extras_minor")->as_i64()),
            std::tuple(std::optional<std::int64_t>(200), std::optional<std::int64_t>(150)));
  EXPECT_EQ(*a.find("order_id")->as_string(), "srv-1");
  EXPECT_EQ(raw_of(kDrinkB).find("order_id"), std::string::npos);  // not named by the answer: untouched
  const auto more = json::parse(R"({"id":"srv-1","items":[{"staff_drink_id":")" + std::string(kDrinkA) +
                                R"(","staff_comp_minor":400}]})")
                        .value();
  finish_staff_drink_replay(*store, log, "dev", sale(), more);
  // Counted from the figures just stored: 150 + 200 - 400 = -50, which is held at 0.
  EXPECT_EQ(json::parse(raw_of(kDrinkA)).value().find("extras_minor")->as_i64(), 0);
  // A priced drink is settled by the sale's answer, so nothing is sent separately.
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(StaffDrinkRowsTest, AnOlderServersAnswerQueuesEachDrinkOnThePool) {
  sale_rows();
  // No line has "staff_comp_minor", which is what marks the server as an older one.
  const auto answer = json::parse(R"({"id":"srv-1","items":[{"name":"x"}]})").value();
  finish_staff_drink_replay(*store, log, "dev", sale("orders.staff_drink.record"), answer);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE op_type='record_staff_drink'"), 2);
  const std::string a(kDrinkA);
  EXPECT_EQ(text("SELECT id || '|' || event_at || '|' || user_id || '|' || clock_offset_ms || '|' || till_id || '|' || "
                 "device_id || '|' || entity_id FROM outbox WHERE entity_id='" + a + "'"),
            "staff_drink:" + a + "|2026-12-18T09:00:00+00:00|" + std::string(test::kTeller) + "|250|till-1|dev|" + a);
  // The request takes the order id from the answer but leaves out the row's comp, extras and
  // business date. The approval travels along because its capability is the one for recording
  // staff drinks.
  EXPECT_EQ(text("SELECT payload FROM outbox WHERE entity_id='" + a + "'"),
            R"({"request":{"branch_id":"B1","id":")" + a +
                R"(","note":"Ali","order_id":"srv-1","quantity":1,"recorded_at":"2026-12-18T09:00:00+00:00"},)"
                R"("approval":{"approver_id":"m","capability":"orders.staff_drink.record","id":"a"}})");
  EXPECT_NE(raw_of(kDrinkB).find(R"("order_id":"srv-1")"), std::string::npos);
  EXPECT_EQ(store->kv_get("staff_old_server:local-order-1").value(), "1");
  // The note is found under the server's order id, while the line above reads the flag under the
  // sale's item id; both keys are written.
  EXPECT_EQ(staff_pool_note(*store, "srv-1", "en"),
            "This server doesn't support free staff drinks yet. The sale was kept as the server priced it, and the "
            "drink was recorded on the pool.");
  // One warning for the sale, not one for each of its two drinks.
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message, "this server does not price staff drinks: recorded on the pool the old way");
  // A sale approval of another act does not travel with the drinks.
  {
    auto locked = store->store_lock();
    // With their items gone the drinks are queued afresh, although their rows already carry
    // "srv-1".
    ASSERT_TRUE(locked.conn().exec("DELETE FROM outbox"));
  }
  finish_staff_drink_replay(*store, log, "dev", sale("orders.void"), answer);
  EXPECT_EQ(text("SELECT json_extract(payload,'$.approval') IS NULL FROM outbox LIMIT 1"), "1");
}

TEST_F(StaffDrinkRowsTest, AnAnswerWithoutItemsChangesNothing) {
  sale_rows();
  const std::string before = raw_of(kDrinkA);
  // Without lines there is nothing to tell a pricing server from an older one, so neither path may
  // run.
  for (const char* answer : {R"({"id":"srv-1","items":[]})", R"({"id":"srv-1"})"}) {
    finish_staff_drink_replay(*store, log, "dev", sale(), json::parse(answer).value());
  }
  EXPECT_EQ(raw_of(kDrinkA), before);
  // Counts can't be negative, so a sum of 0 means both are 0.
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox") + count("SELECT COUNT(*) FROM kv WHERE k LIKE 'staff_old_server:%'"), 0);
  EXPECT_EQ(staff_pool_note(*store, "srv-1", "en"), std::nullopt);
  // The key exists here and still gives no note, so its presence alone is not enough.
  put("staff_old_server:srv-2", "");
  EXPECT_EQ(staff_pool_note(*store, "srv-2", "en"), std::nullopt);
}

}  // namespace
}  // namespace velto::staff
