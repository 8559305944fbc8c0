// The decision and the gate of resuming or discarding a held order, over the held orders of kv
// "held:mirror" (session/held_order_act.h holds the rules).
//
// held_order_act_rule: the rule of the held order whose "id" is `held_id`, for the signed-in
// user (empty when signed out) at `now` (the clock with the server skew); the store's error
// unchanged; no such order: validation "draft" / "held order not found".
// decide_draft_act_core: decide_draft_act as the UI's view; never fails (a rule that cannot be
// made is deny, not held).
// apply_queue_act, the gate: the rule first (its error ends it); the act is "discard" with
// "orders.void" or "resume" with no capability; allow passes with no approval used; needs
// approval passes only for a discard, with a given approval that fits the act, was issued for this
// held order (session::held_order_target) and is not spent on another (session/approval_use.h),
// and then answers that an approval was used;
// anything else fails with forbidden "held_order" / the decision's reason text.
// The discard that commits records the approval it used with record_approval_use under
// held_discard_act_key(held_id), for the held order's target, in its own transaction.
// approve_draft_act: a manager's approval of an act on a held order. The act must be "resume" or
// "discard" exactly (validation "act" "unknown queue act"); then the order's rule (its errors as
// held_order_act_rule gives them); "resume" needs none (validation "act" "resuming a held order
// needs no approval"); "discard" asks session::approve_capability for "orders.void" with the
// order's age in minutes and whether it is the user's own, for this held order only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/session/capability_decision.h"
#include "core/session/held_order_act.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::cart {

// "held_discard:" + the held order id.
std::string held_discard_act_key(std::string_view held_id);

Result<session::HeldOrderActRule> held_order_act_rule(store::Store& store, const session::SessionSlot& session,
                                                      const DateTime& now, std::string_view held_id);

session::ActDecisionView decide_draft_act_core(store::Store& store, const session::SessionSlot& session,
                                               const DateTime& now, std::string_view locale, std::string_view act,
                                               std::string_view held_id);

// True when an approval was used.
Result<bool> apply_queue_act(store::Store& store, const session::SessionSlot& session, const DateTime& now,
                             std::string_view locale, bool discard, std::string_view held_id,
                             const std::optional<api::ApprovalView>& approval);

Result<api::ApprovalView> approve_draft_act(store::Store& store, const session::SessionSlot& session,
                                            const DateTime& now, std::string_view locale, std::string_view pin,
                                            std::string_view act, std::string_view held_id);

}  // namespace velto::cart
