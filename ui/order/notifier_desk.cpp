#include "order/notifier_desk.h"

#include <utility>

#include "order/cart_line_list_model.h"
#include "order/cart_notifier.h"
#include "order/cart_registry_notifier.h"
#include "order/held_orders.h"
#include "order/held_strip.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

NotifierDesk::NotifierDesk(OrderNotifier* order) : frame::OrderDesk(order), order_(order) {}

void NotifierDesk::resume_held(const QString& draft_id, std::function<void(std::optional<QString>)> done) {
  order_->held()->resume(draft_id, std::nullopt, false, [done = std::move(done)](std::optional<HeldOrders::Resumed> r) {
    if (done) done(r ? r->table_id : std::nullopt);
  });
}

void NotifierDesk::clear_cart(const std::optional<QString>& table_id, frame::Done done) {
  order_->cart_of(table_id)->clear(std::move(done));
}

void NotifierDesk::reload_held(frame::Done done) { order_->held()->load(std::move(done)); }

void NotifierDesk::walk_in_busy_for(const QString& ticket_id, std::function<void(bool)> answer) {
  QPointer<CartNotifier> cart = order_->cart_of(std::nullopt);
  // The lines as the core holds them now, not as last drawn: a sale typed on the walk-in cart
  // elsewhere in this frame must not go out as the bill's round.
  cart->load([cart, ticket_id, answer = std::move(answer)] {
    if (!cart || cart->disposed()) return;
    answer(cart->lines()->rowCount() > 0 && cart->active_ticket_id() != ticket_id);
  });
}

void NotifierDesk::select_walk_in_ticket(const std::optional<QString>& ticket_id) {
  order_->cart_of(std::nullopt)->select_ticket(ticket_id);
}

void NotifierDesk::start_walk_in_bill(const QString& name, const std::optional<QString>& customer_id) {
  CartNotifier* cart = order_->cart_of(std::nullopt);
  cart->select_ticket(std::nullopt);
  const QString trimmed = name.trimmed();
  cart->update_meta([trimmed, customer_id](core_bridge::CartMeta meta) {
    CartMetaEdit edit;
    edit.name = std::optional<QString>(trimmed);
    edit.guest_name = trimmed.isEmpty() ? std::optional<QString>() : std::optional<QString>(trimmed);
    edit.customer_id = customer_id;
    return cart_meta_with(meta, edit);
  });
}

std::optional<QString> NotifierDesk::held_label(const QString& draft_id) const {
  // The walk-in cart is the live tab the close of a till speaks of.
  const CartNotifier* walk_in = nullptr;
  for (const CartNotifier* cart : order_->carts()->all()) {
    if (!cart->table_id()) walk_in = cart;
  }
  return held_tab_label(held_tabs_of(order_, walk_in), draft_id);
}

}  // namespace velto::ui::order
