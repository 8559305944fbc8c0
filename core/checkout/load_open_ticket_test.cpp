/*
 * Builds tickets as a synced server row, as queued outbox commands or as both, loads them through
 * load_open_ticket and checks the lines, the subtotal and the bill that come back. The fixture
 * supplies the store and the signed-in session, whose snapshot gives the rates for tickets that
 * carry none. The tests write rows first and load afterwards, so a changed expectation usually
 * means a changed rule for laying queued commands over the server's record. The last test stands
 * apart and totals single order items without a store.
 */
#include "core/checkout/load_open_ticket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "core/checkout/order_acts_test_fixture.h"
#include "core/session/session.h"

namespace velto::checkout {
namespace {

using test::j;

// The same branch the fixture signs the teller in at, so the tickets belong to the session's
// branch.
constexpr std::string_view kLoadBranch = "11111111-1111-4111-8111-111111111111";
// This ticket gets a row in sync_rows; the one below it exists only through commands in the
// outbox.
constexpr std::string_view kLoadTicket = "71c4e700-0000-4000-8000-00000000000a";
constexpr std::string_view kLoadQueuedTicket = "71c4e700-0000-4000-8000-00000000000b";
constexpr std::string_view kLoadTea = "1e000000-0000-4000-8000-000000000001";
constexpr std::string_view kLoadCake = "1e000000-0000-4000-8000-000000000002";
constexpr std::string_view kLoadSoup = "1e000000-0000-4000-8000-000000000003";
constexpr std::string_view kLoadMenuItem = "3e000000-0000-4000-8000-000000000001";

// Pastes its arguments into the JSON without escaping, and `line` goes in unquoted, so it must
// itself be a complete JSON object. The defaults give a line of round 1 that is not voided, fired
// at 09:00, the moment the round tests compare against.
std::string open_ticket_item_text(std::string_view id, std::int32_t total, std::string_view line, bool voided = false,
                      std::string_view fired = "2024-07-15T09:00:00Z", std::int32_t round = 1) {
  return R"({"id":")" + std::string(id) + R"(","line":)" + std::string(line) + R"(,"line_total":)" +
         std::to_string(total) + R"(,"menu_item_id":null,"round_fired_at":")" + std::string(fired) +
         R"(","round_number":)" + std::to_string(round) + R"(,"voided":)" + (voided ? "true" : "false") + "}";
}

// Helpers that write one kind of row each, so that a test can combine a server ticket with any mix
// of queued voids and rounds.
class LoadOpenTicketTest : public test::OrderActsFixture {
 protected:
  // A synced open ticket: tea 900 (3 cups), cake 1100 voided on the server, soup 500; subtotal 1400
  // with a 10 % discount and 10 % service charge; the bill as the service priced it.
  void synced_ticket(std::string_view status = "open") {
    // The live lines are 900 + 500 = 1400. The cake's 1100 stays in the list as a voided line but
    // is outside the subtotal.
    const std::string items = "[" + open_ticket_item_text(kLoadTea, 900, R"({"name":"Tea","qty":3,"size_label":"Large "})") +
                              "," + open_ticket_item_text(kLoadCake, 1100, R"({"name":"Cake"})", true) + "," +
                              open_ticket_item_text(kLoadSoup, 500, R"({"name":"Soup","line_kind":"combo"})") + "]";
    // The bill agrees with its own rates: 10 % of 1400 is 140 off, 10 % of the remaining 1260 is
    // 126, and 1260 + 126 = 1386. Change one figure and the repriced numbers in the tests no
    // longer relate to it.
    const std::string data =
        R"({"bill":{"discount_amount":140,"service_charge_amount":126,"service_charge_rate":0.1,"subtotal":1400,)"
        R"("tax_amount":0,"tax_inclusive":false,"tax_rate":0,"total":1386},"branch_id":")" +
        std::string(kLoadBranch) + R"(","discount_type":"percentage","discount_value":0.1,"id":")" +
        std::string(kLoadTicket) + R"(","items":)" + items +
        R"(,"opened_at":"2024-07-15T08:30:00Z","opened_by":"5e11e500-0000-4000-8000-000000000001","status":")" +
        std::string(status) + R"(","subtotal":1400})";
    // The lock is held until the helper returns; load() runs after that, once the helper has let
    // go of it.
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, ?2, 1, ?3)", kLoadTicket,
        kLoadBranch, data));
  }
  // The item id is built from the line alone, so a second void of the same line needs the outbox
  // emptied first or it would reuse the id.
  void void_line(std::string_view ticket, std::string_view line, std::string status = "pending") {
    queue("void-" + std::string(line), "void_ticket_line", std::nullopt, std::nullopt,
          R"({"item_id":")" + std::string(line) + R"(","request":{},"ticket_id":")" + std::string(ticket) + R"("})",
          std::move(status));
  }
  // The event time is part of the item id, which lets a test queue one round id twice as two
  // separate outbox items.
  void add_round(std::string_view ticket, std::string round_id, std::string items, std::string event_at,
                 std::string status = "pending") {
    queue("round-" + round_id + "-" + event_at, "ticket_add_round", std::nullopt, std::nullopt,
          R"({"request":{"items":)" + items + R"(},"round_id":")" + round_id + R"(","ticket_id":")" +
              std::string(ticket) + R"("})",
          std::move(status), std::move(event_at));
  }
  // An error and a ticket that is not found both return nullopt, but an error also fails the test.
  // EXPECT_FALSE(load(...)) therefore means "no such ticket", not "the load broke".
  std::optional<LoadedOpenTicket> load(std::string_view id) {
    auto loaded = load_open_ticket(store, core->session(), id);
    EXPECT_TRUE(loaded) << loaded.error().display();
    return loaded ? *loaded : std::nullopt;
  }
};

