// The settle of an open ticket (the bridge call `settle_ticket`) with the core's pieces bound:
// checkout::settle_ticket over the core's store and session, the skewed clock, and these pieces.
//
// | piece              | bound to                                                                   |
// |--------------------|----------------------------------------------------------------------------|
// | check_redemptions  | check_sale_redemptions (loyalty_calls.h) over the ticket's reward lines    |
// |                    | (none when the ticket is not held here)                                    |
// | branch_method_ids  | menu::offered_payment_method_ids with payment_scope_ids (wiring/charge_wiring.h) |
// | bill_discount      | resolve_bill_discount of the teller's choice over the ticket and the       |
// |                    | cached presets; when one resolves, session::gate_act on "bill_discount:" + |
// |                    | the ticket id with the given approval (forbidden "discount" otherwise: a   |
// |                    | too-small approval, or one spent on another act, fails)                    |
// | record_approval    | that approval spent on the same key in the settle's transaction            |
// | price_bill         | bill_with_reward_lines of the loaded ticket; none when it is not held here |
// | fallback_bill      | ticket_bill_without_rewards (a zero bill at the session's rates)           |
// | flush              | flush_outbox_soon: the bounded drain below, then the outbox drain asked for|
//
// The ticket is loaded (load_open_ticket) once per settle, on first need.
//
// flush_outbox_soon: while a session is signed in and online, the scheduler's outbox drain runs on a
// core task and the caller waits for it at most `limit` (2.5 s) on the core's Sleeper; past that
// the caller stops waiting and the drain finishes on its own. Then the drain is asked for again
// (Scheduler::request_sync_soon), which publishes what it sends. It never fails.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/error.h"
#include "core/checkout/settle_ticket.h"

namespace velto {

class Core;

inline constexpr std::chrono::milliseconds kSettleFlushLimit{2500};

checkout::SettlePieces settle_pieces(Core& core);

Result<std::optional<std::string>> settle_open_ticket(Core& core, const checkout::SettleTicketInput& input);

void flush_outbox_soon(Core& core, std::chrono::nanoseconds limit = kSettleFlushLimit);

}  // namespace velto
