// The reports group's sales-metrics rows: the `hourly`, `top_items` and `tenders` lists of a
// branch's POS metrics report (GET /reports/branches/{id}/pos-metrics).
//
// Reading follows the field tables (see tills.h for the shared rules). Rows are read as sent:
// an `hour` outside 0..23 reads (the summary drops it), words are taken unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::api {

// Sales in one hour of the day. Note the order: [9, 1500, 3] is hour 9, net sales 1500, 3 orders.
struct PosMetricsHour {
  std::int32_t hour = 0;
  std::int64_t net_sales = 0;
  std::int64_t order_count = 0;

  static constexpr std::string_view json_name = "PosMetricsHour";
  static constexpr auto json_fields() {
    using R = PosMetricsHour;
    return std::make_tuple(VELTO_FIELD(hour), VELTO_FIELD(net_sales), VELTO_FIELD(order_count));
  }
  bool operator==(const PosMetricsHour&) const = default;
};
static_assert(json::keys_in_byte_order<PosMetricsHour>());

// One item sold; `item_id` keeps absent and null apart (an empty array names position 1).
struct PosMetricsItem {
  json::Maybe<Uuid> item_id;
  std::string item_name;
  std::int64_t quantity = 0;
  std::int64_t revenue = 0;

  static constexpr std::string_view json_name = "PosMetricsItem";
  static constexpr auto json_fields() {
    using R = PosMetricsItem;
    return std::make_tuple(VELTO_FIELD(item_id), VELTO_FIELD(item_name), VELTO_FIELD(quantity), VELTO_FIELD(revenue));
  }
  bool operator==(const PosMetricsItem&) const = default;
};
static_assert(json::keys_in_byte_order<PosMetricsItem>());

// Takings of one payment method.
struct PosMetricsTender {
  std::int64_t amount = 0;
  std::string method;
  std::int64_t order_count = 0;

  static constexpr std::string_view json_name = "PosMetricsTender";
  static constexpr auto json_fields() {
    using R = PosMetricsTender;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(method), VELTO_FIELD(order_count));
  }
  bool operator==(const PosMetricsTender&) const = default;
};
static_assert(json::keys_in_byte_order<PosMetricsTender>());

}  // namespace velto::api
