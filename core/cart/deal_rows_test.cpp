/*
 * Runs the deal helpers on small hand-made carts against the menu from deal_menu, then compares
 * the optimised re-check with a simple one on random carts. The hand-made cases fix exact amounts,
 * such as 500 off two sandwiches. The random test builds applications through the real engine,
 * alters the cart afterwards, and requires recheck_deal_applications and plain_recheck to agree on
 * what is kept, what is dropped and whether anything changed. Both call the same engine, so this
 * comparison covers the bookkeeping around it, not the deal rules themselves.
 */
#include "core/cart/deal_rows.h"

#include <gtest/gtest.h>

#include <random>

#include "core/cart/deal_test_menu.h"

namespace velto::cart {
namespace {

using test::deal_menu;

// The sale in which deals are available; the re-check test copies it and turns only the counter
// channel off.
combos::SellContext counter_sale() { return {.today = "2026-12-17", .now = "12:30:00", .branch_id = "b1"}; }

// The texts are literals, which outlive the views.
CartDealLine deal_line(std::string_view key, std::string_view item, std::uint64_t position, std::int64_t unit,
                       std::int64_t qty, bool plain = true) {
  return {key, item, std::nullopt, position, unit, qty, plain};
}

// An application of the lunch deal, applied once. For a re-check to keep it, the discount must
// equal what the engine gives for its lines; the default of 500 fits two units of the 1000
// sandwich.
StoredApp lunch_app(std::string id, std::vector<StoredAppLine> lines, std::int64_t discount = 500) {
  return {std::move(id), "lunch", "Lunch", 1, discount, std::move(lines)};
}

TEST(DealRowsTest, InputsOfferOnlyPlainUnitsLeftWithTheirCategory) {
  const auto menu = deal_menu();
  const std::vector<CartDealLine> lines = {
      deal_line("sand", "sand", 0, 1000, 3), deal_line("wrap", "wrap", 1, 900, 3),
      deal_line("gone", "gone", 2, 400, 1), deal_line("staff", "coffee", 3, 500, 1, false),
      deal_line("all", "sand", 4, 1000, 2)};
  // Together these take 2 of the 3 wraps and both units of "all". So wrap offers 1, "all"
  // disappears, and "staff" is left out as not plain, which leaves three inputs.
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
  // The third line starts with an old cut that no application below backs, so it must be cleared,
  // not merely skipped.
  lines[2].deal_cut = 70;
  lines[2].deal_name = "Old";
  const std::vector<std::string> keys = {"a", "b", "c"};
  // Key "a" gets 150 + 50 = 200 and the later name. "nowhere" matches no line and must have no
  // effect.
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
  // The same line with two units and with one: the lunch application below needs both, so it fits
  // the first cart only.
  const std::vector<CartDealLine> two = {deal_line("sand", "sand", 0, 1000, 2)};
  const std::vector<CartDealLine> one = {deal_line("sand", "sand", 0, 1000, 1)};
  const StoredApp lunch = lunch_app("a1", {{"sand", 2, 500}});
  const StoredApp unknown{"a9", "gone", "Gone deal", 1, 100, {{"sand", 1, 100}}};
  // Consistent in itself, as line and total both say 400, but the engine gives 500 for these
  // units, so the stored figure alone must not be enough.
  const StoredApp wrong_discount = lunch_app("a3", {{"sand", 2, 400}}, 400);
  struct Case {
    const char* name;
    std::vector<StoredApp> apps;
    std::vector<CartDealLine> lines;
    std::vector<std::string> kept_ids;
    std::vector<std::string> dropped;
  };
  // In the third case both applications would fit alone. Stored order decides: the first uses both
  // units and the second finds none left.
  const Case cases[] = {
      {"still fits", {lunch}, two, {"a1"}, {}},
      {"a lowered quantity drops it", {lunch}, one, {}, {"Lunch"}},
      {"the first takes every unit", {lunch, lunch_app("a2", {{"sand", 2, 500}})}, two, {"a1"}, {"Lunch"}},
      {"a deal the catalog lost", {unknown, lunch}, two, {"a1"}, {"Gone deal"}},
      {"another discount than stored", {wrong_discount}, two, {}, {"Lunch"}},
      {"a line that is no longer plain", {lunch}, {deal_line("sand", "sand", 0, 1000, 2, false)}, {}, {"Lunch"}},
  };
  for (const auto& c : cases) {
    const auto got = recheck_deal_applications(c.apps, c.lines, menu, sale);
    std::vector<std::string> ids;
    // The answer has to be read through kept_of: when everything fits, as in the first case,
    // `kept` itself is empty.
    for (const auto& app : got.kept_of(c.apps)) ids.push_back(app.id);
    EXPECT_EQ(ids, c.kept_ids) << c.name;
    EXPECT_EQ(got.dropped_names, c.dropped) << c.name;
  }
  auto off_sale = sale;
  off_sale.sell.pos = false;
  EXPECT_EQ(recheck_deal_applications(std::vector{lunch}, two, menu, off_sale).dropped_names,
            std::vector<std::string>{"Lunch"});
}

// The re-check as it reads plainly: each application evaluated over every plain line of the
// cart, with the units of the applications kept before it taken off.
DealRecheck plain_recheck(std::span<const StoredApp> apps, std::span<const CartDealLine> lines,
                          const menu::SharedMenu& menu, const combos::SellContext& sell) {
  DealRecheck out;
  for (const StoredApp& app : apps) {
    const rules::DealView* deal = find_deal(menu, app.deal_id);
    std::vector<rules::LineUnits> selection;
    // Once false it stays false, and the evaluation below is then skipped, so a null deal is never
    // dereferenced.
    bool found = sell.sell.pos && deal != nullptr;
    for (const StoredAppLine& used : app.lines) {
      const auto it = std::ranges::find_if(lines, [&](const CartDealLine& l) { return l.plain && l.key == used.key; });
      if (it == lines.end()) found = false;
      if (found) selection.push_back({it->position, used.units});
    }
    // Inputs and context are rebuilt from the kept list for every application. That is slow but
    // leaves no running state to get wrong, which makes it a fair measure for the incremental
    // version.
    const auto evaluation =
        found ? rules::evaluate_deal(*deal, deal_input_lines(lines, menu, units_taken_by_deals(out.kept)), selection,
                                     deal_context_for(sell, out.kept))
              : std::expected<rules::DealApplication, rules::DealRejection>(std::unexpected(rules::DealRejection{}));
    if (!evaluation || evaluation->times != app.times || evaluation->discount_minor != app.discount) {
      out.dropped_names.push_back(app.name);
      continue;
    }
    StoredApp again = app;
    // Lines are rebuilt every time, even when equal. `unchanged` is not set here; the random test
    // works it out by comparing the kept list with the given one.
    again.lines = stored_app_lines(*evaluation, lines);
    out.kept.push_back(std::move(again));
  }
  return out;
}

// Random carts with deals applied as the cart applies them, then changed (quantities up or down,
// a line no longer plain, lines gone): the re-check gives what the plain reading gives.
TEST(DealRowsTest, RecheckAgreesWithThePlainReadingOnRandomCarts) {
  const auto menu = deal_menu();
  const auto sale = counter_sale();
  static const char* const kKeys[] = {"k0", "k1", "k2", "k3"};
  static const char* const kItems[] = {"sand", "wrap", "coffee"};
  // The seed is fixed, so the round number in a failure message leads back to the same cart when
  // the same build runs again.
  std::mt19937 rng(7);
  const auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int kept_some = 0;
  int dropped_some = 0;
  int unchanged = 0;
  int rebuilt = 0;
  for (int round = 0; round < 1000; ++round) {
    std::vector<CartDealLine> lines;
    for (std::uint64_t i = 0; i < 4; ++i) {
      // Prices run from 100 to 1200 and quantities from 0 to 6, so some lines have nothing to
      // offer from the start. About one line in eight is not plain.
      lines.push_back(deal_line(kKeys[i], kItems[roll(3)], i, 100 * (1 + roll(12)), roll(7), roll(8) != 0));
    }
    std::vector<StoredApp> apps;
    // The bound is rolled anew before each pass. The first pass always runs, and there are five at
    // most.
    for (int a = 0; a < 1 + roll(5); ++a) {
      const rules::DealView& deal = menu.deals[static_cast<std::size_t>(roll(2))];
      // Built from the applications made so far, so each new one gets only units that the earlier
      // ones left.
      const auto inputs = deal_input_lines(lines, menu, units_taken_by_deals(apps));
      const auto context = deal_context_for(sale, apps);
      // Two units of the lines left (one group of either deal), so that applications share lines.
      std::vector<rules::LineUnits> selection;
      for (int unit = 0; unit < 2 && !inputs.empty(); ++unit) {
        // Both picks may hit the same line, which then appears twice in the selection with one
        // unit each.
        selection.push_back({inputs[static_cast<std::size_t>(roll(static_cast<int>(inputs.size())))].line, 1});
      }
      const auto evaluation = rules::evaluate_deal(deal, inputs, selection, context);
      if (!evaluation) continue;
      apps.push_back({"a" + std::to_string(a), deal.id, deal.name, evaluation->times, evaluation->discount_minor,
                      stored_app_lines(*evaluation, lines)});
    }
    for (int change = 0; change < roll(3); ++change) {
      // Changes come after the applications were stored, so those may now ask for units or lines
      // the cart no longer has. Two passes are the most, and both may hit the same line.
      CartDealLine& line = lines[static_cast<std::size_t>(roll(4))];
      switch (roll(4)) {
        case 0:
        case 1:
          // Takes one or two units off, but never goes below zero.
          line.qty = std::max<std::int64_t>(0, line.qty - 1 - roll(2));
          break;
        case 2:
          line.plain = false;
          break;
        default:
          // No application names this key, so those that used the line can no longer find it.
          line.key = "gone";
          break;
      }
    }
    // A stored split of an application's discount over its lines that the engine no longer gives:
    // the application is kept with its lines rebuilt.
    if (!apps.empty() && roll(4) == 0) apps.back().lines.front().discount += 1;
    const DealRecheck got = recheck_deal_applications(apps, lines, menu, sale);
    const DealRecheck want = plain_recheck(apps, lines, menu, sale);
    const std::span<const StoredApp> kept = got.kept_of(apps);
    ASSERT_EQ(std::vector<StoredApp>(kept.begin(), kept.end()), want.kept) << "round " << round;
    ASSERT_EQ(got.dropped_names, want.dropped_names) << "round " << round;
    // The flag has to be exact both ways: set wrongly, it would hide a change from the caller;
    // missed, it would report one where the kept list equals the given one.
    ASSERT_EQ(got.unchanged, want.kept == apps) << "round " << round;
    kept_some += kept.empty() ? 0 : 1;
    dropped_some += got.dropped_names.empty() ? 0 : 1;
    // Rounds in which no application came about count here too, since an empty list is unchanged.
    unchanged += got.unchanged ? 1 : 0;
    // Counts rounds that dropped nothing and still differ, which happens only when stored lines
    // had to be rebuilt.
    rebuilt += !got.unchanged && got.dropped_names.empty() ? 1 : 0;
  }
  EXPECT_GT(kept_some, 50);  // the rounds reach every answer
  EXPECT_GT(dropped_some, 50);
  EXPECT_GT(unchanged, 50);
  EXPECT_GT(rebuilt, 50);
}

TEST(DealRowsTest, SuggestionRowsAndAppliedViews) {
  const auto menu = deal_menu();
  // The keys differ from the item ids, so a row listing items instead of keys would fail the
  // checks below.
  const std::vector<CartDealLine> lines = {deal_line("k-sand", "sand", 0, 1000, 6),
                                           deal_line("k-coffee", "coffee", 1, 400, 2)};
  const auto proposals = rules::suggest_deals(menu.deals, deal_input_lines(lines, menu, {}),
                                              deal_context_for(counter_sale(), {}));
  const auto rows = deal_suggestion_rows(proposals, lines, menu, "en");
  ASSERT_EQ(rows.size(), 2u);
  // Six sandwiches make three groups of two, and 3 * 500 gives 1500. That puts this row ahead of
  // the coffee pair with its 200.
  EXPECT_EQ(rows[0], (DealSuggestion{"lunch", "Lunch", 3, "Applies 3 times", 1500, {"k-sand"}}));
  EXPECT_EQ(rows[1], (DealSuggestion{"pair", "Coffee pair", 1, "Applies once", 200, {"k-coffee"}}));

  auto without_pair = menu;
  // The proposals still name the deal removed here, so its row must be skipped while the other
  // remains.
  without_pair.deals.pop_back();
  EXPECT_EQ(deal_suggestion_rows(proposals, lines, without_pair, "en").size(), 1u);

  // Two applications of one deal on one line stay two rows, each with its own id.
  const std::vector<StoredApp> apps = {lunch_app("x1", {{"k-sand", 2, 500}}), lunch_app("x2", {{"k-sand", 2, 500}})};
  const auto views = applied_deal_views_of(apps);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0], (AppliedDealView{"x1", "lunch", "Lunch", 1, 500, {"k-sand"}}));
  EXPECT_EQ(views[1].id, "x2");
}

}  // namespace
}  // namespace velto::cart
