/*
 * Decides whether a manager's approval lets an act through, and keeps in the kv table what was
 * issued and what was spent. An act is checked twice: pass_act, directly or through gate_act,
 * tests the fit (approval_fits) and then the stored records (approval_serves) without writing, and
 * record_approval_use later repeats approval_serves on the committing connection before it writes
 * the use record. Both steps rely on an earlier record_approval_issued, since an approval without
 * an issued record serves nothing. The two writers prune old records just before they write.
 */
#include "core/session/approval_use.h"

#include <string>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "base/time/datetime.h"
#include "core/session/session_decision.h"
#include "core/store/kv.h"

namespace velto::session {

namespace {

// An absent figure in the act asks for nothing and is covered; a present one needs the same figure
// in the approval, and equal is enough. An act of 500 passes against 500, fails against 499, and
// fails against an approval with no such figure.
bool figure_covered(const std::optional<std::int64_t>& act, const std::optional<std::int64_t>& approved) {
  return !act || (approved && *act <= *approved);
}

std::string prefixed(std::string_view prefix, std::string_view approval_id) {
  std::string key(prefix);
  key += approval_id;
  return key;
}

std::string used_key(std::string_view approval_id) { return prefixed(kApprovalUsedPrefix, approval_id); }
std::string issued_key(std::string_view approval_id) { return prefixed(kApprovalIssuedPrefix, approval_id); }

// Whether a kv stamp lies before the cutoff; an unreadable stamp does not (its record is kept).
bool stamped_before(std::string_view stamp, std::int64_t cutoff_ms) {
  const auto at = DateTime::parse_rfc3339(stamp);
  return at && at->unix_millis() < cutoff_ms;
}

Result<std::vector<std::tuple<std::string, std::string>>> records_with_prefix(sqlite::Connection& conn,
                                                                             std::string_view prefix) {
  // The prefix is matched with substr and not LIKE, where the underscore in "approval_used:" would
  // be a wildcard. Rows are collected before returning, so callers can delete from kv while
  // looping over them.
  auto rows = conn.query_all<std::string, std::string>(
      "SELECT k, updated_at FROM kv WHERE k >= ?1 AND substr(k, 1, length(?1)) = ?1", prefix);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  return std::move(*rows);
}

// Issued records first, so that a use record is only let go once its approval can no longer pass.
Result<void> prune_approval_records(sqlite::Connection& conn, std::int64_t now_ms) {
  const std::int64_t cutoff_ms = now_ms - kApprovalUseRetentionMs;
  auto issued = records_with_prefix(conn, kApprovalIssuedPrefix);
  if (!issued) return fail(issued.error());
  for (const auto& [key, stamp] : *issued) {
    if (!stamped_before(stamp, cutoff_ms)) continue;
    if (auto d = store::kv_delete_on(conn, key); !d) return d;
  }
  auto used = records_with_prefix(conn, kApprovalUsedPrefix);
  if (!used) return fail(used.error());
  for (const auto& [key, stamp] : *used) {
    if (!stamped_before(stamp, cutoff_ms)) continue;
    // Swaps the prefix to find the partner row: "approval_used:A1" is looked up as
    // "approval_issued:A1". If that row outlived the first loop, for instance because its stamp is
    // unreadable, the use record stays however old it is.
    auto still_issued = store::kv_value_on(conn, issued_key(std::string_view(key).substr(kApprovalUsedPrefix.size())));
    if (!still_issued) return fail(still_issued.error());
    if (*still_issued) continue;
    if (auto d = store::kv_delete_on(conn, key); !d) return d;
  }
  return {};
}

Result<std::int64_t> stamp_millis(std::string_view stamp) {
  const auto at = DateTime::parse_rfc3339(stamp);
  if (!at) return fail(VeltoError::internal("approval: unreadable time " + std::string(stamp)));
  return at->unix_millis();
}

// An approval's issued record: the approval's text form with its target as one more member.
constexpr std::string_view kTargetMember = "target";

std::string issued_text(const api::ApprovalView& approval, std::string_view target) {
  // The target is written even when empty, so that approval_serves can tell an approval issued for
  // no target from a record that lacks the member.
  json::Value record = json::to_value(approval);
  record.set(std::string(kTargetMember), json::Value(std::string(target)));
  return json::to_string(record);
}

}  // namespace

// The prefix keeps ids of different kinds apart: ticket "B1" and held order "B1" give different
// targets. An empty id still gives "order:" and not the empty string, which stands for no target.
std::string order_target(std::string_view order_key) { return prefixed("order:", order_key); }
std::string cart_sale_target(std::string_view sale_id) { return prefixed("sale:", sale_id); }
std::string ticket_target(std::string_view ticket_id) { return prefixed("ticket:", ticket_id); }
std::string held_order_target(std::string_view held_id) { return prefixed("held:", held_id); }

bool approval_fits(const api::ApprovalView& approval, const rules::CapabilityRequest& act, std::string_view actor_id) {
  return approval.capability == act.capability && approval.approver_id != actor_id &&
         figure_covered(act.amount_minor, approval.amount_minor) &&
         figure_covered(act.percent_bps, approval.percent_bps) && figure_covered(act.value_minor, approval.value_minor);
}

Result<bool> approval_unspent_for(sqlite::Connection& conn, std::string_view approval_id, std::string_view act_key) {
  auto spent_on = store::kv_value_on(conn, used_key(approval_id));
  if (!spent_on) return fail(spent_on.error());
  return !*spent_on || **spent_on == act_key;
}

// Answers false for an approval that does not serve and fails only when a database read fails. The
// act's capability and figures are not compared here; pass_act does that beforehand with
// approval_fits.
Result<bool> approval_serves(sqlite::Connection& conn, const api::ApprovalView& approval, const ApprovedAct& act,
                             std::int64_t now_ms) {
  auto row = conn.query_optional<std::string, std::string>("SELECT v, updated_at FROM kv WHERE k=?1",
                                                           issued_key(approval.id));
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  if (!*row) return false;
  const auto& [text, stamp] = **row;
  const auto record = json::parse(text);
  if (!record) return false;
  const auto issued = json::from_value<api::ApprovalView>(*record);
  // Compares the whole approval with the stored one, so an approval issued for 500 and handed in
  // with 10000 is refused. The target member plays no part in this comparison.
  if (!issued || !(*issued == approval)) return false;
  const auto at = DateTime::parse_rfc3339(stamp);
  // An unreadable stamp refuses here, although pruning keeps such a record.
  if (!at || at->unix_millis() < now_ms - kApprovalUseRetentionMs) return false;

  auto spent_on = store::kv_value_on(conn, used_key(approval.id));
  if (!spent_on) return fail(spent_on.error());
  if (*spent_on && **spent_on != act.key) return false;
  const json::Value* target = record->find(kTargetMember);
  // A use record found by now carries the act's own key, since another key has already returned
  // false; has_value therefore means spent on this very act.
  if (target == nullptr) return act.target.empty() || spent_on->has_value();  // issued before targets were named
  const std::string* named = target->as_string();
  return named != nullptr && *named == act.target;
}

Result<void> record_approval_issued(sqlite::Connection& conn, const api::ApprovalView& approval,
                                    std::string_view stamp, std::string_view target) {
  auto now_ms = stamp_millis(stamp);
  if (!now_ms) return fail(now_ms.error());
  // The stamp has been parsed by now, so an unreadable one fails with nothing deleted or written.
  if (auto pruned = prune_approval_records(conn, *now_ms); !pruned) return pruned;
  return store::kv_set_on(conn, issued_key(approval.id), issued_text(approval, target), stamp);
}

Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, const ApprovedAct& act,
                                 std::string_view stamp, std::string_view resource, std::string_view locale) {
  auto now_ms = stamp_millis(stamp);
  if (!now_ms) return fail(now_ms.error());
  // Checked again although the gate passed: pass_act has let go of the store lock since, and the
  // approval may have been spent on another key in between.
  auto serves = approval_serves(conn, approval, act, *now_ms);
  if (!serves) return fail(serves.error());
  if (!*serves) {
    return fail(VeltoError::forbidden(std::string(resource), reason_text(Reason::not_held, locale)));
  }
  // Pruning cannot take this approval's issued record, just found within the window at the same
  // now_ms. A repeat by the same act writes the use record again but leaves the issued stamp
  // alone, so retries do not lengthen the window.
  if (auto pruned = prune_approval_records(conn, *now_ms); !pruned) return pruned;
  return store::kv_set_on(conn, used_key(approval.id), act.key, stamp);
}

Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, const ApprovedAct& act,
                                 const Clock& clock, std::string_view resource, std::string_view locale) {
  return record_approval_use(conn, approval, act, store::utc_stamp(clock), resource, locale);
}

Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, std::string_view act_key,
                                 std::string_view stamp, std::string_view resource, std::string_view locale) {
  ApprovedAct act;  // filled member by member: GCC 12 at -O3 takes a braced one's request for unset
  act.key = act_key;
  // The request stays at its defaults, which is enough because recording reads only the key and
  // the target. With the target empty, an approval issued for a particular order or sale is
  // refused.
  return record_approval_use(conn, approval, act, stamp, resource, locale);
}

Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, std::string_view act_key,
                                 const Clock& clock, std::string_view resource, std::string_view locale) {
  return record_approval_use(conn, approval, act_key, store::utc_stamp(clock), resource, locale);
}

