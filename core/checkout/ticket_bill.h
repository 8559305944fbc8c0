// The bill of an open ticket by its id, as the charge sheet asks for it before a settle: the bill
// with the rewards picked, the ticket's lines a reward may cover, and the bill discount resolved
// against the ticket. Each loads the ticket as the local caches hold it (load_open_ticket) on the
// caller's thread and does no network work; each store read holds the store lock for itself only.
//
// ticket_bill_with_rewards: none for a ticket unknown here; else bill_with_reward_lines of the
// loaded ticket. A store failure reading the outbox is returned.
// ticket_reward_lines: the loaded ticket's candidate lines (reward_candidate_lines_from_bill:
// voided lines, also those whose void is queued, and lines without an id left out); never fails:
// an unknown ticket or a failed read gives the empty list.
//
// resolve_ticket_bill_discount loads the ticket (an unknown ticket or a failed read counts as
// none: no own discount, no subtotal, so no cap), reads the catalog's presets (unreadable: none)
// and resolves the teller's choice (resolve_bill_discount); it never fails. The preview, the
// signed-in session's decision and a manager's approval (PIN) answer of that resolution, in
// `locale` (bill_discount.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/cart/reward_line_input.h"
#include "core/checkout/bill_discount.h"
#include "core/ledger/settled_bill.h"
#include "core/loyalty/checkout_redemption.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::checkout {

Result<std::optional<ledger::TicketBillView>> ticket_bill_with_rewards(
    store::Store& store, const session::SessionSlot& session, std::string_view ticket_id,
    std::span<const loyalty::CheckoutRedemption> redemptions, const std::optional<std::string>& discount_kind,
    std::optional<double> discount_value, bool waive_service_charge);

std::vector<cart::RewardLineInput> ticket_reward_lines(store::Store& store, const session::SessionSlot& session,
                                                       std::string_view ticket_id);

std::optional<ResolvedBillDiscount> resolve_ticket_bill_discount(store::Store& store,
                                                                 const session::SessionSlot& session,
                                                                 std::string_view ticket_id,
                                                                 const BillDiscountChoice& choice);
BillDiscountPreview ticket_bill_discount_preview(store::Store& store, const session::SessionSlot& session,
                                                 std::string_view ticket_id, const BillDiscountChoice& choice);
session::ActDecisionView decide_ticket_bill_discount(store::Store& store, const session::SessionSlot& session,
                                                     std::string_view locale, std::string_view ticket_id,
                                                     const BillDiscountChoice& choice);
Result<api::ApprovalView> approve_ticket_bill_discount(store::Store& store, const session::SessionSlot& session,
                                                       std::string_view locale, std::string_view pin,
                                                       std::string_view ticket_id, const BillDiscountChoice& choice);

}  // namespace velto::checkout
