/*
 * Reads an entity's queued voids or closes from the outbox as typed changes and lays them either
 * over a record in memory or, one rewrite per change, over the stored row. Both routes end in the
 * same two appliers, so they make the same edits. Each rewrite reads the row afresh, edits a copy
 * and upserts it with its bookkeeping, so a later change builds on the earlier one and their order
 * matters. No transaction is opened here: after an error, rewrites already made stand until the
 * caller rolls back.
 */
#include "core/ledger/overlay.h"

#include <vector>

#include "core/ledger/table_sql.h"
#include "core/ledger/writer.h"
#include "core/store/names.h"

namespace velto::ledger {

namespace {

template <class Change>
void apply_change(json::Value& record, const Change& change) {
  // Chosen at compile time, since each change type has only its own fields.
  if constexpr (std::is_same_v<Change, VoidChange>) {
    apply_void_to_order(record, change.voided_at, change.reason, change.note);
  } else {
    apply_close_to_till(record, change.closed_at, change.closing_cash_declared, change.request, change.expected_cash);
  }
}

// False means an unknown type word or no row. True also covers a record left unwritten because it
// is not an object.
template <class Change>
Result<bool> rewrite(LedgerConn db, std::string_view type_word, std::string_view key, const Change& change) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return false;
  auto row = ledger_get(db, type_word, key);
  if (!row) return fail(std::move(row.error()));
  if (!*row) return false;
  // The appliers change nothing in a record that is not an object: nothing to write back.
  if (!(*row)->raw.is_object()) return true;

  // Edited as a copy, because the untouched record may still be needed below as the server's
  // version.
  json::Value changed = (*row)->raw;
  apply_change(changed, change);

  // The server's version has to survive several changes. With two closes queued over an open till
  // from the server, the first rewrite saves the open record and the second finds it in srv_raw
  // and passes it on; testing the origin first would save the already closed record instead.
  std::optional<json::Value> server_copy;
  if ((*row)->srv_raw) server_copy = std::move((*row)->srv_raw);
  else if ((*row)->origin == "server") server_copy = (*row)->raw;

  // The row goes back under the origin it had. Server() names no feed sequence, and the row keeps
  // the one it holds.
  LedgerWriteOrigin write = LedgerWriteOrigin::Server();
  if ((*row)->origin == "local") {
    write = LedgerWriteOrigin::Local();
  } else if ((*row)->origin == "peer") {
    // The peer sequence is read and written back unchanged; a missing one is written as 0.
    auto state = ledger_row_state(db, type_word, key);
    if (!state) return fail(std::move(state.error()));
    write = LedgerWriteOrigin::Peer(*state ? (*state)->peer_seq.value_or(0) : 0);
  }
  auto written = ledger_upsert(db, type_word, key, changed, write, server_copy);
  if (!written) return fail(std::move(written.error()));
  // Peer writes reset the flag; put the row's own back.
  auto r = db.conn.execute(detail::table_sql(*kind).set_acked, (*row)->acked ? 1 : 0, *written);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return true;
}

// The result refers into the payload or to a shared null, so the payload must outlive it.
const json::Value& request_of(const json::Value& payload) {
  static const json::Value null;
  const json::Value* r = payload.find("request");
  return r != nullptr ? *r : null;
}

}  // namespace

// Each field falls back on its own: an unusable reason does not discard a readable time.
VoidChange void_change_of(const json::Value& request, std::string_view event_at) {
  VoidChange change;
  change.voided_at = std::string(json_text(request, "voided_at").value_or(event_at));
  change.reason = std::string(json_text(request, "reason").value_or("other"));
  if (auto note = json_text(request, "note")) change.note = std::string(*note);
  return change;
}

void apply_void_to_order(json::Value& order, std::string_view voided_at, std::string_view reason,
                         const std::optional<std::string>& note) {
  if (!order.is_object()) return;
  order.set("status", json::Value("voided"));
  order.set("voided_at", json::Value(voided_at));
  order.set("void_reason", json::Value(reason));
  // Set even without a note, so that the note of an earlier void cannot linger.
  order.set("void_note", note ? json::Value(*note) : json::Value());
}

void apply_close_to_till(json::Value& till, std::string_view closed_at, std::int64_t closing_cash_declared,
                         const json::Value& request, std::optional<std::int64_t> expected_cash) {
  if (!till.is_object()) return;
  // A null figure leaves the till's own in place: 1 stays 1 under a null and becomes 2 under a 2.
  for (std::string_view key : {"held_orders_left_open", "held_orders_left_open_total"}) {
    const json::Value* v = request.find(key);
    if (v != nullptr && !v->is_null()) till.set(std::string(key), *v);
  }
  till.set("status", json::Value("closed"));
  const json::Value* existing = till.find("closed_at");
  // The first close time stays while the amount below is overwritten: closes at 20:00 and then
  // 21:00 leave 20:00 with the second one's amount.
  if (existing == nullptr || existing->is_null()) till.set("closed_at", json::Value(closed_at));
  till.set("closing_cash_declared", json::Value(closing_cash_declared));
  // Negative when cash is short: 100 declared against 120 expected gives -20. Changes read from
  // the outbox carry no expected cash and leave this key alone.
  if (expected_cash) till.set("cash_discrepancy", json::Value(closing_cash_declared - *expected_cash));
}

