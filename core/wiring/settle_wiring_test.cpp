#include "core/wiring/settle_wiring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "api/models/loyalty_test_fixtures.h"
#include "core/checkout/order_acts_test_fixture.h"
#include "core/checkout/order_receipt.h"
#include "core/core.h"
#include "core/ledger_ops/order_detail_view.h"
#include "core/menu/catalog_keys.h"
#include "core/session/approval_use.h"
#include "core/session/session.h"
#include "core/sync/scheduler.h"

namespace velto::settle_wiring_test {
namespace {

constexpr std::string_view kSettleBranch = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kSettleTicketId = "71c4e700-0000-4000-8000-0000000000aa";
constexpr std::string_view kSettleTeaLine = "1e000000-0000-4000-8000-0000000000a1";
constexpr std::string_view kSettleSoupLine = "1e000000-0000-4000-8000-0000000000a2";
constexpr std::string_view kSettleTeaItem = "3e000000-0000-4000-8000-0000000000a1";
constexpr std::string_view kSettleCashId = "c0000000-0000-4000-8000-0000000000a1";
constexpr std::string_view kSettleCardId = "c0000000-0000-4000-8000-0000000000a2";
constexpr std::string_view kSettleMember = "9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a";
constexpr std::string_view kPercentCapability = "orders.discount.manual_percent";

class SettleCallTest : public checkout::test::OrderActsFixture {
 protected:
  void SetUp() override {
    OrderActsFixture::SetUp();
    core->session().update([](session::SessionState& s) { s.snapshot.online = true; });
    grant({}, {std::string(kPercentCapability)});
    ASSERT_TRUE(store.kv_set(menu::key::payment_methods,
                             R"([{"id":")" + std::string(kSettleCashId) + R"(","name":"cash","is_cash":true},{"id":")" +
                                 std::string(kSettleCardId) + R"(","name":"card"}])"));
    synced("branch_settings", kSettleBranch, R"({"loyalty":)" + api::test::kSettings + "}");
    // Tea 3 x 300 (a reward at 100 points a cup) and soup 500; the service's bill of 1400.
    const std::string line = R"(,"round_fired_at":"2024-07-15T09:00:00Z","round_number":1,"voided":false})";
    synced("open_ticket", kSettleTicketId,
           R"({"bill":{"discount_amount":0,"service_charge_amount":0,"service_charge_rate":0,"subtotal":1400,)"
           R"("tax_amount":0,"tax_inclusive":false,"tax_rate":0,"total":1400},"branch_id":")" +
               std::string(kSettleBranch) + R"(","id":")" + std::string(kSettleTicketId) + R"(","items":[{"id":")" +
               std::string(kSettleTeaLine) + R"(","line":{"name":"Tea","qty":3},"line_total":900,"menu_item_id":")" +
               std::string(kSettleTeaItem) + R"(")" + line + R"(,{"id":")" + std::string(kSettleSoupLine) +
               R"(","line":{"name":"Soup"},"line_total":500,"menu_item_id":null)" + line +
               R"(],"opened_at":"2024-07-15T08:30:00Z","opened_by":")" + std::string(checkout::test::kTeller) +
               R"(","status":"open","subtotal":1400})");
    cloud.script("POST", "/loyalty/lookup",
                 testing::Reply{.body = api::test::scan_with_reward(250, kSettleTeaItem, 100, 300)});
    ten_percent = percent_approval(1000);
  }

  void synced(std::string_view type, std::string_view id, const std::string& data) {
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES (?1, ?2, ?3, 1, ?4)", type, id,
        kSettleBranch, data));
  }

  // Cash, one free cup of tea and 10 % off with the manager's approval.
  checkout::SettleTicketInput discounted_with_reward() const {
    checkout::SettleTicketInput in;
    in.ticket_id = std::string(kSettleTicketId);
    in.till_id = std::string(checkout::test::kActsTill);
    in.payment_method_id = std::string(kSettleCashId);
    in.discount_kind = "percentage";
    in.discount_value = 10;
    in.loyalty_member_id = std::string(kSettleMember);
    in.redemptions = {{0, std::string(kSettleTeaLine), 1}};
    in.approval = ten_percent;
    return in;
  }
  api::ApprovalView percent_approval(std::int64_t bps) {
    return approved(std::string(kPercentCapability), std::nullopt, bps, session::ticket_target(kSettleTicketId));
  }
  api::ApprovalView ten_percent;  // the manager's approval of the 10 %
  std::string settle_key() const { return std::string(kSettleTicketId) + ":settle"; }
  std::size_t lookups() {
    std::size_t n = 0;
    for (const auto& r : cloud.requests()) n += r.path == "/loyalty/lookup" ? 1 : 0;
    return n;
  }
};

