/*
 * Feeds batches to apply_table_changes() and compares the notifiers that signalled, in signalling
 * order, with an expected list. Each batch gets its own ViewTicks, so no count or connection
 * carries over from one case to the next.
 */
#include "watch/view_ticks.h"

#include <gtest/gtest.h>

namespace velto::ui::watch::view_ticks_test {
namespace {

// The ticks moved by one batch, by name, in the order they moved.
QStringList moved_by(const QStringList& batch) {
  frame::ViewTicks ticks;
  // The last two notifiers belong to no view name. They are listened to as well, so a batch that
  // moved one by mistake would show up as an extra entry.
  const std::pair<frame::TickNotifier*, const char*> names[] = {{ticks.drawer(), "drawer"},
                                                                {ticks.ticket(), "ticket"},
                                                                {ticks.kitchen(), "kitchen"},
                                                                {ticks.delivery(), "delivery"},
                                                                {ticks.booking(), "booking"},
                                                                {ticks.floor(), "floor"},
                                                                {ticks.catalog(), "catalog"},
                                                                {ticks.menu(), "menu"},
                                                                {ticks.sync(), "sync"},
                                                                {ticks.carts_cleared(), "carts_cleared"},
                                                                {ticks.till_already_open(), "till_already_open"}};
  QStringList order;
  for (auto [tick, name] : names) {
    // Every signal appends a name, so a tick bumped twice would appear twice and fail the
    // comparison. The slots run directly inside bump(), on the same thread, so the list is
    // complete when apply_table_changes() returns, without an event loop.
    QObject::connect(tick, &frame::TickNotifier::changed,
                     [&order, name = QString::fromLatin1(name)] { order << name; });
  }
  apply_table_changes(ticks, batch);
  return order;
}

// The last case names its views out of order, with "payment_methods" first, yet expects catalog
// near the end: the order of the result must not depend on the batch.
TEST(WatchViewTicks, EachBatchMovesItsTicksOnceInTableOrder) {
  const struct {
    QStringList batch;
    QStringList moved;
  } cases[] = {
      {{"outbox"}, {"sync"}},
      {{"bookings"}, {"booking", "floor"}},
      {{"*"}, {"drawer", "ticket", "kitchen", "delivery", "booking", "floor", "catalog", "menu", "sync"}},
      // A built menu moves its own tick alone: the catalog's re-reads stay still.
      {{"menu"}, {"menu"}},
      {{}, {}},
      {{"nothing_known", "carts"}, {}},
      // Many names of one tick, and a name twice: still once each.
      {{"refunds", "tills", "orders", "orders", "cash_movements"}, {"drawer"}},
      {{"payment_methods", "floor", "open_tickets", "sync", "kitchen", "delivery"},
       {"ticket", "kitchen", "delivery", "floor", "catalog", "sync"}},
  };
  for (const auto& c : cases) EXPECT_EQ(moved_by(c.batch), c.moved) << c.batch.join(',').toStdString();
}

}  // namespace
}  // namespace velto::ui::watch::view_ticks_test
