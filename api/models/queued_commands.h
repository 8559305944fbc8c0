// The payloads of queued commands as the outbox keeps them and the replay sends them: the
// create-order command (`CheckoutCommand`) wrapping its request, and the device stamp of a sale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/models/order_requests.h"
#include "base/json/json.h"

namespace velto::api {

// ---- checkout command ----
//
// CheckoutCommand: the payload of a queued "create_order" command, and the device stamp a sale
// carries when it has an order number.
//
// CheckoutCommand holds four members in this order (also the array form's positions): `request`
// (the CreateOrderRequest, required; its older key `shift_id` is folded into `till_id` first),
// `approval` (any JSON value; null reads as absent), `device` (an OrderDeviceStamp; null reads as
// absent) and `started_by` (text; null reads as absent). Unknown keys are skipped. The payload
// is parsed first, so a key repeated in its text keeps its last value, as for the request.
//
// OrderDeviceStamp: `device_id`, `device_code` (texts), `order_number` (signed 64-bit) and
// `verification` (text or null), all four keys required and checked in that order.
//
// These records belong to the checkout area; they sit here beside the request they carry until
// that area exists, and move there whole.
struct OrderDeviceStamp {
  std::string device_id;
  std::string device_code;
  std::int64_t order_number = 0;
  std::optional<std::string> verification;

  static constexpr std::string_view json_name = "OrderDeviceStamp";
  static constexpr auto json_fields() {
    using R = OrderDeviceStamp;
    return std::make_tuple(VELTO_FIELD(device_id), VELTO_FIELD(device_code), VELTO_FIELD(order_number),
                           VELTO_FIELD(verification, json::Presence::required_nullable));
  }
  bool operator==(const OrderDeviceStamp&) const = default;
};

struct CheckoutCommand {
  CreateOrderRequest request;
  std::optional<json::Value> approval;
  std::optional<OrderDeviceStamp> device;
  std::optional<std::string> started_by;

  static constexpr std::string_view json_name = "CheckoutCommand";
  static constexpr auto json_fields() {
    using R = CheckoutCommand;
    return std::make_tuple(VELTO_FIELD(request), VELTO_FIELD(approval), VELTO_FIELD(device), VELTO_FIELD(started_by));
  }
  bool operator==(const CheckoutCommand&) const = default;
};

// The command a queued "create_order" item's payload text holds, or the reader's error.
json::JsonResult<CheckoutCommand> decode_create_order_payload(std::string_view payload);

// The same over a payload already parsed; the older "shift_id" of its request is read as "till_id".
json::JsonResult<CheckoutCommand> decode_create_order_payload_value(json::Value payload);

}  // namespace velto::api
