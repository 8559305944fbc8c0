// The floor caches are JSON arrays in kv entries, read whole: load_cached_list gives the entry's
// list, an empty one when the entry is missing or does not read as a list of T (the damage is not
// reported and the entry is left alone), or the store's error when the kv read fails. The Store
// form takes the lock for its one statement; the StoreLock form reads on a lock (and usually a
// transaction) the caller holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/store/kv.h"
#include "core/store/store.h"

namespace velto::store {

template <class T>
std::vector<T> cached_list_from_text(const std::optional<std::string>& text) {
  if (!text) return {};
  auto list = json::from_json<std::vector<T>>(*text);
  if (!list) return {};
  return std::move(*list);
}

template <class T>
Result<std::vector<T>> load_cached_list(Store& store, std::string_view key) {
  auto text = store.kv_get(key);
  if (!text) return fail(std::move(text.error()));
  return cached_list_from_text<T>(*text);
}

template <class T>
Result<std::vector<T>> load_cached_list(const StoreLock& locked, std::string_view key) {
  auto text = kv_value_on(locked.conn(), key);
  if (!text) return fail(std::move(text.error()));
  return cached_list_from_text<T>(*text);
}

// Writes `list` whole as one compact JSON array on the held lock (the writer cannot fail); a
// store failure is the store's error.
template <class T>
Result<void> store_cached_list(const StoreLock& locked, std::string_view key, const std::vector<T>& list) {
  return kv_set_on(locked.conn(), key, json::to_json(list), utc_stamp(locked.clock()));
}

}  // namespace velto::store