TEST_F(SettleCallTest, ADiscountAndARewardSettleAsOneQueuedItemAndOneLocalSale) {
  const auto settled = settle_open_ticket(*core, discounted_with_reward());
  ASSERT_TRUE(settled) << settled.error().display();
  EXPECT_EQ(*settled, std::nullopt);  // the service has not answered
  EXPECT_EQ(lookups(), 1u);           // the member's balance checked once, online

  const auto queued = item(settle_key());
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->op_type, "settle_open_ticket");
  EXPECT_EQ(queued->idempotency_key, settle_key());
  const json::Value payload = checkout::test::j(queued->payload);
  const json::Value& request = *payload.find("request");
  EXPECT_EQ(*request.find("discount_kind"), json::Value("manual_percent"));
  EXPECT_EQ(*request.find("discount_percent_bps"), json::Value(1000));
  EXPECT_EQ(*request.find("discount_amount"), json::Value(140));  // 10 % of the bill's 1400
  EXPECT_EQ(*request.find("discount_approval_id"), json::Value(ten_percent.id));
  EXPECT_EQ(*request.find("payment_method"), json::Value("cash"));
  EXPECT_EQ(request.find("total_amount"), nullptr);  // a sale with rewards leaves the total to the service
  EXPECT_EQ(json::to_string(*request.find("loyalty_redemptions")),
            R"([{"ticket_line_id":")" + std::string(kSettleTeaLine) + R"(","units":1}])");
  ASSERT_NE(payload.find("approval"), nullptr);

  // The local sale is the bill with the cup taken off before the discount: 1400 - 300 = 1100, 10 %.
  const json::Value row = order_row(kSettleTicketId);
  EXPECT_EQ(*row.find("total_amount"), json::Value(990));
  EXPECT_EQ(*row.find("discount_amount"), json::Value(110));
  // The approval is spent on this bill's discount.
  EXPECT_EQ(store.kv_get("approval_used:" + ten_percent.id).value(),
            "bill_discount:" + std::string(kSettleTicketId));
}

TEST_F(SettleCallTest, ASettleAgainRewritesItsItemAndItsRowWhileUnsent) {
  ASSERT_TRUE(settle_open_ticket(*core, discounted_with_reward()));
  // Settled again by card with no discount and no reward: the same item, the row rewritten, and the
  // approval spent on this bill still lets it through.
  auto again = discounted_with_reward();
  again.payment_method_id = std::string(kSettleCardId);
  again.discount_kind = "none";
  again.redemptions.clear();
  ASSERT_TRUE(settle_open_ticket(*core, again));
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 1);
  const json::Value request = *checkout::test::j(item(settle_key())->payload).find("request");
  EXPECT_EQ(*request.find("payment_method"), json::Value("card"));
  EXPECT_EQ(*request.find("total_amount"), json::Value(1400));
  EXPECT_EQ(request.find("loyalty_redemptions"), nullptr);
  const json::Value row = order_row(kSettleTicketId);
  EXPECT_EQ(*row.find("payment_method"), json::Value("card"));
  EXPECT_EQ(*row.find("total_amount"), json::Value(1400));
  EXPECT_EQ(lookups(), 1u);
}