Result<std::optional<api::ApprovalView>> pass_act(store::Store& store, GrantOutcome outcome, const ApprovedAct& act,
                                                  std::string_view actor_id,
                                                  const std::optional<api::ApprovalView>& given,
                                                  std::string_view resource, std::string_view locale) {
  // An approval handed in with an allowed act is not returned, so the caller has nothing to spend
  // and it stays usable.
  if (outcome.decision == Decision::allow) return std::optional<api::ApprovalView>();
  const auto refused = [&] { return fail(VeltoError::forbidden(std::string(resource), reason_text(outcome.reason, locale))); };
  // The tests that need no store come first, and `!given` must stand before the dereference. A
  // decision that is neither allow nor needs_approval is refused even with a fitting approval.
  if (outcome.decision != Decision::needs_approval || !given || !approval_fits(*given, act.request, actor_id)) {
    return refused();
  }
  auto serves = [&] {
    auto locked = store.store_lock();
    return approval_serves(locked.conn(), *given, act, locked.clock().now_unix_millis());
  }();
  if (!serves) return fail(serves.error());
  if (!*serves) return refused();
  // Nothing is spent yet; that happens in record_approval_use when the act commits.
  return given;
}

Result<std::optional<api::ApprovalView>> gate_act(const SessionSlot& session, store::Store& store,
                                                  const ApprovedAct& act,
                                                  const std::optional<api::ApprovalView>& given,
                                                  std::string_view resource, std::string_view locale) {
  const auto actor = session.snapshot();
  const std::string actor_id = actor ? actor->user_id : std::string();
  return pass_act(store, decide_for_session(session, act.request), act, actor_id, given, resource, locale);
}

}  // namespace velto::session
