/*
 * Opens a till for the signed-in teller, or answers with the one the teller already has. Control
 * passes through role, amount and local-till checks, then gathers word of tills elsewhere from the
 * service, the sign-in's remembered answer or the LAN, in that order. Only when that decision is
 * clear are a ledger record and a queued command built from the same values and handed to one
 * transaction. The LAN beacon is updated after the store has changed, because it is filled from
 * the store.
 */
#include "core/till_ops/open_till.h"

#include <cstdlib>
#include <utility>
#include <variant>

#include "api/models/queued_commands.h"
#include "base/json/json.h"
#include "base/uuid.h"
#include "core/ledger/rows.h"
#include "core/session/device_code.h"
#include "core/session/op_stamp.h"
#include "core/session/session_can.h"
#include "core/store/names.h"
#include "core/till/till_commands.h"
#include "core/till_ops/open_tills.h"
#include "core/till_ops/till_context.h"

namespace velto::till_ops {

namespace {

// Greatest distance in seconds, before or after now, at which the sign-in's answer still counts.
constexpr std::int64_t kSignInWordSecs = 300;

// True when the text is empty or holds only white space. Characters are taken off the front until
// none is left, so one other character ends it: " x" loses its blank and then gives false at x.
bool unicode_blank(std::string_view text) {
  // Unicode white space at both ends: ASCII blanks and the non-ASCII space characters in UTF-8.
  static constexpr std::string_view kWide[] = {"\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                              "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009",
                                              "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
                                              "\u0085"};
  while (!text.empty()) {
    const char c = text.front();
    // The range from tab to carriage return covers the five ASCII control blanks, codes 9 to 13.
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      text.remove_prefix(1);
      continue;
    }
    bool wide = false;
    // These characters take two or three bytes in UTF-8, so a whole sequence is matched and
    // removed at a time.
    for (std::string_view w : kWide) {
      if (text.starts_with(w)) {
        text.remove_prefix(w.size());
        wide = true;
        break;
      }
    }
    if (!wide) return false;
  }
  return true;
}

}  // namespace

// The role is tested before the permissions, so holding "till.open" does not help a kitchen or
// waiter session.
Result<void> check_may_open_till(const session::SessionSlot& session) {
  const auto state = session.state();
  if (!state) return fail(VeltoError::unauthenticated("not signed in"));
  const std::string_view kind = session::session_pos_role(*state);
  if (kind == "kitchen" || kind == "waiter") return fail(VeltoError::forbidden("tills", "waiters never open a till"));
  // A session with neither grants nor a permission list passes on its role alone; otherwise it
  // would be refused for data it does not have.
  const bool permission_data = state->authz.has_value() || !state->permissions.empty();
  if (permission_data && !session::session_can(*state, "till.open")) {
    return fail(VeltoError::forbidden("tills", "till.open"));
  }
  return {};
}

// Tells two empty results apart. No value means there is no usable answer, so the caller goes on
// to ask the LAN; a value with nothing set means the answer was that no till is open, and the LAN
// is not asked.
std::optional<api::TillPreFill> login_open_prefill(store::Store& store, std::string_view user_id,
                                                   std::string_view device_id, const DateTime& now_utc) {
  auto entry = till::login_open_till(store, user_id);
  if (!entry) return std::nullopt;
  // The division drops the fraction toward zero, so 300.9 seconds counts as 300 and is accepted,
  // while 301 is refused.
  const std::int64_t age = (now_utc.unix_nanos() - entry->at.unix_nanos()) / 1'000'000'000;
  if (age > kSignInWordSecs || age < -kSignInWordSecs) return std::nullopt;
  api::TillPreFill word;
  if (!entry->till || entry->till->status != api::TillStatus::open) return word;
  const api::TillBrief& brief = *entry->till;
  // A till without a device id is handled like one of this terminal. If this terminal's own id is
  // no valid UUID, a till that names a device counts as elsewhere.
  if (brief.device_id.has_value()) {
    auto here = Uuid::parse(device_id);
    if (!here || *here != brief.device_id.value()) {
      word.open_elsewhere.push_back(brief);
      return word;
    }
  }
  // Without a ledger row there is nothing to take up here, so the answer counts as unusable.
  if (!till::load_ledger_till(store, brief.id.to_string())) return std::nullopt;
  api::Till t;
  t.branch_id = brief.branch_id;
  t.device_code = brief.device_code;
  t.device_id = brief.device_id;
  t.device_label = brief.device_label;
  t.id = brief.id;
  t.opened_at = brief.opened_at;
  t.opened_while_another_open = brief.opened_while_another_open;
  t.status = api::TillStatus::open;
  t.teller_id = brief.teller_id;
  t.teller_name = brief.teller_name;
  t.verification = brief.verification;
  word.open_till = std::move(t);
  return word;
}

