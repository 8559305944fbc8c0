/*
 * Pairs each list read from the local store with a note on its freshness and on the queued
 * commands that touch it. Each call reads its list, returns early on failure, and then passes
 * sync_meta the views that list depends on. The two till calls share one set of views, so their
 * counts follow the same rule.
 */
#include "core/wiring/synced_lists_wiring.h"

#include <array>
#include <utility>

#include "core/core.h"
#include "core/feeds/delivery_feed.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/store/names.h"
#include "core/sync/scheduler.h"
#include "core/till/cash_spot.h"
#include "core/wiring/ticket_wiring.h"
#include "core/wiring/till_wiring.h"

namespace velto {

namespace {

constexpr std::array<std::string_view, 1> kOpenTicketViews{store::view::open_tickets};
constexpr std::array<std::string_view, 1> kKitchenViews{store::view::kitchen};
constexpr std::array<std::string_view, 1> kDeliveryViews{store::view::delivery};
// Till figures depend on more than the till itself: a queued command on orders, cash movements or
// refunds counts here too.
constexpr std::array<std::string_view, 4> kTillViews{store::view::tills, store::view::orders,
                                                     store::view::cash_movements, store::view::refunds};

}  // namespace

// Gathers the sync board, session, store and realtime state afresh on each call, so the note
// describes the moment just after the list was read.
sync::SyncMetaView sync_meta(Core& core, std::span<const std::string_view> views) {
  return sync::count_queued_ops_for_types({.board = core.sync_status(),
                                           .session = core.session(),
                                           .store = core.store(),
                                           .realtime_connected = core.scheduler().realtime_connected()},
                                          views);
}

Result<SyncedOpenTickets> list_open_tickets_synced(Core& core) {
  auto tickets = feeds::read_open_tickets(core.store(), core.session(), core.current_locale());
  if (!tickets) return fail(std::move(tickets.error()));
  return SyncedOpenTickets{std::move(*tickets), sync_meta(core, kOpenTicketViews)};
}

Result<SyncedKdsTickets> kds_list_synced(Core& core, const std::optional<std::string>& station) {
  auto tickets = kds_list(core, station);
  if (!tickets) return fail(std::move(tickets.error()));
  return SyncedKdsTickets{std::move(*tickets), sync_meta(core, kKitchenViews)};
}

Result<SyncedDeliveryOrders> list_delivery_orders_synced(Core& core, const std::optional<std::string>& statuses) {
  auto orders = feeds::read_delivery_orders(core.store(), core.session(), statuses, core.current_locale());
  if (!orders) return fail(std::move(orders.error()));
  sync::SyncMetaView meta = sync_meta(core, kDeliveryViews);
  // The record is filled by position: pending_count lands in queued and dead_count in dead, so
  // reordering either side's fields would silently swap them.
  return SyncedDeliveryOrders{std::move(*orders), std::move(meta.freshness), meta.pending_count, meta.dead_count};
}

Result<SyncedTillOrders> list_till_orders_synced(Core& core) {
  // till_orders_local is given the store but not the core; the callback lets it have the ledger of
  // a till ensured by id.
  auto orders =
      ledger_ops::till_orders_local(core.store(), [&core](std::string_view till_id) { ensure_till_ledger(core, till_id); });
  if (!orders) return fail(std::move(orders.error()));
  sync::SyncMetaView meta = sync_meta(core, kTillViews);
  return SyncedTillOrders{std::move(*orders), std::move(meta.freshness), meta.pending_count, meta.dead_count};
}

Result<SyncedTillReport> till_report_synced(Core& core) {
  auto report = till_report_local(core);
  if (!report) return fail(std::move(report.error()));
  sync::SyncMetaView meta = sync_meta(core, kTillViews);
  // The check needs is_open from the report, so it can't run before the report has been read.
  if (auto seen = till::blind_report_refusal(core.session(), core.current_locale(), report->is_open); !seen) {
    return fail(std::move(seen.error()));
  }
  return SyncedTillReport{std::move(*report), std::move(meta.freshness), meta.pending_count, meta.dead_count};
}

}  // namespace velto
