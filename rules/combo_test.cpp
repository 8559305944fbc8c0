/*
 * Exercises combo validation, pricing and the reading of sale channels on small hand-built data.
 * The helpers build items, choices, a three-slot meal and picks; most cases change one detail of
 * these and compare the result with figures worked out by hand. One test adds random picks with a
 * fixed seed to check that the shares add up to the bundle price. The last test parses JSON text
 * and reads the channel flags from it, separately from the combo helpers.
 */
#include "rules/combo.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <optional>
#include <random>

#include "base/json/json.h"

namespace velto::rules {
namespace {

using VK = ComboViolationKind;

// Every item gets the same extras: a syrup option at 40 and an optional field "cheese" at 25.
// Tests that select them can therefore work with any item.
ItemContext item(const char* id, std::vector<SizeView> sizes) {
  ItemContext c;
  c.item.id = id;
  c.item.sizes = std::move(sizes);
  OptionView syrup;
  syrup.id = "syrup";
  syrup.name = "Syrup";
  syrup.kind = "extra";
  syrup.price = 40;
  c.options.push_back(syrup);
  c.item.optionals = {{"cheese", 25, std::nullopt}};
  return c;
}

// A burger (M 600, L 750), fries (one size, 400) and cola (M 300, L 250: the bigger is cheaper).
ItemContext burger() { return item("burger", {{"M", 600, true, std::nullopt}, {"L", 750, true, std::nullopt}}); }
ItemContext fries() { return item("fries", {{"one", 400, true, std::nullopt}}); }
// The bigger size costs less, which lets tests reach the case where a price difference would be
// negative.
ItemContext cola() { return item("cola", {{"M", 300, true, std::nullopt}, {"L", 250, true, std::nullopt}}); }

// Names an item and never a category. Without `included`, the cheapest active size becomes the
// included one.
ComboChoice choice(const char* item_id, std::optional<std::string> included = std::nullopt, std::int64_t surcharge = 0) {
  return {item_id, std::nullopt, std::move(included), surcharge, {}, std::nullopt, 0};
}

// The slots are listed as main, side, drink but sort as drink, main, side, so tests can tell
// checking order (as listed) from pricing order (by sort). The side is optional, with 0 to 2
// units; the other two need exactly one.
ComboModel meal() {
  ComboModel m;
  m.bundle_price_minor = 1000;
  ComboChoice burger_choice = choice("burger", "M");
  // Only XL is listed, so a burger in L falls back to the price difference.
  burger_choice.size_surcharges = {{"XL", 999}};
  m.slots = {{"main", 2, 1, 1, {burger_choice}},
             {"side", 3, 0, 2, {choice("fries")}},
             {"drink", 1, 1, 1, {choice("cola", "M", 20), {std::nullopt, "drinks", std::nullopt, 0, {}, std::nullopt, 0}}}};
  return m;
}

// A pick refers to its item's inputs: the tests' contexts are kept for the whole run.
ComboPick pick(const char* slot, ItemContext item, std::int64_t qty = 1, std::optional<std::string> size = std::nullopt) {
  // A deque does not relocate its elements when it grows at the end, so references held by earlier
  // picks stay valid; a vector could move them.
  static std::deque<ItemContext> kept;
  ComboPick p;
  p.slot_id = slot;
  p.item = ItemContextRef(kept.emplace_back(std::move(item)));
  p.quantity = qty;
  p.selection.size_label = std::move(size);
  return p;
}

// Each case holds one expected violation, often with a second problem present, to pin down which
// one is reported.
TEST(ComboValidation, ReportsTheFirstProblem) {
  ComboPick juice = pick("drink", item("juice", {{"one", 350, true, std::nullopt}}));
  ComboPick juice_in_drinks = juice;
  juice_in_drinks.category_id = "drinks";
  ComboPick odd_addon = pick("side", fries());
  // The syrup exists on the item and "ghost" does not; the violation has to name the unknown one.
  odd_addon.selection.addons = {{"syrup", 1}, {"ghost", 1}};

  struct Case {
    const char* name;
    std::vector<ComboPick> picks;
    ComboViolation expected;
  };
  // Takes limit and count ahead of the add-on, unlike the struct, so that most cases can leave the
  // add-on out.
  const auto v = [](VK kind, std::string slot, std::string item = {}, std::int64_t limit = 0, std::int64_t count = 0,
                    std::optional<std::string> addon = std::nullopt) {
    return ComboViolation{kind, std::move(slot), std::move(item), std::move(addon), limit, count};
  };
  // Slots are checked as listed: with no picks, the main slot is reported although the drink sorts
  // first. Pick checks come before counts: quantities 0 and 3 give bad_quantity, not too_many. In
  // the unknown add-on case the juice is accepted through its category and priced first, then the
  // burger, so the error comes from the last line, the fries.
  const Case cases[] = {
      {"no picks", {}, v(VK::too_few, "main", {}, 1, 0)},
      {"unknown slot", {pick("dessert", fries())}, v(VK::unknown_slot, "dessert")},
      {"zero quantity before counts", {pick("main", burger(), 0), pick("main", burger(), 3)}, v(VK::bad_quantity, "main")},
      {"not a choice", {pick("main", fries())}, v(VK::not_a_choice, "main", "fries")},
      {"not in the category", {pick("main", burger()), juice}, v(VK::not_a_choice, "drink", "juice")},
      {"two picks over max 1", {pick("main", burger()), pick("main", burger()), pick("drink", cola())},
       v(VK::too_many, "main", {}, 1, 2)},
      {"one pick of 2 over max 1", {pick("main", burger(), 2), pick("drink", cola())}, v(VK::too_many, "main", {}, 1, 2)},
      {"missing drink", {pick("main", burger())}, v(VK::too_few, "drink", {}, 1, 0)},
      {"unknown add-on", {pick("main", burger()), juice_in_drinks, odd_addon},
       v(VK::item_unavailable, {}, "fries", 0, 0, "ghost")},
      {"no priced size", {pick("main", item("burger", {{"M", std::nullopt, true, std::nullopt}})), pick("drink", cola())},
       v(VK::item_unavailable, {}, "burger")},
  };
  for (const Case& c : cases) {
    auto r = validate_combo(meal(), c.picks, 1);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.expected) << c.name;
  }

