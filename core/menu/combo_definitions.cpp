/*
 * Turns the cached menu item text into combo definitions and meal references in two stages.
 * load_combo_rows reads and parses the entry into rows, then combo_definitions_from_rows and
 * meal_refs_from_rows each pick their own kind of row from such a list. The combo and meal parts
 * stay raw JSON until the second stage, so a bad one costs only that combo or reference, not the
 * row. Each load function reads the store anew.
 */
#include "core/menu/combo_definitions.h"

#include <algorithm>

#include "base/json/error.h"
#include "core/menu/catalog_keys.h"
#include "core/store/store.h"
#include "rules/catalog.h"
#include "rules/text.h"

namespace velto::menu {

namespace {

std::optional<std::string> none_when_empty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// Moves texts and choices out of the slot, so the caller must not read them from it afterwards.
ComboSlotDef slot_def(WireSlot& slot, std::string_view locale) {
  ComboSlotDef out;
  out.id = std::move(slot.id);
  out.name = rules::pick_translation(slot.name_translations, slot.name, locale);
  out.default_item_id = none_when_empty(std::move(slot.default_item_id));
  out.default_size_label = none_when_empty(std::move(slot.default_size_label));
  out.choices.reserve(slot.choices.size());
  for (WireChoice& c : slot.choices) {
    // This must run before the push_back below, which moves menu_item_id away with the rest of the
    // choice; the id is copied here for the same reason.
    if (c.menu_item_id) {
      std::string shown = rules::pick_translation(c.name_translations, c.name, locale);
      if (!rules::trim_white_space(shown).empty()) out.choice_names.emplace_back(*c.menu_item_id, std::move(shown));
    }
    out.choices.push_back(std::move(static_cast<rules::ComboChoice&>(c)));
  }
  out.sort = slot.sort;
  // A stored min of -3 becomes 0 and a max of 0 becomes 1. Each is raised on its own, so min 2
  // with max 1 stays that way.
  out.min = std::max<std::int64_t>(slot.min, 0);
  out.max = std::max<std::int64_t>(slot.max, 1);
  return out;
}

}  // namespace

std::vector<WireComboRow> read_combo_rows(std::span<const json::Value> elements) {
  std::vector<WireComboRow> rows;
  rows.reserve(elements.size());
  for (const json::Value& e : elements) {
    if (auto row = json::from_value<WireComboRow>(e)) rows.push_back(std::move(*row));
  }
  return rows;
}

std::vector<ComboDef> combo_definitions_from_rows(std::span<const WireComboRow> rows, std::string_view locale) {
  std::vector<ComboDef> out;
  for (const WireComboRow& row : rows) {
    if (row.is_deleted() || !row.is_combo() || !row.combo) continue;
    auto combo = json::from_value<WireCombo>(*row.combo);
    if (!combo) continue;
    ComboDef def{.id = row.id,
                 .name = rules::pick_translation(row.name_translations, row.name, locale),
                 .windows = std::move(combo->windows),
                 .slots = {},
                 .category_id = row.category_id,
                 .sell = combo->sell,
                 .is_active = row.is_active};
    def.slots.reserve(combo->slots.size());
    for (WireSlot& slot : combo->slots) def.slots.push_back(slot_def(slot, locale));
    std::stable_sort(def.slots.begin(), def.slots.end(),
                     [](const ComboSlotDef& a, const ComboSlotDef& b) { return a.sort < b.sort; });
    out.push_back(std::move(def));
  }
  return out;
}

MealRefs meal_refs_from_rows(std::span<const WireComboRow> rows) {
  MealRefs out;
  for (const WireComboRow& row : rows) {
    if (row.is_deleted() || row.is_combo() || !row.meal) continue;
    auto meal = json::from_value<MealRef>(*row.meal);
    // An empty text reads as a valid id, so it has to be refused here.
    if (!meal || meal->combo_id.empty() || meal->slot_id.empty()) continue;
    // A plain emplace would keep the first row of a repeated id. A later row that was skipped
    // above leaves the earlier reference in place.
    out.insert_or_assign(row.id, std::move(*meal));
  }
  return out;
}

Result<std::vector<WireComboRow>> load_combo_rows(store::Store& store) {
  auto text = store.kv_get(key::menu_items);
  if (!text) return fail(std::move(text.error()));
  // The outer layer of text tells whether the read worked, the inner one whether there is an
  // entry.
  if (!*text) return std::vector<WireComboRow>{};
  auto elements = json::parse_json_value_list(**text);
  if (!elements) return fail(json::to_velto_error(elements.error()));
  return read_combo_rows(*elements);
}

Result<std::vector<ComboDef>> load_combo_definitions(store::Store& store, std::string_view locale) {
  auto rows = load_combo_rows(store);
  if (!rows) return fail(std::move(rows.error()));
  return combo_definitions_from_rows(*rows, locale);
}

Result<MealRefs> load_meal_refs(store::Store& store) {
  auto rows = load_combo_rows(store);
  if (!rows) return fail(std::move(rows.error()));
  return meal_refs_from_rows(*rows);
}

}  // namespace velto::menu

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::menu {
static_assert(json::field_count<WireComboRow>() == 9);
static_assert(json::field_count<WireSlot>() == 9);
}  // namespace velto::menu
