/*
 * Forwards the bridge's open-ticket bill calls to the checkout functions, taking store and session
 * from the core at each call. No state is kept here between calls, so preview, decision and
 * approval each work from the ticket id and choice they are handed, not from an earlier call's
 * result.
 */
#include "core/wiring/ticket_bill_wiring.h"

#include "core/checkout/ticket_bill.h"
#include "core/core.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto {

// There are two layers to test before reading the bill: the Result may hold an error, and a
// successful Result may hold an empty optional.
Result<std::optional<ledger::TicketBillView>> bill_with_rewards(
    Core& core, std::string_view ticket_id, std::span<const loyalty::CheckoutRedemption> redemptions,
    const std::optional<std::string>& discount_kind, std::optional<double> discount_value, bool waive_service_charge) {
  return checkout::ticket_bill_with_rewards(core.store(), core.session(), ticket_id, redemptions, discount_kind,
                                            discount_value, waive_service_charge);
}

std::vector<cart::RewardLineInput> ticket_reward_lines(Core& core, std::string_view ticket_id) {
  return checkout::ticket_reward_lines(core.store(), core.session(), ticket_id);
}

std::optional<checkout::ResolvedBillDiscount> resolve_bill_discount(Core& core, std::string_view ticket_id,
                                                                    const checkout::BillDiscountChoice& choice) {
  return checkout::resolve_ticket_bill_discount(core.store(), core.session(), ticket_id, choice);
}

checkout::BillDiscountPreview bill_discount_preview(Core& core, std::string_view ticket_id,
                                                    const checkout::BillDiscountChoice& choice) {
  return checkout::ticket_bill_discount_preview(core.store(), core.session(), ticket_id, choice);
}

// Takes the same ticket and choice as the preview. Only this call and the approval also pass the
// display locale.
session::ActDecisionView decide_bill_discount(Core& core, std::string_view ticket_id,
                                              const checkout::BillDiscountChoice& choice) {
  return checkout::decide_ticket_bill_discount(core.store(), core.session(), core.current_locale(), ticket_id, choice);
}

Result<api::ApprovalView> approve_bill_discount(Core& core, std::string_view pin, std::string_view ticket_id,
                                                const checkout::BillDiscountChoice& choice) {
  return checkout::approve_ticket_bill_discount(core.store(), core.session(), core.current_locale(), pin, ticket_id,
                                                choice);
}

}  // namespace velto
