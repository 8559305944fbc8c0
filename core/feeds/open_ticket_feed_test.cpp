/*
 * Checks that the open-ticket list merges the synced rows in the store with the commands in the
 * queue, and that the lines, names and money in the result are right. The helpers write JSON by
 * hand, so a test controls which fields a payload has. Fixture tests put rows and commands into
 * the store, then call read_open_tickets, or build_open_ticket_views when the records are passed
 * in directly. Order matters in them: the views are computed from what was queued before the call.
 * The last two tests need no store and check the line-total and bill arithmetic, mostly at its
 * limits.
 */
#include "core/feeds/open_ticket_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "core/feeds/feeds_test_fixture.h"
#include "base/json/reader.h"
#include "core/tables/open_tickets.h"

namespace velto::feeds {
namespace {

constexpr std::string_view kServer = "a0000000-0000-4000-8000-000000000001";
constexpr std::string_view kSettled = "a0000000-0000-4000-8000-000000000002";
constexpr std::string_view kPeerVoided = "a0000000-0000-4000-8000-000000000003";
constexpr std::string_view kQueued = "b0000000-0000-4000-8000-000000000001";
// The same id as kMirrored in upper case. The peer's command carries this spelling and the list is
// expected to show the lower-case one, so ids are normalised before they are shown.
constexpr std::string_view kMirroredUpper = "C0000000-0000-4000-8000-0000000000AA";
constexpr std::string_view kMirrored = "c0000000-0000-4000-8000-0000000000aa";
constexpr std::string_view kLine1 = "d0000000-0000-4000-8000-000000000001";
constexpr std::string_view kLine3 = "d0000000-0000-4000-8000-000000000003";
// Serves as the round_id of a local command and as the idempotency_key of its mirror, which is how
// the two are recognised as one round.
constexpr std::string_view kRound = "e0000000-0000-4000-8000-000000000001";

// The line is written as not voided and without a menu item. A voided line in a view must
// therefore come from a queued command, and its name from the record itself.
std::string item(std::string_view id, int total, int round, std::string_view fired) {
  return R"({"id":")" + std::string(id) + R"(","line":{"name":"Tea","qty":1},"line_total":)" + std::to_string(total) +
         R"(,"menu_item_id":null,"round_fired_at":")" + std::string(fired) + R"(","round_number":)" +
         std::to_string(round) + R"(,"voided":false})";
}

// The bill inside has a zero discount although the record asks for 10 percent. A discount in a
// view thus shows that the bill was computed again and not copied from here.
std::string record(std::string_view id, std::string_view items, int subtotal, std::string_view status = "open") {
  return R"({"bill":{"discount_amount":0,"service_charge_amount":0,"service_charge_rate":0.1,"subtotal":)" +
         std::to_string(subtotal) + R"(,"tax_amount":0,"tax_inclusive":false,"tax_rate":0,"total":)" +
         std::to_string(subtotal) + R"(},"branch_id":")" + std::string(test::kBranch) +
         R"(","discount_type":"percentage","discount_value":0.1,"id":")" + std::string(id) + R"(","items":[)" +
         std::string(items) +
         R"(],"opened_at":"2026-03-01T09:00:00Z","opened_by":"5e000000-0000-4000-8000-000000000001","status":")" +
         std::string(status) + R"(","subtotal":)" + std::to_string(subtotal) + "}";
}

// `extra` is pasted straight after the items array, so it must be empty or begin with a comma. The
// default items are worth 2 x 1000 = 2000.
std::string open_request(std::string_view extra, std::string_view items = R"([{"quantity":2,"unit_price":1000}])") {
  return R"({"branch_id":")" + std::string(test::kBranch) + R"(","items":)" + std::string(items) +
         std::string(extra) + "}";
}

