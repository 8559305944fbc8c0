/*
 * Runs the SQL behind the store's key-value, blob and id-map tables. The functions ending in _on
 * work on a connection the caller holds and take no lock; the Store methods mostly take the store
 * lock for their whole body and then call them or run their own statement. An entry may also have
 * a write tag in kv_writes, and spans kept in catalog_spans count only while their tag equals that
 * one. Database errors are passed on as store errors, except in the tag and span look-ups, which
 * answer as if nothing were kept.
 */
#include "core/store/kv.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/sqlite/transaction.h"
#include "core/store/store.h"

namespace velto::store {

namespace {


// A standing row is updated in place, and its stamp moves even when the value is the same.
constexpr std::string_view kKvUpsert =
    "INSERT INTO kv(k, v, updated_at) VALUES(?1, ?2, ?3)\n"
    "  ON CONFLICT(k) DO UPDATE SET v=excluded.v, updated_at=excluded.updated_at";

// `k >= ?1` bounds the scan on the primary key; the substr test alone would read every row.
// Under the default BINARY collation both say the same thing.
constexpr std::string_view kKvScan =
    "SELECT k, v FROM kv WHERE k >= ?1 AND substr(k, 1, length(?1)) = ?1 ORDER BY k";

// Drops the count of changed rows, so a statement that touches no row is still a success: deleting
// an absent key does not fail.
Result<void> lift_changes(sqlite::DbResult<std::int64_t> r) {
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

}  // namespace

std::string utc_stamp(const Clock& clock) { return clock.now().to_rfc3339(UtcStyle::plus_zero); }

Result<std::optional<std::string>> kv_value_on(sqlite::Connection& conn, std::string_view key) {
  return sqlite::to_result(conn.query_optional<std::string>("SELECT v FROM kv WHERE k=?1", key));
}

// The list is not split, so the number of keys must stay within SQLite's limits on parameters and
// result columns.
Result<std::vector<std::optional<std::string>>> kv_values_on(sqlite::Connection& conn,
                                                             std::span<const std::string_view> keys) {
  std::vector<std::optional<std::string>> out;
  if (keys.empty()) return out;
  // "SELECT (SELECT v FROM kv WHERE k=?1), (SELECT v FROM kv WHERE k=?2), ...": one row, a column
  // per key, NULL for an absent one (v is NOT NULL). One text per count, kept prepared.
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    sql.append(i == 0 ? "(SELECT v FROM kv WHERE k=?" : ", (SELECT v FROM kv WHERE k=?");
    sql.append(std::to_string(i + 1)).append(")");
  }
  auto st = conn.prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  // Parameters count from 1 and columns from 0: keys[i] is bound at i + 1 and read back from
  // column i. A key given twice simply fills two columns.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (auto b = st->bind(static_cast<int>(i + 1), keys[i]); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  // A SELECT without a FROM gives exactly one row, so a single step is enough even when every key
  // is absent.
  auto s = st->step();
  if (!s) return fail(sqlite::to_velto_error(s.error()));
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto v = st->column_optional_text(static_cast<int>(i));
    if (!v) return fail(sqlite::to_velto_error(v.error()));
    out.push_back(std::move(*v));
  }
  return out;
}

Result<void> kv_set_on(sqlite::Connection& conn, std::string_view key, std::string_view value,
                       std::string_view stamp) {
  return lift_changes(conn.execute(kKvUpsert, key, value, stamp));
}

