#include "core/ledger/resolve.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/json/reader.h"
#include "core/ledger/held_statements.h"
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

// The arms of the one look-up statement (find_rows): a candidate key's slot, the server id, the
// order reference.
constexpr std::int64_t kCandidateSlots = 4;
constexpr std::int64_t kByServerId = kCandidateSlots;
constexpr std::int64_t kByOrderRef = kCandidateSlots + 1;
// The arm that says whether the outbox holds an entity (?7 its type word, ?8 its id).
constexpr std::int64_t kHeld = kCandidateSlots + 2;

// The look-ups of `slots` candidate keys (?1 up to ?4, one arm each: an arm costs its seek even
// when it has nothing to look for), the server id ?5, the order reference ?6 (orders only): the arm,
// the key, and for an order-reference row its server id and raw. With `held` (orders only), a last
// arm gives one row when the outbox holds the entity ?7, ?8 (outbox_holds_entity's test): a look
// that costs an arm, where a statement of its own cost a statement.
const std::string& find_rows_sql(LedgerKind kind, std::size_t slots, bool held = false) {
  static const auto make = [](LedgerKind k, std::size_t n, bool with_held) {
    const detail::TableSql& sql = detail::table_sql(k);
    const std::string t(sql.name.table);
    const std::string key(sql.name.key_column);
    std::string out;
    for (std::size_t slot = 0; slot < n; ++slot) {
      out += "SELECT " + std::to_string(slot) + ", " + key + ", NULL, NULL FROM " + t + " WHERE " + key + "=?" +
             std::to_string(slot + 1) + " UNION ALL ";
    }
    out += "SELECT " + std::to_string(kByServerId) + ", " + key + ", NULL, NULL FROM " + t + " WHERE server_id=?5";
    if (k == LedgerKind::order) {
      out += " UNION ALL SELECT " + std::to_string(kByOrderRef) + ", okey, server_id, raw FROM " + t +
             " WHERE order_ref=?6";
    }
    if (with_held) {
      out += " UNION ALL SELECT " + std::to_string(kHeld) +
             ", '', NULL, NULL FROM (SELECT 1 FROM outbox WHERE entity_type=?7 AND entity_id=?8"
             " AND (+status='pending' OR +status='inflight' OR +status='dead') LIMIT 1)";
    }
    return out;
  };
  using Texts = std::array<std::string, kCandidateSlots + 1>;  // by the count of candidates, none up to four
  static const auto texts = [](LedgerKind k, bool with_held) {
    Texts t;
    for (std::size_t n = 0; n <= static_cast<std::size_t>(kCandidateSlots); ++n) t[n] = make(k, n, with_held);
    return t;
  };
  static const Texts order = texts(LedgerKind::order, false);
  static const Texts order_held = texts(LedgerKind::order, true);
  static const Texts refund = texts(LedgerKind::refund, false);
  static const Texts cash = texts(LedgerKind::cash_movement, false);
  const Texts& all = kind == LedgerKind::order ? (held ? order_held : order)
                     : kind == LedgerKind::refund ? refund
                                                  : cash;
  return all[slots];
}

using FoundRow = std::tuple<std::int64_t, std::string, std::optional<std::string>, std::optional<std::string>>;

// An entity of the outbox: its type word and id.
struct Entity {
  std::string_view type;
  std::string_view id;
};

