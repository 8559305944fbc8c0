/*
 * Tests the pool verdict and the cover calculation with hand-worked cases, then the cover with
 * random amounts. The worked cover cases share one catalog item that staff_comp_inputs turns into
 * input for staff_comp_total, so changing that item shifts expected numbers in several tests. The
 * random test feeds staff_comp_total directly and checks relations between its results, not exact
 * figures.
 */
#include "rules/staff_comp.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace velto::rules {
namespace {

using R = StaffDrinkRefusal;

StaffPoolSettings pool(bool enabled, std::int32_t allowance, std::vector<std::string> items) {
  return {enabled, allowance, std::move(items)};
}

TEST(StaffDrinks, JudgesTheDailyPool) {
  struct Case {
    const char* name;
    StaffPoolSettings settings;
    const char* item;
    const char* note;
    std::int32_t taken;
    StaffDrinkDecision expected;
  };
  // The four numbers after the date are allowed, used, remaining and over. The first row would
  // also fail on its item and its blank note, so it pins the order of the checks. "Tea" is refused
  // because ids are compared exactly.
  const Case cases[] = {
      {"pool off decides first", pool(false, 2, {"tea"}), "cake", "", 0,
       {false, R::poolOff, false, {"2026-03-09", 2, 0, 2, 0}}},
      {"no eligible items", pool(true, 2, {}), "tea", "x", 0, {false, R::noEligibleItems, false, {"2026-03-09", 2, 0, 2, 0}}},
      {"item not eligible", pool(true, 2, {"tea"}), "Tea", "x", 1,
       {false, R::itemNotEligible, false, {"2026-03-09", 2, 1, 1, 0}}},
      {"blank note", pool(true, 2, {"tea"}), "tea", " \u00a0\u3000\t", 0,
       {false, R::noteRequired, false, {"2026-03-09", 2, 0, 2, 0}}},
      {"a dot is a note", pool(true, 2, {"tea"}), "tea", ".", 0, {true, std::nullopt, false, {"2026-03-09", 2, 1, 1, 0}}},
      {"third drink of two", pool(true, 2, {"tea"}), "tea", "ok", 2, {true, std::nullopt, true, {"2026-03-09", 2, 3, 0, 1}}},
      {"negative allowance counts as 0", pool(true, -1, {"tea"}), "tea", "ok", 0,
       {true, std::nullopt, true, {"2026-03-09", 0, 1, 0, 1}}},
      {"a refusal does not count the drink", pool(true, 3, {"x"}), "tea", "ok", 5,
       {false, R::itemNotEligible, false, {"2026-03-09", 3, 5, 0, 2}}},
      {"negative count", pool(true, 3, {"tea"}), "tea", "ok", -4, {true, std::nullopt, false, {"2026-03-09", 3, 1, 2, 0}}},
      {"count at the 32-bit limit saturates", pool(true, 3, {"tea"}), "tea", "ok", std::numeric_limits<std::int32_t>::max(),
       {true, std::nullopt, true, {"2026-03-09", 3, std::numeric_limits<std::int32_t>::max(), 0,
                                   std::numeric_limits<std::int32_t>::max() - 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judge_staff_drink(c.settings, "2026-03-09", c.item, c.note, c.taken), c.expected) << c.name;
  }
  EXPECT_FALSE(note_is_meaningful(""));
  EXPECT_TRUE(note_is_meaningful("\u00a0a\u00a0"));
  EXPECT_EQ(new_allowance_tally("d", 2, 7), (StaffPoolDay{"d", 2, 7, 0, 5}));
}

// XL has no price and is dropped. XS is the cheapest at 100 but inactive, so it is passed on
// without setting the base. Sizes here put the branch price last, while StaffSizePrice puts it
// before the price.
ItemView staff_latte() {
  ItemView i;
  i.id = "latte";
  i.sizes = {{"S", 350, true, std::nullopt}, {"M", 400, true, 380}, {"L", 450, true, std::nullopt},
             {"XL", std::nullopt, true, std::nullopt}, {"XS", 100, false, std::nullopt}};
  GroupOption vanilla{"vanilla", 60, std::nullopt, false, true};
  GroupOption caramel{"caramel", 70, 50, true, true};
  GroupOption hidden{"hidden", 5, std::nullopt, false, true};
  // Two of the six groups survive the builder: "none" includes no pick, "swap" and "milk" are swap
  // groups, and "empty" permits no option. The list in "required" leaves out caramel, the default,
  // so a pick there is worth the cheapest active option, hidden at 5.
  i.groups = {
      {"syrup", 1, false, "", std::nullopt, std::nullopt, {vanilla, caramel}},
      {"none", 0, false, "", std::nullopt, std::nullopt, {vanilla}},
      {"required", 0, true, "", std::nullopt, std::vector<std::string>{"vanilla", "hidden"}, {vanilla, caramel, hidden}},
      {"swap", 1, false, "swaps", std::nullopt, std::nullopt, {vanilla}},
      {"milk", 1, false, "", "milk_type", std::nullopt, {vanilla}},
      {"empty", 1, false, "", std::nullopt, std::vector<std::string>{}, {vanilla}},
  };
  return i;
}

// The unit price is 450 whatever size is named, which agrees with L in the item.
StaffCompLine line(std::optional<std::string> size, std::vector<StaffCompAddon> addons = {}, std::int32_t qty = 1) {
  return {std::move(addons), std::move(size), 450, 0, qty, true};
}

TEST(StaffDrinks, BuildsTheCoverInputs) {
  const StaffCompInput in = staff_comp_inputs(staff_latte(), line("L"));
  EXPECT_EQ(in.sizes, (std::vector<StaffSizePrice>{{"S", std::nullopt, 350, true},
                                                   {"M", 380, 400, true},
                                                   {"L", std::nullopt, 450, true},
                                                   {"XS", std::nullopt, 100, false}}));
  ASSERT_EQ(in.groups.size(), 2u);
  EXPECT_EQ(in.groups[0].group_id, "syrup");
  EXPECT_EQ(in.groups[0].included, 1);
  EXPECT_EQ(in.groups[1].group_id, "required");
  EXPECT_EQ(in.groups[1].included, 1);
  ASSERT_EQ(in.groups[1].options.size(), 2u);
  EXPECT_EQ(in.groups[1].options[1].option_id, "hidden");
  EXPECT_TRUE(staff_comp_inputs(staff_latte(), line(std::nullopt)).sizes.empty());

  // Prices beyond 32 bits land on the nearest limit. The branch price is still negative at this
  // stage; staff_comp_total is what raises it to 0.
  ItemView dear;
  dear.sizes = {{"L", std::numeric_limits<std::int64_t>::max(), true, std::numeric_limits<std::int64_t>::min()}};
  const StaffCompInput saturated = staff_comp_inputs(dear, line("L"));
  EXPECT_EQ(saturated.sizes[0].price, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturated.sizes[0].branch_price, std::numeric_limits<std::int32_t>::min());
}

TEST(StaffDrinks, CoversTheCheapestSizeAndIncludedPicks) {
  // The cheapest active size is S at 350, so 100 of the 450 stays uncovered. Quantity 2 doubles
  // just the two fields that end in _total_minor.
  const StaffCompCover plain = staff_comp_total(staff_comp_inputs(staff_latte(), line("L", {}, 2)));
  EXPECT_EQ(plain.total_minor, 450);
  EXPECT_EQ(plain.base_size_minor, 350);
  EXPECT_EQ(plain.base_cover_minor, 350);
  EXPECT_EQ(plain.covered_minor, 350);
  EXPECT_EQ(plain.uncovered_minor, 100);
  EXPECT_EQ(plain.covered_total_minor, 700);
  EXPECT_EQ(plain.uncovered_total_minor, 200);

  // No label means no sizes to compare, so the base is the full unit price.
  const StaffCompCover no_size = staff_comp_total(staff_comp_inputs(staff_latte(), line(std::nullopt)));
  EXPECT_EQ(no_size.base_size_minor, 450);
  EXPECT_EQ(no_size.covered_minor, 450);
  EXPECT_EQ(no_size.uncovered_minor, 0);

  // The syrup group's pick is worth its default, caramel, at its branch price 50: two syrup
  // add-ons of 60 and 50 share that cap, the first taking all of it. The required group offers
  // vanilla too, but the syrup group claimed it first.
  const StaffCompCover syrups = staff_comp_total(
      staff_comp_inputs(staff_latte(), line("L", {{"vanilla", 60, 1}, {"caramel", 50, 1}, {"hidden", 5, 2}, {"oat", 80, 1}})));
  // The required group's cap is 1 * 5, and two hidden add-ons at 5 are worth 10, so half is
  // covered. No group offers oat.
  EXPECT_EQ(syrups.groups, (std::vector<StaffCompGroup>{{"syrup", 50, 110, 50}, {"required", 5, 10, 5}}));
  EXPECT_EQ(syrups.addons, (std::vector<StaffCompAddonCover>{{"vanilla", 50, 1}, {"caramel", 0, 1}, {"hidden", 5, 2},
                                                             {"oat", 0, 1}}));
  EXPECT_EQ(syrups.total_minor, 450 + 60 + 50 + 10 + 80);
  EXPECT_EQ(syrups.covered_minor, 350 + 50 + 5);

  // Switching cover off leaves the price as it is, 450 + 60 = 510, but produces no group rows.
  StaffCompInput off = staff_comp_inputs(staff_latte(), line("L", {{"vanilla", 60, 1}}));
  off.cover = false;
  const StaffCompCover none = staff_comp_total(off);
  EXPECT_EQ(none.covered_minor, 0);
  EXPECT_EQ(none.uncovered_minor, 510);
  EXPECT_TRUE(none.groups.empty());
}

TEST(StaffDrinks, CoverNeverExceedsTheTotal) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  std::mt19937_64 rng(5);
  // A quarter of the draws give -999 to 0, a quarter lie within 2 of the 32-bit maximum, and the
  // rest give 0 to 999. The cast comes before the minus sign because rng() is unsigned.
  const auto amount = [&]() -> std::int32_t {
    switch (rng() % 4) {
      case 0: return -static_cast<std::int32_t>(rng() % 1000);
      case 1: return std::numeric_limits<std::int32_t>::max() - static_cast<std::int32_t>(rng() % 3);
      default: return static_cast<std::int32_t>(rng() % 1000);
    }
  };
  for (int round = 0; round < 3000; ++round) {
    StaffCompInput in;
    for (int i = 0, n = static_cast<int>(rng() % 4); i < n; ++i) {
      in.sizes.push_back({"s", rng() % 2 ? std::optional<std::int32_t>(amount()) : std::nullopt, amount(), rng() % 2 == 0});
    }
    for (int g = 0, n = static_cast<int>(rng() % 3); g < n; ++g) {
      StaffGroupAllowance group{"g", {}, amount()};
      // Options are named a to c and add-ons a to d, so groups compete for the same add-ons and d
      // is offered by none.
      for (int o = 0; o < 3; ++o) group.options.push_back({std::string(1, static_cast<char>('a' + o)), std::nullopt, amount(), rng() % 2 == 0, rng() % 2 == 0});
      in.groups.push_back(group);
    }
    for (int a = 0, n = static_cast<int>(rng() % 4); a < n; ++a) {
      in.addons.push_back({std::string(1, static_cast<char>('a' + rng() % 4)), amount(), amount()});
    }
    in.unit_price_minor = amount();
    in.optionals_minor = amount();
    in.qty = amount();
    in.cover = rng() % 5 != 0;
    const StaffCompCover c = staff_comp_total(in);
    ASSERT_GE(c.covered_minor, 0);
    ASSERT_LE(c.covered_minor, c.total_minor);
    ASSERT_EQ(c.covered_minor + c.uncovered_minor, c.total_minor);
    ASSERT_GE(c.uncovered_total_minor, 0);
    ASSERT_GE(c.covered_total_minor, 0);
    // The add-ons a group claims may be worth more than its cap; the bound is on the covered part.
    for (const auto& g : c.groups) ASSERT_LE(g.covered_minor, g.cap_minor);
  }
}

}  // namespace
}  // namespace velto::rules
