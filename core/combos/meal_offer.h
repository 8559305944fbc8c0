// Meal offers and meal drafts: a plain item with a meal reference can be made into the meal combo
// in which it fills one slot.
//
// The offer prices the meal with the item's own pick (its size, add-ons and optional fields) and
// the other required slots' defaults (the first candidate of several); the upgrade price is the
// meal's unit price less the item's own price and extras, the savings the meal's a-la-carte value
// less its unit price. With-slots text: "meal.with_slots" with {slots} = the other required slots'
// trimmed names joined by " + " (empty without any). Offers never fail (none); drafts fail only
// with "meal.target_invalid" (validation, empty field).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/combos/combo_sheet.h"

namespace velto::combos {

struct MealOffer {
  std::string combo_id;
  std::string slot_id;
  std::string combo_name;
  std::int64_t upgrade_price_minor = 0;
  std::int64_t savings_minor = 0;
  std::string with_slots;

  bool operator==(const MealOffer&) const = default;
};

// The configured item as a pick without a slot (a one-size label dropped), quantity 1.
struct ItemSelectionPick {
  std::optional<std::string> size_label;
  std::vector<rules::AddonSelection> addons;
  std::vector<std::string> optional_field_ids;
  std::optional<std::string> notes;
};

struct MealTarget {
  const menu::MealRef& link;
  const menu::ComboDef& definition;
  const menu::MenuItemView& combo_item;
};

// The item's meal when its combo is found, can be sold now and has the item as a choice of the
// link's slot.
std::optional<MealTarget> meal_for_item(const ComboMenu& menu, const menu::MenuItemView& item,
                                        const SellContext& context);

std::optional<MealOffer> meal_offer_for_selection(const ComboMenu& menu, std::string_view item_id,
                                                  const std::optional<ItemSelectionPick>& selection,
                                                  const SellContext& context, std::string_view locale);

// The offer for the configured item, else the plain item's offer.
std::optional<MealOffer> meal_offer_for(const ComboMenu& menu, std::string_view item_id,
                                        const ItemSelectionPick& selection, const SellContext& context,
                                        std::string_view locale);

Result<ComboDraft> meal_draft_for_selection(const ComboMenu& menu, std::string_view item_id,
                                            const ItemSelectionPick& selection, std::int64_t quantity,
                                            std::optional<std::string> notes, std::optional<std::string> line_key,
                                            const SellContext& context, std::string_view locale);

}  // namespace velto::combos
