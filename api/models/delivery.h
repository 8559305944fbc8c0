// The delivery group of the cloud API: the delivery order (`DeliveryOrder`), the reply of its
// finalise operation (`FinalizeResponse`), and the branch's delivery settings
// (`BranchDeliverySettings`) with the JSON value the terminal keeps of them.
//
// Every record reads from an object by key (unknown keys skipped, a repeated key fails before its
// value, the first missing required key in declared order is named) or from an array of its
// values in declared order. An array that ends early leaves the three-state fields after its end
// absent and fails at the first other position there ("invalid length N, expected struct X with M
// elements"); a longer one fails. Values are checked for kind and range only: 32-bit money and
// minutes, UUIDs and RFC 3339 time stamps that must parse (kept with their offset), floats that
// take integers, texts that take any word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/discount_value.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// ---- delivery order ----
//
// DeliveryOrder: one delivery order, the reply of the delivery operations and the data of a
// synced "delivery" row. 53 fields in key order (also the array form's). 15 are required, `cart`
// holding any JSON value (null included, but the key must be there); nine are none when absent
// or null (`contact_override`, `discount_amount`, `discount_rate`, `discount_value`,
// `service_charge_amount`, `service_charge_rate_applied`, `tax_amount`, `tax_inclusive`,
// `tax_rate_applied`); the other 29 keep absent, null and a value apart. Every shorter array fails
// (`updated_at` is last and required): [] names 2, three values name 6.
//
// Written (as the synced row's data): keys in byte order, required fields always,
// `contact_override` always (null when none), the other plain optional fields only when set,
// three-state fields left out when absent and null when null, time stamps at their offset with
// "Z" for zero. It reads back equal.
struct DeliveryOrder {
  json::Maybe<Uuid> address_id;
  json::Maybe<std::string> address_line;
  Uuid branch_id;
  json::Maybe<std::string> cancel_reason;
  json::Maybe<bool> cancel_restocked;
  json::Maybe<DateTime> cancelled_at;
  json::Value cart;
  std::string channel;
  json::Maybe<DateTime> confirmed_at;
  std::optional<bool> contact_override;
  DateTime created_at;
  json::Maybe<Uuid> customer_id;
  json::Maybe<double> customer_lat;
  json::Maybe<double> customer_lng;
  std::string customer_name;
  std::string customer_phone;
  json::Maybe<DateTime> delivered_at;
  std::int32_t delivery_fee = 0;
  json::Maybe<std::string> delivery_notes;
  json::Maybe<std::string> delivery_ref;
  json::Maybe<Uuid> delivery_zone_id;
  std::optional<std::int32_t> discount_amount;
  json::Maybe<Uuid> discount_id;
  std::optional<double> discount_rate;
  json::Maybe<std::string> discount_type;
  std::optional<DiscountValue> discount_value;  // see discount_value.h
  json::Maybe<std::string> distance_source;
  std::int32_t extra_prep_minutes = 0;
  json::Maybe<std::string> floor;
  Uuid id;
  json::Maybe<std::string> landmark;
  json::Maybe<Uuid> order_id;
  Uuid org_id;
  bool otp_verified = false;
  json::Maybe<DateTime> out_for_delivery_at;
  json::Maybe<std::string> payment_method;
  json::Maybe<std::string> payment_method_hint;
  json::Maybe<std::string> place_name;
  json::Maybe<DateTime> preparing_at;
  json::Maybe<DateTime> ready_at;
  json::Maybe<DateTime> receipt_printed_at;
  json::Maybe<DateTime> rejected_at;
  json::Maybe<std::int32_t> road_distance_meters;
  std::optional<std::int32_t> service_charge_amount;
  std::optional<double> service_charge_rate_applied;
  std::string status;
  std::int32_t subtotal = 0;
  std::optional<std::int32_t> tax_amount;
  std::optional<bool> tax_inclusive;
  std::optional<double> tax_rate_applied;
  std::int32_t total = 0;
  json::Maybe<std::string> unit_number;
  DateTime updated_at;