// Checks both halves of the rule: with nothing queued the stored figures come back untouched, and
// a queued void causes a new price.
TEST_F(LoadOpenTicketTest, ASyncedTicketKeepsTheServersBillUntilAQueuedVoidChangesIt) {
  synced_ticket();
  auto loaded = load(kLoadTicket);
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->record);
  EXPECT_FALSE(loaded->queued);
  ASSERT_EQ(loaded->ticket.lines.size(), 3u);
  // The whole line is compared, so the trailing space in "Large " also shows that a synced size
  // label is passed on as stored.
  EXPECT_EQ(loaded->ticket.lines[0],
            (TicketLineView{.id = std::string(kLoadTea), .name = "Tea", .quantity = 3, .size_label = "Large ",
                            .line_total_minor = 900, .round_number = 1, .round_label = "2024-07-15T09:00:00Z"}));
  EXPECT_TRUE(loaded->ticket.lines[1].voided);
  EXPECT_TRUE(loaded->ticket.lines[2].combo);
  EXPECT_EQ(loaded->ticket.subtotal, 1400);
  ASSERT_TRUE(loaded->bill);
  EXPECT_EQ(loaded->bill->total, 1386);
  // The stored bill has no such member, so the value is expected from the session's snapshot.
  EXPECT_EQ(loaded->bill->service_charge_taxable, core->session().snapshot()->service_charge_taxable);

  // The soup's void waits in the outbox (also once it went dead): the line shows voided, the
  // subtotal drops by its total and the bill is priced again with the ticket's own discount.
  for (const char* status : {"pending", "dead"}) {
    SCOPED_TRACE(status);
    // Empties the outbox between passes, because both passes queue voids under the same item ids.
    ASSERT_TRUE(store.store_lock().conn().execute("DELETE FROM outbox"));
    void_line(kLoadTicket, kLoadSoup, status);
    void_line(kLoadTicket, kLoadCake, status);  // already voided on the server: taken off once only
    loaded = load(kLoadTicket);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->ticket.lines[2].voided);
    // 1400 - 500 for the soup. Taking the cake off again as well would give -200.
    EXPECT_EQ(loaded->ticket.subtotal, 900);
    ASSERT_TRUE(loaded->bill);
    EXPECT_EQ(loaded->bill->subtotal, 900);
    // 10 % of 900 is 90; the service charge is 10 % of the remaining 810, so 81; 810 + 81 = 891.
    EXPECT_EQ(loaded->bill->discount, 90);
    EXPECT_EQ(loaded->bill->service_charge, 81);
    EXPECT_EQ(loaded->bill->total, 891);
    // Cake and soup are voided by now, which leaves the tea as the one line a reward could cover.
    EXPECT_EQ(reward_candidate_lines_from_bill(loaded->ticket.lines).size(), 1u);
  }
}

