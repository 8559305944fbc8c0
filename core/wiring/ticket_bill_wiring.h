// The open-ticket bill calls of the bridge with the core's store and session bound: the bill of a
// ticket with the rewards picked on the charge sheet, and the ticket's lines a reward may cover.
// Both load the ticket as the local caches hold it (checkout::load_open_ticket) on the caller's
// thread and do no network work; each store read holds the store lock for itself only.
//
// bill_with_rewards: none for a ticket unknown here; else checkout::bill_with_reward_lines of the
// loaded ticket. A store failure reading the outbox is returned.
// ticket_reward_lines: the loaded ticket's candidate lines (checkout::reward_candidate_lines_from_bill:
// voided lines, also those whose void is queued, and lines without an id left out); never fails:
// an unknown ticket or a failed read gives the empty list.
//
// The bill discount by ticket id: resolve_bill_discount loads the ticket (an unknown ticket or a
// failed read counts as none: no own discount, no subtotal, so no cap), reads the catalog's presets
// (unreadable: none) and resolves the teller's choice (checkout::resolve_bill_discount); it never
// fails. bill_discount_preview, decide_bill_discount and approve_bill_discount answer checkout's
// preview, the signed-in session's decision and a manager's approval (PIN) of that resolution, in the
// core's display locale.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "api/models/order_requests.h"
#include "core/cart/reward_line_input.h"
#include "core/checkout/bill_discount.h"
#include "core/ledger/settled_bill.h"
#include "core/loyalty/checkout_redemption.h"

namespace velto {

class Core;

Result<std::optional<ledger::TicketBillView>> bill_with_rewards(
    Core& core, std::string_view ticket_id, std::span<const loyalty::CheckoutRedemption> redemptions,
    const std::optional<std::string>& discount_kind, std::optional<double> discount_value, bool waive_service_charge);

std::vector<cart::RewardLineInput> ticket_reward_lines(Core& core, std::string_view ticket_id);

std::optional<checkout::ResolvedBillDiscount> resolve_bill_discount(Core& core, std::string_view ticket_id,
                                                                    const checkout::BillDiscountChoice& choice);
checkout::BillDiscountPreview bill_discount_preview(Core& core, std::string_view ticket_id,
                                                    const checkout::BillDiscountChoice& choice);
session::ActDecisionView decide_bill_discount(Core& core, std::string_view ticket_id,
                                              const checkout::BillDiscountChoice& choice);
Result<api::ApprovalView> approve_bill_discount(Core& core, std::string_view pin, std::string_view ticket_id,
                                                const checkout::BillDiscountChoice& choice);

}  // namespace velto
