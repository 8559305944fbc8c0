/*
 * Answers two questions about a branch from its kv entries: any stored value proves a full pull,
 * while the type list must parse as an array.
 */
#include "core/sync/stream_coverage.h"

#include <string>

#include "base/json/json.h"

namespace velto::sync {

bool stream_has_full_pull(store::Store& store, std::string_view branch_id) {
  auto value = store.kv_get("sync:last_full_at:" + std::string(branch_id));
  return value && value->has_value();
}

bool stream_types_include(store::Store& store, std::string_view branch_id, std::string_view type) {
  auto text = store.kv_get("sync:types:" + std::string(branch_id));
  if (!text || !*text) return false;
  auto types = json::parse(**text);
  if (!types || !types->is_array()) return false;
  bool named = false;
  for (const json::Value& t : *types->as_array()) {
    // One entry that is not text voids the list, even after a match: ["a", 3] does not include
    // "a".
    if (!t.is_string()) return false;
    named = named || *t.as_string() == type;
  }
  return named;
}

}  // namespace velto::sync
