/*
 * Builds JSON values from typed requests and fields, and narrows 64-bit amounts to 32 bits. The
 * request builders start from an empty object, test for absence themselves, and hand the remaining
 * fields to small writers that turn null into JSON null. Whole records and lists go through
 * `json::to_value`, so their codecs decide the text. No state is kept between calls.
 */
#include "api/models/field_writers.h"

#include <cmath>
#include <utility>

namespace velto::api {

// The range test comes before the cast, so the cast cannot change the number: 2147483647 passes,
// 2147483648 becomes an error.
Result<std::int32_t> to_minor32(std::int64_t minor, std::string_view field) {
  if (!std::in_range<std::int32_t>(minor)) [[unlikely]] {
    return fail(VeltoError::validation(std::string(field), "amount " + std::to_string(minor) +
                                                                " does not fit a 32-bit amount"));
  }
  return static_cast<std::int32_t>(minor);
}

// Absent and null are settled first because only a present amount may be unwrapped. A failure from
// the plain overload is passed on with its error unchanged.
Result<json::Maybe<std::int32_t>> to_minor32(const json::Maybe<std::int64_t>& minor, std::string_view field) {
  if (minor.is_absent()) return json::Maybe<std::int32_t>::absent();
  if (minor.is_null()) return json::Maybe<std::int32_t>::null();
  auto v = to_minor32(minor.value(), field);
  if (!v) return std::unexpected(std::move(v.error()));
  return json::Maybe<std::int32_t>(*v);
}

// The key is set in either case; a default `json::Value` is null.
void write_field_opt_bool(json::Object& object, std::string_view key, std::optional<bool> value) {
  object.set(std::string(key), value ? json::Value(*value) : json::Value());
}

// JSON has no NaN or infinity, so those become null like a missing value. The presence test must
// stay first, as it guards the dereference.
void write_field_opt_double(json::Object& object, std::string_view key, std::optional<double> value) {
  object.set(std::string(key), value && std::isfinite(*value) ? json::Value(*value) : json::Value());
}

json::Value live_approval_to_value(const json::Maybe<ReplayApproval>& approval) { return json::to_value(approval); }

// Null and absent both give null here, so a caller that wants an absent approval left out must
// check before calling, as the request builders below do.
json::Value live_approval_to_value(const json::Maybe<ApprovalView>& approval) {
  if (!approval.has_value()) return json::Value();
  const ApprovalView& a = approval.value();
  const auto figure = [](std::optional<std::int64_t> v) { return v ? json::Value(*v) : json::Value(); };
  json::Object o;
  o.set("amount_minor", figure(a.amount_minor));
  o.set("approver_id", json::Value(a.approver_id));
  o.set("capability", json::Value(a.capability));
  o.set("id", json::Value(a.id));
  o.set("percent_bps", figure(a.percent_bps));
  write_field_value_minor(o, a.value_minor);
  return json::Value(std::move(o));
}

void write_field_value_minor(json::Object& o, std::optional<std::int64_t> value) {
  o.set("value_minor", value ? json::Value(*value) : json::Value());
}

// The absence checks are needed because the writers would put null for an absent field. With only
// a reason set, the result is an object with the single key `reason`.
json::Value void_order_request_to_value(const VoidOrderRequest& request) {
  json::Object o;
  if (!request.live_approval.is_absent()) o.set("live_approval", live_approval_to_value(request.live_approval));
  if (!request.note.is_absent()) write_field_note(o, request.note);
  o.set("reason", json::Value(request.reason));
  if (!request.restore_inventory.is_absent()) write_field(o, "restore_inventory", request.restore_inventory);
  if (!request.voided_at.is_absent()) write_field(o, "voided_at", request.voided_at);
  return json::Value(std::move(o));
}

json::JsonResult<json::Value> refund_request_to_value(const CreateRefundRequest& request) {
  json::Object o;
  o.set("amount", json::Value(std::int64_t{request.amount}));
  if (!request.client_ref.is_absent()) write_field(o, "client_ref", request.client_ref);
  if (!request.device_id.is_absent()) write_field(o, "device_id", request.device_id);
  if (!request.issued_at.is_absent()) write_field(o, "issued_at", request.issued_at);
  // Tests for a value, not for absence, so a null list is dropped too, unlike the null fields
  // around it.
  if (request.lines.has_value()) o.set("lines", json::to_value(request.lines.value()));
  if (!request.live_approval.is_absent()) o.set("live_approval", live_approval_to_value(request.live_approval));
  o.set("method", json::Value(request.method));
  if (!request.note.is_absent()) write_field_note(o, request.note);
  o.set("order_id", json::to_value(request.order_id));
  o.set("reason", json::Value(std::string(json::enum_word(request.reason))));
  if (!request.till_id.is_absent()) write_field_till_id(o, request.till_id);
  return json::Value(std::move(o));
}

json::Value void_ticket_request_to_value(const VoidOpenTicketRequest& request) { return json::to_value(request); }

// A missing list gives null and an empty one gives `[]`; the three writers below take a plain
// vector, so null cannot arise there.
void write_field_loyalty_redemptions(json::Object& o,
                                     const std::optional<std::vector<LoyaltyRedemptionInput>>& redemptions) {
  o.set("loyalty_redemptions", json::to_value(redemptions));
}

void write_field_deals(json::Object& o, const std::vector<ReceiptDealView>& deals) {
  o.set("deals", json::to_value(deals));
}

void write_field_payments(json::Object& o, const std::vector<ReceiptPaymentView>& payments) {
  o.set("payments", json::to_value(payments));
}

void write_field_payment_legs(json::Object& o, const std::vector<PaymentLeg>& legs) {
  o.set("payment_legs", json::to_value(legs));
}

}  // namespace velto::api