// Quantity is fixed at 1, so `unit_price` is also what the round adds to the subtotal.
std::string round_payload(std::string_view ticket, std::string_view round_id, int unit_price) {
  return R"({"request":{"items":[{"quantity":1,"unit_price":)" + std::to_string(unit_price) + R"(}]},"round_id":")" +
         std::string(round_id) + R"(","ticket_id":")" + std::string(ticket) + R"("})";
}

class OpenTicketFeed : public test::FeedsFixture {
 protected:
  // Server rows, and items in every state beside them (see the test).
  void seed() {
    put_row("open_ticket", kServer,
            record(kServer, item(kLine1, 1000, 1, "2026-03-01T10:00:00Z") + "," +
                                item(kLine3, 2000, 3, "2026-03-01T10:30:00Z"),
                   3000));
    // Both rows still say "open" on the server, so their absence from the list can come only from
    // the two commands queued below.
    put_row("open_ticket", kSettled, record(kSettled, "", 0));
    put_row("open_ticket", kPeerVoided, record(kPeerVoided, "", 0));
    queue("settle-1", "settle_open_ticket", R"({"ticket_id":")" + std::string(kSettled) + R"("})");
    // An acknowledged settle must not withdraw the ticket: the row is still there and open, and
    // the row decides.
    queue("acked-settle", "settle_open_ticket", R"({"ticket_id":")" + std::string(kServer) + R"("})", "acked");
    queue("peer-void", "lan_mirror", R"({"op":"void_open_ticket","ticket_id":")" + std::string(kPeerVoided) + R"("})");
    // Dead commands are treated by kind: this void still shows on its line, while the dead open
    // further down gives no ticket.
    queue("dead-void-line", "void_ticket_line",
          R"({"item_id":")" + std::string(kLine1) + R"(","request":{},"ticket_id":")" + std::string(kServer) + R"("})",
          "dead");
    // One payload that does not parse must be passed over without failing the whole list.
    queue("not json", "lan_mirror", "{not json");
    // A queued open of the server's ticket: the server's view wins.
    queue("open-server", "open_ticket",
          R"({"request":)" + open_request("") + R"(,"ticket_id":")" + std::string(kServer) + R"("})");
    // A peer's ticket, then a local one queued after it: local tickets still come first.
    queue("peer-fire", "lan_mirror",
          R"({"op":"fire_open_ticket","request":)" + open_request(R"(,"idempotency_key":")" +
                                                                   std::string(kMirroredUpper) + R"(")") +
              "}",
          "inflight", "2026-03-01T11:00:00+02:00");
    // A fixed discount, unlike the percentage on the server rows, so a mix-up between tickets
    // would show in the totals.
    queue("open-local", "open_ticket",
          R"({"request":)" + open_request(R"(,"discount_type":"fixed","discount_value":500)") +
              R"(,"ticket_id":")" + std::string(kQueued) + R"("})",
          "pending", "2026-03-01T11:05:00Z");
    queue("open-dead", "open_ticket",
          R"({"request":)" + open_request("") + R"(,"ticket_id":"f0000000-0000-4000-8000-000000000009"})", "dead");
    // Rounds on the server ticket: one at the instant its round 3 fired (already there), one
    // 1 ms later, mirrored back by a peer under the same key, and one on the queued ticket.
    queue("round-at", "ticket_add_round", round_payload(kServer, "r-at", 700), "pending", "2026-03-01T12:30:00+02:00");
    queue("round-after", "ticket_add_round", round_payload(kServer, kRound, 400), "pending",
          "2026-03-01T10:30:00.001Z");
    queue("round-back", "lan_mirror",
          R"({"op":"add_ticket_round","request":{"idempotency_key":")" + std::string(kRound) +
              R"(","items":[{"quantity":1,"unit_price":400}]},"ticket_id":")" + std::string(kServer) + R"("})");
    // This round's ticket exists only as a queued open, so rounds must be applied after queued
    // tickets have been turned into views.
    queue("round-queued", "ticket_add_round", round_payload(kQueued, "r-q", 3000), "pending",
          "2026-03-01T11:10:00Z");
  }
};

