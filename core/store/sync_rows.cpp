#include "core/store/sync_rows.h"

#include <string>

#include "core/store/store.h"

namespace velto::store {

Result<std::vector<json::Value>> sync_rows_of_type(Store& store, std::string_view branch_id,
                                                   std::string_view type) {
  auto locked = store.store_lock();
  auto rows = locked.conn().query_all<std::string>(
      "SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2 ORDER BY id", branch_id, type);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<json::Value> out;
  out.reserve(rows->size());
  for (const auto& data : *rows) {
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

}  // namespace velto::store