// Covers the two ways a lookup can miss: the row exists but is not open, or the id differs from
// the stored one.
TEST_F(LoadOpenTicketTest, OnlyAnOpenTicketWithExactlyThatIdLoads) {
  synced_ticket("settled");
  EXPECT_FALSE(load(kLoadTicket));
  // The settled row has to go first, since the next call inserts a ticket under the same type and
  // id.
  ASSERT_TRUE(store.store_lock().conn().execute("DELETE FROM sync_rows"));
  synced_ticket();
  // Upper case changes only the hex letters of the id, so this catches a comparison that ignores
  // case.
  std::string upper(kLoadTicket);
  std::ranges::transform(upper, upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  // "%" would match every row if the id were used as a LIKE pattern, and the empty text stands for
  // no id at all.
  for (std::string_view other : {std::string_view(upper), std::string_view("%"), std::string_view("")}) {
    EXPECT_FALSE(load(other)) << other;
  }
  // The control: the same row does load by its exact id, so the misses above come from the ids and
  // not from the data.
  EXPECT_TRUE(load(kLoadTicket));
}

// Five rounds are queued and one may count. Each of the others is left out for a different reason:
// already on the server, a repeat, dead, or for another ticket.
TEST_F(LoadOpenTicketTest, QueuedRoundsAddTheirLinesOnceAndSkipRoundsTheServerAlreadyHas) {
  synced_ticket();
  // The queued item carries no name, only a menu item id; the cached catalog is where "Lemonade"
  // can come from.
  ASSERT_TRUE(store.kv_set("catalog:menu_items", R"([{"id":")" + std::string(kLoadMenuItem) +
                                                     R"(","name":"Lemonade","base_price":400}])"));
  // The size label has odd case and spaces around it on purpose, to check that the one-size marker
  // is recognised in that form too.
  const std::string lemonade = R"([{"menu_item_id":")" + std::string(kLoadMenuItem) +
                               R"(","quantity":2,"size_label":" ONE_size ","unit_price":400}])";
  add_round(kLoadTicket, "r-old", lemonade, "2024-07-15T09:00:00Z");  // fired with round 1 already
  add_round(kLoadTicket, "r-new", lemonade, "2024-07-15T09:10:00Z");
  add_round(kLoadTicket, "r-new", lemonade, "2024-07-15T09:11:00Z");  // the same round again
  add_round(kLoadTicket, "r-sent", lemonade, "2024-07-15T09:12:00Z", "dead");
  add_round(kLoadQueuedTicket, "r-other", lemonade, "2024-07-15T09:10:00Z");
  auto loaded = load(kLoadTicket);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->queued);
  // Three server lines plus one lemonade. The voided cake is still listed, which puts the new line
  // at index 3.
  ASSERT_EQ(loaded->ticket.lines.size(), 4u);
  const TicketLineView& added = loaded->ticket.lines[3];
  EXPECT_EQ(added.name, "Lemonade");
  // A line from a queued round has no server id yet, so its id is empty.
  EXPECT_EQ(added.id, "");
  // The one-size marker is dropped here rather than shown as a size.
  EXPECT_EQ(added.size_label, std::nullopt);
  EXPECT_EQ(added.round_number, 2);
  EXPECT_EQ(added.line_total_minor, 800);
  // 1400 + 2 x 400 = 2200. The ticket's 10 % discount takes 220, and 10 % service on the remaining
  // 1980 adds 198, giving 2178.
  EXPECT_EQ(loaded->ticket.subtotal, 2200);
  ASSERT_TRUE(loaded->bill);
  EXPECT_EQ(loaded->bill->discount, 220);
  EXPECT_EQ(loaded->bill->total, 2178);
}

