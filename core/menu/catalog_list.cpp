/*
 * Fetches one kv entry and parses it as a JSON array; the strict loader passes errors on and the
 * lenient one wraps it.
 */
#include "core/menu/catalog_list.h"

#include "base/json/error.h"
#include "base/json/reader.h"
#include "core/store/store.h"

namespace velto::menu {

Result<std::vector<json::Value>> load_catalog_list(store::Store& store, std::string_view key) {
  return read_catalog_list(store.kv_get(key));
}

Result<std::vector<json::Value>> read_catalog_list(Result<std::optional<std::string>> text) {
  // The error test must precede `*text`. The inner optional then tells a missing entry from a
  // stored one.
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::vector<json::Value>{};
  auto elements = json::parse_json_value_list(**text);
  if (!elements) return std::unexpected(json::to_velto_error(elements.error()));
  return std::move(*elements);
}

std::vector<json::Value> read_kv_json_list(store::Store& store, std::string_view key) {
  return load_catalog_list(store, key).value_or(std::vector<json::Value>{});
}

}  // namespace velto::menu
