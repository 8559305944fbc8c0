// Reconfiguration of a terminal: the marker file beside the database and the store wipe.
//
// A reconfiguration writes "<db_path>.reconfigure-wipe" holding {"printer": DeviceConfig}; the
// next start of the core wipes the store and keeps those settings. The wipe empties every table
// but SQLite's own in one transaction, keeps the one-time markers ("migr:*" and
// "store:auto_vacuum_migrated") and the listed kv keys, stores the kept settings and a new LAN
// device id, then removes the images, animations and assets folders and the marker.
//
// The wipe refuses while the outbox still holds commands that did not reach the server
// (pending, in flight or dead): those are sales, refunds and till closes that exist nowhere
// else. The marker then stays, so the wipe happens at the first start after they are sent.
//
// Minimal version of the reconfiguration flow: the marker's reader and the wipe. Starting a
// reconfiguration and its readiness gate arrive with the session subsystem.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "core/store/store.h"
#include "core/session/device_config.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

// The marker's path for a database path.
std::string reconfigure_marker_path(std::string_view db_path);

// The marker's content: {"printer": DeviceConfig} or its one-element array form, nothing but
// white space after it; other members are ignored. None when it does not read.
struct Kept {
  DeviceConfig printer;

  static constexpr std::string_view json_name = "Kept";
  static constexpr auto json_fields() {
    using R = Kept;
    return std::make_tuple(VELTO_FIELD(printer));
  }
};
std::optional<DeviceConfig> parse_reconfigure_marker(std::string_view text);

Result<void> wipe_store_for_reconfigure(store::Store& store, std::string_view db_path, const DeviceConfig& kept,
                                        std::span<const std::string> kept_keys);

// The statements the wipe runs on the connection it holds under the store lock (no transaction
// of their own; a step failure, or a column of the wrong storage class, is internal "db: ...").
// The one-time markers ("migr:*", with LIKE's ASCII case folding) and
// "store:auto_vacuum_migrated" outlive a wipe.
inline constexpr std::string_view kKeptPairsSql =
    "SELECT k, v FROM kv WHERE k LIKE 'migr:%' OR k = 'store:auto_vacuum_migrated'";

// Whether SQLite's AUTOINCREMENT table exists (0 or 1); the wipe empties it only when it does.
Result<std::int64_t> sqlite_sequence_count(sqlite::Connection& conn);

// Every row of a prepared, bound kKeptPairsSql, in row order; on a failure nothing is kept.
Result<std::vector<store::KvPair>> collect_kept_pairs(sqlite::Statement& statement);

}  // namespace velto::session
