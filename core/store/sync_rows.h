// The synced rows of one branch and type, as JSON, in ascending row id order, and one of them by id.
//
// sync_rows_of_type tells a read failure (internal "db: " + the database's text) from no rows;
// sync_rows_read_type is the lenient form for readers that treat an unreadable table as empty.
// Both leave out the rows whose data does not parse. The store lock is held for the one select.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "base/sqlite/connection.h"

namespace velto::store {

class Store;

Result<std::vector<json::Value>> sync_rows_of_type(Store& store, std::string_view branch_id, std::string_view type);

// The stored data texts of those rows, unparsed, for a reader that reads them straight into records.
Result<std::vector<std::string>> sync_row_texts_of_type(Store& store, std::string_view branch_id,
                                                       std::string_view type);

// sync_rows_of_type with a failure read as no rows.
std::vector<json::Value> sync_rows_read_type(Store& store, std::string_view branch_id, std::string_view type);

// The row of that branch, type and id; none when there is no such row or its data does not parse;
// a failed read is internal "db: " + the database's text.
Result<std::optional<json::Value>> sync_row_by_id(Store& store, std::string_view branch_id, std::string_view type,
                                                  std::string_view id);
// The same for several ids of one branch and type, in one statement under one lock, in the order
// of `ids`: each as sync_row_by_id gives it.
Result<std::vector<std::optional<json::Value>>> sync_rows_by_ids(Store& store, std::string_view branch_id,
                                                                 std::string_view type,
                                                                 std::span<const std::string_view> ids);

// Writes one server row of the branch on the caller's transaction. The sequence never moves back:
// an older `seq` than the stored one writes nothing; an equal or newer one rewrites the row's data
// and clears its peer_seq, which is how a server write always wins over a peer row (seq 0). A row an
// open outbox item holds keeps its local data: only its sequence moves, and a held row that does
// not exist is not created. A write older than the server's recorded deletion of the row (its
// tombstone with peer 0) writes nothing, so a stale copy never brings a deleted row back; a peer's
// tombstone does not hold a server write back. True when the data was written.
Result<bool> upsert_sync_row(sqlite::Connection& conn, std::string_view branch_id, std::string_view type,
                             std::string_view id, std::int64_t seq, const json::Value& data, bool held);
// The same with the data given as its canonical text (what json::to_string prints of it), stored as
// it stands.
Result<bool> upsert_sync_row_text(sqlite::Connection& conn, std::string_view branch_id, std::string_view type,
                                  std::string_view id, std::int64_t seq, std::string_view canonical_data, bool held);

// Records that the server deleted the row (peer 0), for LAN peers to learn; a later sequence of the
// same row replaces an earlier one, an older never does. Runs on the caller's transaction.
Result<void> sync_tombstone_put_server(sqlite::Connection& conn, std::string_view branch_id, std::string_view type,
                                       std::string_view id, std::int64_t seq, std::int64_t now_ms);

}  // namespace velto::store
