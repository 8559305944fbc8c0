/*
 * Reads the cached add-on entry in stages: a shared loader yields the JSON elements, and each
 * element then becomes a record or is left out. The ingredient index is built from those records,
 * so an element dropped on the way is absent from the index as well. An error from the shared
 * loader comes through both load functions unchanged.
 */
#include "core/menu/full_addon.h"

#include "core/menu/catalog_keys.h"
#include "core/menu/catalog_list.h"

namespace velto::menu {

std::optional<FullAddon> read_full_addon(const json::Value& value) {
  auto addon = json::from_value<FullAddon>(value);
  // The reader's message is discarded here; callers learn only that the element did not read.
  if (!addon) return std::nullopt;
  return std::move(*addon);
}

json::JsonResult<std::vector<FullAddonIngredient>> read_addon_ingredient_list(const json::Value& value) {
  return json::from_value<std::vector<FullAddonIngredient>>(value);
}

std::vector<FullAddon> addon_items_from(std::span<const json::Value> elements) {
  std::vector<FullAddon> out;
  out.reserve(elements.size());
  for (const json::Value& element : elements) {
    if (auto addon = read_full_addon(element)) out.push_back(std::move(*addon));
  }
  return out;
}

AddonIngredientIndex addon_ingredient_index(std::span<const FullAddon> addons) {
  AddonIngredientIndex index;
  index.reserve(addons.size());
  for (const FullAddon& addon : addons) {
    std::vector<std::optional<std::string>> slugs;
    slugs.reserve(addon.ingredients.size());
    for (const FullAddonIngredient& line : addon.ingredients) {
      const bool has_slug = line.category_slug && !line.category_slug->empty();
      // Pushed even without a slug, so that position n in `slugs` stays ingredient line n.
      slugs.push_back(has_slug ? line.category_slug : std::nullopt);
    }
    index.insert_or_assign(addon.id.to_string(), std::move(slugs));  // the last item of an id wins
  }
  return index;
}

Result<std::vector<FullAddon>> load_addon_items(store::Store& store) {
  auto elements = load_catalog_list(store, key::addons);
  if (!elements) return std::unexpected(std::move(elements.error()));
  return addon_items_from(*elements);
}

Result<AddonIngredientIndex> load_addon_ingredient_index(store::Store& store) {
  auto addons = load_addon_items(store);
  if (!addons) return std::unexpected(std::move(addons.error()));
  return addon_ingredient_index(*addons);
}

}  // namespace velto::menu

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::menu {
// Adding or removing a table field stops the build here until the count is changed to match.
static_assert(json::field_count<FullAddonIngredient>() == 5);
static_assert(json::field_count<FullAddon>() == 7);
}  // namespace velto::menu
