/*
 * Checks deal pricing and deal selection first against hand-worked carts, then against slower
 * readings of the same rules. Small builders make deals and carts under the id "D", and a cart
 * line is named by its line number, which need not be its position in the vector. Fixed cases
 * cover orderings, refusals, prices, JSON reading and 64-bit limits. Seeded random carts then go
 * through the engine, through a reference that handles one unit at a time, and through a brute
 * force over every selection. The reference shares the rounding, splitting and pool-matching
 * helpers with the engine, so those helpers have direct tests of their own.
 */
#include "rules/deal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>

#include "rules/orderings.h"

namespace velto::rules {
namespace {

using Kind = DealRejectionKind;

// With category and size left unset, the entry matches each size of the item, whatever category
// the cart line has.
PoolEntry item(const char* id) { return {id, std::nullopt, std::nullopt}; }

// The default pool holds item A, the same item that `singles` puts in the cart, so a test that
// names no pool gets a cart the deal applies to.
DealView n_for_price(std::int64_t qty, std::int64_t price, std::vector<PoolEntry> pool = {item("A")}) {
  DealView d;
  d.id = "D";
  d.kind = "n_for_price";
  d.qty = qty;
  d.price = price;
  d.pool = std::move(pool);
  return d;
}

// An empty `reward` means there is no separate reward pool: the got units then come out of `pool`,
// as the cheapest units of each group.
DealView buy_get(std::int64_t qty, std::int64_t get, std::int64_t percent, std::vector<PoolEntry> pool = {item("A")},
                 std::vector<PoolEntry> reward = {}) {
  DealView d;
  d.id = "D";
  d.kind = "buy_get";
  d.qty = qty;
  d.get_qty = get;
  d.get_percent = percent;
  d.pool = std::move(pool);
  d.reward_pool = std::move(reward);
  return d;
}

DealInputLine input(std::uint64_t line, const char* item_id, std::int64_t price, std::int64_t units) {
  DealInputLine l;
  l.item_id = item_id;
  l.line = line;
  l.unit_price_minor = price;
  l.units = units;
  return l;
}

// The date and time are fixed so that results don't depend on the clock. No deal has been applied
// yet; tests of limits fill `applied` themselves.
DealContext context() { return {"2026-03-09", "18:05:00", {}, std::nullopt}; }

// Lines 0..n-1 of item A, one unit each at the given prices.
std::vector<DealInputLine> singles(std::initializer_list<std::int64_t> prices) {
  std::vector<DealInputLine> v;
  for (std::int64_t p : prices) v.push_back(input(v.size(), "A", p, 1));
  return v;
}

// Selects every unit of the cart. Unit counts are copied unfiltered, so a line with 0 units yields
// an entry with 0 units, which the evaluation refuses as incomplete.
std::vector<LineUnits> all_of(const std::vector<DealInputLine>& inputs) {
  std::vector<LineUnits> s;
  for (const auto& i : inputs) s.push_back({i.line, i.units});
  return s;
}

TEST(DealOrderings, FollowTheWorkedExamples) {
  std::vector<DealUnit> units{{0, 3, 500}, {1, 1, 500}, {2, 2, 700}};
  std::stable_sort(units.begin(), units.end(), deal_unit_order);
  EXPECT_EQ(units[0].line, 2u);
  EXPECT_EQ(units[1].line, 1u);
  EXPECT_EQ(units[2].line, 3u);

  // Reward candidates priced 200: the line outside `pool` first; then the higher line first.
  std::vector<RewardCandidate> c{{{0, 1, 200}, true, 0}, {{1, 4, 200}, false, 1}};
  std::stable_sort(c.begin(), c.end(), reward_candidate_order);
  EXPECT_EQ(c[0].unit.line, 4u);
  c = {{{0, 2, 200}, false, 0}, {{1, 5, 200}, false, 1}, {{1, 5, 200}, false, 2}, {{2, 7, 100}, true, 3}};
  std::stable_sort(c.begin(), c.end(), reward_candidate_order);
  EXPECT_EQ(c[0].position, 3u);
  EXPECT_EQ(c[1].position, 2u);  // the later unit of line 5 first
  EXPECT_EQ(c[2].position, 1u);
  EXPECT_EQ(c[3].position, 0u);

  std::vector<SuggestionKey> s{{300, 0, "X"}, {500, 2, "Y"}, {500, -1, "Z"}, {300, 0, "A10"}, {300, 0, "A1"},
                               {300, 0, "B"}};
  // The largest discount ranks first, then the smallest sort, then the id compared as text. At
  // 500, Z with sort -1 beats Y with sort 2; at 300 with equal sorts, "A1" precedes "A10" because
  // it is a prefix of it.
  std::stable_sort(s.begin(), s.end(), suggestion_order);
  std::vector<std::string_view> ids;
  for (const auto& k : s) ids.push_back(k.deal_id);
  EXPECT_EQ(ids, (std::vector<std::string_view>{"Z", "Y", "A1", "A10", "B", "X"}));

  // Picks for slots B, A, A with A's sort smaller; equal sorts keep the slot order.
  std::vector<PickOrderKey> p{{5, 1, 0}, {1, 0, 1}, {1, 0, 2}, {1, 2, 3}};
  std::stable_sort(p.begin(), p.end(), combo_pick_order);
  EXPECT_EQ(p[0].pick_position, 1u);
  EXPECT_EQ(p[1].pick_position, 2u);
  EXPECT_EQ(p[2].pick_position, 3u);
  EXPECT_EQ(p[3].pick_position, 0u);

  std::vector<IngredientLine> lines{{"b", "milk", "ml"}, {std::nullopt, "Milk", "ml"}, {"b", "Milk", "ml"},
                                    {"a", "Milk", "ml"}, {std::nullopt, "Milk", "l"}};
  // A line without an id goes before any line with one; then the id decides, then the name, where
  // "Milk" sorts before "milk" by character code. The unit is no part of the key: if it were, "l"
  // would move ahead of "ml".
  std::stable_sort(lines.begin(), lines.end(), ingredient_line_order);
  EXPECT_EQ(lines[0], (IngredientLine{std::nullopt, "Milk", "ml"}));
  EXPECT_EQ(lines[1], (IngredientLine{std::nullopt, "Milk", "l"}));  // equal keys keep their order
  EXPECT_EQ(lines[2].id, "a");
  EXPECT_EQ(lines[3].id, "b");
  EXPECT_EQ(lines[4].name, "milk");

  std::vector<LineUnits> empty;
  std::stable_sort(empty.begin(), empty.end(), [](const LineUnits& a, const LineUnits& b) { return line_index_order(a, b); });
  EXPECT_TRUE(empty.empty());
}

// The order of checks is part of the contract, since a deal that breaks several rules must report
// the first one: terms, then the active flag, then the windows. Several deals below break two
// rules at once to pin that order.
TEST(EvaluateDeal, ChecksTermsBeforeActivityAndWindows) {
  // Percent 0 is invalid and the deal is also switched off; bad_terms must win.
  DealView inactive_bad = buy_get(1, 1, 0);
  inactive_bad.is_active = false;
  DealView no_percent = buy_get(1, 1, 50);
  no_percent.get_percent.reset();
  DealView no_price = n_for_price(2, 100);
  no_price.price.reset();
  DealView other_kind = n_for_price(2, 100);
  other_kind.kind = "bundle";
  DealView cased_kind = buy_get(1, 1, 50);
  cased_kind.kind = "Buy_Get";
  DealView inactive = buy_get(1, 1, 50);
  inactive.is_active = false;
  // A window with no weekday set is never open, so this deal is both inactive and closed, and
  // inactive must win.
  inactive.windows.push_back(Window{.weekdays = 0});
  DealView closed = buy_get(1, 1, 50);
  closed.windows.push_back(Window{.weekdays = 0});

  struct Case {
    const char* name;
    DealView deal;
    Kind kind;
  };
  const Case cases[] = {
      {"kind bundle", other_kind, Kind::bad_terms},
      {"kind Buy_Get", cased_kind, Kind::bad_terms},
      {"buy_get without get_percent", no_percent, Kind::bad_terms},
      {"get_percent 0, and inactive", inactive_bad, Kind::bad_terms},
      {"get_percent 101", buy_get(1, 1, 101), Kind::bad_terms},
      {"get_qty 0", buy_get(1, 0, 50), Kind::bad_terms},
      {"qty 0", buy_get(0, 1, 50), Kind::bad_terms},
      {"n_for_price qty 1", n_for_price(1, 100), Kind::bad_terms},
      {"n_for_price negative price", n_for_price(2, -1), Kind::bad_terms},
      {"n_for_price without price", no_price, Kind::bad_terms},
      {"inactive before its windows", inactive, Kind::inactive},
      {"outside its windows", closed, Kind::outside_window},
  };
  // Two units make one whole group for the deals with valid quantities, so the refusals can't come
  // from the selection being incomplete.
  const auto inputs = singles({500, 400});
  for (const Case& c : cases) {
    auto r = evaluate_deal(c.deal, inputs, all_of(inputs), context());
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().kind, c.kind) << c.name;
  }
  // Valid edges: get_percent 1 and 100, price 0.
  EXPECT_TRUE(evaluate_deal(buy_get(1, 1, 100), inputs, all_of(inputs), context()));
  // A price of 0 is a valid term, unlike the -1 above: the two units are simply free.
  EXPECT_TRUE(evaluate_deal(n_for_price(2, 0), inputs, all_of(inputs), context()));
  // One percent of the got unit at 100 is 1, the smallest discount that still counts as a saving.
  EXPECT_EQ(evaluate_deal(buy_get(1, 1, 1), singles({100, 100}), all_of(singles({100, 100})), context())->discount_minor, 1);
}

TEST(EvaluateDeal, ChecksTheSelection) {
  // Line numbers 3, 7 and 9 differ from positions 0, 1 and 2, so code that confused the two would
  // fail these cases.
  const std::vector<DealInputLine> inputs{input(3, "A", 100, 3), input(7, "A", 100, 5), input(9, "B", 100, 2)};
  const DealView deal = n_for_price(5, 100, {item("A")});
  struct Case {
    const char* name;
    std::vector<LineUnits> selection;
    DealRejection expected;
  };
  const Case cases[] = {
      {"empty selection", {}, {Kind::incomplete}},
      {"zero units", {{3, 0}}, {Kind::incomplete}},
      {"negative units", {{3, -1}}, {Kind::incomplete}},
      {"unknown line", {{3, 1}, {4, 1}}, {Kind::bad_line, 4}},
      {"more units than the line has", {{3, 4}}, {Kind::bad_line, 3}},
      {"repeated entries over the line", {{3, 2}, {3, 2}}, {Kind::bad_line, 3}},
      {"a line outside the pool", {{3, 1}, {9, 1}, {7, 3}}, {Kind::not_in_pool, 9}},
      {"units not in whole groups", {{3, 3}, {7, 1}}, {Kind::incomplete}},
  };
  for (const Case& c : cases) {
    auto r = evaluate_deal(deal, inputs, c.selection, context());
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.expected) << c.name;
  }
  // Two entries of one line add up: 2 + 3 units of line 7 form one group.
  auto ok = evaluate_deal(deal, inputs, std::vector<LineUnits>{{7, 2}, {7, 3}}, context());
  ASSERT_TRUE(ok);
  // Both entries merge into one result line: 5 units at 100 cost 500, the group price is 100, so
  // 400 is saved.
  EXPECT_EQ(ok->lines, (std::vector<DealApplicationLine>{{7, 5, 400}}));
  EXPECT_EQ(ok->times, 1);
}