// No row in sync_rows exists for this ticket, so lines, subtotal and rates have to come from the
// queued opening, its rounds and the session.
TEST_F(LoadOpenTicketTest, ATicketOpenedOfflineLoadsFromItsQueuedCommand) {
  // The snapshot's service charge rate is left alone; the expected total of 2200 holds only with
  // no service charge added.
  core->session().update([](session::SessionState& s) {
    s.snapshot.tax_rate = 0.1;
    s.snapshot.service_charge_taxable = false;
  });
  const std::string fire = R"({"request":{"branch_id":")" + std::string(kLoadBranch) +
                           R"(","discount_type":"fixed","discount_value":100,"items":[{"quantity":2,"unit_price":)"
                           R"(750,"size_label":"one_size"}]},"ticket_id":")" + std::string(kLoadQueuedTicket) + R"("})";
  // The outbox item that opens a ticket carries the ticket's own id as its item id.
  queue(std::string(kLoadQueuedTicket), "open_ticket", std::nullopt, std::nullopt, fire, "pending",
        "2024-07-15T09:00:00Z");
  add_round(kLoadQueuedTicket, "r1", R"([{"quantity":1,"unit_price":500}])", "2024-07-15T09:05:00Z");
  // A dead round adds nothing; other commands of the queue are not the ticket's.
  add_round(kLoadQueuedTicket, "r2", R"([{"quantity":9,"unit_price":500}])", "2024-07-15T09:06:00Z", "dead");
  queue("sale-1", "create_order", std::nullopt, std::nullopt, "{}", "pending", "2024-07-15T09:07:00Z");
  auto loaded = load(kLoadQueuedTicket);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->record);
  EXPECT_TRUE(loaded->queued);
  ASSERT_EQ(loaded->ticket.lines.size(), 2u);
  // The queued item has neither a name nor a menu item id, so the line falls back to "Item".
  EXPECT_EQ(loaded->ticket.lines[0].name, "Item");
  // Unlike a line from a queued round, the opening's line keeps the one-size text as it was sent.
  EXPECT_EQ(loaded->ticket.lines[0].size_label, "one_size");
  EXPECT_EQ(loaded->ticket.lines[1].round_number, 2);
  // 2 x 750 + 1 x 500. Had the dead round counted, its 9 x 500 would have made this 6500.
  EXPECT_EQ(loaded->ticket.subtotal, 2000);
  EXPECT_EQ(loaded->ticket.own_discount, std::nullopt);
  EXPECT_EQ(loaded->ticket.tax_rate, 0.1);
  // The bill it showed took the request's discount; once a round is laid over it, the ticket
  // (without a record) is priced without one.
  ASSERT_TRUE(loaded->bill);
  EXPECT_EQ(loaded->bill->discount, 0);
  // 2000 plus 10 % tax. With the request's 100 off the total would be lower, so this also pins the
  // missing discount.
  EXPECT_EQ(loaded->bill->total, 2200);

  // Signed out there are no rates to price it with: no bill.
  core->session().set(std::nullopt);
  // Signing out does not hide the ticket: its lines still load, and only the bill is absent while
  // the tax rate falls back to 0.
  loaded = load(kLoadQueuedTicket);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->bill);
  EXPECT_EQ(loaded->ticket.tax_rate, 0);
  EXPECT_TRUE(loaded->ticket.service_charge_taxable);
}

