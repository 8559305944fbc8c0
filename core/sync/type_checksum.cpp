/*
 * Reads the mirror table sync_rows type by type and reduces one branch's rows of each type to a
 * digest and a count, collected in a map keyed by type.
 */
#include "core/sync/type_checksum.h"

#include <vector>

#include "base/sqlite/connection.h"
#include "core/sync/synced.h"

namespace velto::sync {

std::map<std::string, api::TypeChecksum> type_rows_checksum(store::Store& store, std::string_view branch_id,
                                                            std::span<const std::string> types) {
  std::map<std::string, api::TypeChecksum> out;
  for (const std::string& type : types) {
    if (is_ledger_type(type)) continue;
    std::vector<ChecksumRow> rows;
    {
      auto locked = store.store_lock();
      auto read = locked.conn().query_all<std::string, std::int64_t>(
          "SELECT id, seq FROM sync_rows WHERE branch_id=?1 AND type=?2", branch_id, type);
      if (read) {
        rows.reserve(read->size());
        for (auto& [id, seq] : *read) rows.push_back({std::move(id), seq});
      }
    }
    // Assigned by key, so a type listed twice is read twice but keeps one entry, the later
    // reading.
    out[type] = api::TypeChecksum{rows_checksum(rows), static_cast<std::int64_t>(rows.size())};
  }
  return out;
}

}  // namespace velto::sync
