/*
 * Decides who may see a till's live drawer figures, and records each look and print as a local row
 * plus a queued command. An approval travels from approve_cash_spot, which stores it in kv, to
 * take_approval, which removes it inside the write transaction that rests on it. Looks and prints
 * both build a JSON row and request, pass them to record_spot_view and read the till's views back
 * before the transaction ends. An error returned from a transaction body undoes what the body
 * wrote, and the approval handling depends on that.
 */
#include "core/till/cash_spot.h"

#include <optional>
#include <utility>

#include "api/models/field_writers.h"
#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "base/uuid.h"
#include "core/ledger/rows.h"
#include "core/ledger/spot_view_rows.h"
#include "core/session/core_can.h"
#include "core/session/manager_approval.h"
#include "core/session/op_stamp.h"
#include "core/session/session_decision.h"
#include "core/store/names.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/text/catalog.h"
#include "core/till/spot_views.h"

namespace velto::till {

namespace {

// Takes the approval's entry on the held transaction; see the header.
Result<void> take_approval(sqlite::Connection& conn, const session::SessionSlot& session, std::string_view locale,
                           const std::optional<api::ApprovalView>& approval) {
  if (can_cash_spot_check(session)) return {};
  if (!approval) return fail(spot_needs_pin_refusal(locale));
  // Reading and deleting in one statement makes the entry good for one use: a second caller finds
  // no row and gets the same refusal as for an unknown id.
  auto stored = conn.query_optional<std::string>("DELETE FROM kv WHERE k=?1 RETURNING v",
                                                 std::string(kCashSpotApprovalPrefix) + approval->id);
  if (!stored) return fail(sqlite::to_velto_error(stored.error()));
  if (!*stored) return fail(spot_needs_pin_refusal(locale));
  // The stored copy decides, not the caller's: the capability is read from the entry alone, and
  // the caller's approver must match the one kept there. An entry that does not parse counts as a
  // refusal.
  auto kept = json::from_json<api::ApprovalView>(**stored);
  // A refusal here rolls the transaction back, so an entry that does not fit stays.
  if (!kept || kept->capability != kCashSpotCapability || kept->approver_id != approval->approver_id) {
    return fail(spot_needs_pin_refusal(locale));
  }
  return {};
}

// Going through the nanoseconds drops the offset the time was given in: 12:00 at +02:00 is written
// as 10:00 at +00:00.
std::string utc_text(const DateTime& t) {
  return DateTime::from_unix_nanos(t.unix_nanos()).to_rfc3339(UtcStyle::plus_zero);
}

// The command's payload: till_id, device_id, request, approval, in that order.
std::string spot_command(std::string_view till_id, std::string_view device_id, const json::Value& request,
                         const json::Value& approval) {
  // Joined by hand so that the four keys keep this order. The ids are quoted as JSON strings, and
  // an absent approval arrives as a null value and is written as null.
  std::string out = "{\"till_id\":";
  json::append_quoted(out, till_id);
  out += ",\"device_id\":";
  json::append_quoted(out, device_id);
  out += ",\"request\":" + json::to_string(request) + ",\"approval\":" + json::to_string(approval) + "}";
  return out;
}

// Queues the look or print `client_id` of view `view_id` and writes its row, on the held
// transaction. With `repend`, an unsent item of that id takes the new command.
Result<void> record_spot_view(const store::StoreLock& locked, const SpotEnv& env, std::string_view till_id,
                              std::string_view client_id, const json::Value& request, const json::Value& row,
                              const json::Value& approval, bool repend) {
  // Gives the sequence number of the till's open item while that is queued, else none;
  // depends_on_seq then ties this command to it. A failed lookup returns before anything is
  // written here.
  auto depends = store::outbox_open_seq_of(locked, till_id);
  if (!depends) return fail(std::move(depends.error()));
  const std::string view_id = *row.find("id")->as_string();
  // A look's client id equals its view id, while a print's has a suffix. entity_id holds the view
  // id in both cases, and record_cash_spot_print finds earlier prints by it.
  store::NewOutboxEntry entry{.id = std::string(client_id),
                              .op_type = std::string(kSpotViewOp),
                              .idempotency_key = std::string(client_id),
                              .payload = spot_command(till_id, env.lan_device_id, request, approval),
                              .event_at = utc_text(env.now_with_skew),
                              .depends_on_seq = *depends,
                              .till_id = std::string(till_id),
                              .device_id = env.lan_device_id,
                              .entity_type = std::string(kSpotViewOp),
                              .entity_id = view_id};
  // Puts the acting user on the entry, so it has to run before either insert below.
  session::stamp_entry(entry, session::op_stamp(env.session, env.clock_skew_secs));
  // Prints pass true, because a second print may reuse the id of one still unsent. A look has a
  // fresh UUID, so the plain insert is enough.
  if (repend) {
    if (auto r = store::outbox_insert_or_repend(locked, entry); !r) return fail(std::move(r.error()));
  } else if (auto r = store::outbox_insert(locked, entry); !r) {
    return fail(std::move(r.error()));
  }
  // Written after the item but in the same transaction, so a failure here takes the queued command
  // back too.
  return ledger::insert_spot_view_row(ledger::LedgerConn{locked.conn(), locked.clock()}, row, "local");
}

json::Value text_or_null(const std::optional<std::string>& s) { return s ? json::Value(*s) : json::Value(); }

}  // namespace

bool can_cash_spot_check(const session::SessionSlot& session) {
  return session::core_can(session, kCashSpotCapability);
}

session::ActDecisionView cash_spot_access(const session::SessionSlot& session, std::string_view locale) {
  session::ActDecisionView d =
      session::decide_named_capability(session, locale, kCashSpotCapability, std::nullopt, std::nullopt, std::nullopt);
  // Without a session snapshot a denial stays "deny", as there is nobody to unlock a look for.
  // Decisions other than "deny" pass through unchanged.
  if (d.decision == "deny" && session.snapshot()) d.decision = "needs_approval";
  return d;
}

VeltoError spot_needs_pin_refusal(std::string_view locale) {
  return VeltoError::forbidden("till", text::catalog_lookup(locale, "spot.needs_pin"));
}

VeltoError spot_blind_refusal(std::string_view locale) {
  return VeltoError::forbidden("till", text::catalog_lookup(locale, "spot.blind"));
}

Result<api::ApprovalView> approve_cash_spot(const session::SessionSlot& session, store::Store& store,
                                            std::string_view locale, std::string_view pin) {
  auto approval =
      session::approve_capability(session, store, locale, pin, kCashSpotCapability, std::nullopt, std::nullopt,
                                  std::nullopt);
  if (!approval) return approval;
  // Reached only after the PIN was accepted. If the entry can't be kept the approval is withheld
  // as well, since take_approval would find nothing under its id.
  if (auto kept = store.kv_set(std::string(kCashSpotApprovalPrefix) + approval->id, json::to_json(*approval));
      !kept) {
    return fail(std::move(kept.error()));
  }
  return approval;
}

Result<void> consume_cash_spot_approval(const session::SessionSlot& session, store::Store& store,
                                        std::string_view locale, const std::optional<api::ApprovalView>& approval) {
  if (can_cash_spot_check(session)) return {};
  // The list of changed views is left unnamed and empty: this transaction touches a kv entry and
  // nothing else.
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return take_approval(locked.conn(), session, locale, approval);
  });
}

