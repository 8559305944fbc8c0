#include "core/checkout/order_receipt.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/delivery/delivery_detail_view.h"
#include "core/ledger_ops/local_receipt.h"
#include "core/ledger_ops/order_detail_view.h"
#include "core/menu/payment_methods.h"
#include "core/orders/api_get_order.h"
#include "core/orders/order_detail.h"
#include "core/text/catalog.h"
#include "rules/member.h"
#include "rules/text.h"

namespace velto::checkout {

namespace {

std::optional<std::string> staff_notice(store::Store& store, std::string_view order_id, std::string_view locale) {
  auto entry = store.kv_get("staff_old_server:" + std::string(order_id));
  if (!entry || !*entry) return std::nullopt;
  return text::catalog_lookup(locale, "staff_pool.old_server");
}

// The order's methods as people read them: each leg's label, and the sale's label naming every leg
// above 0 ("Cash + Card", or the one leg's method), else the order's method.
void label_payments(store::Store& store, api::ReceiptView& view, const api::OrderFull& order, std::string_view locale) {
  const auto methods = menu::cached_payment_methods(store);
  std::vector<std::string> labels;
  for (const api::PaymentLeg& leg : order.payment_legs) {
    if (leg.amount <= 0) continue;
    std::string label = menu::lookup_payment_method_label(methods, leg.method, locale);
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(std::move(label));
  }
  for (api::ReceiptPaymentView& row : view.payments)
    row.label = menu::lookup_payment_method_label(methods, row.label, locale);
  if (labels.empty()) {
    view.payment_label = menu::lookup_payment_method_label(methods, order.payment_method, locale);
    return;
  }
  view.payment_label = labels.front();
  for (std::size_t i = 1; i < labels.size(); ++i) view.payment_label.append(" + ").append(labels[i]);
}

// What the sale's first receipt printed and its record may not hold: the tax rate (a record
// without one, as the service or a peer may send it, would print 0 %) and the payment rows. A sale
// this terminal charged prints its snapshot's; one charged elsewhere in the branch was taxed at
// the branch's rate, which the session holds.
void as_first_printed(api::ReceiptView& view, const api::OrderFull& order, const std::optional<api::ReceiptView>& first,
                      const session::SessionSlot& session) {
  if (first) {
    view.tax_rate = first->tax_rate;
    if (view.payments.empty()) view.payments = first->payments;
    return;
  }
  if (order.tax_rate_applied) return;
  if (const auto snapshot = session.snapshot()) view.tax_rate = snapshot->tax_rate;
}

// The number a sale was rung up under, as its reference writes it: the fourth field of a reference
// of four ("ZAM-261229-495-0001" gives 1), at least four decimal digits, before any "~" suffix.
std::optional<std::int64_t> rung_up_number(std::string_view ref) {
  ref = ref.substr(0, ref.find('~'));
  std::size_t dashes = 0;
  for (char c : ref) dashes += c == '-' ? 1 : 0;
  if (dashes != 3) return std::nullopt;
  const std::string_view sequence = ref.substr(ref.rfind('-') + 1);
  if (sequence.size() < 4 || sequence.size() > 18) return std::nullopt;
  std::int64_t n = 0;
  for (char c : sequence) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

api::ReceiptView receipt_view_of_order(const api::OrderFull& order, std::string_view locale) {
  api::ReceiptView view = delivery::receipt_view_from_order(
      order, locale, ledger_ops::order_display_lines(order, locale), ledger_ops::order_deal_views(order, locale));
  // A reprint reads its reference in the form the sale's first paper had, the terminal's code and
  // the number it was rung up under ("495-1"), also after the service numbered the sale anew (a
  // sale sent on later, from offline, gets the service's next number): a display number the
  // service gives stays as it is.
  const bool given = order.display_number && !rules::trim_white_space(*order.display_number).empty();
  if (!given && order.order_ref) {
    if (const auto number = rung_up_number(*order.order_ref))
      view.display_number = rules::display_number_from_order_ref(*order.order_ref, *number);
  }
  return view;
}

Result<api::ReceiptView> load_order_detail(store::Store& store, const session::SessionSlot& session,
                                           const net::NetState& net, std::string_view order_id,
                                           std::string_view locale) {
  const auto notice = staff_notice(store, order_id, locale);
  auto held = orders::order_detail_local(store, order_id);
  if (!held) return fail(std::move(held.error()));
  auto snapshot = ledger_ops::stored_order_receipt(store, order_id);
  if (!snapshot) return fail(std::move(snapshot.error()));
  if (*held) {
    api::ReceiptView view = receipt_view_of_order((*held)->order, locale);
    label_payments(store, view, (*held)->order, locale);
    as_first_printed(view, (*held)->order, *snapshot, session);
    view.staff_notice = notice;
    return view;
  }
  if (*snapshot) return std::move(**snapshot);
  auto fetched = orders::api_get_order(store, session, net, order_id);
  if (!fetched) return fail(std::move(fetched.error()));
  api::ReceiptView view = receipt_view_of_order(*fetched, locale);
  label_payments(store, view, *fetched, locale);
  as_first_printed(view, *fetched, std::nullopt, session);
  view.staff_notice = notice;
  return view;
}

}  // namespace velto::checkout
