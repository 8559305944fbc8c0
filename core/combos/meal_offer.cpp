/*
 * Finds the meal an item can be upgraded to and prices the step up. meal_for_item follows the
 * item's meal reference to a combo that is available and accepts the item; offers and drafts both
 * start from it. An offer prices one combo made of default picks plus the item's own pick, while a
 * draft is returned without being priced. When there is no such meal, an offer is empty and a
 * draft gives a validation error.
 */
#include "core/combos/meal_offer.h"

#include <algorithm>
#include <array>

#include "base/wide_int.h"
#include "core/combos/combo_texts.h"
#include "core/menu/shared_menu.h"
#include "core/menu/size_label.h"
#include "rules/text.h"

namespace velto::combos {

namespace {

ComboPickInput own_pick(const menu::MealRef& link, std::string_view item_id,
                        const std::optional<ItemSelectionPick>& selection, std::int64_t quantity) {
  ComboPickInput pick{.slot_id = link.slot_id, .menu_item_id = std::string(item_id), .quantity = quantity};
  if (selection) {
    // A one-size label is left out, so the pick carries a size only where it tells sizes apart.
    if (selection->size_label && !menu::is_one_size(*selection->size_label)) pick.size_label = selection->size_label;
    pick.addons = selection->addons;
    pick.optional_field_ids = selection->optional_field_ids;
    pick.notes = selection->notes;
  }
  return pick;
}

}  // namespace

std::optional<MealTarget> meal_for_item(const ComboMenu& menu, const menu::MenuItemView& item,
                                        const SellContext& context) {
  const auto link = menu.meal_refs.find(item.id);
  if (link == menu.meal_refs.end()) return std::nullopt;
  const auto found = find_combo(menu, link->second.combo_id);
  if (!found) return std::nullopt;
  const ComboModel model = build_combo_model(found->definition, found->item, menu.menu);
  if (combo_unavailable_reason(model, menu.menu.items, context)) return std::nullopt;
  // References and combos are separate data: a reference may name a slot the combo lacks or one
  // that does not accept the item, and either means no meal.
  const auto slot = std::find_if(model.rules.slots.begin(), model.rules.slots.end(),
                                 [&](const rules::ComboSlot& s) { return s.id == link->second.slot_id; });
  if (slot == model.rules.slots.end()) return std::nullopt;
  if (rules::find_slot_choice(*slot, item.id, rules::view_of(item.category_id)) == nullptr) return std::nullopt;
  return MealTarget{link->second, found->definition, found->item};
}

std::optional<MealOffer> meal_offer_for_selection(const ComboMenu& menu, std::string_view item_id,
                                                  const std::optional<ItemSelectionPick>& selection,
                                                  const SellContext& context, std::string_view locale) {
  const menu::MenuItemView* item = menu::find_menu_item(menu.menu, item_id);
  if (item == nullptr) return std::nullopt;
  const auto target = meal_for_item(menu, *item, context);
  if (!target) return std::nullopt;
  std::vector<ComboPickInput> picks = default_combo_picks(target->definition, menu.menu, target->link.slot_id, true);
  picks.push_back(own_pick(target->link, item_id, selection, 1));
  const auto priced = price_combo_picks(target->definition, target->combo_item, menu.menu, picks);
  if (!priced) return std::nullopt;
  // Quantity 1 makes the amounts below those of a single meal.
  const auto pricing = rules::validate_combo(priced->model.rules, priced->picks, 1);
  if (!pricing) return std::nullopt;
  // Slot and item must both match, since the same item may also be a pick in another slot.
  const auto own = std::find_if(pricing->lines.begin(), pricing->lines.end(), [&](const rules::ComboLine& l) {
    return l.slot_id == target->link.slot_id && l.item_id == item_id;
  });
  if (own == pricing->lines.end()) return std::nullopt;

  std::string names;
  for (const menu::ComboSlotDef& slot : target->definition.slots) {
    // For a burger in Main, with Side and Drink required, this gives "Side + Drink"; slots that
    // may stay empty are not promised.
    if (slot.id == target->link.slot_id || slot.min <= 0) continue;
    const std::string_view name = rules::trim_white_space(slot.name);
    if (name.empty()) continue;
    if (!names.empty()) names += kSlotNameJoiner;
    names += name;
  }
  const std::array<std::pair<std::string_view, std::string>, 1> values{{{"{slots}", names}}};
  // With a bundle of 8000, an upcharge of 300 and an own line of 5000 plus 200 of extras, unit is
  // 8300 and the upgrade costs 8300 - 5000 - 200 = 3100. Savings are negative when the separate
  // items cost less than unit. The sums run in 128 bits and are held to the 64-bit range at the
  // end.
  const i128 unit = i128{pricing->bundle_price_minor} + pricing->upcharge_minor;
  return MealOffer{
      .combo_id = target->combo_item.id,
      .slot_id = target->link.slot_id,
      .combo_name = target->definition.name,
      .upgrade_price_minor = saturate_i64(unit - own->unit_price_minor - own->extras_minor),
      .savings_minor = saturate_i64(i128{pricing->a_la_carte_minor} - unit),
      .with_slots = names.empty() ? std::string() : combo_text(locale, "meal.with_slots", values),
  };
}

std::optional<MealOffer> meal_offer_for(const ComboMenu& menu, std::string_view item_id,
                                        const ItemSelectionPick& selection, const SellContext& context,
                                        std::string_view locale) {
  // A selection that can not be priced in the meal falls back to the item without it, so the offer
  // may then leave out the chosen size and add-ons.
  if (auto offer = meal_offer_for_selection(menu, item_id, selection, context, locale)) return offer;
  return meal_offer_for_selection(menu, item_id, std::nullopt, context, locale);
}

Result<ComboDraft> meal_draft_for_selection(const ComboMenu& menu, std::string_view item_id,
                                            const ItemSelectionPick& selection, std::int64_t quantity,
                                            std::optional<std::string> notes, std::optional<std::string> line_key,
                                            const SellContext& context, std::string_view locale) {
  const menu::MenuItemView* item = menu::find_menu_item(menu.menu, item_id);
  const auto target = item != nullptr ? meal_for_item(menu, *item, context) : std::nullopt;
  if (!target) return std::unexpected(VeltoError::validation("", combo_text(locale, "meal.target_invalid")));
  std::vector<ComboPickInput> picks = default_combo_picks(target->definition, menu.menu, target->link.slot_id, false);
  // The pick stays at 1 because the draft's own quantity counts whole meals; a requested quantity
  // of 0 becomes 1 there. The selection's notes go with this pick, the notes argument with the
  // draft.
  picks.push_back(own_pick(target->link, item_id, selection, 1));
  return ComboDraft{.combo_id = target->combo_item.id,
                    .line_key = std::move(line_key),
                    .quantity = std::max<std::int64_t>(quantity, 1),
                    .notes = std::move(notes),
                    .picks = std::move(picks)};
}

}  // namespace velto::combos
