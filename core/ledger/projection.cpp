/*
 * Builds the stored order in two steps. local_sale_fields flattens a decoded command, deciding
 * there what a missing member becomes and whether the device stamp or the request numbers the
 * order. local_sale_json then writes those fields as one object and works out what depends on the
 * cached payment methods, namely the legs and the cash flags. A caller with no decoded command can
 * fill LocalSaleFields itself and share the second step. No state is kept between calls.
 */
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
  // if constexpr drops the branches that do not fit T, so to_string is compiled for Uuid alone and
  // not for strings or integers.
  if constexpr (std::is_same_v<T, Uuid>) return Value(v.value().to_string());
  else if constexpr (std::is_same_v<T, std::string>) return Value(v.value());
  else return Value(v.value());
}

// Absent and null both become T's zero, so a money key read this way holds a number where
// maybe_json would leave null.
template <class T>
T or_zero(const json::Maybe<T>& v) {
  return v.has_value() ? v.value() : T{};
}

}  // namespace

json::Value order_items_to_json(const std::vector<api::OrderItemInput>& items) { return json::to_value(items); }

json::Value payment_leg_json(std::string_view method, std::int64_t amount, bool is_cash) {
  json::Object leg;
  leg.set("amount", Value(amount));
  leg.set("is_cash", Value(is_cash));
  leg.set("method", Value(method));
  return Value(std::move(leg));
}

json::Value tip_is_cash_json(std::int64_t tip_amount, const std::optional<std::string_view>& tip_method,
                             std::string_view payment_method, std::span<const menu::CachedPaymentMethod> methods) {
  // Tested before the method, so a tip of 0 stays null even when it names one.
  if (tip_amount <= 0) return Value();
  return Value(menu::method_is_cash(methods, tip_method.value_or(payment_method)));
}

LocalSaleFields local_sale_fields(const api::CheckoutCommand& command) {
  const api::CreateOrderRequest& r = command.request;
  LocalSaleFields s;
  s.branch_id = r.branch_id.to_string();
  s.till_id = r.till_id.to_string();
  // The stamp wins as a whole. The request's number, device code and verification are not
  // consulted as substitutes, even when the stamp's verification is null.
  if (command.device) {
    const api::OrderDeviceStamp& d = *command.device;
    s.order_number = Value(d.order_number);
    s.device_code = Value(d.device_code);
    // Code K with number 41 gives "K-41".
    s.display_number = rules::display_order_number(d.device_code, d.order_number);
    s.verification = d.verification ? Value(*d.verification) : Value();
  } else {
    // Only the number comes from the request here; device_code and verification keep their default
    // null and display_number its default empty text.
    s.order_number = maybe_json(r.order_number);
  }
  s.order_ref = maybe_json(r.order_ref);
  s.subtotal = or_zero(r.subtotal);
  s.discount_type = maybe_json(r.discount_type);
  s.discount_amount = or_zero(r.discount_amount);
  s.discount_id = maybe_json(r.discount_id);
  s.discount_kind = maybe_json(r.discount_kind);
  s.discount_percent_bps = maybe_json(r.discount_percent_bps);
  s.discount_applied_by = maybe_json(r.discount_applied_by);
  s.discount_approval_id = maybe_json(r.discount_approval_id);
  s.tax_amount = or_zero(r.tax_amount);
  s.total_amount = or_zero(r.total_amount);
  s.amount_tendered = maybe_json(r.amount_tendered);
  s.change_given = maybe_json(r.change_given);
  s.tip_amount = or_zero(r.tip_amount);
  // Left unset when absent or null, which later makes the tip follow the payment method's cash
  // flag.
  if (r.tip_payment_method.has_value()) s.tip_payment_method = r.tip_payment_method.value();
  s.payment_method = r.payment_method;
  if (r.payment_splits.has_value()) {
    // Engaged before the loop, so an empty split list stays distinct from no list: the first gives
    // no legs, the second one leg for the whole total.
    auto& splits = s.splits.emplace();
    splits.reserve(r.payment_splits.value().size());
    // Only method and amount are carried over; a split's reference does not reach the payment
    // legs.
    for (const api::PaymentSplitInput& split : r.payment_splits.value()) splits.emplace_back(split.method, split.amount);
  }
  s.customer_name = maybe_json(r.customer_name);
  s.customer_id = maybe_json(r.customer_id);
  s.notes = maybe_json(r.notes);
  s.created_at = r.created_at.has_value() ? Value(r.created_at.value().to_rfc3339(UtcStyle::plus_zero)) : Value();
  s.local_items = order_items_to_json(r.items);
  return s;
}

