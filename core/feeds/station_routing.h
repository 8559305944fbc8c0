// The kitchen station a dish's chit goes to, from the branch's stations and routes.
//
// branch_stations and branch_routes read the branch settings row's "kitchen_stations" and
// "kitchen_routes" when the row has the key (a null there gives none), else the kv caches
// ("cache:kds_stations", where an older cache held the list as the first element of an array, and
// "cache:kitchen_routes"); a value that does not read gives none (an empty list, empty routes).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/station_routes.h"
#include "core/feeds/station_views.h"
#include "core/print/kitchen_chit.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::feeds {

std::vector<KdsStationView> branch_stations(store::Store& store, std::string_view branch_id);
api::StationRoutes branch_routes(store::Store& store, std::string_view branch_id);

// The station a dish goes to: its item route, else its category's, else the default station; a
// route to a station not listed, or a station that is inactive or has no printer address, gives
// the empty target (the terminal's own printer).
print::ChitPrinterTarget route_chit_target(std::string_view item_id, const std::optional<std::string>& category_id,
                                           const api::StationRoutes& routes,
                                           const std::vector<KdsStationView>& stations);

}  // namespace velto::feeds
