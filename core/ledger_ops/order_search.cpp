/*
 * Answers one page of a branch-wide order search by joining the service's list with sales in this
 * terminal's store. The request goes out first; its rows then take local statuses from open voids
 * and refunds, and on the first page filtered unsynced sales are merged in before the totals are
 * worked out. A failure at any of these steps, local reads included, fails the whole search rather
 * than giving a partial page. order_row_page then reshapes a finished page into rows that carry
 * their payment legs.
 */
#include "core/ledger_ops/order_search.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "api/orders_api.h"
#include "base/time/datetime.h"
#include "base/wide_int.h"
#include "core/ledger_ops/order_list_merge.h"
#include "core/net/net_state.h"
#include "core/print/time_format.h"
#include "core/session/session.h"

namespace velto::ledger_ops {
namespace {

std::optional<std::string> unless_empty(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

// A time that does not read gives none, so that bound is dropped and the search widens instead of
// failing.
std::optional<DateTime> time_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto parsed = DateTime::parse_rfc3339(*text);
  return parsed ? std::optional(*parsed) : std::nullopt;
}

// Seconds decide first; nanos only break a tie.
bool before(const DateTime& a, const DateTime& b) {
  return std::pair(a.unix_seconds, a.nanos) < std::pair(b.unix_seconds, b.nanos);
}

// A local sale the filters keep.
bool kept(const OrderSummaryView& sale, const std::optional<std::string>& status,
          const std::optional<std::string>& method, const std::optional<DateTime>& from,
          const std::optional<DateTime>& to) {
  if (status && sale.status != *status) return false;
  if (method && sale.payment_method != *method) return false;
  // Returning before the parse is what lets a sale with an unreadable time through when no bound
  // is set.
  if (!from && !to) return true;
  const auto at = DateTime::parse_rfc3339(sale.created_at);
  if (!at) return false;
  // Both bounds are inclusive: with `to` at 11:00:00, a sale at exactly 11:00:00 stays and one a
  // nanosecond later goes.
  return !(from && before(*at, *from)) && !(to && before(*to, *at));
}

}  // namespace

Result<OrderSearchPage> search_orders(store::Store& store, const session::SessionSlot& session,
                                      const net::NetState& net, Sleeper& sleeper, const OrderSearchFilters& filters,
                                      std::chrono::nanoseconds limit) {
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  const auto status = unless_empty(filters.status);
  const auto teller = unless_empty(filters.teller_name);
  const auto method = unless_empty(filters.payment_method);
  const auto from = time_of(filters.from);
  const auto to = time_of(filters.to);
  if (!net::session_is_online(session)) return fail(VeltoError::offline(std::string(kSearchNeedsConnection)));

  const std::uint32_t page = std::max<std::uint32_t>(filters.page, 1);
  api::ListOrdersQuery query;
  query.branch_id = *branch;
  query.page = page;
  query.per_page = kOrderSearchPageSize;
  query.teller_name = teller;
  query.payment_method = method;
  query.status = status;
  query.from = from;
  query.to = to;
  query.include_items = false;
  const api::ApiConfiguration config = net.api_configuration();
  auto listed = net::bounded_server_call(
      sleeper, [&](std::stop_token stop) { return api::ListOrders(config, query, std::move(stop)); }, limit);
  if (!listed) return fail(std::move(listed.error()));

  // An empty page names no zone, so the stored one is left alone.
  if (!listed->data.empty() && listed->data.front().timezone.has_value()) {
    print::save_branch_tz(store, listed->data.front().timezone.value());
  }
  std::vector<OrderSummaryView> server;
  server.reserve(listed->data.size());
  for (const api::Order& order : listed->data) server.push_back(order_summary_from_server_order(order));
  if (!server.empty()) {
    // The service may answer before it has applied a void or refund this terminal sent: such a
    // sale reads as it does here until the command is acknowledged.
    auto acted = orders_with_open_acts(store);
    if (!acted) return fail(std::move(acted.error()));
    for (OrderSummaryView& sale : server) {
      // The check that `local.order_ref` is present matters: two absent refs compare equal and
      // would match unrelated sales.
      const auto here = std::ranges::find_if(*acted, [&](const OrderSummaryView& local) {
        return local.id == sale.id || (local.order_ref && local.order_ref == sale.order_ref);
      });
      if (here != acted->end()) sale.status = here->status;
    }
  }

  std::vector<OrderSummaryView> local;
  // Unsynced rows carry no teller name, so a teller filter could not be tested on them; later
  // pages would repeat them.
  if (page == 1 && !teller) {
    auto unsynced = unsynced_local_orders(store);
    if (!unsynced) return fail(std::move(unsynced.error()));
    for (OrderSummaryView& sale : *unsynced) {
      // The status compared is the one shown, such as "queued" or "failed", so a "completed"
      // filter drops these sales.
      if (kept(sale, status, method, from, to)) local.push_back(std::move(sale));
    }
  }
  // Counted before the merge, which moves `server` away.
  const std::size_t server_count = server.size();
  OrderSearchPage out;
  out.orders = merge_order_summaries(std::move(local), std::move(server));
  // Only rows the merge really added count: 50 listed and 3 local with 1 duplicate merge to 52, so
  // a service total of 120 becomes 122.
  const i128 added = static_cast<i128>(out.orders.size()) - static_cast<i128>(server_count);
  const i128 total = std::max<i128>(listed->total, 0) + added;
  out.page = page;
  out.total = static_cast<std::uint32_t>(std::min<i128>(total, std::numeric_limits<std::uint32_t>::max()));
  // Local rows play no part here: at 50 a page and a total of 120, page 2 gives 100 < 120 and has
  // more, page 3 gives 150 and does not.
  out.has_more = static_cast<i128>(listed->page) * listed->per_page < static_cast<i128>(listed->total);
  return out;
}

OrderRowPage order_row_page(OrderSearchPage page) {
  return OrderRowPage{
      .rows = order_rows(std::move(page.orders)), .page = page.page, .total = page.total, .has_more = page.has_more};
}

}  // namespace velto::ledger_ops
