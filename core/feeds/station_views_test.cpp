/*
 * Checks the copying of a station into its view and the strict reading of station routes, using
 * small JSON texts parsed on the spot.
 */
#include "core/feeds/station_views.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"

namespace velto::feeds {
namespace {

// `brand` is pasted in as raw JSON, so a word needs its own quotes and null goes without.
api::KitchenStation station(std::string_view brand) {
  auto read = json::from_json<api::KitchenStation>(
      R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2026-03-01T10:00:00Z",)"
      R"("id":"5A000000-0000-4000-8000-00000000000A","is_active":false,"is_default":true,"name":"Grill",)"
      R"("name_translations":null,"org_id":"22222222-2222-4222-8222-222222222222","printer_brand":)" +
      std::string(brand) + R"(,"printer_ip":"192.0.2.7","printer_port":9100,"sort_order":1,)"
      R"("updated_at":"2026-03-01T10:00:00Z"})");
  // An ASSERT needs a function returning void, so this one only records the failure, and the line
  // below returns an empty station instead of reading a failed result.
  EXPECT_TRUE(read) << read.error().display();
  return read ? *read : api::KitchenStation{};
}

TEST(KitchenStationView, CopiesTheStationInactiveOnesToo) {
  const KdsStationView star = kitchen_station_view(station(R"("star")"));
  // The values are given by position: true is is_default and false is is_active. Swapping those
  // two fields in the struct would still compile. The id was sent in upper case and comes back in
  // lower case.
  EXPECT_EQ(star, (KdsStationView{"5a000000-0000-4000-8000-00000000000a", "Grill", true, false, "star", "192.0.2.7",
                                  9100}));
  EXPECT_EQ(kitchen_station_view(station(R"("epson")")).printer_brand, "epson");
  EXPECT_EQ(kitchen_station_view(station("null")).printer_brand, std::nullopt);
}

TEST(StationRoutes, BothListsAreRequiredAndOneBadRouteFailsAll) {
  const std::string_view s = "5a000000-0000-4000-8000-00000000000a";
  const std::string c = "c0000000-0000-4000-8000-000000000001";
  auto empty = decode_station_routes(*json::parse(R"({"categories":[],"items":[]})"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->categories.empty() && empty->items.empty());
  // Objects may also be written as arrays in field order: categories first, then items, and a
  // category route as its category id and station id. The item route is an ordinary object whose
  // unknown key is ignored.
  auto routed = decode_station_routes(*json::parse(R"([[[")" + c + R"(",")" + std::string(s) +
                                                   R"("]],[{"menu_item_id":")" + c + R"(","station_id":")" +
                                                   std::string(s) + R"(","extra":1}]])"));
  ASSERT_TRUE(routed) << routed.error().display();
  EXPECT_EQ(routed->categories.at(0).station_id.to_string(), s);
  EXPECT_EQ(routed->items.at(0).menu_item_id.to_string(), c);
  // An empty list is accepted, but a missing one is an error.
  EXPECT_FALSE(decode_station_routes(*json::parse(R"({"items":[]})")));
  // "grill" is not a UUID, and this single bad route makes the whole value fail.
  EXPECT_FALSE(decode_station_routes(
      *json::parse(R"({"categories":[{"category_id":")" + c + R"(","station_id":"grill"}],"items":[]})")));
  EXPECT_FALSE(decode_station_routes(*json::parse("7")));
}

}  // namespace
}  // namespace velto::feeds
