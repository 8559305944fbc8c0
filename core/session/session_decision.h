// The decision for the signed-in user on one act, and its answer to the UI.
//
// decide_for_session: an unknown capability is deny, not held. With the session's
// authorisation grants, evaluate_grant on the PolicyContext the session made when they were set
// (under the session's shared lock, a few look-ups); without them, or signed out, allow when
// core_can holds the key, else deny, not held (the act's figures play no part then).
// decide_prepared_capability: that decision as the UI's view, its reason in `locale`.
// decide_named_capability: the same for a key with an amount, an age in minutes and an own flag
// (no percentage, no value).
// None of them fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "rules/capability_request.h"

namespace velto::session {

GrantOutcome decide_for_session(const SessionSlot& session, const rules::CapabilityRequest& request);

ActDecisionView decide_prepared_capability(const SessionSlot& session, std::string_view locale,
                                           const rules::CapabilityRequest& request);

ActDecisionView decide_named_capability(const SessionSlot& session, std::string_view locale, std::string_view key,
                                        std::optional<std::int64_t> amount_minor,
                                        std::optional<std::int64_t> age_minutes, std::optional<bool> own);

}  // namespace velto::session
