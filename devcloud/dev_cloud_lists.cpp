// The stand-in's list of sales and the day's metrics (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

// Keeps one row per id, the version with the highest sequence, and orders rows by that sequence,
// so a sale published again (voided, say) moves to the end of the list. It takes no lock itself:
// the caller must hold `mu`. A failed query gives the same empty list as no rows, and data that
// doesn't read as a JSON object is dropped.
auto DevCloud::Impl::latest_rows(std::string_view type) -> std::vector<json::Value> {
  std::vector<json::Value> out;
  auto rows = state->query_all<std::string>(
      "SELECT data FROM feed f WHERE type = ? AND seq = "
      "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq",
      std::string(type));
  if (!rows) return out;
  for (const std::string& data : *rows) {
    if (auto v = json::from_json<json::Value>(data); v && v->is_object()) out.push_back(std::move(*v));
  }
  return out;
}

// An absent member and one that is not text both give an empty string, so callers can compare
// without checking first.
auto DevCloud::Impl::text_member(const json::Value& v, std::string_view key) -> std::string {
  const json::Value* m = v.find(key);
  return m != nullptr && m->as_string() != nullptr ? *m->as_string() : std::string();
}

// An absent or non-integer member gives 0, so it adds nothing to a sum.
auto DevCloud::Impl::number_member(const json::Value& v, std::string_view key) -> std::int64_t {
  const json::Value* m = v.find(key);
  return m != nullptr && m->as_i64() ? *m->as_i64() : 0;
}

// Filters come first, then the summary over every match, then the cut to one page, so the summary
// and the totals don't change from page to page.
auto DevCloud::Impl::orders_list(const Request& r) -> Reply {
  const auto q = [&](std::string_view name) { return query_value(r.query, name); };
  if (!q("branch_id").empty() && q("branch_id") != org.branch.id.to_string()) {
    return error_reply(403, "FORBIDDEN", "not a branch of this organisation");
  }
  std::optional<DateTime> from, to;
  for (auto [name, slot] : {std::pair{"from", &from}, std::pair{"to", &to}}) {
    const std::string text = percent_decoded(q(name));
    // An empty bound stays unset and leaves that side of the window open.
    if (text.empty()) continue;
    auto parsed = DateTime::parse_rfc3339(text);
    if (!parsed) return error_reply(422, "VALIDATION", std::string(name) + " is not an RFC 3339 time");
    *slot = *parsed;
  }
  // Text that is not a number reads as 0, which gives page 1 here and 50 rows below; a per_page of
  // 500 is cut to 200.
  const std::int64_t page = std::max<std::int64_t>(1, std::atoll(q("page").c_str()));
  const std::int64_t asked = std::atoll(q("per_page").c_str());
  const std::int64_t per_page = asked <= 0 ? 50 : std::min<std::int64_t>(asked, 200);
  std::vector<json::Value> matched;
  {
    // The rows are copied out under the lock; filtering and paging then work on the copy without
    // holding it.
    std::lock_guard lock(mu);
    matched = latest_rows("order");
  }
  std::erase_if(matched, [&](const json::Value& o) {
    if (!q("till_id").empty() && text_member(o, "till_id") != q("till_id")) return true;
    if (!q("status").empty() && text_member(o, "status") != q("status")) return true;
    if (!q("teller_name").empty() && text_member(o, "teller_name") != percent_decoded(q("teller_name"))) return true;
    if (!q("payment_method").empty() && text_member(o, "payment_method") != percent_decoded(q("payment_method")))
      return true;
    auto created = DateTime::parse_rfc3339(text_member(o, "created_at"));
    // A sale whose creation time can't be read is dropped only when a window was asked for; this
    // check also lets the two lines below dereference `created`.
    if ((from || to) && !created) return true;
    if (from && created->unix_millis() < from->unix_millis()) return true;
    if (to && created->unix_millis() >= to->unix_millis()) return true;
    return false;
  });
  std::reverse(matched.begin(), matched.end());
  api::PaginatedOrders out;
  out.page = page;
  out.per_page = per_page;
  out.total = static_cast<std::int64_t>(matched.size());
  // Rounds up: 101 sales at 50 a page give (101 + 49) / 50 = 3 pages, and no sales give 0.
  out.total_pages = (out.total + per_page - 1) / per_page;
  for (const json::Value& o : matched) {
    const std::string status = text_member(o, "status");
    if (status == "voided") {
      ++out.summary.voided;
      continue;
    }
    // Every status but "voided" lands here, so a refunded sale still counts with its whole total.
    ++out.summary.completed;
    out.summary.revenue += number_member(o, "total_amount");
    out.summary.discounts += number_member(o, "discount_amount");
    out.summary.tips += number_member(o, "tip_amount");
  }
  // Both ends are held to the total, so a page past the last comes back empty: with 101 sales at
  // 50, page 4 runs from 101 to 101.
  const std::size_t first = static_cast<std::size_t>(std::min<std::int64_t>(out.total, (page - 1) * per_page));
  const std::size_t last = static_cast<std::size_t>(std::min<std::int64_t>(out.total, page * per_page));
  for (std::size_t i = first; i < last; ++i) {
    auto order = json::from_value<api::Order>(matched[i]);
    if (!order) return error_reply(500, "STATE", "state: a sale's row: " + order.error().display());
    out.data.push_back(std::move(*order));
  }
  return json_reply(json::to_json(out));
}