TEST_F(OpenTicketFeed, ServerRowsWithQueuedCommandsInEveryStateMakeOneList) {
  sign_in(0.0, 0.0);
  seed();
  auto list = read_open_tickets(*store, session, "en");
  ASSERT_TRUE(list) << list.error().display();
  std::vector<std::string> ids;
  for (const auto& v : *list) ids.push_back(v.id);
  // Settled and peer-voided tickets withdrawn; the dead open adds nothing; local before mirrored.
  EXPECT_EQ(ids, (std::vector<std::string>{std::string(kServer), std::string(kQueued), std::string(kMirrored)}));

  const ledger::TicketView& server = (*list)[0];
  EXPECT_EQ(server.status, "open");
  EXPECT_TRUE(server.queued);
  // Two synced lines plus round-after. The round at 12:30+02:00 is the instant 10:30Z, equal to
  // round 3 and so left out; comparing the texts would wrongly make it later. The mirrored copy
  // shares kRound and adds nothing.
  ASSERT_EQ(server.lines.size(), 3u);  // the round at round 3's instant is on the server already
  EXPECT_TRUE(server.lines[0].voided) << "a dead line void still marks its line";
  // The synced rounds are 1 and 3, so the new one is numbered from the highest, 3 + 1 = 4.
  // Counting the rounds would give 3.
  EXPECT_EQ(server.lines[2].round_number, 4);
  EXPECT_EQ(server.lines[2].line_total_minor, 400);
  // The voided line's 1000 is out of the sum: 2000 from round 3 and 400 from the queued round.
  EXPECT_EQ(server.subtotal, 2000 + 400);
  ASSERT_TRUE(server.bill);
  // 10 percent of the new subtotal, 2400 x 0.1 = 240, not of the 3000 stored in the record.
  EXPECT_EQ(server.bill->discount, 240) << "the record's percentage discount stays";

  const ledger::TicketView& local = (*list)[1];
  EXPECT_EQ(local.status, "queued");
  EXPECT_TRUE(local.queued);
  // A queued ticket has no server time, so the time its command was queued stands for the opening
  // and also labels its first round.
  EXPECT_EQ(local.opened_at, "2026-03-01T11:05:00Z");
  EXPECT_EQ(local.opened_by_name, "Mona");
  ASSERT_EQ(local.lines.size(), 2u);
  // The request holds neither a name nor a menu item id, so the line falls back to a general word.
  EXPECT_EQ(local.lines[0].name, "Item");
  EXPECT_EQ(local.lines[0].round_number, 1);
  EXPECT_EQ(local.lines[0].round_label, "2026-03-01T11:05:00Z");
  EXPECT_EQ(local.lines[1].round_number, 2);
  EXPECT_EQ(local.subtotal, 2000 + 3000);
  ASSERT_TRUE(local.bill);
  EXPECT_EQ(local.bill->discount, 500) << "a queued ticket keeps its own discount under a queued round";
  // 5000 - 500, with no tax or service charge on top in this session.
  EXPECT_EQ(local.bill->total, 4500);

  // A peer's bill is the branch's open bill here, the peer's to send.
  const ledger::TicketView& mirrored = (*list)[2];
  EXPECT_EQ(mirrored.status, "open");
  EXPECT_FALSE(mirrored.queued);
  EXPECT_FALSE(mirrored.opened_by_name);
  // The queued time is passed on as written, offset included, and not converted to UTC.
  EXPECT_EQ(mirrored.opened_at, "2026-03-01T11:00:00+02:00");
}

