// The floor's calls with the core bound, as the bridge wraps them: who acts (floor_actor: this
// terminal, the skewed clock, the signed-in user) read once before any lock, then the floor
// command of core/tables/, and after a command was queued the drain asked for soon.
//
// tell_peers_of_moved_tables: the store's note sink (store.h), bound once by core_new. Every
// committed transaction that noted tables as moved by staff here (tables/table_hold.h:
// table_status_note; the floor commands, a booking seated at a table, the held-order moves on the
// cart, drafts, transfers, the charge, the ticket, the sign-out, the till's close and the sweep,
// the table swaps) has each such table that the floor cache holds told to the LAN's peers as it
// then stands here ("floor", "table.status", table_status_notice at the act's time), on the
// committing thread, whether the service hears of it now or later. Nothing is sent without a
// running LAN node; a transaction that rolled back noted nothing.
//
// | call                     | does                                                                |
// |--------------------------|---------------------------------------------------------------------|
// | seat_table, clear_table, | tables/floor_commands.h; the table told to the LAN's peers (above)  |
// | unseat_table             |                                                                     |
// | seat_booking             | tables/floor_commands.h (no arrivals list yet: the booking's party  |
// |                          | size is not set); its table told to the peers as well               |
// | no_show_booking          | feeds/arrivals.h                                                    |
// | mirror_table_status      | set_mirrored_table_status at the skewed clock                       |
// | create_transfer,         | tables/transfers.h; create needs the session's branch (its error)   |
// | cancel_transfer,         |                                                                     |
// | fulfill_transfer,        |                                                                     |
// | list_transfer_queue      |                                                                     |
// | swap_floor_tables        | the session's branch, the open bills, one drain pass, the floor     |
// |                          | refreshed after an undo (tables/table_swap.h)                       |
// | kds_set_item_bumped      | tables/kitchen_bump.h on the LAN seam the caller hands in           |
// | refresh_floor_from_server| sync/floor_refresh.h; nothing without a signed-in branch            |
// | request_floor_refresh    | the session's branch (its error), then a sync soon without a full   |
// |                          | pull                                                                |
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/lan/lan_send.h"
#include "core/tables/transfers.h"

namespace velto {

class Core;

void tell_peers_of_moved_tables(Core& core);

Result<void> seat_table(Core& core, std::string_view table_id, std::optional<std::int32_t> covers);
Result<void> clear_table(Core& core, std::string_view table_id);
Result<void> unseat_table(Core& core, std::string_view table_id);
Result<void> seat_booking(Core& core, std::string_view booking_id, const std::optional<std::string>& table_id);
Result<void> no_show_booking(Core& core, std::string_view booking_id);
Result<void> mirror_table_status(Core& core, std::string_view table_id, std::string_view status);

Result<std::string> create_transfer(Core& core, const tables::NewTransfer& transfer);
Result<void> cancel_transfer(Core& core, std::string_view transfer_id);
Result<void> fulfill_transfer(Core& core, std::string_view transfer_id, std::string_view table_id);
Result<std::vector<tables::TransferQueueView>> list_transfer_queue(Core& core);

Result<void> swap_floor_tables(Core& core, std::string_view table_a, std::string_view table_b);

Result<void> kds_set_item_bumped(Core& core, std::string_view item_id, bool bumped, const lan::LanBroadcast& send);

void refresh_floor_from_server(Core& core);
Result<void> request_floor_refresh(Core& core);

}  // namespace velto
