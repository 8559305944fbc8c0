/*
 * Wipes the store by reading, deleting and writing back: the rows to keep are copied into memory,
 * the tables are emptied, and the copies return with the new settings before a single commit. The
 * refusal checks come first in that transaction, under the store lock, so the deletes act on the
 * same data the checks read. Folders go only after the commit, because removed files cannot be
 * rolled back. The marker helpers share one path function and one JSON type, so what is written is
 * what a later start looks for and parses.
 */
#include "core/session/reconfigure.h"

#include <filesystem>
#include <system_error>

#include "base/sqlite/transaction.h"
#include "base/uuid.h"
#include "core/store/kv.h"
#include "core/store/store.h"

namespace velto::session {

namespace {

// Removal errors are swallowed, and a marker that is already gone is no error. Without the empty
// check, an empty path would name a file ".reconfigure-wipe" in the current directory.
void remove_marker(std::string_view db_path) {
  if (db_path.empty()) return;
  std::error_code ec;
  std::filesystem::remove(reconfigure_marker_path(db_path), ec);
}

}  // namespace

std::string reconfigure_marker_path(std::string_view db_path) { return std::string(db_path) + ".reconfigure-wipe"; }

std::optional<ReconfigureMarker> parse_reconfigure_marker(std::string_view text) {
  auto marker = json::from_json<ReconfigureMarker>(text);
  if (!marker) return std::nullopt;
  return std::move(*marker);
}

std::string reconfigure_marker_text(const DeviceConfig& kept, std::string_view lan_device_id) {
  return json::to_json(ReconfigureMarker{kept, std::string(lan_device_id)});
}

std::optional<std::filesystem::path> temp_assets_dir(std::string_view lan_device_id) {
  // A text such as "../x" does not parse as a UUID, so it never becomes part of a path.
  if (!Uuid::parse(lan_device_id)) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) return std::nullopt;
  return temp / ("velto-assets-" + std::string(lan_device_id));
}