// Each return before the adoption or the transaction happens without a ledger or outbox write by
// this function. Exactly one till id serves as the record's id, the queue item's id and its
// idempotency key.
Result<OpenTillOutcome> open_till(const TillActEnv& env, std::int64_t opening_cash,
                                  const std::optional<std::string>& edit_reason) {
  auto context = till_session_context(env.session);
  if (!context) return fail(std::move(context.error()));
  if (auto may = check_may_open_till(env.session); !may) return fail(std::move(may.error()));
  auto cash = checked_amount_i32(opening_cash, "opening_cash");
  if (!cash) return fail(std::move(cash.error()));

  auto current = till::current_till(env.store);
  if (!current) return fail(std::move(current.error()));
  // An open till here ends the act before the service or the LAN is asked; the new opening cash is
  // not used.
  if (*current && (*current)->is_open) {
    return OpenTillOutcome{**current, (*current)->verification, std::nullopt, true};
  }

  std::optional<api::TillPreFill> word;
  if (context->online) {
    if (env.prefill) {
      if (auto fetched = env.prefill(context->branch_id)) word = std::move(*fetched);
    }
    // Reached without a word when no fetcher is set or the fetch failed; a fetched word, even an
    // empty one, keeps the remembered answer out.
    if (!word) word = login_open_prefill(env.store, context->user_id, env.lan_device_id, env.now_utc);
  }
  // The LAN is consulted only when nothing better spoke.
  const LanTillWord lan = word ? LanTillWord{} : lan_peer_open_tills(env.lan.get(), context->user_id);

  OpenTillCheck check = pick_other_open_till(word, env.lan_device_id, lan.candidate, lan.teller_peer_live);
  if (auto* elsewhere = std::get_if<Elsewhere>(&check)) {
    return OpenTillOutcome{std::nullopt, "", std::move(elsewhere->view), false};
  }
  if (auto* resume = std::get_if<Resume>(&check)) {
    // Adoption must precede the advertisement, which reads the tills open on this terminal from
    // the store.
    if (auto r = till::adopt_till_on_device(env.store, resume->record); !r) return fail(std::move(r.error()));
    advertise_open_tills(env.store, env.lan.get());
    till::TillView view = till::till_view_from_record(resume->record);
    // Copied out first because `view` is moved into the outcome.
    std::string verification = view.verification;
    return OpenTillOutcome{std::move(view), std::move(verification), std::nullopt, true, true};
  }
  const api::TillVerification verification = std::get<Clear>(check).verification;
  const std::string verification_word(json::enum_word(verification));

  const std::string till_id = Uuid::v4().to_string();
  const std::string opened_at = env.now_with_skew.with_offset(0).to_rfc3339(UtcStyle::plus_zero);
  // A blank reason counts as no edit at all, so the flag and the reason are always set together,
  // in both the record and the command.
  const bool edited = edit_reason && !unicode_blank(*edit_reason);
  const std::string device_code = session::ensure_device_code(env.store);

  api::TillRecord record;
  record.id = till_id;
  record.branch_id = context->branch_id;
  record.teller_id = context->user_id;
  record.teller_name = context->display_name;
  record.status = "open";
  record.opening_cash = opening_cash;
  record.opening_cash_was_edited = edited;
  if (edited) record.opening_cash_edit_reason = *edit_reason;
  record.opened_at = opened_at;
  record.device_id = env.lan_device_id;
  record.device_code = device_code;
  record.verification = verification_word;

  api::OpenTillCommand command;
  command.branch_id = context->branch_id;
  command.device_id = env.lan_device_id;
  command.device_code = device_code;
  command.verification = verification_word;
  // An id that is no UUID leaves the request's device id unset; the command still carries the
  // text.
  if (auto uuid = Uuid::parse(env.lan_device_id)) command.request.device_id = *uuid;
  if (edited) command.request.edit_reason = *edit_reason;
  // Relies on `till_id` being the text of the UUID made above.
  command.request.id = *Uuid::parse(till_id);
  command.request.opened_at = env.now_with_skew.with_offset(0);
  // The range-checked 32-bit amount goes into the request, while the record keeps the 64-bit one;
  // both have the same value.
  command.request.opening_cash = *cash;
  command.request.opening_cash_edited = edited;
  command.request.verification = verification;

  const session::OpStamp stamp = session::op_stamp(env.session, env.clock_skew_secs);
  store::NewOutboxEntry item;
  item.id = till_id;
  item.op_type = std::string(store::op::open_till);
  item.idempotency_key = till_id;
  item.payload = json::to_json(command);
  item.event_at = opened_at;
  session::stamp_entry(item, stamp);
  item.till_id = till_id;
  item.device_id = env.lan_device_id;
  item.entity_type = std::string(ledger::kTill);
  item.entity_id = till_id;

  // The outer result tells whether the transaction worked; the optional inside names a till that
  // was already there.
  auto held = till::open_till_transaction(env.store, std::move(item), json::to_value(record), context->user_id);
  if (!held) return fail(std::move(held.error()));
  if (*held) {
    // A racing opening of the same teller committed first: that till stands.
    if (auto other = till::load_ledger_till(env.store, **held)) {
      till::TillView view = till::till_view_from_record(*other);
      std::string word_of_it = view.verification;
      return OpenTillOutcome{std::move(view), std::move(word_of_it), std::nullopt, true};
    }
  }
  advertise_open_tills(env.store, env.lan.get());
  // Not open before and due for a sync, unlike the racing case above, which leaves `sync_due`
  // false.
  return OpenTillOutcome{till::till_view_from_record(record), verification_word, std::nullopt, false, true};
}

}  // namespace velto::till_ops
