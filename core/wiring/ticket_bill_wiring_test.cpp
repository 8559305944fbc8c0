/*
 * Exercises the bill calls on one stored ticket whose cake line has a void still queued in the
 * outbox. The fixture signs in, writes the synced ticket row and queues the void; the tests then
 * check that rewards, reward lines and discounts all work from the 900 that is left, not from the
 * synced 2000. Unknown tickets, a signed-out session and an unreadable preset list cover the
 * edges.
 */
#include "core/wiring/ticket_bill_wiring.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/menu/catalog_keys.h"
#include "core/store/outbox.h"

namespace velto {
namespace {

constexpr std::string_view kBillCallsBranch = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kBillCallsTicket = "71c4e700-0000-4000-8000-0000000000c1";
constexpr std::string_view kBillCallsTea = "1e000000-0000-4000-8000-0000000000c1";
constexpr std::string_view kBillCallsCake = "1e000000-0000-4000-8000-0000000000c2";

// A synced ticket: tea 900 (3 cups) and cake 1100, subtotal 2000, a 10 % service charge; the
// cake's void still waits in the outbox.
class TicketBillCalls : public test::CoreFixture {
 protected:
  // Signs in with the same branch id that the ticket row carries, and grants no capabilities.
  void SetUp() override {
    session::SessionState s;
    s.snapshot.user_id = "u7";
    s.snapshot.branch_id = std::string(kBillCallsBranch);
    test::sign_in(*core, s);
    // Builds one line's JSON; total is for the whole line, so three teas at 900 come to 300 each.
    const auto item = [](std::string_view id, std::string_view name, int qty, int total) {
      return R"({"id":")" + std::string(id) + R"(","line":{"name":")" + std::string(name) + R"(","qty":)" +
             std::to_string(qty) + R"(},"line_total":)" + std::to_string(total) +
             R"(,"round_fired_at":"2024-07-15T09:00:00Z","round_number":1,"voided":false})";
    };
    // The bill stored here is the one before the void: 2000 plus 10 % service (200) gives 2200.
    // The tests expect other totals, which shows that the bill is worked out again.
    const std::string data =
        R"({"bill":{"discount_amount":0,"service_charge_amount":200,"service_charge_rate":0.1,"subtotal":2000,)"
        R"("tax_amount":0,"tax_inclusive":false,"tax_rate":0,"total":2200},"branch_id":")" +
        std::string(kBillCallsBranch) + R"(","id":")" + std::string(kBillCallsTicket) + R"(","items":[)" +
        item(kBillCallsTea, "Tea", 3, 900) + "," + item(kBillCallsCake, "Cake", 1, 1100) +
        R"(],"opened_at":"2024-07-15T08:30:00Z","opened_by":"5e11e500-0000-4000-8000-000000000001",)"
        R"("status":"open","subtotal":2000})";
    // One lock covers both writes: the row goes in through its connection and outbox_insert takes
    // the same lock object. It is released when SetUp ends, before a test calls the core.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, ?2, 1, ?3)",
        kBillCallsTicket, kBillCallsBranch, data));
    store::NewOutboxEntry void_cake{.id = "void-cake", .op_type = "void_ticket_line", .idempotency_key = "void-cake"};
    // The payload names the cake's line id and the ticket id, which tie the queued void to that
    // line.
    void_cake.payload = R"({"item_id":")" + std::string(kBillCallsCake) + R"(","request":{},"ticket_id":")" +
                        std::string(kBillCallsTicket) + R"("})";
    void_cake.event_at = "2024-07-15T09:30:00Z";
    ASSERT_TRUE(store::outbox_insert(locked, void_cake));
  }
};

TEST_F(TicketBillCalls, TheBillTakesTheRewardsOffWhatIsLeftOnTheTicket) {
  // The last value is the number of units redeemed: 2 of the 3 teas, worth 2 × 300 = 600.
  const loyalty::CheckoutRedemption two_teas{0, std::string(kBillCallsTea), 2};
  auto bill = bill_with_rewards(*core, kBillCallsTicket, std::span(&two_teas, 1), std::nullopt, std::nullopt, false);
  ASSERT_TRUE(bill);
  ASSERT_TRUE(*bill);
  EXPECT_EQ((*bill)->subtotal, 300);  // 2000 less the queued cake void (1100) and two of three teas (600)
  // The service charge follows the reduced subtotal: 10 % of 300 is 30, not the stored 200, and
  // the total is 300 + 30 = 330.
  EXPECT_EQ((*bill)->service_charge, 30);
  EXPECT_EQ((*bill)->total, 330);

  auto unknown = bill_with_rewards(*core, "71c4e700-0000-4000-8000-0000000000ff", {}, std::nullopt, std::nullopt, false);
  // An unknown ticket is a success holding no bill, not an error.
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(*unknown);
}

