// Key-value reads and writes on a connection the caller already holds (inside a migration
// transaction, a wipe, or any store operation that owns the lock). The store-level operations
// that take the lock themselves are methods of Store (store.h).
//
// kv's updated_at is UTC RFC 3339 with a numeric "+00:00" offset and 0, 3, 6 or 9 fraction
// digits; utc_stamp gives that form. Failures are internal "db: " + the database's text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "base/time/clock.h"
#include "core/store/store.h"

namespace velto::store {

// The current UTC time in the store's stamp form.
std::string utc_stamp(const Clock& clock);

// "SELECT v FROM kv WHERE k=?1"; none when the key is absent.
Result<std::optional<std::string>> kv_value_on(sqlite::Connection& conn, std::string_view key);
// The values of several keys in one statement, in the order of `keys`; none for an absent key.
// One look-up of the primary key per key, as kv_value_on's, without a statement for each.
Result<std::vector<std::optional<std::string>>> kv_values_on(sqlite::Connection& conn,
                                                             std::span<const std::string_view> keys);
// The kv upsert with a given stamp.
Result<void> kv_set_on(sqlite::Connection& conn, std::string_view key, std::string_view value,
                       std::string_view stamp);
// The same upsert of several entries in one statement, each with `stamp`; nothing for none. The
// keys are distinct (a repeated key keeps its last value).
struct KvRow {
  std::string_view key;
  std::string_view value;
};
Result<void> kv_set_rows_on(sqlite::Connection& conn, std::span<const KvRow> rows, std::string_view stamp);
// The same, but an entry that already holds its value is left as it is, its stamp too (and, for a
// "catalog:" entry, its tag: its text has not changed): for a reset that writes values most
// entries hold already.
Result<void> kv_set_changed_rows_on(sqlite::Connection& conn, std::span<const KvRow> rows, std::string_view stamp);
Result<void> kv_delete_on(sqlite::Connection& conn, std::string_view key);
// The blob upsert and delete (Store::blob_set, Store::blob_delete) on a held lock or open transaction.
Result<void> blob_set_on(sqlite::Connection& conn, std::string_view key, std::span<const std::uint8_t> bytes,
                         std::string_view stamp);
Result<void> blob_delete_on(sqlite::Connection& conn, std::string_view key);
// The id-map upsert (Store::id_map_put) on a held lock or open transaction.
Result<void> id_map_put_on(sqlite::Connection& conn, std::string_view entity_type, std::string_view client_temp_id,
                           std::string_view server_id);
// The same upsert of several entries, up to 32 to a statement (one statement text whatever the
// count), in their order: a repeated key keeps its last server id.
struct IdMapRow {
  std::string_view entity_type;
  std::string_view client_temp_id;
  std::string_view server_id;
};
Result<void> id_map_put_rows_on(sqlite::Connection& conn, std::span<const IdMapRow> rows);
// Keys that begin with exactly `prefix`, in ascending byte order.
Result<std::vector<KvPair>> kv_scan_prefix_on(sqlite::Connection& conn, std::string_view prefix);

}  // namespace velto::store