Result<void> cash_spot_access_fits(const session::SessionSlot& session, store::Store& store, std::string_view locale,
                                   const std::optional<api::ApprovalView>& approval) {
  if (can_cash_spot_check(session)) return {};
  if (!approval) return fail(spot_needs_pin_refusal(locale));
  // Reads where take_approval deletes, then applies the same tests to the stored copy. Change the
  // two together, or passing here no longer tells whether the entry would be accepted later.
  auto stored = store.kv_get(std::string(kCashSpotApprovalPrefix) + approval->id);
  if (!stored) return fail(std::move(stored.error()));
  if (!*stored) return fail(spot_needs_pin_refusal(locale));
  auto kept = json::from_json<api::ApprovalView>(**stored);
  if (!kept || kept->capability != kCashSpotCapability || kept->approver_id != approval->approver_id) {
    return fail(spot_needs_pin_refusal(locale));
  }
  return {};
}

Result<void> blind_report_refusal(const session::SessionSlot& session, std::string_view locale, bool till_is_open) {
  // The capability is asked for only while the till is open, so a closed till's report passes even
  // with nobody signed in.
  if (till_is_open && !can_cash_spot_check(session)) return fail(spot_blind_refusal(locale));
  return {};
}

Result<std::vector<SpotViewLineView>> list_spot_views_locked(store::Store& store, std::string_view till_id) {
  // The lock lives until the function returns and so covers the whole read. Code already inside a
  // store transaction calls list_spot_views directly with the lock it holds.
  auto locked = store.store_lock();
  return list_spot_views(ledger::ledger_conn(locked), till_id);
}

