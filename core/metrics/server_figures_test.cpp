/*
 * Feeds put_server_lists unsorted, repeated and out-of-range rows and checks that order is kept,
 * old rows go and bad hours vanish.
 */
#include "core/metrics/server_figures.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/wide_int.h"

namespace velto::metrics {
namespace {

TEST(ServerFiguresTest, TheReportsListsBecomeFiguresInReplyOrder) {
  const std::vector<api::PosMetricsTender> tenders = {{10, "wallet", 1}, {900, "cash", 4}};
  api::PosMetricsItem with_id{.item_name = "Tea", .quantity = 2, .revenue = 300};
  with_id.item_id = Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E").value();
  const std::vector<api::PosMetricsItem> items = {with_id, {.item_name = "Cake", .quantity = 5, .revenue = 50}};
  // A report row is hour, net sales, order count, while the figure is order count, net sales: {0,
  // -20, 1} becomes {1, -20}. Hour 23 starts at the largest value, so adding the rows up instead
  // of replacing would overflow.
  const std::vector<api::PosMetricsHour> hours = {
      {9, 1500, 3}, {9, 100, 1}, {24, 7, 7}, {-1, 7, 7}, {0, -20, 1}, {23, kI64Max, 1}, {23, 1, 1}};

  SalesFigures f;
  // A row left from before, which must not survive the call.
  f.tenders = {{"stale", 1, 1}};
  put_server_lists(f, tenders, items, hours);
  EXPECT_EQ(f.tenders, (std::vector<TenderFigure>{{"wallet", 10, 1}, {"cash", 900, 4}}));
  EXPECT_EQ(f.top_items, (std::vector<ItemFigure>{{"Tea", "0f8fad5b-d9cb-469f-a165-70867728950e", 2, 300},
                                                  {"Cake", std::nullopt, 5, 50}}));
  SalesFigures want_hours;
  want_hours.hourly[0] = {1, -20};
  want_hours.hourly[9] = {1, 100};  // the later row of a repeated hour stands
  want_hours.hourly[23] = {1, 1};
  EXPECT_EQ(f.hourly, want_hours.hourly);
}

}  // namespace
}  // namespace velto::metrics
