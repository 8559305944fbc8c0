// Voiding a charged sale: one "void_order" command queued and the order's ledger row marked
// voided, in one store transaction, without asking the cloud service first.
//
// Guarantees:
// - Nothing is written unless the signed-in user may void: session::gate_act of "orders.void"
//   (the session's decision; a manager's approval that fits when one is needed), else forbidden
//   "orders" with the reason in `locale`. An approval that let the void through is spent on
//   "void:" + the order id in the same transaction (session::record_approval_use), so it lets
//   the same void through again but never another act.
// - The command's id and idempotency key are the order id as given + ":void". Voiding again while
//   that command is still pending or dead replaces it (store::outbox_insert_or_repend) and
//   rewrites the row with the new reason; once it is in flight or acknowledged neither the
//   command nor the row changes, so the row never says what the server was not told.
// - The ledger row is found by local key or server id (ledger_order_okey); the command names it
//   as its entity ("order", the key; else the id as given). An order not in the ledger still
//   queues the command; no row changes.
//
// | step | check                                     | failure                                      |
// |------|-------------------------------------------|----------------------------------------------|
// | 1    | a session is signed in                    | unauthenticated "not signed in"              |
// | 2    | reason word and note (validate_reason_note) | validation "note"                          |
// | 3    | gate_act passes "orders.void"             | forbidden "orders" / the reason            |
// | 4    | current till read (till column)           | the store's error                            |
// | 5    | the transaction (dependency on the order's | the store's error, or the spent approval's  |
// |      | own open command, queue, row, approval)   | refusal; rolled back                         |
// After the commit the views of "void_order" are published ("outbox", "orders", "tills").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/session/op_stamp.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::checkout {

inline constexpr std::string_view kVoidCapability = "orders.void";

struct VoidOrderInput {
  std::string order_id;  // a local order key or a server id, as the caller gives it
  std::string reason;    // a reason word, or free text (reason "other", the text as note)
  std::optional<std::string> note;
  std::optional<api::ApprovalView> approval;  // a manager's approval of the void
};

// `now` is the clock plus the server clock skew; `skew_secs` that skew (the command's stamp).
Result<void> void_order(store::Store& store, const session::SessionSlot& session, const VoidOrderInput& input,
                        const DateTime& now, std::int64_t skew_secs, std::string_view locale);

}  // namespace velto::checkout
