// Field writers shared by the writers of the records of this folder: one field of an order,
// delivery order, receipt snapshot or request put into a JSON object under construction, with
// the null and absent rules those records share, and the checked narrowing of money to the
// 32-bit amounts of the wire.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/models/order_requests.h"
#include "api/models/orders.h"
#include "api/models/receipts.h"
#include "api/models/ticket_requests.h"
#include "base/error.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// ---- record writer ----
//
// Field writers: put one field of an order, delivery order, receipt snapshot or request into a
// JSON object under construction, with the null and absent rules those records share.
//
// A json::Object keeps its keys in byte order whatever the writing order, and writing a key
// again replaces its value. Three-state fields: the record writer skips an absent one; the
// writers here put null for null (and for absent, if asked) and the value otherwise. Values: text
// as given (empty stays ""), UUIDs as 36 lower-case characters, time stamps as RFC 3339 in their
// own offset ("Z" for zero, a 3/6/9-digit fraction only when not zero), non-finite doubles as
// null. List writers always write an array, empty for an empty list.
//
// Money: the core's amounts are 64-bit, these records' are 32-bit. Narrow with to_minor32, which
// refuses what does not fit; the 32-bit field writers take any integer width and refuse, with
// the object left unchanged, a value outside the 32-bit range. Nothing is ever wrapped.
// ---- checked narrowing of money ----

// `minor` as a 32-bit amount, or a validation error naming `field` when it does not fit.
Result<std::int32_t> to_minor32(std::int64_t minor, std::string_view field);
// The same for a three-state amount (absent and null pass through).
Result<json::Maybe<std::int32_t>> to_minor32(const json::Maybe<std::int64_t>& minor, std::string_view field);

// A field write that can fail: only a 32-bit field given an integer outside its range.
using FieldWrite = json::JsonResult<void>;

// ---- the mechanism ----

// A three-state field: null when null or absent, else the value's JSON form.
template <class T>
void write_field(json::Object& object, std::string_view key, const json::Maybe<T>& value) {
  object.set(std::string(key), json::to_value(value));
}

// A 32-bit integer field from any integer width.
template <std::integral I>
FieldWrite write_field_i32(json::Object& object, std::string_view key, const json::Maybe<I>& value) {
  if (!value.has_value()) {
    object.set(std::string(key), json::Value());
    return {};
  }
  const I v = value.value();
  if (!std::in_range<std::int32_t>(v)) [[unlikely]] {
    return std::unexpected(json::Error{json::ErrorKind::invalid_value,
                                       "invalid value: integer `" + std::to_string(v) + "`, expected i32"});
  }
  object.set(std::string(key), json::Value(static_cast<std::int32_t>(v)));
  return {};
}

// Two-state fields under a key the caller gives ("price_flagged", "contact_override",
// "tax_inclusive", "waive_service_charge"; "discount_rate", "service_charge_rate_applied",
// "tax_rate_applied"): the value, or null when none (callers skip absent ones).
void write_field_opt_bool(json::Object& object, std::string_view key, std::optional<bool> value);
void write_field_opt_double(json::Object& object, std::string_view key, std::optional<double> value);

// ---- fixed keys, three-state scalars ----

inline void write_field_discount_id(json::Object& o, const json::Maybe<Uuid>& v) { write_field(o, "discount_id", v); }
inline void write_field_discount_type(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "discount_type", v);
}
inline void write_field_discount_applied_by_name(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "discount_applied_by_name", v);
}
inline void write_field_discount_approved_by_name(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "discount_approved_by_name", v);
}
inline void write_field_loyalty_member_name(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "loyalty_member_name", v);
}
inline void write_field_open_ticket_id(json::Object& o, const json::Maybe<Uuid>& v) {
  write_field(o, "open_ticket_id", v);
}
template <std::integral I>
FieldWrite write_field_price_expected_total(json::Object& o, const json::Maybe<I>& v) {
  return write_field_i32(o, "price_expected_total", v);
}
inline void write_field_service_charge_rate_applied(json::Object& o, const json::Maybe<double>& v) {
  write_field(o, "service_charge_rate_applied", v);
}
inline void write_field_service_charge_taxable_applied(json::Object& o, const json::Maybe<bool>& v) {
  write_field(o, "service_charge_taxable_applied", v);
}
template <std::integral I>
FieldWrite write_field_service_charge_waived_amount(json::Object& o, const json::Maybe<I>& v) {
  return write_field_i32(o, "service_charge_waived_amount", v);
}
inline void write_field_service_charge_waived_at(json::Object& o, const json::Maybe<DateTime>& v) {
  write_field(o, "service_charge_waived_at", v);
}
inline void write_field_service_charge_waived_by(json::Object& o, const json::Maybe<Uuid>& v) {
  write_field(o, "service_charge_waived_by", v);
}
inline void write_field_service_charge_waived_by_name(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "service_charge_waived_by_name", v);
}
inline void write_field_started_by_name(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "started_by_name", v);
}
inline void write_field_tax_inclusive(json::Object& o, const json::Maybe<bool>& v) {
  write_field(o, "tax_inclusive", v);
}
inline void write_field_tax_rate_applied(json::Object& o, const json::Maybe<double>& v) {
  write_field(o, "tax_rate_applied", v);
}
inline void write_field_timezone(json::Object& o, const json::Maybe<std::string>& v) { write_field(o, "timezone", v); }
inline void write_field_void_note(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "void_note", v);
}
inline void write_field_void_reason(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "void_reason", v);
}
inline void write_field_voided_at(json::Object& o, const json::Maybe<DateTime>& v) { write_field(o, "voided_at", v); }
inline void write_field_voided_by(json::Object& o, const json::Maybe<Uuid>& v) { write_field(o, "voided_by", v); }
inline void write_field_waiter_id(json::Object& o, const json::Maybe<Uuid>& v) { write_field(o, "waiter_id", v); }
inline void write_field_waiter_name(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "waiter_name", v);
}