// A bill fired on a peer while the service was out of reach is known here only from the peer's
// commands mirrored over the LAN: its firing and a later round load as a queued ticket, priced
// at the session's rates, so a settle here charges what the peer's screens showed (it loaded as
// unknown, and the sale counted 0 in the till). A mirrored round of another bill, a round mirrored
// twice, and a mirrored firing of another bill change nothing.
TEST_F(LoadOpenTicketTest, APeersBillKnownOnlyFromItsMirroredCommandsLoads) {
  core->session().update([](session::SessionState& s) {
    s.snapshot.tax_rate = 0.1;
    s.snapshot.service_charge_taxable = false;
  });
  const std::string other = "71c4e700-0000-4000-8000-00000000000c";
  // A mirrored firing has no ticket_id member. The ticket's id is the request's idempotency_key,
  // and that is what the lookup has to match.
  auto fired = [](const std::string& key, int qty) {
    return R"({"op":"fire_open_ticket","origin_device_id":"99cd7eaa-5953-4af0-ab2b-2d7aaf795414","request":{"branch_id":")" +
           std::string(kLoadBranch) + R"(","guest_count":2,"idempotency_key":")" + key +
           R"(","items":[{"addons":[],"menu_item_id":")" + std::string(kLoadMenuItem) +
           R"(","optional_field_ids":[],"quantity":)" + std::to_string(qty) +
           R"(,"unit_price":450}],"round_idempotency_key":"611cb6bc-9eea-43b5-b8c2-f1d7699dba08"},"teller_id":"t"})";
  };
  // A mirrored round is shaped differently: ticket_id names the ticket, while the request's
  // idempotency_key identifies the round and is what exposes a repeat.
  auto round = [](const std::string& ticket, const std::string& key) {
    return R"({"op":"add_ticket_round","request":{"idempotency_key":")" + key +
           R"(","items":[{"quantity":1,"unit_price":300}]},"ticket_id":")" + ticket + R"(","teller_id":"t"})";
  };
  // Queued ahead of the wanted firing and with quantity 9, so picking the first mirrored firing
  // regardless of its ticket would show up in the quantity below.
  queue("m-fire-other", "lan_mirror", std::nullopt, std::nullopt, fired(other, 9), "pending", "2024-07-15T08:55:00Z");
  queue("m-fire", "lan_mirror", std::nullopt, std::nullopt, fired(std::string(kLoadQueuedTicket), 2), "pending",
        "2024-07-15T09:00:00Z");
  const std::string key = "2a000000-0000-4000-8000-000000000001";
  queue("m-round", "lan_mirror", std::nullopt, std::nullopt, round(std::string(kLoadQueuedTicket), key), "pending",
        "2024-07-15T09:05:00Z");
  // A different outbox id and a later time but the same round key, so the 300 must be added once.
  queue("m-round-again", "lan_mirror", std::nullopt, std::nullopt, round(std::string(kLoadQueuedTicket), key),
        "pending", "2024-07-15T09:06:00Z");
  queue("m-round-other", "lan_mirror", std::nullopt, std::nullopt,
        round(other, "2a000000-0000-4000-8000-000000000002"), "pending", "2024-07-15T09:07:00Z");

  auto loaded = load(kLoadQueuedTicket);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->record);
  EXPECT_TRUE(loaded->queued);
  ASSERT_EQ(loaded->ticket.lines.size(), 2u);
  EXPECT_EQ(loaded->ticket.lines[0].quantity, 2);
  EXPECT_EQ(loaded->ticket.lines[1].round_number, 2);
  EXPECT_EQ(loaded->ticket.subtotal, 1200);  // 2 x 4.50 and the round's 3.00
  ASSERT_TRUE(loaded->bill);
  EXPECT_EQ(loaded->bill->total, 1320);  // 10 % tax on top
  // A bill no command names is still unknown.
  EXPECT_FALSE(load("71c4e700-0000-4000-8000-00000000000d"));
}

// The bills list hides a ticket whose settle is queued; loading it for a second settle must still
// price what is on it: its queued rounds, and a ticket opened offline from its queued opening.
TEST_F(LoadOpenTicketTest, ATicketWhoseSettleIsQueuedStillLoadsWhole) {
  // Both kinds of ticket get a queued settle here, the synced one with an extra round and the
  // offline one with only its opening.
  synced_ticket();
  add_round(kLoadTicket, "r1", R"([{"quantity":1,"unit_price":600}])", "2024-07-15T09:10:00Z");
  queue(std::string(kLoadTicket) + ":settle", "settle_open_ticket", std::string("order"), std::string(kLoadTicket),
        R"({"request":{},"ticket_id":")" + std::string(kLoadTicket) + R"("})");
  const std::string fire = R"({"request":{"branch_id":")" + std::string(kLoadBranch) +
                           R"(","items":[{"quantity":1,"unit_price":700}]},"ticket_id":")" +
                           std::string(kLoadQueuedTicket) + R"("})";
  queue(std::string(kLoadQueuedTicket), "open_ticket", std::nullopt, std::nullopt, fire);
  queue(std::string(kLoadQueuedTicket) + ":settle", "settle_open_ticket", std::string("order"),
        std::string(kLoadQueuedTicket), R"({"request":{},"ticket_id":")" + std::string(kLoadQueuedTicket) + R"("})");

  auto synced = load(kLoadTicket);
  ASSERT_TRUE(synced);
  // Three server lines and the queued one; 1400 + 600 = 2000, so the pending settle removed
  // neither.
  EXPECT_EQ(synced->ticket.lines.size(), 4u);
  EXPECT_EQ(synced->ticket.subtotal, 2000);
  auto offline = load(kLoadQueuedTicket);
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->ticket.subtotal, 700);
}

