// The customers group of the cloud API: a customer's delivery addresses (`CustomerAddress`), the
// reply of GET /customers/{id}/addresses as a list. The terminal only reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// CustomerAddress: 17 fields in key order (also the array form's). `channel`, `created_at`,
// `customer_id`, `id`, `last_used_at` and `use_count` (32-bit) are required; the eleven others
// keep absent, null and a value apart. An array that ends early leaves the three-state fields
// absent and fails at the first required position past its end ("invalid length N, expected
// struct CustomerAddress with 17 elements": ten values name 11); `use_count` is last, so every
// shorter array fails. Time stamps keep their offset; `lat` and `lng` take any number.
struct CustomerAddress {
  json::Maybe<std::string> address_line;
  json::Maybe<Uuid> branch_id;
  std::string channel;
  DateTime created_at;
  Uuid customer_id;
  json::Maybe<std::string> delivery_notes;
  json::Maybe<Uuid> delivery_zone_id;
  json::Maybe<std::string> floor;
  Uuid id;
  json::Maybe<std::string> label;
  json::Maybe<std::string> landmark;
  DateTime last_used_at;
  json::Maybe<double> lat;
  json::Maybe<double> lng;
  json::Maybe<std::string> place_name;
  json::Maybe<std::string> unit_number;
  std::int32_t use_count = 0;

  static constexpr std::string_view json_name = "CustomerAddress";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CustomerAddress;
    return std::make_tuple(VELTO_FIELD(address_line), VELTO_FIELD(branch_id), VELTO_FIELD(channel),
                           VELTO_FIELD(created_at), VELTO_FIELD(customer_id), VELTO_FIELD(delivery_notes),
                           VELTO_FIELD(delivery_zone_id), VELTO_FIELD(floor), VELTO_FIELD(id), VELTO_FIELD(label),
                           VELTO_FIELD(landmark), VELTO_FIELD(last_used_at), VELTO_FIELD(lat), VELTO_FIELD(lng),
                           VELTO_FIELD(place_name), VELTO_FIELD(unit_number), VELTO_FIELD(use_count));
  }
  bool operator==(const CustomerAddress&) const = default;
};

// A whole reply body that is one list of addresses (anything but an array fails expecting "a
// sequence"), then only whitespace; all addresses or none.
json::JsonResult<std::vector<CustomerAddress>> customer_addresses_from_json(std::string_view text);

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::CustomerAddress);
