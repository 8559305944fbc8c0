// The charge sheet's, order look-up's, refund's and loyalty board's calls through the entry points:
// each answers what its core function answers for the same state, refused arguments write nothing.
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/bridge/calls_test_fixture.h"
#include "core/bridge/runtime.h"
#include "core/ledger/ledger_test_fixture.h"
#include "api/models/order_test_fixtures.h"
#include "core/ledger_ops/ledger_rows_test_support.h"
#include "core/ledger_ops/order_detail_view.h"
#include "core/ledger_ops/order_search.h"
#include "core/ledger_ops/refundable_lines.h"
#include "core/loyalty/reward_board.h"
#include "core/store/outbox.h"

namespace velto::bridge::checkout_calls_test {
namespace {

using bridge::testing::CallsFixture;

// Each number picks the entry point that call() runs. The arguments are encoded by position, so a
// number and its args() list have to change together.
constexpr std::int32_t kAvailablePaymentMethods = 16, kCanWaiveServiceCharge = 28, kLoyaltyRefusalNote = 190,
                       kOrderDetail = 201, kRefundableLines = 238, kRefundableLineShares = 334, kRewardBoard = 251, kRewardRedemptions = 252,
                       kSaleTaxInclusive = 253, kTenderSummary = 295, kToggleReward = 307;
constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kCash = "00000000-0000-4000-8000-00000000000a";
constexpr std::string_view kCard = "00000000-0000-4000-8000-00000000000b";
constexpr std::string_view kWallet = "00000000-0000-4000-8000-00000000000c";
constexpr std::string_view kSale = "22222222-2222-4222-8222-222222222222";
// Equals the idempotency_key inside order_json and is the key the order is stored under, while
// look-ups below pass the order's server id instead.
constexpr std::string_view kOkey = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
constexpr std::string_view kCoffee = "44444444-4444-4444-8444-444444444444";

// A server order with one line of two lattes; `id` its server id.
std::string order_json(std::string_view id, std::string_view item_name) {
  // The amounts agree with each other: 2 x 1140 = 2280 for the line, the subtotal and the total,
  // with the 280 tax not added on top. The id is written twice, as the order's id and as the
  // line's order_id. Both parameters go in unescaped, so a quote or backslash in them would break
  // the JSON.
  return std::string(R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2024-07-15T10:00:00+03:00",)"
                     R"("delivery_fee":0,"discount_amount":0,"discount_value":0,"id":")") +
         std::string(id) +
         R"(","idempotency_key":"cccccccc-cccc-4ccc-8ccc-cccccccccccc","order_number":7,"order_type":"dine_in",)"
         R"("payment_legs":[],"payment_method":"cash","shift_id":"33333333-3333-4333-8333-333333333333",)"
         R"("status":"completed","subtotal":2280,"tax_amount":280,"teller_id":"44444444-4444-4444-8444-444444444444",)"
         R"("teller_name":"Mona","till_id":"55555555-5555-4555-8555-555555555555","total_amount":2280,"items":[)"
         R"({"deductions_snapshot":null,"id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","item_name":")" +
         std::string(item_name) + R"(","line_total":2280,"order_id":")" + std::string(id) +
         R"(","quantity":2,"unit_price":1140,"cost_missing":false,"name_translations":{},"optionals":[],)"
         R"("addons":[{"addon_name":"Oat milk","addon_item_id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee",)"
         R"("id":"ffffffff-ffff-4fff-8fff-ffffffffffff","order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd",)"
         R"("name_translations":{},"quantity":2,"unit_price":50,"line_total":100}]}]})";
}

