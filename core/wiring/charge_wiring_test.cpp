/*
 * Runs charges on a real core against a scripted cloud, a temporary database and a manual clock,
 * and checks what each sale leaves in the outbox, the ledger and the cart. The fixture signs a
 * teller in and opens a till, since every test starts from that state. Most tests fill a cart,
 * charge it through the fixture's own `charge`, which stops at the checkout, and then count rows.
 * The staff-drink test calls `velto::charge` instead, because the broadcast and the publishing
 * happen only there. Refused charges are checked by their error and, in most tests, by the rows
 * and cart lines that must not have changed.
 */
#include "core/wiring/charge_wiring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "api/models/loyalty_test_fixtures.h"
#include "api/models/queued_commands.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_meta.h"
#include "core/cart/held_orders.h"
#include "core/cart/cart_test_fixture.h"
#include "core/cart/discount_acts.h"
#include "core/wiring/cart_wiring.h"
#include "core/checkout/checkout_test_fixture.h"
#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/till_wiring.h"
#include "core/cart/add_item.h"
#include "core/ledger_ops/order_summaries.h"
#include "testing/generated_catalog.h"
#include "core/ledger/writer.h"
#include "core/menu/catalog_keys.h"
#include "core/session/approval_test_fixture.h"
#include "core/store/kv.h"
#include "core/sync/event_publisher.h"
#include "core/till/current_till.h"
#include "testing/fake_cloud.h"
#include "testing/lan_recorder.h"
#include "testing/temp_dir.h"

namespace velto::charge_wiring_test {
namespace {

using checkout::test::kBranch;
using checkout::test::kCard;
using checkout::test::kCash;
using checkout::test::kTill;

constexpr std::string_view kChargeUser = "90000000-0000-4000-8000-000000000001";
constexpr std::string_view kCoffee = "a0000000-0000-4000-8000-0000000000cf";
// The scripted scan puts only coffee on offer, so a tea in the same cart stays payable.
constexpr std::string_view kTea = "a0000000-0000-4000-8000-0000000000ee";
constexpr std::string_view kMemberId = "9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a";

// The member's fresh balance as the service reports it, with coffee on offer at 100 a unit.
testing::Reply scan_with_balance(int balance) {
  return testing::Reply{.body = api::test::scan_with_reward(balance, kCoffee, 100, 1500)};
}

// The cloud, directory, clock and sleeper are declared before the core that is made from them. The
// destructor's body hands the core to release_core while all four still exist, as members are
// destroyed only after the body has run.
class ChargeWiringTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::TempDir dir;
  testing::ManualClock clock{DateTime::parse_rfc3339("2025-01-14T10:00:00Z").value()};
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core =
      velto::test::make_test_core(clock, sleeper, {.db_path = dir.file("velto.db"), .base_url = cloud.base_url()})
          .value();
  ~ChargeWiringTest() { velto::test::release_core(core); }

