// The branch's kitchen stations as the terminal keeps them: kv "cache:kds_stations", a compact
// JSON array of api::KitchenStation in the order the service listed them (the kitchen display's
// station list and the kitchen chits' printers read it; core/sync/kitchen_stations_refresh.h
// fills it).
//
// read_kitchen_station_list reads a JSON list of stations (the branch settings' "kitchen_stations"
// or the cache): a value that is not an array, or any element that does not read (a missing
// required key, a key twice, a printer brand other than "star" or "epson", a 32-bit field out of
// range), fails the whole list with the reader's message; a missing `name_translations` reads as
// null (the service's own reply must carry it), missing printer fields as absent.
// write_kitchen_stations_cache replaces the entry in one write, so a reader sees the old list or
// the new one, never a part.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "api/models/kitchen.h"
#include "base/error.h"
#include "base/json/value.h"
#include "core/store/store.h"

namespace velto::tables {

inline constexpr std::string_view kKitchenStationsCache = "cache:kds_stations";

Result<std::vector<api::KitchenStation>> read_kitchen_station_list(const json::Value& list);

// The cached list; none when there is no entry; the store's error, or the reader's for text that
// does not read.
Result<std::optional<std::vector<api::KitchenStation>>> cached_kitchen_stations(store::Store& store);

Result<void> write_kitchen_stations_cache(store::Store& store, std::span<const api::KitchenStation> stations);

}  // namespace velto::tables
