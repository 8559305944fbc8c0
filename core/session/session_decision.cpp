#include "core/session/session_decision.h"

#include "core/session/capability_catalogue.h"
#include "core/session/session_can.h"

namespace velto::session {

GrantOutcome decide_for_session(const SessionSlot& session, const rules::CapabilityRequest& request) {
  if (find_capability(request.capability) == nullptr) return {Decision::deny, Reason::not_held};
  const auto state = session.state();
  if (state && state->authz) return evaluate_grant(*state->authz, request);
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