TEST(EvaluateDeal, PricesTheWorkedExamples) {
  struct Case {
    const char* name;
    DealView deal;
    std::vector<DealInputLine> inputs;
    std::vector<DealApplicationLine> lines;
    std::int64_t times;
    std::int64_t discount;
  };
  // Units are grouped from the dearest down and each group is priced alone. In the first case 500
  // + 400 + 300 saves 200, while 300 + 200 + 100 is below 1000 and saves 0 but still counts in
  // `times`. Shares round the running total: 200 * 500 / 1200 gives 83, 200 * 900 / 1200 gives
  // 150, so the second unit gets 67 and the third 50. In the last case the groups are 30 + 20, 10
  // + 10 and 10 + 10, which save 20, 10 and 10.
  const Case cases[] = {
      {"3 for 1000 over 500..100", n_for_price(3, 1000), singles({500, 400, 300, 300, 200, 100}),
       {{0, 1, 83}, {1, 1, 67}, {2, 1, 50}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}}, 2, 200},
      {"2 for 300 pairs the dearest units", n_for_price(2, 300), singles({900, 400, 300, 100}),
       {{0, 1, 692}, {1, 1, 308}, {2, 1, 75}, {3, 1, 25}}, 2, 1100},
      {"buy 1 get 1 at 50%", buy_get(1, 1, 50), singles({1000, 600}), {{0, 1, 188}, {1, 1, 112}}, 1, 300},
      {"a got half rounds up", buy_get(1, 1, 50), singles({5, 5}), {{0, 1, 2}, {1, 1, 1}}, 1, 3},
      {"units of one line in several groups", buy_get(1, 1, 100), {input(2, "A", 10, 4), input(0, "A", 30, 1), input(1, "A", 20, 1)},
       {{0, 1, 12}, {1, 1, 8}, {2, 4, 20}}, 3, 40},
  };
  for (const Case& c : cases) {
    auto r = evaluate_deal(c.deal, c.inputs, all_of(c.inputs), context());
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->deal_id, "D");
    EXPECT_EQ(r->lines, c.lines) << c.name;
    EXPECT_EQ(r->times, c.times) << c.name;
    EXPECT_EQ(r->discount_minor, c.discount) << c.name;
  }
  // Three units at 300 cost 900, less than the deal price of 1000, so the whole application saves
  // nothing and is refused.
  EXPECT_EQ(evaluate_deal(n_for_price(3, 1000), singles({300, 300, 300}), all_of(singles({300, 300, 300})), context())
                .error()
                .kind,
            Kind::no_saving);
  const auto five = singles({100, 100, 100, 100, 100});
  // Five units don't divide into groups of 2 + 1; the evaluation refuses them instead of dropping
  // the surplus.
  EXPECT_EQ(evaluate_deal(buy_get(2, 1, 100), five, all_of(five), context()).error().kind, Kind::incomplete);
}