  static constexpr std::string_view json_name = "DeliveryOrder";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Emit;
    using R = DeliveryOrder;
    return std::make_tuple(
        VELTO_FIELD(address_id), VELTO_FIELD(address_line), VELTO_FIELD(branch_id), VELTO_FIELD(cancel_reason),
        VELTO_FIELD(cancel_restocked), VELTO_FIELD(cancelled_at), VELTO_FIELD(cart), VELTO_FIELD(channel),
        VELTO_FIELD(confirmed_at), VELTO_FIELD(contact_override).emit(Emit::null_when_none), VELTO_FIELD(created_at),
        VELTO_FIELD(customer_id), VELTO_FIELD(customer_lat), VELTO_FIELD(customer_lng), VELTO_FIELD(customer_name),
        VELTO_FIELD(customer_phone), VELTO_FIELD(delivered_at), VELTO_FIELD(delivery_fee), VELTO_FIELD(delivery_notes),
        VELTO_FIELD(delivery_ref), VELTO_FIELD(delivery_zone_id), VELTO_FIELD(discount_amount), VELTO_FIELD(discount_id),
        VELTO_FIELD(discount_rate), VELTO_FIELD(discount_type), VELTO_FIELD(discount_value),
        VELTO_FIELD(distance_source), VELTO_FIELD(extra_prep_minutes), VELTO_FIELD(floor), VELTO_FIELD(id),
        VELTO_FIELD(landmark), VELTO_FIELD(order_id), VELTO_FIELD(org_id), VELTO_FIELD(otp_verified),
        VELTO_FIELD(out_for_delivery_at), VELTO_FIELD(payment_method), VELTO_FIELD(payment_method_hint),
        VELTO_FIELD(place_name), VELTO_FIELD(preparing_at), VELTO_FIELD(ready_at), VELTO_FIELD(receipt_printed_at),
        VELTO_FIELD(rejected_at), VELTO_FIELD(road_distance_meters), VELTO_FIELD(service_charge_amount),
        VELTO_FIELD(service_charge_rate_applied), VELTO_FIELD(status), VELTO_FIELD(subtotal), VELTO_FIELD(tax_amount),
        VELTO_FIELD(tax_inclusive), VELTO_FIELD(tax_rate_applied), VELTO_FIELD(total), VELTO_FIELD(unit_number),
        VELTO_FIELD(updated_at));
  }
  bool operator==(const DeliveryOrder&) const = default;
};

// A whole reply body: the record, then only whitespace; errors carry the line and column.
json::JsonResult<DeliveryOrder> delivery_order_from_json(std::string_view text);
// A parsed value (a synced row's data); errors carry no position.
json::JsonResult<DeliveryOrder> delivery_order_from_value(const json::Value& value);
// The order as the synced row's data (see above).
json::Value write_delivery_order_json(const DeliveryOrder& order);

// ---- finalise reply ----
//
// FinalizeResponse: the reply of POST /delivery-orders/{id}/finalize. `delivery_order`,
// `order_id` and `warnings` (a list of texts, possibly empty) are required; `order_ref` is none
// when absent or null, and an array form that stops after two values leaves it none and fails
// naming 3 for `warnings`.
struct FinalizeResponse {
  DeliveryOrder delivery_order;
  Uuid order_id;
  std::optional<std::string> order_ref;
  std::vector<std::string> warnings;

  static constexpr std::string_view json_name = "FinalizeResponse";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Presence;
    using R = FinalizeResponse;
    return std::make_tuple(VELTO_FIELD(delivery_order), VELTO_FIELD(order_id),
                           VELTO_FIELD(order_ref, Presence::defaulted), VELTO_FIELD(warnings));
  }
  bool operator==(const FinalizeResponse&) const = default;
};

// A whole reply body: the record, then only whitespace; errors carry the line and column.
json::JsonResult<FinalizeResponse> finalize_response_from_json(std::string_view text);

