#include "core/checkout/order_receipt.h"

#include "core/delivery/delivery_detail_view.h"
#include "core/ledger_ops/local_receipt.h"
#include "core/ledger_ops/order_detail_view.h"
#include "core/orders/api_get_order.h"
#include "core/orders/order_detail.h"
#include "core/text/catalog.h"

namespace velto::checkout {

namespace {

std::optional<std::string> staff_notice(store::Store& store, std::string_view order_id, std::string_view locale) {
  auto entry = store.kv_get("staff_old_server:" + std::string(order_id));
  if (!entry || !*entry) return std::nullopt;
  return text::catalog_lookup(locale, "staff_pool.old_server");
}

}  // namespace

api::ReceiptView receipt_view_of_order(const api::OrderFull& order, std::string_view locale) {
  return delivery::receipt_view_from_order(order, locale, ledger_ops::order_display_lines(order, locale),
                                           ledger_ops::order_deal_views(order, locale));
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
