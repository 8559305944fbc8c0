/*
 * Builds a priced model of a combo from its definition and the menu item with the same id, and
 * uses it to decide whether the combo can be sold now. The same definition drives the choice of
 * items: candidates are gathered slot by slot, default picks are proposed from them, and picks are
 * turned into rule inputs or checked for modifier groups that still lack an option. Candidate
 * lists hold pointers into the menu's item list, so that list must stay alive and unchanged while
 * they are in use. A combo never counts as a candidate for a slot, so combos do not nest.
 */
#include "core/combos/combo_model.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_set>

#include "core/combos/combo_texts.h"
#include "core/recipe/rule_inputs.h"
#include "rules/configured_item.h"
#include "rules/text.h"
#include "rules/sell_window.h"

namespace velto::combos {

namespace {

bool is_combo_item(const menu::MenuItemView& item) { return item.kind == "combo"; }

// The first active, non-combo item the choice offers, or null.
const menu::MenuItemView* first_candidate(const rules::ComboChoice& choice, std::span<const menu::MenuItemView> items) {
  // Without this guard a choice with neither id would go on to compare categories, and an item
  // with no category would equal a choice with none.
  if (!choice.menu_item_id && !choice.category_id) return nullptr;
  for (const menu::MenuItemView& item : items) {
    if (!item.is_active || is_combo_item(item)) continue;
    // A named item takes precedence: when the choice has both ids, its category is ignored.
    if (choice.menu_item_id ? item.id == *choice.menu_item_id : item.category_id == choice.category_id) return &item;
  }
  return nullptr;
}

// The later search starts one past the first match, found by pointer distance: a combo at index 2
// resumes at index 3. That needs find_menu_item to return an element of menu.items. Nothing here
// tests is_active.
const menu::MenuItemView* find_plain_item(const menu::SharedMenu& menu, std::string_view id) {
  const menu::MenuItemView* first = menu::find_menu_item(menu, id);
  if (first == nullptr || !is_combo_item(*first)) return first;
  // The first item of the id is a combo: a later one of the same id may be plain.
  const auto later = std::find_if(menu.items.begin() + (first - menu.items.data()) + 1, menu.items.end(),
                                  [&](const menu::MenuItemView& item) { return item.id == id && !is_combo_item(item); });
  return later == menu.items.end() ? nullptr : &*later;
}

// Compares addresses, not ids, so an equal copy of a menu item gives false. The empty test must
// come first because back() on an empty list is undefined.
bool is_menu_element(const menu::SharedMenu& menu, const menu::MenuItemView& item) {
  // std::less_equal gives a total order over pointers even when the item lies outside the array,
  // where a plain <= would be unspecified.
  const std::less_equal<const menu::MenuItemView*> not_after;
  return !menu.items.empty() && not_after(menu.items.data(), &item) && not_after(&item, &menu.items.back());
}

// The slot's default item and default size are not carried over, so default_combo_picks reads them
// from the definition.
rules::ComboSlot rules_slot(const menu::ComboSlotDef& slot) {
  return rules::ComboSlot{.id = slot.id, .sort = slot.sort, .min = slot.min, .max = slot.max, .choices = slot.choices};
}

}  // namespace

// Both halves must exist: a definition without a menu item of the same id gives nullopt, as does
// an item without a definition. Active flags are left to build_combo_model.
std::optional<FoundCombo> find_combo(const ComboMenu& menu, std::string_view combo_id) {
  const auto def = std::find_if(menu.combos.begin(), menu.combos.end(),
                                [&](const menu::ComboDef& d) { return d.id == combo_id; });
  if (def == menu.combos.end()) return std::nullopt;
  const menu::MenuItemView* item = menu::find_menu_item(menu.menu, combo_id);
  if (item == nullptr) return std::nullopt;
  return FoundCombo{*def, *item};
}

ComboModel build_combo_model(const menu::ComboDef& definition, const menu::MenuItemView& combo_item,
                             const menu::SharedMenu& menu) {
  ComboModel model;
  model.id = definition.id;
  // The sizes and prices of an item's view do not depend on the add-on list: the menu's kept view
  // serves when the item is one of its own.
  const auto bundle_price = [&](const rules::ItemView& view) {
    // No size is asked for, so the cheapest of them sets the bundle price; the item's base price
    // serves when the view yields none.
    return rules::cheapest_size_price(view, std::nullopt).value_or(combo_item.base_price_minor);
  };
  model.rules.bundle_price_minor = is_menu_element(menu, combo_item)
                                       ? bundle_price(*recipe::menu_rule_inputs(menu, combo_item).item)
                                       : bundle_price(recipe::build_rule_inputs(menu, combo_item, {}).item);
  model.rules.slots.reserve(definition.slots.size());
  for (const menu::ComboSlotDef& slot : definition.slots) model.rules.slots.push_back(rules_slot(slot));
  model.windows = definition.windows;
  // Either flag switches the combo off. Sell windows are only copied here, since judging them
  // needs the branch and time that combo_unavailable_reason receives.
  model.available = definition.is_active && combo_item.is_active;
  return model;
}

// Results keep menu order and may repeat an id when the menu does; default_combo_picks removes
// such repeats itself.
std::vector<const menu::MenuItemView*> choice_candidates(const rules::ComboChoice& choice,
                                                         std::span<const menu::MenuItemView> items) {
  std::vector<const menu::MenuItemView*> out;
  if (!choice.menu_item_id && !choice.category_id) return out;
  for (const menu::MenuItemView& item : items) {
    if (!item.is_active || is_combo_item(item)) continue;
    if (choice.menu_item_id ? item.id == *choice.menu_item_id : item.category_id == choice.category_id) {
      out.push_back(&item);
    }
  }
  return out;
}

// Indexes the named items in one pass over the menu, instead of one scan for each choice that
// names an item. The lists point into the caller's items, which must outlive this object.
ComboCandidates::ComboCandidates(const menu::ComboDef& definition, std::span<const menu::MenuItemView> items)
    : items_(items) {
  for (const menu::ComboSlotDef& slot : definition.slots) {
    for (const rules::ComboChoice& c : slot.choices) {
      // Registering the ids first keeps unrelated items out of the index. Two slots naming the
      // same item share one entry, as try_emplace leaves an existing one alone.
      if (c.menu_item_id) by_id_.try_emplace(*c.menu_item_id);
    }
  }
  if (by_id_.empty()) return;
  for (const menu::MenuItemView& item : items) {
    if (!item.is_active || is_combo_item(item)) continue;
    auto named = by_id_.find(item.id);
    if (named != by_id_.end()) named->second.push_back(&item);
  }
}

// Category choices are still scanned on each call. A choice naming an item must come from the
// definition given to the constructor; an id not registered there gives an empty list even if the
// menu has the item.
std::vector<const menu::MenuItemView*> ComboCandidates::of(const rules::ComboChoice& choice) const {
  if (!choice.menu_item_id) return choice_candidates(choice, items_);
  auto named = by_id_.find(*choice.menu_item_id);
  return named != by_id_.end() ? named->second : std::vector<const menu::MenuItemView*>{};
}

// The first failing test decides the reason, so an inactive combo outside its window reports
// inactive. Nullopt means it can be sold.
std::optional<ComboUnavailable> combo_unavailable_reason(const ComboModel& model,
                                                         std::span<const menu::MenuItemView> items,
                                                         const SellContext& context) {
  using K = ComboUnavailableKind;
  if (!model.available) return ComboUnavailable{K::inactive, {}};
  if (!context.sell.pos) return ComboUnavailable{K::channel_off, {}};
  if (!rules::in_sell_window(model.windows, rules::view_of(context.branch_id), context.today, context.now)) {
    return ComboUnavailable{K::outside_window, {}};
  }
  for (const rules::ComboSlot& slot : model.rules.slots) {
    // A slot that may stay empty cannot block the sale. With min 1 and a single choice naming an
    // inactive item, the result is empty_slot with that slot's id.
    if (slot.min <= 0) continue;
    const bool offered = std::any_of(slot.choices.begin(), slot.choices.end(), [&](const rules::ComboChoice& c) {
      return first_candidate(c, items) != nullptr;
    });
    if (!offered) return ComboUnavailable{K::empty_slot, slot.id};
  }
  return std::nullopt;
}

// Only the id of combo_item is used; the price and active flag come from the item find_combo
// returns.
bool combo_sellable(const ComboMenu& menu, const menu::MenuItemView& combo_item, const SellContext& context) {
  const auto found = find_combo(menu, combo_item.id);
  if (!found) return false;
  const ComboModel model = build_combo_model(found->definition, found->item, menu.menu);
  return !combo_unavailable_reason(model, menu.menu.items, context);
}

// Nullopt covers two cases: the choice yields no default size for the item, or that size has no
// price. Callers treat both as the item not fitting the slot.
std::optional<IncludedSize> included_size_price(const rules::ItemView& item, const rules::ComboChoice& choice) {
  auto label = rules::default_size_label(item, choice);
  if (!label) return std::nullopt;
  const auto price = rules::cheapest_size_price(item, *label);
  if (!price) return std::nullopt;
  return IncludedSize{std::move(*label), *price};
}

bool slot_accepts_item(const menu::SharedMenu& menu, const menu::ComboSlotDef& slot, const menu::MenuItemView& item) {
  const rules::ComboSlot rslot = rules_slot(slot);
  const rules::ComboChoice* choice = rules::find_slot_choice(rslot, item.id, rules::view_of(item.category_id));
  if (choice == nullptr) return false;
  return included_size_price(recipe::build_rule_inputs(menu, item, {}).item, *choice).has_value();
}

// Stops at the first pick that names no plain item, dropping those already converted. On success
// the output picks match the input by index; slot membership and quantities are not judged here.
std::expected<PricedPicks, rules::ComboViolation> price_combo_picks(const menu::ComboDef& definition,
                                                                     const menu::MenuItemView& combo_item,
                                                                     const menu::SharedMenu& menu,
                                                                     std::span<const ComboPickInput> picks) {
  PricedPicks out{build_combo_model(definition, combo_item, menu), {}};
  out.picks.reserve(picks.size());
  for (const ComboPickInput& pick : picks) {
    const menu::MenuItemView* item = find_plain_item(menu, pick.menu_item_id);
    // An unknown id and an id held only by combos end the same way, as not_a_choice.
    if (item == nullptr) {
      return std::unexpected(rules::ComboViolation{.kind = rules::ComboViolationKind::not_a_choice,
                                                   .slot_id = pick.slot_id,
                                                   .item_id = pick.menu_item_id});
    }
    out.picks.push_back(rules::ComboPick{
        .slot_id = pick.slot_id,
        .item = recipe::menu_item_rule_inputs(menu, *item),
        .category_id = item->category_id,
        .selection = {pick.size_label, pick.addons, pick.optional_field_ids},
        .quantity = pick.quantity,
    });
  }
  return out;
}

// Proposes at most one pick for each required slot, with the slot's minimum as quantity: a slot
// with min 2 and one candidate gets that item twice.
std::vector<ComboPickInput> default_combo_picks(const menu::ComboDef& definition, const menu::SharedMenu& menu,
                                                std::optional<std::string_view> skip_slot, bool take_first) {
  std::vector<ComboPickInput> out;
  const ComboCandidates candidates_of(definition, menu.items);
  for (const menu::ComboSlotDef& slot : definition.slots) {
    if (slot.min <= 0 || (skip_slot && slot.id == *skip_slot)) continue;
    const rules::ComboSlot rslot = rules_slot(slot);
    std::vector<const menu::MenuItemView*> candidates;
    std::unordered_set<std::string_view> seen;
    for (const rules::ComboChoice& choice : slot.choices) {
      for (const menu::MenuItemView* item : candidates_of.of(choice)) {
        // Choices can overlap, such as an item named directly and also covered by its category;
        // counting it twice would hide that it is the sole candidate.
        if (seen.contains(item->id)) continue;
        // The size check uses the choice the rules settle on for this item, which need not be the
        // one being looped over.
        const rules::ComboChoice* matching = rules::find_slot_choice(rslot, item->id, rules::view_of(item->category_id));
        if (matching == nullptr) continue;
        if (!included_size_price(recipe::build_rule_inputs(menu, *item, {}).item, *matching)) continue;
        // Marked only after the size check, so a default item found in this set is known to be
        // active, plain and priced.
        seen.insert(item->id);
        candidates.push_back(item);
      }
    }
    ComboPickInput pick{.slot_id = slot.id, .quantity = slot.min};
    if (slot.default_item_id && seen.contains(*slot.default_item_id)) {
      pick.menu_item_id = *slot.default_item_id;
      pick.size_label = slot.default_size_label;
    } else if (candidates.size() == 1 || (take_first && !candidates.empty())) {
      pick.menu_item_id = candidates.front()->id;
    } else {
      continue;
    }
    out.push_back(std::move(pick));
  }
  return out;
}

// Returns a pointer into groups, or null when nothing needs asking.
const recipe::ModifierGroupView* first_group_need(std::span<const recipe::ModifierGroupView> groups,
                                                  std::span<const rules::AddonSelection> addons,
                                                  std::span<const std::string> optional_field_ids) {
  const auto counts = recipe::group_selection_counts(groups, addons, optional_field_ids);
  for (std::size_t i = 0; i < groups.size() && i < counts.size(); ++i) {
    const std::int64_t selected = counts[i].selected;
    const std::int32_t min = counts[i].min;
    if (selected >= min) continue;
    // A group short of its minimum is passed over when a default can fill it: min 1, none selected
    // and a default option present. With min 2 and none selected it is reported even with a
    // default, since one option cannot reach two.
    if (min > 1 || selected > 0 || !groups[i].default_option_id) return &groups[i];
  }
  return nullptr;
}

// Reports at most one need per pick, the first group found short. Picks whose item is not found
// are skipped without an error; price_combo_picks is where they are refused.
std::vector<ComboPickNeed> resolve_combo_picks(std::span<const ComboPickInput> picks, const menu::SharedMenu& menu,
                                               std::string_view locale) {
  std::vector<ComboPickNeed> out;
  for (const ComboPickInput& pick : picks) {
    const menu::MenuItemView* item = find_plain_item(menu, pick.menu_item_id);
    if (item == nullptr || !recipe::item_may_need_choice(menu, *item)) continue;
    // Bound by reference because need points into this list and is read further down.
    const auto& groups = recipe::menu_modifier_groups(menu, *item);
    const recipe::ModifierGroupView* need = first_group_need(groups, pick.addons, pick.optional_field_ids);
    if (need == nullptr) continue;
    std::string label = group_need_label(locale, need->name, rules::view_of(need->addon_type));
    const std::array<std::pair<std::string_view, std::string>, 1> values{{{"{group}", label}}};
    out.push_back({pick.slot_id, pick.menu_item_id, label, combo_text(locale, "combo.pick_choose", values)});
  }
  return out;
}

}  // namespace velto::combos
