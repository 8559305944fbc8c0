#include "core/tables/kitchen_stations.h"

#include "base/json/json.h"

namespace velto::tables {

Result<std::vector<api::KitchenStation>> read_kitchen_station_list(const json::Value& list) {
  auto stations = json::from_value<std::vector<api::KitchenStation>>(list);
  if (!stations) return fail(json::to_velto_error(stations.error()));
  return std::move(*stations);
}

Result<std::optional<std::vector<api::KitchenStation>>> cached_kitchen_stations(store::Store& store) {
  auto text = store.kv_get(kKitchenStationsCache);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::optional<std::vector<api::KitchenStation>>();
  auto stations = json::from_json<std::vector<api::KitchenStation>>(**text);
  if (!stations) return fail(json::to_velto_error(stations.error()));
  return std::optional(std::move(*stations));
}

Result<void> write_kitchen_stations_cache(store::Store& store, std::span<const api::KitchenStation> stations) {
  return store.kv_set(kKitchenStationsCache,
                      json::to_json(std::vector<api::KitchenStation>(stations.begin(), stations.end())));
}

}  // namespace velto::tables