// In the other test the local round is queued before its mirror. Here the mirror comes first, so
// recognising the pair must not depend on which one is met first.
TEST_F(OpenTicketFeed, ALocalRoundAndItsMirrorInTheOtherOrderStillShowOnce) {
  sign_in();
  put_row("open_ticket", kServer, record(kServer, item(kLine1, 1000, 1, "2026-03-01T10:00:00Z"), 1000));
  queue("round-back", "lan_mirror",
        R"({"op":"add_ticket_round","request":{"idempotency_key":")" + std::string(kRound) +
            R"(","items":[{"quantity":1,"unit_price":400}]},"ticket_id":")" + std::string(kServer) + R"("})");
  queue("round-local", "ticket_add_round", round_payload(kServer, kRound, 400), "pending", "2026-03-01T12:00:00Z");
  auto list = read_open_tickets(*store, session, "en");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].lines.size(), 2u);
  // 1000 synced plus 400 once; counting both copies would give 1800.
  EXPECT_EQ((*list)[0].subtotal, 1400);
}

// The two entry points differ: reading the list demands a session, while building views from
// records already in hand goes on without one and leaves the bill empty.
TEST_F(OpenTicketFeed, WithoutASessionNothingIsReadAndAQueuedTicketGetsNoBill) {
  auto list = read_open_tickets(*store, session, "en");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().display(), "auth required: not signed in");

  queue("open-local", "open_ticket",
        R"({"request":)" + open_request("") + R"(,"ticket_id":")" + std::string(kQueued) + R"("})");
  // The braces pass no server records, so the one view comes from the queued open alone.
  auto built = build_open_ticket_views(*store, session, {}, "en");
  ASSERT_TRUE(built);
  ASSERT_EQ(built->size(), 1u);
  EXPECT_FALSE((*built)[0].bill);
}

// Passing the record in directly goes round the reading of stored rows, so the building step must
// itself leave out a ticket that is no longer open.
TEST_F(OpenTicketFeed, ARecordHandedOverSettledIsNotShown) {
  sign_in();
  auto settled = json::from_json<api::OpenTicketView>(record(kServer, "", 0, "settled"));
  ASSERT_TRUE(settled);
  auto built = build_open_ticket_views(*store, session, std::vector<api::OpenTicketView>{*settled}, "en");
  ASSERT_TRUE(built);
  EXPECT_TRUE(built->empty());
}

