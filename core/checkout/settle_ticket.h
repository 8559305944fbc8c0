// Settling an open ticket (a table's bill): one "settle_open_ticket" command and the local order
// row that makes the sale count in the till at once, in one store transaction (settle_ticket); its
// owner then waits a short while for the outbox to send it and reads the server's order id when the
// service already answered (settled_order_id).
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
//   settled_order_id answers none on any failure.
// - Amounts go into the request's 32-bit fields through to_minor32: one that does not fit is
//   refused before anything is written, never wrapped.
//
// | step | what                                                                 | failure                    |
// |------|----------------------------------------------------------------------|----------------------------|
// | 1    | waiving the service charge needs orders/waive_service                | validation "waive_service_charge": "removing the service charge needs the waive service charge permission" |
// | 2    | the till id is a UUID                                                | validation "till_id": "bad shift id" |
// | 3    | the loyalty redemptions, when any (loyalty::check_loyalty_redemptions| its error                  |
// |      | over the loaded ticket's reward lines; none when it is unknown here)  |                            |
// | 4    | payment, split and tip methods in the catalog are offered here       | validation "payment_method": "payment method not available here" |
// |      | (menu::offered_payment_method_ids for the session's branch and user  |                            |
// |      | and this terminal's LAN device id)                                   |                            |
// | 5    | the payment method is in the catalog; its name is sent               | validation "payment_method": "unknown payment method" |
// | 6    | a tendered amount is not negative (any method)                       | validation "amount_tendered": "amount cannot be negative" |
// | 6-11 | the request: tendered, tip (> 0) and its method's name, discount     | the discount's refusal     |
// |      | arguments and the resolved bill discount (resolve_bill_discount of   |                            |
// |      | the loaded ticket and the cached presets, then session::gate_act on  |                            |
// |      | "bill_discount:" + ticket id with the given approval, resource       |                            |
// |      | "discount": a too-small approval, or one spent elsewhere, fails), the |                            |
// |      | loyalty member (a UUID), the customer, splits whose method is in the |                            |
// |      | catalog, redemptions                                                 |                            |
// | 12   | the bill with its rewards (bill_with_reward_lines of the loaded      | its error                  |
// |      | ticket; none when it is unknown here); "total_amount" when priced    |                            |
// |      | and no redemptions                                                   |                            |
// | 13   | split legs sum to the priced total                                   | validation "splits": "split payments ({}) must sum to the total ({})" |
// | 15   | the local order: project_settled_ticket of the priced bill, else    |                            |
// |      | ticket_bill_without_rewards (a zero bill at the session's rates)     |                            |
// | 17   | dependency: the latest open item of the ticket, the till and the    | the store's error          |
// |      | customer ("customer:" + id) when one is set                         |                            |
// | 18   | the transaction, with customers::apply_settle_customer and the      | the store's error, or the  |
// |      | discount's approval spent on the same key in it; a sale of the       | spent approval's refusal;  |
// |      | ticket already in the ledger that no settle queued here made (a       | validation "ticket_id":    |
// |      | peer's mirrored settle, the service's sale) refuses it all            | kBillAlreadyCharged        |
// | 19   | a cleared customer: customers::queue_order_customer(ticket, none)   | never (reported as         |
// |      |                                                                      | "customers.settle_removed") |
// | 20   | the owner's bounded flush of the outbox                              | never                      |
// | 21   | settled_order_id: the id map "order" / ticket id + ":settle"         | never (none on failure)    |
//
// The customer: with a loyalty member id (a UUID), customers::reconcile_sale_customer of the named
// customer and the member; when it answers none the bill's customer is kept, else (and without a
// member) customers::settle_customer_choice decides keep, set (sent as "customer_id") or clear.
//
// The ticket is loaded (load_open_ticket) once per settle, on first need: the loyalty check when
// there are redemptions, else the bill discount; a store failure loading it is that step's error.
// What the settle takes of its owner comes as SettleContext; its one seam is the one that reaches
// past this terminal's store: the cloud. The loyalty programme is the branch's settings as this
// terminal holds them (customers::read_loyalty_program), read only for a settle with redemptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/checkout_cloud.h"
#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/time/clock.h"
#include "base/time/datetime.h"
#include "core/checkout/checkout_input.h"
#include "core/loyalty/checkout_redemption.h"
#include "core/session/session.h"
#include "core/store/store.h"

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

// What a settle takes of its owner, read when the settle begins.
struct SettleContext {
  store::Store& store;
  const session::SessionSlot& session;
  // The member's balance, refreshed from the service for a settle with redemptions, bounded on
  // `sleeper`.
  const api::CheckoutCloud& cloud;
  Sleeper& sleeper;
  std::string locale;         // the refusals' texts
  std::string lan_device_id;  // this terminal's, for the payment availability
  DateTime now;               // the clock plus the server skew
  std::int64_t skew_secs = 0; // that skew (the command's stamp)
};

// The refusal of a settle of a bill that already has a sale no settle of this terminal's made:
// another terminal charged it (its settle mirrored here), or the service's sale of it is here.
inline constexpr std::string_view kBillAlreadyCharged = "this bill is already charged";

// The id of the queued settle of `ticket_id` (the item the flush hands the event publisher).
std::string settle_item_id(std::string_view ticket_id);

// Steps 1 to 19: the settle checked and committed.
Result<void> settle_ticket(const SettleContext& context, const SettleTicketInput& input);
// Step 21: the server's order id of the settle of `ticket_id`, or none while the service has not
// answered (and on any failure of the look-up).
std::optional<std::string> settled_order_id(store::Store& store, std::string_view ticket_id);

}  // namespace velto::checkout
