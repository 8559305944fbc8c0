#include "core/ledger_ops/order_detail_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ledger_ops/order_lines_test_support.h"

namespace velto::ledger_ops {
namespace {

using test::addon;
using test::full_order;
using test::line;
using test::line_id;
using test::optional_field;

std::string deal(std::string_view name, int discount, std::string_view translations = "{}") {
  return R"({"deal_rule_id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc","discount":)" + std::to_string(discount) +
         R"(,"id":"cccccccc-cccc-4ccc-8ccc-cccccccccccd","lines":[],"name":")" + std::string(name) +
         R"(","name_translations":)" + std::string(translations) + R"(,"times":1})";
}

TEST(OrderDetailViewTest, HeaderAndDeals) {
  const auto order = full_order(
      "[]", R"(,"subtotal":4300,"deals":[)" + deal("Lunch", 500, R"({"ar":"غداء"})") + "," + deal("Pair", 200) + "]");
  const auto view = order_detail_lines(order, "ar_EG");
  EXPECT_EQ(view.id, "22222222-2222-4222-8222-222222222222");
  EXPECT_EQ(view.order_number, 7);
  EXPECT_EQ(view.subtotal, 4300);
  EXPECT_EQ(view.subtotal_before_deals, 5000);
  EXPECT_EQ(view.created_at, "2024-07-15T10:00:00+03:00");
  EXPECT_EQ(view.deals, (std::vector<api::ReceiptDealView>{{"غداء", 500}, {"Pair", 200}}));
  EXPECT_TRUE(view.lines.empty());

  const auto plain = order_detail_lines(full_order("[]", R"(,"created_at":"2024-07-15T07:00:00.250Z")"), "en");
  EXPECT_EQ(plain.subtotal_before_deals, plain.subtotal);
  EXPECT_EQ(plain.created_at, "2024-07-15T07:00:00.250+00:00");
}

TEST(OrderDetailViewTest, LinesAreCostedByTheirKind) {
  const std::string part_of = R"(,"line_kind":"combo_part","combo_line_id":")" + line_id(4) + "\"";
  const auto order = full_order(
      "[" + line(1, "Latte", 1, 850, R"(,"deal_minor":150,"size_label":" one_SIZE ")") + "," +
      line(2, "Mocha", 1, 850, R"(,"deal_minor":-150,"size_label":" L ")") + "," +
      line(3, "Tea", 0, 300, R"(,"optionals":[)" + optional_field("Honey", 100) + "]") + "," +
      line(4, "Meal", 1, 0, R"(,"line_kind":"combo")") + "," +
      line(5, "Burger", 3, 0, part_of + R"(,"addons":[)" + addon("Cheese", 1, 200) + R"(],"optionals":[)" +
                                  optional_field("Sauce", 100) + "]") +
      "," + line(6, "Fries", 1, 300, part_of) + "," + line(7, "Box", 1, 0, R"(,"line_kind":"combo")") + "," +
      line(8, "Cookie", 1, 250, R"(,"addons":[)" + addon("Nuts", 2, 160, R"({"ar":"","en":"Walnuts"})") + "]") + "]");
  const auto view = order_detail_lines(order, "ar_EG");
  ASSERT_EQ(view.lines.size(), 8u);
  const auto amounts = [&] {
    std::vector<std::int64_t> out;
    for (const auto& l : view.lines) out.push_back(l.amount);
    return out;
  }();
  // The meal is its parts: 200 + 0 + 3 x 100 and 300; a box without parts is 0.
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{1000, 850, 300, 800, 500, 300, 0, 250}));
  EXPECT_EQ(view.lines[0].size_label, std::nullopt);
  EXPECT_EQ(view.lines[0].line_kind, "item");
  EXPECT_EQ(view.lines[1].size_label, " L ");
  EXPECT_EQ(view.lines[2].optionals, (std::vector<api::ReceiptModifierView>{{"Honey", 100}}));
  EXPECT_EQ(view.lines[3].line_kind, "combo");
  EXPECT_EQ(view.lines[4].line_kind, "combo_part");
  EXPECT_EQ(view.lines[4].addons, (std::vector<api::ReceiptModifierView>{{"Cheese", 200}}));
  EXPECT_EQ(view.lines[4].optionals, (std::vector<api::ReceiptModifierView>{{"Sauce", 300}}));
  EXPECT_EQ(view.lines[7].addons, (std::vector<api::ReceiptModifierView>{{"Walnuts ×2", 160}}));
}

}  // namespace
}  // namespace velto::ledger_ops
