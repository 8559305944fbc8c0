#include "core/ledger/projection.h"

#include <type_traits>
#include <utility>

#include "rules/member.h"

namespace velto::ledger {

namespace {

using json::Value;

// A three-state request member: its value's JSON form, null when absent or null.
template <class T>
Value maybe_json(const json::Maybe<T>& v) {
  if (!v.has_value()) return Value();
  if constexpr (std::is_same_v<T, Uuid>) return Value(v.value().to_string());
  else if constexpr (std::is_same_v<T, std::string>) return Value(v.value());
  else return Value(v.value());
}

template <class T>
T or_zero(const json::Maybe<T>& v) {
  return v.has_value() ? v.value() : T{};
}

}  // namespace

json::Value order_items_to_json(const std::vector<orders::OrderItemInput>& items) { return json::to_value(items); }

json::Value payment_leg_json(std::string_view method, std::int64_t amount, bool is_cash) {
  json::Object leg;
  leg.set("amount", Value(amount));
  leg.set("is_cash", Value(is_cash));
  leg.set("method", Value(method));
  return Value(std::move(leg));
}

json::Value tip_is_cash_json(std::int64_t tip_amount, const std::optional<std::string_view>& tip_method,
                             std::string_view payment_method, std::span<const CachedPaymentMethod> methods) {
  if (tip_amount <= 0) return Value();
  return Value(method_is_cash(methods, tip_method.value_or(payment_method)));
}

json::Value project_local_order(const orders::CheckoutCommand& command, std::string_view local_order_id,
                                std::string_view teller_id, std::string_view teller_name,
                                std::span<const CachedPaymentMethod> methods) {
  const orders::CreateOrderRequest& r = command.request;
  const std::string till_id = r.till_id.to_string();
  json::Object o;
  o.set("id", Value(local_order_id));
  o.set("idempotency_key", Value(local_order_id));
  o.set("branch_id", Value(r.branch_id.to_string()));
  o.set("till_id", Value(till_id));
  o.set("shift_id", Value(till_id));
  o.set("teller_id", Value(teller_id));
  o.set("teller_name", Value(teller_name));

  if (command.device) {
    const orders::OrderDeviceStamp& d = *command.device;
    o.set("order_number", Value(d.order_number));
    o.set("device_code", Value(d.device_code));
    o.set("display_number", Value(rules::display_order_number(d.device_code, d.order_number)));
    o.set("verification", d.verification ? Value(*d.verification) : Value());
  } else {
    o.set("order_number", maybe_json(r.order_number));
    o.set("device_code", Value());
    o.set("display_number", Value(""));
    o.set("verification", Value());
  }

  o.set("order_ref", maybe_json(r.order_ref));
  o.set("status", Value("completed"));
  o.set("order_type", Value("takeaway"));
  o.set("subtotal", Value(or_zero(r.subtotal)));
  o.set("discount_type", maybe_json(r.discount_type));
  o.set("discount_amount", Value(or_zero(r.discount_amount)));
  o.set("discount_id", maybe_json(r.discount_id));
  o.set("discount_kind", maybe_json(r.discount_kind));
  o.set("discount_percent_bps", maybe_json(r.discount_percent_bps));
  o.set("discount_applied_by", maybe_json(r.discount_applied_by));
  o.set("discount_approval_id", maybe_json(r.discount_approval_id));
  o.set("tax_amount", Value(or_zero(r.tax_amount)));
  o.set("service_charge_amount", Value(0));
  o.set("delivery_fee", Value(0));
  const std::int32_t total = or_zero(r.total_amount);
  o.set("total_amount", Value(total));
  o.set("amount_tendered", maybe_json(r.amount_tendered));
  o.set("change_given", maybe_json(r.change_given));
  const std::int32_t tip = or_zero(r.tip_amount);
  o.set("tip_amount", Value(tip));
  o.set("tip_payment_method", maybe_json(r.tip_payment_method));
  const std::optional<std::string_view> tip_method =
      r.tip_payment_method.has_value() ? std::optional<std::string_view>(r.tip_payment_method.value()) : std::nullopt;
  o.set("tip_is_cash", tip_is_cash_json(tip, tip_method, r.payment_method, methods));
  o.set("payment_method", Value(r.payment_method));

  json::Array legs;
  if (r.payment_splits.has_value()) {
    legs.reserve(r.payment_splits.value().size());
    for (const orders::PaymentSplitInput& split : r.payment_splits.value()) {
      legs.push_back(payment_leg_json(split.method, split.amount, method_is_cash(methods, split.method)));
    }
  } else {
    legs.push_back(payment_leg_json(r.payment_method, total, method_is_cash(methods, r.payment_method)));
  }
  o.set("payment_legs", Value(std::move(legs)));

  o.set("customer_name", maybe_json(r.customer_name));
  o.set("customer_id", maybe_json(r.customer_id));
  o.set("notes", maybe_json(r.notes));
  o.set("price_flagged", Value(false));
  o.set("created_at",
        r.created_at.has_value() ? Value(r.created_at.value().to_rfc3339(UtcStyle::plus_zero)) : Value());
  o.set("items", Value(json::Array()));
  o.set("local_items", order_items_to_json(r.items));
  return Value(std::move(o));
}

}  // namespace velto::ledger
