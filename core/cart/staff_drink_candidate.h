// The lines the staff-drink re-pricing weighs (`StaffDrinkCandidate`), and the step that makes one
// from a cart line resolved against the catalog (`RuleInputLine`).
//
// Minimal version: the records with the fields this step reads or fills, and the step. The
// resolution that builds rule-input lines from the cart (recipes and combos) and the re-pricing
// that reads the candidates arrive with their areas; the two one-byte marks of an add-on and the
// line's flag belong to the catalog and deal records and are copied unchanged here.
//
// The one question the step asks of the catalog (does the entry of this add-on id exist and have
// a swap target?) it answers from the shared menu's pricing views of the add-ons
// (menu::SharedMenu::option_pricing) with rules::option_swap_target. Pure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/menu/addon_item_view.h"
#include "core/recipe/item_addon_view.h"
#include "rules/catalog.h"

namespace velto::cart {

struct RuleInputAddon {
  std::string id;
  std::int64_t price_minor = 0;
  std::array<std::uint8_t, 2> marks{};

  bool operator==(const RuleInputAddon&) const = default;
};

// One cart line resolved against the catalog.
struct RuleInputLine {
  std::string item_id;
  std::string name;
  std::optional<std::string> size_label;
  std::vector<RuleInputAddon> addons;
  std::int32_t qty = 0;
  bool flag = false;

  bool operator==(const RuleInputLine&) const = default;
};

struct StaffDrinkCandidate {
  std::string item_id;
  std::string name;
  std::optional<std::string> size_label;
  std::vector<RuleInputAddon> addons;  // the kept add-ons, priced for the item
  std::optional<std::string> note;     // always absent from the step
  std::int32_t qty = 0;
  bool flag = false;

  bool operator==(const StaffDrinkCandidate&) const = default;
};

// The candidate of one line. None when any add-on of the line has a swap target (the catalog's
// pricing views, `catalog_options`, hold an entry under that add-on id and the entry has a swap
// target), whatever its other add-ons. Of a kept line every add-on stays unless its id is one of
// the item's option ids (`item_option_ids`) and no catalog add-on has it; a kept add-on's price is
// that of the first of `addon_views` with its id, else its own. Texts, quantity and flag are
// copied; `note` stays absent. Applied to the lines in cart order, it keeps their order.
std::optional<StaffDrinkCandidate> staff_drink_candidate_step(
    const RuleInputLine& line, const std::unordered_map<std::string, rules::OptionView>& catalog_options,
    std::span<const std::string> item_option_ids, std::span<const menu::AddonItemView> catalog_addons,
    std::span<const recipe::ItemAddonView> addon_views);

}  // namespace velto::cart