// The request fields shared by the create-order and settle requests.
inline void write_field_settled_at(json::Object& o, const json::Maybe<DateTime>& v) { write_field(o, "settled_at", v); }
inline void write_field_loyalty_customer_id(json::Object& o, const json::Maybe<Uuid>& v) {
  write_field(o, "loyalty_customer_id", v);
}
template <std::integral I>
FieldWrite write_field_tip_amount(json::Object& o, const json::Maybe<I>& v) {
  return write_field_i32(o, "tip_amount", v);
}
inline void write_field_tip_payment_method(json::Object& o, const json::Maybe<std::string>& v) {
  write_field(o, "tip_payment_method", v);
}
template <std::integral I>
FieldWrite write_field_total_amount(json::Object& o, const json::Maybe<I>& v) {
  return write_field_i32(o, "total_amount", v);
}
inline void write_field_payment_splits(json::Object& o, const PaymentSplits& v) {
  o.set("payment_splits", payment_splits_to_value(v));
}
// Null for a null approval, else {"amount_minor"?, "approver_id", "capability", "id",
// "percent_bps"?, "value_minor"?} with each figure left out when absent and null when null.
json::Value live_approval_to_value(const json::Maybe<ReplayApproval>& approval);
// The same from a kept approval, without the approver's name: null for a null (or absent)
// approval, else the six keys with each figure a JSON integer or null.
json::Value live_approval_to_value(const json::Maybe<ApprovalView>& approval);
// Null when there is no list (the settle writer never asks), else one object per redemption.
void write_field_loyalty_redemptions(json::Object& o,
                                     const std::optional<std::vector<LoyaltyRedemptionInput>>& redemptions);

// ---- queued request fields ----
//
// Single fields of the requests the replay sends, null when null (their callers leave an absent
// field out): "value_minor" of a live approval as a JSON integer, "note" text, "till_id",
// "round_idempotency_key" and "table_id" as 36-character lower-case UUID text.
void write_field_value_minor(json::Object& o, std::optional<std::int64_t> value);
inline void write_field_note(json::Object& o, const json::Maybe<std::string>& v) { write_field(o, "note", v); }
inline void write_field_till_id(json::Object& o, const json::Maybe<Uuid>& v) { write_field(o, "till_id", v); }
inline void write_field_round_idempotency_key(json::Object& o, const json::Maybe<Uuid>& v) {
  write_field(o, "round_idempotency_key", v);
}
inline void write_field_table_id(json::Object& o, const json::Maybe<Uuid>& v) { write_field(o, "table_id", v); }

// The void of an order as the replay sends it: "live_approval" (live_approval_to_value), "note",
// "restore_inventory" and "voided_at" left out when absent and null when null, "reason" always.
json::Value void_order_request_to_value(const VoidOrderRequest& request);
// The refund of an order as the replay sends it, keys in declaration order: "amount", then
// "client_ref", "device_id" and "issued_at" left out when absent and null when null, "lines" only
// when there is a list (an empty one as []; never null), "live_approval" (live_approval_to_value)
// left out when absent, "method", "note" as the three-state rule, "order_id", "reason" as its word
// and "till_id" as the three-state rule.
json::JsonResult<json::Value> refund_request_to_value(const CreateRefundRequest& request);
// The void of a ticket or ticket line: "note" and "reason" (the VoidReason word) left out when
// absent and null when null, so {} for a request with neither.
json::Value void_ticket_request_to_value(const VoidOpenTicketRequest& request);

// ---- lists, always written ----

// "deals": [{"discount_minor","name"}...]; "payments": [{"amount_minor","label"}...];
// "payment_legs": [{"amount","is_cash"?,"method"}...] (is_cash left out when absent, null when null).
void write_field_deals(json::Object& o, const std::vector<ReceiptDealView>& deals);
void write_field_payments(json::Object& o, const std::vector<ReceiptPaymentView>& payments);
void write_field_payment_legs(json::Object& o, const std::vector<PaymentLeg>& legs);

}  // namespace velto::api
