/*
 * Finds the printer for a dish's chit. The stations and the routes are each read through
 * branch_source, which prefers the branch settings row to the kv cache, and the caller hands both
 * to route_chit_target, which works on them without touching the store. Failures are not reported:
 * unreadable settings become empty lists, and a dish without a usable station gets an empty
 * target.
 */
#include "core/feeds/station_routing.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/json/json.h"
#include "core/session/branch_settings.h"
#include "core/store/store.h"
#include "core/tables/kitchen_stations.h"
#include "rules/text.h"

namespace velto::feeds {

namespace {

bool blank(std::string_view text) { return rules::trim_white_space(text).empty(); }

// The branch settings' value of `key` when the row has it; else the parsed kv entry (null when
// neither gives a value).
struct Source {
  // Stays empty when there is no usable value. `from_cache` is kept beside it because the older
  // wrapped list form is accepted from the cache alone.
  std::optional<json::Value> value;
  bool from_cache = false;
};

Source branch_source(store::Store& store, std::string_view branch_id, std::string_view settings_key,
                     std::string_view cache_key) {
  if (auto row = session::branch_settings_row(store, branch_id)) {
    if (const json::Value* v = row->find(settings_key)) {
      // A null in the row is an answer, so the cache is not asked; falling through would bring
      // back an old cached value.
      if (v->is_null()) return {};
      return {*v, false};
    }
  }
  const auto text = store.kv_get(cache_key);
  // The outer test catches a failed read, the inner one a missing key.
  if (!text || !*text) return {};
  auto parsed = json::parse(**text);
  if (!parsed) return {};
  return {std::move(*parsed), true};
}

}  // namespace

std::vector<KdsStationView> branch_stations(store::Store& store, std::string_view branch_id) {
  const Source source = branch_source(store, branch_id, "kitchen_stations", tables::kKitchenStationsCache);
  if (!source.value) return {};
  auto list = tables::read_kitchen_station_list(*source.value);
  if (!list && source.from_cache) {
    // An older cache held the list as the first element of an array.
    if (const json::Array* a = source.value->as_array(); a != nullptr && !a->empty())
      list = tables::read_kitchen_station_list((*a)[0]);
  }
  if (!list) return {};
  std::vector<KdsStationView> out;
  out.reserve(list->size());
  for (const api::KitchenStation& s : *list) out.push_back(kitchen_station_view(s));
  return out;
}

api::StationRoutes branch_routes(store::Store& store, std::string_view branch_id) {
  const Source source = branch_source(store, branch_id, "kitchen_routes", "cache:kitchen_routes");
  if (!source.value) return {};
  auto routes = decode_station_routes(*source.value);
  // With empty routes, route_chit_target falls back to the default station for every dish.
  return routes ? std::move(*routes) : api::StationRoutes{};
}

// Ids are compared as text against to_string(), which writes lower case, so `item_id` and
// `category_id` must be lower case too. The first matching route wins.
print::ChitPrinterTarget route_chit_target(std::string_view item_id, const std::optional<std::string>& category_id,
                                           const api::StationRoutes& routes,
                                           const std::vector<KdsStationView>& stations) {
  std::optional<std::string> station_id;
  for (const api::ItemRoute& r : routes.items)
    if (r.menu_item_id.to_string() == item_id) {
      station_id = r.station_id.to_string();
      break;
    }
  if (!station_id && category_id) {
    for (const api::CategoryRoute& r : routes.categories)
      if (r.category_id.to_string() == *category_id) {
        station_id = r.station_id.to_string();
        break;
      }
  }
  // A routed id that is not listed ends at end() and does not fall back to the default station.
  const auto station =
      station_id
          ? std::find_if(stations.begin(), stations.end(), [&](const KdsStationView& s) { return s.id == *station_id; })
          : std::find_if(stations.begin(), stations.end(), [](const KdsStationView& s) { return s.is_default; });
  if (station == stations.end() || !station->is_active || !station->printer_ip || blank(*station->printer_ip))
    return {};
  // A missing port becomes 0 and so 9100. The range is checked before the cast, since 70000 would
  // otherwise wrap to 4464.
  const std::int32_t port = station->printer_port.value_or(0);
  return print::ChitPrinterTarget{
      .station_id = station->id,
      .station_name = station->name,
      .printer_host = std::string(rules::trim_white_space(*station->printer_ip)),
      .printer_port = static_cast<std::uint16_t>(port >= 1 && port <= 65535 ? port : 9100),
      .printer_brand = station->printer_brand,
  };
}

}  // namespace velto::feeds
