// Reconfiguration of a terminal: the marker file beside the database and the store wipe.
//
// A reconfiguration writes "<db_path>.reconfigure-wipe" holding {"printer": DeviceConfig,
// "lan_device_id": the id the store held when it was written}; a start of the core that finds it
// wipes the store, keeping those settings, but only while the store still holds that id: once a
// wipe has landed the store holds a new id, so a marker that outlived its wipe (a failed removal,
// a kill between the commit and the removal) never erases what the terminal did since.
//
// The wipe empties every table but SQLite's own in one transaction, keeps the one-time markers
// ("migr:*" and "store:auto_vacuum_migrated") and the listed kv keys, stores the kept settings and
// a new LAN device id (returned), then removes the images, animations and assets folders beside
// the database, the extra folders given, and the marker.
//
// Inside its transaction the wipe refuses, with validation "reconfigure", while the outbox still
// holds commands that did not reach the server (pending, in flight or dead: sales, refunds and
// till closes that exist nowhere else) and, when `only_for_device` is given, while the store holds
// another LAN device id. Either refusal deletes the marker and changes nothing else: the work
// queued after the readiness check goes out as usual, and the manager starts the reconfiguration
// again. A store failure rolls back and keeps the marker, so the next start tries again.
#pragma once

#include <filesystem>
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

// The marker's content: {"printer": DeviceConfig, "lan_device_id": text}, nothing but white space
// after it; other members are ignored.
struct ReconfigureMarker {
  DeviceConfig printer;
  std::optional<std::string> lan_device_id;

  static constexpr std::string_view json_name = "ReconfigureMarker";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = ReconfigureMarker;
    return std::make_tuple(VELTO_FIELD(printer), VELTO_FIELD(lan_device_id));
  }
};
// None when the text does not read.
std::optional<ReconfigureMarker> parse_reconfigure_marker(std::string_view text);
std::string reconfigure_marker_text(const DeviceConfig& kept, std::string_view lan_device_id);

struct WipeOptions {
  std::span<const std::string> kept_keys;              // kv keys kept besides the one-time markers
  std::vector<std::filesystem::path> extra_dirs;       // removed after the standard ones
  std::optional<std::string> only_for_device;          // wipe only while kv "lan_device_id" is this
};

// The new LAN device id, or the refusal or failure (see the file comment).
Result<std::string> wipe_store_for_reconfigure(store::Store& store, std::string_view db_path,
                                               const DeviceConfig& kept, const WipeOptions& options = {});

// The folder of this terminal's downloaded assets in the system's temporary folder
// ("velto-assets-" + the LAN device id); none unless the id reads as a UUID, so a stored text
// never names another folder for the wipe to remove.
std::optional<std::filesystem::path> temp_assets_dir(std::string_view lan_device_id);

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