TEST(EvaluateDeal, CountsEarlierApplicationsAgainstTheLimit) {
  DealView deal = buy_get(1, 1, 50);
  deal.max_per_order = 2;
  DealContext ctx = context();
  // Only entries with the deal's own id use up its limit. One of the 2 is gone, so one group
  // remains: four units need two groups and are refused, two units need one and pass.
  ctx.applied = {{"D", 1}, {"OTHER", 5}};
  const auto four = singles({100, 100, 100, 100});
  EXPECT_EQ(evaluate_deal(deal, four, all_of(four), ctx).error().kind, Kind::over_limit);
  const auto two = singles({100, 100});
  EXPECT_TRUE(evaluate_deal(deal, two, all_of(two), ctx));
  // Several entries for the same deal add up, 1 + 1 = 2, which leaves nothing.
  ctx.applied.push_back({"D", 1});
  EXPECT_EQ(evaluate_deal(deal, two, all_of(two), ctx).error().kind, Kind::over_limit);
}

TEST(EvaluateDeal, TakesGotUnitsFromTheRewardPool) {
  const DealView deal = buy_get(2, 1, 50, {item("A")}, {item("B")});
  const std::vector<DealInputLine> bought_outside{input(0, "A", 900, 1), input(1, "B", 400, 1), input(2, "B", 300, 1)};
  EXPECT_EQ(evaluate_deal(deal, bought_outside, all_of(bought_outside), context()).error(),
            (DealRejection{Kind::not_in_pool, 1}));

  const std::vector<DealInputLine> ok{input(0, "A", 900, 1), input(1, "A", 800, 1), input(2, "B", 300, 1)};
  auto r = evaluate_deal(deal, ok, all_of(ok), context());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->times, 1);
  EXPECT_EQ(r->discount_minor, 150);
  // 150 over 900, 800, 300 (weight 2000): 67.5 -> 68, 128 -> 128, 150.
  EXPECT_EQ(r->lines, (std::vector<DealApplicationLine>{{0, 1, 68}, {1, 1, 60}, {2, 1, 22}}));

  // Three units make one group, but none of them is in the reward pool, so nothing can be got.
  const std::vector<DealInputLine> none_to_get{input(0, "A", 900, 3)};
  EXPECT_EQ(evaluate_deal(deal, none_to_get, all_of(none_to_get), context()).error().kind, Kind::incomplete);
  // C is in neither pool, which is reported with its line before any group is formed.
  const std::vector<DealInputLine> stranger{input(0, "A", 900, 2), input(1, "C", 300, 1)};
  EXPECT_EQ(evaluate_deal(deal, stranger, all_of(stranger), context()).error(), (DealRejection{Kind::not_in_pool, 1}));
}

// Adds a category to the line, which a pool entry without an item id needs in order to match.
DealInputLine bakery(std::uint64_t line, const char* item_id, std::int64_t price, std::int64_t units) {
  DealInputLine l = input(line, item_id, price, units);
  l.category_id = "bakery";
  return l;
}

