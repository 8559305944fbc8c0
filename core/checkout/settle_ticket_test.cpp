#include "core/checkout/settle_ticket.h"

#include <gtest/gtest.h>

#include "api/checkout_cloud.h"
#include "core/checkout/order_acts_test_fixture.h"
#include "core/net/net_state.h"
#include "core/session/session.h"

namespace velto::checkout {
namespace {

using test::j;
using Names = std::vector<std::string>;

constexpr std::string_view kSettledTicket = "71c4e700-0000-4000-8000-000000000001";
constexpr std::string_view kSettleCash = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
constexpr std::string_view kSettleCard = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";
constexpr std::string_view kSettleVoucher = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";  // in the catalog, not offered here

constexpr std::string_view kSettleBranch = "11111111-1111-4111-8111-111111111111";

// A signed-in teller at the branch, cash and card offered there and voucher only in the catalog, and
// the synced bill of the ticket (one line, no tax or service charge) at `total`.
class SettleTicketTest : public test::OrderActsFixture {
 protected:
  api::RestCheckoutCloud rest{core->net().api_configuration()};
  std::function<void()> flush;  // what runs between the commit and the look-up, as the owner's flush

  void SetUp() override {
    OrderActsFixture::SetUp();
    ASSERT_TRUE(store.kv_set("catalog:payment_methods",
                             R"([{"id":")" + std::string(kSettleCash) + R"(","name":"cash","is_cash":true},)"
                             R"({"id":")" + std::string(kSettleCard) + R"(","name":"card"},)"
                             R"({"id":")" + std::string(kSettleVoucher) + R"(","name":"voucher"}])"));
    synced("payment_availability", kSettleBranch,
           R"({"scope":"branch","payment_method_ids":[")" + std::string(kSettleCash) + R"(",")" +
               std::string(kSettleCard) + R"("]})");
    bill_at(1000);
  }

  void synced(std::string_view type, std::string_view id, const std::string& data) {
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES (?1, ?2, ?3, 1, ?4)", type, id,
        kSettleBranch, data));
  }
  void bill_at(std::int64_t total) {
    const std::string t = std::to_string(total);
    synced("open_ticket", kSettledTicket,
           R"({"bill":{"discount_amount":0,"service_charge_amount":0,"service_charge_rate":0,"subtotal":)" + t +
               R"(,"tax_amount":0,"tax_inclusive":false,"tax_rate":0,"total":)" + t + R"(},"branch_id":")" +
               std::string(kSettleBranch) + R"(","id":")" + std::string(kSettledTicket) +
               R"(","items":[{"id":"1e000000-0000-4000-8000-000000000001","line":{"name":"Tea"},"line_total":)" + t +
               R"(,"menu_item_id":null,"round_fired_at":"2024-07-15T09:00:00Z","round_number":1,"voided":false}],)"
               R"("opened_at":"2024-07-15T08:30:00Z","opened_by":")" + std::string(test::kTeller) +
               R"(","status":"open","subtotal":)" + t + "}");
  }

  SettleTicketInput input() {
    SettleTicketInput in;
    in.ticket_id = std::string(kSettledTicket);
    in.till_id = std::string(test::kActsTill);
    in.payment_method_id = std::string(kSettleCash);
    return in;
  }
  Result<std::optional<std::string>> settle(const SettleTicketInput& in) {
    const SettleContext context{.store = store,
                                .session = core->session(),
                                .cloud = rest,
                                .sleeper = sleeper,
                                .locale = "en",
                                .lan_device_id = "d0000000-0000-4000-8000-000000000001",
                                .now = DateTime::from_unix_millis(1721034000000),
                                .skew_secs = 0};
    // As its owner runs it: the commit, the flush, then the server's id.
    if (auto settled = settle_ticket(context, in); !settled) return fail(std::move(settled.error()));
    if (flush) flush();
    return settled_order_id(store, in.ticket_id);
  }
  std::optional<std::string> settle_item() { return item_payload_with("\"ticket_id\""); }
};

