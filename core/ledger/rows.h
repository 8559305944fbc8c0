// Ledger rows: the four ledger tables (tills, orders, refunds, cash movements), the rule that gives a
// record its client key, and the small row operations the resolver, the writer, the folds, the feed,
// retention and the local commands are built from.
//
// Every operation takes a LedgerConn: the store's connection, whose lock the caller holds (and,
// for writes, whose transaction the caller has begun), plus the clock for write stamps. None of
// them begins or ends a transaction; they see the caller's uncommitted writes. The one exception is
// find_ledger_order_key, which takes the store lock itself for its one statement.
//
// Type words are "till", "order", "refund" and "cash_movement", compared byte for byte. For any
// other word the row operations touch no table: a read finds nothing, a write changes nothing.
// Every SQLite failure is internal "db: " + SQLite's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/sqlite/connection.h"
#include "base/time/clock.h"
#include "core/store/names.h"
#include "core/store/store_lock.h"

namespace velto::ledger {

// The caller's held connection (lock held, transaction open for writes) and the write clock.
struct LedgerConn {
  sqlite::Connection& conn;
  const Clock& clock;

  std::int64_t now_ms() const { return clock.now_unix_millis(); }
};

inline LedgerConn ledger_conn(store::StoreLock& locked) { return LedgerConn{locked.conn(), locked.clock()}; }

enum class LedgerKind : std::uint8_t { till, order, refund, cash_movement };

inline constexpr std::string_view kTill = store::row::till;
inline constexpr std::string_view kOrder = store::row::order;
inline constexpr std::string_view kRefund = store::row::refund;
inline constexpr std::string_view kCashMovement = store::row::cash_movement;

std::optional<LedgerKind> ledger_kind_of(std::string_view type_word);
std::string_view ledger_type_word(LedgerKind kind);

struct LedgerTableName {
  std::string_view table;
  std::string_view key_column;
  bool operator==(const LedgerTableName&) const = default;
};

// ("ledger_tills", "id"), ("ledger_orders", "okey"), ("ledger_refunds", "rkey"),
// ("ledger_cash", "ckey"); none for any other word.
std::optional<LedgerTableName> ledger_table_for(std::string_view type_word);
LedgerTableName ledger_table_of(LedgerKind kind);

// The record's client key: "client_ref" (refunds, cash movements) or "idempotency_key" (orders)
// when a non-empty string, else "id" when a non-empty string, else none. Tills and other words
// use "id" only. Fields of another JSON type count as missing.
std::optional<std::string> ledger_client_key(std::string_view type_word, const json::Value& record);

// --- lenient field reads shared by the ledger (a field counts only in the form it must have) ---
// A non-empty JSON string.
std::optional<std::string_view> json_text(const json::Value& record, std::string_view key);
// A JSON integer within the signed 64-bit range.
std::optional<std::int64_t> json_int(const json::Value& record, std::string_view key);
// JSON true or false.
std::optional<bool> json_bool(const json::Value& record, std::string_view key);
// Stored JSON text as a value; text that does not parse reads as null.
json::Value parse_lenient(std::string_view text);

// A row as read: `raw` parsed (null when damaged), `srv_raw` when present and readable.
struct LedgerRow {
  json::Value raw;
  std::optional<json::Value> srv_raw;
  std::int64_t srv_seq = 0;
  std::string origin;
  bool acked = false;
};

struct LedgerRowState {
  std::int64_t srv_seq = 0;
  std::string origin;
  bool acked = false;
  std::optional<std::int64_t> ack_seq;
  std::optional<std::int64_t> peer_seq;
  bool operator==(const LedgerRowState&) const = default;
};

Result<std::optional<LedgerRow>> ledger_get(LedgerConn db, std::string_view type_word, std::string_view key);
// The same without the server's copy held aside (srv_raw left empty), for a caller that reads
// only the record.
Result<std::optional<LedgerRow>> ledger_get_record(LedgerConn db, std::string_view type_word, std::string_view key);
Result<std::optional<LedgerRowState>> ledger_row_state(LedgerConn db, std::string_view type_word,
                                                       std::string_view key);
// Rows deleted (0 or 1). An order's payment legs go with it (foreign-key cascade).
Result<std::int64_t> ledger_delete(LedgerConn db, std::string_view type_word, std::string_view key);
// Holds `server_version` aside in srv_raw and raises srv_seq to `feed_seq` (never lowers it).
Result<void> ledger_set_server_copy(LedgerConn db, std::string_view type_word, std::string_view key,
                                    const json::Value& server_version, std::int64_t feed_seq);
// Records the sync sequence a replay answer named, on a row acknowledged and not yet seen in the
// feed only; never lowers an earlier one.
Result<void> ledger_set_ack_seq(LedgerConn db, std::string_view type_word, std::string_view key,
                                std::int64_t sync_seq);

// Whether a pending, inflight or dead outbox item names the entity.
Result<bool> outbox_holds_entity(LedgerConn db, std::string_view entity_type, std::string_view entity_id);

// The okey of the order whose key or server id is `id`.
Result<std::optional<std::string>> ledger_order_okey(LedgerConn db, std::string_view id);
// The same under the store lock, taken and released here.
Result<std::optional<std::string>> find_ledger_order_key(store::Store& store, std::string_view id);

// kv "sync:next:" + scope as a signed decimal (optional sign, digits only); 0 when absent or not
// such a number.
Result<std::int64_t> read_sync_cursor(LedgerConn db, std::string_view scope);
// The parse rule of read_sync_cursor.
std::int64_t parse_sync_cursor(std::string_view text);

// Open outbox items of the till of the command types that change its figures.
Result<std::int64_t> till_open_op_counts(LedgerConn db, std::string_view till_id);
// The till's order, cash and refund rows acknowledged but not yet confirmed by the feed: acked,
// srv_seq 0, and no ack_seq or one beyond `feed_cursor`.
// The count is read from the partial indexes ledger_*_unconfirmed alone (schema step 11), never
// from the rows' records: its statement is kTillUnconfirmedCountsSql (?1 till, ?2 cursor).
Result<std::int64_t> till_unconfirmed_counts(LedgerConn db, std::string_view till_id, std::int64_t feed_cursor);
inline constexpr std::string_view kTillUnconfirmedCountsSql =
    "SELECT (SELECT COUNT(*) FROM ledger_orders WHERE till_id=?1 AND acked=1 AND srv_seq=0 AND (ack_seq IS NULL OR ack_seq > ?2))"
    " + (SELECT COUNT(*) FROM ledger_cash WHERE till_id=?1 AND acked=1 AND srv_seq=0 AND (ack_seq IS NULL OR ack_seq > ?2))"
    " + (SELECT COUNT(*) FROM ledger_refunds WHERE till_id=?1 AND acked=1 AND srv_seq=0 AND (ack_seq IS NULL OR ack_seq > ?2))";

}  // namespace velto::ledger