json::Value local_sale_json(LocalSaleFields s, std::string_view local_order_id, std::string_view teller_id,
                            std::string_view teller_name, std::span<const menu::CachedPaymentMethod> methods) {
  // In byte order, the order the object keeps: each member is an append.
  json::Object o;
  o.set("amount_tendered", s.amount_tendered);
  o.set("branch_id", Value(s.branch_id));
  o.set("change_given", s.change_given);
  o.set("created_at", s.created_at);
  o.set("customer_id", s.customer_id);
  o.set("customer_name", s.customer_name);
  o.set("delivery_fee", Value(0));
  o.set("device_code", s.device_code);
  o.set("discount_amount", Value(s.discount_amount));
  o.set("discount_applied_by", s.discount_applied_by);
  o.set("discount_approval_id", s.discount_approval_id);
  o.set("discount_id", s.discount_id);
  o.set("discount_kind", s.discount_kind);
  o.set("discount_percent_bps", s.discount_percent_bps);
  o.set("discount_type", s.discount_type);
  o.set("display_number", Value(s.display_number));
  o.set("id", Value(local_order_id));
  // Keep this equal to "id": ledger_resolve_key takes an "id" that matches the client key as
  // local, and so does not compare it as a server id when it matches rows by order reference.
  o.set("idempotency_key", Value(local_order_id));
  o.set("items", Value(json::Array()));
  // Moved out of the by-value parameter, so nothing below may read s.local_items again.
  o.set("local_items", std::move(s.local_items));
  o.set("notes", s.notes);
  o.set("order_number", s.order_number);
  o.set("order_ref", s.order_ref);
  o.set("order_type", Value("takeaway"));
  json::Array legs;
  if (s.splits) {
    legs.reserve(s.splits->size());
    for (const auto& [method, amount] : *s.splits) {
      legs.push_back(payment_leg_json(method, amount, menu::method_is_cash(methods, method)));
    }
  } else {
    // The amount is the total without the tip: a total of 900 with a tip of 50 still gives a leg
    // of 900.
    legs.push_back(payment_leg_json(s.payment_method, s.total_amount, menu::method_is_cash(methods, s.payment_method)));
  }
  o.set("payment_legs", Value(std::move(legs)));
  o.set("payment_method", Value(s.payment_method));
  o.set("price_flagged", Value(false));
  o.set("service_charge_amount", Value(0));
  o.set("shift_id", Value(s.till_id));
  o.set("status", Value("completed"));
  o.set("subtotal", Value(s.subtotal));
  o.set("tax_amount", Value(s.tax_amount));
  o.set("teller_id", Value(teller_id));
  o.set("teller_name", Value(teller_name));
  o.set("till_id", Value(s.till_id));
  o.set("tip_amount", Value(s.tip_amount));
  // Only a view of the string inside s, so that member must stay untouched until tip_is_cash_json
  // has read it.
  const std::optional<std::string_view> tip_method =
      s.tip_payment_method ? std::optional<std::string_view>(*s.tip_payment_method) : std::nullopt;
  o.set("tip_is_cash", tip_is_cash_json(s.tip_amount, tip_method, s.payment_method, methods));
  o.set("tip_payment_method", s.tip_payment_method ? Value(*s.tip_payment_method) : Value());
  o.set("total_amount", Value(s.total_amount));
  o.set("verification", s.verification);
  // No set above is conditional; a missing value is written as null, which is what keeps the key
  // count the same for every sale.
  return Value(std::move(o));
}

json::Value project_local_order(const api::CheckoutCommand& command, std::string_view local_order_id,
                                std::string_view teller_id, std::string_view teller_name,
                                std::span<const menu::CachedPaymentMethod> methods) {
  return local_sale_json(local_sale_fields(command), local_order_id, teller_id, teller_name, methods);
}

}  // namespace velto::ledger
