// Which kitchen station each menu category and menu item goes to (`StationRoutes`), as the
// cloud service describes a branch's routing; the kitchen chits read it to send each line to its
// station. Every key is required; UUIDs in the standard text forms; each record may also come as
// an array of its values in order. Unknown keys are skipped, a key twice fails; one bad route
// fails the whole record.
#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::api {

struct CategoryRoute {
  Uuid category_id;
  Uuid station_id;

  static constexpr std::string_view json_name = "CategoryRoute";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CategoryRoute;
    return std::make_tuple(VELTO_FIELD(category_id), VELTO_FIELD(station_id));
  }
  bool operator==(const CategoryRoute&) const = default;
};

struct ItemRoute {
  Uuid menu_item_id;
  Uuid station_id;

  static constexpr std::string_view json_name = "ItemRoute";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ItemRoute;
    return std::make_tuple(VELTO_FIELD(menu_item_id), VELTO_FIELD(station_id));
  }
  bool operator==(const ItemRoute&) const = default;
};

struct StationRoutes {
  std::vector<CategoryRoute> categories;
  std::vector<ItemRoute> items;

  static constexpr std::string_view json_name = "StationRoutes";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StationRoutes;
    return std::make_tuple(VELTO_FIELD(categories), VELTO_FIELD(items));
  }
  bool operator==(const StationRoutes&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::CategoryRoute);
VELTO_JSON_EXTERN_CODEC(velto::api::ItemRoute);
VELTO_JSON_EXTERN_CODEC(velto::api::StationRoutes);
