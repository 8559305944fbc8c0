// Menu categories: the cached record (`LocalCategory`, one element of kv "catalog:categories") and
// the view the shared menu holds and the UI lists (`CategoryView`).
//
// read_categories reads the whole entry text strictly: one JSON array and nothing after it but
// blanks; each element an object by key (unknown keys skipped; a key given twice, a missing
// required key, a wrong JSON kind, a UUID that does not parse or a `display_order` that is not a
// 32-bit JSON integer fail) or an array of five to seven values in table order. One bad category
// makes the whole entry unreadable: the error is internal "json: " and the reader's message.
//
// category_views: the categories not deleted (`deleted_at` holding anything but null: false, 0 and
// "" count), named for the locale (rules::pick_translation), `display_order` 0 when none, in a
// stable order by display order, then name, then id, texts by their bytes. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::menu {

struct LocalCategory {
  Uuid id;
  std::string name;
  json::Value name_translations;  // any value; null when absent
  std::optional<std::string> image_url;
  bool is_active = false;
  std::optional<json::Value> deleted_at;  // any value but null marks the category deleted
  std::optional<std::int32_t> display_order;

  bool operator==(const LocalCategory&) const = default;
  static constexpr std::string_view json_name = "LocalCategory";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LocalCategory;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(name_translations, Presence::defaulted),
                           VELTO_FIELD(image_url), VELTO_FIELD(is_active), VELTO_FIELD(deleted_at, Presence::defaulted),
                           VELTO_FIELD(display_order, Presence::defaulted));
  }
};

struct CategoryView {
  std::string id;
  std::string name;
  std::optional<std::string> image_url;
  bool is_active = false;
  std::int32_t display_order = 0;

  bool operator==(const CategoryView&) const = default;
  static constexpr std::string_view json_name = "CategoryView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CategoryView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(image_url), VELTO_FIELD(is_active),
                           VELTO_FIELD(display_order));
  }
};

Result<std::vector<LocalCategory>> read_categories(std::string_view text);
std::vector<CategoryView> category_views(std::span<const LocalCategory> categories, std::string_view locale);

}  // namespace velto::menu
