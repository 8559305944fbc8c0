// CreateOrderRequest: the body of the cloud service's create-order call, as a queued or
// LAN-mirrored create_order command carries it under "request".
//
// 36 members in key byte order (also the positions of the array form). Required: branch_id,
// items, payment_method, till_id (checked in that order once every given member has read).
// `deals` and `loyalty_redemptions` are absent or a list (null reads as absent); every other
// member is absent, null or a value, kept apart. An array form needs at least 32 elements (up to
// till_id) and at most 36. Amounts are 32-bit minor units: build them from the core's 64-bit
// money with to_minor32 (record_writer.h), which refuses what does not fit.
//
// Readers work on a parsed value (a repeated key in text keeps its last value). The payload
// decoders move the older key `shift_id` to `till_id` first. Nothing here touches the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/orders/order_item_input.h"
#include "core/orders/payment_split.h"
#include "core/orders/request_parts.h"

namespace velto::orders {

struct CreateOrderRequest {
  json::Maybe<std::int32_t> amount_tendered;
  Uuid branch_id;
  json::Maybe<std::int32_t> change_given;
  json::Maybe<DateTime> created_at;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::string> customer_name;
  std::optional<std::vector<DealApplicationInput>> deals;
  json::Maybe<std::string> device_code;
  json::Maybe<Uuid> device_id;
  json::Maybe<std::int32_t> discount_amount;
  json::Maybe<Uuid> discount_applied_by;
  json::Maybe<Uuid> discount_approval_id;
  json::Maybe<Uuid> discount_id;
  json::Maybe<std::string> discount_kind;
  json::Maybe<std::int32_t> discount_percent_bps;
  json::Maybe<std::string> discount_type;
  json::Maybe<double> discount_value;
  json::Maybe<Uuid> idempotency_key;
  std::vector<OrderItemInput> items;
  json::Maybe<ReplayApproval> live_approval;
  json::Maybe<Uuid> loyalty_customer_id;
  std::optional<std::vector<LoyaltyRedemptionInput>> loyalty_redemptions;
  json::Maybe<std::string> notes;
  json::Maybe<std::int32_t> order_number;
  json::Maybe<std::string> order_ref;
  std::string payment_method;
  PaymentSplits payment_splits;
  json::Maybe<std::string> service_mode;
  json::Maybe<Uuid> started_by;
  json::Maybe<std::int32_t> subtotal;
  json::Maybe<std::int32_t> tax_amount;
  Uuid till_id;
  json::Maybe<std::int32_t> tip_amount;
  json::Maybe<std::string> tip_payment_method;
  json::Maybe<std::int32_t> total_amount;
  json::Maybe<std::string> verification;

  static constexpr std::string_view json_name = "CreateOrderRequest";
  static constexpr auto json_fields() {
    using R = CreateOrderRequest;
    return std::make_tuple(
        VELTO_FIELD(amount_tendered), VELTO_FIELD(branch_id), VELTO_FIELD(change_given), VELTO_FIELD(created_at),
        VELTO_FIELD(customer_id), VELTO_FIELD(customer_name), VELTO_FIELD(deals), VELTO_FIELD(device_code),
        VELTO_FIELD(device_id), VELTO_FIELD(discount_amount), VELTO_FIELD(discount_applied_by),
        VELTO_FIELD(discount_approval_id), VELTO_FIELD(discount_id), VELTO_FIELD(discount_kind),
        VELTO_FIELD(discount_percent_bps), VELTO_FIELD(discount_type), VELTO_FIELD(discount_value),
        VELTO_FIELD(idempotency_key), VELTO_FIELD(items), VELTO_FIELD(live_approval), VELTO_FIELD(loyalty_customer_id),
        VELTO_FIELD(loyalty_redemptions), VELTO_FIELD(notes), VELTO_FIELD(order_number), VELTO_FIELD(order_ref),
        VELTO_FIELD(payment_method), VELTO_FIELD(payment_splits), VELTO_FIELD(service_mode), VELTO_FIELD(started_by),
        VELTO_FIELD(subtotal), VELTO_FIELD(tax_amount), VELTO_FIELD(till_id), VELTO_FIELD(tip_amount),
        VELTO_FIELD(tip_payment_method), VELTO_FIELD(total_amount), VELTO_FIELD(verification));
  }
  bool operator==(const CreateOrderRequest&) const = default;
};

// Reads a request from a parsed value: an object by key, an array by position. Any other value
// is an invalid type naming the record. No legacy-key handling here.
json::JsonResult<CreateOrderRequest> create_order_request_from_value(const json::Value& value);

// The payload decoders' entry points: the `request` member as JSON text (a queued command) or
// as a parsed value (a command mirrored by a peer). Both first move `shift_id` to `till_id` when
// the request is an object: the key is removed, and its value becomes `till_id` only when the
// object has none.
json::JsonResult<CreateOrderRequest> create_order_request_from_text(std::string_view text);
json::JsonResult<CreateOrderRequest> create_order_request_from_peer_value(json::Value value);

// The request as a JSON object: keys in byte order, absent members left out, null ones null.
json::Value create_order_request_to_value(const CreateOrderRequest& request);

// The older key fold on its own, for readers of records that embed a request: in an object,
// `shift_id` is removed and becomes `till_id` when the object has none. Other values unchanged.
void move_legacy_till_key(json::Value& request);

}  // namespace velto::orders