  // Leaves the state a cash sale needs: an online teller, the payment methods, the branch's
  // loyalty settings and an open till.
  void SetUp() override {
    sign_in(true);
    ASSERT_TRUE(core->store().kv_set(menu::key::payment_methods, checkout::test::payment_catalog_text()));
    sync_row("branch_settings", kBranch, R"({"loyalty":)" + api::test::kSettings + "}");
    // Taken only after sync_row, which takes the store lock for itself, and then held to the end
    // of the set-up for the till's three writes.
    auto locked = core->store().store_lock();
    const json::Value till = json::parse(R"({"id":")" + std::string(kTill) + R"(","teller_id":")" +
                                         std::string(kChargeUser) + R"(","status":"open"})")
                                 .value();
    ASSERT_TRUE(ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kTill, kTill, till,
                                      ledger::LedgerWriteOrigin::Local()));
    // The ledger row alone does not say whose till this device is on. These two keys do: the first
    // names the active user, the second, keyed by that user, names the till.
    ASSERT_TRUE(store::kv_set_on(locked.conn(), "till:active_user", kChargeUser, "s"));
    ASSERT_TRUE(store::kv_set_on(locked.conn(), till::device_till_key(kChargeUser), kTill, "s"));
  }

  // Puts a whole new session in place, so a test can call it again to go offline. The state
  // carries no grants; a test that needs them adds them afterwards.
  void sign_in(bool online) {
    session::SessionState state;
    state.snapshot.user_id = std::string(kChargeUser);
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.online = online;
    velto::test::sign_in(*core, std::move(state));
  }
  // Writes a row as if the sync had pulled it, always under kBranch and with seq 1. A second call
  // with the same type and id replaces the first row, which the payment availability test relies
  // on.
  void sync_row(std::string_view type, std::string_view id, const std::string& data) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES (?1, ?2, ?3, 1, ?4)", type, id,
        kBranch, data));
  }
  // Stores the given lines as the whole of the walk-in cart, whose context is the empty string;
  // lines already there are replaced, not added to.
  void fill_cart(std::vector<cart::StoredLine> lines) {
    ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) {
      return cart::store_cart_lines(db, "", lines);
    }));
  }
  // Hides velto::charge inside the fixture and stops at the checkout: it makes no broadcast and
  // does not call the publisher, so a test can read the queued command straight from the outbox.
  // The context is built at every call, so a sign_in made just before takes effect.
  Result<api::ReceiptView> charge(checkout::CheckoutInput input, checkout::TableId table = std::nullopt) {
    auto sale = checkout::create_order_from_cart(charge_context(*core), std::move(table), std::move(input));
    if (!sale) return fail(std::move(sale.error()));
    return std::move(sale->receipt);
  }
  static checkout::CheckoutInput paid_with(std::string_view method, std::int64_t tendered) {
    checkout::CheckoutInput in;
    in.payment_method_id = std::string(method);
    in.tendered_minor = tendered;
    return in;
  }
  // Asks for two units of the reward. At 100 a unit that takes 200 from the card, so a balance of
  // 250 covers it and one of 150 does not.
  static checkout::CheckoutInput two_free_coffees() {
    checkout::CheckoutInput in = paid_with(kCash, 0);
    in.loyalty_member_id = std::string(kMemberId);
    in.redemptions = {{0, std::nullopt, 2}};
    return in;
  }
  // Counts the lookups since the fixture was made, not since the last call, so a later check
  // repeats the earlier number to show that no new request went out.
  std::size_t lookups() {
    std::size_t n = 0;
    for (const auto& r : cloud.requests()) n += r.path == "/loyalty/lookup" ? 1 : 0;
    return n;
  }
  // The query must give exactly one integer. The store lock is taken here, so call this without
  // holding it.
  std::int64_t count(std::string_view sql) {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }
};

// The lookup's reply is a callback that changes the cart while the charge is waiting for it, which
// places the change exactly between the loyalty check and the sale.
TEST_F(ChargeWiringTest, ARewardIsCheckedOnlineBeforeTheCartIsReadUnderItsLock) {
  fill_cart({cart::test::line_of(std::string(kCoffee), 1500, 2)});
  // While the service answers, the cart takes another line: no lock is held across that wait,
  // and the sale is built from the cart as it is after it.
  std::mutex changer_mutex;  // the changer starts on a server thread and is joined on this one
  std::jthread changer;
  std::atomic<bool> changed{false};
  cloud.script("POST", "/loyalty/lookup", [&](const testing::Request&) {
    std::promise<void> done;
    auto finished = done.get_future();
    {
      std::lock_guard lock(changer_mutex);
      // The change runs on a thread of its own so that the handler can give up waiting. If the
      // charge held the cart's lock across the request, change_cart would block, the handler would
      // answer after ten seconds, and the sale would lack the tea instead of the test hanging for
      // good.
      changer = std::jthread([&, done = std::move(done)]() mutable {
        EXPECT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) -> Result<void> {
          auto lines = cart::load_cart_lines(db, "");
          if (!lines) return fail(std::move(lines.error()));
          lines->push_back(cart::test::line_of(std::string(kTea), 400));
          return cart::store_cart_lines(db, "", *lines);
        }));
        // Set before the promise, so that the flag is already true when the handler's wait ends.
        changed = true;
        done.set_value();
      });
    }
    finished.wait_for(std::chrono::seconds(10));  // a guard only: a held cart lock fails the test below
    return scan_with_balance(250);
  });

  const api::ReceiptView receipt = charge(two_free_coffees()).value();
  {
    std::lock_guard lock(changer_mutex);
    // Assigning an empty jthread joins the old one, so the changer has finished with the locals it
    // holds by reference before the checks below read them.
    changer = {};
  }
  EXPECT_TRUE(changed);
  EXPECT_EQ(lookups(), 1u);
  const auto request = cloud.requests().front();
  // The member id in the body shows that the lookup asked about the card named in the checkout
  // input.
  EXPECT_NE(request.body.find(std::string(kMemberId)), std::string::npos);
  auto locked = core->store().store_lock();
  const auto payload = locked.conn().query_one<std::string>("SELECT payload FROM outbox").value();
  const auto command = api::decode_create_order_payload(payload).value();
  EXPECT_EQ(command.request.items.size(), 2u);  // the coffee and the tea added during the wait
  ASSERT_TRUE(command.request.loyalty_redemptions.has_value());
  EXPECT_EQ(command.request.loyalty_redemptions.value().size(), 1u);
  // The cart comes to 2 × 1500 + 400 = 3400, and the two free coffees take off 3000.
  EXPECT_EQ(receipt.total_minor, 400);  // both coffees free
}

