// The floor caches are JSON arrays in kv entries, read whole: load_cached_list gives the entry's
// list, an empty one when the entry is missing or does not read as a list of T (the damage is not
// reported and the entry is left alone), or the store's error when the kv read fails.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/store/store.h"

namespace velto::store {

template <class T>
Result<std::vector<T>> load_cached_list(Store& store, std::string_view key) {
  auto text = store.kv_get(key);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::vector<T>();
  auto list = json::from_json<std::vector<T>>(**text);
  if (!list) return std::vector<T>();
  return std::move(*list);
}

}  // namespace velto::store
