// Voiding a charged sale: one "void_order" command queued and the order's ledger row marked
// voided, in one store transaction, without asking the cloud service first.
//
// Guarantees:
// - Nothing is written unless the signed-in user may void: session::gate_act of "orders.void"
//   with whether the sale is the user's own and its age, as the sale panel decides
//   (ledger_ops::order_act_context; a manager's approval that fits when one is needed), else forbidden
//   "orders" with the reason in `locale`. Only an approval issued for this sale serves
//   (session::order_target of its ledger key, else of the id as given). An approval that let the
//   void through is spent on "void:" + the order id in the same transaction
//   (session::record_approval_use), so it lets the same void through again but never another act.
// - Nothing is written for a void this terminal knows to be wrong: an id that is neither a sale
//   of the ledger nor a UUID (a sale only the service holds) is validation "order_id" / "no such
//   sale"; a sale with refunds (a refund row it holds, queued here or from the service, or the
//   status "refunded") is validation "order_id" / the text "history.void_cannot_refunded": the
//   till's expected cash leaves a voided sale's cash out and still takes every cash refund off, so
//   voiding it would count the refunded cash twice; what is left is refunded instead. Both are
//   checked before the approval and again in the transaction.
// - The command's id and idempotency key are the order id as given + ":void". Voiding again while
//   that command is still pending or dead replaces it (store::outbox_insert_or_repend) and
//   rewrites the row with the new reason; once it is in flight or acknowledged neither the
//   command nor the row changes, so the row never says what the server was not told.
// - The ledger row is found by local key or server id (ledger_order_okey); the command names it
//   as its entity ("order", the key; else the id as given). A sale not in the ledger and named by
//   a UUID still queues the command; no row changes.
//
// | step | check                                     | failure                                      |
// |------|-------------------------------------------|----------------------------------------------|
// | 1    | a session is signed in                    | unauthenticated "not signed in"              |
// | 2    | reason word and note (validate_reason_note) | validation "note"                          |
// | 3    | the sale: known, or a UUID; no refunds    | validation "order_id" (above)                |
// | 4    | gate_act passes "orders.void"             | forbidden "orders" / the reason            |
// | 5    | current till read (till column)           | the store's error                            |
// | 6    | the transaction (the sale again, the      | the store's error, step 3's refusals, or the |
// |      | dependency on the order's own open        | spent approval's refusal; rolled back        |
// |      | command, queue, row, approval)            |                                              |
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
