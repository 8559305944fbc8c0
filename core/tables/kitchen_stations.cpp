#include "core/tables/kitchen_stations.h"

#include <algorithm>

#include "base/json/json.h"

namespace velto::tables {

namespace {

// The service's record needs `name_translations`; a list kept by the terminal or the branch
// settings may leave it out, which reads as null. An object that repeats a key is read as given,
// so its repeat still fails as it would.
bool lacks_translations(const json::Value& element) {
  const json::Object* object = element.as_object();
  return object != nullptr && object->find("name_translations") == nullptr && object->text_size() == object->size();
}

}  // namespace

Result<std::vector<api::KitchenStation>> read_kitchen_station_list(const json::Value& list) {
  const json::Array* elements = list.as_array();
  if (elements == nullptr || std::ranges::none_of(*elements, lacks_translations)) {
    auto stations = json::from_value<std::vector<api::KitchenStation>>(list);
    if (!stations) return fail(json::to_velto_error(stations.error()));
    return std::move(*stations);
  }
  json::Array completed = *elements;
  for (json::Value& element : completed) {
    if (lacks_translations(element)) element.as_object()->set("name_translations", json::Value());
  }
  auto stations = json::from_value<std::vector<api::KitchenStation>>(json::Value(std::move(completed)));
  if (!stations) return fail(json::to_velto_error(stations.error()));
  return std::move(*stations);
}

Result<std::optional<std::vector<api::KitchenStation>>> cached_kitchen_stations(store::Store& store) {
  auto text = store.kv_get(kKitchenStationsCache);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::optional<std::vector<api::KitchenStation>>();
  auto list = json::parse(**text);
  if (!list) return fail(json::to_velto_error(list.error()));
  auto stations = read_kitchen_station_list(*list);
  if (!stations) return fail(std::move(stations.error()));
  return std::optional(std::move(*stations));
}

Result<void> write_kitchen_stations_cache(store::Store& store, std::span<const api::KitchenStation> stations) {
  return store.kv_set(kKitchenStationsCache,
                      json::to_json(std::vector<api::KitchenStation>(stations.begin(), stations.end())));
}

}  // namespace velto::tables