// Two refusals share one cart: the first comes from the balance the service reports, the second
// from the session being offline.
TEST_F(ChargeWiringTest, ARewardTheMemberCanNoLongerPayForOrOfflineChargesNothing) {
  fill_cart({cart::test::line_of(std::string(kCoffee), 1500, 2)});
  // A balance of 150 pays for one coffee at 100 but not for the second, which would need 200.
  cloud.script("POST", "/loyalty/lookup", scan_with_balance(150));
  EXPECT_EQ(charge(two_free_coffees()).error(), VeltoError::validation("", "Not enough on the card for another"));
  EXPECT_EQ(lookups(), 1u);

  sign_in(false);
  EXPECT_EQ(charge(two_free_coffees()).error(), VeltoError::validation("", "a reward can only be redeemed online"));
  // Still one: the offline refusal comes before any request is sent.
  EXPECT_EQ(lookups(), 1u);

  // Neither refusal may leave a trace: no queued command, no ledger order, and the cart line still
  // in place for another try.
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 0);
  EXPECT_EQ(cart::load_cart_lines(core->store(), "").value().size(), 1u);
  // Without rewards the same sale needs no network.
  EXPECT_TRUE(charge(paid_with(kCash, 3000)));
  EXPECT_EQ(lookups(), 1u);
}

// A held order is one sale: it opens in one cart only, and a cart that still names it after it was
// charged is not charged again.
TEST_F(ChargeWiringTest, AHeldOrderIsChargedFromOneCartOnce) {
  fill_cart({cart::test::line_of(std::string(kTea), 400)});
  ASSERT_TRUE(hold_cart(*core, "", "Bill", std::nullopt, std::nullopt));
  // This is the only order held in the test, so the first entry of the mirror is the one just
  // made.
  const std::string id = cart::load_held_mirror(core->store()).value()[0].id;
  ASSERT_TRUE(restore_draft(*core, "", id));
  EXPECT_EQ(restore_draft(*core, "T2", id).error(),
            VeltoError::validation("draft", "that held order is open in another cart"));
  // The walk-in cart carries the held order's id since the restore, so charging it also completes
  // the held order, as the next line checks.
  ASSERT_TRUE(charge(paid_with(kCash, 400)));
  EXPECT_EQ(cart::find_held_order(core->store(), id).value()->status, "completed");

  // A table's cart naming it still (a second resume left one so before it was refused).
  ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) -> Result<void> {
    if (auto r = cart::store_cart_lines(db, "T2", {cart::test::line_of(std::string(kTea), 400)}); !r) return r;
    return cart::store_cart_meta(db, "T2", cart::CartMeta{.name = "Bill", .draft_id = id});
  }));
  auto again = checkout::create_order_from_cart(charge_context(*core), std::string("T2"), paid_with(kCash, 400));
  ASSERT_FALSE(again);
  // The refusal rests on the held order's own status, not on the cart, which looks like one that
  // could be charged.
  EXPECT_EQ(again.error(), VeltoError::validation("draft", "held order is already completed"));
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 1);
  // Narrowed to create_order, so that a command of another type in the outbox does not disturb the
  // count.
  EXPECT_EQ(count("SELECT count(*) FROM outbox WHERE op_type='create_order'"), 1);
  // The refused cart keeps its line.
  EXPECT_EQ(cart::load_cart_lines(core->store(), "T2").value().size(), 1u);
}