TEST(BestDealApplication, ChoosesTheBestSelection) {
  struct Case {
    const char* name;
    DealView deal;
    std::vector<DealInputLine> inputs;
    DealContext ctx;
    std::optional<DealProposal> expected;
  };
  DealView limited = buy_get(1, 1, 50);
  limited.max_per_order = 1;
  DealContext used = context();
  used.applied = {{"D", 1}};
  // With the same item in both pools, a unit may fill only one role in a group: two units give one
  // bought and one got, while a lone unit gives no group at all.
  DealView both_pools = buy_get(1, 1, 100, {item("A")}, {item("A")});
  // The proposal leaves out groups that save nothing, while the evaluation accepts them beside one
  // that saves: for 2 at 500, 400 + 300 saves 200 and 200 + 100 is not proposed. With a reward
  // pool more groups can save less: over 1000, 900, 10 and 10, two groups get the two 10s and save
  // 5 + 5, while one group gets the 900 and saves 450.
  const Case cases[] = {
      {"2 for 500 stops at a group that saves nothing", n_for_price(2, 500), singles({400, 300, 200, 100}), context(),
       DealProposal{"D", {{0, 1}, {1, 1}}, 1, 200}},
      {"buy 1 get 1 at 50% over 4 units", buy_get(1, 1, 50), {input(0, "A", 200, 4)}, context(),
       DealProposal{"D", {{0, 4}}, 2, 200}},
      {"limited to one group", limited, {input(0, "A", 200, 4)}, context(), DealProposal{"D", {{0, 2}}, 1, 100}},
      {"limit already used", limited, {input(0, "A", 200, 4)}, used, std::nullopt},
      {"reward pool", buy_get(1, 1, 100, {item("A")}, {item("C")}),
       {input(0, "A", 500, 2), input(1, "C", 300, 1), input(2, "C", 250, 1)}, context(),
       DealProposal{"D", {{0, 2}, {1, 1}, {2, 1}}, 2, 550}},
      {"a unit in both pools is got, not in its own step", both_pools, {input(4, "A", 100, 2)}, context(),
       DealProposal{"D", {{4, 2}}, 1, 100}},
      {"a lone unit in both pools", both_pools, {input(4, "A", 100, 1)}, context(), std::nullopt},
      // The cake is the only reward candidate, so it is got and the croissant bought.
      {"the dearest unit is the one to get", buy_get(1, 1, 50, {{std::nullopt, "bakery", std::nullopt}}, {item("cake")}),
       {bakery(0, "cake", 500, 1), bakery(1, "croissant", 300, 1)}, context(), DealProposal{"D", {{0, 1}, {1, 1}}, 1, 250}},
      // Two groups would have to get the two 10s; one group gets the 900 beside the 1000.
      {"one group saves more than two", buy_get(1, 1, 50, {item("A")}, {item("A")}), singles({1000, 900, 10, 10}),
       context(), DealProposal{"D", {{0, 1}, {1, 1}}, 1, 450}},
      {"lines outside the pool offer nothing", n_for_price(2, 100), {input(0, "B", 500, 4)}, context(), std::nullopt},
      {"no units", n_for_price(2, 100), {input(0, "A", 500, 0), input(1, "A", 500, -3)}, context(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(best_deal_application(c.deal, c.inputs, c.ctx), c.expected) << c.name;
}

TEST(SuggestDeals, RanksProposalsAndSkipsUnusableDeals) {
  // Each deal below earns 300 over two units at 500, except where noted.
  const auto deal = [](const char* id, std::int64_t sort, std::int64_t price = 700) {
    DealView d = n_for_price(2, price);
    d.id = id;
    d.sort = sort;
    return d;
  };
  std::vector<DealView> deals{deal("B", 1), deal("DEAL2", 0), deal("S2", 2), deal("DEAL", 0), deal("A1", 1),
                              deal("BIG", 9, 500)};
  // At price 0 this deal would save 1000 and lead the list if it were not skipped, and so would
  // the closed one below.
  DealView inactive = deal("OFF", -5, 0);
  inactive.is_active = false;
  DealView closed = deal("CLOSED", -5, 0);
  closed.windows.push_back(Window{.weekdays = 0});
  DealView bad = deal("BAD", -5, -1);
  // The unusable deals go in front, so skipping one must not end the search for the rest.
  deals.insert(deals.begin(), {inactive, closed, bad});

  const std::vector<DealInputLine> inputs{input(0, "A", 500, 2)};
  std::vector<std::string> ids;
  for (const DealProposal& p : suggest_deals(deals, inputs, context())) ids.push_back(p.deal_id);
  // BIG saves 500 and leads. The others tie at 300, so sort decides, then id: DEAL and DEAL2 at 0,
  // A1 and B at 1, S2 at 2.
  EXPECT_EQ(ids, (std::vector<std::string>{"BIG", "DEAL", "DEAL2", "A1", "B", "S2"}));
  EXPECT_TRUE(suggest_deals(deals, std::vector<DealInputLine>{}, context()).empty());
}

TEST(DealView, ReadsFromJson) {
  // Only id, kind and qty are given; every other field must fall back to its default.
  auto minimal = json::from_json<DealView>(R"({"id":"D1","kind":"n_for_price","qty":2})");
  ASSERT_TRUE(minimal) << minimal.error().display();
  EXPECT_EQ(minimal->name, "");
  EXPECT_TRUE(minimal->is_active);
  EXPECT_EQ(minimal->sort, 0);
  EXPECT_FALSE(minimal->price || minimal->get_qty || minimal->get_percent || minimal->max_per_order);
  EXPECT_TRUE(minimal->pool.empty() && minimal->reward_pool.empty() && minimal->windows.empty());
  // On sale at all times, but an empty pool offers no line.
  EXPECT_FALSE(best_deal_application(*minimal, std::vector<DealInputLine>{input(0, "A", 500, 4)}, context()));

  // Null is accepted for an optional field such as price, unknown keys are ignored, and a pool
  // entry may be an object or an array of its fields in order.
  auto full = json::from_json<DealView>(
      R"({"id":"D2","name":"Two","kind":"buy_get","qty":1,"price":null,"get_qty":1,"get_percent":50,
          "max_per_order":3,"sort":-2,"is_active":false,"pool":[{"menu_item_id":"A","size_label":null},["x","c1","L"]],
          "reward_pool":[],"windows":[{"weekdays":3}],"name_translations":{"ar":"x"},"deleted_at":null})");
  ASSERT_TRUE(full) << full.error().display();
  EXPECT_EQ(full->get_percent, 50);
  EXPECT_EQ(full->max_per_order, 3);
  EXPECT_EQ(full->sort, -2);
  EXPECT_FALSE(full->is_active);
  ASSERT_EQ(full->pool.size(), 2u);
  EXPECT_EQ(full->pool[1], (PoolEntry{"x", "c1", "L"}));
  EXPECT_EQ(full->windows[0].weekdays, 3);

  // An array fills the fields in order and may stop early once the required ones are there; qty is
  // the fourth, so the three-element array below fails.
  auto positional = json::from_json<DealView>(R"(["D3","N","n_for_price",2,500])");
  ASSERT_TRUE(positional) << positional.error().display();
  EXPECT_EQ(positional->price, 500);

  // Each text breaks one rule: a required field is missing, an integer is written as 2.0, null is
  // given for a field that isn't optional, a key appears twice, or a size label isn't a string.
  for (const char* bad : {R"({"id":"D","kind":"buy_get"})", R"({"id":"D","kind":"buy_get","qty":2.0})",
                          R"({"id":"D","kind":"buy_get","qty":2,"is_active":null})",
                          R"({"id":"D","kind":"buy_get","qty":2,"pool":null})",
                          R"({"id":"D","kind":"buy_get","qty":2,"qty":3})", R"({"kind":"buy_get","qty":2})",
                          R"(["D","N","n_for_price"])", R"({"id":"D","kind":"buy_get","qty":2,"pool":[{"size_label":1}]})"}) {
    EXPECT_FALSE(json::from_json<DealView>(bad)) << bad;
  }
}

TEST(DealPools, MatchByItemThenCategoryAndSize) {
  DealInputLine latte = input(0, "latte", 100, 1);
  latte.category_id = "coffee";
  latte.size_label = "L";
  DealInputLine plain = input(1, "latte", 100, 1);
  plain.category_id = "coffee";
  struct Case {
    const char* name;
    PoolEntry entry;
    bool latte;
    bool plain;
  };
  // When an entry has an item id, only that id is compared and its category is ignored, both for a
  // match and for a mismatch. A size label narrows further, and a line without a size never meets
  // it. An entry with neither id matches nothing.
  const Case cases[] = {
      {"item", {"latte", std::nullopt, std::nullopt}, true, true},
      {"item wins over another category", {"latte", "tea", std::nullopt}, true, true},
      {"category", {std::nullopt, "coffee", std::nullopt}, true, true},
      {"other item, same category", {"mocha", "coffee", std::nullopt}, false, false},
      {"size narrows", {"latte", std::nullopt, "L"}, true, false},
      {"other size", {std::nullopt, "coffee", "M"}, false, false},
      {"neither id", {std::nullopt, std::nullopt, "L"}, false, false},
  };
  for (const Case& c : cases) {
    const std::vector<PoolEntry> pool{c.entry};
    EXPECT_EQ(pool_contains(pool, latte), c.latte) << c.name;
    EXPECT_EQ(pool_contains(pool, plain), c.plain) << c.name;
  }
  EXPECT_FALSE(pool_contains(std::vector<PoolEntry>{}, latte));

  const std::vector<DealInputLine> inputs{latte, input(1, "tea", 1, 1)};
  DealView deal = n_for_price(2, 0, {});
  const std::vector<SelectedLine> selected{{1, 1, 1}, {0, 0, 1}};
  EXPECT_EQ(first_line_outside_pool(selected, inputs, deal), (SelectedLine{1, 1, 1}));
  EXPECT_FALSE(first_line_outside_pool(std::vector<SelectedLine>{}, inputs, deal));
  deal.pool = {item("tea"), item("latte")};
  EXPECT_FALSE(first_line_outside_pool(selected, inputs, deal));
}

TEST(DealArithmetic, DividesAndSplitsWithoutOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const __int128 huge = static_cast<__int128>(1) << 125;
  struct Div {
    __int128 dividend, divisor;
    std::int64_t q;
  };
  // Halves round up, a negative dividend or a divisor below 1 gives 0, and quotients beyond 64
  // bits are capped at kMax. The rows with `huge * 2` as divisor sit at the rounding edge: exactly
  // one half gives 1, a hair less gives 0. Doubling that divisor, 2^126, would no longer fit a
  // signed 128-bit value.
  const Div divs[] = {{5, 2, 3}, {7, 3, 2}, {1, 4, 0}, {2, 4, 1}, {-5, 2, 0}, {5, 0, 0}, {5, -2, 0},
                      {huge, 1, kMax}, {huge, huge, 1}, {huge, huge * 2, 1}, {huge - 1, huge * 2, 0}, {huge * 2 - 1, 3, kMax}};
  for (const Div& d : divs) EXPECT_EQ(wide_div_round_half_up(d.dividend, d.divisor), d.q);

  using V = std::vector<std::int64_t>;
  // Zero weights are split as if equal. The running totals 3.33, 6.67 and 10 round to 3, 7 and 10,
  // and their differences are the shares 3, 4 and 3.
  EXPECT_EQ(split_pro_rata(10, V{0, 0, 0}), (V{3, 4, 3}));
  EXPECT_EQ(split_pro_rata(1000, V{600, 400}), (V{600, 400}));
  EXPECT_EQ(split_pro_rata(1000, V{1, 1, 1}), (V{333, 334, 333}));
  EXPECT_EQ(split_pro_rata(-5, V{1, 2}), (V{0, 0}));
  // A negative weight counts as 0, so the only positive one takes the whole total.
  EXPECT_EQ(split_pro_rata(10, V{-4, 5, 0}), (V{0, 10, 0}));
  EXPECT_EQ(split_pro_rata(10, V{}), V{});
  EXPECT_EQ(split_pro_rata(kMax, V{kMax, kMax, 1}), (V{kMax / 2, kMax / 2 + 1, 0}));

  // Shares never go below 0 and add up exactly, whatever the magnitudes.
  std::mt19937_64 rng(7);
  for (int round = 0; round < 2000; ++round) {
    // The random shift varies the number of significant bits, so small and huge values both occur.
    // With a shift of 0 the top bit can survive and the result is negative.
    const auto big = [&] { return static_cast<std::int64_t>(rng() >> (rng() % 64)); };
    const std::int64_t total = round % 2 ? big() : static_cast<std::int64_t>(rng() % 1000);
    V weights(1 + rng() % 6);
    for (auto& w : weights) w = rng() % 5 == 0 ? -big() : big();
    const V shares = split_pro_rata(total, weights);
    ASSERT_EQ(shares.size(), weights.size());
    // Summed in 128 bits so that the check itself can't overflow on shares near kMax.
    __int128 sum = 0;
    for (std::int64_t s : shares) {
      ASSERT_GE(s, 0);
      sum += s;
    }
    EXPECT_EQ(sum, std::max<std::int64_t>(total, 0));
  }
}

// ---- a literal unit-by-unit reading of the rules, to check the engine's runs against ----

struct RefUnit {
  std::size_t slot;  // index of the selected (sorted) line
  std::uint64_t line;
  std::int64_t price;
  bool in_pool, in_reward;
};

// Same ranking as `deal_unit_order`, stated separately. Units of one line compare equal, so
// callers use a stable sort to keep them in order.
bool ref_dearer(const RefUnit& a, const RefUnit& b) {
  return a.price != b.price ? a.price > b.price : a.line < b.line;
}

// A negative sum of got prices counts as 0, and the product is formed in 128 bits before dividing.
// For example, a sum of 5 at 50 percent is 2.5 and gives 3.
std::int64_t ref_got_discount(std::int64_t got_sum, std::int64_t percent) {
  return wide_div_round_half_up(static_cast<__int128>(std::max<std::int64_t>(got_sum, 0)) * percent, 100);
}

// Prices a selection by expanding it into single units, forming the groups and summing them. The
// comparison with the engine includes the rejection kind and its line, so each check must stay in
// its place: moving one changes which error a selection with several problems reports.
std::expected<DealApplication, DealRejection> ref_evaluate(const DealView& d, const std::vector<DealInputLine>& inputs,
                                                           const std::vector<LineUnits>& selection,
                                                           const DealContext& ctx) {
  const auto no = [](Kind k, std::optional<std::uint64_t> line = std::nullopt) {
    return std::unexpected(DealRejection{k, line});
  };
  const bool buyget = d.kind == "buy_get";
  // The presence tests come first in each chain, so an optional is dereferenced only once it is
  // known to hold a value.
  if (!(buyget ? d.get_qty && d.get_percent && d.qty >= 1 && *d.get_qty >= 1 && *d.get_percent >= 1 &&
                     *d.get_percent <= 100
               : d.kind == "n_for_price" && d.price && *d.price >= 0 && d.qty >= 2)) {
    return no(Kind::bad_terms);
  }
  if (!d.is_active) return no(Kind::inactive);
  if (!in_sell_window(d.windows, ctx.branch_id, ctx.date, ctx.time)) return no(Kind::outside_window);
  std::vector<SelectedLine> sel;
  for (const LineUnits& e : selection) {
    auto in = std::find_if(inputs.begin(), inputs.end(), [&](const DealInputLine& i) { return i.line == e.line; });
    if (in == inputs.end()) return no(Kind::bad_line, e.line);
    if (e.units < 1) return no(Kind::incomplete);
    auto s = std::find_if(sel.begin(), sel.end(), [&](const SelectedLine& x) { return x.line == e.line; });
    // `insert` may reallocate, so `s` is replaced by the iterator it returns. The position in
    // `inputs` is kept beside the line number because the two differ.
    if (s == sel.end()) s = sel.insert(sel.end(), {e.line, static_cast<std::size_t>(in - inputs.begin()), 0});
    s->units += e.units;
    // Checked after each entry, so the running total of a repeated line is what gets compared with
    // the cart.
    if (s->units > in->units) return no(Kind::bad_line, e.line);
  }
  const bool reward = buyget && !d.reward_pool.empty();
  // Runs before the sort below, so the line reported is the first one outside the pools in
  // selection order.
  for (const SelectedLine& s : sel) {
    const bool ok = pool_contains(d.pool, inputs[s.input]) || (reward && pool_contains(d.reward_pool, inputs[s.input]));
    if (!ok) return no(Kind::not_in_pool, s.line);
  }
  // From here on slots follow line numbers, which fixes the order of the result lines and makes a
  // higher unit position mean a later line or a later unit of the same line.
  std::stable_sort(sel.begin(), sel.end(), [](auto& a, auto& b) { return a.line < b.line; });
  std::vector<RefUnit> units;
  for (std::size_t i = 0; i < sel.size(); ++i) {
    const DealInputLine& in = inputs[sel[i].input];
    for (std::int64_t k = 0; k < sel[i].units; ++k) {
      units.push_back({i, in.line, in.unit_price_minor, pool_contains(d.pool, in), reward && pool_contains(d.reward_pool, in)});
    }
  }
  const std::int64_t b = d.qty, g = buyget ? *d.get_qty : 0, size = b + g;
  const std::int64_t u = static_cast<std::int64_t>(units.size());
  if (u == 0 || u % size != 0) return no(Kind::incomplete);
  const std::int64_t times = u / size;
  std::int64_t remaining = std::numeric_limits<std::int64_t>::max();
  if (d.max_per_order) {
    remaining = *d.max_per_order;
    // This may go below zero when more was applied than the limit allows; the comparison with
    // `times` still refuses then.
    for (const auto& a : ctx.applied) remaining -= a.deal_id == d.id ? a.times : 0;
  }
  std::vector<std::vector<RefUnit>> groups;
  if (!reward) {
    if (times > remaining) return no(Kind::over_limit);
    std::stable_sort(units.begin(), units.end(), ref_dearer);
    // Since units run from dearest to cheapest, the last g units of each group are its cheapest,
    // and the pricing below treats those as the got ones.
    for (std::int64_t m = 0; m < times; ++m) groups.emplace_back(units.begin() + m * size, units.begin() + (m + 1) * size);
  } else {
    std::vector<std::size_t> cand;
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (units[i].in_reward) cand.push_back(i);
    }
    // Too few candidates is reported as incomplete before any leftover unit is tested for being in
    // the pool.
    if (static_cast<std::int64_t>(cand.size()) < times * g) return no(Kind::incomplete);
    std::stable_sort(cand.begin(), cand.end(), [&](std::size_t x, std::size_t y) {
      return reward_candidate_order({{0, units[x].line, units[x].price}, units[x].in_pool, x},
                                    {{0, units[y].line, units[y].price}, units[y].in_pool, y});
    });
    std::vector<bool> is_got(units.size(), false);
    // The number of got units is fixed by `times`, so the first times * g candidates in reward
    // order are got and all the others must be bought.
    for (std::int64_t i = 0; i < times * g; ++i) is_got[cand[i]] = true;
    std::vector<RefUnit> bought, got;
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (is_got[i]) {
        got.push_back(units[i]);
      } else {
        // A unit that is only in the reward pool can't be bought. Units are visited by ascending
        // line, so the lowest such line is reported.
        if (!units[i].in_pool) return no(Kind::not_in_pool, units[i].line);
        bought.push_back(units[i]);
      }
    }
    if (times > remaining) return no(Kind::over_limit);
    std::stable_sort(bought.begin(), bought.end(), ref_dearer);
    std::stable_sort(got.begin(), got.end(), ref_dearer);
    for (std::int64_t m = 0; m < times; ++m) {
      // Bought and got units are ranked separately and paired by rank. `bought` holds exactly
      // times * b units, because times * g of the times * (b + g) were taken out. The got units go
      // last, the same layout as in the branch without a reward pool.
      std::vector<RefUnit> grp(bought.begin() + m * b, bought.begin() + (m + 1) * b);
      grp.insert(grp.end(), got.begin() + m * g, got.begin() + (m + 1) * g);
      groups.push_back(std::move(grp));
    }
  }
  DealApplication app{d.id, {}, times, 0};
  for (const SelectedLine& s : sel) app.lines.push_back({s.line, s.units, 0});
  for (const auto& grp : groups) {
    std::int64_t disc = 0;
    if (!buyget) {
      std::int64_t sum = 0;
      for (const auto& x : grp) sum += x.price;
      // The floor applies to each group, so a group cheaper than the price can't eat up another's
      // saving: 200 and -400 total 200.
      disc = std::max<std::int64_t>(sum - *d.price, 0);
    } else {
      std::int64_t got_sum = 0;
      for (std::size_t i = grp.size() - g; i < grp.size(); ++i) got_sum += grp[i].price;
      disc = ref_got_discount(got_sum, *d.get_percent);
    }
    std::vector<std::int64_t> weights;
    for (const auto& x : grp) weights.push_back(x.price);
    const auto shares = split_pro_rata(disc, weights);
    // Shares follow the order within the group; `slot` leads back to the result line, which
    // collects shares from all the groups its units fall in.
    for (std::size_t i = 0; i < grp.size(); ++i) app.lines[grp[i].slot].discount_minor += shares[i];
    app.discount_minor += disc;
  }
  if (app.discount_minor < 1) return no(Kind::no_saving);
  return app;
}

