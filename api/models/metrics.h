// The reports group's sales metrics: a branch's POS metrics report (`PosMetricsReport`, the reply
// of GET /reports/branches/{id}/pos-metrics) with its `hourly`, `top_items` and `tenders` rows,
// and the calendar day its window is asked and answered in (`CalendarDay`).
//
// Reading follows the field tables (see tills.h for the shared rules). Rows are read as sent:
// an `hour` outside 0..23 reads (the summary drops it), words are taken unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// A day of the calendar as the reports group writes it: "2025-03-01" (four-digit year, two-digit
// month and day; a year outside 0..9999 with its sign and at least five characters). Reading
// takes exactly that form of a real day; a time of day or any other text fails.
struct CalendarDay {
  std::int64_t year = 1970;
  unsigned month = 1;
  unsigned day = 1;

  static std::optional<CalendarDay> parse(std::string_view text);
  std::string text() const;
  auto operator<=>(const CalendarDay&) const = default;
  bool operator==(const CalendarDay&) const = default;
};

}  // namespace velto::api

template <>
struct velto::json::Codec<velto::api::CalendarDay> {
  template <class Src>
  static bool read(Src& s, api::CalendarDay& out) {
    const Token t = s.peek();
    if (t != Token::string) [[unlikely]] {
      if (t != Token::error) s.invalid_type("a calendar date string (YYYY-MM-DD)");
      return false;
    }
    std::string_view v;
    if (!s.read_string(v)) return false;
    auto day = api::CalendarDay::parse(v);
    if (!day) return s.fail(ErrorKind::custom, "invalid date: " + std::string(v));
    out = *day;
    return true;
  }
  template <class W>
  static void write(W& w, const api::CalendarDay& v) {
    w.string_with([&](std::string& out) { out += v.text(); });
  }
};

namespace velto::api {

// Sales in one hour of the day. Note the order: [9, 1500, 3] is hour 9, net sales 1500, 3 orders.
struct PosMetricsHour {
  std::int32_t hour = 0;
  std::int64_t net_sales = 0;
  std::int64_t order_count = 0;

  static constexpr std::string_view json_name = "PosMetricsHour";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PosMetricsHour;
    return std::make_tuple(VELTO_FIELD(hour), VELTO_FIELD(net_sales), VELTO_FIELD(order_count));
  }
  bool operator==(const PosMetricsHour&) const = default;
};

// One item sold; `item_id` keeps absent and null apart (an empty array names position 1).
struct PosMetricsItem {
  json::Maybe<Uuid> item_id;
  std::string item_name;
  std::int64_t quantity = 0;
  std::int64_t revenue = 0;

  static constexpr std::string_view json_name = "PosMetricsItem";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PosMetricsItem;
    return std::make_tuple(VELTO_FIELD(item_id), VELTO_FIELD(item_name), VELTO_FIELD(quantity), VELTO_FIELD(revenue));
  }
  bool operator==(const PosMetricsItem&) const = default;
};

// Takings of one payment method.
struct PosMetricsTender {
  std::int64_t amount = 0;
  std::string method;
  std::int64_t order_count = 0;

  static constexpr std::string_view json_name = "PosMetricsTender";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PosMetricsTender;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(method), VELTO_FIELD(order_count));
  }
  bool operator==(const PosMetricsTender&) const = default;
};

// PosMetricsReport: the server's sales metrics of a branch over a window of days. Nineteen
// required fields in key order: amounts in minor units and counts as signed 64-bit whole
// numbers, `from` and `to` calendar days, `window_from` and `window_to` instants with their
// offsets, `timezone` the IANA zone the days are counted in; the three lists in the reply's order.
struct PosMetricsReport {
  std::int64_t average_ticket = 0;
  Uuid branch_id;
  CalendarDay from;
  std::int64_t gross_sales = 0;
  std::vector<PosMetricsHour> hourly;
  std::int64_t net_sales = 0;
  std::int64_t order_count = 0;
  std::int64_t refunded_amount = 0;
  std::int64_t refunded_orders_count = 0;
  std::int64_t refunds_issued_amount = 0;
  std::int64_t refunds_issued_count = 0;
  std::vector<PosMetricsTender> tenders;
  std::string timezone;
  CalendarDay to;
  std::vector<PosMetricsItem> top_items;
  std::int64_t voided_amount = 0;
  std::int64_t voided_count = 0;
  DateTime window_from;
  DateTime window_to;

  static constexpr std::string_view json_name = "PosMetricsReport";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PosMetricsReport;
    return std::make_tuple(VELTO_FIELD(average_ticket), VELTO_FIELD(branch_id), VELTO_FIELD(from),
                           VELTO_FIELD(gross_sales), VELTO_FIELD(hourly), VELTO_FIELD(net_sales),
                           VELTO_FIELD(order_count), VELTO_FIELD(refunded_amount), VELTO_FIELD(refunded_orders_count),
                           VELTO_FIELD(refunds_issued_amount), VELTO_FIELD(refunds_issued_count), VELTO_FIELD(tenders),
                           VELTO_FIELD(timezone), VELTO_FIELD(to), VELTO_FIELD(top_items), VELTO_FIELD(voided_amount),
                           VELTO_FIELD(voided_count), VELTO_FIELD(window_from), VELTO_FIELD(window_to));
  }
  bool operator==(const PosMetricsReport&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::PosMetricsHour);
VELTO_JSON_EXTERN_CODEC(velto::api::PosMetricsItem);
VELTO_JSON_EXTERN_CODEC(velto::api::PosMetricsTender);
VELTO_JSON_EXTERN_CODEC(velto::api::PosMetricsReport);
