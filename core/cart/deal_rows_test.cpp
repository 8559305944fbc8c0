#include "core/cart/deal_rows.h"

#include <gtest/gtest.h>

#include "core/cart/deal_test_menu.h"

namespace velto::cart {
namespace {

using test::deal_menu;

combos::SellContext counter_sale() { return {.today = "2026-12-17", .now = "12:30:00", .branch_id = "b1"}; }

// The texts are literals, which outlive the views.
CartDealLine deal_line(std::string_view key, std::string_view item, std::uint64_t position, std::int64_t unit,
                       std::int64_t qty, bool plain = true) {
  return {key, item, std::nullopt, position, unit, qty, plain};
}

StoredApp lunch_app(std::string id, std::vector<StoredAppLine> lines, std::int64_t discount = 500) {
  return {std::move(id), "lunch", "Lunch", 1, discount, std::move(lines)};
}

TEST(DealRowsTest, InputsOfferOnlyPlainUnitsLeftWithTheirCategory) {
  const auto menu = deal_menu();
  const std::vector<CartDealLine> lines = {
      deal_line("sand", "sand", 0, 1000, 3), deal_line("wrap", "wrap", 1, 900, 3),
      deal_line("gone", "gone", 2, 400, 1), deal_line("staff", "coffee", 3, 500, 1, false),
      deal_line("all", "sand", 4, 1000, 2)};
  const std::vector<StoredApp> apps = {lunch_app("a1", {{"wrap", 1, 200}, {"all", 1, 300}}),
                                       lunch_app("a2", {{"wrap", 1, 200}, {"all", 1, 300}})};
  const auto taken = units_taken_by_deals(apps);
  EXPECT_EQ(taken, (std::map<std::string, std::int64_t>{{"all", 2}, {"wrap", 2}}));
  const auto inputs = deal_input_lines(lines, menu, taken);
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0].line, 0u);
  EXPECT_EQ(inputs[0].units, 3);
  EXPECT_EQ(inputs[0].category_id, "sandwiches");
  EXPECT_EQ(inputs[1].line, 1u);
  EXPECT_EQ(inputs[1].units, 1);
  EXPECT_EQ(inputs[2].line, 2u);
  EXPECT_EQ(inputs[2].category_id, std::nullopt);  // the catalog no longer knows the item

  const auto context = deal_context_for(counter_sale(), apps);
  EXPECT_EQ(context.date, "2026-12-17");
  EXPECT_EQ(context.branch_id, "b1");
  ASSERT_EQ(context.applied.size(), 2u);  // pairs of one deal are not merged
  EXPECT_EQ(context.applied[1].deal_id, "lunch");
}

TEST(DealRowsTest, CutsSumPerLineWithTheLastNameAndClearUnusedLines) {
  std::vector<StoredLine> lines(3);
  lines[2].deal_cut = 70;
  lines[2].deal_name = "Old";
  const std::vector<std::string> keys = {"a", "b", "c"};
  const std::vector<StoredApp> apps = {{"1", "d1", "First", 1, 150, {{"a", 1, 150}}},
                                       {"2", "d2", "Second", 1, 50, {{"a", 1, 50}, {"nowhere", 1, 0}}}};
  EXPECT_TRUE(apply_deal_cuts(lines, keys, deal_cut_map(apps)));
  EXPECT_EQ(lines[0].deal_cut, 200);
  EXPECT_EQ(lines[0].deal_name, "Second");
  EXPECT_EQ(lines[1].deal_cut, 0);
  EXPECT_EQ(lines[2].deal_cut, 0);
  EXPECT_EQ(lines[2].deal_name, std::nullopt);
  EXPECT_FALSE(apply_deal_cuts(lines, keys, deal_cut_map(apps)));  // nothing left to change
}

TEST(DealRowsTest, RecheckKeepsExactFitsAndDropsTheRest) {
  const auto menu = deal_menu();
  const auto sale = counter_sale();
  const std::vector<CartDealLine> two = {deal_line("sand", "sand", 0, 1000, 2)};
  const std::vector<CartDealLine> one = {deal_line("sand", "sand", 0, 1000, 1)};
  const StoredApp lunch = lunch_app("a1", {{"sand", 2, 500}});
  const StoredApp unknown{"a9", "gone", "Gone deal", 1, 100, {{"sand", 1, 100}}};
  const StoredApp wrong_discount = lunch_app("a3", {{"sand", 2, 400}}, 400);
  struct Case {
    const char* name;
    std::vector<StoredApp> apps;
    std::vector<CartDealLine> lines;
    bool walk_in;
    std::vector<std::string> kept_ids;
    std::vector<std::string> dropped;
  };
  const Case cases[] = {
      {"still fits", {lunch}, two, true, {"a1"}, {}},
      {"a lowered quantity drops it", {lunch}, one, true, {}, {"Lunch"}},
      {"the first takes every unit", {lunch, lunch_app("a2", {{"sand", 2, 500}})}, two, true, {"a1"}, {"Lunch"}},
      {"a deal the catalog lost", {unknown, lunch}, two, true, {"a1"}, {"Gone deal"}},
      {"another discount than stored", {wrong_discount}, two, true, {}, {"Lunch"}},
      {"a table's cart", {lunch}, two, false, {}, {"Lunch"}},
      {"a line that is no longer plain", {lunch}, {deal_line("sand", "sand", 0, 1000, 2, false)}, true, {}, {"Lunch"}},
  };
  for (const auto& c : cases) {
    const auto got = recheck_deal_applications(c.apps, c.lines, menu, sale, c.walk_in);
    std::vector<std::string> ids;
    for (const auto& app : got.kept) ids.push_back(app.id);
    EXPECT_EQ(ids, c.kept_ids) << c.name;
    EXPECT_EQ(got.dropped_names, c.dropped) << c.name;
  }
  auto off_sale = sale;
  off_sale.sell.pos = false;
  EXPECT_EQ(recheck_deal_applications(std::vector{lunch}, two, menu, off_sale, true).dropped_names,
            std::vector<std::string>{"Lunch"});
}

TEST(DealRowsTest, SuggestionRowsAndAppliedViews) {
  const auto menu = deal_menu();
  const std::vector<CartDealLine> lines = {deal_line("k-sand", "sand", 0, 1000, 6),
                                           deal_line("k-coffee", "coffee", 1, 400, 2)};
  const auto proposals = rules::suggest_deals(menu.deals, deal_input_lines(lines, menu, {}),
                                              deal_context_for(counter_sale(), {}));
  const auto rows = deal_suggestion_rows(proposals, lines, menu, "en");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (DealSuggestion{"lunch", "Lunch", 3, "Applies 3 times", 1500, {"k-sand"}}));
  EXPECT_EQ(rows[1], (DealSuggestion{"pair", "Coffee pair", 1, "Applies once", 200, {"k-coffee"}}));

  auto without_pair = menu;
  without_pair.deals.pop_back();
  EXPECT_EQ(deal_suggestion_rows(proposals, lines, without_pair, "en").size(), 1u);

  const std::vector<StoredApp> apps = {lunch_app("x1", {{"k-sand", 2, 500}}), lunch_app("x2", {{"k-sand", 2, 500}})};
  const auto views = applied_deal_views_of(apps);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0], (AppliedDealView{"x1", "lunch", "Lunch", 1, 500, {"k-sand"}}));
  EXPECT_EQ(views[1].id, "x2");
}

}  // namespace
}  // namespace velto::cart
