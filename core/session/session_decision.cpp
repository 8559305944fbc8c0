#include "core/session/session_decision.h"

#include "core/session/capability_catalogue.h"
#include "core/session/session_can.h"

namespace velto::session {

GrantOutcome decide_for_session(const SessionSlot& session, const rules::CapabilityRequest& request) {
  const std::uint16_t number = parse_capability(request.capability);
  if (number == 0) return {Decision::deny, Reason::not_held};
  // The grants' decision form was made when they were set: the evaluation (a few look-ups) runs
  // on it under the shared lock, nothing copied.
  const auto held = session.with_policy([&](const PolicyContext* policy) -> std::optional<GrantOutcome> {
    if (policy == nullptr) return std::nullopt;
    return evaluate_grant(*policy, number, request);
  });
  if (held) return *held;
  const auto state = session.state();
  if (state && session_can(*state, request.capability)) return {Decision::allow, Reason::none};
  return {Decision::deny, Reason::not_held};
}

ActDecisionView decide_prepared_capability(const SessionSlot& session, std::string_view locale,
                                           const rules::CapabilityRequest& request) {
  return decision_view(decide_for_session(session, request), locale);
}

ActDecisionView decide_named_capability(const SessionSlot& session, std::string_view locale, std::string_view key,
                                        std::optional<std::int64_t> amount_minor,
                                        std::optional<std::int64_t> age_minutes, std::optional<bool> own) {
  return decide_prepared_capability(session, locale, named_capability_request(key, amount_minor, age_minutes, own));
}

}  // namespace velto::session