  ComboModel negative_max;
  // With no picks the count is 0, which is over a max of -1; the limit reported is that max.
  negative_max.slots = {{"s", 0, 0, -1, {}}};
  EXPECT_EQ(validate_combo(negative_max, std::vector<ComboPick>{}, 1).error(), v(VK::too_many, "s", {}, -1, 0));
}

// Traces one meal with three picks through pricing, then again for three combos.
TEST(ComboValidation, PricesPicks) {
  ComboPick big_burger = pick("main", burger(), 1, "L");
  // Two syrups at 40 and the cheese at 25 make extras of 105 on the burger.
  big_burger.selection.addons = {{"syrup", 2}};
  big_burger.selection.optional_field_ids = {"cheese"};
  // Handed in as side, main, drink, the reverse of the pricing order, so the lines must be
  // reordered while pick_index still points into this list.
  const std::vector<ComboPick> picks{pick("side", fries(), 2), big_burger, pick("drink", cola(), 1, "L")};

  // A combo quantity of 0 is priced as 1.
  auto r = validate_combo(meal(), picks, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->combo_qty, 1);
  ASSERT_EQ(r->lines.size(), 3u);
  // Pricing order: drink (sort 1), main (2), side (3). Weights 300, 600, 800 of 1700.
  const ComboLine& drink = r->lines[0];
  const ComboLine& main = r->lines[1];
  const ComboLine& side = r->lines[2];
  EXPECT_EQ(drink.pick_index, 2u);
  EXPECT_EQ(drink.size_label, "L");
  EXPECT_EQ(drink.included_size_label, "M");
  // The unit price is that of the chosen L, while the line's weight used the included M at 300.
  EXPECT_EQ(drink.unit_price_minor, 250);
  EXPECT_EQ(drink.surcharge_minor, 20);  // a cheaper size adds nothing; the choice adds 20
  EXPECT_EQ(main.surcharge_minor, 150);  // L less the included M
  EXPECT_EQ(main.extras_minor, 105);     // two syrups and the cheese
  EXPECT_EQ(main.configured.parts_total_minor, 80);
  EXPECT_EQ(side.size_label, "one");
  EXPECT_EQ(side.included_size_label, "one");
  EXPECT_EQ(side.units, 2);
  EXPECT_EQ(drink.share_minor + main.share_minor + side.share_minor, 1000);
  EXPECT_EQ(drink.share_minor, 176);  // round(300 * 1000 / 1700)
  EXPECT_EQ(main.share_minor, 353);   // round(900 * 1000 / 1700) - 176
  // The last line takes what is left: 1000 - 176 - 353 = 471. It covers both portions of fries,
  // whose weight was 2 * 400 = 800.
  EXPECT_EQ(side.share_minor, 471);
  EXPECT_EQ(main.line_total_minor, 353 + 150);
  // The fries add nothing, having neither surcharge nor extras, so the sum is 275.
  EXPECT_EQ(r->upcharge_minor, 20 + 150 + 105);
  EXPECT_EQ(r->a_la_carte_minor, 250 + (750 + 105) + 2 * 400);
  // 1905 - 275 = 1630. The extras stand in both sums and cancel out.
  EXPECT_EQ(r->compare_minor, r->a_la_carte_minor - r->upcharge_minor);

  auto three = validate_combo(meal(), picks, 3);
  ASSERT_TRUE(three);
  // Two units per combo times three combos.
  EXPECT_EQ(three->lines[2].units, 6);
  EXPECT_EQ(three->lines[1].share_total_minor, 353 * 3);
  EXPECT_EQ(three->lines[1].surcharge_total_minor, 150 * 3);
  EXPECT_EQ(three->lines[1].extras_total_minor, 105 * 3);
  EXPECT_EQ(three->upcharge_minor, r->upcharge_minor);  // per combo
}

// Covers the sources of a size surcharge in turn: a listed figure, the included size itself, the
// price difference, and a size unknown to the item.
TEST(ComboValidation, SizeSurcharges) {
  ComboModel m;
  m.bundle_price_minor = 1000;
  ComboChoice listed = choice("burger", "M");
  // L is listed twice; the first entry, 150, applies.
  listed.size_surcharges = {{"L", 150}, {"L", 999}};
  m.slots = {{"main", 0, 1, 1, {listed}}};
  EXPECT_EQ(validate_combo(m, std::vector<ComboPick>{pick("main", burger(), 1, "L")}, 1)->lines[0].surcharge_minor, 150);
  // The included size is taken, so the surcharge list is not read.
  EXPECT_EQ(validate_combo(m, std::vector<ComboPick>{pick("main", burger(), 1, "M")}, 1)->lines[0].surcharge_minor, 0);
  // Without an included size, the cheapest active size is included.
  m.slots[0].choices = {choice("cola")};
  auto cheapest = validate_combo(m, std::vector<ComboPick>{pick("main", cola())}, 1);
  EXPECT_EQ(cheapest->lines[0].included_size_label, "L");
  // M at 300 over the included L at 250 gives 50.
  EXPECT_EQ(validate_combo(m, std::vector<ComboPick>{pick("main", cola(), 1, "M")}, 1)->lines[0].surcharge_minor, 50);
  // A size the item does not have is priced at the item's base price.
  auto unknown_size = validate_combo(m, std::vector<ComboPick>{pick("main", cola(), 1, "XL")}, 1);
  ASSERT_TRUE(unknown_size);
  EXPECT_EQ(unknown_size->lines[0].unit_price_minor, 250);
  // XL is neither listed nor the included label, so the difference counts: 250 - 250 = 0.
  EXPECT_EQ(unknown_size->lines[0].surcharge_minor, 0);
}

// Shares follow price times quantity, and the rounding must lose or add no minor unit.
TEST(ComboValidation, SplitsTheBundleByIncludedPrices) {
  ComboModel m;
  m.bundle_price_minor = 1000;
  m.slots = {{"a", 0, 0, 9, {choice("x"), choice("y"), choice("z")}}};
  // Returns one share per line. All picks are in one slot, so the lines keep the order of the
  // picks.
  const auto priced = [&](std::vector<ComboPick> picks) {
    std::vector<std::int64_t> shares;
    const auto r = validate_combo(m, picks, 1);
    for (const auto& l : r->lines) shares.push_back(l.share_minor);
    return shares;
  };
  using V = std::vector<std::int64_t>;
  EXPECT_EQ(priced({pick("a", item("x", {{"M", 600, true, std::nullopt}})), pick("a", item("y", {{"M", 400, true, std::nullopt}}))}),
            (V{600, 400}));
  const ItemContext same = item("z", {{"M", 100, true, std::nullopt}});
  // Running totals are rounded, and each share is the step between two of them: 333, 667, 1000
  // gives 333, 334, 333.
  EXPECT_EQ(priced({pick("a", same), pick("a", same), pick("a", same)}), (V{333, 334, 333}));
  const ItemContext free = item("z", {{"M", 0, true, std::nullopt}});
  // When all weights are zero the bundle is split evenly by line; the quantities 1 and 3 make no
  // difference.
  EXPECT_EQ(priced({pick("a", free), pick("a", free, 3)}), (V{500, 500}));
  m.bundle_price_minor = -5;
  // A negative bundle price gives shares of zero instead of negative ones.
  EXPECT_EQ(priced({pick("a", same), pick("a", same)}), (V{0, 0}));

  // Property: the shares always add up to the bundle price.
  m.slots[0].max = 99;
  // The constant seed makes each run draw the same cases.
  std::mt19937_64 rng(11);
  for (int round = 0; round < 500; ++round) {
    m.bundle_price_minor = static_cast<std::int64_t>(rng() % 100000);
    // One to five picks of one to three units can reach 15 units, more than the slot's earlier max
    // of 9.
    std::vector<ComboPick> picks(1 + rng() % 5);
    for (auto& p : picks) {
      // Prices run from 0 to 1999, so free items can occur among the weights.
      p = pick("a", item("x", {{"M", static_cast<std::int64_t>(rng() % 2000), true, std::nullopt}}),
               1 + static_cast<std::int64_t>(rng() % 3));
    }
    auto r = validate_combo(m, picks, 1 + static_cast<std::int64_t>(rng() % 4));
    ASSERT_TRUE(r);
    std::int64_t sum = 0;
    for (const auto& l : r->lines) {
      EXPECT_GE(l.share_minor, 0);
      sum += l.share_minor;
    }
    // Holds for every combo quantity drawn, because share_minor refers to a single combo.
    EXPECT_EQ(sum, m.bundle_price_minor);
  }
}

TEST(ComboValidation, RefusesFiguresBeyondTheMoneyRange) {
  ComboModel m;
  m.bundle_price_minor = 1000;
  m.slots = {{"a", 0, 1, std::numeric_limits<std::int64_t>::max(), {choice("x")}}};
  const ItemContext x = item("x", {{"M", 600, true, std::nullopt}});
  // The slot's max lets 2^62 units through the checks. Pricing then needs 2^62 * 2^62 = 2^124
  // units, which fits 128 bits but not 64, and refuses it.
  EXPECT_EQ(validate_combo(m, std::vector<ComboPick>{pick("a", x, 1LL << 62)}, 1LL << 62).error().kind, VK::out_of_range);
  // Counts of a slot add up beyond 64 bits without wrapping into a pass.
  m.slots[0].max = 5;
  // The exact sum is 2^63 + 8. It is compared with max 5 as such, and only the reported count is
  // capped at the 64-bit maximum.
  const auto many = std::vector<ComboPick>{pick("a", x, std::numeric_limits<std::int64_t>::max()), pick("a", x, 9)};
  EXPECT_EQ(validate_combo(m, many, 1).error(),
            (ComboViolation{VK::too_many, "a", {}, std::nullopt, 5, std::numeric_limits<std::int64_t>::max()}));
}

TEST(ComboValidation, FindsChoicesAndFixedCombos) {
  // The category choice comes first and item "a" appears twice, so the lookups show that a named
  // item beats its category and that the first of two equal names wins.
  const ComboSlot slot{"s", 0, 1, 1, {{std::nullopt, "cat", std::nullopt, 0, {}}, choice("a"), choice("a", "L")}};
  EXPECT_EQ(find_slot_choice(slot, "a", "cat"), &slot.choices[1]);
  EXPECT_EQ(find_slot_choice(slot, "b", "cat"), &slot.choices[0]);
  EXPECT_EQ(find_slot_choice(slot, "b", std::nullopt), nullptr);
  EXPECT_EQ(find_slot_choice(slot, "b", "dog"), nullptr);

  ItemView sizes;
  // S is inactive, M has a branch price of 450 that replaces its 700, L costs 450 outright and X
  // has no price, so only M and L compete.
  sizes.sizes = {{"S", 500, false, std::nullopt}, {"M", 700, true, 450}, {"L", 450, true, std::nullopt},
                 {"X", std::nullopt, true, std::nullopt}};
  // The item has no XL: an included size set on the choice is returned as it stands.
  EXPECT_EQ(default_size_label(sizes, choice("a", "XL")), "XL");
  EXPECT_EQ(default_size_label(sizes, choice("a")), "M");  // branch price 450, first of equal prices
  // Leaves just the inactive S, so no size qualifies.
  sizes.sizes.resize(1);
  EXPECT_EQ(default_size_label(sizes, choice("a")), std::nullopt);

  ComboModel fixed;
  EXPECT_FALSE(combo_slots_fixed(fixed));
  // The second slot takes exactly two units: fixed means min equals max, not one unit.
  fixed.slots = {{"a", 0, 1, 1, {choice("x")}}, {"b", 0, 2, 2, {choice("y")}}};
  EXPECT_TRUE(combo_slots_fixed(fixed));
  fixed.slots[1].max = 3;
  EXPECT_FALSE(combo_slots_fixed(fixed));
  // A lone category choice still leaves the item open, so the combo is not fixed.
  fixed.slots[1] = {"b", 0, 1, 1, {{std::nullopt, "cat", std::nullopt, 0, {}}}};
  EXPECT_FALSE(combo_slots_fixed(fixed));
  fixed.slots[1] = {"b", 0, 1, 1, {choice("y"), choice("z")}};
  EXPECT_FALSE(combo_slots_fixed(fixed));
}

}  // namespace
}  // namespace velto::rules

