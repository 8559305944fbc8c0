// The menu group of the cloud API: a menu category (`Category`), the elements of GET /categories.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/models/menu_images.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// Category: one menu category of the organisation. Eleven fields; `name_translations` must be
// given (null allowed, held as received); `image_url`, `image` and `deleted_at` are none when
// absent or null. `display_order` is 32-bit, whole numbers only.
struct Category {
  Uuid id;
  Uuid org_id;
  std::string name;
  json::Value name_translations;
  std::int32_t display_order = 0;
  bool is_active = false;
  std::optional<std::string> image_url;
  std::optional<AssetGroupRef> image;
  DateTime created_at;
  DateTime updated_at;
  std::optional<DateTime> deleted_at;

  static constexpr std::string_view json_name = "Category";
  static constexpr auto json_fields() {
    using R = Category;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(org_id), VELTO_FIELD(name), VELTO_FIELD(name_translations),
                           VELTO_FIELD(display_order), VELTO_FIELD(is_active), VELTO_FIELD(image_url),
                           VELTO_FIELD(image), VELTO_FIELD(created_at), VELTO_FIELD(updated_at),
                           VELTO_FIELD(deleted_at));
  }
  bool operator==(const Category&) const = default;
};
static_assert(json::field_count<Category>() == 11);

}  // namespace velto::api