// The greedy reading of the best selection for deals without a reward pool (with one, the best
// is checked against a brute force below).
std::optional<DealProposal> ref_best(const DealView& d, const std::vector<DealInputLine>& inputs, const DealContext& ctx) {
  const bool buyget = d.kind == "buy_get";
  const bool valid = buyget ? d.get_qty && d.get_percent && d.qty >= 1 && *d.get_qty >= 1 && *d.get_percent >= 1 &&
                                  *d.get_percent <= 100
                            : d.kind == "n_for_price" && d.price && *d.price >= 0 && d.qty >= 2;
  if (!d.is_active || !in_sell_window(d.windows, ctx.branch_id, ctx.date, ctx.time) || !valid) return std::nullopt;
  std::int64_t remaining = std::numeric_limits<std::int64_t>::max();
  if (d.max_per_order) {
    remaining = *d.max_per_order;
    for (const auto& a : ctx.applied) remaining -= a.deal_id == d.id ? a.times : 0;
  }
  std::vector<RefUnit> units;
  // Lines outside the pool are skipped here, unlike in `ref_evaluate`, which refuses them. Lines
  // with zero or negative units add nothing.
  for (const DealInputLine& in : inputs) {
    if (!pool_contains(d.pool, in)) continue;
    for (std::int64_t k = 0; k < in.units; ++k) units.push_back({0, in.line, in.unit_price_minor, true, false});
  }
  std::stable_sort(units.begin(), units.end(), ref_dearer);
  std::vector<bool> chosen(units.size(), false);
  std::int64_t taken = 0;
  const std::int64_t b = d.qty, g = buyget ? *d.get_qty : 0;
  const std::size_t size = static_cast<std::size_t>(b + g);
  for (std::size_t at = 0; taken < remaining && at + size <= units.size(); at += size) {
    std::int64_t sum = 0, got_sum = 0;
    for (std::size_t i = at; i < at + size; ++i) sum += units[i].price;
    for (std::size_t i = at + size - g; i < at + size; ++i) got_sum += units[i].price;
    // Later groups are never dearer, so once one saves less than 1, no later one can save more and
    // the search may stop.
    if (!buyget ? sum - *d.price < 1 : ref_got_discount(got_sum, *d.get_percent) < 1) break;
    for (std::size_t i = at; i < at + size; ++i) chosen[i] = true;
    ++taken;
  }
  if (taken == 0) return std::nullopt;
  std::vector<LineUnits> selection;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (!chosen[i]) continue;
    auto it = std::find_if(selection.begin(), selection.end(), [&](auto& l) { return l.line == units[i].line; });
    if (it == selection.end()) selection.push_back({units[i].line, 1});
    else ++it->units;
  }
  // Sorted by line so that the selection can be compared directly with the engine's proposal.
  std::stable_sort(selection.begin(), selection.end(), [](auto& x, auto& y) { return x.line < y.line; });
  // The chosen units are the dearest ones, so pricing them afresh forms the same groups again.
  auto priced = ref_evaluate(d, inputs, selection, ctx);
  if (!priced) return std::nullopt;
  return DealProposal{d.id, selection, priced->times, priced->discount_minor};
}

