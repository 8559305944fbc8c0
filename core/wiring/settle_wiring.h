// The settle of an open ticket (the bridge call `settle_ticket`) bound to the core:
// checkout::settle_ticket over the core's store and session, its cloud and sleeper, its display
// locale and LAN device id and the skewed clock; then, once it committed, flush_outbox_soon for its
// command and checkout::settled_order_id.
//
// flush_outbox_soon: sync::flush_outbox_soon over the core's scheduler, session, sleeper, tasks
// and event publisher (the drain waited for at most 2.5 s; then the publisher for `ids`).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/checkout/settle_ticket.h"

namespace velto {

class Core;

Result<std::optional<std::string>> settle_open_ticket(Core& core, const checkout::SettleTicketInput& input);

void flush_outbox_soon(Core& core, std::vector<std::string> ids = {});

}  // namespace velto
