/*
 * Checks how synced tickets and queued voids become views. The first tests feed JSON text through
 * the real reader into ticket_line_from_item and open_ticket_view_from_record, so the decoding of
 * the models is exercised as well. item_text builds one item, item wraps it as a lone record, and
 * ticket places two of them in a priced bill. The last test needs a store: it writes void commands
 * in several outbox statuses and reads them back through queued_line_voids.
 */
#include "core/tables/open_tickets.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/json/reader.h"
#include "core/store/outbox_status_test_fixture.h"
#include "core/tables/tables_test_fixture.h"

namespace velto::tables {
namespace {

constexpr std::string_view kTea = "1e000000-0000-4000-8000-000000000001";
constexpr std::string_view kCake = "1e000000-0000-4000-8000-000000000002";

// `line` is spliced in as raw JSON, not quoted, so a case can pass null or an object. The caller
// must hand in valid JSON.
std::string item_text(std::string_view id, std::int32_t total, std::string_view line, bool voided = false) {
  return R"({"id":")" + std::string(id) + R"(","line":)" + std::string(line) + R"(,"line_total":)" +
         std::to_string(total) + R"(,"menu_item_id":null,"round_fired_at":"2024-07-15T09:00:00Z","round_number":1,)" +
         R"("voided":)" + (voided ? "true" : "false") + "}";
}

api::OpenTicketItemView item(std::string_view line, std::int32_t total = 100) {
  auto read = json::from_json<api::OpenTicketItemView>(item_text(kTea, total, line));
  // A fixture that does not parse is recorded as a failure with the reader's message. The default
  // record returned after it lets the test go on without dereferencing an empty result.
  EXPECT_TRUE(read) << (read ? "" : read.error().message);
  return read ? *read : api::OpenTicketItemView{};
}

// A ticket of tea 600 and cake 400 (subtotal 1000), its bill priced at 10 % service charge and 10 %
// tax on top, with `extra` members spliced in.
api::OpenTicketView ticket(bool cake_voided_on_server = false, std::string_view extra = "") {
  // The stored figures agree with each other: 1000 + 100 service charge = 1100, 10 % tax on that
  // is 110, total 1210. `extra` follows the last member, so it must be empty or begin with a
  // comma. service_charge_taxable is left out on purpose of the default: the tests pass their own.
  const std::string text =
      R"({"bill":{"discount_amount":0,"service_charge_amount":100,"service_charge_rate":0.1,"subtotal":1000,)"
      R"("tax_amount":110,"tax_inclusive":false,"tax_rate":0.1,"total":1210},)"
      R"("branch_id":"11111111-1111-4111-8111-111111111111","id":"71c4e700-0000-4000-8000-00000000000a",)"
      R"("items":[)" + item_text(kTea, 600, R"({"name":"Tea"})") + "," +
      item_text(kCake, 400, R"({"name":"Cake"})", cake_voided_on_server) +
      R"(],"opened_at":"2024-07-15T08:30:00Z","opened_by":"5e11e500-0000-4000-8000-000000000001",)"
      R"("status":"open","subtotal":1000)" + std::string(extra) + "}";
  auto read = json::from_json<api::OpenTicketView>(text);
  EXPECT_TRUE(read) << (read ? "" : read.error().message);
  return read ? *read : api::OpenTicketView{};
}

TEST(OpenTicketLineTest, TheLineObjectIsReadLenientlyAndQuantitiesHoldTo32Bits) {
  struct Case {
    std::string_view line;
    std::string name;
    std::int32_t qty;
    std::optional<std::string> size;
    std::vector<std::string> modifiers;
    bool combo;
  };
  // Each row holds the JSON and what should come out. The size rows show that the one-size label
  // is recognised in any of the two spellings and with spaces round it, while " L" keeps its
  // space. The modifiers row drops the number 1 and keeps the texts in order.
  const Case cases[] = {
      {"null", "Item", 1, std::nullopt, {}, false},
      {R"({"name":7,"qty":2.5,"size_label":"  "})", "Item", 1, std::nullopt, {}, false},
      {R"({"qty":2.0,"size_label":" ONE_SIZE "})", "Item", 1, std::nullopt, {}, false},
      // Past the 32-bit range a quantity saturates rather than showing its low bits (2^32 + 3).
      {R"({"name":"","qty":4294967299,"size_label":"One_Size"})", "", INT32_MAX, std::nullopt, {}, false},
      {R"({"qty":-4294967299})", "Item", INT32_MIN, std::nullopt, {}, false},
      {R"({"qty":18446744073709551615})", "Item", INT32_MAX, std::nullopt, {}, false},
      {R"({"name":"Tea","qty":-3,"size_label":" L","modifiers":["oat",1,"hot"],"combo":false})", "Tea", -3, " L",
       {"oat", "hot"}, false},
      {R"({"name":"Meal","combo":true})", "Meal", 1, std::nullopt, {}, true},
      {R"({"name":"Meal","combo":null,"line_kind":"combo"})", "Meal", 1, std::nullopt, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ledger::TicketLineView line = ticket_line_from_item(item(c.line));
    EXPECT_EQ(line.name, c.name);
    EXPECT_EQ(line.quantity, c.qty);
    EXPECT_EQ(line.size_label, c.size);
    EXPECT_EQ(line.modifiers, c.modifiers);
    EXPECT_EQ(line.combo, c.combo);
    // The id and the round's time come from the item and not from "line", so they hold in every
    // row, also where "line" is null.
    EXPECT_EQ(line.id, kTea);
    EXPECT_EQ(line.round_label, "2024-07-15T09:00:00Z");
  }
}

// A line carries its other names as the catalog's records do; the locale picks one, the plain name
// standing in. Without a locale the stored name stays (the ledger and the metrics keep it).
TEST(OpenTicketLineTest, TheLocalePicksTheLinesTranslatedName) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> locale;
    std::string name;
  };
  // "ar_EG" has no entry of its own and takes the one for "ar". A missing entry, an empty one and
  // null translations all give back "Tea". The last row has no plain name, yet the translation is
  // used rather than "Item".
  const Case cases[] = {
      {R"({"name":"Tea","name_translations":{"ar":"شاي"}})", "ar", "شاي"},
      {R"({"name":"Tea","name_translations":{"ar":"شاي"}})", "ar_EG", "شاي"},
      {R"({"name":"Tea","name_translations":{"ar":"شاي"}})", "en", "Tea"},
      {R"({"name":"Tea","name_translations":{"ar":"شاي"}})", std::nullopt, "Tea"},
      {R"({"name":"Tea","name_translations":{"ar":""}})", "ar", "Tea"},
      {R"({"name":"Tea","name_translations":null})", "ar", "Tea"},
      {R"({"name":"Tea"})", "ar", "Tea"},
      {R"({"name_translations":{"ar":"شاي"}})", "ar", "شاي"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + std::string(c.locale.value_or("-")));
    // The two overloads are called separately because neither takes an optional; a row without a
    // locale has to go through the one that has no such parameter.
    const ledger::TicketLineView line =
        c.locale ? ticket_line_from_item(item(c.line), *c.locale) : ticket_line_from_item(item(c.line));
    EXPECT_EQ(line.name, c.name);
  }
}

TEST(OpenTicketViewTest, QueuedVoidsTakeLinesOffOnceAndPriceTheBillAgain) {
  struct Case {
    std::string name;
    bool cake_voided_on_server;
    std::set<std::string> voids;
    std::int64_t subtotal;
    std::int64_t bill_total;
    std::vector<bool> voided;
  };
  // With the cake gone the bill is priced again: 600 + 60 service charge = 660, tax 66, total 726.
  // With both lines gone it comes to 0. An id that matches no line adds nothing to the voided sum,
  // so the stored 1210 stays.
  const Case cases[] = {
      {"nothing queued keeps the stored bill", false, {}, 1000, 1210, {false, false}},
      {"a queued void of the cake", false, {std::string(kCake)}, 600, 726, {false, true}},
      // Voided on the server and queued here: its total is already out of the record's subtotal.
      {"voided there and queued here counts once", true, {std::string(kCake)}, 1000, 1210, {false, true}},
      {"every line voided", false, {std::string(kTea), std::string(kCake)}, 0, 0, {true, true}},
      {"a void of a line not on the ticket", false, {"00000000-0000-4000-8000-000000000009"}, 1000, 1210,
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The final true is the default for service charge taxability. It is what puts tax on the 60
    // of service charge in the repriced case: 66 of tax rather than 60.
    const ledger::TicketView view = open_ticket_view_from_record(ticket(c.cake_voided_on_server), false, c.voids, true);
    EXPECT_EQ(view.subtotal, c.subtotal);
    // An assertion that stops the test here, as the lines below dereference the bill.
    ASSERT_TRUE(view.bill);
    EXPECT_EQ(view.bill->subtotal, c.subtotal);
    EXPECT_EQ(view.bill->total, c.bill_total);
    EXPECT_TRUE(view.bill->service_charge_taxable);  // the stored bill leaves it unset: the default
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines[0].voided, c.voided[0]);
    EXPECT_EQ(view.lines[1].voided, c.voided[1]);
  }
}

TEST(OpenTicketViewTest, TheTicketsFieldsComeFromTheRecord) {
  const std::string extra =
      R"(,"ready":true,"ticket_ref":"T-7","table_id":"7ab1e000-0000-4000-8000-000000000001","opened_by_name":"",)"
      R"("customer_name":"Mona","guest_count":4,"discount_type":"fixed","discount_value":100)";
  // The default passed is false this time, so service charge is not taxed: tax is 10 % of 300, not
  // of 330.
  ledger::TicketView view = open_ticket_view_from_record(ticket(false, extra), true, {std::string(kTea)}, false);
  EXPECT_EQ(view.id, "71c4e700-0000-4000-8000-00000000000a");
  EXPECT_EQ(view.ticket_ref, "T-7");
  EXPECT_EQ(view.table_id, "7ab1e000-0000-4000-8000-000000000001");
  EXPECT_TRUE(view.ready);
  EXPECT_EQ(view.opened_by_name, std::nullopt);  // an empty name is none
  EXPECT_EQ(view.customer_name, "Mona");
  EXPECT_EQ(view.guest_count, 4);
  EXPECT_EQ(view.opened_at, "2024-07-15T08:30:00Z");
  EXPECT_TRUE(view.queued);
  // Tea voided here: 400 less the record's fixed 100, then 10 % service charge and 10 % tax.
  ASSERT_TRUE(view.bill);
  EXPECT_EQ(view.bill->discount, 100);
  EXPECT_EQ(view.bill->total, 300 + 30 + 30);
  EXPECT_FALSE(view.bill->service_charge_taxable);

  // Ready only while open; a record without a bill shows none.
  api::OpenTicketView held = ticket(false, R"(,"ready":true)");
  // The record still says ready, so it is the changed status alone that must turn the view's flag
  // off.
  held.status = "settling";
  held.bill.reset();
  view = open_ticket_view_from_record(held, false, {}, true);
  EXPECT_FALSE(view.ready);
  EXPECT_EQ(view.bill, std::nullopt);
}

class QueuedLineVoidsTest : public test::TablesFixture {
 protected:
  // Writes one command and then sets its status directly, which gives rows in states such as
  // "dead" without running any delivery. Both writes happen under one store lock. A failed ASSERT
  // leaves this helper but not the calling test.
  void queue(std::string id, std::string payload, std::string status) {
    store::NewOutboxEntry e;
    // Copied here because `id` is moved into the idempotency key two lines down; swapping the two
    // would leave the entry without its id.
    e.id = id;
    e.op_type = "void_ticket_line";
    e.idempotency_key = std::move(id);
    e.payload = std::move(payload);
    e.event_at = "2024-07-15T08:59:00Z";
    auto locked = store->store_lock();
    const auto seq = store::outbox_insert(locked, e);
    ASSERT_TRUE(seq);
    ASSERT_TRUE(store::put_outbox_status(locked.conn(), *seq, status));
  }
  static std::string void_of(std::string_view line) {
    return R"({"item_id":")" + std::string(line) + R"(","request":{},"ticket_id":"71c4e700-0000-4000-8000-00000000000a"})";
  }
};

TEST_F(QueuedLineVoidsTest, PendingInflightAndDeadVoidsCountAckedAndUnreadableOnesDoNot) {
  queue("v1", void_of("line-pending"), "pending");
  queue("v2", void_of("line-inflight"), "inflight");
  queue("v3", void_of("line-dead"), "dead");
  queue("v4", void_of("line-acked"), "acked");
  // Pending, so its status alone would let it count. It must be skipped without turning the whole
  // read into an error.
  queue("v5", "{not json", "pending");
  auto voids = queued_line_voids(*store);
  ASSERT_TRUE(voids) << voids.error().display();
  // The result is a set, so the expected ids stand in sorted order and not in the order they were
  // queued.
  EXPECT_EQ(*voids, (std::set<std::string>{"line-dead", "line-inflight", "line-pending"}));
}

}  // namespace
}  // namespace velto::tables
