/*
 * Each setter that really changes an input announces it and starts read(), which publishes the
 * ticket's subtotal and then asks the core for the sum.
 */
#include "order/bill_so_far.h"

#include <optional>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::order {

void BillSoFarNotifier::set_order(OrderNotifier* order) {
  if (order_ == order) return;
  order_ = order;
  emit inputsChanged();
  read();
}

void BillSoFarNotifier::set_table_id(const QVariant& table_id) {
  if (table_id_ == table_id) return;
  table_id_ = table_id;
  emit inputsChanged();
  read();
}

void BillSoFarNotifier::set_ticket_subtotal(qint64 minor) {
  if (ticket_ == minor) return;
  ticket_ = minor;
  emit inputsChanged();
  read();
}

// The round's subtotal is not sent to the core; its change only prompts a new read.
void BillSoFarNotifier::set_round_subtotal(qint64 minor) {
  if (round_ == minor) return;
  round_ = minor;
  emit inputsChanged();
  read();
}

void BillSoFarNotifier::set_value(qint64 minor) {
  if (value_ == minor) return;
  value_ = minor;
  emit valueChanged();
}

void BillSoFarNotifier::read() {
  // Counted before the null test, so clearing the order also voids answers still on their way.
  const quint64 mine = ++reads_;
  // The ticket's own figure stands until the core's sum arrives.
  set_value(ticket_);
  if (!order_) return;
  const std::optional<QString> table =
      table_id_.isValid() && !table_id_.isNull() ? std::optional<QString>(table_id_.toString()) : std::nullopt;
  frame::when(core_bridge::api::cart_bill_so_far_minor(order_->core(), table, ticket_), this,
       [this, mine](core_bridge::Reply<qint64> sum) {
         // If a second read starts before the first answers, reads_ is 2 and the answer holding 1
         // is dropped.
         if (mine != reads_ || !sum.ok()) return;
         set_value(sum.value());
       });
}

}  // namespace velto::ui::order
