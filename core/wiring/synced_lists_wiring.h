// The synced lists: a list the terminal reads from its own store, with how fresh the synced data is
// and how many of this terminal's commands that change the list still wait in the outbox
// (sync::count_queued_ops_for_types). The list is read first; its failure is the call's and
// nothing is counted. The counts never fail.
//
// | list                        | views counted                                  | record's note    |
// |-----------------------------|------------------------------------------------|------------------|
// | open tickets                | open_tickets                                   | SyncMetaView     |
// | kitchen display             | kitchen                                        | SyncMetaView     |
// | delivery orders             | delivery                                       | three fields     |
// | till orders, till report    | tills, orders, cash_movements, refunds         | three fields     |
//
// The till report's blind rule is applied after the note is taken: a refusal drops both.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/delivery/delivery_order_view.h"
#include "core/ledger/ticket_views.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/sync/sync_report.h"
#include "core/tables/kitchen_ticket.h"
#include "core/till/till_records.h"

namespace velto {

class Core;

struct SyncedOpenTickets {
  std::vector<ledger::TicketView> tickets;
  sync::SyncMetaView sync;
  bool operator==(const SyncedOpenTickets&) const = default;
};

struct SyncedKdsTickets {
  std::vector<tables::KdsTicketView> tickets;
  sync::SyncMetaView sync;
  bool operator==(const SyncedKdsTickets&) const = default;
};

struct SyncedDeliveryOrders {
  std::vector<delivery::DeliveryOrderView> orders;
  sync::FreshnessView freshness;
  std::uint32_t queued = 0;
  std::uint32_t dead = 0;
  bool operator==(const SyncedDeliveryOrders&) const = default;
};

struct SyncedTillOrders {
  std::vector<ledger_ops::OrderSummaryView> orders;
  sync::FreshnessView freshness;
  std::uint32_t queued = 0;
  std::uint32_t dead = 0;
  bool operator==(const SyncedTillOrders&) const = default;
};

struct SyncedTillReport {
  till::TillReportView report;
  sync::FreshnessView freshness;
  std::uint32_t queued = 0;
  std::uint32_t dead = 0;
  bool operator==(const SyncedTillReport&) const = default;
};

sync::SyncMetaView sync_meta(Core& core, std::span<const std::string_view> views);

Result<SyncedOpenTickets> list_open_tickets_synced(Core& core);
Result<SyncedKdsTickets> kds_list_synced(Core& core, const std::optional<std::string>& station);
Result<SyncedDeliveryOrders> list_delivery_orders_synced(Core& core, const std::optional<std::string>& statuses);
Result<SyncedTillOrders> list_till_orders_synced(Core& core);
Result<SyncedTillReport> till_report_synced(Core& core);

}  // namespace velto
