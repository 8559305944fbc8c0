// The floor's calls with the core bound, as the bridge wraps them: who acts (floor_actor: this
// terminal, the skewed clock, the signed-in user) read once before any lock, then the floor
// command of core/tables/, and after a command was queued the drain asked for soon.
//
// | call                     | does                                                                |
// |--------------------------|---------------------------------------------------------------------|
// | seat_table, clear_table, | tables/floor_commands.h; the table as it then stands here told to   |
// | unseat_table             | the LAN's peers ("floor", "table.status", table_status_notice)      |
// | seat_booking             | tables/floor_commands.h (no arrivals list yet: the booking's party  |
// |                          | size is not set)                                                    |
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
