// The rule every approved act follows: a manager's approval lets exactly the act it was given
// for go ahead, once, and only if this terminal issued it and not too long ago.
//
// approval_fits (pure): the approval covers the act for this actor when its capability is the
// act's capability, its approver is not the acting user, and each figure the act has (amount,
// percentage, value) is present in the approval and not above it. An act's age and own flag are
// weighed when the manager approves, not here.
//
// Issuing: every approval the manager's PIN check gives out is recorded in the store as kv
// "approval_issued:" + the approval id = the approval's text form with one more member, "target",
// with the time it was issued as the row's stamp (record_approval_issued). An approval serves only
// while that record is there, equal to the approval as given, and not older than the window (30
// days): a hand-made or altered approval, or an old one, is refused like a spent one.
//
// Target: what the approval was given for, named when it is issued: "order:" + the sale's ledger
// key (a void, a refund), "sale:" + the cart's sale id (a cart discount), "ticket:" + the bill (a
// bill discount), "held:" + the held order id (discarding it); empty for an approval of no one
// thing (a waste entry, a staff drink, an approval asked by capability alone). An act names the
// target it needs (ApprovedAct::target) and only an approval issued for exactly that target serves
// it, so a void approved for one sale voids no other, and a discount approved on the walk-in cart
// gives nothing on a table's. A record written before approvals named their target (no "target"
// member) serves an act with no target, and an act with one only when it is already spent on that
// very act (a cart that kept it across the update); an unspent one is asked for again.
//
// Spending: the act's key names what the approval is spent on ("discount:sale:" + the cart's sale,
// "held_discard:" + the held order id, "void:" + the order id ...). The act that commits records
// the approval in its own transaction, kv "approval_used:" + the approval id = the act's key
// (record_approval_use); from then on the id passes again only for that key, so retrying or
// changing the same act works while the same approval on another sale or order does not.
//
// Pruning (when an approval is issued or spent): issued records older than the window go, then
// use records older than the window whose issued record is gone. A use record never goes while its
// approval could still pass, so pruning never makes a spent approval usable again; use records
// written before approvals were recorded have no issued record and simply age out.
//
// pass_act: the gate of an act the policy has decided: allow passes with no approval to keep;
// needs approval passes only with a given approval that fits, was issued here within the window
// for the act's target and is not spent on another key, which is then returned to be kept;
// anything else fails with
// forbidden, the caller's resource and the decision's reason text in `locale`.
// gate_act: pass_act of the signed-in session's decision (decide_for_session) on the act.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/sqlite/connection.h"
#include "base/time/clock.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "rules/capability_request.h"

namespace velto::session {

inline constexpr std::string_view kApprovalIssuedPrefix = "approval_issued:";
inline constexpr std::string_view kApprovalUsedPrefix = "approval_used:";
// How long an approval serves after it was issued, and how long its records are kept.
inline constexpr std::int64_t kApprovalUseRetentionMs = 2'592'000'000;  // 30 days

// One act that a manager's approval may let through: its capability and figures, the key the
// approval is spent on, and the target the approval must have been issued for (empty: none).
struct ApprovedAct {
  rules::CapabilityRequest request;
  std::string key;
  std::string target;
};

// The targets approvals are issued for (see the file comment).
std::string order_target(std::string_view order_key);
std::string cart_sale_target(std::string_view sale_id);
std::string ticket_target(std::string_view ticket_id);
std::string held_order_target(std::string_view held_id);

bool approval_fits(const api::ApprovalView& approval, const rules::CapabilityRequest& act, std::string_view actor_id);

// Whether the approval id is unspent, or spent on `act_key` itself.
Result<bool> approval_unspent_for(sqlite::Connection& conn, std::string_view approval_id, std::string_view act_key);

// Whether the approval serves `act` now: issued here exactly as given, at most the window before
// `now_ms`, for the act's target, and unspent or spent on the act's key.
Result<bool> approval_serves(sqlite::Connection& conn, const api::ApprovalView& approval, const ApprovedAct& act,
                             std::int64_t now_ms);

// In the issuing call's transaction: records the approval as issued at `stamp` (store::utc_stamp
// form) for `target` and prunes what the window lets go.
Result<void> record_approval_issued(sqlite::Connection& conn, const api::ApprovalView& approval,
                                    std::string_view stamp, std::string_view target = {});

// In the committing act's transaction: fails with forbidden (`resource`, the text of
// "approval.why_not_held" in `locale`) when the approval does not serve the act (approval_serves);
// else records it as spent on the act's key and prunes.
Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, const ApprovedAct& act,
                                 const Clock& clock, std::string_view resource, std::string_view locale);
// The same with the transaction's kv stamp (store::utc_stamp form) as the time of the use.
Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, const ApprovedAct& act,
                                 std::string_view stamp, std::string_view resource, std::string_view locale);
// An act whose approvals name no target, spent on `act_key`.
Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, std::string_view act_key,
                                 const Clock& clock, std::string_view resource, std::string_view locale);
Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, std::string_view act_key,
                                 std::string_view stamp, std::string_view resource, std::string_view locale);

Result<std::optional<api::ApprovalView>> pass_act(store::Store& store, GrantOutcome outcome, const ApprovedAct& act,
                                                  std::string_view actor_id,
                                                  const std::optional<api::ApprovalView>& given,
                                                  std::string_view resource, std::string_view locale);

Result<std::optional<api::ApprovalView>> gate_act(const SessionSlot& session, store::Store& store,
                                                  const ApprovedAct& act,
                                                  const std::optional<api::ApprovalView>& given,
                                                  std::string_view resource, std::string_view locale);

}  // namespace velto::session