TEST_F(SettleTicketTest, QueuesTheSettleAndTheLocalSaleTogether) {
  queue(std::string(kSettledTicket), "open_ticket", std::nullopt, std::nullopt);  // the bill was opened offline
  queue(std::string(test::kActsTill), "open_till", std::nullopt, std::nullopt);
  auto rx = store.store_subscribe_changes();
  auto in = input();
  in.amount_tendered = 2000;
  in.tip = 150;
  in.tip_method_id = std::string(kSettleCard);
  auto r = settle(in);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, std::nullopt);  // the service has not answered

  auto it = item(std::string(kSettledTicket) + ":settle");
  ASSERT_TRUE(it);
  EXPECT_EQ(it->op_type, "settle_open_ticket");
  EXPECT_EQ(it->idempotency_key, it->id);
  EXPECT_EQ(it->payload, R"({"ticket_id":")" + std::string(kSettledTicket) +
                             R"(","request":{"amount_tendered":2000,"change_given":1000,"payment_method":"cash","till_id":")" +
                             std::string(test::kActsTill) +
                             R"(","tip_amount":150,"tip_payment_method":"card","total_amount":1000}})");
  EXPECT_EQ(it->depends_on_seq, item(test::kActsTill)->seq);  // the later of the bill's and the till's
  EXPECT_EQ(it->entity_id, std::string(kSettledTicket));
  const json::Value row = order_row(kSettledTicket);
  EXPECT_EQ(*row.find("total_amount"), json::Value(1000));
  EXPECT_EQ(*row.find("payment_method"), json::Value("cash"));
  EXPECT_EQ(rx.try_recv().message, (Names{"floor", "open_tickets", "orders", "outbox", "tills"}));

  // The service's order id, once it answered.
  ASSERT_TRUE(store.id_map_put("order", std::string(kSettledTicket) + ":settle", "S-9"));
  EXPECT_EQ(settle(in).value(), "S-9");
}

// A bill paid in cash in one leg sends the change given back: what was handed over less the bill and
// a cash tip. Card, or a split, sends none.
TEST_F(SettleTicketTest, ACashBillSendsItsChange) {
  struct Case {
    const char* name;
    std::int64_t tendered;
    std::int64_t tip;
    std::string_view tip_method;
    std::string_view method;
    bool split;
    std::optional<std::int32_t> change;
  } cases[] = {
      {"84.00 from 100.00", 10000, 0, "", kSettleCash, false, 1600},
      {"with a 5.00 cash tip", 10000, 500, kSettleCash, kSettleCash, false, 1100},
      {"with a 5.00 card tip", 10000, 500, kSettleCard, kSettleCash, false, 1600},
      {"exact", 8400, 0, "", kSettleCash, false, 0},
      {"by card", 10000, 0, "", kSettleCard, false, std::nullopt},
      {"split cash and card", 10000, 0, "", kSettleCash, true, std::nullopt},
  };
  bill_at(8400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = input();
    in.payment_method_id = std::string(c.method);
    in.amount_tendered = c.tendered;
    if (c.tip > 0) {
      in.tip = c.tip;
      in.tip_method_id = std::string(c.tip_method);
    }
    if (c.split) in.splits = {{std::string(kSettleCash), 4400}, {std::string(kSettleCard), 4000}};
    ASSERT_TRUE(settle(in)) << c.name;
    const json::Value payload = j(*settle_item());
    const json::Value* change = payload.find("request")->find("change_given");
    if (c.change) {
      ASSERT_NE(change, nullptr);
      EXPECT_EQ(*change, json::Value(*c.change));
    } else {
      EXPECT_EQ(change, nullptr);
    }
  }
}

// Settling again while the first settle waits replaces its request and the till's row with it;
// once the settle is on its way, neither changes.
TEST_F(SettleTicketTest, AgainRewritesCommandAndRowOnlyWhileUnsent) {
  ASSERT_TRUE(settle(input()));
  bill_at(1200);
  auto card = input();
  card.payment_method_id = std::string(kSettleCard);
  ASSERT_TRUE(settle(card));
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 1);
  EXPECT_NE(settle_item()->find(R"("payment_method":"card")"), std::string::npos);
  EXPECT_EQ(*order_row(kSettledTicket).find("total_amount"), json::Value(1200));
  EXPECT_EQ(*order_row(kSettledTicket).find("payment_method"), json::Value("card"));

  exec("UPDATE outbox SET status='pending'");  // every item on its way
  exec("INSERT OR IGNORE INTO temp.outbox_flying(seq) SELECT seq FROM outbox");
  bill_at(1500);
  ASSERT_TRUE(settle(input()));
  EXPECT_NE(settle_item()->find(R"("payment_method":"card")"), std::string::npos);
  EXPECT_EQ(*order_row(kSettledTicket).find("total_amount"), json::Value(1200));
}

// Once committed the settle has happened: a failing look-up afterwards answers "no id yet".
TEST_F(SettleTicketTest, ASettleThatCommittedSucceedsWhateverFollows) {
  flush = [this] { store.arm_fault(store::StoreFaultMode::interrupt, 0); };
  auto r = settle(input());
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, std::nullopt);
  store.arm_fault(store::StoreFaultMode::none, 0);
  EXPECT_TRUE(item(std::string(kSettledTicket) + ":settle"));
}