namespace {

// The upsert of several rows in one statement; `changed_only` leaves a row that holds its value.
Result<void> upsert_kv_rows(sqlite::Connection& conn, std::span<const KvRow> rows, std::string_view stamp,
                      bool changed_only) {
  // Needed because VALUES with no row after it is not valid SQL.
  if (rows.empty()) return {};
  // "VALUES(?1, ?2, ?S), (?3, ?4, ?S), ...", the stamp bound once after the pairs.
  const std::string stamp_at = std::to_string(2 * rows.size() + 1);
  std::string sql = "INSERT INTO kv(k, v, updated_at) VALUES";
  // Two rows give "VALUES(?1, ?2, ?5), (?3, ?4, ?5)": row i uses 2i + 1 and 2i + 2, and the shared
  // stamp comes after them all. The text depends on the number of rows, so each count is a
  // statement of its own in the cache.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    sql.append(i == 0 ? "(?" : ", (?").append(std::to_string(2 * i + 1)).append(", ?");
    sql.append(std::to_string(2 * i + 2)).append(", ?").append(stamp_at).append(")");
  }
  sql.append("\n  ON CONFLICT(k) DO UPDATE SET v=excluded.v, updated_at=excluded.updated_at");
  // This WHERE belongs to the conflict branch alone. A new key is still inserted, while a standing
  // row with an equal value gets no update at all, which is what keeps its stamp.
  if (changed_only) sql.append(" WHERE v IS NOT excluded.v");
  auto st = conn.prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  // The rows and the stamp outlive the statement, stepped to its end here: read in place.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int at = static_cast<int>(2 * i + 1);
    if (auto b = st->bind_in_place(at, rows[i].key); !b) return fail(sqlite::to_velto_error(b.error()));
    if (auto b = st->bind_in_place(at + 1, rows[i].value); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  if (auto b = st->bind_in_place(static_cast<int>(2 * rows.size() + 1), stamp); !b) {
    return fail(sqlite::to_velto_error(b.error()));
  }
  for (;;) {
    auto s = st->step();
    if (!s) return fail(sqlite::to_velto_error(s.error()));
    if (*s == sqlite::Step::done) return {};
  }
}

}  // namespace

Result<void> kv_set_rows_on(sqlite::Connection& conn, std::span<const KvRow> rows, std::string_view stamp) {
  return upsert_kv_rows(conn, rows, stamp, false);
}

Result<void> kv_set_changed_rows_on(sqlite::Connection& conn, std::span<const KvRow> rows, std::string_view stamp) {
  return upsert_kv_rows(conn, rows, stamp, true);
}

Result<void> kv_delete_on(sqlite::Connection& conn, std::string_view key) {
  return lift_changes(conn.execute("DELETE FROM kv WHERE k=?1", key));
}

Result<void> blob_set_on(sqlite::Connection& conn, std::string_view key, std::span<const std::uint8_t> bytes,
                         std::string_view stamp) {
  return lift_changes(conn.execute(
      "INSERT INTO blob(k, v, updated_at) VALUES(?1, ?2, ?3)\n"
      "  ON CONFLICT(k) DO UPDATE SET v=excluded.v, updated_at=excluded.updated_at",
      key, bytes, stamp));
}

Result<void> blob_delete_on(sqlite::Connection& conn, std::string_view key) {
  return lift_changes(conn.execute("DELETE FROM blob WHERE k = ?1", key));
}

Result<void> id_map_put_on(sqlite::Connection& conn, std::string_view entity_type, std::string_view client_temp_id,
                           std::string_view server_id) {
  return lift_changes(conn.execute(
      "INSERT INTO id_map(entity_type, client_temp_id, server_id) VALUES(?1,?2,?3)\n"
      "  ON CONFLICT(entity_type, client_temp_id) DO UPDATE SET server_id=excluded.server_id",
      entity_type, client_temp_id, server_id));
}

