#include "core/ledger_ops/refundable_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ledger_ops/ledger_ops_test_fixture.h"
#include "core/ledger_ops/order_lines_test_support.h"

namespace velto::ledger_ops {
namespace {

using test::addon;
using test::full_order;
using test::line;
using test::line_id;
using test::optional_field;

RefundView refund_of(std::vector<RefundLineView> lines) { return RefundView{.lines = std::move(lines)}; }

TEST(RefundableLinesTest, RowsPerLineWithWhatIsLeftToRefund) {
  const std::string combo_kind = R"(,"line_kind":"combo")";
  const std::string part_of = R"(,"line_kind":"combo_part","combo_line_id":")" + line_id(1) + "\"";
  const auto order = full_order(
      "[" + line(1, "Meal", 2, 0, combo_kind + R"(,"name_translations":{"ar":"وجبة"})") + "," +
      line(2, "Burger", 2, 1000, part_of + R"(,"addons":[)" + addon("Cheese", 1, 200) + R"(],"optionals":[)" +
                                     optional_field("Sauce", 50) + "]") +
      "," + line(3, "Fries", 2, 500, part_of) + "," +
      line(4, "Latte", 3, 1000, R"(,"size_label":" L ")") + "," +
      line(5, "Water", 1, 100, R"(,"size_label":" ONE_SIZE ")") + "," + line(6, "Tea", 1, 90, R"(,"size_label":"  ")") +
      "," + line(7, "Cake", 0, 500) + "," + line(8, "Gift", -1, 500) + "," + line(9, "Empty combo", 1, 300, combo_kind) +
      "]", R"(,"subtotal":2990,"tax_amount":0,"total_amount":2990)");
  OrderRefundsView refunds;
  refunds.refunds = {refund_of({{line_id(4), "", 1, 333, false}, {line_id(1), "", 1, 900, false}}),
                     refund_of({{line_id(4), "", 2, 666, false}}),
                     refund_of({{line_id(4), "", 1, 333, false}})};  // one unit too many, from bad data

  const auto rows = refundable_lines_of_order(order, refunds, "ar_EG");
  ASSERT_EQ(rows.size(), 5u);  // parts, and lines of no quantity, are not rows
  // Two meals whose parts come to 1,300 (1,000 + 200 + 2 x 50) and 500: 900 each.
  EXPECT_EQ(rows[0], (RefundableLineView{line_id(1), "وجبة", std::nullopt, 2, 1, 900, 900}));
  EXPECT_EQ(rows[1], (RefundableLineView{line_id(4), "Latte", " L ", 3, 0, 333, 0}));
  EXPECT_EQ(rows[2].size_label, std::nullopt);
  EXPECT_EQ(rows[3].size_label, std::nullopt);
  EXPECT_EQ(rows[4].unit_price, 0);  // a combo head without parts is worth its parts: none
}

// A line gives back what the guest paid for it: its share of what the sale charged (after its
// deals and discount, with any tax on top), never its list price.
TEST(RefundableLinesTest, ALineOfADiscountedSaleIsWorthWhatWasPaidForIt) {
  const auto pair_deal = [](int line_cut) {
    return R"(,"deals":[{"deal_rule_id":"66666666-6666-4666-8666-666666666666","discount":600,)"
           R"("id":"77777777-7777-4777-8777-777777777777","lines":[{"discount":)" +
           std::to_string(line_cut) + R"(,"order_item_id":")" + line_id(2) +
           R"(","units":2}],"name":"Pair","name_translations":null,"times":1}])";
  };
  const std::string three_lines = "[" + line(1, "Espresso", 1, 4500) + "," + line(2, "Cake", 2, 16000) + "," +
                                  line(3, "Sandwich", 1, 16500) + "]";
  struct Case {
    std::string what, items, extra;
    std::vector<std::int64_t> units;
  } cases[] = {
      {"no discount, no deal", three_lines, R"(,"subtotal":37000,"discount_amount":0,"total_amount":37000)",
       {4500, 8000, 16500}},
      // 370.00 less 10 % = 333.00: the espresso (45.00) paid 40.50, the two cakes (80.00) 72.00 each.
      {"an order discount", three_lines, R"(,"subtotal":37000,"discount_amount":3700,"total_amount":33300)",
       {4050, 7200, 14850}},
      // The pair deal took 6.00 off the cakes: 160.00 - 6.00 = 154.00 for two, 77.00 each.
      {"a deal's cut", three_lines, R"(,"subtotal":36400,"discount_amount":0,"total_amount":36400)" + pair_deal(600),
       {4500, 7700, 16500}},
      // The same deal recorded with its line but not the line's cut: the cakes still carry it.
      {"a deal's cut the sale does not name per line", three_lines,
       R"(,"subtotal":36400,"discount_amount":0,"total_amount":36400)" + pair_deal(0), {4500, 7700, 16500}},
      // Both: the 364.00 after the deal less 10 %: 327.60 spread over 45.00, 154.00 and 165.00.
      {"a deal and an order discount", three_lines,
       R"(,"subtotal":36400,"discount_amount":3640,"total_amount":32760)" + pair_deal(600), {4050, 6930, 14850}},
      // 3.00 less 0.10 over three lines of 1.00: 0.9667 each, cut to 0.96, the last taking 0.98.
      {"a share that does not come out even",
       "[" + line(1, "Tea", 1, 100) + "," + line(2, "Tea", 1, 100) + "," + line(3, "Tea", 1, 100) + "]",
       R"(,"subtotal":300,"discount_amount":10,"total_amount":290)", {96, 96, 98}},
      // 14 % tax added on top of the goods: each line paid its price and its tax.
      {"tax on top", three_lines, R"(,"subtotal":37000,"discount_amount":0,"tax_amount":5180,"total_amount":42180)",
       {5130, 9120, 18810}},
      // The delivery fee is no line's.
      {"a delivery fee", three_lines, R"(,"subtotal":37000,"discount_amount":0,"delivery_fee":1500,"total_amount":38500)",
       {4500, 8000, 16500}},
  };
  for (const Case& c : cases) {
    const auto order = full_order(c.items, c.extra);
    const auto rows = refundable_lines_of_order(order, {}, "en");
    ASSERT_EQ(rows.size(), 3u) << c.what;
    std::vector<std::int64_t> units;
    for (const auto& row : rows) units.push_back(row.unit_price);
    EXPECT_EQ(units, c.units) << c.what;
  }
}

