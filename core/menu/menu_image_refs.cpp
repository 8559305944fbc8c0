#include "core/menu/menu_image_refs.h"

#include <tuple>

#include "base/json/json.h"
#include "base/sqlite/connection.h"

namespace velto::menu {

std::unordered_map<std::string, std::string> menu_image_refs(store::Store& store,
                                                             const std::optional<std::string>& branch_id) {
  std::unordered_map<std::string, std::string> refs;
  if (!branch_id) return refs;
  // The build of a menu asks this off the UI's thread: the rows are read beside the store's lock
  // and read through after it.
  auto rows = store.read_apart([&](sqlite::Connection& conn) {
    return conn.query_all<std::string, std::string>(
        "SELECT id, data FROM sync_rows WHERE branch_id=?1 AND type='menu_item' ORDER BY id", *branch_id);
  });
  if (!rows) return refs;
  for (const auto& [id, data] : *rows) {
    auto value = json::parse(data);
    if (!value || !value->is_object()) continue;
    const json::Value* hash = value->find("image_hash");
    if (hash != nullptr && hash->is_string() && !hash->as_string()->empty()) refs[id] = *hash->as_string();
  }
  return refs;
}

}  // namespace velto::menu
