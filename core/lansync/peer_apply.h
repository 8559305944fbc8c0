// Applying peer messages: what a newly logged entry of a peer changes here.
//
// An entry has an event (event_type, data) and, optionally, a mirrored command (replay_op):
//
//   event_type                      effect
//   "kitchen.fired"                 the ticket replaces its namesake in the kitchen LAN cache (or is
//                                   appended), then the logged toggles of its items are laid over it
//   "kitchen.item_(un)bumped"       the item's bumped flag in every cached ticket; statuses recomputed
//   "staff_drink.recorded"          the drink written with origin "peer", only when no row has its
//                                   id or the held row's origin is "peer" (a server or local row wins)
//   "table.status"                  a peer's seat, clear or unseat laid over the cached floor unless
//                                   something later stands here (tables::apply_peer_table_status)
//   any other                       nothing (the mirrored command carries it)
//
//   command op                      ledger effect (the "lan_mirror" item is queued in every case)
//   "bump/unbump_kitchen_item"      none; one item per kitchen line holds the latest toggle
//   "void_order"                    the known order marked voided (origin kept)
//   "create_order"                  the sale projected as an order row of origin local, unless a
//                                   row stands under its key, with "tax_rate_applied" the branch's
//                                   rate as kv "org_config" holds it then (the rate it was charged
//                                   at, for its reprint); a void logged before it is laid over it
//   "refund_order", "cash_movement" the refund / cash movement row of origin local
//   "settle_open_ticket"            the settled bill as an order row of origin local
//   any other                       none
// Rows written for mirrored commands get the peer write checks (peer_rows.h).
//
// Guarantees:
// - An entry is applied in one store transaction: every effect commits together, or none does.
//   apply_relayed logs a relayed message and applies it in that same transaction, so a failed
//   apply leaves it unlogged and the next relay or offer brings it again; apply_offered applies an
//   entry the catch-up logged and, when that fails, removes its log row for the same reason.
// - The kitchen LAN cache's read, change and write happen under one hold of the store lock.
// - The realtime sink hears of an applied entry (its event type and data) after the commit, never
//   under the store lock.
// - A duplicate (already logged, or too old: lan_log.h) is never applied.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/lan/lan_send.h"
#include "core/lansync/sync_body.h"
#include "core/net/realtime_sink.h"
#include "core/store/store.h"

namespace velto::lansync {

struct ApplyEnv {
  store::Store& store;
  std::string branch_id;
  std::shared_ptr<net::RealtimeSink> sink;  // the core's realtime sink chain; null: nobody listens
};

// The entry of a relayed message: its key (lan_dedup_key of the message id and replay_op) and the
// sender as origin.
LogEntry entry_of_message(const lan::LanMessage& message);

// Logs (lan_log_accept) and applies in one transaction; false when nothing was new or the
// transaction failed (then nothing stays).
bool apply_relayed(const ApplyEnv& env, const LogEntry& entry, std::int64_t now_ms);
// Applies an entry already logged; on failure forgets its log row. False on failure.
bool apply_offered(const ApplyEnv& env, const LogEntry& entry);


}  // namespace velto::lansync