TEST_F(LoadOpenTicketTest, TheDiscountFactsAndTheFallbackBillFollowWhatIsLoaded) {
  // These rates differ from the ticket's own 0 tax and 10 % service, so the checks below can tell
  // which source was used.
  core->session().update([](session::SessionState& s) {
    s.snapshot.tax_rate = 0.14;
    s.snapshot.service_charge_rate = 0.12;
  });
  const TicketDiscountFacts none = ticket_discount_facts(std::nullopt);
  EXPECT_EQ(none.subtotal_minor, std::nullopt);
  EXPECT_EQ(none.discount_type, std::nullopt);
  // With no ticket loaded the amounts are all zero, but the session's rates are still filled in.
  const ledger::TicketBillView zero =
      ticket_bill_without_rewards(std::nullopt, core->session().snapshot(), std::nullopt, std::nullopt, false);
  EXPECT_EQ(zero, (ledger::TicketBillView{.tax_rate = 0.14, .service_charge_rate = 0.12}));

  synced_ticket();
  void_line(kLoadTicket, kLoadSoup);
  const auto loaded = load(kLoadTicket);
  const TicketDiscountFacts facts = ticket_discount_facts(loaded);
  EXPECT_EQ(facts.discount_type, "percentage");
  EXPECT_EQ(facts.discount_value, 0.1);
  EXPECT_EQ(facts.discount_id, std::nullopt);
  EXPECT_EQ(facts.subtotal_minor, 900);
  // The "none" passed in replaces the ticket's 10 % discount, and the last argument waives the
  // service charge. The waived 90 is 10 % of 900, the ticket's rate; the session's 12 % would give
  // 108, and its 14 % tax would raise the total above 900.
  const ledger::TicketBillView waived =
      ticket_bill_without_rewards(loaded, core->session().snapshot(), std::string("none"), std::nullopt, true);
  EXPECT_EQ(waived.discount, 0);
  EXPECT_EQ(waived.service_charge, 0);
  EXPECT_EQ(waived.service_charge_waived_amount, 90);
  EXPECT_EQ(waived.total, 900);
}

// Each case is parsed from JSON as a request item would be, so defaults for absent members are
// tested along with the sums.
TEST(OrderItemInputTotalTest, PlainLinesAndCombosTotalAsTheServiceWill) {
  // `item` is a view: the strings built below must stay alive until the loop over the cases has
  // ended.
  struct Case {
    std::string_view item;
    std::int64_t total;
  };
  const std::string pick_ids = R"("menu_item_id":")" + std::string(kLoadTea) + R"(","slot_id":")" +
                               std::string(kLoadCake) + "\"";
  const std::string addon = R"("addon_item_id":")" + std::string(kLoadSoup) + "\"";
  // One pick costs 3000 + 200 + 2 x 500 = 4200, and two combos make 8400. The unit price of 99999
  // must not count, and the pick's absent quantity counts as 1.
  const std::string combo_pick = R"({"quantity":2,"unit_price":99999,"combo":{"picks":[{)" + pick_ids +
                                 R"(,"share":3000,"surcharge":200,"addons":[{)" + addon +
                                 R"(,"unit_price":500,"quantity":2}]}]}})";
  // Quantities of 0 on the pick and the addon count as 1 here: 100 + 10 + 5 = 115.
  const std::string low_counts = R"({"quantity":1,"combo":{"picks":[{)" + pick_ids +
                                 R"(,"quantity":0,"share":100,"surcharge":10,"addons":[{)" + addon +
                                 R"(,"unit_price":5,"quantity":0}]}]}})";
  // Three factors of 2147483647 come to about 9.9e27, far beyond 64 bits, so the total has to stop
  // at INT64_MAX instead of wrapping.
  const std::string huge = R"({"quantity":2147483647,"combo":{"picks":[{)" + pick_ids +
                           R"(,"quantity":2147483647,"surcharge":2147483647}]}})";
  // A plain line is quantity times unit price, with an absent price as 0 and a negative quantity
  // kept as it is. A combo without picks totals 0 whatever its quantity.
  const Case cases[] = {
      {R"({"quantity":2,"unit_price":1250})", 2500},
      {R"({"quantity":2})", 0},
      {R"({"quantity":-1,"unit_price":300})", -300},
      {combo_pick, 8400},
      {low_counts, 115},
      {R"({"quantity":3,"combo":{"picks":[]}})", 0},
      {huge, INT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    auto item = json::from_value<api::OrderItemInput>(j(c.item));
    ASSERT_TRUE(item) << item.error().message;
    EXPECT_EQ(order_item_input_total(*item), c.total);
  }
}

}  // namespace
}  // namespace velto::checkout
