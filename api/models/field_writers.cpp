#include "api/models/field_writers.h"

#include <cmath>
#include <utility>

namespace velto::api {

Result<std::int32_t> to_minor32(std::int64_t minor, std::string_view field) {
  if (!std::in_range<std::int32_t>(minor)) [[unlikely]] {
    return fail(VeltoError::validation(std::string(field), "amount " + std::to_string(minor) +
                                                                " does not fit a 32-bit amount"));
  }
  return static_cast<std::int32_t>(minor);
}

Result<json::Maybe<std::int32_t>> to_minor32(const json::Maybe<std::int64_t>& minor, std::string_view field) {
  if (minor.is_absent()) return json::Maybe<std::int32_t>::absent();
  if (minor.is_null()) return json::Maybe<std::int32_t>::null();
  auto v = to_minor32(minor.value(), field);
  if (!v) return std::unexpected(std::move(v.error()));
  return json::Maybe<std::int32_t>(*v);
}

void write_field_opt_bool(json::Object& object, std::string_view key, std::optional<bool> value) {
  object.set(std::string(key), value ? json::Value(*value) : json::Value());
}

void write_field_opt_double(json::Object& object, std::string_view key, std::optional<double> value) {
  object.set(std::string(key), value && std::isfinite(*value) ? json::Value(*value) : json::Value());
}

json::Value live_approval_to_value(const json::Maybe<ReplayApproval>& approval) { return json::to_value(approval); }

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