// A bill's lines in the screen's language: a synced line by the translations its record carries,
// a queued round's line by its menu item's, the plain name where a language has none.
TEST_F(OpenTicketFeed, LinesAreNamedInTheScreensLanguage) {
  sign_in();
  constexpr std::string_view kTeaItem = "f1000000-0000-4000-8000-000000000001";
  constexpr std::string_view kCakeItem = "f1000000-0000-4000-8000-000000000002";
  // This line has a translation for "ar" only and no menu item id, so in "en" it must fall back to
  // its plain name and cannot borrow one from the catalog.
  const std::string synced = R"({"id":")" + std::string(kLine1) +
                             R"(","line":{"name":"Tea","name_translations":{"ar":"شاي"},"qty":1},"line_total":500,)"
                             R"("menu_item_id":null,"round_fired_at":"2026-03-01T10:00:00Z","round_number":1,"voided":false})";
  const std::string plain = item(kLine3, 700, 1, "2026-03-01T10:00:00Z");
  put_row("open_ticket", kServer, record(kServer, synced + "," + plain, 1200));
  // The catalog calls the item "Black tea" in "en" while its plain name is "Tea". That difference
  // shows whether a name came from a translation or from the fallback.
  ASSERT_TRUE(store->kv_set("catalog:menu_items",
                            R"([{"id":")" + std::string(kTeaItem) +
                                R"(","name":"Tea","name_translations":{"ar":"شاي","en":"Black tea"}},{"id":")" +
                                std::string(kCakeItem) + R"(","name":"Cake"}])"));
  queue("round-named", "ticket_add_round",
        R"({"request":{"items":[{"menu_item_id":")" + std::string(kTeaItem) +
            R"(","quantity":1,"unit_price":500},{"menu_item_id":")" + std::string(kCakeItem) +
            R"(","quantity":1,"unit_price":300}]},"round_id":"r-n","ticket_id":")" + std::string(kServer) + R"("})",
        "pending", "2026-03-01T11:00:00Z");
  // Names are expected in list order: the translated synced line, the plain synced line, then the
  // queued round's two items as requested. Cake has no translations and reads the same in both
  // languages.
  struct Case {
    std::string_view locale;
    std::vector<std::string> names;
  } cases[] = {
      {"en", {"Tea", "Tea", "Black tea", "Cake"}},
      {"ar", {"شاي", "Tea", "شاي", "Cake"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    auto list = read_open_tickets(*store, session, c.locale);
    ASSERT_TRUE(list) << list.error().display();
    ASSERT_EQ(list->size(), 1u);
    std::vector<std::string> names;
    for (const auto& line : (*list)[0].lines) names.push_back(line.name);
    EXPECT_EQ(names, c.names);
  }
}

// A synced bill's add-ons read in the screen's language as the kitchen board's do: from the
// catalog's records of their plain names; one the catalog names in no other language stays. The
// one bill read by id names them so too.
TEST_F(OpenTicketFeed, ABillsModifiersAreNamedInTheScreensLanguageFromTheCatalog) {
  sign_in();
  // "Extra hot" is left out of this catalog on purpose, so the second modifier has nothing to be
  // translated by.
  ASSERT_TRUE(store->kv_set("catalog:addons",
                            R"([{"id":"ad000000-0000-4000-8000-000000000001","name":"Full cream milk",)"
                            R"("name_translations":{"ar":"لبن كامل الدسم","en":"Full cream milk"},"addon_type":"milk_type",)"
                            R"("default_price":0,"is_active":true}])"));
  // Modifiers are stored as plain names without ids, so matching the name text is the way to reach
  // the catalog's translations.
  const std::string synced = R"({"id":")" + std::string(kLine1) +
                             R"(","line":{"name":"Latte","qty":1,"size_label":"Medium","modifiers":["Full cream milk","Extra hot"]},)"
                             R"("line_total":7000,"menu_item_id":null,"round_fired_at":"2026-03-01T10:00:00Z","round_number":1,"voided":false})";
  put_row("open_ticket", kServer, record(kServer, synced, 7000));
  struct Case {
    std::string_view locale;
    std::vector<std::string> modifiers;
  } cases[] = {
      {"en", {"Full cream milk", "Extra hot"}},
      {"ar", {"لبن كامل الدسم", "Extra hot"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    auto list = read_open_tickets(*store, session, c.locale);
    ASSERT_TRUE(list) << list.error().display();
    ASSERT_EQ(list->size(), 1u);
    ASSERT_EQ((*list)[0].lines.size(), 1u);
    EXPECT_EQ((*list)[0].lines[0].modifiers, c.modifiers);
    // The by-id path takes a parsed record instead of reading the store's rows, so the same JSON
    // is parsed here and both paths can be held to one expectation.
    auto one = json::from_value<api::OpenTicketView>(*json::parse(record(kServer, synced, 7000)));
    ASSERT_TRUE(one);
    auto here = ticket_view_here(*store, session, *one, c.locale);
    ASSERT_TRUE(here) << here.error().display();
    EXPECT_EQ(here->lines.at(0).modifiers, c.modifiers);
  }
}

// The line totals of requested items: wide products held at the 64-bit limits.
TEST(OrderItemInputTotal, PlainCombosAndExtremes) {
  struct Case {
    const char* name;
    std::string json;
    std::int64_t total;
  };
  // The combo is 2 x (3000 + 200 + 2 x 500) = 8400; the pick has no quantity and counts once. The
  // product of two 32-bit maxima still fits in 64 bits and must be exact. The last two cases go
  // far beyond that and must stop at the limit of their sign.
  const Case cases[] = {
      {"plain", R"({"quantity":2,"unit_price":1250})", 2500},
      {"no price", R"({"quantity":2})", 0},
      {"combo", R"({"quantity":2,"combo":{"picks":[{"menu_item_id":"f0000000-0000-4000-8000-000000000001","slot_id":"f0000000-0000-4000-8000-000000000002","share":3000,)"
                R"("surcharge":200,"addons":[{"addon_item_id":"f0000000-0000-4000-8000-000000000003","unit_price":500,"quantity":2}]}]}})",
       8400},
      {"32-bit extremes", R"({"quantity":2147483647,"unit_price":2147483647})", 4611686014132420609LL},
      {"combo past 64 bits",
       R"({"quantity":2147483647,"combo":{"picks":[{"menu_item_id":"f0000000-0000-4000-8000-000000000001","slot_id":"f0000000-0000-4000-8000-000000000002","share":2147483647,)"
       R"("quantity":2147483647,"surcharge":2147483647,"addons":[{"addon_item_id":"f0000000-0000-4000-8000-000000000003","unit_price":2147483647,"quantity":2147483647}]}]}})",
       INT64_MAX},
      {"negative past 64 bits",
       R"({"quantity":-2147483648,"combo":{"picks":[{"menu_item_id":"f0000000-0000-4000-8000-000000000001","slot_id":"f0000000-0000-4000-8000-000000000002","share":2147483647,)"
       R"("quantity":2147483647,"surcharge":2147483647,"addons":[{"addon_item_id":"f0000000-0000-4000-8000-000000000003","unit_price":2147483647,"quantity":2147483647}]}]}})",
       INT64_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = json::from_json<api::OrderItemInput>(c.json);
    ASSERT_TRUE(input) << input.error().display();
    EXPECT_EQ(tables::order_item_input_total(*input), c.total);
  }
}

// The bill of a subtotal, as the bills list prices queued tickets and rounds.
TEST(TicketBillFromSubtotal, DiscountsWaiverAndExtremes) {
  struct Case {
    const char* name;
    std::int64_t subtotal;
    std::optional<ledger::TicketDiscount> discount;
    bool waive;
    std::int64_t discount_minor, service_minor, waived_minor, total;
  };
  // The 0.1 is the service charge rate, which the loop below reads back from each bill.
  const ledger::TicketRates rates{0.0, 0.1, false, true};
  // The discount comes off before the service charge: 10000 - 1500 = 8500, plus 850, gives 9350. A
  // discount larger than the subtotal is cut to it. The kind is matched by exact case, and a kind
  // without a value discounts nothing. A waiver moves the 1000 out of the charge into the waived
  // amount, and a negative subtotal gives a zero bill.
  const Case cases[] = {
      {"fixed", 10000, ledger::TicketDiscount{"fixed", 1500.0}, false, 1500, 850, 0, 9350},
      {"fixed clamped", 10000, ledger::TicketDiscount{"fixed", 12000.0}, false, 10000, 0, 0, 0},
      {"capitalised kind", 10000, ledger::TicketDiscount{"Fixed", 1500.0}, false, 0, 1000, 0, 11000},
      {"kind without value", 10000, ledger::TicketDiscount{"fixed", std::nullopt}, false, 0, 1000, 0, 11000},
      {"waiver", 10000, std::nullopt, true, 0, 0, 1000, 10000},
      {"negative subtotal", -500, std::nullopt, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ledger::TicketBillView bill = ledger::ticket_bill_for_subtotal(c.subtotal, rates, c.discount, c.waive);
    EXPECT_EQ(bill.discount, c.discount_minor);
    EXPECT_EQ(bill.service_charge, c.service_minor);
    EXPECT_EQ(bill.service_charge_waived_amount, c.waived_minor);
    EXPECT_EQ(bill.total, c.total);
    EXPECT_EQ(bill.service_charge_rate, 0.1);
  }
  // Adding the 10 percent service charge to this subtotal passes the 64-bit limit, so the sum must
  // be clamped.
  const ledger::TicketBillView huge = ledger::ticket_bill_for_subtotal(INT64_MAX, rates, std::nullopt, false);
  EXPECT_EQ(huge.total, INT64_MAX) << "a subtotal at the limit saturates rather than wraps";
}

}  // namespace
}  // namespace velto::feeds
