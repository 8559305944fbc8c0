// A deal applied to a cart (`StoredApp`) with the cart lines it covers (`StoredAppLine`).
//
// The cart keeps the list as JSON text in "cart:deals" (a table's cart: followed by "@table:" and
// the table id), and a held order's cart snapshot under its member `deals`:
//
//   std::string text = json::to_json(apps);   // "[...]": keys in the order below, "[]" when empty
//   auto back = json::from_json<std::vector<StoredApp>>(text);   // or json::from_value
//
// Every field is required and always written. Reading: an object by its keys (unknown keys
// skipped, a key given twice fails) or an array of exactly its values in table order; integers
// are signed 64-bit JSON integers (no fraction, no exponent); one failing element fails the list.
// Key numbering: `json::field_index<StoredApp>(key)`. Amounts are signed 64-bit minor units.
//
// When the sale is charged, each application becomes the request's `api::DealApplicationInput`
// (`deal_id` -> `deal_rule_id`, a covered line's key -> its position in the cart); the order the
// service returns carries them as `api::OrderDeal`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"

namespace velto::cart {

// One cart line an application covers.
struct StoredAppLine {
  std::string key;  // the covered line's key in the cart
  std::int64_t units = 0;
  std::int64_t discount = 0;  // the part of the application's discount on this line

  bool operator==(const StoredAppLine&) const = default;
  static constexpr std::string_view json_name = "StoredAppLine";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredAppLine;
    return std::make_tuple(VELTO_FIELD(key), VELTO_FIELD(units), VELTO_FIELD(discount));
  }
};

struct StoredApp {
  std::string id;       // the application's own id (a random UUID made when it was applied)
  std::string deal_id;  // the deal definition's id in the catalog
  std::string name;
  std::int64_t times = 0;
  std::int64_t discount = 0;  // the whole discount of this application
  std::vector<StoredAppLine> lines;

  bool operator==(const StoredApp&) const = default;
  static constexpr std::string_view json_name = "StoredApp";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredApp;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(deal_id), VELTO_FIELD(name), VELTO_FIELD(times),
                           VELTO_FIELD(discount), VELTO_FIELD(lines));
  }
};

}  // namespace velto::cart
