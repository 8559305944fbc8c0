// The open-ticket bill calls of the bridge bound to the core: checkout's ticket_bill.h over the
// core's store and session, in the core's display locale. Each loads the ticket on the caller's
// thread and does no network work.
//
// bill_with_rewards: none for a ticket unknown here; ticket_reward_lines never fails; the bill
// discount by ticket id: resolve_bill_discount (never fails), bill_discount_preview,
// decide_bill_discount and approve_bill_discount (a manager's PIN).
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
#include "core/session/capability_decision.h"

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