Result<bool> rewrite_with_local_intent(LedgerConn db, std::string_view type_word, std::string_view key,
                                       const VoidChange& change) {
  return rewrite(db, type_word, key, change);
}

Result<bool> rewrite_with_local_intent(LedgerConn db, std::string_view type_word, std::string_view key,
                                       const CloseChange& change) {
  return rewrite(db, type_word, key, change);
}

// An empty optional inside a success marks the end of the rows, so callers test for the error
// first.
Result<std::optional<std::tuple<std::string, std::string, std::string>>> read_op_row(sqlite::Statement& st) {
  using Row = std::tuple<std::string, std::string, std::string>;
  auto s = st.step();
  if (!s) return fail(sqlite::to_velto_error(s.error()));
  if (*s == sqlite::Step::done) return std::optional<Row>{};
  auto row = st.row<std::string, std::string, std::string>();
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  return std::optional<Row>{std::move(*row)};
}

// Ends and fails like read_op_row, but a NULL third column is accepted and becomes an empty
// optional.
Result<std::optional<std::tuple<std::string, std::string, std::optional<std::string>>>> read_key_time_raw_row(
    sqlite::Statement& st) {
  using Row = std::tuple<std::string, std::string, std::optional<std::string>>;
  auto s = st.step();
  if (!s) return fail(sqlite::to_velto_error(s.error()));
  if (*s == sqlite::Step::done) return std::optional<Row>{};
  auto row = st.row<std::string, std::string, std::optional<std::string>>();
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  return std::optional<Row>{std::move(*row)};
}

Result<std::vector<PendingChange>> ledger_pending_changes(LedgerConn db, std::string_view entity_type,
                                                          std::string_view entity_id) {
  std::vector<PendingChange> changes;
  const bool order = entity_type == kOrder;
  // Other entity types return before any SQL runs.
  if (!order && entity_type != kTill) return changes;
  // The open statuses are tested row by row on the entity's few items: an IN list (or an OR SQLite
  // turns into one) builds a temporary table of them on every run, on the path of every
  // acknowledged sale.
  auto st = db.conn.prepare_cached(
      "SELECT op_type, payload, event_at FROM outbox\n"
      "    WHERE entity_type=?1 AND entity_id=?2 AND (+status='pending' OR +status='inflight' OR +status='dead')\n"
      "    ORDER BY seq");
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind_all(entity_type, entity_id); !b) return fail(sqlite::to_velto_error(b.error()));
  for (;;) {
    auto row = read_op_row(*st);
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    const auto& [op_type, payload, event_at] = **row;
    const bool is_void = order && op_type == store::op::void_order;
    const bool is_close = !order && (op_type == store::op::close_till || op_type == store::op::close_shift);
    if (!is_void && !is_close) continue;
    // Held in a named local because request refers into it.
    const json::Value parsed = parse_lenient(payload);
    const json::Value& request = request_of(parsed);
    if (is_void) {
      changes.emplace_back(void_change_of(request, event_at));
    } else {
      CloseChange change;
      change.closed_at = std::string(json_text(request, "closed_at").value_or(event_at));
      // An amount that does not read as an integer counts as 0, as 150.5 does.
      change.closing_cash_declared = json_int(request, "closing_cash_declared").value_or(0);
      // Copied, since the change outlives this round's parsed payload.
      change.request = request;
      changes.emplace_back(std::move(change));
    }
  }
  return changes;
}

void apply_pending_changes(json::Value& record, std::span<const PendingChange> changes) {
  for (const PendingChange& change : changes) {
    std::visit([&](const auto& c) { apply_change(record, c); }, change);
  }
}

Result<void> ledger_overlay_pending(LedgerConn db, std::string_view entity_type, std::string_view entity_id) {
  // Every item is read before the first rewrite runs statements on the same connection.
  auto changes = ledger_pending_changes(db, entity_type, entity_id);
  if (!changes) return fail(std::move(changes.error()));
  for (const PendingChange& change : *changes) {
    // The flag for a missing row is dropped on purpose: only an error stops the loop.
    auto r = std::visit([&](const auto& c) { return rewrite_with_local_intent(db, entity_type, entity_id, c); }, change);
    if (!r) return fail(std::move(r.error()));
  }
  return {};
}

}  // namespace velto::ledger
