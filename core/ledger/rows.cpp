/*
 * Reads and writes rows of the four ledger tables by turning a type word into a kind, the kind
 * into a set of SQL texts, and running one of them on the caller's connection. The texts are built
 * once, on first use, and shared afterwards. An unknown word ends that path before any SQL runs,
 * with an empty result and no error. Further functions answer questions about an entity, an order
 * or a till from the outbox, the kv cursor and the unconfirmed rows. Damaged stored JSON or an
 * unreadable cursor does not fail a read.
 */
#include "core/ledger/rows.h"

#include <array>
#include <charconv>
#include <limits>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "core/ledger/table_sql.h"
#include "core/store/store.h"

namespace velto::ledger {

namespace detail {

namespace {

// Table and column names cannot be bound as parameters, so they are joined into the text; they
// come from the fixed names in ledger_table_of, never from input.
TableSql make_table_sql(LedgerKind kind) {
  const LedgerTableName n = ledger_table_of(kind);
  const std::string t(n.table);
  const std::string k(n.key_column);
  // Tills have no server_id column. Their by_server_id stays empty, and the other statements that
  // would name the column leave it out.
  const bool has_server_id = kind != LedgerKind::till;
  TableSql s;
  s.name = n;
  s.get = "SELECT raw, srv_raw, srv_seq, origin, acked FROM " + t + " WHERE " + k + "=?1";
  // NULL stands in for srv_raw so that both reads return the same five columns and read_row can
  // decode either.
  s.get_record = "SELECT raw, NULL, srv_seq, origin, acked FROM " + t + " WHERE " + k + "=?1";
  s.row_state = "SELECT srv_seq, origin, acked, ack_seq, peer_seq FROM " + t + " WHERE " + k + "=?1";
  s.del = "DELETE FROM " + t + " WHERE " + k + "=?1";
  s.set_server_copy = "UPDATE " + t + " SET srv_raw=?1, srv_seq=MAX(srv_seq, ?2) WHERE " + k + "=?3";
  // COALESCE is needed because MAX with a NULL argument gives NULL, and a first sequence would
  // never be stored. With 41 stored, a later 38 leaves 41. The WHERE limits this to rows
  // acknowledged but not yet seen in the feed.
  s.set_ack_seq = "UPDATE " + t + " SET ack_seq=MAX(COALESCE(ack_seq, 0), ?1) WHERE " + k + "=?2 AND acked=1 AND srv_seq=0";
  s.exists = "SELECT " + k + " FROM " + t + " WHERE " + k + "=?1";
  if (has_server_id) s.by_server_id = "SELECT " + k + " FROM " + t + " WHERE server_id=?1";
  // Selects a NULL for tills to keep three columns for every kind.
  s.key_state = "SELECT srv_seq, acked, " + std::string(has_server_id ? "server_id" : "NULL") + " FROM " + t +
                " WHERE " + k + "=?1";
  s.rekey = "UPDATE " + t + " SET " + k + "=?1 WHERE " + k + "=?2";
  // The till form skips ?3 but keeps the key at ?4, so one set of four bound values fits both
  // forms. Sequence and acked can only rise, and a server id already present wins over the new
  // one.
  s.merge = has_server_id ? "UPDATE " + t +
                                " SET srv_seq=MAX(srv_seq, ?1), acked=MAX(acked, ?2), server_id=COALESCE(server_id, ?3) WHERE " +
                                k + "=?4"
                          : "UPDATE " + t + " SET srv_seq=MAX(srv_seq, ?1), acked=MAX(acked, ?2) WHERE " + k + "=?4";
  s.set_acked = "UPDATE " + t + " SET acked=?1 WHERE " + k + "=?2";
  s.local_updated_at = "SELECT local_updated_at FROM " + t + " WHERE " + k + "=?1";
  return s;
}

}  // namespace

const TableSql& table_sql(LedgerKind kind) {
  // The array is indexed by the enum's value, so its order must follow LedgerKind: till, order,
  // refund, cash_movement. Being static, it is built once even under concurrent first calls, and
  // the returned reference stays valid.
  static const std::array<TableSql, 4> all = {make_table_sql(LedgerKind::till), make_table_sql(LedgerKind::order),
                                              make_table_sql(LedgerKind::refund),
                                              make_table_sql(LedgerKind::cash_movement)};
  return all[static_cast<std::size_t>(kind)];
}

}  // namespace detail

using detail::table_sql;

std::optional<LedgerKind> ledger_kind_of(std::string_view type_word) {
  if (type_word == kTill) return LedgerKind::till;
  if (type_word == kOrder) return LedgerKind::order;
  if (type_word == kRefund) return LedgerKind::refund;
  if (type_word == kCashMovement) return LedgerKind::cash_movement;
  return std::nullopt;
}

std::string_view ledger_type_word(LedgerKind kind) {
  switch (kind) {
    case LedgerKind::till: return kTill;
    case LedgerKind::order: return kOrder;
    case LedgerKind::refund: return kRefund;
    case LedgerKind::cash_movement: return kCashMovement;
  }
  // Reached only by a value outside the four enumerators.
  return kTill;
}

LedgerTableName ledger_table_of(LedgerKind kind) {
  switch (kind) {
    case LedgerKind::till: return {"ledger_tills", "id"};
    case LedgerKind::order: return {"ledger_orders", "okey"};
    case LedgerKind::refund: return {"ledger_refunds", "rkey"};
    case LedgerKind::cash_movement: return {"ledger_cash", "ckey"};
  }
  return {"ledger_tills", "id"};
}

std::optional<LedgerTableName> ledger_table_for(std::string_view type_word) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return std::nullopt;
  return ledger_table_of(*kind);
}