TEST_F(SettleCallTest, AnApprovalTooSmallOrSpentElsewhereSettlesNothing) {
  auto small = discounted_with_reward();
  small.approval = percent_approval(500);  // covers 5 %, not 10 %
  EXPECT_EQ(settle_open_ticket(*core, small).error().kind, ErrorKind::forbidden);
  auto none = discounted_with_reward();
  none.approval.reset();
  EXPECT_EQ(settle_open_ticket(*core, none).error().kind, ErrorKind::forbidden);
  ASSERT_TRUE(store.kv_set("approval_used:" + ten_percent.id, "discount:T4"));
  EXPECT_EQ(settle_open_ticket(*core, discounted_with_reward()).error().kind, ErrorKind::forbidden);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 0);

  // The branch no longer offers cash: refused before anything is written too.
  ASSERT_TRUE(store.kv_delete("approval_used:" + ten_percent.id));
  synced("payment_availability", kSettleBranch,
         R"({"scope":"branch","payment_method_ids":[")" + std::string(kSettleCardId) + R"("]})");
  EXPECT_EQ(settle_open_ticket(*core, discounted_with_reward()).error(),
            VeltoError::validation("payment_method", "payment method not available here"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
}

// The bill discount's mirror of the other acts: a hand-made approval, or one older than 30 days,
// settles nothing.
TEST_F(SettleCallTest, AHandMadeOrOldApprovalSettlesNothing) {
  auto forged = discounted_with_reward();
  forged.approval->id = "a9900000-0000-4000-8000-000000000001";
  EXPECT_EQ(settle_open_ticket(*core, forged).error().kind, ErrorKind::forbidden);
  clock.advance(std::chrono::days(30) + std::chrono::milliseconds(1));
  EXPECT_EQ(settle_open_ticket(*core, discounted_with_reward()).error().kind, ErrorKind::forbidden);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM kv WHERE k LIKE 'approval_used:%'"), 0);
}

TEST_F(SettleCallTest, TheFlushWaitsForTheDrainAtMostTwoAndAHalfSeconds) {
  // The drain's thread still runs when this body returns: woken by the release, it looks at the
  // latch again before it leaves its wait. What it touches is its own share, never this frame,
  // which the teardown reuses (a latch read there may seem closed again and hold the thread, and
  // the core's end, which joins it, for good).
  struct Drain {
    std::latch release{1};
    std::latch draining{1};
    std::atomic<int> drains{0};
  };
  const auto gate = std::make_shared<Drain>();
  std::latch& release = gate->release;
  std::latch& draining = gate->draining;
  std::atomic<int>& drains = gate->drains;
  core->scheduler().set_sync_tasks(sync::SyncTasks{.flush_outbox = [gate] {
    if (++gate->drains == 1) gate->draining.count_down();  // a second drain is counted, not let through
    gate->release.wait();
  }});
  auto cash = discounted_with_reward();
  cash.redemptions.clear();  // no look-up: the flush is the one wait
  // The settle's own wait, not another thread's sleep in the same sleeper: the clock must not move
  // before the settle has taken its deadline.
  const std::int64_t due = clock.monotonic_nanos() + std::chrono::nanoseconds(std::chrono::milliseconds(2500)).count();
  std::atomic<bool> done{false};
  std::jthread settling([&] {
    EXPECT_TRUE(settle_open_ticket(*core, cash));
    done = true;
  });
  ASSERT_TRUE(sleeper.wait_for_sleeper_due(due));
  draining.wait();  // the drain runs on its own thread: under way (and stuck) before the clock moves
  clock.advance(std::chrono::milliseconds(2499));
  EXPECT_FALSE(done);
  clock.advance(std::chrono::milliseconds(1));
  settling.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(drains, 1);
  release.count_down();

  // Offline the settle does not wait for a drain at all.
  core->session().update([](session::SessionState& s) { s.snapshot.online = false; });
  ASSERT_TRUE(settle_open_ticket(*core, cash));
  EXPECT_EQ(drains, 1);
}

// The other order: a drain that ends before the limit ends the settle's wait with it, the clock
// never moved.
TEST_F(SettleCallTest, AFlushWhoseDrainEndsFirstWaitsNoLonger) {
  const auto drains = std::make_shared<std::atomic<int>>(0);
  core->scheduler().set_sync_tasks(sync::SyncTasks{.flush_outbox = [drains] { ++*drains; }});
  auto cash = discounted_with_reward();
  cash.redemptions.clear();
  auto settled = std::async(std::launch::async, [&] { return settle_open_ticket(*core, cash).has_value(); });
  const bool in_time = settled.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!in_time) clock.advance(std::chrono::milliseconds(2500));  // lets a settle that waits on go
  EXPECT_TRUE(in_time);
  EXPECT_TRUE(settled.get());
  EXPECT_EQ(*drains, 1);
}

