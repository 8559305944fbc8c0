// Refunding (part of) a sale the cloud service knows: one "refund_order" command queued and a local
// refund row written under its client reference, in one store transaction, on this terminal's open
// till, because the money leaves that till's drawer.
//
// Guarantees:
// - Nothing is written unless the signed-in user may refund the amount: session::gate_act of
//   "refunds.create" with the amount and, as the sale panel decides, whether the sale is the
//   user's own and its age (ledger_ops::order_act_context; a manager's approval that fits when one
//   is needed), else forbidden "refunds" with the reason in `locale`. Only an approval issued for
//   this sale serves (session::order_target of its ledger key, else of the id as given). The
//   approval that let the refund through is spent on "refund:" + the client reference in the same
//   transaction: it cannot let a second refund through.
// - The request names the sale by its server id. A sale this terminal holds is found by local key
//   or server id (ledger_order_okey) and sends its row's server id; one charged here and not yet
//   accepted by the service has none and is refused. A sale this terminal does not hold must be
//   named by a UUID.
// - Only an open current till takes a refund, whatever the method; a closed till's figures never
//   change after its close.
// - The amount is at least 1 and fits the request's 32-bit field.
// - A sale this terminal holds is refunded only while it is not voided and up to its total less the
//   refunds the terminal holds of it (queued here, or from the service), checked inside the
//   transaction too, so two refunds at once cannot both pass. The service stays the final judge;
//   a sale the terminal does not hold (or whose total it lacks) is left to it.
// - The client reference is the version-5 UUID, in the OID name space, of
//   "refund:{order id as given}:{amount}:{method}:{issue time}" (issue time: the clock plus the
//   server skew, RFC 3339), so every call queues a new refund. Item id: the order id as given +
//   ":refund:" + the reference; idempotency key: the reference.
//
// | check (in order)                               | failure                                                      |
// |------------------------------------------------|--------------------------------------------------------------|
// | signed in                                      | unauthenticated "not signed in"                              |
// | amount 1 .. 2^31-1                             | validation "amount"                                          |
// | sale synced (server id, see above)             | validation "order_id": "a refund names a SYNCED sale; a queued one has no server id yet" |
// | a sale this terminal holds (ledger_ops::       | validation "order_id": "This sale is already voided." when   |
// |   known_refundable): not voided, the amount at | it is voided (here or on the service); validation "amount": |
// |   most its total less the refunds it holds     | "That is more than is left to refund."; checked again in the |
// |                                                | transaction (fixed messages the screens show in their words) |
// | an open current till                           | validation "shift": "a refund is cash leaving a drawer; open a shift first" |
// | picked lines (when any pick is above 0)        | validation "line": "that item is not on this sale" /          |
// |                                                | "fewer of that item are left to refund" /                     |
// |                                                | "the sale's line has no server id"; the sale's loading error; |
// |                                                | validation "amount": "That is more than is left to refund."  |
// |                                                | above what the picked lines are worth (refund_value)         |
// | reason "other" needs a note                    | validation "note"                                            |
// | the till has a server id                       | validation "till_id": "the open shift has no server id"      |
// | gate_act of "refunds.create" and the amount   | forbidden "refunds" / the reason                           |
// | the transaction (queue, row, approval spent)   | the store's error or the spent approval's refusal; rolled back |
// Picked lines share the amount by allocate_refund_amount. After the commit the views of
// "refund_order" are published ("outbox", "refunds", "orders", "tills").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/ledger_ops/refundable_lines.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::checkout {

inline constexpr std::string_view kRefundCapability = "refunds.create";

struct RefundLinePick {
  std::string order_item_id;
  std::uint32_t quantity = 0;
};

struct RefundOrderInput {
  std::string order_id;  // a server id or a local order key
  std::int64_t amount = 0;
  std::string method;
  std::string reason;
  std::optional<std::string> note;
  std::vector<RefundLinePick> picks;  // may be empty: a refund of an amount only
  std::optional<api::ApprovalView> approval;
};

// The client reference of a refund (see the file comment).
Uuid refund_client_ref(std::string_view order_id, std::int64_t amount, std::string_view method,
                       std::string_view issued_at);

// Each line's share of a refund's amount (ledger_ops/refundable_lines.h).
using ledger_ops::allocate_refund_amount;

// `now` is the clock plus the server skew. With picks above 0 the sale is loaded (its lines
// and what is still refundable) through ledger_ops::order_for_refund: on this terminal's copy, else
// the service, a network wait on the caller's thread with no lock held.
Result<void> refund_order(store::Store& store, const session::SessionSlot& session, const net::NetState& net,
                          const RefundOrderInput& input, const DateTime& now,
                          std::int64_t skew_secs, std::string_view locale);

}  // namespace velto::checkout
