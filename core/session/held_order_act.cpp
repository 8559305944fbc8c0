/*
 * Decides whether a held order may be resumed or discarded. held_order_act_rule_of first reduces
 * the order to ownership and age; decide_draft_act then answers from that rule, and turns to the
 * session's capabilities only for discarding another user's order.
 */
#include "core/session/held_order_act.h"

#include "core/session/session_decision.h"

namespace velto::session {

std::int64_t minutes_between(const DateTime& from, const DateTime& to) {
  std::int64_t seconds = to.unix_seconds - from.unix_seconds;  // truncated toward zero below
  const std::int64_t nanos = static_cast<std::int64_t>(to.nanos) - static_cast<std::int64_t>(from.nanos);
  // Borrows a second when the nanoseconds run against the difference: from 10.9 s to 70.1 s is 60
  // less 1, so 59 seconds and 0 minutes, not 1. The next line mirrors this for negative spans.
  if (seconds > 0 && nanos < 0) --seconds;
  if (seconds < 0 && nanos > 0) ++seconds;
  const std::int64_t minutes = seconds / 60;
  return minutes < 1 ? 0 : minutes;
}

HeldOrderActRule held_order_act_rule_of(const std::optional<std::string>& created_by, std::string_view created_at,
                                        std::string_view user_id, const DateTime& now) {
  HeldOrderActRule rule;
  rule.own = !created_by || created_by->empty() || user_id.empty() || *created_by == user_id;
  // An unreadable time leaves the age absent rather than 0, and draft_act_request passes it on
  // that way.
  if (const auto at = DateTime::parse_rfc3339(created_at)) rule.age_minutes = minutes_between(*at, now);
  return rule;
}

rules::CapabilityRequest draft_act_request(const HeldOrderActRule& rule) {
  return named_capability_request(kDiscardCapability, std::nullopt, rule.age_minutes, false);
}

GrantOutcome decide_draft_act(const SessionSlot& session, std::string_view act, std::string_view user_id,
                              const std::optional<HeldOrderActRule>& rule) {
  if (act != "resume" && act != "discard") return {Decision::deny, Reason::not_held};
  if (user_id.empty()) return {Decision::deny, Reason::signed_out};
  // Must precede the reads of the rule below.
  if (!rule) return {Decision::deny, Reason::not_held};
  if (act == "resume" || rule->own) return {Decision::allow, Reason::none};
  return decide_for_session(session, draft_act_request(*rule));
}

}  // namespace velto::session
