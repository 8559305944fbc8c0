// Which ticks a batch of changed view names moves. A batch is taken as a set; "*" stands for
// every view. The ticks come in this order, each at most once per batch; names in no row move
// nothing:
//
// | Tick     | View names                                   |
// |----------|----------------------------------------------|
// | drawer   | "*", "tills", "orders", "cash_movements", "refunds" |
// | ticket   | "*", "open_tickets"                          |
// | kitchen  | "*", "kitchen"                               |
// | delivery | "*", "delivery"                              |
// | booking  | "*", "bookings"                              |
// | floor    | "*", "floor", "bookings"                     |
// | catalog  | "*", "catalog", "payment_methods"            |
// | menu     | "*", "menu"                                  |
// | sync     | "*", "outbox", "sync"                        |
//
// Pure but for the bumps; GUI thread.
#pragma once

#include <QStringList>
#include <vector>

#include "frame/providers.h"

namespace velto::ui::watch {

std::vector<frame::TickNotifier*> ticks_for_tables(frame::ViewTicks& ticks, const QStringList& names);
// Bumps each tick of `names` once.
void apply_table_changes(frame::ViewTicks& ticks, const QStringList& names);

// The views a return to the foreground re-reads.
QStringList resume_reread_views();

}  // namespace velto::ui::watch
