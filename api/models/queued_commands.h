// The payloads of queued order and till commands, as the outbox keeps them and the replay, the
// till parity check, the views over queued commands and the LAN mirror read them back: one record
// per payload, the request it carries, the ids of what it acts on and, for guarded acts, the
// manager's approval. The floor, ticket, booking and kitchen family is in floor_commands.h.
//
// Reading a payload (every payload of both headers): the whole text is one JSON value with only
// whitespace around it ("trailing characters" otherwise). An object is read by key: unknown keys
// are skipped (their values must still be well-formed), a key given twice fails naming the field,
// and once the object has closed the first missing required field, in declaration order, fails
// naming it. An array is read as the fields in declaration order: a missing element of a required
// field is "invalid length N" (N the elements found before it), an element beyond the last field
// is "trailing characters", optional fields at the end may be left off. Any other value fails as
// an invalid type naming the record. Objects and arrays that are read nest at most 127 levels, the
// payload's own counting as the first ("recursion limit exceeded"); a skipped value is only checked
// for well-formedness, iteratively, whatever its depth. Messages end with the line and column at
// which reading stopped. Nothing of a failed read survives; a reader keeps no state and changes
// nothing, so any thread may call it. The replay stores a failure as "payload: " + the message.
//
// Field kinds: a text id is a JSON string taken unchanged; an approval is any JSON value kept whole
// (null or missing give none; the readers never look inside); an optional text or stamp gives none
// for null or missing. Requests are read by their own records (order_requests.h, till_requests.h):
// create-order and refund requests read an older `shift_id` as `till_id` when `till_id` is absent;
// a void request is read as queued. Optional fields are written only when set, except the till
// commands' device_id, which is written as null when there is none.
//
// | record              | fields in order                                   | required          | operation types          |
// |---------------------|---------------------------------------------------|-------------------|--------------------------|
// | CheckoutCommand     | request, device?, started_by?, approval?          | request           | create_order             |
// | VoidOrderCommand    | order_id, request, approval?                      | order_id, request | void_order               |
// | RefundOrderCommand  | request, approval?                                | request           | refund_order             |
// | OpenTillCommand     | branch_id, device_id, device_code, verification, request | branch_id, request | open_till, open_shift |
// | CloseTillCommand    | till_id (or shift_id), device_id?, request        | till_id, request  | close_till, close_shift  |
// | CashMovementCommand | till_id (or shift_id), device_id?, request        | till_id, request  | cash_movement            |
//
// The till commands take `shift_id` as a second key of `till_id`: giving both, or either twice,
// is the duplicate of `till_id`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/models/order_requests.h"
#include "api/models/till_requests.h"
#include "base/json/json.h"

namespace velto::api {

// The stamp of the terminal that took a sale with an order number: all four keys required,
// checked in this order; `verification` null reads as none (older payloads carry it so).
struct OrderDeviceStamp {
  std::string device_id;
  std::string device_code;
  std::int64_t order_number = 0;
  std::optional<std::string> verification;

  static constexpr std::string_view json_name = "OrderDeviceStamp";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderDeviceStamp;
    return std::make_tuple(VELTO_FIELD(device_id), VELTO_FIELD(device_code), VELTO_FIELD(order_number),
                           VELTO_FIELD(verification, json::Presence::required_nullable));
  }
  bool operator==(const OrderDeviceStamp&) const = default;
};

namespace detail {
// A payload's trailing optional field: missing or null give none, written only when set.
template <auto Member>
constexpr auto optional_payload_field(std::string_view key) {
  return json::field<Member>(key, json::Presence::defaulted).emit(json::Emit::when_set);
}
}  // namespace detail

// A queued sale: the create-order request, the selling terminal's stamp, who started the order.
struct CheckoutCommand {
  CreateOrderRequest request;
  std::optional<OrderDeviceStamp> device;
  std::optional<std::string> started_by;
  std::optional<json::Value> approval;