Result<SpotLook> record_cash_spot_look(const SpotEnv& env, const TillView& till,
                                       const std::optional<api::ApprovalView>& approval) {
  const auto snapshot = env.session.snapshot();
  // Id and time are fixed once, before the transaction, so that the row, the request and the
  // queued item carry the same values.
  const std::string id = Uuid::v4().to_string();
  const std::string viewed_at = utc_text(env.now_with_skew);
  const json::Value wire =
      approval ? api::live_approval_to_value(json::Maybe<api::ApprovalView>(*approval)) : json::Value();

  json::Object row;
  row.set("id", id);
  row.set("till_id", till.id);
  row.set("branch_id", till.branch_id);
  // With nobody signed in the viewer is null. record_cash_spot_print compares a string id with the
  // signed-in user, so a look recorded that way could not be printed.
  row.set("viewed_by", snapshot ? json::Value(snapshot->user_id) : json::Value());
  row.set("viewed_by_name", snapshot ? snapshot->display_name : std::string());
  row.set("printed", false);
  row.set("approved_by", approval ? json::Value(approval->approver_id) : json::Value());
  row.set("approved_by_name", approval ? text_or_null(approval->approver_name) : json::Value());
  row.set("approval_id", approval ? json::Value(approval->id) : json::Value());
  row.set("viewed_at", viewed_at);
  row.set("device_id", env.lan_device_id);
  // Kept in the row because a later print is given no approval: record_cash_spot_print copies this
  // value into its own command.
  row.set("approval_wire", wire);
  json::Object request;
  request.set("device_id", env.lan_device_id);
  request.set("id", id);
  request.set("printed", false);
  request.set("viewed_at", viewed_at);

  // The till's looks are read in the look's own transaction: a failure to read them takes the
  // look back with its approval, never leaving a look recorded behind a failed answer.
  std::vector<SpotViewLineView> listed;
  auto recorded = store::write_in_store_tx(env.store, [&](const store::StoreLock& locked,
                                                          std::vector<std::string>& views) -> Result<void> {
    // The gate comes first, so a refused caller writes neither row nor item.
    if (auto gate = take_approval(locked.conn(), env.session, env.locale, approval); !gate) return gate;
    if (auto r = record_spot_view(locked, env, till.id, id, json::Value(std::move(request)), json::Value(row), wire,
                                  false);
        !r) {
      return r;
    }
    auto lines = list_spot_views(ledger::LedgerConn{locked.conn(), locked.clock()}, till.id);
    if (!lines) return fail(std::move(lines.error()));
    listed = std::move(*lines);
    views.push_back(std::string(store::view::outbox));
    views.push_back(std::string(store::view::tills));
    return {};
  });
  if (!recorded) return fail(std::move(recorded.error()));
  return SpotLook{id, std::move(listed)};
}

