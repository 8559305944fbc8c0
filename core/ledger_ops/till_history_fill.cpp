#include "core/ledger_ops/till_history_fill.h"

#include <utility>
#include <vector>

#include "api/orders_api.h"
#include "api/tills_api.h"
#include "core/ledger/resolve.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/ledger_ops/till_fill.h"
#include "core/ledger_ops/till_report_cache.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/print/time_format.h"
#include "core/session/device_settings.h"
#include "core/store/names.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"

namespace velto::ledger_ops {

api::ApiResult<api::PaginatedOrders> fetch_orders_page(const api::ApiConfiguration& config, std::string_view branch_id,
                                                       std::string_view till_id, std::int64_t page,
                                                       std::stop_token stop) {
  api::ListOrdersQuery query;
  query.branch_id = std::string(branch_id);
  query.till_id = std::string(till_id);
  query.page = page;
  query.per_page = kFillPageSize;
  query.include_items = false;
  return api::ListOrders(config, query, std::move(stop));
}

api::ApiResult<api::TillReportResponse> fetch_till_report(const net::NetState& net, std::string_view till_id,
                                                          const std::optional<api::ApprovalView>& approval,
                                                          std::stop_token stop,
                                                          const std::optional<std::string>& device_credential) {
  return api::GetTillReport(net.api_configuration(), till_id, approval, std::move(stop), device_credential);
}

void refresh_till_report_with_approval(store::Store& store, const net::NetState& net, Sleeper& sleeper,
                                       std::string_view till_id, const api::ApprovalView& approval) {
  const std::optional<std::string> credential = session::device_credential(store);
  auto report = net::bounded_server_call(sleeper, [&](std::stop_token stop) {
    return fetch_till_report(net, till_id, approval, std::move(stop), credential);
  });
  if (!report) return;
  if (report->timezone) print::save_branch_tz(store, *report->timezone);
  if (till_reports_put(store, till_id, *report)) store.publish_view_change(store::view::tills);
}

json::Value write_order_json(const api::Order& order, std::string_view till_id) {
  json::Value v = api::write_order_json(order);
  v.set("till_id", json::Value(std::string(till_id)));
  return v;
}

Result<void> ledger_store_server_orders(store::Store& store, std::span<const json::Value> orders) {
  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        for (const json::Value& order : orders) {
          const std::optional<std::string> client_key = ledger::ledger_client_key(ledger::kOrder, order);
          if (!client_key) continue;
          auto key = ledger::ledger_resolve_key(db, ledger::kOrder, order, *client_key);
          if (!key) return fail(std::move(key.error()));
          auto queued = ledger::outbox_holds_entity(db, ledger::kOrder, *key);
          if (!queued) return fail(std::move(queued.error()));
          if (*queued) continue;
          auto state = ledger::ledger_row_state(db, ledger::kOrder, *key);
          if (!state) return fail(std::move(state.error()));
          if (*state && ((*state)->srv_seq > 0 || (*state)->acked || (*state)->origin == "local")) continue;
          if (auto w = ledger::ledger_upsert(db, ledger::kOrder, *key, order, ledger::LedgerWriteOrigin::Server()); !w)
            return fail(std::move(w.error()));
        }
        views.emplace_back(store::view::orders);
        return {};
      });
}

std::optional<std::int64_t> fill_till_history(const TillFillInputs& in, std::string_view till_id,
                                              std::stop_token stop) {
  const std::int64_t start_seq = till_max_srv_seq(in.store, till_id).value_or(0);

  net::CallWatch watch(in.sleeper, in.limit);
  std::stop_source cancel;
  const std::stop_callback on_limit(watch.token(), [&] { cancel.request_stop(); });
  const std::stop_callback on_stop(stop, [&] { cancel.request_stop(); });

  if (!in.branch_id) return std::nullopt;
  auto branch = in.branch_id();
  if (!branch) return std::nullopt;

  bool ok = true;
  std::vector<api::Order> fetched;
  for (std::int64_t page = 1;; ++page) {
    auto reply = fetch_orders_page(in.net.api_configuration(), *branch, till_id, page, cancel.get_token());
    if (!reply || cancel.stop_requested()) {
      fetched.clear();
      ok = false;
      break;
    }
    const bool empty = reply->data.empty();
    for (auto& order : reply->data) fetched.push_back(std::move(order));
    if (page >= reply->total_pages || empty || page >= kFillMaxPages) break;
  }
  if (cancel.stop_requested()) return std::nullopt;  // the limit: nothing more is written

  if (ok) {
    std::vector<json::Value> objects;
    objects.reserve(fetched.size());
    for (const auto& order : fetched) objects.push_back(write_order_json(order, till_id));
    if (ledger_store_server_orders(in.store, objects)) {
      in.store.publish_view_change(store::view::orders);
    } else {
      ok = false;  // nothing was stored: ask again
    }
  }

  auto report = fetch_till_report(in.net, till_id, std::nullopt, cancel.get_token());
  if (!report || cancel.stop_requested()) {
    ok = false;
  } else {
    if (report->timezone) print::save_branch_tz(in.store, *report->timezone);
    if (till_reports_put(in.store, till_id, *report)) in.store.publish_view_change(store::view::tills);
  }
  const bool late = watch.finish();
  if (!ok || late || stop.stop_requested()) return std::nullopt;
  return start_seq;
}

}  // namespace velto::ledger_ops