  static constexpr std::string_view json_name = "CheckoutCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CheckoutCommand;
    return std::make_tuple(VELTO_FIELD(request), detail::optional_payload_field<&R::device>("device"),
                           detail::optional_payload_field<&R::started_by>("started_by"),
                           detail::optional_payload_field<&R::approval>("approval"));
  }
  bool operator==(const CheckoutCommand&) const = default;
};

// The void of an order (its local key or server id).
struct VoidOrderCommand {
  std::string order_id;
  VoidOrderRequest request;
  std::optional<json::Value> approval;

  static constexpr std::string_view json_name = "VoidOrderCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = VoidOrderCommand;
    return std::make_tuple(VELTO_FIELD(order_id), VELTO_FIELD(request),
                           detail::optional_payload_field<&R::approval>("approval"));
  }
  bool operator==(const VoidOrderCommand&) const = default;
};

// The refund of (part of) an order.
struct RefundOrderCommand {
  CreateRefundRequest request;
  std::optional<json::Value> approval;

  static constexpr std::string_view json_name = "RefundOrderCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RefundOrderCommand;
    return std::make_tuple(VELTO_FIELD(request), detail::optional_payload_field<&R::approval>("approval"));
  }
  bool operator==(const RefundOrderCommand&) const = default;
};

// The opening of a till: the branch, the opening terminal's stamp and the request. The three
// texts read as empty text when missing (the replay fills in the replaying terminal's own);
// written in this order, each always.
struct OpenTillCommand {
  std::string branch_id;
  std::string device_id;
  std::string device_code;
  std::string verification;  // plain text here: any word reads
  OpenTillRequest request;

  static constexpr std::string_view json_name = "OpenTillCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OpenTillCommand;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(device_id, json::Presence::defaulted),
                           VELTO_FIELD(device_code, json::Presence::defaulted),
                           VELTO_FIELD(verification, json::Presence::defaulted), VELTO_FIELD(request));
  }
  bool operator==(const OpenTillCommand&) const = default;
};

// The close of a till; device_id names the closing terminal (none: the replaying one).
struct CloseTillCommand {
  std::string till_id;
  std::optional<std::string> device_id;
  CloseTillRequest request;

  static constexpr std::string_view json_name = "CloseTillCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CloseTillCommand;
    return std::make_tuple(VELTO_FIELD(till_id).alias("shift_id"),
                           VELTO_FIELD(device_id, json::Presence::defaulted), VELTO_FIELD(request));
  }
  bool operator==(const CloseTillCommand&) const = default;
};

// One cash movement of a till; device_id as for CloseTillCommand.
struct CashMovementCommand {
  std::string till_id;
  std::optional<std::string> device_id;
  CashMovementRequest request;

  static constexpr std::string_view json_name = "CashMovementCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CashMovementCommand;
    return std::make_tuple(VELTO_FIELD(till_id).alias("shift_id"),
                           VELTO_FIELD(device_id, json::Presence::defaulted), VELTO_FIELD(request));
  }
  bool operator==(const CashMovementCommand&) const = default;
};

// ---- readers, by operation type ----

// "create_order".
json::JsonResult<CheckoutCommand> decode_create_order_payload(std::string_view payload);
// The same over a payload already parsed (a command a peer mirrored; the upgrade of older
// stores). Errors carry no position; a key the parsed text repeated fails as it does in text.
json::JsonResult<CheckoutCommand> decode_create_order_payload_value(const json::Value& payload);
// "void_order".
json::JsonResult<VoidOrderCommand> decode_void_order_payload(std::string_view payload);
// "refund_order".
json::JsonResult<RefundOrderCommand> decode_approved_payload(std::string_view payload);
// "open_till" and "open_shift".
json::JsonResult<OpenTillCommand> decode_open_till_payload(std::string_view payload);
// "close_till" and "close_shift".
json::JsonResult<CloseTillCommand> decode_close_till_payload(std::string_view payload);
// "cash_movement".
json::JsonResult<CashMovementCommand> decode_cash_movement_payload(std::string_view payload);

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::OrderDeviceStamp);
VELTO_JSON_EXTERN_CODEC(velto::api::CheckoutCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::VoidOrderCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::RefundOrderCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::OpenTillCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::CloseTillCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::CashMovementCommand);