// Over 32 rows take more than one statement and no transaction is opened here, so a caller that
// needs all or nothing must already hold one. Chunks run in order, which lets a later duplicate
// win even when it falls in another statement.
Result<void> id_map_put_rows_on(sqlite::Connection& conn, std::span<const IdMapRow> rows) {
  // The slots a count leaves over are bound NULL and left out by the WHERE (which also keeps the
  // upsert's ON from being read as a join's). The values' rows come in their order.
  constexpr std::size_t kSlots = 32;
  // Built once and then shared. Slot i takes parameters 3i + 1 to 3i + 3, so slot 1 is (?4, ?5,
  // ?6) and the last slot ends at ?96.
  static const std::string sql = [] {
    std::string text = "INSERT INTO id_map(entity_type, client_temp_id, server_id)\n"
                       "  SELECT column1, column2, column3 FROM (VALUES ";
    for (std::size_t i = 0; i < kSlots; ++i) {
      const std::size_t p = 3 * i;
      text.append(i == 0 ? "(?" : ", (?").append(std::to_string(p + 1)).append(", ?").append(std::to_string(p + 2));
      text.append(", ?").append(std::to_string(p + 3)).append(")");
    }
    return text.append(") WHERE column1 IS NOT NULL\n"
                       "  ON CONFLICT(entity_type, client_temp_id) DO UPDATE SET server_id=excluded.server_id");
  }();
  // With 42 rows the first pass writes 32 and the second writes 10, leaving 22 spare slots.
  for (std::size_t from = 0; from < rows.size(); from += kSlots) {
    auto st = conn.prepare_cached(sql);
    if (!st) return fail(sqlite::to_velto_error(st.error()));
    const std::size_t n = std::min(kSlots, rows.size() - from);
    for (std::size_t i = 0; i < kSlots; ++i) {
      const int at = static_cast<int>(3 * i + 1);
      if (i >= n) {
        // Only the first of a spare slot's three parameters has to be NULL, as the WHERE tests
        // column1 alone; the other two are never inserted.
        if (auto b = st->bind(at, std::nullopt); !b) return fail(sqlite::to_velto_error(b.error()));
        continue;
      }
      const IdMapRow& row = rows[from + i];
      // The rows' texts outlive the statement: read in place.
      for (const auto& [idx, text] : {std::pair{at, row.entity_type}, std::pair{at + 1, row.client_temp_id},
                                      std::pair{at + 2, row.server_id}}) {
        if (auto b = st->bind_in_place(idx, text); !b) return fail(sqlite::to_velto_error(b.error()));
      }
    }
    for (;;) {
      auto s = st->step();
      if (!s) return fail(sqlite::to_velto_error(s.error()));
      if (*s == sqlite::Step::done) break;
    }
  }
  return {};
}

// The prefix is compared as plain text, so "%" and "_" in it match only themselves. For "cart:",
// the key "cart" sorts below the bound, "carts:x" passes the bound but fails the substr test, and
// "cart:lines" passes both. An empty prefix returns every entry.
Result<std::vector<KvPair>> kv_scan_prefix_on(sqlite::Connection& conn, std::string_view prefix) {
  auto rows = conn.query_all<std::string, std::string>(kKvScan, prefix);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<KvPair> out;
  out.reserve(rows->size());
  for (auto& [k, v] : *rows) out.emplace_back(std::move(k), std::move(v));
  return out;
}

Result<std::optional<std::string>> Store::kv_get(std::string_view key) {
  auto locked = store_lock();
  return kv_value_on(locked.conn(), key);
}

// Takes no store lock here, unlike kv_get: the connection is the one read_apart hands to the
// callback.
Result<std::optional<std::string>> Store::kv_read_apart(std::string_view key) {
  return read_apart([&](sqlite::Connection& conn) { return kv_value_on(conn, key); });
}

Result<std::optional<TaggedText>> Store::kv_get_tagged(std::string_view key) {
  auto locked = store_lock();
  // Text and tag come from one statement, so they belong to the same write. The tag is a subquery
  // rather than a join so that an entry without a tag still gives its text, with a NULL tag.
  auto row = locked.conn().query_optional<std::string, std::optional<std::int64_t>>(
      "SELECT v, (SELECT tag FROM kv_writes WHERE k=?1) FROM kv WHERE k=?1", key);
  // An error is not returned from here: the plain read below runs instead and reports a failure
  // that is more than a missing tag table.
  if (row) {
    if (!*row) return std::optional<TaggedText>();
    auto& [text, tag] = **row;
    return std::optional<TaggedText>(TaggedText{std::move(text), tag});
  }
  // No tags' table (a store of a newer schema, opened to read): the text alone.
  auto text = kv_value_on(locked.conn(), key);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::optional<TaggedText>();
  return std::optional<TaggedText>(TaggedText{std::move(**text), std::nullopt});
}