Result<std::string> wipe_store_for_reconfigure(store::Store& store, std::string_view db_path,
                                               const DeviceConfig& kept, const WipeOptions& options) {
  const std::string new_id = Uuid::v4().to_string();
  const std::string kept_json = json::to_json(kept);
  {
    // Lock, connection and transaction last until this block closes, so views are told and folders
    // removed without the lock.
    auto locked = store.store_lock();
    auto& conn = locked.conn();
    auto tx = sqlite::Transaction::begin(conn);
    if (!tx) return fail(sqlite::to_velto_error(tx.error()));

    if (options.only_for_device) {
      auto id = store::kv_value_on(conn, "lan_device_id");
      if (!id) return fail(std::move(id.error()));
      // A store with no id at all differs from the wanted one too and is refused.
      if (*id != options.only_for_device) {
        (void)tx->rollback();
        remove_marker(db_path);
        return fail(VeltoError::validation("reconfigure", "the store has moved on since the reconfiguration began"));
      }
    }
    // Dead commands count as unsent as well: two pending and one dead refuse the wipe with "3
    // queued command(s)".
    auto unsent = conn.query_one<std::int64_t>(
        "SELECT count(*) FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked'");
    if (!unsent) return fail(sqlite::to_velto_error(unsent.error()));
    if (*unsent > 0) {
      (void)tx->rollback();
      remove_marker(db_path);
      return fail(VeltoError::validation(
          "reconfigure", std::to_string(*unsent) + " queued command(s) have not reached the server yet"));
    }

    // The pairs must be in memory before the deletes below, which empty kv too. The inner block
    // lets go of the statement before those deletes run.
    std::vector<store::KvPair> pairs;
    {
      auto kept_statement = conn.prepare_cached(kKeptPairsSql);
      if (!kept_statement) return fail(sqlite::to_velto_error(kept_statement.error()));
      auto collected = collect_kept_pairs(*kept_statement);
      if (!collected) return fail(std::move(collected.error()));
      pairs = std::move(*collected);
    }
    // A listed key the store does not hold is skipped, not stored as empty.
    for (const auto& key : options.kept_keys) {
      auto v = store::kv_value_on(conn, key);
      if (!v) return fail(std::move(v.error()));
      if (*v) pairs.emplace_back(key, std::move(**v));
    }

    // substr compares the prefix literally; in a LIKE pattern the underscore would match any
    // character.
    auto tables = conn.query_all<std::string>(
        "SELECT name FROM sqlite_master WHERE type='table' AND substr(name, 1, 7) <> 'sqlite_' ORDER BY name");
    if (!tables) return fail(sqlite::to_velto_error(tables.error()));
    for (const auto& t : *tables) {
      // Names come from sqlite_master; quoting keeps any of them a single identifier.
      std::string quoted = "\"";
      // An inner quote is doubled: a table named a"b becomes "a""b".
      for (char c : t) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      quoted += '"';
      if (auto r = conn.execute("DELETE FROM " + quoted); !r) return fail(sqlite::to_velto_error(r.error()));
    }
    // The items on their way are the connection's own (not in sqlite_master): they go with the queue.
    if (auto r = conn.execute("DELETE FROM temp.outbox_flying"); !r) return fail(sqlite::to_velto_error(r.error()));
    // The prefix test above left this table out, and deleting from it while it does not exist
    // would fail the whole wipe. Emptying it starts the AUTOINCREMENT numbers again.
    auto seq = sqlite_sequence_count(conn);
    if (!seq) return fail(std::move(seq.error()));
    if (*seq > 0) {
      if (auto r = conn.execute("DELETE FROM sqlite_sequence"); !r) return fail(sqlite::to_velto_error(r.error()));
    }

    const std::string stamp = store.now_stamp();
    for (const auto& [k, v] : pairs) {
      auto r = conn.execute("INSERT OR REPLACE INTO kv (k, v, updated_at) VALUES (?1, ?2, ?3)", k, v, stamp);
      if (!r) return fail(sqlite::to_velto_error(r.error()));
    }
    // These two follow the kept pairs, so the new settings and id stand even when kept_keys lists
    // the same keys.
    if (auto r = store::kv_set_on(conn, "device_config", kept_json, stamp); !r) return fail(std::move(r.error()));
    if (auto r = store::kv_set_on(conn, "lan_device_id", new_id, stamp); !r) return fail(std::move(r.error()));
    if (auto r = tx->commit(); !r) return fail(sqlite::to_velto_error(r.error()));
  }
  // Every view changed.
  store.publish_view_change("*");

  std::vector<std::filesystem::path> dirs;
  const std::filesystem::path db(db_path);
  // For "/data/store.db" these are /data/images, /data/animations and /data/assets. A bare
  // "store.db" has no parent path and adds none.
  if (!db_path.empty() && db.has_parent_path()) {
    for (const char* folder : {"images", "animations", "assets"}) dirs.push_back(db.parent_path() / folder);
  }
  dirs.insert(dirs.end(), options.extra_dirs.begin(), options.extra_dirs.end());
  for (const auto& dir : dirs) {
    std::error_code ec;
    // A missing folder is no error. The first folder that fails ends the call with the store
    // already wiped and the marker still in place.
    std::filesystem::remove_all(dir, ec);
    if (ec) return fail(VeltoError::internal("wipe " + dir.string() + ": " + ec.message()));
  }
  remove_marker(db_path);
  return new_id;
}

Result<std::int64_t> sqlite_sequence_count(sqlite::Connection& conn) {
  auto n = conn.query_one<std::int64_t>("SELECT COUNT(*) FROM sqlite_master WHERE name='sqlite_sequence'");
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return *n;
}

Result<std::vector<store::KvPair>> collect_kept_pairs(sqlite::Statement& statement) {
  std::vector<store::KvPair> pairs;
  for (;;) {
    auto step = statement.step();
    if (!step) return fail(sqlite::to_velto_error(step.error()));
    if (*step == sqlite::Step::done) return pairs;
    auto row = statement.row<std::string, std::string>();
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    pairs.emplace_back(std::move(std::get<0>(*row)), std::move(std::get<1>(*row)));
  }
}

}  // namespace velto::session