// A method must be allowed by every list that applies to this terminal, and the rule covers each
// place a method can be named: the payment, a part of a split and the tip.
TEST_F(ChargeWiringTest, TheBranchUserAndDeviceNarrowTheMethodsOffered) {
  fill_cart({cart::test::line_of(std::string(kTea), 400)});
  // A device list is keyed by this terminal's LAN device id, the same id that the charge context
  // carries.
  sync_row("payment_availability", core->lan_device_id(),
           R"({"scope":"device","payment_method_ids":[")" + std::string(kCash) + R"("]})");
  EXPECT_EQ(charge(paid_with(kCard, 0)).error(),
            VeltoError::validation("payment_method", "payment method not available here"));
  checkout::CheckoutInput split = paid_with(kCash, 0);
  // The parts add up to the 400 due and the cash part is allowed, so the card part alone causes
  // the refusal.
  split.splits = {{std::string(kCash), 200}, {std::string(kCard), 200}};
  EXPECT_EQ(charge(split).error(), VeltoError::validation("payment_method", "payment method not available here"));
  checkout::CheckoutInput tip = paid_with(kCash, 600);
  tip.tip_minor = 100;
  // The sale itself is paid in cash, which is allowed; only the tip names the card.
  tip.tip_method_id = std::string(kCard);
  EXPECT_EQ(charge(tip).error(), VeltoError::validation("payment_method", "payment method not available here"));
  // None of the three refused charges queued a command.
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 0);

  // Another terminal's list does not narrow this one; the branch's does.
  sync_row("payment_availability", core->lan_device_id(),
           R"({"scope":"device","payment_method_ids":[")" + std::string(kCash) + R"(",")" + std::string(kCard) +
               R"("]})");
  sync_row("payment_availability", "another-device", R"({"scope":"device","payment_method_ids":[]})");
  // This device now allows cash and card and the branch allows card alone, so only card is left in
  // both lists. Cash, accepted by the device, is refused below because of the branch. The other
  // terminal's empty list would rule out card as well if it were applied here.
  sync_row("payment_availability", kBranch, R"({"scope":"branch","payment_method_ids":[")" + std::string(kCard) + R"("]})");
  EXPECT_EQ(charge(paid_with(kCash, 400)).error(),
            VeltoError::validation("payment_method", "payment method not available here"));
  EXPECT_TRUE(charge(paid_with(kCard, 0)));
}