TEST_F(TicketBillCalls, RewardLinesLeaveOutLinesWhoseVoidIsQueuedAndUnknownTicketsGiveNone) {
  const auto lines = ticket_reward_lines(*core, kBillCallsTicket);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "Tea");
  EXPECT_EQ(lines[0].ticket_line_id, std::string(kBillCallsTea));
  EXPECT_EQ(lines[0].quantity, 3);
  // The amount is the line's total for all three teas, not the price of one.
  EXPECT_EQ(lines[0].amount_minor, 900);
  EXPECT_TRUE(ticket_reward_lines(*core, "no-such-ticket").empty());
  // The ticket that gave a line above gives none once nobody is signed in.
  test::sign_out(*core);
  EXPECT_TRUE(ticket_reward_lines(*core, kBillCallsTicket).empty());
}


// The bill discount by ticket id: the loaded ticket's subtotal (less its queued void) caps it, the
// stored presets name it, and neither an unknown ticket nor an unreadable preset list fails it.
TEST_F(TicketBillCalls, TheBillDiscountResolvesAgainstTheLoadedTicketAndTheStoredPresets) {
  using checkout::BillDiscountChoice;
  using checkout::BillDiscountPreview;
  constexpr std::string_view kTenOff = "aaaaaaaa-0000-4000-8000-0000000000d1";
  ASSERT_TRUE(core->store().kv_set(
      menu::key::discounts,
      R"([{"created_at":"2025-01-01T00:00:00Z","dtype":"percentage","id":")" + std::string(kTenOff) +
          R"(","is_active":true,"name":"n","name_translations":null,"org_id":"bbbbbbbb-0000-4000-8000-000000000000",)"
          R"("updated_at":"2025-01-01T00:00:00Z","value":10,"value_rate":null}])"));
  constexpr std::string_view kUnknownTicket = "71c4e700-0000-4000-8000-0000000000ff";
  struct Case {
    const char* name;
    std::string_view ticket;
    BillDiscountChoice choice;
    BillDiscountPreview expect;
  };
  // The expected values are kind, preset id, amount and rate, the rate being the percentage times
  // 100. With 900 left, 15 % gives 135 and rate 1500, the 10 % preset gives 90 and rate 1000, and
  // a fixed 5000 is cut to 900 with no rate. The choice "none" wins even when a preset id is
  // present. For an unknown ticket 15 % gives 0 but keeps its rate, and the fixed 5000 stays
  // whole.
  const Case cases[] = {
      {"percent of what is left (900)", kBillCallsTicket, {std::nullopt, "percentage", 15.0}, {"manual_percent", std::nullopt, 135, 1500}},
      {"amount held to the bill", kBillCallsTicket, {std::nullopt, "fixed", 5000.0}, {"manual_amount", std::nullopt, 900, std::nullopt}},
      {"stored preset", kBillCallsTicket, {std::string(kTenOff), std::nullopt, std::nullopt}, {"preset", std::string(kTenOff), 90, 1000}},
      {"none", kBillCallsTicket, {std::string(kTenOff), "none", std::nullopt}, {}},
      {"unknown ticket: no bill to take a share of", kUnknownTicket, {std::nullopt, "percentage", 15.0}, {"manual_percent", std::nullopt, 0, 1500}},
      {"unknown ticket: an amount is not held", kUnknownTicket, {std::nullopt, "fixed", 5000.0}, {"manual_amount", std::nullopt, 5000, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bill_discount_preview(*core, c.ticket, c.choice), c.expect);
  }

  // With the list unreadable, the choice still counts as a preset and keeps its id, but the amount
  // is 0 and there is no rate.
  ASSERT_TRUE(core->store().kv_set(menu::key::discounts, "not json"));
  EXPECT_EQ(bill_discount_preview(*core, kBillCallsTicket, {std::string(kTenOff), std::nullopt, std::nullopt}),
            (BillDiscountPreview{"preset", std::string(kTenOff), 0, std::nullopt}));

  // With no discount chosen there is nothing to permit, so the decision is to allow, even for this
  // session without capabilities. Approving the same choice fails with a validation error about
  // the discount, not about the PIN.
  const BillDiscountChoice none{std::nullopt, "none", std::nullopt};
  EXPECT_EQ(decide_bill_discount(*core, kBillCallsTicket, none), (session::ActDecisionView{"allow", ""}));
  EXPECT_EQ(approve_bill_discount(*core, "4321", kBillCallsTicket, none).error(),
            VeltoError::validation("discount", "this bill carries no discount"));
}

}  // namespace
}  // namespace velto
