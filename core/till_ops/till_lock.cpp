/*
 * Decides from the local store whether the signed-in user sees the till locked, and which till
 * this device points to. till_lock runs through its checks in order and the first match gives the
 * view. reconcile_current_till reads the branch's records, lets pick_current_till choose between
 * adopting, keeping and forgetting, and then changes the stored pointer and advertises the change.
 * Both depend on the branch's first full pull, because before it a missing row proves nothing.
 */
#include "core/till_ops/till_lock.h"

#include <utility>

#include "core/session/branch_settings.h"
#include "core/session/capability_catalogue.h"
#include "core/session/device_config.h"
#include "core/session/session_can.h"
#include "core/store/outbox_queries.h"
#include "core/text/catalog.h"
#include "core/till_ops/open_tills.h"
#include "core/till/till_commands.h"
#include "core/till_ops/till_context.h"
#include "core/store/names.h"

namespace velto::till_ops {

namespace {

// The title is given as a catalogue key, the body as finished text, because one caller joins two
// texts. Opening is not offered unless the caller sets can_open afterwards.
TillLockView locked_view(std::string reason, std::string_view locale, std::string_view title_key,
                         std::string body) {
  TillLockView v;
  v.locked = true;
  v.reason = std::move(reason);
  v.title = text::catalog_lookup(locale, title_key);
  v.body = std::move(body);
  v.teller_mode = true;
  return v;
}

// A missing row, a missing field and a value that is no integer all give nothing, which the caller
// takes as "no suggestion".
std::optional<std::int64_t> branch_standard_float(store::Store& store, std::string_view branch_id) {
  const auto row = session::branch_settings_row(store, branch_id);
  if (!row) return std::nullopt;
  const json::Value* v = row->find("standard_float");
  if (!v) return std::nullopt;
  return v->as_i64();
}

// The sign-in named an open till of this user a moment ago and the branch's first full pull, which
// brings that till's row, has not landed yet: the answer is about to change, so neither the opening
// form nor a lone till tab is offered meanwhile.
bool sign_in_named_open_till_before_pull(store::Store& store, const session::SessionState& state,
                                         const DateTime& now_utc) {
  if (!state.snapshot.online || !state.snapshot.branch_id) return false;
  if (till::branch_has_full_pull(store, *state.snapshot.branch_id)) return false;
  const auto entry = till::login_open_till(store, state.snapshot.user_id);
  if (!entry || !entry->till || entry->till->status != api::TillStatus::open) return false;
  const std::int64_t age = (now_utc.unix_nanos() - entry->at.unix_nanos()) / 1'000'000'000;
  // Bounded on both sides: if the clock was set back after the sign-in the age is negative, and an
  // upper limit alone would keep the user waiting until the clock caught up.
  return age <= kPullWaitSecs && age >= -kPullWaitSecs;
}

}  // namespace

// The order of the checks is the rule. The user's own open till comes before the permission check,
// so someone who may not open tills can still work on one already open. A till open elsewhere
// comes before the wait for the pull, and the opening form is offered only when nothing else
// applied.
TillLockView till_lock(store::Store& store, const session::SessionSlot& session, std::string_view device_id,
                       std::string_view locale, const DateTime& now_utc) {
  const auto state = session.state();
  if (!state) return {};
  const session::DeviceConfig config = session::device_config_load(store);
  if (!config.branch_id || config.reconfiguring) return {};
  const std::string_view kind = session::session_pos_role(*state);
  if (kind == "kitchen" || kind == "waiter") return {};
  if (till::find_own_open_till(store, session)) return TillLockView{.teller_mode = true};
  // A session without any permission data is let through, since a missing grant means nothing
  // until grants are known.
  const bool permission_data = state->authz.has_value() || !state->permissions.empty();
  if (permission_data && !session::session_can(*state, "till.open")) {
    return locked_view("not_permitted", locale, "till.lock_not_permitted_title",
                       text::catalog_lookup(locale, "till.lock_not_permitted_body") + " " +
                           text::catalog_lookup(locale, "till.lock_switch_hint"));
  }
  if (state->snapshot.branch_id) {
    // Records that cannot be read count as none: the lock then goes on to the later reasons
    // instead of failing.
    const auto records = ledger_branch_tills(store, *state->snapshot.branch_id).value_or(std::vector<api::TillRecord>{});
    if (auto elsewhere = newest_open_till_elsewhere(records, state->snapshot.user_id, device_id)) {
      TillLockView v = locked_view("open_elsewhere", locale, "till.lock_elsewhere_title",
                                   text::catalog_lookup(locale, "till.lock_elsewhere_body"));
      v.elsewhere = std::move(elsewhere);
      return v;
    }
  }
  if (sign_in_named_open_till_before_pull(store, *state, now_utc)) {
    return locked_view("checking", locale, "chrome.syncing", text::catalog_lookup(locale, "sync.freshness_never_synced"));
  }
  TillLockView v = locked_view("no_till", locale, "till.lock_title", text::catalog_lookup(locale, "till.lock_body"));
  // The only locked view that offers the opening form.
  v.can_open = true;
  return v;
}

// Tests each row of the capability catalogue against one copy of the session, so the keys come in
// catalogue order. Signed out gives an empty list.
std::vector<std::string> session_capabilities(const session::SessionSlot& session) {
  const auto state = session.state();
  std::vector<std::string> keys;
  if (!state) return keys;
  for (const session::CapabilityMeta& row : session::capability_rows()) {
    if (session::session_can(*state, row.key)) keys.emplace_back(row.key);
  }
  return keys;
}

bool session_has_permission(const session::SessionSlot& session, std::string_view resource, std::string_view action) {
  const auto state = session.state();
  return state && session::grants_allow(*state, resource, action);
}

// Dead entries do not count as queued. An outbox that cannot be read gives false as well, and the
// choice of till then rests on the records alone.
bool till_has_queued_op(store::Store& store, const std::optional<std::string>& till_id, std::string_view op_a,
                        std::string_view op_b) {
  if (!till_id) return false;
  auto open = store::outbox_list_open_for_till(store, *till_id);
  if (!open) return false;
  for (const auto& e : *open) {
    if (e.status != "dead" && (e.op_type == op_a || e.op_type == op_b)) return true;
  }
  return false;
}

// Weighs the branch's records against commands that are still queued, because the records cannot
// show those yet. With till A opened here, its opening still queued and only B in the records, A
// is kept; once the opening is no longer queued, B is adopted.
TillPick pick_current_till(const std::vector<api::TillRecord>& records, std::string_view user_id,
                           std::string_view device_id, const std::optional<till::TillView>& current, bool open_queued,
                           bool close_queued) {
  const api::TillRecord* best = nullptr;
  for (const api::TillRecord& r : records) {
    if (!is_teller_till_here(r, user_id, device_id)) continue;
    if (best == nullptr || ranks_at_least(best->opened_at, r.opened_at)) best = &r;
  }
  if (best == nullptr) {
    // The records hold no till for this user and device, but a queued opening or closing may
    // explain that, so the pointer is not dropped yet.
    if (open_queued || close_queued) return Keep{};
    return Forget{};
  }
  // The close was made here and has not reached the records; adopting this record would put its
  // older state over the local close.
  if (current && close_queued && current->id == best->id) return Keep{};
  if (open_queued && current && current->is_open && current->id != best->id) return Keep{};
  return Adopt{*best};
}

// Prefers a count made on this device, even when another terminal of the branch closed later, and
// looks at the whole branch only when this device has none. A close without a declared count is
// skipped.
std::optional<std::int64_t> last_declared_close(const std::vector<api::TillRecord>& records, std::string_view device_id) {
  auto pick = [&](bool this_device) -> std::optional<std::int64_t> {
    const api::TillRecord* best = nullptr;
    for (const api::TillRecord& r : records) {
      if ((r.status != "closed" && r.status != "force_closed") || !r.closing_cash_declared) continue;
      // A record without a device id matches no device, so it can be chosen only in the second
      // pass.
      if (this_device && !(r.device_id && device_ids_equal(*r.device_id, device_id))) continue;
      if (best == nullptr || ranks_at_least(best->opened_at, r.opened_at)) best = &r;
    }
    if (best == nullptr) return std::nullopt;
    return best->closing_cash_declared;
  };
  if (auto here = pick(true)) return here;
  return pick(false);
}

Result<std::optional<till::TillView>> reconcile_current_till(store::Store& store, const session::SessionSlot& session,
                                                             std::string_view device_id,
                                                             lan::LanTills* lan) {
  using View = std::optional<till::TillView>;
  auto context = till_session_context(session);
  if (!context) return fail(std::move(context.error()));
  // These roles have no till of their own: they get an empty answer, and the stored pointer is
  // left untouched.
  if (context->role == "kitchen" || context->role == "waiter") return View();
  auto current = till::current_till(store);
  if (!current) return fail(std::move(current.error()));
  if (!till::branch_has_full_pull(store, context->branch_id)) return *current;
  auto records = ledger_branch_tills(store, context->branch_id);
  // Without the branch's rows nothing says the till has gone: the pointer stays as it is.
  if (!records) return *current;
  // The next opening's suggestion follows the rows once they say something: a close the rows do
  // not hold yet (its close just acknowledged, not yet fed back) keeps the count the close stored.
  if (auto pending = store::outbox_pending_count(store); pending && *pending == 0) {
    // The branch's standard float is read only when no record has a declared count. If neither
    // gives a value, the stored suggestion stays as it was.
    const std::optional<std::int64_t> suggested =
        last_declared_close(*records, device_id).or_else([&] { return branch_standard_float(store, context->branch_id); });
    if (suggested) {
      if (auto r = till::store_suggested_opening_cash(store, *suggested); !r) return fail(std::move(r.error()));
    }
  }
  // The queue is searched for the till the device points to now; without one, both answers below
  // are false.
  const std::optional<std::string> id = *current ? std::optional((*current)->id) : std::nullopt;
  const bool open_queued = till_has_queued_op(store, id, store::op::open_till, store::op::open_shift);
  const bool close_queued = till_has_queued_op(store, id, store::op::close_till, store::op::close_shift);
  TillPick pick = pick_current_till(*records, context->user_id, device_id, *current, open_queued, close_queued);
  if (auto* adopt = std::get_if<Adopt>(&pick)) {
    // Stored and advertised only when the till is another one, so running this again with the same
    // records neither writes the pointer nor advertises.
    if (till::till_view_differs(*current, adopt->record.id) != 0) {
      if (auto r = till::adopt_till_on_device(store, adopt->record); !r) return fail(std::move(r.error()));
      advertise_open_tills(store, lan);
    }
    // Built from the record even when the pointer did not change, so the caller sees the record's
    // state and not the stored one.
    return View(till::till_view_from_record(adopt->record));
  }
  if (std::holds_alternative<Forget>(pick)) {
    // Without a pointer there is nothing to forget, and nothing is written or advertised.
    if (*current) {
      if (auto r = till::forget_device_till(store); !r) return fail(std::move(r.error()));
      advertise_open_tills(store, lan);
    }
    return View();
  }
  return *current;
}

}  // namespace velto::till_ops