// Shared by the checkout tests and, through SearchOrdersTest, by the order search tests. It adds
// the session and the availability rows that the calls read from the core, since a call carries
// just its own arguments.
class CheckoutCallsTest : public CallsFixture {
 protected:
  // The value of a successful reply; a failure's text when the call failed.
  template <class T>
  static T ok(const Bytes& reply) {
    // The empty check keeps reply[0] in bounds; an empty reply goes on to ok_value with the other
    // kinds.
    if (!reply.empty() && reply[0] == kReplyFailure) {
      ADD_FAILURE() << error_of(reply).display();
      // The test carries on with a default value after the recorded failure, which is why callers
      // assert a list's size before they index it.
      return T{};
    }
    return ok_value<T>(reply);
  }
  // The state is built from nothing at each call, so a grant or an online flag given to an earlier
  // sign_in is not carried into the next one.
  void sign_in(bool online, bool permissions_loaded, bool may_waive) {
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.online = online;
    state.snapshot.permissions_loaded = permissions_loaded;
    if (may_waive) state.permissions.push_back(::velto::api::UserPermissionItem{"waive_service", true, "orders"});
    test::sign_in(*core, std::move(state));
  }
  // ids is a ready JSON fragment, ids already quoted and joined by commas. A second call for the
  // same scope is meant to take the place of the first row, hence INSERT OR REPLACE.
  void availability(std::string_view scope_id, std::string_view scope, std::string_view ids) {
    // The lock lives until this helper returns, so it is released before the test makes its next
    // call into the core.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES ('payment_availability', ?1, ?2, 1, ?3)",
        scope_id, kBranch, R"({"scope":")" + std::string(scope) + R"(","payment_method_ids":[)" + std::string(ids) + "]}"));
  }
};

std::string quoted(std::string_view id) { return "\"" + std::string(id) + "\""; }

// The catalog's active methods, in its order, kept only where every scope with a row lists them.
TEST_F(CheckoutCallsTest, PaymentMethodsThatBranchUserAndDeviceAllOffer) {
  // Cash spells out the optional fields while Card and Wallet have just an id and a name, so the
  // catalog must read with those fields absent.
  ASSERT_TRUE(core->store().kv_set(
      "catalog:payment_methods",
      R"([{"id":")" + std::string(kCash) + R"(","name":"Cash","is_cash":true,"icon":"cash","color":"#0a0",)"
      R"("label_translations":{"ar":"نقدي"}},{"id":")" + std::string(kCard) + R"(","name":"Card"},)"
      R"({"id":")" + std::string(kWallet) + R"(","name":"Wallet"}])"));
  // Offline on purpose: the methods have to come from the store alone.
  sign_in(false, true, false);
  core->set_locale("ar-EG");
  const auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& m : ok_value<std::vector<checkout::PaymentMethodView>>(call(kAvailablePaymentMethods)))
      out.push_back(m.id);
    return out;
  };
  using Ids = std::vector<std::string>;
  // With no availability row for a scope, that scope restricts nothing; it does not count as an
  // empty list.
  EXPECT_EQ(ids(), (Ids{std::string(kCash), std::string(kCard), std::string(kWallet)}));  // no rows: every one
  availability(kBranch, "branch", quoted(kCash) + "," + quoted(kCard) + "," + quoted(kWallet));
  availability("U1", "user", quoted(kCash) + "," + quoted(kCard));
  // Branch offers cash, card and wallet, the user cash and card, the device card and wallet. Card
  // is the one id in all three.
  availability(core->lan_device_id(), "device", quoted(kCard) + "," + quoted(kWallet));
  EXPECT_EQ(ids(), Ids{std::string(kCard)});
  // The new device row drops wallet and gains cash, so cash and card are now common to the three
  // scopes and come back in catalog order.
  availability(core->lan_device_id(), "device", quoted(kCash) + "," + quoted(kCard));
  const auto views = ok_value<std::vector<checkout::PaymentMethodView>>(call(kAvailablePaymentMethods));
  ASSERT_EQ(views.size(), 2u);
  // The locale is ar-EG and the catalog has a label under "ar", so the name is the translated one
  // and not "Cash".
  EXPECT_EQ(views[0], (checkout::PaymentMethodView{std::string(kCash), "نقدي", true, "cash", "#0a0"}));
  // The core function is given the same three scope ids the call has to work out by itself from
  // the session and the device.
  EXPECT_EQ(views, checkout::branch_payment_methods(core->store(), "ar-EG", {std::string(kBranch), "U1",
                                                                            core->lan_device_id()}).value());
  // A catalog that does not read fails the call.
  ASSERT_TRUE(core->store().kv_set("catalog:payment_methods", "{not json"));
  // at(0) throws on an empty reply, so a missing answer fails the test instead of reading past the
  // end.
  EXPECT_EQ(call(kAvailablePaymentMethods).at(0), kReplyFailure);
}

