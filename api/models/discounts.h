// The discounts group of the cloud API: a discount preset of the organisation (`Discount`), the
// elements of GET /discounts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// Discount: ten fields in key order. `name_translations` must be given (null allowed, held as
// received); `value` is a signed 64-bit whole number (10.5 fails); `value_rate` any number, none
// when absent or null. What the figures measure per `dtype` is the catalog's business.
struct Discount {
  DateTime created_at;
  std::string dtype;
  Uuid id;
  bool is_active = false;
  std::string name;
  json::Value name_translations;
  Uuid org_id;
  DateTime updated_at;
  std::int64_t value = 0;
  std::optional<double> value_rate;

  static constexpr std::string_view json_name = "Discount";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Discount;
    return std::make_tuple(VELTO_FIELD(created_at), VELTO_FIELD(dtype), VELTO_FIELD(id), VELTO_FIELD(is_active),
                           VELTO_FIELD(name), VELTO_FIELD(name_translations), VELTO_FIELD(org_id),
                           VELTO_FIELD(updated_at), VELTO_FIELD(value), VELTO_FIELD(value_rate));
  }
  bool operator==(const Discount&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::Discount);
