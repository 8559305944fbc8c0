#include "core/checkout/order_receipt.h"

#include "core/delivery/delivery_detail_view.h"
#include "core/ledger_ops/local_receipt.h"
#include "core/ledger_ops/order_detail_view.h"
#include "core/orders/api_get_order.h"
#include "core/orders/order_detail.h"
#include "core/text/catalog.h"

namespace velto::checkout {

namespace {

template <class T>
T or_zero(const std::optional<T>& v) {
  return v.value_or(T{});
}

std::optional<std::string> staff_notice(store::Store& store, std::string_view order_id, std::string_view locale) {
  auto entry = store.kv_get("staff_old_server:" + std::string(order_id));
  if (!entry || !*entry) return std::nullopt;
  return text::catalog_lookup(locale, "staff_pool.old_server");
}

}  // namespace

api::ReceiptView receipt_view_of_order(const api::OrderFull& order, std::string_view locale) {
  api::ReceiptView view;
  view.local_order_id = order.idempotency_key ? order.idempotency_key->to_string() : order.id.to_string();
  view.order_number = order.order_number;
  view.order_ref = order.order_ref;
  view.display_number = order.display_number.value_or(std::to_string(order.order_number));
  view.is_voided = order.status == "voided";
  const ledger_ops::OrderDetailView detail = ledger_ops::order_detail_lines(order, locale);
  for (const auto& line : detail.lines) {
    api::ReceiptLineView out;
    out.name = line.name;
    out.qty = line.quantity;
    out.size_label = line.size_label;
    out.line_total_minor = line.amount;
    out.addons = line.addons;
    out.optionals = line.optionals;
    out.kind = line.line_kind;
    view.lines.push_back(std::move(out));
  }
  view.deals = detail.deals;
  view.payment_label = order.payment_method;
  view.subtotal_minor = order.subtotal;
  view.discount_minor = order.discount_amount;
  view.tax_minor = order.tax_amount;
  view.service_charge_minor = or_zero(order.service_charge_amount);
  view.tax_inclusive = or_zero(order.tax_inclusive);
  view.tax_rate = or_zero(order.tax_rate_applied);
  view.service_charge_waived_minor = or_zero(order.service_charge_waived_amount);
  view.service_charge_waived_by_name = order.service_charge_waived_by_name;
  view.delivery_fee_minor = order.delivery_fee;
  view.total_minor = order.total_amount;
  view.tip_minor = or_zero(order.tip_amount);
  view.amount_tendered_minor = or_zero(order.amount_tendered);
  view.change_minor = or_zero(order.change_given);
  view.is_cash = !order.payment_legs.empty() && order.payment_legs.front().is_cash.has_value()
                     ? order.payment_legs.front().is_cash.value()
                     : order.payment_method == "cash";
  view.customer_name = order.customer_name;
  view.teller_name = order.teller_name;
  delivery::fill_delivery_detail(view, order, locale);
  view.note = order.notes;
  view.created_at = order.created_at.to_rfc3339(UtcStyle::plus_zero);
  for (const auto& leg : order.payment_legs) view.payments.push_back(api::ReceiptPaymentView{leg.method, leg.amount});
  if (order.loyalty_redemption_refused.has_value() && !order.loyalty_redemption_refused.value().empty())
    view.loyalty_notice = text::catalog_lookup(locale, "loyalty.reward_refused");
  view.service_mode = order.service_mode;
  return view;
}

Result<api::ReceiptView> load_order_detail(store::Store& store, const session::SessionSlot& session,
                                           const net::NetState& net, std::string_view order_id,
                                           std::string_view locale) {
  const auto notice = staff_notice(store, order_id, locale);
  auto held = orders::order_detail_local(store, order_id);
  if (!held) return fail(std::move(held.error()));
  if (*held) {
    api::ReceiptView view = receipt_view_of_order((*held)->order, locale);
    view.staff_notice = notice;
    return view;
  }
  auto snapshot = ledger_ops::stored_order_receipt(store, order_id);
  if (!snapshot) return fail(std::move(snapshot.error()));
  if (*snapshot) return std::move(**snapshot);
  auto fetched = orders::api_get_order(store, session, net, order_id);
  if (!fetched) return fail(std::move(fetched.error()));
  api::ReceiptView view = receipt_view_of_order(*fetched, locale);
  view.staff_notice = notice;
  return view;
}

}  // namespace velto::checkout