// The waiver needs a session, its permissions loaded, and the grant.
TEST_F(CheckoutCallsTest, WaivingTheServiceChargeNeedsLoadedPermissionsWithTheGrant) {
  EXPECT_FALSE(ok_value<bool>(call(kCanWaiveServiceCharge)));  // signed out
  struct Case {
    bool loaded, grant, can;
  };
  // The first two rows each lack one condition and the third has both. A grant that is present but
  // not yet loaded must still answer false.
  for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.loaded << c.grant);
    sign_in(false, c.loaded, c.grant);
    EXPECT_EQ(ok_value<bool>(call(kCanWaiveServiceCharge)), c.can);
  }
}

TEST_F(CheckoutCallsTest, SaleTaxInclusiveWithoutOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t v[6];
    bool inclusive;
  };
  // In the first three rows the fifth value decides against the sixth: 140 with a final 1000 is
  // inclusive, 0 is not, and 1000 + 140 = 1140 shows it was added on top. The last two rows go
  // past 64 bits. In the fifth row kMax + kMax + 2 is 2^64, which wraps to 0, the very value in
  // the sixth place, so a wrapping sum would look like a match.
  const Case cases[] = {
      {{1000, 0, 0, 0, 140, 1000}, true},
      {{1000, 0, 0, 0, 0, 1000}, false},
      {{1000, 0, 0, 0, 140, 1140}, false},
      {{kMax, kMax, kMax, kMax, kMax, kMax}, false},
      {{kMax, 0, kMax, 2, 1, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ok_value<bool>(call(kSaleTaxInclusive, args(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]))),
              c.inclusive)
        << c.v[0] << " " << c.v[4] << " " << c.v[5];
  }
}

