// Acts on a held (parked) order: taking it back into the cart ("resume") and throwing it away
// ("discard").
//
// held_order_act_rule_of (pure): own is yes when the held order names no creator or an empty
// one, when the signed-in user's id is empty, or when the creator is that user; age_minutes is
// the whole minutes from its "created_at" to now (minutes_between), none when "created_at" does
// not read as a time.
// minutes_between: whole seconds from `from` to `to` (truncated), divided by 60 (truncated);
// 0 when below 1, so a time in the future is 0 minutes.
//
// decide_draft_act, first answer wins:
//   1. an act word other than exactly "resume" or "discard": deny, not held;
//   2. nobody signed in (empty user id): deny, signed out;
//   3. no rule (the held order is missing or unreadable): deny, not held;
//   4. "resume", or a held order that is the user's own: allow;
//   5. "discard" of someone else's held order: the session's decision on draft_act_request.
// draft_act_request: "orders.void" with no amount, the rule's age and own no.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/time/datetime.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "rules/capability_request.h"

namespace velto::session {

inline constexpr std::string_view kDiscardCapability = "orders.void";

struct HeldOrderActRule {
  bool own = false;
  std::optional<std::int64_t> age_minutes;

  bool operator==(const HeldOrderActRule&) const = default;
};

std::int64_t minutes_between(const DateTime& from, const DateTime& to);

HeldOrderActRule held_order_act_rule_of(const std::optional<std::string>& created_by, std::string_view created_at,
                                        std::string_view user_id, const DateTime& now);

rules::CapabilityRequest draft_act_request(const HeldOrderActRule& rule);

GrantOutcome decide_draft_act(const SessionSlot& session, std::string_view act, std::string_view user_id,
                              const std::optional<HeldOrderActRule>& rule);

}  // namespace velto::session
