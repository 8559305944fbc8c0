// Settling an open ticket (a table's bill): one "settle_open_ticket" command and the local order
// row that makes the sale count in the till at once, in one store transaction; then a short wait
// for the outbox to send it, and the server's order id when the service already answered.
//
// Guarantees:
// - Nothing is written before every check passed; then the command and the order row (keyed by
//   the ticket id, origin local) commit together or not at all.
// - The command's id and idempotency key are the ticket id + ":settle". Settling again while that
//   command is still pending or dead replaces it (store::outbox_insert_or_repend) and rewrites the
//   local row from the new request in the same transaction, so the till shows what the server will
//   be sent; once the command is in flight or acknowledged neither the command nor the row changes.
// - Once the transaction has committed the settle succeeds: what comes after (the flush, the look-up
//   of the server's id) can only answer "no id yet", never an error that would invite a second settle.
// - Amounts go into the request's 32-bit fields through to_minor32: one that does not fit is
//   refused before anything is written, never wrapped.
//
// | step | what                                                                 | failure                    |
// |------|----------------------------------------------------------------------|----------------------------|
// | 1    | waiving the service charge needs orders/waive_service                | validation "waive_service_charge": "removing the service charge needs the waive service charge permission" |
// | 2    | the till id is a UUID                                                | validation "till_id": "bad shift id" |
// | 3    | the loyalty redemptions (pieces.check_redemptions), when any         | its error                  |
// | 4    | payment, split and tip methods in the catalog are offered here       | validation "payment_method": "payment method not available here" |
// | 5    | the payment method is in the catalog; its name is sent               | validation "payment_method": "unknown payment method" |
// | 6    | a tendered amount is not negative (any method)                       | validation "amount_tendered": "amount cannot be negative" |
// | 6-11 | the request: tendered, tip (> 0) and its method's name, discount     | the discount's refusal     |
// |      | arguments and the resolved bill discount (pieces.bill_discount), the  |                            |
// |      | loyalty member (a UUID), the customer, splits whose method is in the |                            |
// |      | catalog, redemptions                                                 |                            |
// | 12   | the bill with its rewards (pieces.price_bill); "total_amount" when   | its error                  |
// |      | priced and no redemptions                                            |                            |
// | 13   | split legs sum to the priced total                                   | validation "splits": "split payments ({}) must sum to the total ({})" |
// | 15   | the local order: project_settled_ticket of the priced bill, else    |                            |
// |      | pieces.fallback_bill (a zero bill without it)                       |                            |
// | 17   | dependency: the latest open item of the ticket, the till and the    | the store's error          |
// |      | customer ("customer:" + id) when one is set                         |                            |
// | 18   | the transaction, with customers::apply_settle_customer and the      | the store's error, or the  |
// |      | discount's approval spent (pieces.record_discount_approval) in it   | spent approval's refusal   |
// | 19   | a cleared customer: customers::queue_order_customer(ticket, none)   | never (reported as         |
// |      |                                                                      | "customers.settle_removed") |
// | 20   | pieces.flush (the bounded flush of the outbox)                       | never                      |
// | 21   | the server id kv id map "order" / ticket id + ":settle"; none on failure | never                  |
//
// The customer: with a loyalty member id (a UUID), customers::reconcile_sale_customer of the named
// customer and the member; when it answers none the bill's customer is kept, else (and without a
// member) customers::settle_customer_choice decides keep, set (sent as "customer_id") or clear.
// The pieces that belong to the loyalty, discount and bill areas come as SettlePieces (the root's
// settle_call.h binds them all); a piece left empty is skipped (no redemption check, no branch
// filter, no discount, no approval spent, no bill priced).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/checkout/checkout_input.h"
#include "core/ledger/settled_bill.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/store/store_lock.h"

namespace velto::checkout {

struct SettleTicketInput {
  std::string ticket_id;
  std::string till_id;
  std::string payment_method_id;
  std::optional<std::int64_t> amount_tendered;
  std::optional<std::int64_t> tip;
  std::optional<std::string> tip_method_id;
  std::optional<std::string> discount_id;
  std::optional<std::string> discount_kind;  // "fixed", "percentage", "none"
  std::optional<double> discount_value;
  std::optional<std::string> loyalty_member_id;
  std::vector<loyalty::CheckoutRedemption> redemptions;
  std::vector<std::pair<std::string, std::int64_t>> splits;  // (payment method id, amount)
  bool waive_service_charge = false;
  std::optional<api::ApprovalView> approval;
  std::optional<std::string> customer_id;
};

// The bill discount a settle resolved, with the approval that covers it when one was needed.
struct SettleDiscount {
  std::string kind;
  std::int64_t amount = 0;
  std::optional<std::int64_t> percent_bps;
  std::optional<api::ApprovalView> approval;
};

struct SettlePieces {
  std::function<Result<void>(const SettleTicketInput&)> check_redemptions;
  // The payment method ids offered at the session's branch.
  std::function<Result<std::vector<std::string>>()> branch_method_ids;
  std::function<Result<std::optional<SettleDiscount>>(const SettleTicketInput&)> bill_discount;
  // held lock: spends the approval the bill discount passed with, in the settle's transaction
  // (not called when the queued command is already on its way and nothing is written).
  std::function<Result<void>(const store::StoreLock&, const SettleTicketInput&, const api::ApprovalView&)>
      record_discount_approval;
  std::function<Result<std::optional<ledger::TicketBillView>>(const SettleTicketInput&)> price_bill;
  std::function<ledger::TicketBillView(const SettleTicketInput&)> fallback_bill;
  // The bounded flush of the outbox after the commit.
  std::function<void(std::string_view key)> flush;
};

// `now` is the clock plus the server skew; `skew_secs` that skew (the command's stamp). Answers
// the server's order id, or none while the service has not answered.
Result<std::optional<std::string>> settle_ticket(store::Store& store, const session::SessionSlot& session,
                                                 const SettlePieces& pieces, const SettleTicketInput& input,
                                                 const DateTime& now, std::int64_t skew_secs);

}  // namespace velto::checkout