// The returned view points into `record`; copy it if it must outlive the record, as
// ledger_client_key does.
std::optional<std::string_view> json_text(const json::Value& record, std::string_view key) {
  const json::Value* v = record.find(key);
  if (v == nullptr) return std::nullopt;
  const std::string* s = v->as_string();
  if (s == nullptr || s->empty()) return std::nullopt;
  return std::string_view(*s);
}

std::optional<std::int64_t> json_int(const json::Value& record, std::string_view key) {
  const json::Value* v = record.find(key);
  if (v == nullptr || !v->is_i64()) return std::nullopt;
  return v->as_i64();
}

std::optional<bool> json_bool(const json::Value& record, std::string_view key) {
  const json::Value* v = record.find(key);
  if (v == nullptr) return std::nullopt;
  return v->as_bool();
}

json::Value parse_lenient(std::string_view text) {
  auto v = json::parse(text);
  if (!v) return json::Value();
  return std::move(*v);
}

// A refund with an empty client_ref and id "S1" gets "S1". An unknown type word leaves `field`
// empty and goes straight to "id".
std::optional<std::string> ledger_client_key(std::string_view type_word, const json::Value& record) {
  std::string_view field;
  if (type_word == kCashMovement || type_word == kRefund) field = "client_ref";
  else if (type_word == kOrder) field = "idempotency_key";
  if (!field.empty()) {
    if (auto k = json_text(record, field)) return std::string(*k);
  }
  if (auto id = json_text(record, "id")) return std::string(*id);
  return std::nullopt;
}

namespace {

// Shared by ledger_get and ledger_get_record. A failed Result means SQLite failed; an empty
// optional inside a good one means an unknown type word or no such row.
Result<std::optional<LedgerRow>> read_row(LedgerConn db, std::string_view type_word, std::string_view key,
                                          bool server_copy) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return std::optional<LedgerRow>{};
  const detail::TableSql& sql = table_sql(*kind);
  auto row = db.conn.query_optional<std::string, std::optional<std::string>, std::int64_t, std::string, std::int64_t>(
      server_copy ? sql.get : sql.get_record, key);
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  if (!*row) return std::optional<LedgerRow>{};
  // The first star opens the Result, the second the optional row. The names must follow the column
  // order of both get statements.
  auto& [raw, srv_raw, srv_seq, origin, acked] = **row;
  LedgerRow out;
  out.raw = parse_lenient(raw);
  if (srv_raw) {
    // Parsed strictly, unlike raw: a damaged server copy leaves srv_raw empty, so a caller does
    // not take a null for the server's version.
    if (auto parsed = json::parse(*srv_raw)) out.srv_raw = std::move(*parsed);
  }
  out.srv_seq = srv_seq;
  out.origin = std::move(origin);
  out.acked = acked != 0;
  return std::optional<LedgerRow>{std::move(out)};
}

}  // namespace

Result<std::optional<LedgerRow>> ledger_get(LedgerConn db, std::string_view type_word, std::string_view key) {
  return read_row(db, type_word, key, true);
}

Result<std::optional<LedgerRow>> ledger_get_record(LedgerConn db, std::string_view type_word, std::string_view key) {
  return read_row(db, type_word, key, false);
}

// Reads the bookkeeping columns without loading or parsing the record's JSON.
Result<std::optional<LedgerRowState>> ledger_row_state(LedgerConn db, std::string_view type_word,
                                                       std::string_view key) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return std::optional<LedgerRowState>{};
  auto row = db.conn.query_optional<std::int64_t, std::string, std::int64_t, std::optional<std::int64_t>,
                                    std::optional<std::int64_t>>(table_sql(*kind).row_state, key);
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  if (!*row) return std::optional<LedgerRowState>{};
  auto& [srv_seq, origin, acked, ack_seq, peer_seq] = **row;
  return std::optional<LedgerRowState>{LedgerRowState{srv_seq, std::move(origin), acked != 0, ack_seq, peer_seq}};
}

