#include "core/menu/category_view.h"

#include <algorithm>

#include "rules/catalog.h"

namespace velto::menu {

Result<std::vector<LocalCategory>> read_categories(std::string_view text) {
  auto categories = json::from_json<std::vector<LocalCategory>>(text);
  if (!categories) return std::unexpected(json::to_velto_error(categories.error()));
  return std::move(*categories);
}

std::vector<CategoryView> category_views(std::span<const LocalCategory> categories, std::string_view locale) {
  std::vector<CategoryView> out;
  out.reserve(categories.size());
  for (const LocalCategory& c : categories) {
    if (c.deleted_at) continue;  // null reads as none; any other value marks it deleted
    out.push_back({.id = c.id.to_string(),
                   .name = rules::pick_translation(c.name_translations, c.name, locale),
                   .image_url = c.image_url,
                   .is_active = c.is_active,
                   .display_order = c.display_order.value_or(0)});
  }
  std::ranges::stable_sort(out, [](const CategoryView& a, const CategoryView& b) {
    return std::tie(a.display_order, a.name, a.id) < std::tie(b.display_order, b.name, b.id);
  });
  return out;
}

}  // namespace velto::menu

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::menu {
static_assert(json::field_count<LocalCategory>() == 7);
}  // namespace velto::menu
