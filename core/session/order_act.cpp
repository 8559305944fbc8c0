/*
 * Hands a sale's age and ownership to the shared capability code, for a decision without a PIN or
 * an approval with one; it keeps no state of its own.
 */
#include "core/session/order_act.h"

#include "core/session/approval_use.h"
#include "core/session/manager_approval.h"
#include "core/session/session_decision.h"

namespace velto::session {

ActDecisionView decide_order_act(const SessionSlot& session, std::string_view locale, std::string_view key,
                                 std::optional<std::int64_t> amount_minor, const SaleFacts& sale) {
  // The sale's key plays no part in the decision. Facts the ledger lacks go on as none, not as
  // zero or false.
  return decide_named_capability(session, locale, key, amount_minor, sale.age_minutes, sale.own);
}

Result<api::ApprovalView> approve_order_act(const SessionSlot& session, store::Store& store, std::string_view locale,
                                            std::string_view pin, std::string_view key,
                                            std::optional<std::int64_t> amount_minor, const SaleFacts& sale) {
  return approve_capability(session, store, locale, pin, key, amount_minor, sale.age_minutes, sale.own,
                            order_target(sale.key));
}

}  // namespace velto::session
