/*
 * Turns cached menu items into the views shown in one locale. load_catalog_items streams the
 * stored text and passes each element to menu_item_of, which reads it, drops it if unreadable or
 * deleted, and has menu_item_view build the rest; menu_items_from does the same for elements
 * already parsed. A view keeps only the texts picked for its locale, so another language needs the
 * views built again from the items.
 */
#include "core/menu/menu_item_view.h"

#include "base/json/error.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/json_quantity.h"
#include "core/store/store.h"
#include "rules/catalog.h"

namespace velto::menu {

namespace {

// Folds an empty text into none, so that a reader of the view has one case of "not given" to test
// instead of two.
std::optional<std::string> none_if_empty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Preparation steps carry two wordings; the locale picks one, the other stands in when it is empty.
std::string bilingual(const std::string& plain, const std::string& arabic, bool arabic_locale) {
  // With plain "Steep" and an empty Arabic text, an Arabic locale still gets "Steep". The result
  // is empty only when both wordings are.
  const std::string& first = arabic_locale ? arabic : plain;
  return first.empty() ? (arabic_locale ? plain : arabic) : first;
}

RecipeStepView step_view(const FullStep& step, bool arabic_locale) {
  // An absent note counts as empty, so a step with only `note_ar` shows that note in every locale.
  // Emptiness is tested after the pick, because only then is it known that neither wording exists.
  std::string note = bilingual(step.note.value_or(""), step.note_ar.value_or(""), arabic_locale);
  return RecipeStepView{.name = bilingual(step.name, step.name_ar, arabic_locale),
                        .note = note.empty() ? std::nullopt : std::optional(std::move(note)),
                        .image_path = std::nullopt,
                        .image_url = none_if_empty(step.animation_url)};
}

}  // namespace

// Takes the item by value and moves texts out of it, so a caller that still needs the item must
// pass a copy.
MenuItemView menu_item_view(FullItem item, std::string_view locale) {
  // A test of the first two bytes, case included: "ar" and "ar_EG" pass, "AR" does not. It steers
  // the preparation steps only; the other texts go through rules::pick_translation with the whole
  // locale.
  const bool arabic_locale = locale.starts_with("ar");
  MenuItemView view{
      .id = item.id.to_string(),
      .name = rules::pick_translation(item.name_translations, item.name, locale),
      .description = item.description ? std::optional(rules::pick_translation(item.description_translations,
                                                                              *item.description, locale))
                                      : std::nullopt,
      .category_id = item.category_id ? std::optional(item.category_id->to_string()) : std::nullopt,
      .base_price_minor = item.base_price,
      .image_url = std::move(item.image_url),
      .image_path = std::nullopt,
      .is_active = item.is_active,
      .default_milk_addon_id = std::move(item.default_milk_addon_id),
      .allowed_addon_ids = std::move(item.allowed_addon_ids),
      .sizes = {},
      .addon_slots = {},
      .optional_fields = {},
      .recipe_lines = {},
      .recipe_steps = {},
      .kind = item.kind == "combo" ? "combo" : "item",
  };
  // The initializer above moved from other members only, so the nested lists are still whole here.
  view.sizes.reserve(item.sizes.size());
  for (FullSize& s : item.sizes) {
    view.sizes.push_back({s.id.to_string(), std::move(s.label), s.price_override, s.is_active});
  }
  view.addon_slots.reserve(item.addon_slots.size());
  for (FullSlot& s : item.addon_slots) {
    view.addon_slots.push_back(
        {.id = s.id.to_string(),
         .label = s.label ? std::optional(rules::pick_translation(s.label_translations, *s.label, locale)) : std::nullopt,
         .addon_type = std::move(s.addon_type),
         .is_required = s.is_required,
         .min_selections = s.min_selections,
         .max_selections = s.max_selections});
  }
  view.optional_fields.reserve(item.optional_fields.size());
  // The list is const because its texts are picked or copied, not moved. An unreadable quantity
  // stays none here, so it can be told from a real 0.
  for (const FullOptional& o : item.optional_fields) {
    view.optional_fields.push_back({.id = o.id.to_string(),
                                    .name = rules::pick_translation(o.name_translations, o.name, locale),
                                    .price_minor = o.price,
                                    .is_active = o.is_active,
                                    .ingredient_name = none_if_empty(o.ingredient_name),
                                    .ingredient_unit = none_if_empty(o.ingredient_unit),
                                    .quantity_used = json_quantity(o.quantity_used),
                                    .org_ingredient_id = none_if_empty(o.org_ingredient_id)});
  }
  view.recipe_lines.reserve(item.recipes.size());
  for (FullRecipe& r : item.recipes) {
    // A quantity such as "lots" becomes 0.0, so the line stays in the recipe but adds nothing to a
    // sum.
    view.recipe_lines.push_back({.ingredient_name = std::move(r.ingredient_name),
                                 .quantity_used = json_quantity(r.quantity_used).value_or(0.0),
                                 .ingredient_unit = std::move(r.ingredient_unit),
                                 .org_ingredient_id = none_if_empty(r.org_ingredient_id),
                                 .category = std::move(r.category),
                                 .size_label = none_if_empty(r.size_label)});
  }
  view.recipe_steps.reserve(item.recipe_steps.size());
  for (const FullStep& s : item.recipe_steps) view.recipe_steps.push_back(step_view(s, arabic_locale));
  return view;
}

std::optional<MenuItemView> menu_item_of(const json::Value& element, std::string_view locale) {
  auto item = read_full_item(element);
  // The read is tested first, since `deleted_at` exists only on an item that was read. Whatever
  // value `deleted_at` holds, its presence alone drops the item.
  if (!item || item->deleted_at) return std::nullopt;  // an unreadable item is left out without a word
  return menu_item_view(std::move(*item), locale);
}

std::vector<MenuItemView> menu_items_from(std::span<const json::Value> elements, std::string_view locale) {
  std::vector<MenuItemView> out;
  // Room for the most there can be; skipped elements leave the result shorter than the input.
  out.reserve(elements.size());
  for (const json::Value& element : elements) {
    if (auto view = menu_item_of(element, locale)) out.push_back(std::move(*view));
  }
  return out;
}

Result<std::vector<MenuItemView>> load_catalog_items(store::Store& store, std::string_view locale) {
  auto text = store.kv_get(key::menu_items);
  if (!text) return std::unexpected(std::move(text.error()));
  std::vector<MenuItemView> out;
  // Only a missing entry is an empty menu. An entry that holds an empty text goes on to the parser
  // and comes back as an error.
  if (!*text) return out;
  // Element by element: only the views are kept, never the whole parsed list.
  auto read = json::for_each_json_value(**text, [&](json::Value&& element) {
    if (auto view = menu_item_of(element, locale)) out.push_back(std::move(*view));
  });
  // Views may already have been collected when the text turns out to be broken, as in "[1] x"
  // where the fault follows the array. They are dropped with `out`, so a caller gets the full list
  // or an error, never a part.
  if (!read) return std::unexpected(json::to_velto_error(read.error()));
  return out;
}

}  // namespace velto::menu

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::menu {
// Changing the number of fields on the wire must be done here too, or the build stops.
static_assert(json::field_count<MenuItemView>() == 16);
}  // namespace velto::menu