// The lines of a sale come to exactly what it charged, and a line's units to exactly the line: a
// line given back whole pays its share, every line given back pays the sale, to the minor unit.
// Each case: the sale, the units given back before (line, quantity), and for each line the unit
// and what refunding all that is left of it gives back, then the sum a person adds up by hand.
TEST(RefundableLinesTest, EveryLineGivenBackPaysExactlyWhatTheSaleCharged) {
  const std::string hibiscus_deal =
      R"(,"deals":[{"deal_rule_id":"66666666-6666-4666-8666-666666666666","discount":500,)"
      R"("id":"77777777-7777-4777-8777-777777777777","lines":[{"discount":500,"order_item_id":")" + line_id(1) +
      R"(","units":3}],"name":"3 for 100","name_translations":null,"times":1}])";
  // The pair deal names its lines but not their cuts: 5.00 off 10.00 and 20.00, 1.67 and 3.33.
  const std::string pair_deal =
      R"(,"deals":[{"deal_rule_id":"66666666-6666-4666-8666-666666666666","discount":500,)"
      R"("id":"77777777-7777-4777-8777-777777777777","lines":[{"discount":0,"order_item_id":")" + line_id(1) +
      R"(","units":1},{"discount":0,"order_item_id":")" + line_id(2) +
      R"(","units":1}],"name":"Pair","name_translations":null,"times":1}])";
  struct Row {
    std::int64_t unit, left;
  };
  struct Case {
    std::string what, items, extra;
    std::vector<std::pair<int, int>> given_back;
    std::vector<Row> rows;
    std::int64_t whole;
  } cases[] = {
      // Three hibiscus at 35.00 under "3 for 100.00": 33.33, 33.33 and 33.34.
      {"3 for 100.00", "[" + line(1, "Hibiscus", 3, 10500) + "]",
       R"(,"subtotal":10000,"total_amount":10000)" + hibiscus_deal, {}, {{3333, 10000}}, 10000},
      // 10 % off three espressos at 45.00 and a water at 10.00: 121.50 and 9.00.
      {"10 % off 3 x 45.00", "[" + line(1, "Espresso", 3, 13500) + "," + line(2, "Water", 1, 1000) + "]",
       R"(,"subtotal":14500,"discount_amount":1450,"total_amount":13050)", {}, {{4050, 12150}, {900, 900}}, 13050},
      {"a deal across two lines", "[" + line(1, "Tea", 1, 1000) + "," + line(2, "Cake", 1, 2000) + "]",
       R"(,"subtotal":2500,"total_amount":2500)" + pair_deal, {}, {{833, 833}, {1667, 1667}}, 2500},
      // The tip is the staff's, no line's: the three cakes (10.00 for three) give back 10.00.
      {"a sale with a tip", "[" + line(1, "Cake", 3, 1000) + "]",
       R"(,"subtotal":1000,"total_amount":1000,"tip_amount":200,"tip_payment_method":"cash")", {}, {{333, 1000}}, 1000},
      // One hibiscus given back before (33.33): the two left give back 66.67.
      {"a sale already partly refunded", "[" + line(1, "Hibiscus", 3, 10500) + "," + line(2, "Water", 1, 1000) + "]",
       R"(,"subtotal":11000,"total_amount":11000)" + hibiscus_deal, {{1, 1}}, {{3333, 6667}, {1000, 1000}}, 7667},
      {"every unit already given back", "[" + line(1, "Hibiscus", 3, 10500) + "]",
       R"(,"subtotal":10000,"total_amount":10000)" + hibiscus_deal, {{1, 1}, {1, 2}}, {{3333, 0}}, 0},
  };
  for (const Case& c : cases) {
    OrderRefundsView refunds;
    for (const auto& [n, quantity] : c.given_back) refunds.refunds.push_back(refund_of({{line_id(n), "", quantity, 0, true}}));
    const auto rows = refundable_lines_of_order(full_order(c.items, c.extra), refunds, "en");
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
    std::int64_t whole = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].unit_price, c.rows[i].unit) << c.what << ", line " << i + 1;
      EXPECT_EQ(rows[i].left_amount, c.rows[i].left) << c.what << ", line " << i + 1;
      EXPECT_EQ(refund_value(rows[i], rows[i].refundable_quantity), c.rows[i].left) << c.what << ", line " << i + 1;
      whole += refund_value(rows[i], rows[i].refundable_quantity);
    }
    EXPECT_EQ(whole, c.whole) << c.what;
  }
}

