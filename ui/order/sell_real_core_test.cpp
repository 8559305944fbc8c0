// The order notifier and the walk-in cart through the real libvelto_core.so on a temporary store,
// the generated catalog served by the fake cloud: a plain item and a configured one go into the
// walk-in cart, the cart's total is the core's, and a swiped line comes back with its undo; a
// parked cart is a held order and the cart is empty; a table's cart fired is an open ticket whose
// lines are its first round.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

#include "order/cart_notifier.h"
#include "order/order_notifier.h"
#include "order/sell_controller.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "order/menu_item_list_model.h"
#include "real_core.h"
#endif

namespace velto::ui::order {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::RealCore;

using ::velto::ui::testing::settle_until;

TEST(SellRealCore, TwoItemsIntoTheWalkInCartTheTotalIsTheCoresAndASwipeComesBack) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
  velto::testing::CatalogShape shape;
  shape.items = 6;
  shape.modifier_groups = 0;
  shape.combos = 0;
  shape.categories = 2;
  shape.addons = 3;
  shape.deals = 0;
  shape.discounts = 0;
  ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(shape))) << real.last_error().toStdString();

  OrderNotifier order(real.core(), nullptr);
  bool started = false;
  order.ensure_init([&] { started = true; });
  ASSERT_TRUE(settle_until([&] { return started; }));
  ASSERT_GE(order.menu_items()->rowCount(), 2);
  CartNotifier* cart = order.cart_of(std::nullopt);
  ASSERT_TRUE(settle_until([&] { return cart->loaded(); }));

  const core_bridge::MenuItemView first = order.menu_items()->rows()[0];
  const core_bridge::MenuItemView second = order.menu_items()->rows()[1];
  bool added = false;
  cart->add(first, [&](auto) { added = true; });
  ASSERT_TRUE(settle_until([&] { return added; }));
  std::optional<bool> accepted;
  cart->add_configured(second.id, base_size_label(second), {}, {}, 1, std::nullopt, std::nullopt,
                       [&](bool a) { accepted = a; });
  ASSERT_TRUE(settle_until([&] { return accepted.has_value(); }));
  ASSERT_TRUE(*accepted);
  ASSERT_EQ(cart->lines()->rowCount(), 2);
  EXPECT_EQ(cart->lines()->rows()[1].size_label, base_size_label(second));

  const auto totals = core_bridge::testing::wait(core_bridge::api::cart_totals(real.core(), std::nullopt));
  ASSERT_TRUE(totals && totals->ok());
  EXPECT_EQ(cart->totals(), totals->value());
  EXPECT_GT(cart->totals().total_minor, 0);
  // The first line stamped the sale's start.
  EXPECT_TRUE(cart->meta().started_at.has_value());

  const core_bridge::CartLineView gone = cart->lines()->rows()[0];
  bool swiped = false;
  cart->swipe_remove(gone, [&] { swiped = true; });
  ASSERT_TRUE(settle_until([&] { return swiped; }));
  ASSERT_EQ(cart->lines()->rowCount(), 1);
  std::optional<CartNotifier::Notices> undone;
  cart->undo_remove([&](auto notices) { undone = notices; });
  ASSERT_TRUE(settle_until([&] { return undone.has_value(); }));
  ASSERT_EQ(cart->lines()->rowCount(), 2);
  QStringList items;
  for (const auto& line : cart->lines()->rows()) items.append(line.item_id);
  EXPECT_TRUE(items.contains(gone.item_id));
  const auto after = core_bridge::testing::wait(core_bridge::api::cart_totals(real.core(), std::nullopt));
  ASSERT_TRUE(after && after->ok());
  EXPECT_EQ(cart->totals(), after->value());
}

TEST(SellRealCore, AParkedCartIsAHeldOrderAndAFiredTableCartAnOpenTicketOfRoundOne) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
  const velto::testing::CatalogShape shape = velto::testing::plain_menu(4);
  ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(shape))) << real.last_error().toStdString();

  OrderNotifier order(real.core(), nullptr);
  bool started = false;
  order.ensure_init([&] { started = true; });
  ASSERT_TRUE(settle_until([&] { return started; }));
  ASSERT_GE(order.menu_items()->rowCount(), 1);
  const core_bridge::MenuItemView item = order.menu_items()->rows()[0];

  // The walk-in cart parked: a held order, and the cart empty.
  CartNotifier* walk_in = order.cart_of(std::nullopt);
  ASSERT_TRUE(settle_until([&] { return walk_in->loaded(); }));
  bool added = false;
  walk_in->add(item, [&](auto) { added = true; });
  ASSERT_TRUE(settle_until([&] { return added; }));
  bool named = false;
  walk_in->set_name(QStringLiteral("Nour"), [&] { named = true; });
  ASSERT_TRUE(settle_until([&] { return named; }));
  bool parked = false;
  walk_in->hold([&] { parked = true; });
  ASSERT_TRUE(settle_until([&] { return parked; }));
  EXPECT_EQ(walk_in->lines()->rowCount(), 0);
  const auto drafts = core_bridge::testing::wait(core_bridge::api::list_drafts(real.core()));
  ASSERT_TRUE(drafts && drafts->ok());
  ASSERT_EQ(drafts->value().size(), 1);
  EXPECT_EQ(drafts->value()[0].name, QStringLiteral("Nour"));
  EXPECT_EQ(order.draft_count(), 1);
  const auto left = core_bridge::testing::wait(core_bridge::api::cart_lines(real.core(), std::nullopt));
  ASSERT_TRUE(left && left->ok());
  EXPECT_TRUE(left->value().isEmpty());

  // A table's cart fired with the service out of reach: an open ticket on the table (its command
  // still queued here), its line in round 1.
  real.stop_cloud();
  const QString table_id = QStringLiteral("7ab1e000-0000-4000-8000-000000000001");
  CartNotifier* table = order.cart_of(table_id);
  ASSERT_TRUE(settle_until([&] { return table->loaded(); }));
  added = false;
  table->add(item, [&](auto) { added = true; });
  ASSERT_TRUE(settle_until([&] { return added; }));
  std::optional<bool> fired;
  table->fire_or_add_round([&](bool f) { fired = f; });
  ASSERT_TRUE(settle_until([&] { return fired.has_value(); }));
  ASSERT_TRUE(*fired) << "the fire was refused";
  const auto tickets = core_bridge::testing::wait(core_bridge::api::list_open_tickets(real.core()));
  ASSERT_TRUE(tickets && tickets->ok());
  ASSERT_EQ(tickets->value().size(), 1);
  const core_bridge::TicketView& ticket = tickets->value()[0];
  EXPECT_EQ(ticket.table_id, table_id);
  ASSERT_EQ(ticket.items.size(), 1);
  EXPECT_EQ(ticket.items[0].round_number, 1);
  EXPECT_EQ(order.facts()->open_tickets().size(), 1);
  EXPECT_EQ(table->lines()->rowCount(), 0);
}
#else
TEST(SellRealCore, TwoItemsIntoTheWalkInCartTheTotalIsTheCoresAndASwipeComesBack) {
  GTEST_SKIP() << "the core library is not built here";
}
TEST(SellRealCore, AParkedCartIsAHeldOrderAndAFiredTableCartAnOpenTicketOfRoundOne) {
  GTEST_SKIP() << "the core library is not built here";
}
#endif

}  // namespace
}  // namespace velto::ui::order