// A table's bill settled while the service is away, split between cash and card: before any sync
// the orders panel reads its lines, its service charge and its payments as charged, from what the
// settle kept here, and asks the service nothing.
TEST_F(SettleCallTest, ABillSettledOfflineReadsItsLinesServiceChargeAndPaymentsBeforeItSyncs) {
  core->session().update([](session::SessionState& s) { s.snapshot.online = false; });
  cloud.script("GET", "*", testing::Reply{.drop_connection = true});
  cloud.script("POST", "*", testing::Reply{.drop_connection = true});
  constexpr std::string_view kTable2 = "71c4e700-0000-4000-8000-0000000000bb";
  // Tea 3 x 300 and a soup at 500, 12 % service on top, no tax: 1400 + 168 = 1568.
  synced("open_ticket", kTable2,
         R"({"bill":{"discount_amount":0,"service_charge_amount":168,"service_charge_rate":0.12,"subtotal":1400,)"
         R"("tax_amount":0,"tax_inclusive":false,"tax_rate":0,"total":1568},"branch_id":")" +
             std::string(kSettleBranch) + R"(","id":")" + std::string(kTable2) + R"(","items":[)"
             R"({"id":"1e000000-0000-4000-8000-0000000000b1","line":{"name":"Tea","qty":3},"line_total":900,)"
             R"("menu_item_id":null,"round_fired_at":"2024-07-15T09:00:00Z","round_number":1,"voided":false},)"
             R"({"id":"1e000000-0000-4000-8000-0000000000b2","line":{"name":"Soup"},"line_total":500,)"
             R"("menu_item_id":null,"round_fired_at":"2024-07-15T09:20:00Z","round_number":2,"voided":false}],)"
             R"("opened_at":"2024-07-15T08:30:00Z","opened_by":")" + std::string(checkout::test::kTeller) +
             R"(","status":"open","subtotal":1400,"ticket_ref":"T2-0007"})");
  checkout::SettleTicketInput in;
  in.ticket_id = std::string(kTable2);
  in.till_id = std::string(checkout::test::kActsTill);
  in.payment_method_id = std::string(kSettleCashId);
  in.splits = {{std::string(kSettleCashId), 1000}, {std::string(kSettleCardId), 568}};
  ASSERT_TRUE(settle_open_ticket(*core, in));
  const std::size_t asked = cloud.requests().size();

  // The panel's two reads, as the bridge makes them.
  auto detail = ledger_ops::load_order_detail_view(store, core->session(), core->net(), kTable2, "en");
  ASSERT_TRUE(detail) << detail.error().display();
  ASSERT_EQ(detail->lines.size(), 2u);
  EXPECT_EQ(std::tuple(detail->lines[0].name, detail->lines[0].quantity, detail->lines[0].amount),
            std::tuple(std::string("Tea"), std::int64_t{3}, std::int64_t{900}));
  EXPECT_EQ(std::tuple(detail->lines[1].name, detail->lines[1].quantity, detail->lines[1].amount),
            std::tuple(std::string("Soup"), std::int64_t{1}, std::int64_t{500}));
  EXPECT_EQ(std::tuple(detail->subtotal, detail->tax_amount, detail->total_amount),
            std::tuple(std::int64_t{1400}, std::int64_t{0}, std::int64_t{1568}));

  auto receipt = checkout::load_order_detail(store, core->session(), core->net(), kTable2, "en");
  ASSERT_TRUE(receipt) << receipt.error().display();
  EXPECT_EQ(receipt->lines.size(), 2u);
  EXPECT_EQ(receipt->service_charge_minor, 168);
  EXPECT_EQ(receipt->total_minor, 1568);
  ASSERT_EQ(receipt->payments.size(), 2u);
  EXPECT_EQ(std::pair(receipt->payments[0].amount_minor, receipt->payments[1].amount_minor),
            std::pair(std::int64_t{1000}, std::int64_t{568}));
  EXPECT_TRUE(receipt->queued_offline);
  EXPECT_EQ(receipt->order_ref, std::optional<std::string>("T2-0007")) << "the bill's reference, as its paper prints it";
  EXPECT_EQ(cloud.requests().size(), asked) << "the panel asked the service for a sale it does not have";
}

}  // namespace
}  // namespace velto::settle_wiring_test
