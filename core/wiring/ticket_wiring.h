// The open-ticket and kitchen-display calls with the core bound, as the bridge wraps them: who
// acts (floor_actor), the session, the LAN seam (the core's LAN slot: a running node, a test's
// recorder, or nothing), the network configuration and the core's sleeper. Every act that writes
// or queues needs a signed-in session with a branch first (session_branch_id's error: the
// commands carry their teller); after a command was queued the event publisher drains and
// announces.
//
// | call                     | does                                                               |
// |--------------------------|--------------------------------------------------------------------|
// | fire_ticket              | tables/ticket_fire.h, "customers.attach" read from the session      |
// | add_ticket_round         | tables/ticket_fire.h                                               |
// | void_ticket,             | checkout/ticket_void.h; the publisher announces the void            |
// | void_ticket_line         |                                                                    |
// | get_open_ticket          | feeds/open_ticket_feed.h, the service's copy by net/server_fetches.h |
// | set_kitchen_routing_mode | sync/settings_fetch.h                                              |
// | table_history            | the id must be a UUID (validation "table_id" "bad uuid", nothing    |
// |                          | sent), then net/server_fetches.h and tables/table_history.h         |
// | rename_draft             | tables/draft_acts.h                                                |
// | kds_set_bumped           | kds_set_item_bumped (floor_wiring.h) on the core's LAN seam         |
// | kds_list                 | feeds/kitchen_feed.h                                               |
// | kds_list_stations        | the session's branch (its error), feeds/station_views.h; a cached   |
// |                          | answer may start the one station fetch (stations_wiring.h)          |
// | decide_draft_act         | cart/held_order_acts.h at the skewed clock in the core's language   |
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/feeds/station_views.h"
#include "core/ledger/ticket_views.h"
#include "core/lan/lan_send.h"
#include "core/session/capability_decision.h"
#include "core/tables/kitchen_ticket.h"
#include "core/tables/table_history.h"
#include "core/tables/ticket_fire.h"

namespace velto {

class Core;

// The core's LAN seam as one callable: a notice goes to whatever the slot holds when it is sent.
lan::LanBroadcast lan_broadcast(Core& core);

Result<tables::TicketFiredView> fire_ticket(Core& core, const tables::FireTicketInput& input);
Result<tables::TicketFiredView> add_ticket_round(Core& core, const std::optional<std::string>& table_id,
                                                 std::string_view ticket_id);

Result<bool> void_ticket(Core& core, std::string_view ticket_id, const std::optional<std::string>& reason);
Result<bool> void_ticket_line(Core& core, std::string_view ticket_id, std::string_view line_id,
                              const std::optional<std::string>& reason);

Result<ledger::TicketView> get_open_ticket(Core& core, std::string_view ticket_id);

Result<std::string> set_kitchen_routing_mode(Core& core, const std::optional<std::string>& mode);

Result<tables::TableHistoryView> table_history(Core& core, std::string_view table_id);

Result<void> rename_draft(Core& core, std::string_view held_id, std::string_view name);

Result<void> kds_set_bumped(Core& core, std::string_view line_id, bool bumped);
Result<std::vector<tables::KdsTicketView>> kds_list(Core& core, const std::optional<std::string>& station);
Result<std::vector<feeds::KdsStationView>> kds_list_stations(Core& core);

session::ActDecisionView decide_draft_act(Core& core, std::string_view act, std::string_view held_id);

}  // namespace velto
