/*
 * Decides whether the signed-in user may resume or discard a held order, and obtains or checks a
 * manager's approval for it. Each path first looks the order up and derives a rule from its
 * creator, its creation time, the user and the clock. The view turns a failed lookup into a
 * decision, while the gate and the approval request return it as an error. The approval and the
 * gate name the same target for an order, which ties the two together.
 */
#include "core/cart/held_order_acts.h"

#include <algorithm>

#include "core/cart/held_orders.h"
#include "core/session/approval_use.h"
#include "core/session/manager_approval.h"

namespace velto::cart {

namespace {

// Signed out gives an empty id instead of an error, so callers must treat an empty id as nobody.
std::string signed_in_user(const session::SessionSlot& session) {
  const auto snapshot = session.snapshot();
  return snapshot ? snapshot->user_id : std::string();
}

}  // namespace

std::string held_discard_act_key(std::string_view held_id) {
  std::string key = "held_discard:";
  key += held_id;
  return key;
}

Result<session::HeldOrderActRule> held_order_act_rule(store::Store& store, const session::SessionSlot& session,
                                                      const DateTime& now, std::string_view held_id) {
  auto held = load_held_mirror(store);
  if (!held) return fail(held.error());
  const auto it = std::find_if(held->begin(), held->end(), [&](const HeldWire& h) { return h.id == held_id; });
  if (it == held->end()) return fail(VeltoError::validation("draft", "held order not found"));
  return session::held_order_act_rule_of(it->created_by, it->created_at, signed_in_user(session), now);
}

session::ActDecisionView decide_draft_act_core(store::Store& store, const session::SessionSlot& session,
                                               const DateTime& now, std::string_view locale, std::string_view act,
                                               std::string_view held_id) {
  const std::string user = signed_in_user(session);
  std::optional<session::HeldOrderActRule> rule;
  // The rule is made only when the earlier answers (act word, signed in) leave it to decide.
  if ((act == "resume" || act == "discard") && !user.empty()) {
    // A failed lookup is dropped on purpose and leaves `rule` empty; decide_draft_act then has to
    // answer without one.
    if (auto r = held_order_act_rule(store, session, now, held_id)) rule = *r;
  }
  return session::decision_view(session::decide_draft_act(session, act, user, rule), locale);
}

Result<bool> apply_queue_act(store::Store& store, const session::SessionSlot& session, const DateTime& now,
                             std::string_view locale, bool discard, std::string_view held_id,
                             const std::optional<api::ApprovalView>& approval) {
  auto rule = held_order_act_rule(store, session, now, held_id);
  if (!rule) return fail(rule.error());
  const std::string user = signed_in_user(session);
  const session::GrantOutcome outcome =
      session::decide_draft_act(session, discard ? "discard" : "resume", user, *rule);
  // A resume must stop here, because the act built below carries the discard key: an approval
  // given for a discard could otherwise be weighed for a resume.
  if (!discard && outcome.decision == session::Decision::needs_approval) {
    return fail(VeltoError::forbidden("held_order", session::reason_text(outcome.reason, locale)));
  }
  const session::ApprovedAct act{session::draft_act_request(*rule), held_discard_act_key(held_id),
                                 session::held_order_target(held_id)};
  auto passed = session::pass_act(store, outcome, act, user, approval, "held_order", locale);
  if (!passed) return fail(passed.error());
  // An empty optional means the act passed without an approval, so the answer is false, as for a
  // user discarding their own order.
  return passed->has_value();
}

Result<api::ApprovalView> approve_draft_act(store::Store& store, const session::SessionSlot& session,
                                            const DateTime& now, std::string_view locale, std::string_view pin,
                                            std::string_view act, std::string_view held_id) {
  if (act != "resume" && act != "discard") return fail(VeltoError::validation("act", "unknown queue act"));
  auto rule = held_order_act_rule(store, session, now, held_id);
  if (!rule) return fail(std::move(rule.error()));
  // This comes after the lookup, so resuming an id that is not held reports "held order not found"
  // instead of this message.
  if (act == "resume") return fail(VeltoError::validation("act", "resuming a held order needs no approval"));
  // Only "discard" gets this far, so the capability can be fixed. Passing the order's target
  // limits the approval to this one order.
  return session::approve_capability(session, store, locale, pin, "orders.void", std::nullopt, rule->age_minutes,
                                     rule->own, session::held_order_target(held_id));
}

}  // namespace velto::cart
