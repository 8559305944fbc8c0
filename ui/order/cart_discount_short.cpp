/*
 * Finds the short label of a cart's discount in up to two chained core calls: first the discount,
 * then, for a preset, the list that holds its label. A shared read counter ties both answers to
 * the inputs they were asked for.
 */
#include "order/cart_discount_short.h"

#include "checkout/cart_discount_sheet.h"
#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::order {

namespace cb = core_bridge;

std::optional<QString> cart_discount_short(const cb::CartDiscountView& discount, const QList<cb::DiscountView>& presets) {
  if (discount.kind == QLatin1String("manual_percent")) {
    return checkout::percent_text(discount.percent_bps.value_or(0)) + QLatin1Char('%');
  }
  if (discount.kind == QLatin1String("preset")) {
    for (const cb::DiscountView& p : presets) {
      if (discount.preset_id && p.id == *discount.preset_id) return checkout::preset_label(p);
    }
  }
  return std::nullopt;
}

void CartDiscountShortNotifier::set_order(OrderNotifier* order) {
  if (order_ == order) return;
  order_ = order;
  emit inputsChanged();
  read();
}

void CartDiscountShortNotifier::set_table_id(const QVariant& table_id) {
  if (table_id_ == table_id) return;
  table_id_ = table_id;
  emit inputsChanged();
  read();
}

void CartDiscountShortNotifier::set_discount_minor(qint64 minor) {
  if (discount_ == minor) return;
  discount_ = minor;
  emit inputsChanged();
  read();
}

void CartDiscountShortNotifier::set_label(const QString& label) {
  if (label_ == label) return;
  label_ = label;
  emit labelChanged();
}

void CartDiscountShortNotifier::read() {
  const quint64 mine = ++reads_;
  // Cleared at once, so the former label never stands beside a changed cart or amount while the
  // core is asked.
  set_label(QString());
  if (!order_ || discount_ <= 0) return;
  const std::optional<QString> table =
      table_id_.isValid() && !table_id_.isNull() ? std::optional<QString>(table_id_.toString()) : std::nullopt;
  // A copy of the handle goes into the callback, so the second call does not depend on order_,
  // which may be null by then.
  const cb::CoreHandle core = order_->core();
  frame::when(cb::api::cart_discount(core, table), this, [this, mine, core](cb::Reply<cb::CartDiscountView> discount) {
    if (mine != reads_ || !discount.ok()) return;
    const cb::CartDiscountView d = discount.value();
    // Other kinds need no catalog, so an empty list is enough and the second call is saved.
    if (d.kind != QLatin1String("preset")) return set_label(cart_discount_short(d, {}).value_or(QString()));
    frame::when(cb::api::list_discounts(core), this, [this, mine, d](cb::Reply<QList<cb::DiscountView>> presets) {
      // Tested again because the inputs may have changed between the two answers.
      if (mine != reads_ || !presets.ok()) return;
      set_label(cart_discount_short(d, presets.value()).value_or(QString()));
    });
  });
}

}  // namespace velto::ui::order