Result<SpotViewLineView> record_cash_spot_print(const SpotEnv& env, std::string_view view_id) {
  const auto snapshot = env.session.snapshot();
  std::string till_id;
  std::optional<SpotViewLineView> printed;
  auto recorded = store::write_in_store_tx(env.store, [&](const store::StoreLock& locked,
                                                          std::vector<std::string>& views) -> Result<void> {
    // Read inside the write transaction, so the checks below and the update work on the same row.
    auto raw = ledger::ledger_read_spot_view(ledger::LedgerConn{locked.conn(), locked.clock()}, view_id);
    if (!raw) return fail(std::move(raw.error()));
    if (!*raw) return fail(VeltoError::validation("view_id", "no such spot view"));
    json::Value row = std::move(**raw);
    const json::Value* viewer = row.find("viewed_by");
    const json::Value* approver = row.find("approved_by");
    const bool own = viewer != nullptr && viewer->is_string() && snapshot && *viewer->as_string() == snapshot->user_id;
    // Two conditions: the look is the caller's own, and it either names an approver or the caller
    // holds the capability now. A cashier may print the look a manager unlocked for them; that
    // manager may not, despite holding the capability.
    if (!own || !((approver != nullptr && approver->is_string()) || can_cash_spot_check(env.session))) {
      return fail(spot_needs_pin_refusal(env.locale));
    }
    const std::string printed_at = utc_text(env.now_with_skew);
    if (row.is_object()) {
      row.set("printed", true);
      row.set("printed_at", printed_at);
    }
    // A key missing from the stored row becomes null, so the request still has its full set of
    // keys.
    const auto copied = [&](std::string_view key) {
      const json::Value* v = row.find(key);
      return v != nullptr ? *v : json::Value();
    };
    json::Object request;
    // The device that took the look, as the row has it. The command around this request names the
    // device that prints, from env.
    request.set("device_id", copied("device_id"));
    request.set("id", std::string(view_id));
    request.set("printed", true);
    request.set("printed_at", printed_at);
    request.set("viewed_at", copied("viewed_at"));
    const json::Value* t = row.find("till_id");
    till_id = t != nullptr && t->is_string() ? *t->as_string() : std::string();

    // The look's last print: an unsent one takes this print, a sent one is followed by a new item.
    const std::string first = std::string(view_id) + ":print";
    // The look's own item has the same entity_type and entity_id, so the test on id is what leaves
    // it out. The exact match finds the first print, the pattern finds later ones, and the highest
    // seq is the latest of them.
    auto last = locked.conn().query_optional<std::string, std::string>(
        "SELECT id, status FROM outbox WHERE entity_type=?1 AND entity_id=?2 AND (id=?3 OR id LIKE ?3 || ':%')"
        " ORDER BY seq DESC LIMIT 1",
        kSpotViewOp, view_id, first);
    if (!last) return fail(sqlite::to_velto_error(last.error()));
    // For view v: with no print item yet the id is "v:print". While that item is pending or dead
    // it is used again. Once it has gone out the id is "v:print:" plus a UUID, and further prints
    // reuse that one until it goes out in turn.
    std::string client_id = first;
    if (*last) {
      const auto& [last_id, status] = **last;
      client_id = status == "pending" || status == "dead" ? last_id : first + ":" + Uuid::v4().to_string();
    }
    if (auto r = record_spot_view(locked, env, till_id, client_id, json::Value(std::move(request)), row,
                                  copied("approval_wire"), true);
        !r) {
      return r;
    }
    // Read back in the print's own transaction, as the look is: a failed read takes the print back.
    auto lines = list_spot_views(ledger::LedgerConn{locked.conn(), locked.clock()}, till_id);
    if (!lines) return fail(std::move(lines.error()));
    // Starts empty, so only a line found by this read counts. If the view is not among the till's
    // lines, the error below undoes the print.
    printed.reset();
    for (SpotViewLineView& line : *lines) {
      if (line.id == view_id) printed = std::move(line);
    }
    if (!printed) return fail(VeltoError::internal("spot view vanished"));
    views.push_back(std::string(store::view::outbox));
    views.push_back(std::string(store::view::tills));
    return {};
  });
  if (!recorded) return fail(std::move(recorded.error()));
  // Holds a value here: the body returns an error whenever it ends up empty.
  return std::move(*printed);
}

}  // namespace velto::till
