/*
 * Reads rows of the sync_rows table back as JSON and writes server rows and server deletions under
 * sequence rules. The readers take the store lock themselves, while the writers work on a
 * connection the caller passes in, so that several writes can share one transaction. The lenient
 * reader sits on the strict one, which sits on the raw text reader; the two by-id readers run
 * their own selects. Upserts and deletions meet in sync_tombstones: a deletion recorded there with
 * peer 0 is what a later upsert compares its sequence with.
 */
#include "core/store/sync_rows.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/json/reader.h"
#include "base/sqlite/db_error.h"
#include "core/store/store.h"

namespace velto::store {

Result<std::vector<std::string>> sync_row_texts_of_type(Store& store, std::string_view branch_id,
                                                       std::string_view type) {
  auto locked = store.store_lock();
  auto rows = locked.conn().query_all<std::string>(
      "SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2 ORDER BY id", branch_id, type);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  return std::move(*rows);
}

Result<std::vector<json::Value>> sync_rows_of_type(Store& store, std::string_view branch_id, std::string_view type) {
  // The store lock was taken and released inside this call, so the parsing below runs without it.
  auto rows = sync_row_texts_of_type(store, branch_id, type);
  if (!rows) return fail(std::move(rows.error()));
  std::vector<json::Value> out;
  out.reserve(rows->size());
  for (const auto& data : *rows) {
    // A skipped row leaves no gap, so positions in the result need not match those in the text
    // list.
    if (auto value = json::parse(data)) out.push_back(std::move(*value));
  }
  return out;
}

std::vector<json::Value> sync_rows_read_type(Store& store, std::string_view branch_id, std::string_view type) {
  auto rows = sync_rows_of_type(store, branch_id, type);
  if (!rows) return {};
  return std::move(*rows);
}

Result<std::optional<json::Value>> sync_row_by_id(Store& store, std::string_view branch_id, std::string_view type,
                                                  std::string_view id) {
  auto locked = store.store_lock();
  auto data = locked.conn().query_optional<std::string>(
      "SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, type, id);
  if (!data) return fail(sqlite::to_velto_error(data.error()));
  if (!*data) return std::optional<json::Value>{};
  auto value = json::parse(**data);
  if (!value) return std::optional<json::Value>{};
  return std::optional<json::Value>(std::move(*value));
}

Result<std::vector<std::optional<json::Value>>> sync_rows_by_ids(Store& store, std::string_view branch_id,
                                                                 std::string_view type,
                                                                 std::span<const std::string_view> ids) {
  std::vector<std::optional<json::Value>> out;
  // Without this the statement text would stop after SELECT and fail to prepare.
  if (ids.empty()) return out;
  // One row, a column per id: "SELECT (SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2
  // AND id=?3), ...", NULL for an absent row (data is NOT NULL).
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Branch and type are shared as ?1 and ?2, so ids[0] is ?3 and ids[1] is ?4. A repeated id
    // gets a parameter and a column of its own.
    sql.append(i == 0 ? "" : ", ").append("(SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?");
    sql.append(std::to_string(i + 3)).append(")");
  }
  std::vector<std::optional<std::string>> texts;
  {
    // The lock ends with this block; the texts are moved out first so that parsing happens after
    // it.
    auto locked = store.store_lock();
    auto st = locked.conn().prepare_cached(sql);
    if (!st) return fail(sqlite::to_velto_error(st.error()));
    if (auto b = st->bind(1, branch_id); !b) return fail(sqlite::to_velto_error(b.error()));
    if (auto b = st->bind(2, type); !b) return fail(sqlite::to_velto_error(b.error()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (auto b = st->bind(static_cast<int>(i + 3), ids[i]); !b) return fail(sqlite::to_velto_error(b.error()));
    }
    // A select without FROM gives exactly one row, so one step is enough and absent ids show up as
    // NULL columns.
    auto step = st->step();
    if (!step) return fail(sqlite::to_velto_error(step.error()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto text = st->column_optional_text(static_cast<int>(i));
      if (!text) return fail(sqlite::to_velto_error(text.error()));
      texts.push_back(std::move(*text));
    }
  }
  out.reserve(texts.size());
  for (std::optional<std::string>& text : texts) {
    std::optional<json::Value> value;
    if (text) {
      if (auto parsed = json::parse(*text)) value = std::move(*parsed);
    }
    // Pushed for NULL and for unparsable text too, which keeps out[i] the answer for ids[i].
    out.push_back(std::move(value));
  }
  return out;
}

Result<bool> upsert_sync_row(sqlite::Connection& conn, std::string_view branch_id, std::string_view type,
                             std::string_view id, std::int64_t seq, const json::Value& data, bool held) {
  return upsert_sync_row_text(conn, branch_id, type, id, seq, json::to_string(data), held);
}

Result<bool> upsert_sync_row_text(sqlite::Connection& conn, std::string_view branch_id, std::string_view type,
                                  std::string_view id, std::int64_t seq, std::string_view canonical_data, bool held) {
  // The stored sequence and that of the server's own deletion of the row, if it was deleted.
  auto found = conn.query_one<std::optional<std::int64_t>, std::optional<std::int64_t>>(
      "SELECT (SELECT seq FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3), "
      "(SELECT seq FROM sync_tombstones WHERE branch_id=?1 AND type=?2 AND id=?3 AND peer=0)",
      branch_id, type, id);
  // Absence comes back as NULL within the one row, so an error here is a real database failure.
  if (!found) return fail(sqlite::to_velto_error(found.error()));
  const auto& [stored, deleted_at] = *found;
  // A write older than the server's deletion is a stale copy of a row that is gone.
  if (deleted_at && seq < *deleted_at) return false;
  // The deletion check above comes first, so a stale copy cannot even move the sequence of a held
  // row.
  if (stored) {
    if (seq < *stored) return false;
    if (held) {
      // Data and peer_seq are left alone. The result is false because it reports written data, not
      // a moved sequence.
      auto moved = conn.execute("UPDATE sync_rows SET seq=?4 WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, type,
                                id, seq);
      if (!moved) return fail(sqlite::to_velto_error(moved.error()));
      return false;
    }
  } else if (held) {
    return false;
  }
  // Covers both a new row and an unheld one whose sequence is not above seq. Here ?1 is the type
  // and ?3 the branch, unlike the statements above.
  auto written = conn.execute(
      "INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES(?1,?2,?3,?4,?5) "
      "ON CONFLICT(branch_id,type,id) DO UPDATE SET seq=excluded.seq, data=excluded.data, peer_seq=NULL",
      type, id, branch_id, seq, canonical_data);
  if (!written) return fail(sqlite::to_velto_error(written.error()));
  return true;
}

Result<void> sync_tombstone_put_server(sqlite::Connection& conn, std::string_view branch_id, std::string_view type,
                                       std::string_view id, std::int64_t seq, std::int64_t now_ms) {
  // With 10 stored, a 10 or 12 replaces the tombstone and marks it as the server's, while a 9
  // changes nothing and still returns success.
  auto put = conn.execute(
      "INSERT INTO sync_tombstones(branch_id,type,id,seq,peer,recorded_at) VALUES(?1,?2,?3,?4,0,?5) "
      "ON CONFLICT(branch_id,type,id) DO UPDATE SET seq=excluded.seq, peer=0, recorded_at=excluded.recorded_at "
      "WHERE excluded.seq >= sync_tombstones.seq",
      branch_id, type, id, seq, now_ms);
  if (!put) return fail(sqlite::to_velto_error(put.error()));
  return {};
}

}  // namespace velto::store
