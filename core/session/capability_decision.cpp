/*
 * Turns text-keyed grants into a PolicyContext keyed by capability number, then judges a request
 * against it. The evaluate_grant overloads convert what they are given and forward to the one that
 * takes a number, so a rule changed there also reaches both forms of decide_capability. Callers
 * that decide often can build the context once and reuse it; the AuthzGrants overloads rebuild it
 * on every call. The outcome stays an enum pair until decision_view turns it into words and
 * localised text.
 */
#include "core/session/capability_decision.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/session/capability_catalogue.h"
#include "core/text/catalog.h"

namespace velto::session {

namespace {

// Tests presence, not truth, of both sides: a limit of 0 still binds, so a figure of 0 passes and
// 1 is over. A missing limit or a missing figure is never over.
bool over(const std::optional<std::int64_t>& limit, const std::optional<std::int64_t>& figure) {
  return limit && figure && *figure > *limit;
}

// Used just for capabilities that are held but refused by a limit; the path for those not held
// also needs ask_manager, so it does not come through here.
GrantOutcome refused(const CapabilityMeta& meta, Reason reason) {
  return {meta.approvable ? Decision::needs_approval : Decision::deny, reason};
}

}  // namespace

rules::CapabilityRequest named_capability_request(std::string_view key, std::optional<std::int64_t> amount_minor,
                                                  std::optional<std::int64_t> age_minutes, std::optional<bool> own) {
  return rules::CapabilityRequest{
      .capability = std::string(key), .amount_minor = amount_minor, .age_minutes = age_minutes, .own = own};
}

PolicyContext policy_context_from_grants(const AuthzGrants& grants) {
  PolicyContext context;
  // An unlisted key parses to 0. evaluate_grant turns number 0 away before it looks at caps or
  // ask_manager, so such a key cannot allow anything.
  for (const std::string& key : grants.capabilities) context.caps.add(parse_capability(key));
  for (const std::string& key : grants.ask_manager) context.ask_manager.add(parse_capability(key));
  for (const auto& [key, limits] : grants.limits) {
    if (const std::uint16_t n = parse_capability(key); n != 0) context.limits.insert_or_assign(n, limits);
  }
  context.owner = grants.owner;
  return context;
}

GrantOutcome evaluate_grant(const PolicyContext& context, std::uint16_t number,
                            const rules::CapabilityRequest& request) {
  // Number 0 skips the catalogue lookup; a null meta then covers both 0 and a number without a
  // row, and the lines below may dereference it.
  const CapabilityMeta* meta = number == 0 ? nullptr : capability_meta(number);
  if (meta == nullptr) return {Decision::deny, Reason::not_held};
  // Settled before the limits are read, so limits listed for a capability that is not held have no
  // effect.
  if (!context.caps.has(number)) {
    if (meta->approvable && context.ask_manager.has(number)) return {Decision::needs_approval, Reason::not_held};
    return {Decision::deny, Reason::not_held};
  }
  const auto limits = context.limits.find(number);
  if (limits == context.limits.end()) return {Decision::allow, Reason::none};
  const api::Limits& l = limits->second;
  // Comparing the optional with true makes an unknown own count as not own: absent and false both
  // refuse, and just an explicit true goes on to the figures.
  if (l.own && request.own != true) return refused(*meta, Reason::not_yours);
  if (over(l.max_amount, request.amount_minor) || over(l.max_percent, request.percent_bps) ||
      over(l.max_value, request.value_minor) || over(l.max_age_minutes, request.age_minutes)) {
    return refused(*meta, Reason::over_limit);
  }
  return {Decision::allow, Reason::none};
}

GrantOutcome evaluate_grant(const PolicyContext& context, const rules::CapabilityRequest& request) {
  return evaluate_grant(context, parse_capability(request.capability), request);
}

GrantOutcome evaluate_grant(const AuthzGrants& grants, const rules::CapabilityRequest& request) {
  return evaluate_grant(policy_context_from_grants(grants), request);
}

std::optional<Reason> decide_capability(const PolicyContext& approver, std::string_view approver_id,
                                        std::string_view requester_id, const rules::CapabilityRequest& request) {
  if (approver_id == requester_id) return Reason::same_person;
  const GrantOutcome outcome = evaluate_grant(approver, request);
  // An approver whose own outcome is needs_approval is refused too, so one approval cannot rest on
  // a further one.
  if (outcome.decision == Decision::allow) return std::nullopt;
  return outcome.reason;
}

std::optional<Reason> decide_capability(const AuthzGrants& approver, std::string_view approver_id,
                                        std::string_view requester_id, const rules::CapabilityRequest& request) {
  return decide_capability(policy_context_from_grants(approver), approver_id, requester_id, request);
}

std::string_view reason_text_key(Reason reason) {
  switch (reason) {
    case Reason::none:
      return "";
    case Reason::not_held:
      return "approval.why_not_held";
    case Reason::over_limit:
      return "approval.why_over_limit";
    case Reason::same_person:
      return "approval.why_same_person";
    case Reason::not_yours:
      return "approval.why_not_yours";
    case Reason::signed_out:
      return "approval.why_signed_out";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::string reason_text(Reason reason, std::string_view locale) {
  if (reason == Reason::none) return {};
  return text::catalog_lookup(locale, reason_text_key(reason));
}

std::string_view decision_word(Decision decision) {
  switch (decision) {
    case Decision::allow:
      return "allow";
    case Decision::needs_approval:
      return "needs_approval";
    case Decision::deny:
      return "deny";
  }
  return "deny";
}

ActDecisionView decision_view(GrantOutcome outcome, std::string_view locale) {
  // Returns before any catalogue lookup, so an allow has an empty reason in every locale.
  if (outcome.decision == Decision::allow) return {"allow", ""};
  return {std::string(decision_word(outcome.decision)), reason_text(outcome.reason, locale)};
}

}  // namespace velto::session