// The seed is fixed, so a failing round comes back on a rerun of the same build. Other toolchains
// may yield other carts, since `std::shuffle` and the order in which function arguments are
// evaluated aren't fixed by the standard.
struct RandomCart {
  std::mt19937_64 rng{2024};
  // Listing a value twice doubles its odds. The list must not be empty, because its size is the
  // divisor.
  std::int64_t pick(std::initializer_list<std::int64_t> v) { return *(v.begin() + rng() % v.size()); }

  std::vector<PoolEntry> pool() {
    std::vector<PoolEntry> p;
    // Zero entries is a wanted result: an empty `pool` matches no line, and an empty `reward_pool`
    // turns the separate reward rule off.
    const std::size_t n = rng() % 3;
    for (std::size_t i = 0; i < n; ++i) {
      if (rng() % 2) p.push_back(item(std::string(1, static_cast<char>('A' + rng() % 3)).c_str()));
      else p.push_back({std::nullopt, rng() % 2 ? "c1" : "c2", std::nullopt});
    }
    return p;
  }

  DealView deal() {
    // A quantity of 1 is invalid for n_for_price, so some of these deals exercise the bad_terms
    // path.
    DealView d = rng() % 2 ? n_for_price(pick({1, 2, 3}), pick({0, 100, 450, 900})) : buy_get(pick({1, 2}), pick({1, 2}), pick({10, 50, 100}));
    d.pool = pool();
    if (d.kind == "buy_get" && rng() % 2) d.reward_pool = pool();
    if (rng() % 4 == 0) d.max_per_order = pick({0, 1, 2});
    return d;
  }

