/*
 * Maps a batch of changed view names to the notifiers that depend on them, then bumps those. The
 * list is complete before the first bump, and its order is that of the checks in
 * ticks_for_tables(), not of the names in the batch.
 */
#include "watch/view_ticks.h"

#include <QSet>
#include <initializer_list>

namespace velto::ui::watch {

std::vector<frame::TickNotifier*> ticks_for_tables(frame::ViewTicks& ticks, const QStringList& names) {
  const QSet<QString> set(names.begin(), names.end());
  const bool all = set.contains(QStringLiteral("*"));
  auto any = [&](std::initializer_list<const char*> views) {
    if (all) return true;
    for (const char* v : views) {
      if (set.contains(QLatin1String(v))) return true;
    }
    return false;
  };
  std::vector<frame::TickNotifier*> out;
  if (any({"tills", "orders", "cash_movements", "refunds"})) out.push_back(ticks.drawer());
  if (any({"open_tickets"})) out.push_back(ticks.ticket());
  if (any({"kitchen"})) out.push_back(ticks.kitchen());
  if (any({"delivery"})) out.push_back(ticks.delivery());
  if (any({"bookings"})) out.push_back(ticks.booking());
  // "bookings" stands in two checks, so that one name moves both booking and floor.
  if (any({"floor", "bookings"})) out.push_back(ticks.floor());
  if (any({"catalog", "payment_methods"})) out.push_back(ticks.catalog());
  if (any({"menu"})) out.push_back(ticks.menu());
  if (any({"outbox", "sync"})) out.push_back(ticks.sync());
  return out;
}

void apply_table_changes(frame::ViewTicks& ticks, const QStringList& names) {
  for (frame::TickNotifier* tick : ticks_for_tables(ticks, names)) tick->bump();
}

// Passed through ticks_for_tables(), these names move drawer, ticket, kitchen, delivery, booking,
// floor and sync. Catalog and menu stay still, and floor moves once although two names select it.
QStringList resume_reread_views() {
  return {QStringLiteral("tills"),    QStringLiteral("open_tickets"), QStringLiteral("kitchen"),
          QStringLiteral("delivery"), QStringLiteral("bookings"),     QStringLiteral("floor"),
          QStringLiteral("sync")};
}

}  // namespace velto::ui::watch