namespace velto::rules {
namespace {

// The sale channels of a combo, from a parsed value as the catalog and deal readers take them.
TEST(SellFlags, ObjectOrShortArrayMissingFlagsTrue) {
  struct Case {
    const char* text;
    // Designated initialisers set one flag and leave the others at their default of true.
    std::optional<Sell> expected;  // none: the read fails
  } cases[] = {
      {"{}", Sell{}},
      {R"({"qr":false})", Sell{.qr = false}},
      {R"({"qr":false,"other":[1]})", Sell{.qr = false}},
      {"[false]", Sell{.pos = false}},
      {"[true,true,true,false]", Sell{.delivery = false}},
      {"[true,true,true,true,true]", std::nullopt},
      {"[1]", std::nullopt},
      {R"({"pos":null})", std::nullopt},
      {R"({"pos":true,"pos":false})", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    // Every text must parse as JSON, even those expected to fail, so the refusals, such as the
    // repeated "pos" key, come from the typed read.
    auto value = json::parse(c.text);
    ASSERT_TRUE(value) << c.text;
    auto sell = json::from_value<Sell>(*value);
    EXPECT_EQ(sell.has_value(), c.expected.has_value()) << c.text;
    // Values are compared only when both exist; the line above has already reported a mismatch in
    // presence.
    if (sell && c.expected) {
      EXPECT_EQ(*sell, *c.expected) << c.text;
    }
  }
}

}  // namespace
}  // namespace velto::rules
