// The menu group of the cloud API: a menu category (`Category`), the elements of GET /categories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "api/models/menu_images.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// Category: one menu category of the organisation. Eleven fields in key order; `name_translations`
// must be given (null allowed, held as received); `deleted_at`, `image` and `image_url` keep
// absent, null and a value apart, so that the catalog's copy of the list writes back what came
// (absent left out, null as null). `display_order` is 32-bit, whole numbers only.
struct Category {
  DateTime created_at;
  json::Maybe<DateTime> deleted_at;
  std::int32_t display_order = 0;
  Uuid id;
  json::Maybe<AssetGroupRef> image;
  json::Maybe<std::string> image_url;
  bool is_active = false;
  std::string name;
  json::Value name_translations;
  Uuid org_id;
  DateTime updated_at;

  static constexpr std::string_view json_name = "Category";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Category;
    return std::make_tuple(VELTO_FIELD(created_at), VELTO_FIELD(deleted_at), VELTO_FIELD(display_order),
                           VELTO_FIELD(id), VELTO_FIELD(image), VELTO_FIELD(image_url), VELTO_FIELD(is_active),
                           VELTO_FIELD(name), VELTO_FIELD(name_translations), VELTO_FIELD(org_id),
                           VELTO_FIELD(updated_at));
  }
  bool operator==(const Category&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::Category);
