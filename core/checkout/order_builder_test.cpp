/*
 * Runs build_order_from_cart over small carts made with the fixture's helpers and compares either
 * the displayed refusal or the figures in the PreparedOrder. Refusals go through a helper that
 * turns a result into one string, so a table can hold the expected text beside each build.
 * Accepted sales are followed from the cart's lines and price rows into the bill, the request and
 * the receipt, which must agree with one another. The tests set up their own carts and inputs, so
 * they can run in any order; within the last one, the order reference has to be applied after the
 * build.
 */
#include "core/checkout/order_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/checkout/checkout_test_fixture.h"

namespace velto::checkout {
namespace order_builder_test {

using namespace test;

// A tendered amount of 0 passes the amount check, so tests about something else leave it out and
// then overwrite the method, splits, tip or redemptions on the returned copy.
CheckoutInput cash_input(std::int64_t tendered = 0) {
  CheckoutInput in;
  in.payment_method_id = std::string(kCash);
  in.tendered_minor = tendered;
  return in;
}

// error() is read only when there is no value. The refusals expected here begin with "invalid: ",
// so none can be mistaken for "ok".
std::string refusal(const Result<PreparedOrder>& r) { return r ? "ok" : r.error().display(); }

// The settings come by value, so a caller can pass a changed copy or take the default. The catalog
// is the fixture's; a test that needs other labels has to call build_order_from_cart itself.
Result<PreparedOrder> build(const CartForSale& cart, const CheckoutInput& in, SaleSettings sale = sale_settings()) {
  return build_order_from_cart(cart, in, sale, payment_catalog());
}

TEST(OrderBuilderTest, RefusalsInTheirOrder) {
  cart::CartLineView combo = plain_line(2, 1, 500);
  combo.kind = "combo";
  cart::CartLineView in_deal = plain_line(3, 1, 500);
  // The cut alone sets this line apart from a plain one, and the test adds no deals to the cart,
  // so the deal refusal has to come from the line.
  in_deal.deal_cut_minor = 100;
  cart::CartLineView staff = plain_line(4, 1, 500);
  staff.staff_drink = cart::CartStaffDrinkView{std::string(kStaff), "", 500, 0};
  // The order matters to the redemptions below, which name lines by zero-based position: 0 is a
  // plain line of two units, 1 the combo, 2 the line in a deal, 3 the staff drink. Position 4 is
  // the first past the end.
  const CartForSale cart = cart_of({plain_line(1, 2, 500), combo, in_deal, staff});

  // A redemption is a line position, an optional left empty here, and the units. {0, {}, 3} asks
  // for three units of a line holding two; zero units is refused with the same text.
  auto redeem = [](std::vector<loyalty::CheckoutRedemption> r) {
    CheckoutInput in = cash_input();
    in.redemptions = std::move(r);
    return in;
  };
  SaleSettings bad_branch = sale_settings();
  bad_branch.branch_id = "branch-1";
  SaleSettings bad_till = sale_settings();
  bad_till.till_id = "";
  CheckoutInput unknown = cash_input();
  unknown.payment_method_id = "C0000000-0000-4000-8000-000000000001";  // upper case is not found
  CheckoutInput unknown_leg = cash_input();
  // The chosen method is a known one, so the refusal can only come from the second leg. It is
  // raised before the legs are added up, whatever their sum.
  unknown_leg.splits = {{std::string(kCard), 500}, {"f0000000-0000-4000-8000-000000000009", 1500}};

  // The builds run while the table is initialised; the loop only compares text. The first case
  // breaks two rules at once, an empty cart and a bad branch id, to pin that the cart is checked
  // first.
  struct Case {
    std::string name;
    Result<PreparedOrder> result;
    std::string error;
  } cases[] = {
      {"empty before ids", build(CartForSale{}, cash_input(), bad_branch), "invalid: cart: cart is empty"},
      {"branch", build(cart, cash_input(), bad_branch), "invalid: branch_id: bad uuid"},
      {"till", build(cart, cash_input(), bad_till), "invalid: till_id: bad uuid"},
      {"index", build(cart, redeem({{4, {}, 1}})), "invalid: loyalty: a reward names a line that is not in the cart"},
      {"staff", build(cart, redeem({{3, {}, 1}})), "invalid: loyalty: a staff drink cannot also be taken as a reward"},
      {"combo", build(cart, redeem({{1, {}, 1}})), "invalid: loyalty: Rewards can't be used inside a combo."},
      {"deal", build(cart, redeem({{2, {}, 1}})),
       "invalid: loyalty: This item is in a deal, so it can't also be a reward."},
      {"too many", build(cart, redeem({{0, {}, 3}})), "invalid: loyalty: a reward covers more units than the line holds"},
      {"none", build(cart, redeem({{0, {}, 0}})), "invalid: loyalty: a reward covers more units than the line holds"},
      {"twice", build(cart, redeem({{0, {}, 1}, {0, {}, 1}})), "invalid: loyalty: one reward per line"},
      {"method", build(cart, unknown), "invalid: payment_method: unknown payment method"},
      {"leg method", build(cart, unknown_leg), "invalid: payment_method: unknown payment method"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.result), c.error);
  }
}

TEST(OrderBuilderTest, SplitLegsMustCoverTheTotalExactly) {
  // Two units at 500 make the total of 1000 that the legs below are measured against.
  const CartForSale cart = cart_of({plain_line(1, 2, 500)});
  auto with_legs = [&](std::vector<std::pair<std::string, std::int64_t>> legs) {
    CheckoutInput in = cash_input();
    in.splits = std::move(legs);
    return refusal(build(cart, in));
  };
  const std::string cash(kCash), card(kCard);
  EXPECT_EQ(with_legs({{cash, 600}, {card, 300}}), "invalid: splits: split payments (900) must sum to the total (1000)");
  EXPECT_EQ(with_legs({{cash, 1000}, {card, 0}}), "ok");
  // No leg is above 0 here, so the comparison with the total would not apply; the negative leg has
  // to be refused by itself.
  EXPECT_EQ(with_legs({{cash, 0}, {card, -50}}), "invalid: splits: a payment of -50 is less than nothing — check the split");
  // 1050 - 50 is exactly 1000, so a check of the sum alone would let this through.
  EXPECT_EQ(with_legs({{cash, 1050}, {card, -50}}),
            "invalid: splits: a payment of -50 is less than nothing — check the split");

  // The request carries every leg (zero ones too) by its method's name; the receipt the legs above 0.
  CheckoutInput in = cash_input(5000);
  in.splits = {{card, 700}, {cash, 300}, {cash, 0}};
  const PreparedOrder order = build(cart, in).value();
  ASSERT_TRUE(order.request.payment_splits.has_value());
  // An ASSERT, because the next check indexes the legs and must not run on a shorter list.
  ASSERT_EQ(order.request.payment_splits.value().size(), 3U);
  EXPECT_EQ(order.request.payment_splits.value()[0].method, "card");
  EXPECT_EQ(order.receipt.payments.size(), 2U);
  EXPECT_FALSE(order.is_cash);  // a split sale is no cash sale: no tendered money or change
  // 5000 was passed in as tendered, yet the request leaves the member out and the receipt shows 0.
  EXPECT_TRUE(order.request.amount_tendered.is_absent());
  EXPECT_EQ(order.receipt.amount_tendered_minor, 0);
}

// The receipt's method line names every leg that took money, in the order paid, whichever method
// the sale was rung under; its payment rows carry each leg's amount (the test catalog's methods
// carry no label of their own: their names are their labels).
TEST(OrderBuilderTest, ASplitNamesEveryLegItTook) {
  // 3 x 2500 = 7500, which the legs of each case with a split add up to, so none is refused over
  // its sum.
  const CartForSale cart = cart_of({plain_line(1, 3, 2500)});
  const std::string cash(kCash), card(kCard);
  using Legs = std::vector<std::pair<std::string, std::int64_t>>;
  using Rows = std::vector<api::ReceiptPaymentView>;
  // In the third case the sale is rung under card, but the card leg is 0, so the label is "cash".
  // With no legs the label falls back to the chosen method and there are no payment rows.
  struct Case {
    std::string method;
    Legs legs;
    std::string label;
    Rows rows;
  } cases[] = {
      {card, {{cash, 3000}, {card, 4500}}, "cash + card", {{"cash", 3000}, {"card", 4500}}},
      {cash, {{card, 4500}, {cash, 3000}}, "card + cash", {{"card", 4500}, {"cash", 3000}}},
      {card, {{cash, 7500}, {card, 0}}, "cash", {{"cash", 7500}}},
      {card, {}, "card", {}},
  };
  for (const Case& c : cases) {
    CheckoutInput in;
    in.payment_method_id = c.method;
    in.splits = c.legs;
    const auto order = build(cart, in);
    // Stops with the refusal's text before the result is dereferenced.
    ASSERT_TRUE(order) << order.error().display();
    EXPECT_EQ(order->receipt.payment_label, c.label);
    EXPECT_EQ(order->receipt.payments, c.rows) << c.label;
  }

  // In Arabic every leg is the method's Arabic label: nothing English reaches the paper.
  std::vector<menu::CachedPaymentMethod> methods = payment_catalog();
  // Relies on the fixture listing cash first and card second; in another order the labels would
  // land on the wrong methods.
  methods[0].label_translations = json::parse(R"({"en":"Cash","ar":"نقدي"})").value();
  methods[1].label_translations = json::parse(R"({"en":"Card","ar":"بطاقة"})").value();
  SaleSettings arabic = sale_settings();
  arabic.locale = "ar";
  const Case in_arabic[] = {
      {card, {{cash, 3000}, {card, 4500}}, "نقدي + بطاقة", {{"نقدي", 3000}, {"بطاقة", 4500}}},
      {cash, {{card, 4500}, {cash, 3000}}, "بطاقة + نقدي", {{"بطاقة", 4500}, {"نقدي", 3000}}},
  };
  for (const Case& c : in_arabic) {
    CheckoutInput in;
    in.payment_method_id = c.method;
    in.splits = c.legs;
    const auto order = build_order_from_cart(cart, in, arabic, methods);
    ASSERT_TRUE(order) << order.error().display();
    EXPECT_EQ(order->receipt.payment_label, c.label);
    EXPECT_EQ(order->receipt.payments, c.rows) << c.label;
  }
}

TEST(OrderBuilderTest, TotalsAreTheBillOfTheCartRows) {
  cart::CartLineView a = plain_line(1, 3, 1000);
  cart::CartLineView b = plain_line(2, 1, 450);
  b.addons = {{"a1000000-0000-4000-8000-000000000001", "Shot", 2, 50}, {"not-a-uuid", "Foam", 1, 0}};
  // 450 + 2 x 50 = 550; the second add-on costs nothing.
  b.line_total_minor = 550;
  CartForSale cart = cart_of({a, b});
  // The bill is priced from these rows, not from the line views, so the add-on is set here as
  // well. The row takes price then quantity, the view above quantity then price.
  cart.bill_rows[1][0].addons = {{50, 2}};
  cart.discount = CartDiscount{rules::BillDiscount::Kind::rate, 0.1, std::nullopt, "manual_percent"};
  cart.note = "cart note";
  SaleSettings sale = sale_settings();
  sale.tax_rate = 0.14;
  CheckoutInput in = cash_input(5000);
  in.tip_minor = 200;
  in.tip_method_id = std::string(kCard);  // a card tip is not taken out of the cash change
  in.redemptions = {{0, std::nullopt, 1}};

  const PreparedOrder order = build(cart, in, sale).value();

  // The expected bill comes from the same pricing rule, so this test pins what the builder feeds
  // into it, not the arithmetic. No tip is set because the sale's tip is on card.
  rules::BillInput expected_input;
  expected_input.tendered_minor = 5000;
  expected_input.rows = {row_of(a), row_of(b)};
  expected_input.rows[0].reward_units = 1;
  expected_input.rows[1].addons = {{50, 2}};
  expected_input.discount_kind = 1;
  expected_input.discount_value = 0.1;
  expected_input.tax_rate = 0.14;
  const rules::PricedBill expected = rules::price_bill(expected_input).value();
  EXPECT_EQ(order.bill, expected);
  EXPECT_EQ(order.request.subtotal.value(), expected.subtotal_minor);
  EXPECT_EQ(order.request.total_amount.value(), expected.total_minor);
  EXPECT_EQ(order.request.tax_amount.value(), expected.tax_minor);
  EXPECT_EQ(order.request.discount_amount.value(), expected.discount_minor);
  EXPECT_EQ(order.request.change_given.value(), expected.change_minor);
  EXPECT_EQ(order.request.amount_tendered.value(), 5000);
  EXPECT_EQ(order.request.tip_amount.value(), 200);
  EXPECT_EQ(order.request.tip_payment_method.value(), "card");
  // The fraction 0.1 goes out as 0.1 x 10000 = 1000 basis points.
  EXPECT_EQ(order.request.discount_percent_bps.value(), 1000);
  EXPECT_EQ(order.request.discount_kind.value(), "manual_percent");
  EXPECT_EQ(order.request.notes.value(), "cart note");
  EXPECT_EQ(order.receipt.total_minor, expected.total_minor);
  EXPECT_EQ(order.receipt.change_minor, expected.change_minor);
  EXPECT_EQ(order.receipt.service_mode, "takeaway");
  EXPECT_TRUE(order.receipt.queued_offline);
  EXPECT_EQ(order.receipt.local_order_id, order.local_order_id);
  EXPECT_EQ(order.request.idempotency_key.value().to_string(), order.local_order_id);
  // The add-on whose id is no UUID is left out of the request, not of the bill.
  ASSERT_EQ(order.request.items[1].addons->size(), 1U);
  // A quantity of 2 shows that the add-on kept is the priced one; the one left out had a quantity
  // of 1.
  EXPECT_EQ(order.request.items[1].addons->front().quantity, 2);
  EXPECT_EQ(order.request.loyalty_redemptions->front().item_index.value(), 0U);
}

// A cash sale queues the tendered amount as handed over, so less than nothing is refused; a card
// sale or a split would drop it, and is refused all the same.
TEST(OrderBuilderTest, ANegativeTenderedAmountIsRefusedWhateverTheMethod) {
  const CartForSale cart = cart_of({plain_line(1, 2, 500)});
  CheckoutInput card = cash_input(-1);
  card.payment_method_id = std::string(kCard);
  CheckoutInput split = cash_input(-1);
  // The legs sum to the total of 1000, so the tendered amount is the only thing left to refuse.
  split.splits = {{std::string(kCash), 400}, {std::string(kCard), 600}};
  // The lowest 64-bit value has no positive counterpart, so a check that negated the amount would
  // overflow on it.
  for (const CheckoutInput& in : {cash_input(-1), cash_input(std::numeric_limits<std::int64_t>::min()), card, split}) {
    SCOPED_TRACE(in.payment_method_id + " " + std::to_string(in.tendered_minor));
    EXPECT_EQ(refusal(build(cart, in)), "invalid: amount_tendered: amount cannot be negative");
  }
  // Zero is accepted, but differently by method: a cash sale sends it as 0, a card sale leaves the
  // member out.
  EXPECT_EQ(build(cart, cash_input(0)).value().request.amount_tendered.value(), 0);
  card.tendered_minor = 0;
  EXPECT_TRUE(build(cart, card).value().request.amount_tendered.is_absent());
}

TEST(OrderBuilderTest, AmountsMustFitTheRequest) {
  // 3 x 1,000,000,000 fits the bill's 64 bits, not the request's 32: refused, never wrapped.
  const CartForSale cart = cart_of({plain_line(1, 3, 1'000'000'000)});
  // The largest signed 32-bit amount is 2,147,483,647. The subtotal is the member named for this
  // cart.
  EXPECT_EQ(refusal(build(cart, cash_input())), "invalid: subtotal: amount 3000000000 does not fit a 32-bit amount");
  const CartForSale unit = cart_of({plain_line(1, 1, 3'000'000'000)});
  // Compares just the nine characters of "invalid: ", so the test does not fix which member is
  // named when the unit price itself is too large.
  EXPECT_EQ(refusal(build(unit, cash_input())).substr(0, 9), "invalid: ");
  // A negative line makes a bill below nothing.
  const CartForSale negative = cart_of({plain_line(1, 1, -5)});
  EXPECT_EQ(refusal(build(negative, cash_input())),
            "invalid: total: This order works out to less than nothing, so it can't be rung up. Check the prices and "
            "the extras.");
}

TEST(OrderBuilderTest, StaffDrinksDealsAndReference) {
  cart::CartLineView tea = plain_line(1, 1, 300);
  tea.staff_drink = cart::CartStaffDrinkView{std::string(kStaff), "  for Sam ", 300, 0};
  cart::CartLineView cake = plain_line(2, 2, 400);
  CartForSale cart = cart_of({tea, cake});
  // Only the first deal reaches the request: "k2" is the second line, position 1, with two units,
  // hence {1, 2} below. "k9" matches no line in the cart, and "not-a-rule" is no UUID.
  cart.deals = {
      cart::StoredApp{"app-1", "f1000000-0000-4000-8000-000000000001", "Lunch", 1, 100, {{"k2", 2, 100}}},
      cart::StoredApp{"app-2", "f1000000-0000-4000-8000-000000000002", "Gone", 1, 50, {{"k9", 1, 50}}},
      cart::StoredApp{"app-3", "not-a-rule", "Odd", 1, 50, {{"k2", 1, 50}}},
  };
  PreparedOrder order = build(cart, cash_input(1000)).value();
  ASSERT_TRUE(order.request.items[0].staff_drink.has_value());
  // The spaces around the stored note are trimmed on the way into the request.
  EXPECT_EQ(order.request.items[0].staff_drink.value().note, "for Sam");
  EXPECT_EQ(order.request.items[0].staff_drink.value().comp_minor.value(), 300);
  EXPECT_FALSE(order.request.items[1].staff_drink.has_value());
  ASSERT_EQ(order.staff_drinks.size(), 1U);
  ASSERT_TRUE(order.request.deals.has_value());
  ASSERT_EQ(order.request.deals->size(), 1U);
  EXPECT_EQ(order.request.deals->front().lines, (std::vector<api::DealLineInput>{{1, 2}}));
  EXPECT_EQ(order.receipt.deals.size(), 3U);  // the receipt names every applied deal

  EXPECT_FALSE(order.request.order_ref.has_value());
  EXPECT_EQ(order.receipt.display_number, "");
  // The reference is added to an order already built. The display number joins the device code and
  // the plain number, so 7 gives "K7Q-7" without the zeros that pad it in the reference.
  apply_order_ref(order, OrderRef{7, "BR1-250114-K7Q-0007"}, "K7Q");
  EXPECT_EQ(order.request.order_ref.value(), "BR1-250114-K7Q-0007");
  EXPECT_EQ(order.receipt.display_number, "K7Q-7");
  EXPECT_EQ(order.receipt.order_number, 7);
}

}  // namespace order_builder_test
}  // namespace velto::checkout