TEST_F(SettleTicketTest, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(SettleTicketInput&)> change;
    const char* error;
  };
  const Case cases[] = {
      {"waiver without the right", [](auto& in) { in.waive_service_charge = true; },
       "invalid: waive_service_charge: removing the service charge needs the waive service charge permission"},
      {"till id not a UUID", [](auto& in) { in.till_id = "local-till"; }, "invalid: till_id: bad shift id"},
      {"method not offered here", [](auto& in) { in.payment_method_id = std::string(kSettleVoucher); },
       "invalid: payment_method: payment method not available here"},
      {"tip method not offered here", [](auto& in) { in.tip_method_id = std::string(kSettleVoucher); },
       "invalid: payment_method: payment method not available here"},
      {"method unknown", [](auto& in) { in.payment_method_id = "dddddddd-dddd-4ddd-8ddd-dddddddddddd"; },
       "invalid: payment_method: unknown payment method"},
      {"splits short of the total",
       [](auto& in) { in.splits = {{std::string(kSettleCash), 600}, {std::string(kSettleCard), 300}}; },
       "invalid: splits: split payments (900) must sum to the total (1000)"},
      {"a leg of an unknown method is dropped before the sum",
       [](auto& in) { in.splits = {{std::string(kSettleCash), 600}, {"dddddddd-dddd-4ddd-8ddd-dddddddddddd", 400}}; },
       "invalid: splits: split payments (600) must sum to the total (1000)"},
      {"tendered beyond 32 bits", [](auto& in) { in.amount_tendered = std::int64_t{1} << 31; },
       "invalid: amount_tendered: amount 2147483648 does not fit a 32-bit amount"},
      {"tendered below nothing", [](auto& in) { in.amount_tendered = -1; },
       "invalid: amount_tendered: amount cannot be negative"},
      {"tendered below nothing on a card", [](auto& in) {
         in.payment_method_id = std::string(kSettleCard);
         in.amount_tendered = -1;
       },
       "invalid: amount_tendered: amount cannot be negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto in = input();
    c.change(in);
    auto r = settle(in);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM outbox) + (SELECT COUNT(*) FROM ledger_orders)"), 0);
  }
  // A grant of a session whose permissions are not loaded yet does not count.
  core->session().update([](session::SessionState& s) {
    s.snapshot.permissions_loaded = false;
    s.permissions.push_back(api::UserPermissionItem{"waive_service", true, "orders"});
  });
  auto in = input();
  in.waive_service_charge = true;
  ASSERT_FALSE(settle(in));
  // The mirror images pass: the waiver with the right, legs that add up.
  core->session().update([](session::SessionState& s) { s.snapshot.permissions_loaded = true; });
  in.splits = {{std::string(kSettleCash), 600}, {std::string(kSettleCard), 400}};
  ASSERT_TRUE(settle(in));
  EXPECT_NE(settle_item()->find(R"("payment_splits":[{"amount":600,"method":"cash"},{"amount":400,"method":"card"}])"),
            std::string::npos);
  EXPECT_NE(settle_item()->find(R"("waive_service_charge":true)"), std::string::npos);
}

// The bill's customer follows the sale: a link naming one is sent (after the customer's own
// command); a link saying "no customer" queues the removal of the order's customer after the commit.
TEST_F(SettleTicketTest, TheBillsCustomerFollowsTheSale) {
  constexpr std::string_view kGuest = "c0000000-0000-4000-8000-0000000000aa";
  const std::string link = "ticket_customer:" + std::string(kSettledTicket);
  queue("customer:" + std::string(kGuest), "create_customer", std::nullopt, std::nullopt);
  ASSERT_TRUE(store.kv_set(link, R"({"customer_id":")" + std::string(kGuest) + R"("})"));
  ASSERT_TRUE(settle(input()));
  EXPECT_NE(settle_item()->find(R"("customer_id":")" + std::string(kGuest) + "\""), std::string::npos);
  EXPECT_EQ(item(std::string(kSettledTicket) + ":settle")->depends_on_seq, item("customer:" + std::string(kGuest))->seq);
  EXPECT_EQ(store.kv_get(link).value(), std::nullopt);

  // The bill charged afresh: neither the first settle nor its sale is here any more.
  exec("DELETE FROM outbox");
  exec("DELETE FROM ledger_orders");
  ASSERT_TRUE(store.kv_set(link, R"({"customer_id":null})"));
  ASSERT_TRUE(settle(input()));
  EXPECT_EQ(settle_item()->find("customer_id"), std::string::npos);
  EXPECT_TRUE(item("attach:" + std::string(kSettledTicket)));
}

}  // namespace
}  // namespace velto::checkout