// No tag and a failed read look the same to the caller. A tag does not prove that the entry
// exists, since a deleted catalog entry still has one.
std::optional<std::int64_t> Store::kv_write_tag(std::string_view key) {
  auto locked = store_lock();
  auto tag = locked.conn().query_optional<std::int64_t>("SELECT tag FROM kv_writes WHERE k=?1", key);
  if (!tag || !*tag) return std::nullopt;
  return **tag;
}

// Asking by tag as well as key keeps spans of an earlier text from being applied to the present
// one.
Result<std::optional<sqlite::Bytes>> Store::kv_spans_get(std::string_view key, std::int64_t tag) {
  auto locked = store_lock();
  auto spans = locked.conn().query_optional<sqlite::Bytes>("SELECT spans FROM catalog_spans WHERE k=?1 AND tag=?2",
                                                            key, tag);
  if (!spans) return std::optional<sqlite::Bytes>();  // no table (a store of a newer schema): none kept
  return std::move(*spans);
}

std::optional<KeptSpans> Store::kv_spans_current(std::string_view key) {
  auto locked = store_lock();
  // The join on the tag drops spans that belong to an older write. The EXISTS is there because
  // kv_writes can hold a tag for an entry that has been deleted.
  auto row = locked.conn().query_optional<std::int64_t, sqlite::Bytes>(
      "SELECT w.tag, s.spans FROM kv_writes w JOIN catalog_spans s ON s.k=w.k AND s.tag=w.tag "
      "WHERE w.k=?1 AND EXISTS(SELECT 1 FROM kv WHERE k=?1)",
      key);
  // No tables (a store of a newer schema): none kept; a failing store fails the reader's next read.
  if (!row || !*row) return std::nullopt;
  auto& [tag, spans] = **row;
  return KeptSpans{tag, std::move(spans)};
}

// Gives the pieces in the order of the ranges. An empty optional means that the caller's tag, size
// or ranges do not fit the stored entry, which is a reason to read the whole text again; an error
// means that the database failed.
Result<std::optional<std::vector<std::string>>> Store::kv_read_ranges(std::string_view key, std::int64_t tag,
                                                                      std::size_t size,
                                                                      std::span<const ByteRange> ranges) {
  using Pieces = std::optional<std::vector<std::string>>;
  auto locked = store_lock();
  auto& conn = locked.conn();
  // The row and its tag, then its bytes, with the lock held throughout: no write comes between.
  auto row = conn.query_optional<std::int64_t>(
      "SELECT kv.rowid FROM kv JOIN kv_writes w ON w.k=kv.k WHERE kv.k=?1 AND w.tag=?2", key, tag);
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  if (!*row) return Pieces();
  auto reader = conn.open_value("kv", "v", **row);
  if (!reader) return fail(sqlite::to_velto_error(reader.error()));
  // The size is in bytes, not characters, and so are the ranges.
  if (reader->size() != size) return Pieces();
  std::vector<std::string> pieces;
  pieces.reserve(ranges.size());
  for (const ByteRange& r : ranges) {
    // Written as a subtraction so that a huge r.at + r.size cannot wrap round. For size 10, a
    // range at 8 of 3 bytes is refused because 3 > 2, while one at 10 of 0 bytes is allowed. One
    // range that does not fit discards the pieces already read.
    if (r.at > size || r.size > size - r.at) return Pieces();
    auto piece = reader->read(r.at, r.size);
    if (!piece) return fail(sqlite::to_velto_error(piece.error()));
    pieces.push_back(std::move(*piece));
  }
  return Pieces(std::move(pieces));
}

// Spans are stored only if the tag they were made for is still the entry's current one. If the
// text was read at tag 5 and a write has since moved it to 9, the SELECT gives no row, nothing
// changes and the result is false. Spans kept earlier for the key are replaced.
Result<bool> Store::kv_spans_put(std::string_view key, std::int64_t tag, std::span<const std::uint8_t> spans) {
  auto locked = store_lock();
  auto n = locked.conn().execute(
      "INSERT INTO catalog_spans(k, tag, spans) SELECT ?1, ?2, ?3 WHERE EXISTS(SELECT 1 FROM kv_writes WHERE k=?1 "
      "AND tag=?2) ON CONFLICT(k) DO UPDATE SET tag=excluded.tag, spans=excluded.spans",
      key, tag, spans);
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return *n > 0;
}

