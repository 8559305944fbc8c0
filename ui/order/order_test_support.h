// The order notifiers' tests on the scripted fake core: a signed-in teller, function numbers, small
// record makers, and the calls of given functions read back from the log.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <memory>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "order/cart_notifier.h"
#include "order/order_notifier.h"
#include "scripted_core.h"

namespace velto::ui::order::testing {

namespace fn = core_bridge::fn;

using ::velto::ui::testing::ok;

// What an act on the floor or the bills reads again after it answers.
inline const QSet<int> kReloads{fn::list_drafts,   fn::floor_layout,      fn::list_transfer_queue,
                                fn::list_arrivals, fn::list_open_tickets, fn::cart_clear,
                                fn::cart_view,     fn::mirror_table_status, fn::list_till_orders};
// The floor's own reads, by name.
inline const QStringList kFloor{QStringLiteral("floor_layout"), QStringLiteral("list_arrivals"),
                                QStringLiteral("list_transfer_queue")};

inline QStringList sorted(QStringList l) {
  l.sort();
  return l;
}

inline core_bridge::SessionSnapshot session_of(const QString& user) {
  core_bridge::SessionSnapshot s;
  s.user_id = user;
  s.display_name = QStringLiteral("Sara Adel");
  s.currency_code = QStringLiteral("EGP");
  return s;
}

inline core_bridge::CartLineView line_of(const QString& key, const QString& item, qint64 qty = 1) {
  core_bridge::CartLineView l;
  l.key = key;
  l.item_id = item;
  l.name = item;
  l.qty = qty;
  l.unit_price_minor = 1000;
  l.line_total_minor = 1000 * qty;
  l.kind = QStringLiteral("item");
  return l;
}

inline core_bridge::TicketView ticket_of(const QString& id, const std::optional<QString>& table) {
  core_bridge::TicketView t;
  t.id = id;
  t.table_id = table;
  t.status = QStringLiteral("open");
  return t;
}

inline core_bridge::CartTotals totals_of(qint64 total) {
  core_bridge::CartTotals t;
  t.item_count = 1;
  t.subtotal_minor = total;
  t.total_minor = total;
  return t;
}

// What the core answers a change or a load of the cart (cart_change, cart_view): `lines` with their count and `total`
// (by default the lines' sum), the header `meta`, and the deal notices the change left.
inline core_bridge::CartView view_of(const QList<core_bridge::CartLineView>& lines, std::optional<qint64> total = {},
                                     const core_bridge::CartMeta& meta = {}, const QList<QString>& deal_notices = {}) {
  core_bridge::CartView v;
  v.lines = lines;
  for (const auto& line : lines) {
    v.totals.item_count += line.qty;
    v.totals.subtotal_minor += line.line_total_minor;
  }
  if (total) v.totals.subtotal_minor = *total;
  v.totals.total_minor = v.totals.subtotal_minor;
  v.meta = meta;
  v.deal_notices = deal_notices;
  return v;
}

class OrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    sign_in(QStringLiteral("u1"));
    scripted.answer(fn::can, true);
    scripted.answer(fn::cart_view, core_bridge::CartView{});
    scripted.answer(fn::cart_meta, core_bridge::CartMeta{});
    scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{});
    scripted.answer(fn::cart_change, core_bridge::CartView{});
    // The scope's clock, which the floor and the bills read, and the order notifier's own.
    shared.set_wall_clock([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); });
    order = std::make_unique<OrderNotifier>(core, &shared);
    order->set_wall_clock([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); });
  }
  void TearDown() override {
    order.reset();
    settle();
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    // No toast of these tests stands over a later test's screen.
    for (auto toast = AppToastNotifier::instance()->current(); toast; toast = AppToastNotifier::instance()->current()) {
      AppToastNotifier::instance()->dismiss(toast->id);
    }
  }
  void sign_in(const QString& user) const {
    scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session_of(user)));
  }
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // The calls made from the log's index `from` on whose function is in `only`, by name.
  QStringList calls_since(int from, const QSet<int>& only) const {
    QStringList out;
    for (const auto& call : scripted.log()) {
      if (call.index >= from && only.contains(call.function)) out.append(call.name);
    }
    return out;
  }
  int next_index() const { return static_cast<int>(scripted.log().size()); }
  QStringList toasts() const {
    QStringList out;
    for (const ToastData& t : scripted.feedback()->toasts()) out.append(t.message);
    return out;
  }
  // The pending calls of `function`, in the order made.
  QList<int> pending_of(int function) const {
    QList<int> out;
    const auto log = scripted.log();
    for (int call : scripted.pending()) {
      if (log[call].function == function) out.append(call);
    }
    return out;
  }
  // A cart loaded with `lines`, or with the whole `view`.
  CartNotifier* loaded_cart(const std::optional<QString>& table, const QList<core_bridge::CartLineView>& lines) {
    return loaded_view(table, view_of(lines));
  }
  CartNotifier* loaded_view(const std::optional<QString>& table, const core_bridge::CartView& view) {
    scripted.answer(fn::cart_view, view);
    CartNotifier* cart = order->cart_of(table);
    settle();
    EXPECT_TRUE(cart->loaded());
    return cart;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  std::unique_ptr<OrderNotifier> order;
};

inline QStringList keys_of(const CartNotifier& cart) {
  QStringList out;
  for (const auto& l : cart.lines()->rows()) out.append(l.key);
  return out;
}

}  // namespace velto::ui::order::testing