// ---- branch delivery settings ----
//
// BranchDeliverySettings: a branch's delivery settings, the reply of GET /delivery/settings and
// of POST /delivery/accepting. 29 fields in key order (also the array form's and the written
// order): per way of serving (`in_mall`, `outside`, `pickup`, `umbrella`) an on/off flag, an
// override word, opening and closing times as plain texts and a discount, fees for three of them
// (there is no `outside_fee`), and the branch-wide rules. The 15 plain fields are required; the 14
// json::Maybe ones keep absent, null and a value apart. [] names 1 (`auto_reject_minutes` is
// three-state), 25 values name 25.
struct BranchDeliverySettings {
  json::Maybe<std::int32_t> auto_reject_minutes;
  Uuid branch_id;
  json::Maybe<std::string> in_mall_close_time;
  json::Maybe<Uuid> in_mall_discount_id;
  bool in_mall_enabled = false;
  std::int32_t in_mall_fee = 0;
  json::Maybe<std::string> in_mall_open_time;
  std::string in_mall_override;
  bool in_mall_require_location = false;
  json::Maybe<std::int32_t> max_road_distance_meters;
  bool otp_required = false;
  json::Maybe<std::string> outside_close_time;
  json::Maybe<Uuid> outside_discount_id;
  bool outside_enabled = false;
  json::Maybe<std::string> outside_open_time;
  std::string outside_override;
  json::Maybe<std::string> pickup_close_time;
  json::Maybe<Uuid> pickup_discount_id;
  bool pickup_enabled = false;
  std::int32_t pickup_fee = 0;
  json::Maybe<std::string> pickup_open_time;
  std::string pickup_override;
  std::int32_t prep_time_minutes = 0;
  json::Maybe<std::string> umbrella_close_time;
  json::Maybe<Uuid> umbrella_discount_id;
  bool umbrella_enabled = false;
  std::int32_t umbrella_fee = 0;
  json::Maybe<std::string> umbrella_open_time;
  std::string umbrella_override;

  static constexpr std::string_view json_name = "BranchDeliverySettings";
  template <class = void>
  static constexpr auto json_fields() {
    using R = BranchDeliverySettings;
    return std::make_tuple(
        VELTO_FIELD(auto_reject_minutes), VELTO_FIELD(branch_id), VELTO_FIELD(in_mall_close_time),
        VELTO_FIELD(in_mall_discount_id), VELTO_FIELD(in_mall_enabled), VELTO_FIELD(in_mall_fee),
        VELTO_FIELD(in_mall_open_time), VELTO_FIELD(in_mall_override), VELTO_FIELD(in_mall_require_location),
        VELTO_FIELD(max_road_distance_meters), VELTO_FIELD(otp_required), VELTO_FIELD(outside_close_time),
        VELTO_FIELD(outside_discount_id), VELTO_FIELD(outside_enabled), VELTO_FIELD(outside_open_time),
        VELTO_FIELD(outside_override), VELTO_FIELD(pickup_close_time), VELTO_FIELD(pickup_discount_id),
        VELTO_FIELD(pickup_enabled), VELTO_FIELD(pickup_fee), VELTO_FIELD(pickup_open_time),
        VELTO_FIELD(pickup_override), VELTO_FIELD(prep_time_minutes), VELTO_FIELD(umbrella_close_time),
        VELTO_FIELD(umbrella_discount_id), VELTO_FIELD(umbrella_enabled), VELTO_FIELD(umbrella_fee),
        VELTO_FIELD(umbrella_open_time), VELTO_FIELD(umbrella_override));
  }
  bool operator==(const BranchDeliverySettings&) const = default;
};

// A whole reply body: the record, then only whitespace; errors carry the line and column.
json::JsonResult<BranchDeliverySettings> branch_delivery_settings_from_json(std::string_view text);

// The settings as the JSON object the terminal keeps ("cache:delivery_settings", the `delivery`
// member of the synced branch settings): keys in byte order, the 15 required ones always, a
// three-state one left out when absent and null when null, UUIDs in lower case. It reads back
// equal.
json::Value write_branch_delivery_settings_json(const BranchDeliverySettings& settings);

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::DeliveryOrder);
VELTO_JSON_EXTERN_CODEC(velto::api::FinalizeResponse);
VELTO_JSON_EXTERN_CODEC(velto::api::BranchDeliverySettings);