// The rows every look-up of the resolution finds, in the order of its look-ups: each candidate key
// as a key, the server id, the order reference (its rows in the index's order, as a look-up of its
// own reads them), and with `held_entity` (orders only) a row of arm kHeld when the outbox holds
// that entity. Not for tills.
Result<std::vector<FoundRow>> find_rows(LedgerConn db, LedgerKind kind, const std::vector<std::string_view>& candidates,
                                        std::optional<std::string_view> server_id,
                                        std::optional<std::string_view> order_ref,
                                        std::optional<Entity> held_entity, HeldStatements* statements) {
  const bool held = held_entity && kind == LedgerKind::order;
  std::optional<sqlite::Statement> lent;
  auto taken = take_statement(db.conn, statements, find_rows_sql(kind, candidates.size(), held), lent);
  if (!taken) return fail(sqlite::to_velto_error(taken.error()));
  sqlite::Statement* st = *taken;
  // The keys and the record outlive the statement: their texts are read in place.
  const auto bind = [&](int idx, std::optional<std::string_view> text) {
    return text ? st->bind_in_place(idx, *text) : st->bind(idx, std::nullopt);
  };
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (auto b = bind(static_cast<int>(i) + 1, candidates[i]); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  if (auto b = bind(kByServerId + 1, server_id); !b) return fail(sqlite::to_velto_error(b.error()));
  if (kind == LedgerKind::order) {
    if (auto b = bind(kByOrderRef + 1, order_ref); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  if (held) {
    if (auto b = bind(kHeld + 1, held_entity->type); !b) return fail(sqlite::to_velto_error(b.error()));
    if (auto b = bind(kHeld + 2, held_entity->id); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  std::vector<FoundRow> out;
  for (;;) {
    auto step = st->step();
    if (!step) return fail(sqlite::to_velto_error(step.error()));
    if (*step == sqlite::Step::done) break;
    auto row = st->row<std::int64_t, std::string, std::optional<std::string>, std::optional<std::string>>();
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    out.push_back(std::move(*row));
  }
  // The arms come in their order from the compound; kept in it whatever the engine's plan.
  std::stable_sort(out.begin(), out.end(),
                   [](const FoundRow& a, const FoundRow& b) { return std::get<0>(a) < std::get<0>(b); });
  return out;
}

}  // namespace

void push_unique_key(std::vector<std::string>& list, std::string_view key) {
  if (!contains(list, key)) list.emplace_back(key);
}

RecordNames record_names(std::string_view type_word, const json::Value& record) {
  const bool is_order = type_word == kOrder;
  return RecordNames{json_text(record, is_order ? "idempotency_key" : "client_ref"), json_text(record, "id"),
                     is_order ? json_text(record, "open_ticket_id") : std::nullopt,
                     is_order ? json_text(record, "order_ref") : std::nullopt};
}

Result<std::string> ledger_resolve_key(LedgerConn db, std::string_view type_word, const json::Value& record,
                                       std::string_view given_key, bool* none_found, const ResolveLook& look) {
  return ledger_resolve_key(db, type_word, record_names(type_word, record), given_key, none_found, look);
}

Result<std::string> ledger_resolve_key(LedgerConn db, std::string_view type_word, const RecordNames& names,
                                       std::string_view given_key, bool* none_found, const ResolveLook& look) {
  if (none_found != nullptr) *none_found = false;
  if (look.given_key_held != nullptr) look.given_key_held->reset();
  const auto kind = ledger_kind_of(type_word);
  if (!kind || *kind == LedgerKind::till) return std::string(given_key);
  const detail::TableSql& sql = detail::table_sql(*kind);

  const auto& client = names.client;
  const auto& server_id = names.server_id;
  const auto& open_ticket = names.open_ticket;
  const auto& order_ref = names.order_ref;

  // Candidate keys in order; a repeated candidate would find the same row again, and the given
  // key's row the writer just read is known either way (found, or absent: it finds nothing).
  std::vector<std::string_view> candidates;  // views of the given key and of the record's names
  candidates.reserve(kCandidateSlots);
  const bool given_key_known = look.given_key_absent || look.given_key_present;
  const auto candidate = [&](std::string_view key) {
    if (given_key_known && key == given_key) return;
    if (std::find(candidates.begin(), candidates.end(), key) == candidates.end()) candidates.push_back(key);
  };
  candidate(given_key);
  if (client) candidate(*client);
  if (server_id) candidate(*server_id);
  if (open_ticket) candidate(*open_ticket);

  // Every look-up in one statement (a step and a reset, where one statement each cost four of
  // each): its arms run in this order, each row tagged with its arm, and the rows are taken in the
  // order the separate look-ups found them.
  const bool ask_held = look.given_key_held != nullptr && *kind == LedgerKind::order;
  auto looked = find_rows(db, *kind, candidates, server_id, order_ref,
                          ask_held ? std::optional<Entity>(Entity{type_word, given_key}) : std::nullopt,
                          look.statements);
  if (!looked) return fail(std::move(looked.error()));
  std::vector<std::string> found;
  // The given key's arm is the first: its row comes first, as its look-up would have found it.
  if (look.given_key_present) found.emplace_back(given_key);
  bool held = false;
  for (auto& [arm, key, row_server_id, raw] : *looked) {
    if (arm == kHeld) {
      held = true;
      continue;
    }
    if (arm != kByOrderRef) {
      push_unique_key(found, key);
      continue;
    }
    if (contains(found, key)) continue;
    // The id in "id" of a local projection is its client key, not a server id.
    const bool id_is_server = server_id && (!client || *server_id != *client);
    if (order_ref_row_agrees(raw ? std::string_view(*raw) : std::string_view(), row_server_id, client,
                             id_is_server ? server_id : std::nullopt))
      found.push_back(key);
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
  if (others.empty()) {
    if (ask_held) *look.given_key_held = held;  // nothing changed since the look
    return target;
  }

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