TEST_F(CheckoutCallsTest, TenderSummaryFigures) {
  using Split = checkout::CheckoutSplit;
  // The inputs stand in the order args() sends them, followed by the whole view that must come
  // back.
  struct Case {
    const char* what;
    std::int64_t total, tip;
    bool tip_is_cash;
    std::int64_t tendered;
    std::vector<Split> splits;
    bool is_final, on_top;
    checkout::TenderSummaryView want;
  };
  // A card tip raises the first figure to 1100 but leaves 1000 to be met by the tendered 1000, so
  // nothing is short. A cash tip raises both, and 1100 - 1000 leaves 100 short. A tip of -5 counts
  // as 0, and of the legs -500, 0 and 700 just the 700 counts, leaving 300. Legs of 900 + 600 =
  // 1500 against 1000 leave -500: the remainder is not clamped at zero.
  const Case cases[] = {
      {"no tip, change", 1000, 0, false, 1500, {}, true, true, {1000, 1000, 500, 0, 0, 1000, "order.total", false, true}},
      {"card tip", 1000, 100, false, 1000, {}, true, false, {1100, 1000, 0, 0, 0, 1000, "order.total", false, true}},
      {"cash tip, short", 1000, 100, true, 1000, {}, false, true,
       {1100, 1100, 0, 100, 0, 1000, "order.subtotal", true, false}},
      {"legs below 1 count nothing", 1000, -5, false, 0, {{"x", -500}, {"y", 0}, {"z", 700}}, false, false,
       {1000, 1000, 0, 1000, 700, 300, "order.subtotal", true, true}},
      {"legs past the total", 1000, 0, false, 1000, {{"x", 900}, {"y", 600}}, true, true,
       {1000, 1000, 0, 0, 1500, -500, "order.total", false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ok_value<checkout::TenderSummaryView>(call(
                  kTenderSummary, args(c.total, c.tip, c.tip_is_cash, c.tendered, c.splits, c.is_final, c.on_top))),
              c.want);
  }
}

// The board, the toggle and the redemptions are the loyalty core's own answers.
TEST_F(CheckoutCallsTest, RewardBoardToggleAndRedemptions) {
  core->set_locale("ar-EG");
  // Each line meets a different rule: the first matches the reward's item, the second has an item
  // no reward names, and the third matches but is a staff drink.
  std::vector<cart::RewardLineInput> lines{
      {.name = "قهوة", .cart_index = 0, .item_id = std::string(kCoffee), .quantity = 2, .amount_minor = 3000},
      {.name = "Tea", .cart_index = 1, .ticket_line_id = "TL-2", .item_id = "other", .quantity = 1,
       .amount_minor = 900},
      {.name = "Staff", .cart_index = 2, .item_id = std::string(kCoffee), .quantity = 1, .amount_minor = 1500,
       .staff_drink = true},
  };
  loyalty::LoyaltyScanView scan;
  // At 100 points a unit, a balance of 250 pays for two units and not for a third, so the points
  // run out before the limit of three rewards is reached.
  scan.member.balance = 250;
  scan.rewards.push_back({std::string(kCoffee), "Coffee", 1500, "points", 100, "100 points"});
  scan.max_rewards_per_order = 3;

  std::vector<rules::RewardPick> picks;
  for (std::uint32_t tap : {0u, 0u, 1u, 2u}) {
    SCOPED_TRACE(tap);
    const auto toggled = ok_value<std::vector<rules::RewardPick>>(call(kToggleReward, args(lines, scan, picks, tap)));
    EXPECT_EQ(toggled, loyalty::toggle_reward_pick(lines, scan, picks, tap, "ar-EG"));
    picks = toggled;
  }
  EXPECT_EQ(picks, (std::vector<rules::RewardPick>{{0, 2}}));
  const auto board = ok_value<loyalty::RewardBoardView>(call(kRewardBoard, args(lines, scan, picks)));
  EXPECT_EQ(board, loyalty::check_reward_lines(lines, scan, picks, "ar-EG"));
  // 250 - 2 x 100 = 50 points left, and two units at 1500 cover 3000, the full amount of the first
  // line.
  EXPECT_EQ(board.points_left, 50);
  EXPECT_EQ(board.covered_minor, 3000);
  ASSERT_EQ(board.lines.size(), 3u);
  // The staff drink is refused with a reason even though its item has a reward.
  EXPECT_FALSE(board.lines[2].can_add);
  EXPECT_TRUE(board.lines[2].reason.has_value());

  const std::vector<rules::RewardPick> two{{0, 1}, {1, 1}};
  EXPECT_EQ(ok_value<std::vector<loyalty::CheckoutRedemption>>(call(kRewardRedemptions, args(lines, two))),
            loyalty::reward_redemptions_for(lines, two));
  // The second pick points at the line with a ticket line id, which has to be carried over into
  // its redemption.
  EXPECT_EQ(ok_value<std::vector<loyalty::CheckoutRedemption>>(call(kRewardRedemptions, args(lines, two))).at(1).ticket_line_id,
            "TL-2");
}

TEST_F(CheckoutCallsTest, LoyaltyRefusalNoteOfASale) {
  ASSERT_TRUE(core->store().kv_set("loyalty_refused:o1", "balance too low"));
  const auto note = ok_value<std::optional<std::string>>(call(kLoyaltyRefusalNote, args(std::string("o1"))));
  // Has to stop the test when there is no note, because the lines after it dereference the
  // optional.
  ASSERT_TRUE(note);
  EXPECT_EQ(note, loyalty::loyalty_refusal_notice(core->store(), core->current_locale(), "o1"));
  EXPECT_NE(note->find("balance too low"), std::string::npos);
  // A sale without a stored refusal is a successful reply holding no value, not a failure.
  EXPECT_EQ(ok_value<std::optional<std::string>>(call(kLoyaltyRefusalNote, args(std::string("o2")))), std::nullopt);
}

// A sale held here answers offline; one only the service knows is fetched online (and kept); one
// held nowhere here fails offline before any request.
TEST_F(CheckoutCallsTest, OrderDetailAndRefundableLinesHereOrFromTheService) {
  // Stored under its idempotency key with the server id given separately, so the calls below show
  // that a sale held here is found by its server id.
  ledger_ops::test::put_order(core->store(), kOkey, "55555555-5555-4555-8555-555555555555",
                              order_json("99999999-9999-4999-8999-999999999999", "لاتيه"),
                              "99999999-9999-4999-8999-999999999999");
  sign_in(false, true, false);
  core->set_locale("ar-EG");
  const std::string local_id = "99999999-9999-4999-8999-999999999999";
  const auto local = ok<ledger_ops::OrderDetailView>(call(kOrderDetail, args(local_id)));
  // The core function gets the same session and network as the call and is offline too, so both
  // sides have to read the stored order.
  EXPECT_EQ(local, ledger_ops::load_order_detail_view(core->store(), core->session(), core->net(), local_id, "ar-EG")
                       .value());
  ASSERT_EQ(local.lines.size(), 1u);
  EXPECT_EQ(local.lines[0].name, "لاتيه");
  EXPECT_EQ(local.lines[0].addons.size(), 1u);
  EXPECT_EQ(local.total_amount, 2280);
  const auto refundable = ok<std::vector<ledger_ops::RefundableLineView>>(call(kRefundableLines, args(local_id)));
  // Kept non-const because its left_amount is cleared further down to match what the call
  // publishes.
  auto here = ledger_ops::order_for_refund(core->store(), core->session(), core->net(), local_id, "ar-EG").value();
  ASSERT_EQ(refundable.size(), 1u);
  ASSERT_EQ(here.size(), 1u);
  EXPECT_EQ(refundable[0].quantity, 2);
  EXPECT_EQ(refundable[0].refundable_quantity, 2);
  // The published record carries no share of the line: what its units left come to travels with
  // refundable_line_shares.
  EXPECT_EQ(refundable[0].left_amount, 0);
  // Checked before the amount is cleared below. Nothing has been refunded, so the whole 2280 of
  // the two units is left.
  EXPECT_EQ(here[0].left_amount, 2280);
  here[0].left_amount = 0;
  EXPECT_EQ(refundable, here);
  const auto shares =
      ok<std::vector<ledger_ops::RefundableLineShare>>(call(kRefundableLineShares, args(local_id)));
  ASSERT_EQ(shares.size(), 1u);
  // Relies on here[0] having been cleared above: the line inside a share also has left_amount 0,
  // and the amount travels beside it.
  EXPECT_EQ(shares[0].line, here[0]);
  EXPECT_EQ(shares[0].left_amount, 2280);

  // kSale was never put in the store, so offline there is nowhere to read it from.
  const VeltoError unknown = error_of(call(kOrderDetail, args(std::string(kSale))));
  EXPECT_EQ(unknown.kind, ErrorKind::offline);
  EXPECT_EQ(unknown.detail, "this sale is not on this device yet — open it once online");
  EXPECT_TRUE(cloud.requests().empty());

  sign_in(true, true, false);
  // The body is captured by value because the handler runs later, on the call's request, when the
  // temporary string is gone.
  cloud.script("GET", "/orders/" + std::string(kSale), [body = order_json(kSale, "Flat white")](const auto&) {
    velto::testing::Reply r;
    r.body = body;
    return r;
  });
  const auto fetched = ok<ledger_ops::OrderDetailView>(call(kOrderDetail, args(std::string(kSale))));
  EXPECT_EQ(fetched.id, kSale);
  ASSERT_EQ(fetched.lines.size(), 1u);
  EXPECT_EQ(fetched.lines[0].name, "Flat white");
  const std::size_t asked = cloud.requests().size();
  EXPECT_GE(asked, 1u);

}

constexpr std::int32_t kSearchOrders = 255;

// The last group has eleven digits before i, so i must be a single digit for the id to keep its
// UUID length.
std::string server_id(int i) { return "00000000-0000-4000-8000-00000000010" + std::to_string(i); }

// A page of the service's order list: `n` orders (order_ref "SRV-i") of a list of `total`.
std::string orders_page(int n, std::int64_t total) {
  // n and total are independent, so a page can claim far more orders than it lists. Page, page
  // size and page count are fixed texts, whatever the request asked for.
  std::string data;
  for (int i = 0; i < n; ++i) {
    // Parsed afresh for each order, so the id and order_ref set on one do not show up in the next.
    json::Value order = ledger::test::j(::velto::api::test::kMinimalOrder);
    order.set("id", json::Value(server_id(i)));
    order.set("order_ref", json::Value("SRV-" + std::to_string(i)));
    data += (i ? "," : "") + json::to_string(order);
  }
  return R"({"data":[)" + data + R"(],"page":1,"per_page":50,"summary":{"completed":0,"discounts":0,"revenue":0,)"
         R"("tips":0,"voided":0},"total":)" + std::to_string(total) + R"(,"total_pages":3})";
}

class SearchOrdersTest : public CheckoutCallsTest {
 protected:
  using Opt = std::optional<std::string>;
  // Two sales of this terminal the service has not confirmed yet, and one it has.
  void two_local_sales() {
    // L1 is a cash sale at 08:00 and L2 a card sale at 09:00, so a method filter or a bound at
    // 08:30 separates them.
    ledger_ops::test::put_order(core->store(), "L1", "t1",
                                R"({"created_at":"2024-07-15T08:00:00Z","payment_method":"cash","order_ref":"LOC-1"})");
    ledger_ops::test::put_order(core->store(), "L2", "t1",
                                R"({"created_at":"2024-07-15T09:00:00Z","payment_method":"card","order_ref":"LOC-2"})");
    // L3 has no outbox entry, which is what marks it as confirmed; it must not appear among the
    // local sales.
    ledger_ops::test::put_order(core->store(), "L3", "t1", R"({"created_at":"2024-07-15T07:00:00Z"})");
    queue("i1", "L1");
    queue("i2", "L2");
  }
  // The entry is tied to its sale by entity_id, which holds the key the order was stored under.
  void queue(std::string id, std::string okey) {
    store::NewOutboxEntry e;
    e.id = std::move(id);
    e.op_type = "create_order";
    // Copied from e.id and not from the parameter, which has been moved from by now.
    e.idempotency_key = e.id;
    e.payload = "{}";
    e.event_at = "2024-07-15T08:59:00Z";
    e.entity_type = "order";
    e.entity_id = std::move(okey);
    auto locked = core->store().store_lock();
    ASSERT_TRUE(store::outbox_insert(locked, e));
  }
  // An empty optional sends no filter, whereas "" sends a filter with an empty text; the tests use
  // both.
  Bytes search(Opt status, Opt teller, Opt method, Opt from, Opt to, std::uint32_t page) {
    return call(kSearchOrders, args(status, teller, method, from, to, page));
  }
  std::vector<std::string> ids(const ledger_ops::OrderSearchPage& page) {
    std::vector<std::string> out;
    for (const auto& o : page.orders) out.push_back(o.id);
    return out;
  }
  // Answers an empty string when nothing was requested, so a comparison fails cleanly where back()
  // on an empty list would be undefined.
  std::string last_query() {
    const auto requests = cloud.requests();
    return requests.empty() ? std::string() : requests.back().query;
  }
};

// Page 0 asks for page 1 of 50 without lines; this terminal's unconfirmed sales come first and
// count in the total (newest first, as read); a teller filter or a later page adds none; a time that does not read is
// not sent.
TEST_F(SearchOrdersTest, FirstPageListsTheUnconfirmedLocalSalesFirst) {
  two_local_sales();
  sign_in(true, true, false);
  cloud.script("GET", "/orders", velto::testing::Reply{.body = orders_page(3, 120)});

  // "junk" is no time: it is left out of the query and also does not filter the local sales.
  const auto first = ok<ledger_ops::OrderSearchPage>(search({}, {}, {}, "junk", {}, 0));
  EXPECT_EQ(last_query(), "branch_id=" + std::string(kBranch) + "&page=1&per_page=50&include_items=false");
  EXPECT_EQ(ids(first), (std::vector<std::string>{"L2", "L1", server_id(0), server_id(1), server_id(2)}));
  EXPECT_EQ(first.page, 1u);
  // The service's 120 plus the two local sales.
  EXPECT_EQ(first.total, 122u);
  // One page of 50 is less than the service's 120.
  EXPECT_TRUE(first.has_more);
  // Pages 0 and 1 mean the same page, so the whole answer is equal, page number included.
  EXPECT_EQ(ok<ledger_ops::OrderSearchPage>(search({}, {}, {}, {}, {}, 1)), first);

  struct Case {
    const char* what;
    Opt status, teller, method, from, to;
    std::uint32_t page;
    std::vector<std::string> local;
    std::string query;  // after branch_id
  };
  // The card filter keeps L2. From 08:30 keeps the 09:00 sale and up to 08:30 the 08:00 one, with
  // the bound written once with Z and once with +00:00. An empty query text means that the row
  // checks just for the presence of the time filter.
  const Case cases[] = {
      {"a teller", {}, "Mona", {}, {}, {}, 1, {}, "&page=1&per_page=50&teller_name=Mona&include_items=false"},
      {"page 2", {}, {}, {}, {}, {}, 2, {}, "&page=2&per_page=50&include_items=false"},
      {"empty filters", "", "", "", "", "", 0, {"L2", "L1"}, "&page=1&per_page=50&include_items=false"},
      {"by method", {}, {}, "card", {}, {}, 1, {"L2"}, "&page=1&per_page=50&payment_method=card&include_items=false"},
      {"from a time", {}, {}, {}, "2024-07-15T08:30:00Z", {}, 1, {"L2"}, ""},
      {"to a time", {}, {}, {}, {}, "2024-07-15T08:30:00+00:00", 1, {"L1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto page = ok<ledger_ops::OrderSearchPage>(search(c.status, c.teller, c.method, c.from, c.to, c.page));
    std::vector<std::string> want = c.local;
    // The scripted answer is the same for every query, so the three service orders follow whatever
    // local sales the filter leaves.
    for (int i = 0; i < 3; ++i) want.push_back(server_id(i));
    EXPECT_EQ(ids(page), want);
    EXPECT_EQ(page.total, 120u + c.local.size());
    if (!c.query.empty()) {
      EXPECT_EQ(last_query(), "branch_id=" + std::string(kBranch) + c.query);
    } else {
      // Looks for the parameter's name alone, which leaves the spelling of the time in the query
      // open.
      EXPECT_NE(last_query().find(c.from ? "&from=" : "&to="), std::string::npos);
    }
  }
}

// A local sale the page already lists is shown once; the total is saturated, has_more is worked
// out in 64 bits.
TEST_F(SearchOrdersTest, MergedByReferenceAndCountedWithoutOverflow) {
  two_local_sales();
  sign_in(true, true, false);
  std::string body = orders_page(1, 5'000'000'000);
  const std::string ref = R"("order_ref":"SRV-0")";
  // The service's order now has L1's reference. L1 gives way to the service's row, so L2 and
  // server_id(0) remain.
  body.replace(body.find(ref), ref.size(), R"("order_ref":"LOC-1")");
  // 22 is the length of the replaced text; it has to follow the text if orders_page changes its
  // page fields.
  body.replace(body.find(R"("page":1,"per_page":50)"), 22, R"("page":100000,"per_page":100000)");
  cloud.script("GET", "/orders", velto::testing::Reply{.body = body});
  const auto page = ok<ledger_ops::OrderSearchPage>(search({}, {}, {}, {}, {}, 1));
  EXPECT_EQ(ids(page), (std::vector<std::string>{"L2", server_id(0)}));
  // 5 x 10^9 is already past the 32-bit maximum of 4294967295, so the total stops there and does
  // not wrap.
  EXPECT_EQ(page.total, std::numeric_limits<std::uint32_t>::max());
  EXPECT_FALSE(page.has_more);  // 10^10 shown of 5 x 10^9; in 32 bits the product wraps below the total
}

// Offline there is no list at all, whatever is held here; signed out or without a branch the
// session's refusals. None of them asks the service.
TEST_F(SearchOrdersTest, RefusedWithoutAConnectionBeforeAnyRequest) {
  // These sales would be listed if a refused search fell back to what is held here.
  two_local_sales();
  EXPECT_EQ(error_of(search({}, {}, {}, {}, {}, 0)).kind, ErrorKind::unauthenticated);
  sign_in(false, true, false);
  EXPECT_EQ(error_of(search({}, {}, {}, {}, {}, 0)),
            VeltoError::offline("searching every till needs a connection"));
  // Built by hand because the fixture's sign_in fills in a branch.
  session::SessionState no_branch;
  no_branch.snapshot.user_id = "U1";
  no_branch.snapshot.online = true;
  test::sign_in(*core, std::move(no_branch));
  EXPECT_EQ(error_of(search({}, {}, {}, {}, {}, 0)).subject, "branch_id");
  EXPECT_TRUE(cloud.requests().empty());
}

// A service that holds its answer past 5 s: the call ends offline at the limit, on the core's clock.
TEST_F(SearchOrdersTest, AHeldAnswerEndsAtTheTimeLimit) {
  sign_in(true, true, false);
  std::promise<void> release;
  // A shared future can be copied into the handler and waited on more than once, which a plain
  // future does not allow.
  std::shared_future<void> released = release.get_future().share();
  cloud.script("GET", "/orders", [released, body = orders_page(0, 0)](const auto&) {
    released.wait();
    return velto::testing::Reply{.body = body};
  });
  // search blocks until it has its answer, so it runs on its own thread and leaves this one free
  // to move the clock.
  auto reply = std::async(std::launch::async, [&] { return search({}, {}, {}, {}, {}, 0); });
  ASSERT_TRUE(cloud.wait_for_requests(1, std::chrono::seconds(10)));
  // The limit has to be waiting on the clock before the clock moves. A sleep begun after the
  // advance would count from the new time and not end.
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(std::chrono::seconds(6));
  // The reply is collected while the handler still waits, so it can come from the limit alone. The
  // release follows to let the handler finish.
  EXPECT_EQ(error_of(reply.get()), VeltoError::offline("the server did not answer in time"));
  release.set_value();
}

// The async runtime of a two-core till still has threads to spare: an order look-up is answered
// while three searches wait on answers the service holds back.
TEST_F(SearchOrdersTest, AnOrderLookUpRunsWhileThreeSearchesHangOnATwoCoreTill) {
  // Two cores get the minimum number of threads, not two; sixteen are above the minimum and are
  // used as they are.
  EXPECT_EQ(async_runtime_threads(2), kMinAsyncThreads);
  EXPECT_EQ(async_runtime_threads(16), 16u);
  // Has to come before the searches, so that they and the look-up share the runtimes of a two-core
  // till.
  replace_runtimes(2, kQueueCapacity);
  const std::string local_id = "99999999-9999-4999-8999-999999999999";
  ledger_ops::test::put_order(core->store(), kOkey, "55555555-5555-4555-8555-555555555555",
                              order_json(local_id, "Latte"), local_id);
  sign_in(true, true, false);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  cloud.script("GET", "/orders", [released, body = orders_page(0, 0)](const auto&) {
    released.wait();
    return velto::testing::Reply{.body = body};
  });
  std::vector<std::future<Bytes>> held;
  // Each search blocks its caller, so each needs a thread of its own to be in flight together with
  // the others.
  for (int i = 0; i < 3; ++i) held.push_back(std::async(std::launch::async, [&] { return search({}, {}, {}, {}, {}, 0); }));
  EXPECT_TRUE(cloud.wait_for_requests(3, std::chrono::seconds(10)));  // (no ASSERT: the release below must run)
  // Must return before the release below; with every runtime thread taken by a held search it
  // would wait here.
  EXPECT_EQ(ok<ledger_ops::OrderDetailView>(call(kOrderDetail, args(local_id))).total_amount, 2280);
  release.set_value();
  for (auto& reply : held) EXPECT_EQ(reply.get().at(0), kReplyOk);
  // Runs after all held replies are in, so no call is under way on the runtimes being replaced.
  // hardware_concurrency may answer 0, hence the floor of 1.
  replace_runtimes(std::max(1u, std::thread::hardware_concurrency()), kQueueCapacity);
}

// Arguments that do not decode reach no body (reply 3): a pick or leg count past the bytes there
// are, an argument short, a byte more; nothing is asked or stored.
TEST_F(CheckoutCallsTest, ArgumentsThatDoNotDecodeAreRefusedAndNothingIsWritten) {
  // Signed in and online, so that a refusal can be due to the arguments alone.
  sign_in(true, true, false);
  // The empty prefix matches every key. The scan comes after sign_in, so anything sign_in stores
  // is in both snapshots.
  auto before = core->store().kv_scan_prefix("");
  ASSERT_TRUE(before);
  const std::vector<cart::RewardLineInput> lines{{.name = "Tea", .quantity = 1, .amount_minor = 900}};
  Writer past;
  past.fixed(std::int32_t{1000});  // a count with three bytes after it
  past.raw(Bytes{1, 2, 3});
  // Puts the bad count behind arguments that decode, so the refusal comes at the last one, after
  // the earlier ones have been read.
  const auto with_past = [&](Bytes head) {
    head.insert(head.end(), past.bytes().begin(), past.bytes().end());
    return head;
  };
  // The sale tax call gets one of its six numbers. The order detail call has a byte left over
  // after its id, and the waiver call takes no arguments, so one byte is already too many. For the
  // refundable lines the count 1000 is read as a text length.
  const std::pair<std::int32_t, Bytes> refused[] = {
      {kRewardBoard, with_past(args(lines, loyalty::LoyaltyScanView{}))},
      {kToggleReward, with_past(args(lines, loyalty::LoyaltyScanView{}))},
      {kRewardRedemptions, with_past(args(lines))},
      {kTenderSummary, with_past(args(std::int64_t{1000}, std::int64_t{0}, false, std::int64_t{0}))},
      {kSaleTaxInclusive, args(std::int64_t{1})},
      {kOrderDetail, args(std::string(kSale), false)},
      {kRefundableLines, past.bytes()},
      {kCanWaiveServiceCharge, args(false)},
  };
  for (const auto& [number, bytes] : refused) {
    SCOPED_TRACE(number);
    const Bytes reply = call(number, bytes);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], kReplyRefused);
  }
  EXPECT_TRUE(cloud.requests().empty());
  auto after = core->store().kv_scan_prefix("");
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, *before);
}

}  // namespace
}  // namespace velto::bridge::checkout_calls_test
