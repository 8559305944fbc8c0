#include "core/session/settings_patch.h"

#include <optional>
#include <string>
#include <vector>

#include "base/sqlite/db_error.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"

namespace velto::session {

void patch_branch_settings_row(store::Store& store, const session::SessionSlot& session,
                               const session::BranchSettingsSection& target, const json::Value& value) {
  const auto branch = session.branch_id();
  if (!branch) return;
  (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
    auto data = locked.conn().query_optional<std::optional<std::string>>(
        "SELECT data FROM sync_rows WHERE branch_id=?1 AND type='branch_settings' AND id=?1", *branch);
    if (!data) return fail(sqlite::to_velto_error(data.error()));
    std::optional<json::Value> row;
    if (*data && **data) {
      if (auto parsed = json::parse(***data); parsed && parsed->is_object()) row = std::move(*parsed);
    }
    if (row && row->find(target.name) != nullptr) {
      row->set(target.name, value);
      auto written = locked.conn().execute(
          "UPDATE sync_rows SET data=?2 WHERE branch_id=?1 AND type='branch_settings' AND id=?1", *branch,
          json::to_string(*row));
      if (!written) return fail(sqlite::to_velto_error(written.error()));
    } else if (auto cached = store::kv_set_on(locked.conn(), target.cache_key, json::to_string(value),
                                               store::utc_stamp(locked.clock()));
               !cached) {
      return cached;
    }
    views.push_back(std::string(store::view::sync));
    return {};
  });
}

}  // namespace velto::session