  std::vector<DealInputLine> inputs() {
    // Shuffling these numbers gives each cart distinct lines in no particular order, so position
    // and line number seldom agree.
    std::vector<std::uint64_t> lines{0, 1, 2, 3, 4, 5, 6, 7};
    std::shuffle(lines.begin(), lines.end(), rng);
    std::vector<DealInputLine> v;
    const std::size_t n = 1 + rng() % 5;
    for (std::size_t i = 0; i < n; ++i) {
      DealInputLine l = input(lines[i], "", pick({0, 99, 250, 300, 300, 500, 1001, -40}), pick({0, 1, 2, 3, 4, 7}));
      l.item_id = std::string(1, static_cast<char>('A' + rng() % 3));
      if (rng() % 3) l.category_id = rng() % 2 ? "c1" : "c2";
      v.push_back(std::move(l));
    }
    return v;
  }

  std::vector<LineUnits> selection(const std::vector<DealInputLine>& inputs) {
    std::vector<LineUnits> s;
    const std::size_t n = rng() % 5;
    // About one entry in nine points at the next line number, which may be absent from the cart.
    // Units of 0 and repeated lines occur too, so the refusals get covered as well as the prices.
    for (std::size_t i = 0; i < n; ++i) s.push_back({inputs[rng() % inputs.size()].line + (rng() % 9 == 0), pick({1, 1, 2, 3, 0})});
    return s;
  }
};

TEST(DealEngine, RunsOfUnitsMatchTheUnitByUnitReading) {
  RandomCart r;
  DealContext ctx = context();
  for (int round = 0; round < 4000; ++round) {
    const DealView d = r.deal();
    const auto inputs = r.inputs();
    ctx.applied.clear();
    if (r.rng() % 3 == 0) ctx.applied.push_back({"D", 1});
    const auto best = best_deal_application(d, inputs, ctx);
    // `ref_best` takes groups greedily from the dearest units and knows nothing of reward pools,
    // so it is compared only when there is none.
    if (d.reward_pool.empty()) {
      ASSERT_EQ(best, ref_best(d, inputs, ctx)) << "round " << round;
    }
    // Selections of every sort: random ones, whole lines, and the best one with a unit added.
    auto sel = r.rng() % 2 ? r.selection(inputs) : all_of(inputs);
    if (best && r.rng() % 2) {
      sel = best->selection;
      if (r.rng() % 2) sel.push_back({inputs[r.rng() % inputs.size()].line, 1});
    }
    // Compares the whole result, so a refusal must agree in kind and line just as a price must
    // agree in each share.
    ASSERT_EQ(evaluate_deal(d, inputs, sel, ctx), ref_evaluate(d, inputs, sel, ctx)) << "round " << round;
  }
}

// The largest discount `evaluate_deal` gives any selection of the inputs: every count of every line.
std::int64_t best_by_brute_force(const DealView& d, const std::vector<DealInputLine>& inputs, const DealContext& ctx) {
  const std::int64_t size = d.qty + (d.kind == "buy_get" ? d.get_qty.value_or(0) : 0);
  // `counts` works like an odometer with one digit per input, each running from 0 to that line's
  // units.
  std::vector<std::int64_t> counts(inputs.size(), 0);
  std::int64_t best = 0;
  for (;;) {
    std::vector<LineUnits> selection;
    std::int64_t units = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (counts[i] > 0) selection.push_back({inputs[i].line, counts[i]});
      units += counts[i];
    }
    // Selections that don't form whole groups would be refused anyway; skipping them saves most of
    // the calls when groups are large.
    if (units > 0 && units % size == 0) {
      if (auto r = evaluate_deal(d, inputs, selection, ctx)) best = std::max(best, r->discount_minor);
    }
    // Full digits go back to 0 and the next one goes up by 1. For lines of 1 and 2 units the
    // counts run (0,0), (1,0), (0,1), (1,1), (0,2), (1,2); after that all digits are full and the
    // search ends.
    std::size_t i = 0;
    while (i < counts.size() && counts[i] >= inputs[i].units) counts[i++] = 0;
    if (i == counts.size()) return best;
    ++counts[i];
  }
}