// True only for an entry that exists and has no spans under its current tag. An entry with no tag
// also counts as missing its spans, and needs kv_tag_untagged before kv_spans_put can store any. A
// failed query reads as false.
bool Store::kv_spans_missing(std::string_view key) {
  auto locked = store_lock();
  auto missing = locked.conn().query_one<std::int64_t>(
      "SELECT EXISTS(SELECT 1 FROM kv WHERE k=?1) AND NOT EXISTS(SELECT 1 FROM kv_writes w JOIN catalog_spans s "
      "ON s.k=w.k AND s.tag=w.tag WHERE w.k=?1)",
      key);
  return missing && *missing != 0;
}

// Gives a random tag to a catalog entry that has none; 8 is the length of "catalog:". A tag
// already there is left alone, so spans kept under it stay valid. An absent key or one outside the
// catalog changes nothing and still succeeds.
Result<void> Store::kv_tag_untagged(std::string_view key) {
  auto locked = store_lock();
  return lift_changes(locked.conn().execute(
      "INSERT INTO kv_writes(k, tag) SELECT k, random() FROM kv WHERE k=?1 AND substr(k, 1, 8)='catalog:' "
      "AND NOT EXISTS(SELECT 1 FROM kv_writes WHERE k=?1)",
      key));
}

Result<void> Store::kv_set(std::string_view key, std::string_view value) {
  auto locked = store_lock();
  return kv_set_on(locked.conn(), key, value, now_stamp());
}

Result<void> Store::kv_delete(std::string_view key) {
  auto locked = store_lock();
  return kv_delete_on(locked.conn(), key);
}

Result<std::vector<KvPair>> Store::kv_scan_prefix(std::string_view prefix) {
  auto locked = store_lock();
  return kv_scan_prefix_on(locked.conn(), prefix);
}

// Writes all pairs or none. They go one statement at a time in their order, so a key given twice
// ends with its last value.
Result<void> Store::kv_set_batch(std::span<const KvPair> pairs) {
  auto locked = store_lock();
  auto& conn = locked.conn();
  // An immediate transaction claims the write lock at the start, so a competing writer shows up
  // here and not halfway through the pairs.
  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::immediate);
  if (!tx) return fail(sqlite::to_velto_error(tx.error()));
  // Taken once, so that every pair of the batch carries the same time.
  const std::string stamp = now_stamp();
  for (const auto& [k, v] : pairs) {
    if (auto r = kv_set_on(conn, k, v, stamp); !r) return r;  // the guard rolls back
  }
  return sqlite::to_result(tx->commit());
}

// An empty blob is a value and differs from none, which means that the key is absent.
Result<std::optional<sqlite::Bytes>> Store::blob_get(std::string_view key) {
  auto locked = store_lock();
  return sqlite::to_result(locked.conn().query_optional<sqlite::Bytes>("SELECT v FROM blob WHERE k=?1", key));
}

Result<void> Store::blob_set(std::string_view key, std::span<const std::uint8_t> bytes) {
  auto locked = store_lock();
  return blob_set_on(locked.conn(), key, bytes, now_stamp());
}

Result<void> Store::blob_delete(std::string_view key) {
  auto locked = store_lock();
  return blob_delete_on(locked.conn(), key);
}

Result<void> Store::id_map_put(std::string_view entity_type, std::string_view client_temp_id,
                               std::string_view server_id) {
  auto locked = store_lock();
  return id_map_put_on(locked.conn(), entity_type, client_temp_id, server_id);
}

// The temporary id is unique only within its entity type, so both are needed: "tmp-1" may stand
// for one order and for one refund.
Result<std::optional<std::string>> Store::id_map_get(std::string_view entity_type, std::string_view client_temp_id) {
  auto locked = store_lock();
  return sqlite::to_result(locked.conn().query_optional<std::string>(
      "SELECT server_id FROM id_map WHERE entity_type=?1 AND client_temp_id=?2", entity_type, client_temp_id));
}

}  // namespace velto::store