// Given back one unit at a time, three hibiscus of "3 for 100.00" pay 33.33, 33.33 and 33.34.
TEST(RefundableLinesTest, ALineGivenBackUnitByUnitPaysTheLine) {
  const auto order = full_order("[" + line(1, "Hibiscus", 3, 10500) + "]",
                                R"(,"subtotal":10000,"discount_amount":500,"total_amount":10000)");
  OrderRefundsView refunds;
  std::vector<std::int64_t> paid;
  for (int i = 0; i < 3; ++i) {
    const auto rows = refundable_lines_of_order(order, refunds, "en");
    ASSERT_EQ(rows.size(), 1u);
    paid.push_back(refund_value(rows[0], 1));
    refunds.refunds.push_back(refund_of({{line_id(1), "", 1, paid.back(), true}}));
  }
  EXPECT_EQ(paid, (std::vector<std::int64_t>{3333, 3333, 3334}));
  // Two of the three at once, then the last: 66.66 and 33.34.
  const auto rows = refundable_lines_of_order(order, {}, "en");
  EXPECT_EQ(refund_value(rows[0], 2), 6666);
  EXPECT_EQ(refund_value(rows[0], 0), 0);
}

constexpr std::string_view kSoldOrder = "22222222-2222-4222-8222-222222222222";

class OrderForRefundTest : public test::LedgerOpsFixture {
 protected:
  void serve(std::string path, std::string body) {
    cloud.script("GET", path, [body = std::move(body)](const velto::testing::Request&) {
      velto::testing::Reply r;
      r.body = body;
      return r;
    });
  }
};

TEST_F(OrderForRefundTest, UnitsOfAQueuedRefundAreNoLongerRefundable) {
  json::Value order = api::test::parse_or_die(api::test::kMinimalOrder);
  order.set("subtotal", 1200);  // what the three lattes took
  order.set("tax_amount", 0);
  order.set("total_amount", 1200);
  order.set("items", api::test::parse_or_die(
                         "[" + line(1, "Latte", 3, 1200, R"(,"cost_missing":false,"addons":[],"optionals":[],)"
                                                         R"("name_translations":{})") + "]"));
  serve("/orders/" + std::string(kSoldOrder), json::to_string(order));
  serve("/refunds/order/" + std::string(kSoldOrder),
        R"({"refund_count":0,"refunded_amount":0,"refunded_cash":0,"order_id":")" + std::string(kSoldOrder) +
            R"(","order_status":"completed","refundable_remaining":1140,"refunds":[],"total_amount":1140})");
  queue("q1", "refund_order", "refund", "rk1",
        R"({"request":{"amount":800,"method":"cash","order_id":")" + std::string(kSoldOrder) +
            R"(","reason":"wrong_order","lines":[{"amount":800,"order_item_id":")" + line_id(1) +
            R"(","quantity":2}]}})");
  sign_in(true);
  const auto found = order_for_refund(store, core->session(), core->net(), kSoldOrder, "en");
  ASSERT_TRUE(found) << found.error().display();
  const auto& rows = *found;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].refundable_quantity, 1);
  EXPECT_EQ(rows[0].unit_price, 400);
}

TEST_F(OrderForRefundTest, UnitsOfALedgerRefundAreNoLongerRefundableEither) {
  json::Value order = api::test::parse_or_die(api::test::kMinimalOrder);
  order.set("subtotal", 1200);  // what the three lattes took
  order.set("tax_amount", 0);
  order.set("total_amount", 1200);
  order.set("items", api::test::parse_or_die("[" + line(1, "Latte", 3, 1200) + "]"));
  put_order("local-1", "t1", json::to_string(order), std::string(kSoldOrder));
  put_refund("r1", kSoldOrder, "t1",
             R"({"amount":400,"lines":[{"order_item_id":")" + line_id(1) + R"(","quantity":1,"amount":400}]})");
  sign_in(false);  // nothing is asked of the service
  const auto rows = order_for_refund(store, core->session(), core->net(), kSoldOrder, "en").value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].refundable_quantity, 2);
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(OrderForRefundTest, AnOrderElsewhereOfflineFails) {
  sign_in(false);
  const auto r = order_for_refund(store, core->session(), core->net(), kSoldOrder, "en");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::offline);
}

}  // namespace
}  // namespace velto::ledger_ops
