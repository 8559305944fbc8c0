// The acknowledgement fold: the server's answer to a replayed command written into the ledger.
//
// The outbox drain calls fold_acked_op for each item the server accepted, in the transaction in
// which it marks the item acknowledged, and broadcasts the views it returns after commit. Rows are
// written with ServerAcked (origin "server", acked 1, srv_seq kept), so a row stays
// "acknowledged, awaiting the feed" until the change feed delivers the server's version. The answer's
// sync sequence (`ack_seq`, 0 for none) is recorded on the row of the item's entity as
// ledger_set_ack_seq records it, in the fold's own write of that row where it writes one. Queued commands behind the
// acknowledged one (a void after a sale, a close after an opening) are laid over the row again.
//
// The answer to a command that made the record (a sale, a settled ticket, an opening, a refund, a
// cash movement) describes it as made. When the feed has already delivered a version of the row
// (srv_seq > 0, the version in srv_raw while the command was queued), that version is at least as
// new: it is kept as the feed left it (origin "server", its srv_seq, acked 0), the queued commands
// are laid over it, and the answer is not written. Answers to changes (void, close, customer)
// carry the change the server accepted and are folded as the table says.
//
//   op_type                       answer needed          row
//   create_order                  text "id"              entity_id, else the item id
//   void_order                    text "id"              entity_id, else the order of the answer's id
//   settle_open_ticket            text "id"              entity_id, else "open_ticket_id", else "id"
//   open_till, open_shift         text "id"              the answer's "id" (verification kept)
//   close_till, close_shift       any answer             the "till" (or "shift") record's "id"
//   refund_order                  text "id"              entity_id, else the answer's client key;
//                                                        then the refunded order's status
//   cash_movement                 text "id"              entity_id, else the answer's client key
//   attach_customer               a "customer_id"        the order of entity_id
// Any other command, or a listed one whose answer is missing or lacks what it needs, only marks the
// row of its ledger entity acknowledged while the feed has not delivered it.
//
// The view list starts with "outbox" and may repeat a name. Any failure ends the fold; the drain
// rolls back the acknowledgement with it. Missing or malformed answer fields never fail.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "core/menu/cached_payment_method.h"
#include "core/ledger/rows.h"
#include "core/store/outbox.h"

namespace velto::ledger {

// `answer_text`: the text `answer` was parsed from, as the service sent it (empty: not kept); a
// full order is cached as that text.
Result<std::vector<std::string>> fold_acked_op(LedgerConn db, const store::OutboxEntry& entry,
                                               const std::optional<json::Value>& answer,
                                               std::span<const menu::CachedPaymentMethod> methods,
                                               std::int64_t ack_seq = 0, std::string_view answer_text = {});

// Writes the server's order answer into the order row `key`: the answer's fields over the stored
// record, the key as "idempotency_key", open cash flags of legs and tip filled (the stored leg of
// the same method, else the cached method, else exactly "cash"), the stored legs kept when the
// answer has none, a full order cached in order_details, then the queued void laid over again.
Result<void> fold_order_answer(LedgerConn db, std::string_view key, const json::Value& answer,
                               std::span<const menu::CachedPaymentMethod> methods);

// Caches a full server order under its id, stamped with the clock's epoch ms.
Result<void> order_details_put(LedgerConn db, std::string_view order_id, const json::Value& order);
// The same with the text `order` was parsed from (the service's answer as it came), stored as it is.
Result<void> order_details_put_text(LedgerConn db, std::string_view order_id, std::string_view order_text);

// The answer's top-level fields set over a copy of the stored record (nested objects replaced
// whole). No stored record starts from an empty object; a stored record that is not an object
// comes back unchanged, as does the start value for an answer that is not an object.
json::Value merge_answer_fields(const json::Value* stored, const json::Value& answer);

}  // namespace velto::ledger
