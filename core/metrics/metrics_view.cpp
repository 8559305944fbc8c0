/*
 * Answers a request for sales metrics and shapes the figures into one view. When the session is
 * online the figures come from the fetch callback, otherwise from the local ledger. Both roads run
 * check_request before reading any figure and end in view_for, which gathers payment methods, item
 * names and the currency for build_metrics_view. The local road holds the store lock only while it
 * computes figures and lets it go before view_for turns to the store again.
 */
#include "core/metrics/metrics_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/json/value.h"
#include "base/wide_int.h"
#include "core/menu/payment_methods.h"
#include "core/print/time_format.h"
#include "core/store/store.h"
#include "core/text/catalog.h"

namespace velto::metrics {

namespace {

constexpr std::int64_t kDaySeconds = 86'400;
// This is a fixed count of seconds, not 30 calendar days, so a clock change in the zone does not
// move the limit.
constexpr std::int64_t kHeldAtMostSeconds = 30 * kDaySeconds;
constexpr std::string_view kStreamWindowSql = "SELECT window_from FROM sync_streams WHERE stream = ?1";

// The result stays within 0 to 1. A value or reference below 1 gives 0, which also rules out a
// division by zero, and a value above the reference is capped: 50 of 200 gives 0.25, 300 of 200
// gives 1.
double share_of(i128 value, i128 reference) {
  if (value < 1 || reference < 1) return 0;
  return std::min(1.0, static_cast<double>(value) / static_cast<double>(reference));
}

// Only the first occurrence is replaced, and a text without the placeholder comes back unchanged.
std::string replaced(std::string text, std::string_view placeholder, std::string_view value) {
  const auto at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

std::string day_label(const TimeZone& zone, const rules::LocalDate& day, std::string_view locale) {
  return print::format_time_in_tz(zone, rules::local_day_start(zone, day).to_rfc3339(), "%b %-d", locale);
}

DateTime now_of(const Clock& clock) { return DateTime::from_unix_nanos(clock.now_unix_nanos()); }

// Seconds decide first and nanoseconds break a tie; nothing else in a DateTime takes part.
bool earlier(const DateTime& a, const DateTime& b) {
  return std::pair(a.unix_seconds, a.nanos) < std::pair(b.unix_seconds, b.nanos);
}

// The earliest instant the branch's synced stream covers, no more than 30 days back; none when
// the stream has no readable window.
Result<std::optional<DateTime>> held_since_on(sqlite::Connection& conn, std::string_view branch_id,
                                              const DateTime& now) {
  auto row = conn.query_optional<std::optional<std::string>>(kStreamWindowSql, "branch:" + std::string(branch_id));
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  // The first test is a stream without a row, the second a row whose window_from is NULL.
  if (!*row || !**row) return std::optional<DateTime>{};
  auto window_from = DateTime::parse_rfc3339(***row);
  if (!window_from) return std::optional<DateTime>{};
  const DateTime floor = DateTime{now.unix_seconds - kHeldAtMostSeconds, now.nanos, 0};
  // The later instant wins: a window opened 45 days ago becomes now minus 30 days, while one
  // opened 10 days ago is kept.
  return std::optional<DateTime>{earlier(*window_from, floor) ? floor : *window_from};
}

struct Checked {
  MetricsWindow window;
  std::string branch_id;
};

// The access, window and branch steps both roads take before any figure is read.
Result<Checked> check_request(const MetricsSources& sources, const MetricsQuery& query, const TimeZone& zone,
                              const DateTime& now) {
  // Access is checked first, so a refused caller gets that error even when the window is bad too.
  if (auto access = require_metrics_access(sources.session); !access) return fail(std::move(access.error()));
  // The preset is resolved against today's date in the zone, which can differ from the UTC date
  // near midnight.
  auto window = parse_metrics_window(query.preset, rules::local_date_in(zone, now), query.custom_first,
                                     query.custom_last);
  if (!window) return fail(std::move(window.error()));
  auto branch = sources.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  return Checked{*window, std::move(*branch)};
}

PosMetricsView view_for(const MetricsSources& sources, const SalesFigures& figures, const MetricsQuery& query,
                        const MetricsWindow& window, const TimeZone& zone, bool from_device,
                        std::optional<DateTime> held_since, const DateTime& now) {
  const auto methods = menu::cached_payment_methods(sources.store);
  // The context below holds only a pointer to names, so names must outlive the call that builds
  // the view.
  const menu::ItemNames names = menu::menu_item_names(sources.store);
  const auto snapshot = sources.session.snapshot();
  return build_metrics_view(figures, MetricsViewContext{
                                         .preset = query.preset,
                                         .window = window,
                                         .zone = zone,
                                         .from_device = from_device,
                                         .held_since = held_since,
                                         .now = now,
                                         .locale = sources.locale,
                                         .currency_code = snapshot ? snapshot->currency_code : std::string(),
                                         .payment_methods = methods,
                                         .menu_names = &names,
                                     });
}

}  // namespace

// The present time and the zone come from the context, not from a clock or the store, so equal
// inputs describe the same moment. menu_names may be null, and items then keep the name in the
// figures.
PosMetricsView build_metrics_view(const SalesFigures& figures, const MetricsViewContext& c) {
  PosMetricsView v;
  v.preset = c.preset;
  v.from = day_text(c.window.first);
  v.to = day_text(c.window.last);
  v.label = day_label(c.zone, c.window.first, c.locale);
  if (c.window.last != c.window.first) v.label += " \u2013 " + day_label(c.zone, c.window.last, c.locale);
  v.source = c.from_device ? "device" : "server";
  if (c.from_device) {
    if (c.held_since) {
      // Whole seconds held (a part second does not count), then whole days rounded up, at least 1.
      const i128 held_nanos = (i128{c.now.unix_seconds} - c.held_since->unix_seconds) * 1'000'000'000 +
                              (i128{c.now.nanos} - i128{c.held_since->nanos});
      // Seconds and nanoseconds are joined before dividing so that a negative nanosecond
      // difference takes from the seconds: from 10.2 s to 12.1 s is 1.9 s, which counts as 1.
      const i128 whole_seconds = held_nanos / 1'000'000'000;
      // 86,400 seconds make 1 day and 86,401 make 2. A held_since at or after now still gives 1.
      const i128 days = whole_seconds > 0 ? std::max<i128>(1, (whole_seconds + kDaySeconds - 1) / kDaySeconds) : 1;
      // The plural form is picked by the same clamped count that is then written into the text.
      std::string note = text::catalog_lookup_plural(c.locale, "metrics.offline_note", saturate_i64(days));
      note = replaced(std::move(note), "{days}", std::to_string(saturate_i64(days)));
      note = replaced(std::move(note), "{since}",
                      print::format_time_in_tz(c.zone, c.held_since->to_rfc3339(), "%b %-d, %I:%M %p", c.locale));
      v.offline_note = std::move(note);
    } else {
      v.offline_note = text::catalog_lookup(c.locale, "metrics.offline_nothing_held");
    }
  }
  if (figures.items_missing > 0) {
    v.items_note = text::counted_text(c.locale, "metrics.items_missing", "{count}", figures.items_missing);
  }
  v.currency_code = c.currency_code;
  v.net_sales_minor = figures.net_sales;
  v.gross_sales_minor = figures.gross_sales;
  v.refunded_minor = figures.refunded_amount;
  v.order_count = figures.order_count;
  v.average_ticket_minor = figures.average_ticket;
  v.voided_count = figures.voided_count;
  v.voided_minor = figures.voided_amount;
  v.refunded_orders_count = figures.refunded_orders_count;
  v.refunds_issued_count = figures.refunds_issued_count;
  v.refunds_issued_minor = figures.refunds_issued_amount;

  // The total must be complete before the first share is taken. Amounts of 750 and 250 give 0.75
  // and 0.25; with 1000 and -200 the total is 800, so the shares are 1 and 0.
  i128 tender_total = 0;
  for (const TenderFigure& t : figures.tenders) tender_total += t.amount;
  for (const TenderFigure& t : figures.tenders) {
    v.tenders.push_back({t.method, menu::lookup_payment_method_label(c.payment_methods, t.method, c.locale), t.amount,
                         t.order_count, share_of(t.amount, tender_total)});
  }
  // Items are measured against the first one, not against their sum: quantities 8 and 2 give 1 and
  // 0.25. A later item with a larger quantity would also show 1, so the scale relies on the
  // largest coming first.
  const i128 first_quantity = figures.top_items.empty() ? 0 : figures.top_items.front().quantity;
  for (const ItemFigure& item : figures.top_items) {
    const std::string name = c.menu_names != nullptr
                                 ? menu::name_in(*c.menu_names, item.menu_item_id, json::Value(), item.name, c.locale)
                                 : item.name;
    v.top_items.push_back({name, item.quantity, item.line_total, share_of(item.quantity, first_quantity)});
  }
  // Reading hourly[0] needs at least one entry. If no hour has a positive net, every share comes
  // out as 0.
  std::int64_t best_hour = figures.hourly[0].net;
  for (const HourFigure& h : figures.hourly) best_hour = std::max(best_hour, h.net);
  v.hourly.reserve(figures.hourly.size());
  // The index serves as the hour, so the entries must run in order from hour 0; index 7 gets the
  // label "07".
  for (std::size_t h = 0; h < figures.hourly.size(); ++h) {
    const HourFigure& f = figures.hourly[h];
    v.hourly.push_back({static_cast<std::int32_t>(h), fmt::format("{:02d}", h), f.order_count, f.net,
                        share_of(f.net, best_hour)});
  }
  return v;
}

Result<PosMetricsView> local_pos_metrics(const MetricsSources& sources, const MetricsQuery& query) {
  const TimeZone zone = print::branch_tz(sources.store);
  const DateTime now = now_of(sources.clock);
  auto checked = check_request(sources, query, zone, now);
  if (!checked) return fail(std::move(checked.error()));
  const rules::BusinessDayBounds last_day = rules::business_day_bounds(zone, checked->window.last);
  DateTime from = rules::local_day_start(zone, checked->window.first);
  const DateTime to = last_day.end;

  std::optional<DateTime> held_since;
  Result<SalesFigures> figures = [&]() -> Result<SalesFigures> {
    // One lock spans the window lookup and the figures, so a writer that takes the same lock
    // cannot come between them.
    auto locked = sources.store.store_lock();
    auto held = held_since_on(locked.conn(), checked->branch_id, now);
    if (!held) return fail(std::move(held.error()));
    held_since = *held;
    // The start moves up to where the held data begins. Asked from the 1st with data held since
    // the 5th, the figures start on the 5th, though the view still gives the 1st as its from.
    if (held_since && earlier(from, *held_since)) from = *held_since;
    // When the whole window lies before held_since, the step above puts from past to; this makes
    // the range empty instead of reversed.
    if (!earlier(from, to)) from = to;
    return compute_sales_figures(locked.conn(), checked->branch_id, zone, from, to);
  }();
  if (!figures) return fail(std::move(figures.error()));
  return view_for(sources, *figures, query, checked->window, zone, true, held_since, now);
}

Result<PosMetricsView> pos_metrics(const MetricsSources& sources, const MetricsQuery& query,
                                   const FetchServerMetrics& fetch) {
  const auto snapshot = sources.session.snapshot();
  // The local road does its own checks, so none are needed before this return.
  if (!snapshot || !snapshot->online) return local_pos_metrics(sources, query);
  const TimeZone zone = print::branch_tz(sources.store);
  const DateTime now = now_of(sources.clock);
  auto checked = check_request(sources, query, zone, now);
  if (!checked) return fail(std::move(checked.error()));
  auto report = fetch(checked->branch_id, checked->window.first, checked->window.last);
  if (!report) {
    const ErrorKind kind = report.error().kind;
    // These two kinds concern the caller's rights, so local figures must not take their place. Any
    // other failure falls back to the device.
    if (kind == ErrorKind::unauthenticated || kind == ErrorKind::forbidden) return fail(std::move(report.error()));
    // The fallback starts afresh with its own clock reading and checks, so a day that turned
    // during the fetch is taken into account.
    return local_pos_metrics(sources, query);
  }
  // Day labels follow the zone named in the report, or the branch's zone if that name cannot be
  // located. The window itself was already resolved in the branch's zone.
  const TimeZone report_zone = TimeZone::locate(report->timezone).value_or(zone);
  return view_for(sources, report->figures, query, checked->window, report_zone, false, std::nullopt, now);
}

}  // namespace velto::metrics