// A manager approves 15 % off a cart and the sale is charged with it. The same cart's next sale
// does not get it again: not through the discount act, and not at the charge when the approval is
// in the cart by other means. Walk-in cart and table cart alike.
TEST_F(ChargeWiringTest, ADiscountApprovalServesOneSaleOfTheCart) {
  // The manager is found by the PIN 4321 and holds the capability the discount asks for.
  velto::test::store_approval_staff(core->store(), kBranch,
                                    {{std::string(velto::test::kManagerId), "Mona", "4321",
                                      R"("capabilities":["orders.discount.manual_percent"])"}});
  // Adds grants to the session that SetUp signed in and leaves its user and branch alone. The
  // teller may give this discount only up to 200, far below the 1500 asked for, so it cannot go
  // through without an approval.
  core->session().update([](session::SessionState& state) {
    state.authz = session::AuthzGrants{};
    state.authz->capabilities = {"orders.discount.manual_percent"};
    state.authz->limits["orders.discount.manual_percent"] = api::Limits{.max_percent = 200};
  });
  const cart::CartEnv env = cart_env(*core);
  // An absent table means the walk-in cart, whose context is the empty string; the table's cart
  // uses the table's name as its context.
  for (const checkout::TableId& table : {checkout::TableId(), checkout::TableId("T1")}) {
    const std::string context = table.value_or("");
    SCOPED_TRACE("table '" + context + "'");
    // Two teas at 1000 make 2000. The cart is filled twice in each round, once for the approved
    // sale and once for the attempts to use the approval again.
    const auto fill = [&] {
      ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) {
        return cart::store_cart_lines(db, context, {cart::test::line_of(std::string(kTea), 1000, 2)});
      }));
    };
    fill();
    const auto approval =
        cart::approve_discount(env, "4321", context, "manual_percent", std::nullopt, std::nullopt, 1500);
    ASSERT_TRUE(approval) << approval.error().display();
    ASSERT_TRUE(cart::apply_discount(env, context, "manual_percent", std::nullopt, std::nullopt, 1500, *approval));
    const auto sold = charge(paid_with(kCash, 2000), table);
    ASSERT_TRUE(sold) << sold.error().display();
    // The rate is in hundredths of a percent: 2000 × 1500 / 10000 = 300 off, which leaves 1700.
    EXPECT_EQ(sold->total_minor, 1700);
    // Looks for the approval's id in the text of the queued commands, so the count is the number
    // of commands that carry this approval.
    const std::string carrying = "SELECT count(*) FROM outbox WHERE instr(payload, '" + approval->id + "') > 0";
    EXPECT_EQ(count(carrying), 1);

    fill();
    // The first way to use it again: the discount act itself refuses an approval that a sale has
    // already used.
    EXPECT_EQ(cart::apply_discount(env, context, "manual_percent", std::nullopt, std::nullopt, 1500, *approval)
                  .error()
                  .kind,
              ErrorKind::forbidden);
    // The second way goes round the act: discount and approval are written directly into the cart,
    // so that only the charge's own check is left to refuse them.
    ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) -> Result<void> {
      if (auto r = cart::set_manual_discount(db, context, "manual_percent", std::nullopt, 1500); !r) return r;
      return cart::store_discount_approval(db, context, *approval);
    }));
    EXPECT_EQ(charge(paid_with(kCash, 2000), table).error().kind, ErrorKind::forbidden);
    // The refused charge queued nothing with the approval, and the cart keeps its line.
    EXPECT_EQ(count(carrying), 1);
    EXPECT_EQ(cart::load_cart_lines(core->store(), context).value().size(), 1u);
    // Removes the refused cart with its discount and approval, so that nothing of this round is
    // left in the cart's state.
    ASSERT_TRUE(cart::change_cart(core->cart(), core->store(),
                                  [&](const cart::CartConn& db) { return cart::clear_cart_state(db, context); }));
  }
  // One sale for each of the two carts; the refused charges added none.
  EXPECT_EQ(count("SELECT count(*) FROM outbox WHERE op_type='create_order'"), 2);
}

// A few hundred sales from real carts with the till screen read every 100, as through a day: each
// read lists every sale once and sums them all. (The sanitized build also checks at exit that
// nothing the day allocated was left behind.)
TEST_F(ChargeWiringTest, ADayOfSalesIsListedAndSummedWholeAtEveryRead) {
  testing::CatalogShape shape;
  // Thirty items without modifier groups, so that each can be added to a cart by its id alone,
  // with no choices to make.
  shape.items = 30;
  shape.modifier_groups = 0;
  shape.combos = 0;
  shape.deals = 0;
  auto entries = testing::generate_catalog(shape).entries();
  // The fixture pays with the methods SetUp stored. The generated list would overwrite them under
  // the same key, and kCash has to stay a known method.
  std::erase_if(entries, [](const auto& e) { return e.first == menu::key::payment_methods; });
  ASSERT_TRUE(core->store().kv_set_batch(entries));
  const cart::CartEnv env = cart_env(*core);
  std::int64_t total = 0;
  for (std::size_t n = 1; n <= 300; ++n) {
    // The remainder runs from 0 to 26, so first + 2 is at most 28 and stays within the 30 items.
    // For n = 300 it is 3, and the cart gets items 3, 3, 4 and 5; the repeated item is added twice
    // on purpose.
    const std::size_t first = n % 27;
    for (std::size_t item : {first, first, first + 1, first + 2}) {
      ASSERT_TRUE(cart::add_item_to_cart(env, "", testing::item_id(item), "", 0));
    }
    // The tendered amount is far above what four generated items cost, so the test need not work
    // out each total first.
    auto receipt = charge(paid_with(kCash, 10'000'000));
    ASSERT_TRUE(receipt) << receipt.error().display();
    // A sale of zero would add nothing to the sums below, and a read that missed it would pass
    // unnoticed.
    ASSERT_GT(receipt->total_minor, 0);
    total += receipt->total_minor;
    // The reads fall after sales 100, 200 and 300.
    if (n % 100 != 0) continue;
    auto report = till_report_local(*core);
    ASSERT_TRUE(report) << report.error().display();
    // The running total counts what the receipts charged and not what was tendered, so change
    // given back must not show in the report.
    EXPECT_EQ(report->total_payments, total) << n;
    auto orders = ledger_ops::till_orders_local(core->store(), {});
    ASSERT_TRUE(orders) << orders.error().display();
    // Every sale so far is listed, so the list must not stop at a page or drop older orders.
    EXPECT_EQ(orders->size(), n);
  }
}

