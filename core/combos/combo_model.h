// The combo model (a combo definition with its base price and whether it is switched on), the
// items a choice offers, the first reason a combo can not be sold, and the picks of a combo
// resolved against the menu: priced for the shared combo rules, the defaults a new draft starts
// with, and the modifier-group choices a pick still needs.
//
// The menu the combo code reads is a `ComboMenu`: the shared menu with the combo definitions and
// meal references. Ids compare byte for byte. The combo rules themselves (`rules::validate_combo`,
// `find_slot_choice`, `default_size_label`, `cheapest_size_price`, `in_sell_window`) are called,
// not restated. Pure; missing data gives fewer results, never a failure.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/combos/sell_context.h"
#include "core/menu/combo_definitions.h"
#include "core/menu/shared_menu.h"
#include "core/recipe/modifier_groups.h"
#include "rules/combo.h"

namespace velto::combos {

// What the combo code reads of the menu.
struct ComboMenu {
  const menu::SharedMenu& menu;
  std::span<const menu::ComboDef> combos;
  const menu::MealRefs& meal_refs;
};

struct ComboModel {
  std::string id;
  rules::ComboModel rules;  // the slots (copies, same order) and the base price as the bundle price
  std::vector<rules::Window> windows;
  bool available = false;  // the definition and the combo's menu item both active

  std::int64_t base_price_minor() const { return rules.bundle_price_minor; }
};

enum class ComboUnavailableKind : std::uint8_t { inactive, channel_off, outside_window, empty_slot };

struct ComboUnavailable {
  ComboUnavailableKind kind = ComboUnavailableKind::inactive;
  std::string slot_id;  // empty_slot only

  bool operator==(const ComboUnavailable&) const = default;
};

// One pick of a draft, wire fields in order.
struct ComboPickInput {
  std::string slot_id;
  std::string menu_item_id;
  std::optional<std::string> size_label;
  std::int64_t quantity = 0;
  std::vector<rules::AddonSelection> addons;
  std::vector<std::string> optional_field_ids;
  std::optional<std::string> notes;

  bool operator==(const ComboPickInput&) const = default;
};

// A pick that still needs a modifier-group choice, wire fields in order.
struct ComboPickNeed {
  std::string slot_id;
  std::string menu_item_id;
  std::string group_label;
  std::string text;  // "combo.pick_choose" with {group}

  bool operator==(const ComboPickNeed&) const = default;
};

// The first combo definition and the first menu item of the id; none when either is missing.
struct FoundCombo {
  const menu::ComboDef& definition;
  const menu::MenuItemView& item;
};
std::optional<FoundCombo> find_combo(const ComboMenu& menu, std::string_view combo_id);

// Base price: the cheapest active size of the combo's own item (its rule inputs), else its base
// price.
ComboModel build_combo_model(const menu::ComboDef& definition, const menu::MenuItemView& combo_item,
                             const menu::SharedMenu& menu);

// The active, non-combo menu items a choice offers, in menu order: those of its item id, else
// (no item id) those of its category; nothing without either.
std::vector<const menu::MenuItemView*> choice_candidates(const rules::ComboChoice& choice,
                                                         std::span<const menu::MenuItemView> items);

// choice_candidates of every choice of one combo: the choices that name an item read from one pass
// over `items` made here (a scan per choice compares every item's id with the named one), the
// others scanned when asked. Holds pointers into `items`, which must outlive it.
class ComboCandidates {
 public:
  ComboCandidates(const menu::ComboDef& definition, std::span<const menu::MenuItemView> items);
  std::vector<const menu::MenuItemView*> of(const rules::ComboChoice& choice) const;

 private:
  std::span<const menu::MenuItemView> items_;
  std::unordered_map<std::string_view, std::vector<const menu::MenuItemView*>> by_id_;
};

// The first of: inactive; the context's `pos` off; outside every applying window; a slot with
// min above 0 none of whose choices has a candidate. None: the combo can be sold.
std::optional<ComboUnavailable> combo_unavailable_reason(const ComboModel& model,
                                                         std::span<const menu::MenuItemView> items,
                                                         const SellContext& context);

// Whether a combo menu item may be listed now: its definition and item found and no reason.
bool combo_sellable(const ComboMenu& menu, const menu::MenuItemView& combo_item, const SellContext& context);

// The price of `item` at the size a choice includes (its included size, else the item's cheapest
// active size); none when the item has no such priced size.
struct IncludedSize {
  std::string size_label;
  std::int64_t price_minor = 0;
};
std::optional<IncludedSize> included_size_price(const rules::ItemView& item, const rules::ComboChoice& choice);

// Whether `item` is a choice of the slot: it has a matching choice whose included size is priced.
bool slot_accepts_item(const menu::SharedMenu& menu, const menu::ComboSlotDef& slot, const menu::MenuItemView& item);

// The model and the picks as the combo rules take them, in pick order, each pick's item with the
// options of its catalog-document groups (recipe::menu_item_rule_inputs); a pick whose item is
// missing or a combo stops with `not_a_choice` (slot id, item id).
struct PricedPicks {
  ComboModel model;
  std::vector<rules::ComboPick> picks;
};
std::expected<PricedPicks, rules::ComboViolation> price_combo_picks(const menu::ComboDef& definition,
                                                                     const menu::MenuItemView& combo_item,
                                                                     const menu::SharedMenu& menu,
                                                                     std::span<const ComboPickInput> picks);

// The starting picks: for each slot with min above 0 (but `skip_slot`), its default item when it
// is a candidate, else its only candidate (or the first, when `take_first`); quantity = min.
std::vector<ComboPickInput> default_combo_picks(const menu::ComboDef& definition, const menu::SharedMenu& menu,
                                                std::optional<std::string_view> skip_slot, bool take_first);

// The first group whose selected count is below its minimum, unless its minimum is 1, nothing
// is selected and it has a default option. The one "still needs a choice" rule.
const recipe::ModifierGroupView* first_group_need(std::span<const recipe::ModifierGroupView> groups,
                                                  std::span<const rules::AddonSelection> addons,
                                                  std::span<const std::string> optional_field_ids);

// At most one need per pick, in pick order; picks of missing or combo items are passed over.
std::vector<ComboPickNeed> resolve_combo_picks(std::span<const ComboPickInput> picks, const menu::SharedMenu& menu,
                                               std::string_view locale);

}  // namespace velto::combos
