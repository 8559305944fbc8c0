// The sales metrics as the UI receives them (PosMetricsView), the one view builder both roads end
// in, the local road from the ledger (local_pos_metrics) and the choice between the server's
// report and the ledger (pos_metrics).
//
// build_metrics_view (pure):
//   from, to      the window's days as "YYYY-MM-DD"
//   label         the first day's label, or both joined by " – "; a day's label is the start of
//                 that day in branch time formatted "%b %-d" in the locale
//   source        "device" or "server"
//   offline_note  device only: "metrics.offline_note" ({days}: whole days held, at least 1, at
//                 most 30; {since}: "%b %-d, %I:%M %p" in branch time), or
//                 "metrics.offline_nothing_held" when the ledger's window is unknown
//   items_note    "metrics.items_missing" ({count}) when counted orders lack their items
//   shares        in [0, 1]: a tender's amount of all tenders' amounts, an item's quantity of
//                 the first item's, an hour's net of the best hour's; 0 when either is below 1
// Placeholders are replaced as plain text; tender labels come from lookup_payment_method_label.
//
// local_pos_metrics: access (require_metrics_access), today in branch time, the window
// (parse_metrics_window), the session's branch, then under the store lock: the branch stream's
// window_from bounds what the ledger holds (held since the later of it and now - 30 days; the
// window starts no earlier), compute_sales_figures, release. Errors of the steps before the
// ledger read come back unchanged and nothing is read.
//
// pos_metrics: the server's report first when someone is signed in and the session is online;
// the ledger when nobody is, when it is offline, or when the report fails with anything but
// unauthenticated or forbidden (those come back to the caller).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/time/clock.h"
#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "core/menu/cached_payment_method.h"
#include "core/menu/item_names.h"
#include "core/metrics/metrics_window.h"
#include "core/metrics/sales_figures.h"
#include "core/session/session.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::metrics {

struct MetricsTenderView {
  std::string method;
  std::string label;
  std::int64_t amount_minor = 0;
  std::int64_t order_count = 0;
  double share = 0;

  bool operator==(const MetricsTenderView&) const = default;
};

struct MetricsItemView {
  std::string name;
  std::int64_t quantity = 0;
  std::int64_t line_total_minor = 0;
  double share = 0;

  bool operator==(const MetricsItemView&) const = default;
};

struct MetricsHourView {
  std::int32_t hour = 0;  // 0..23
  std::string label;      // "00".."23"
  std::int64_t order_count = 0;
  std::int64_t net_minor = 0;
  double share = 0;

  bool operator==(const MetricsHourView&) const = default;
};

// Field order is the bridge's encoding order.
struct PosMetricsView {
  std::string preset;
  std::string from;
  std::string to;
  std::string label;
  std::string source;
  std::optional<std::string> offline_note;
  std::optional<std::string> items_note;
  std::string currency_code;  // empty without a session
  std::int64_t net_sales_minor = 0;
  std::int64_t gross_sales_minor = 0;
  std::int64_t refunded_minor = 0;
  std::int64_t order_count = 0;
  std::int64_t average_ticket_minor = 0;
  std::vector<MetricsTenderView> tenders;
  std::int64_t voided_count = 0;
  std::int64_t voided_minor = 0;
  std::int64_t refunded_orders_count = 0;
  std::int64_t refunds_issued_count = 0;
  std::int64_t refunds_issued_minor = 0;
  std::vector<MetricsItemView> top_items;
  std::vector<MetricsHourView> hourly;  // 24 entries, hour 0 first

  bool operator==(const PosMetricsView&) const = default;
};

// What the view builder needs besides the figures.
struct MetricsViewContext {
  std::string preset;
  MetricsWindow window;
  TimeZone zone;
  bool from_device = false;
  std::optional<DateTime> held_since;  // device only: the earliest instant the ledger holds
  DateTime now;
  std::string locale;
  std::string currency_code;
  std::span<const menu::CachedPaymentMethod> payment_methods;  // for the tender labels
  // The menu's names (menu::menu_item_names): an item sold is named as the menu names it in the
  // locale (menu::name_in), else as it was sold.
  const menu::ItemNames* menu_names = nullptr;
};

PosMetricsView build_metrics_view(const SalesFigures& figures, const MetricsViewContext& context);

// The preset and the custom days (texts as the UI gave them; only "custom" reads them).
struct MetricsQuery {
  std::string preset;
  std::optional<std::string> custom_first;
  std::optional<std::string> custom_last;
};

// What local_pos_metrics reads: the store (ledger, branch zone, payment methods), the session,
// the wall clock and the UI locale.
struct MetricsSources {
  store::Store& store;
  const session::SessionSlot& session;
  const Clock& clock;
  std::string locale;
};

Result<PosMetricsView> local_pos_metrics(const MetricsSources& sources, const MetricsQuery& query);

// The server's figures for a branch and window, and the zone its days were counted in (an IANA
// name; an unknown one falls back to the branch zone).
struct ServerMetrics {
  SalesFigures figures;
  std::string timezone;
};
// The reports endpoint behind a time limit (5 s in the product): (branch id, first day, last
// day). The caller stores the report's zone as the branch zone.
using FetchServerMetrics =
    std::function<Result<ServerMetrics>(std::string_view branch_id, const rules::LocalDate&, const rules::LocalDate&)>;

Result<PosMetricsView> pos_metrics(const MetricsSources& sources, const MetricsQuery& query,
                                   const FetchServerMetrics& fetch);

}  // namespace velto::metrics