// The core's charge tells the LAN peers of each staff drink the sale recorded, once, after the
// commit; a sale without one tells them of none.
TEST_F(ChargeWiringTest, EachStaffDrinkASaleRecordsIsAnnouncedOnTheLanOnce) {
  auto lan = std::make_shared<testing::LanRecorder>();
  // The recorder takes the place of the LAN service in the core's slot, which velto::charge reads
  // after the sale.
  core->lan().set(lan);
  // Turns the staff pool on with tea as an eligible item, which the marked line below needs.
  ASSERT_TRUE(core->store().kv_set("cache:staff_pool_settings", R"({"enabled":true,"daily_allowance":4,"eligible_item_ids":[")" +
                                                                    std::string(kTea) + R"("]})"));
  // Keeps only the staff-drink messages, as the recorder may hold others from the same sale, and
  // joins topic and data so that one string shows both.
  const auto drinks_announced = [&] {
    std::vector<std::string> rows;
    for (const auto& m : lan->messages()) {
      if (m.event_type == "staff_drink.recorded") rows.push_back(m.topic + " " + m.data);
    }
    return rows;
  };
  cart::StoredLine tea = cart::test::line_of(std::string(kTea), 300);
  api::ApprovalView approval;
  approval.id = "a1";
  approval.capability = "orders.staff_drink.record";
  // The mark makes this tea a staff drink and carries the approval for it. The coffee beside it
  // has no mark and must not be announced as one.
  tea.staff_drink = cart::StoredStaffMark{"90000000-0000-4000-8000-000000000009", "for Sam", approval, 300};
  fill_cart({tea, cart::test::line_of(std::string(kCoffee), 500)});
  // Named in full, because a plain `charge` would be the fixture's, which does not broadcast.
  ASSERT_TRUE(velto::charge(*core, std::nullopt, paid_with(kCash, 1000)));
  // Waits for the publisher to finish, so that a second announcement coming from it would already
  // be in the recorder when the messages are counted.
  ASSERT_TRUE(core->publisher().wait_idle(std::chrono::seconds(10)));
  const std::vector<std::string> once = drinks_announced();
  ASSERT_EQ(once.size(), 1u);
  // Topic first, then the start of a JSON object: the row is sent as JSON under "orders".
  EXPECT_TRUE(once[0].starts_with("orders {")) << once[0];
  EXPECT_NE(once[0].find(std::string(kTea)), std::string::npos) << once[0];

  fill_cart({cart::test::line_of(std::string(kCoffee), 500)});
  ASSERT_TRUE(velto::charge(*core, std::nullopt, paid_with(kCash, 1000)));
  ASSERT_TRUE(core->publisher().wait_idle(std::chrono::seconds(10)));
  // The recorder keeps the first sale's messages, so an equal list means that the second sale
  // added none.
  EXPECT_EQ(drinks_announced(), once);
}

}  // namespace
}  // namespace velto::charge_wiring_test
