// A kitchen station as the kitchen display lists it and the chit printing reaches its printer
// (`KdsStationView`, in the bridge's field order), and the reading of a branch's station routes.
//
// kitchen_station_view copies the station (id lower-case hyphenated, the brand as the service's
// word "epson" or "star", absent without one); inactive stations are listed too, nothing is
// filtered. decode_station_routes reads api::StationRoutes from a parsed value; a reading error
// (json's message) builds nothing partial.
//
// kitchen_station_views: the stations of a branch-settings read of the section kStationSettings
// (the synced settings' "kitchen_stations", else the cache "cache:kds_stations"), in list order:
// none for no value or null; a value that does not read as a station list gives none, except a
// cached array whose first element reads as one (an older cache's form).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/models/kitchen.h"
#include "api/models/station_routes.h"
#include "base/error.h"
#include "base/json/json.h"
#include "core/session/branch_settings.h"
#include "core/tables/kitchen_stations.h"

namespace velto::feeds {

struct KdsStationView {
  std::string id;
  std::string name;
  bool is_default = false;
  bool is_active = false;
  std::optional<std::string> printer_brand;
  std::optional<std::string> printer_ip;
  std::optional<std::int32_t> printer_port;

  bool operator==(const KdsStationView&) const = default;
};

KdsStationView kitchen_station_view(const api::KitchenStation& station);

inline const session::BranchSettingsSection kStationSettings{"kitchen_stations",
                                                             std::string(tables::kKitchenStationsCache)};

std::vector<KdsStationView> kitchen_station_views(const session::BranchSettingsRead& read);

Result<api::StationRoutes> decode_station_routes(const json::Value& value);

}  // namespace velto::feeds
