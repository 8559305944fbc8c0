// Reading a cached catalog list: a kv entry "catalog:<list>" whose text is one JSON array.
//
// The text is parsed with json::parse_json_value_list (an array only, blanks around it allowed,
// 128 levels of nesting refused) into its elements as parsed; the record readers then decide
// what a bad element does.
//
// load_catalog_list is the road of the catalog loaders: a missing entry is an empty list, a failed
// store read the store's error unchanged, a text that is not a JSON array internal "json: " and the
// reader's message. read_kv_json_list is the lenient road: every failure is an empty list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

Result<std::vector<json::Value>> load_catalog_list(store::Store& store, std::string_view key);
// The same from the entry as a read gave it (kv_get, or kv_read_apart off the UI's thread).
Result<std::vector<json::Value>> read_catalog_list(Result<std::optional<std::string>> text);

// The elements of the entry; empty when it is missing, unreadable or the store read fails.
std::vector<json::Value> read_kv_json_list(store::Store& store, std::string_view key);

}  // namespace velto::menu
