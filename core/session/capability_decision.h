// Capability decisions: whether one person's grants allow an act, need a manager's approval or
// deny it, and why; whether an approver may approve an act for someone else; and the answer the
// UI receives. Pure functions of their values (the catalogue is read-only): no session, no store.
//
// evaluate_grant, first answer wins:
//   1. a capability the catalogue does not list: deny, not held;
//   2. held (its key in `capabilities`, byte for byte):
//      a. limits for it with `own` set while the act's own is not yes: not yours;
//      b. else the first of max_amount/amount, max_percent/percent, max_value/value,
//         max_age_minutes/age whose limit and figure are both present and the figure above the
//         limit (equal passes): over limit;
//      a refusal of (a) or (b) is needs approval when the capability is approvable, else deny;
//      c. else allow;
//   3. not held: needs approval when approvable and listed in `ask_manager`, else deny; not held.
//
// decide_capability (the approver check): the approver being the acting user refuses first
// (same person); otherwise anything but allow of the approver's own evaluation refuses with its
// reason, so an approver must hold the capability outright, within the approver's own limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/session/policy_context.h"
#include "core/session/session.h"
#include "rules/capability_request.h"

namespace velto::session {

enum class Decision : std::uint8_t { allow, needs_approval, deny };

enum class Reason : std::uint8_t { none, not_held, over_limit, same_person, not_yours, signed_out };

struct GrantOutcome {
  Decision decision = Decision::deny;
  Reason reason = Reason::none;  // none exactly for allow

  bool operator==(const GrantOutcome&) const = default;
};

// The answer to the UI: "allow", "needs_approval" or "deny", and the reason's text in the
// core's language (empty for allow).
struct ActDecisionView {
  std::string decision;
  std::string reason;

  bool operator==(const ActDecisionView&) const = default;
};

// The request of an act named by its capability key with an amount, an age in minutes and an
// own flag; no percentage, no value.
rules::CapabilityRequest named_capability_request(std::string_view key, std::optional<std::int64_t> amount_minor,
                                                  std::optional<std::int64_t> age_minutes, std::optional<bool> own);

// The grants by capability number: keys the catalogue does not list are dropped (held, asked
// for and limited alike); kinds 0, owner copied.
PolicyContext policy_context_from_grants(const AuthzGrants& grants);

// The decision on a capability number already looked up (0 or a number without a row: deny).
GrantOutcome evaluate_grant(const PolicyContext& context, std::uint16_t number,
                            const rules::CapabilityRequest& request);
GrantOutcome evaluate_grant(const PolicyContext& context, const rules::CapabilityRequest& request);
GrantOutcome evaluate_grant(const AuthzGrants& grants, const rules::CapabilityRequest& request);

// None: the approver may approve. Otherwise the reason of the refusal.
std::optional<Reason> decide_capability(const PolicyContext& approver, std::string_view approver_id,
                                        std::string_view requester_id, const rules::CapabilityRequest& request);
std::optional<Reason> decide_capability(const AuthzGrants& approver, std::string_view approver_id,
                                        std::string_view requester_id, const rules::CapabilityRequest& request);

// "approval.why_not_held", "approval.why_over_limit", "approval.why_same_person",
// "approval.why_not_yours", "approval.why_signed_out"; empty for none.
std::string_view reason_text_key(Reason reason);
// The reason's text in `locale` (empty for none).
std::string reason_text(Reason reason, std::string_view locale);

std::string_view decision_word(Decision decision);
ActDecisionView decision_view(GrantOutcome outcome, std::string_view locale);

}  // namespace velto::session