auto DevCloud::Impl::pos_metrics(const Request& r) -> Reply {
  auto from = api::CalendarDay::parse(query_value(r.query, "from"));
  auto to = api::CalendarDay::parse(query_value(r.query, "to"));
  if (!from || !to) return error_reply(422, "VALIDATION", "from and to are days (YYYY-MM-DD)");
  if (*to < *from) return error_reply(422, "VALIDATION", "to is before from");
  auto zone = TimeZone::locate(org.branch.timezone);
  if (!zone) return error_reply(500, "STATE", "the branch's time zone " + org.branch.timezone + " is unknown");
  // The first whole hour that exists on the local day: where a clock change skips 00:00, the day
  // starts at the next hour found.
  const auto midnight = [&](const api::CalendarDay& day, int add_days) {
    const civil::Date d = civil::civil_from_days(civil::days_from_civil(day.year, day.month, day.day) + add_days);
    for (std::uint32_t hour = 0; hour < 24; ++hour) {
      auto at = zone->instants_of(LocalDateTime{static_cast<std::int32_t>(d.year), d.month, d.day, hour, 0, 0, 0});
      if (!at.empty()) return at.front();
    }
    return DateTime::from_unix_millis(0);
  };
  const DateTime window_from = midnight(*from, 0);
  // The start of the day after `to`, as an excluded end, so the last day counts in full and from =
  // to covers one day.
  const DateTime window_to = midnight(*to, 1);
  const auto in_window = [&](const std::string& text) {
    auto t = DateTime::parse_rfc3339(text);
    return t && t->unix_millis() >= window_from.unix_millis() && t->unix_millis() < window_to.unix_millis();
  };
  std::vector<json::Value> sales, refunds;
  {
    // One lock for both lists, so sales and refunds are of the same moment.
    std::lock_guard lock(mu);
    sales = latest_rows("order");
    refunds = latest_rows("refund");
  }
  api::PosMetricsReport m;
  m.branch_id = org.branch.id;
  m.from = *from;
  m.to = *to;
  m.timezone = org.branch.timezone;
  m.window_from = zone->at(window_from);
  m.window_to = zone->at(window_to);
  std::map<std::string, std::int64_t> refunded_of;
  for (const json::Value& refund : refunds) {
    const std::int64_t amount = number_member(refund, "amount");
    // Tallied whatever the refund's date, while the issued figures below follow its own time. A
    // sale of 1000 on Monday refunded 300 on Tuesday gives Monday a net of 700, and Tuesday 300
    // issued.
    refunded_of[text_member(refund, "order_id")] += amount;
    if (in_window(text_member(refund, "issued_at"))) {
      ++m.refunds_issued_count;
      m.refunds_issued_amount += amount;
    }
  }
  std::vector<api::PosMetricsHour> hours(24);
  for (std::int32_t h = 0; h < 24; ++h) hours[static_cast<std::size_t>(h)].hour = h;
  std::map<std::string, api::PosMetricsTender> tenders;
  std::map<std::pair<std::string, std::string>, api::PosMetricsItem> items;
  for (const json::Value& sale : sales) {
    const std::string created = text_member(sale, "created_at");
    if (!in_window(created)) continue;
    const std::string status = text_member(sale, "status");
    const std::int64_t total = number_member(sale, "total_amount");
    // A fully refunded sale adds to this count alone: its total reaches neither gross, net,
    // tenders nor items.
    if (status == "refunded") {
      ++m.refunded_orders_count;
      continue;
    }
    if (status == "voided") {
      ++m.voided_count;
      m.voided_amount += total;
      continue;
    }
    const auto refunded = refunded_of.find(text_member(sale, "id"));
    const std::int64_t back = refunded != refunded_of.end() ? refunded->second : 0;
    ++m.order_count;
    m.refunded_amount += back;
    m.gross_sales += total;
    m.net_sales += total - back;
    // `in_window` has already read this text as a time, so the dereference holds.
    const LocalDateTime local = zone->local_of(*DateTime::parse_rfc3339(created));
    api::PosMetricsHour& hour = hours[local.hour];
    ++hour.order_count;
    hour.net_sales += total - back;
    std::set<std::string> methods;
    if (const json::Value* legs = sale.find("payment_legs"); legs != nullptr && legs->as_array() != nullptr) {
      for (const json::Value& leg : *legs->as_array()) {
        const std::string method = text_member(leg, "method");
        api::PosMetricsTender& tender = tenders[method];
        tender.method = method;
        tender.amount += number_member(leg, "amount");
        // A method counts once per sale: cash legs of 500 and 300 add 800 to the amount but one
        // order.
        if (methods.insert(method).second) ++tender.order_count;
      }
    }
    if (const json::Value* lines = sale.find("items"); lines != nullptr && lines->as_array() != nullptr) {
      for (const json::Value& line : *lines->as_array()) {
        if (text_member(line, "line_kind") == "combo_part") continue;
        const std::string id = text_member(line, "menu_item_id");
        const std::string name = text_member(line, "item_name");
        // Keyed by id and name together, so an item sold under two names makes two rows.
        api::PosMetricsItem& item = items[{id, name}];
        if (auto uuid = Uuid::parse(id)) item.item_id = *uuid;
        item.item_name = name;
        item.quantity += number_member(line, "quantity");
        item.revenue += number_member(line, "line_total");
      }
    }
  }
  // Rounds a half up in whole numbers: a net of 1001 over 2 orders gives (2002 + 2) / 4 = 501.
  m.average_ticket = m.order_count <= 0 ? 0 : (2 * m.net_sales + m.order_count) / (2 * m.order_count);
  for (auto& [method, tender] : tenders) m.tenders.push_back(tender);
  // The map hands tenders over by method name, and the stable sort keeps that order between equal
  // amounts.
  std::stable_sort(m.tenders.begin(), m.tenders.end(), [](const auto& a, const auto& b) { return a.amount > b.amount; });
  for (auto& [key, item] : items) m.top_items.push_back(item);
  std::sort(m.top_items.begin(), m.top_items.end(), [](const auto& a, const auto& b) {
    // Swapped sides put larger quantity, then larger revenue first; names stay in ascending order.
    // The cut to ten must follow this sort.
    return std::tie(b.quantity, b.revenue, a.item_name) < std::tie(a.quantity, a.revenue, b.item_name);
  });
  if (m.top_items.size() > 10) m.top_items.resize(10);
  for (const api::PosMetricsHour& h : hours) {
    if (h.order_count > 0) m.hourly.push_back(h);
  }
  return json_reply(json::to_json(m));
}

}  // namespace velto::devcloud
