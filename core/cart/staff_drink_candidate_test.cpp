/*
 * Runs the candidate step over small carts and compares the full list of candidates, so a missing,
 * extra or reordered line fails as well as a wrong field. The option and price tables are fixed
 * inside candidates_of; each case varies only the lines, the item's option ids and the catalog
 * add-ons.
 */
#include "core/cart/staff_drink_candidate.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace velto::cart {
namespace {

struct Inputs {
  std::vector<std::string> item_option_ids;
  std::vector<menu::AddonItemView> catalog_addons;
};

// The catalog's oat milk swaps the milk; no other add-on has a swap target.
std::vector<StaffDrinkCandidate> candidates_of(const std::vector<RuleInputLine>& lines, const Inputs& in) {
  const std::unordered_map<std::string, rules::OptionView> catalog_options = {
      {"oat", rules::OptionView{.id = "oat", .name = "Oat milk", .kind = "milk_type"}},
      {"shot", rules::OptionView{.id = "shot", .name = "Shot", .kind = "extra"}}};
  // "shot" appears twice with different prices to prove that the first view wins. "syrup" and
  // "opt2" have no view, so they keep the price they came with.
  const std::vector<recipe::ItemAddonView> views = {
      {"shot", "Shot", "extra", 1000}, {"shot", "Shot", "extra", 9}, {"opt1", "Vanilla", "syrup", 70}};
  std::vector<StaffDrinkCandidate> out;
  for (const RuleInputLine& line : lines) {
    if (auto c = staff_drink_candidate_step(line, catalog_options, in.item_option_ids, in.catalog_addons, views)) {
      out.push_back(std::move(*c));
    }
  }
  return out;
}

// Both latte helpers use the same texts, quantity 2 and a true flag, so the cases differ only in
// their add-ons.
RuleInputLine latte(std::vector<RuleInputAddon> addons) { return {"latte", "Latte", "M", std::move(addons), 2, true}; }

StaffDrinkCandidate latte_candidate(std::vector<RuleInputAddon> addons) {
  return {"latte", "Latte", "M", std::move(addons), std::nullopt, 2, true};
}

TEST(StaffDrinkCandidateTest, KeepsLinesWithoutSwapsAndTheirAllowedAddonsRepriced) {
  const RuleInputAddon shot{"shot", 300, {1, 2}};
  const RuleInputAddon opt1{"opt1", 40, {0, 1}};
  const RuleInputAddon opt2{"opt2", 20, {3, 0}};
  const RuleInputAddon syrup{"syrup", 55, {0, 0}};  // no item view: keeps its own price
  const RuleInputAddon oat{"oat", 80, {0, 0}};
  // "opt1" is an option id that the catalog lists, so it is kept. "opt2" is an option id the
  // catalog lacks, so it is dropped. "syrup" is no option id at all and is kept, though the
  // catalog lacks it too.
  const Inputs full{{"opt1", "opt2"}, {{"opt1", "Vanilla", "syrup", 40, true}, {"shot", "Shot", "extra", 300, true}}};
  const RuleInputAddon shot_priced{"shot", 1000, {1, 2}};  // the first view of the id
  const RuleInputAddon opt1_priced{"opt1", 70, {0, 1}};
  struct Case {
    const char* name;
    Inputs in;
    std::vector<RuleInputLine> lines;
    std::vector<StaffDrinkCandidate> want;
  };
  // The tea line has no size and a quantity of -1, which must come out unchanged: the step copies
  // quantities without holding them to a range.
  const std::vector<Case> cases = {
      {"option ids kept only when the catalog lists them",
       full,
       {latte({shot, opt1, opt2, syrup})},
       {latte_candidate({shot_priced, opt1_priced, syrup})}},
      {"no option ids: every add-on kept",
       {{}, full.catalog_addons},
       {latte({opt2, shot})},
       {latte_candidate({opt2, shot_priced})}},
      {"empty catalog add-ons drop every option id",
       {full.item_option_ids, {}},
       {latte({opt1, opt2, syrup})},
       {latte_candidate({syrup})}},
      {"one swap add-on drops the line, first or last",
       full,
       {latte({oat, shot}), latte({shot, syrup, oat}), latte({oat})},
       {}},
      {"a line without add-ons stays; order is cart order",
       full,
       {latte({}), latte({oat}), {"tea", "Tea", std::nullopt, {syrup}, -1, false}},
       {latte_candidate({}), {"tea", "Tea", std::nullopt, {syrup}, std::nullopt, -1, false}}},
      {"no lines", full, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(candidates_of(c.lines, c.in), c.want) << c.name;
}

}  // namespace
}  // namespace velto::cart
