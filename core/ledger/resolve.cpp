#include "core/ledger/resolve.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "base/json/reader.h"
#include "core/ledger/table_sql.h"

namespace velto::ledger {

namespace {

struct KeyState {
  std::int64_t srv_seq = 0;
  std::int64_t acked = 0;
  std::optional<std::string> server_id;
};

Result<KeyState> key_state(LedgerConn db, const detail::TableSql& sql, const std::string& key) {
  // A found row that vanished is an error like any other: nothing else runs between the finds and here.
  auto r = db.conn.query_one<std::int64_t, std::int64_t, std::optional<std::string>>(sql.key_state, key);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  auto& [srv_seq, acked, server_id] = *r;
  return KeyState{srv_seq, acked, std::move(server_id)};
}

bool contains(const std::vector<std::string>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// Whether a row reached only through the order reference may be folded into the record: its
// identity (own client key, server id) must agree with the record's.
bool order_ref_row_agrees(std::string_view row_raw, const std::optional<std::string>& row_server_id,
                          std::optional<std::string_view> record_client, std::optional<std::string_view> record_server) {
  // Only its client key is read of the stored record (the rest is checked, not built): the same
  // answer as reading it whole, since a record that does not read has no key either way.
  static constexpr std::string_view kClientKey[] = {"idempotency_key"};
  auto parsed = json::parse_members(row_raw, kClientKey);
  const json::Value raw = parsed ? std::move(*parsed) : json::Value();
  const auto row_client = json_text(raw, "idempotency_key");
  const bool same_server = row_server_id && record_server && *row_server_id == *record_server;
  if (row_client) return (record_client && *row_client == *record_client) || same_server;
  // A row with a server id is that server record; a record without one (a local sale not yet
  // acknowledged) is a different sale, not the server's copy of this one.
  if (row_server_id) return same_server;
  return true;
}

Result<void> move_outbox(LedgerConn db, std::string_view type_word, const std::string& to, const std::string& from) {
  auto r = db.conn.execute("UPDATE outbox SET entity_id=?1 WHERE entity_type=?2 AND entity_id=?3", to, type_word, from);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

}  // namespace

void push_unique_key(std::vector<std::string>& list, std::string_view key) {
  if (!contains(list, key)) list.emplace_back(key);
}

Result<std::string> ledger_resolve_key(LedgerConn db, std::string_view type_word, const json::Value& record,
                                       std::string_view given_key, bool* none_found) {
  if (none_found != nullptr) *none_found = false;
  const auto kind = ledger_kind_of(type_word);
  if (!kind || *kind == LedgerKind::till) return std::string(given_key);
  const detail::TableSql& sql = detail::table_sql(*kind);
  const bool is_order = *kind == LedgerKind::order;

  const auto client = json_text(record, is_order ? "idempotency_key" : "client_ref");
  const auto server_id = json_text(record, "id");
  const auto open_ticket = is_order ? json_text(record, "open_ticket_id") : std::nullopt;
  const auto order_ref = is_order ? json_text(record, "order_ref") : std::nullopt;

  // Candidate keys in order; a repeated candidate would find the same row again.
  std::vector<std::string> candidates;
  candidates.reserve(4);
  push_unique_key(candidates, given_key);
  if (client) push_unique_key(candidates, *client);
  if (server_id) push_unique_key(candidates, *server_id);
  if (open_ticket) push_unique_key(candidates, *open_ticket);

  std::vector<std::string> found;
  for (const auto& c : candidates) {
    auto r = db.conn.query_optional<std::string>(sql.exists, c);
    if (!r) return fail(sqlite::to_velto_error(r.error()));
    if (*r) push_unique_key(found, **r);
  }
  if (server_id) {
    auto r = db.conn.query_optional<std::string>(sql.by_server_id, *server_id);
    if (!r) return fail(sqlite::to_velto_error(r.error()));
    if (*r) push_unique_key(found, **r);
  }
  if (order_ref) {
    // The id in "id" of a local projection is its client key, not a server id.
    const std::optional<std::string_view> record_server =
        (server_id && (!client || *server_id != *client)) ? server_id : std::nullopt;
    auto rows = db.conn.query_all<std::string, std::optional<std::string>, std::string>(
        "SELECT okey, server_id, raw FROM ledger_orders WHERE order_ref=?1", *order_ref);
    if (!rows) return fail(sqlite::to_velto_error(rows.error()));
    for (const auto& [okey, row_server_id, raw] : *rows) {
      if (contains(found, okey)) continue;
      if (order_ref_row_agrees(raw, row_server_id, client, record_server)) found.push_back(okey);
    }
  }

  if (none_found != nullptr) *none_found = found.empty();

  // The target key.
  std::string target;
  if (client) {
    target = std::string(*client);
  } else if (contains(found, given_key)) {
    target = std::string(given_key);
  } else if (server_id) {
    auto it = std::find_if(found.begin(), found.end(), [&](const std::string& k) { return k != *server_id; });
    if (it != found.end()) target = *it;
    else if (!found.empty()) target = found.front();
    else target = std::string(given_key);
  } else if (!found.empty()) {
    target = found.front();
  } else {
    target = std::string(given_key);
  }

  std::vector<std::string> others;
  for (const auto& k : found) {
    if (k != target) others.push_back(k);
  }
  if (others.empty()) return target;

  // Merged bookkeeping, read before any change.
  std::int64_t max_srv_seq = 0;
  std::int64_t max_acked = 0;
  std::optional<std::string> first_server_id;
  std::vector<KeyState> states;
  states.reserve(found.size());
  for (const auto& k : found) {
    auto st = key_state(db, sql, k);
    if (!st) return fail(std::move(st.error()));
    max_srv_seq = std::max(max_srv_seq, st->srv_seq);
    max_acked = std::max(max_acked, st->acked);
    if (!first_server_id && st->server_id) first_server_id = st->server_id;
    states.push_back(std::move(*st));
  }

  if (!contains(found, target)) {
    // No row has the target key yet: one of the others takes it. A row that the outbox still
    // holds keeps the terminal's intent in its record, so it is the one kept; otherwise the
    // newest server version is.
    std::optional<std::size_t> keep;
    for (std::size_t i = 0; i < others.size() && !keep; ++i) {
      auto held = outbox_holds_entity(db, type_word, others[i]);
      if (!held) return fail(std::move(held.error()));
      if (*held) keep = i;
    }
    if (!keep) {
      std::int64_t best = 0;
      for (std::size_t i = 0; i < others.size(); ++i) {
        const auto pos = static_cast<std::size_t>(std::find(found.begin(), found.end(), others[i]) - found.begin());
        if (!keep || states[pos].srv_seq > best) {
          keep = i;
          best = states[pos].srv_seq;
        }
      }
    }
    const std::string kept = others[*keep];
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(*keep));
    for (const auto& k : others) {
      if (auto r = db.conn.execute(sql.del, k); !r) return fail(sqlite::to_velto_error(r.error()));
    }
    if (auto r = db.conn.execute(sql.rekey, target, kept); !r) return fail(sqlite::to_velto_error(r.error()));
    if (auto r = move_outbox(db, type_word, target, kept); !r) return fail(std::move(r.error()));
  } else {
    for (const auto& k : others) {
      if (auto r = db.conn.execute(sql.del, k); !r) return fail(sqlite::to_velto_error(r.error()));
    }
  }
  for (const auto& k : others) {
    if (auto r = move_outbox(db, type_word, target, k); !r) return fail(std::move(r.error()));
  }
  if (auto r = db.conn.execute(sql.merge, max_srv_seq, max_acked, first_server_id, target); !r)
    return fail(sqlite::to_velto_error(r.error()));
  return target;
}

}  // namespace velto::ledger