Result<std::int64_t> ledger_delete(LedgerConn db, std::string_view type_word, std::string_view key) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return std::int64_t{0};
  return sqlite::to_result(db.conn.execute(table_sql(*kind).del, key));
}

// With srv_seq at 50, a feed_seq of 47 leaves 50 in place, while srv_raw is replaced either way. A
// key with no row updates nothing and still succeeds.
Result<void> ledger_set_server_copy(LedgerConn db, std::string_view type_word, std::string_view key,
                                    const json::Value& server_version, std::int64_t feed_seq) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return {};
  auto r = db.conn.execute(table_sql(*kind).set_server_copy, json::to_string(server_version), feed_seq, key);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

// Succeeds without a change when the row is missing, not acknowledged or already seen in the feed,
// because the statement's WHERE then matches nothing.
Result<void> ledger_set_ack_seq(LedgerConn db, std::string_view type_word, std::string_view key,
                                std::int64_t sync_seq) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return {};
  auto r = db.conn.execute(table_sql(*kind).set_ack_seq, sync_seq, key);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

// The unary plus keeps SQLite from choosing an index on status, so the search goes by the entity.
// Acked items do not hold it.
Result<bool> outbox_holds_entity(LedgerConn db, std::string_view entity_type, std::string_view entity_id) {
  // The entity's few items are found by its index and their status tested one by one: an IN list
  // here would build a temporary table on every call, which costs more than the whole search.
  auto r = db.conn.query_optional<std::int64_t>(
      "SELECT 1 FROM outbox WHERE entity_type=?1 AND entity_id=?2"
      " AND (+status='pending' OR +status='inflight' OR +status='dead') LIMIT 1",
      entity_type, entity_id);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return r->has_value();
}

// Accepts either name of an order and returns the client key, which is what the row operations
// here take.
Result<std::optional<std::string>> ledger_order_okey(LedgerConn db, std::string_view id) {
  return sqlite::to_result(db.conn.query_optional<std::string>("SELECT okey FROM ledger_orders WHERE okey=?1 OR server_id=?1 LIMIT 1", id));
}

// The caller must not already hold the store lock. The result owns its string, so it stays valid
// once the lock is released.
Result<std::optional<std::string>> find_ledger_order_key(store::Store& store, std::string_view id) {
  auto locked = store.store_lock();
  return ledger_order_okey(ledger_conn(locked), id);
}

// "+40" gives 40; "", "-", "4x" and " 40" give 0, as does a number that overflows. Used as the
// cursor in till_unconfirmed_counts, 0 leaves rows with a positive ack_seq counted as unconfirmed.
std::int64_t parse_sync_cursor(std::string_view text) {
  if (text.empty()) return 0;
  std::string_view digits = text;
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  // Accumulate toward the sign so that INT64_MIN still reads.
  std::int64_t v = 0;
  for (char c : digits) {
    const std::int64_t d = c - '0';
    if (__builtin_mul_overflow(v, 10, &v)) return 0;
    // "-12" runs 0, -1, -10, -12. Building the positive number first would overflow on INT64_MIN,
    // whose magnitude is one more than INT64_MAX.
    if (negative ? __builtin_sub_overflow(v, d, &v) : __builtin_add_overflow(v, d, &v)) return 0;
  }
  return v;
}

Result<std::int64_t> read_sync_cursor(LedgerConn db, std::string_view scope) {
  std::string key = "sync:next:";
  key.append(scope);
  auto r = db.conn.query_optional<std::optional<std::string>>("SELECT v FROM kv WHERE k=?1", key);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  // The outer optional is empty when the key has no row, the inner one when its value is NULL;
  // both read as 0.
  if (!*r || !**r) return std::int64_t{0};
  return parse_sync_cursor(***r);
}

// A dead item counts like a pending one, and an op_type outside the list does not count. A till
// without such items gives 0, since COUNT always returns a row.
Result<std::int64_t> till_open_op_counts(LedgerConn db, std::string_view till_id) {
  return sqlite::to_result(db.conn.query_one<std::int64_t>(
      "SELECT (SELECT COUNT(*) FROM outbox WHERE till_id=?1 AND status IN ('pending','inflight','dead') AND status<>'acked'\n"
      "  AND op_type IN ('create_order','void_order','refund_order','cash_movement','spot_report_view','settle_open_ticket','close_till','close_shift'))",
      till_id));
}

// An ack_seq of 41 counts while the cursor is 40 and stops counting at 41. A row with no ack_seq
// counts until the feed gives it a srv_seq, whatever the cursor.
Result<std::int64_t> till_unconfirmed_counts(LedgerConn db, std::string_view till_id, std::int64_t feed_cursor) {
  return sqlite::to_result(db.conn.query_one<std::int64_t>(kTillUnconfirmedCountsSql, till_id, feed_cursor));
}

}  // namespace velto::ledger
