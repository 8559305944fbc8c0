/*
 * Turns station and route settings into the forms that the kitchen display and chit printing use.
 * Stations that do not read become an empty list, while routes that do not read are returned as an
 * error for the caller to handle.
 */
#include "core/feeds/station_views.h"

namespace velto::feeds {

KdsStationView kitchen_station_view(const api::KitchenStation& station) {
  KdsStationView view;
  view.id = station.id.to_string();
  view.name = station.name;
  view.is_default = station.is_default;
  view.is_active = station.is_active;
  if (station.printer_brand.has_value()) {
    // Whatever is not epson is written as "star", so a further brand in the enum would come out as
    // "star" too.
    view.printer_brand = station.printer_brand.value() == api::PrinterBrand::epson ? "epson" : "star";
  }
  if (station.printer_ip.has_value()) view.printer_ip = station.printer_ip.value();
  if (station.printer_port.has_value()) view.printer_port = station.printer_port.value();
  return view;
}

Result<api::StationRoutes> decode_station_routes(const json::Value& value) {
  auto routes = json::from_value<api::StationRoutes>(value);
  if (!routes) return fail(json::to_velto_error(routes.error()));
  return std::move(*routes);
}

// Follows the same rules as branch_stations, including the older cache form, so a change to one
// concerns the other.
std::vector<KdsStationView> kitchen_station_views(const session::BranchSettingsRead& read) {
  if (!read.value || read.value->is_null()) return {};
  auto list = tables::read_kitchen_station_list(*read.value);
  if (!list && read.source == session::BranchSettingsSource::cache) {
    if (const json::Array* a = read.value->as_array(); a != nullptr && !a->empty())
      list = tables::read_kitchen_station_list((*a)[0]);
  }
  if (!list) return {};
  std::vector<KdsStationView> out;
  out.reserve(list->size());
  for (const api::KitchenStation& s : *list) out.push_back(kitchen_station_view(s));
  return out;
}

}  // namespace velto::feeds