TEST(DealEngine, FindsTheBestSelectionTheEvaluationAllows) {
  // Small carts of every kind of deal, and a few carts of two or three long lines, where many
  // group counts compete; reward pools in most of them.
  struct Mix {
    int rounds;
    std::size_t max_lines;
    std::vector<std::int64_t> units;
  };
  // The number of selections is the product of units + 1 over the lines, which is why long lines
  // come with few lines and few rounds: three lines of 23 units already make 24^3 = 13,824.
  const Mix mixes[] = {{3000, 5, {0, 1, 1, 2, 3, 4}}, {150, 3, {6, 11, 17, 23}}};
  RandomCart r;
  DealContext ctx = context();
  int found = 0;
  for (const Mix& mix : mixes) {
    for (int round = 0; round < mix.rounds; ++round) {
      // Draws until the pool has an entry, since an empty one would match nothing or switch the
      // reward rule off.
      const auto pool = [&] {
        std::vector<PoolEntry> p;
        while (p.empty()) p = r.pool();
        return p;
      };
      DealView d = r.deal();
      d.pool = pool();
      if (r.rng() % 4 != 0) {
        d = buy_get(r.pick({1, 2, 3}), r.pick({1, 2, 3}), r.pick({10, 33, 50, 100}), pool(), pool());
        if (r.rng() % 4 == 0) d.max_per_order = r.pick({1, 2, 3});
      }
      std::vector<DealInputLine> inputs = r.inputs();
      inputs.resize(std::min(inputs.size(), mix.max_lines));
      for (auto& l : inputs) {
        l.units = mix.units[r.rng() % mix.units.size()];
        if (!l.category_id) l.category_id = "c1";
      }
      ctx.applied.clear();
      if (r.rng() % 3 == 0) ctx.applied.push_back({"D", 1});
      SCOPED_TRACE(::testing::Message() << "mix of " << mix.rounds << ", round " << round);

      const auto best = best_deal_application(d, inputs, ctx);
      const std::int64_t brute = best_by_brute_force(d, inputs, ctx);
      // The brute force returns 0 when no selection is accepted, so a missing proposal is compared
      // as 0.
      ASSERT_EQ(best ? best->discount_minor : 0, brute);
      if (!best) continue;
      found += d.reward_pool.empty() ? 0 : 1;
      // What it proposes is what the evaluation gives, and the order of the inputs does not matter.
      const auto priced = evaluate_deal(d, inputs, best->selection, ctx);
      ASSERT_TRUE(priced);
      EXPECT_EQ(priced->times, best->times);
      EXPECT_EQ(priced->discount_minor, best->discount_minor);
      // Only the positions change; each line keeps its number, and since ties are settled by line
      // number the proposal must stay identical.
      std::shuffle(inputs.begin(), inputs.end(), r.rng);
      EXPECT_EQ(best_deal_application(d, inputs, ctx), best);
    }
  }
  // Keeps the comparison from passing on carts where hardly any deal with a reward pool applies.
  EXPECT_GT(found, 500);  // carts where a deal with a reward pool applies
}

TEST(DealEngine, HugeQuantitiesBehaveLikeSmallOnes) {
  // Scaling every line by k scales times and discount by k where the groups repeat exactly.
  constexpr std::int64_t k = 100'000'000;
  struct Case {
    const char* name;
    DealView deal;
    std::vector<DealInputLine> inputs;  // units as multiples of the scale
  };
  // The counts are chosen so that groups hold equal units and repeat exactly. In the first case
  // five pairs of 500 save 200 each and the pairs of 300 cost less than 800, so the small cart
  // gives 5 groups and 1000, and the large one k times both.
  const Case cases[] = {
      {"n for price on one line", n_for_price(2, 800), {input(0, "A", 500, 10), input(1, "A", 300, 4)}},
      {"buy get on two lines", buy_get(2, 1, 50), {input(0, "A", 700, 6), input(5, "A", 250, 3)}},
      {"reward pool", buy_get(1, 1, 100, {item("A")}, {item("C")}),
       {input(0, "A", 500, 4), input(1, "C", 300, 2), input(2, "C", 250, 2)}},
  };
  for (const Case& c : cases) {
    auto big = c.inputs;
    for (auto& l : big) l.units *= k;
    const auto small = best_deal_application(c.deal, c.inputs, context());
    const auto large = best_deal_application(c.deal, big, context());
    ASSERT_TRUE(small && large) << c.name;
    EXPECT_EQ(large->times, small->times * k) << c.name;
    EXPECT_EQ(large->discount_minor, small->discount_minor * k) << c.name;
    ASSERT_EQ(large->selection.size(), small->selection.size());
    for (std::size_t i = 0; i < small->selection.size(); ++i) {
      EXPECT_EQ(large->selection[i].units, small->selection[i].units * k) << c.name;
    }
    const auto priced = evaluate_deal(c.deal, big, large->selection, context());
    ASSERT_TRUE(priced) << c.name;
    std::int64_t shares = 0;
    for (const auto& l : priced->lines) shares += l.discount_minor;
    EXPECT_EQ(shares, priced->discount_minor) << c.name;
  }

  // A quantity of 10^9 in the reference cart of the examples: 2 for 500 at 400 and 300.
  const std::vector<DealInputLine> billion{input(0, "A", 400, 1'000'000'000), input(1, "A", 300, 1'000'000'000)};
  auto p = best_deal_application(n_for_price(2, 500), billion, context());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->times, 1'000'000'000);
  // Pairs of 400 save 300 and pairs of 300 save 100, with 500,000,000 pairs of each, for
  // 200,000,000,000 in total. The LL suffix is needed because the products exceed 32 bits.
  EXPECT_EQ(p->discount_minor, 300LL * 500'000'000 + 100LL * 500'000'000);
}

TEST(DealEngine, RefusesResultsBeyondTheMoneyRange) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The units add up to 2 * kMax + 2 = 2^64, which would wrap to 0 in 64 bits and look like an
  // empty selection. Half of that is kMax + 1 groups, one more than `times` can hold.
  const std::vector<DealInputLine> dear{input(0, "A", kMax, kMax), input(1, "A", kMax, kMax), input(2, "A", kMax, 2)};
  const auto huge = evaluate_deal(buy_get(1, 1, 100), dear, all_of(dear), context());
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().kind, Kind::out_of_range);
  EXPECT_FALSE(best_deal_application(buy_get(1, 1, 100), dear, context()));
  // Many groups that save nothing are counted, not overflowed.
  const std::vector<DealInputLine> free{input(0, "A", 0, kMax), input(1, "A", 0, kMax), input(2, "A", 0, 2)};
  // With prices of 0 the discount fits easily, so the group count alone causes the refusal, and it
  // takes precedence over no_saving.
  EXPECT_EQ(evaluate_deal(n_for_price(2, 0), free, all_of(free), context()).error().kind, Kind::out_of_range);
  // One group whose discount still fits is priced exactly.
  const std::vector<DealInputLine> two{input(0, "A", kMax, 2)};
  const auto one = evaluate_deal(buy_get(1, 1, 100), two, all_of(two), context());
  ASSERT_TRUE(one);
  EXPECT_EQ(one->discount_minor, kMax);
  EXPECT_EQ(one->lines[0].discount_minor, kMax);
}

}  // namespace
}  // namespace velto::rules
