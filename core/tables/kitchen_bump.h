// A kitchen item bumped (done) or set back on the kitchen display: no local state changes; one
// command is queued for the cloud service and, once it is committed, one kitchen message goes to
// the branch's other terminals through the LAN seam (lan::LanBroadcast; the LAN peers bind it, tests a
// recorder). A failed queue sends nothing. The item id is taken as given (not checked, trimmed or
// parsed; "" is accepted).
//
// |                      | bumped                      | set back                      |
// |----------------------|-----------------------------|-------------------------------|
// | op_type              | "bump_kitchen"              | "unbump_kitchen"              |
// | item id              | a fresh v4                  | a fresh v4                    |
// | idempotency key      | I + ":bump"                 | I + ":unbump"                 |
// | payload / LAN data   | {"item_id":I}               | {"item_id":I}                 |
// | LAN event            | "kitchen.item_bumped"       | "kitchen.item_unbumped"       |
// | LAN replay (byte order) | {"item_id":I,"op":"bump_kitchen_item","teller_id":user or null} | "unbump_kitchen_item" |
//
// Views "outbox", "kitchen" after the commit. Each call queues a new item (its id is fresh).
#pragma once

#include <string_view>

#include "base/error.h"
#include "core/lan/lan_send.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

Result<void> kds_set_item_bumped(store::Store& store, const FloorActor& actor, std::string_view item_id, bool bumped,
                                 const lan::LanBroadcast& send);

}  // namespace velto::tables
