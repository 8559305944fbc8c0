#include "core/ledger_ops/order_summaries.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <utility>

#include "api/models/queued_commands.h"
#include "base/heap.h"
#include "base/json/reader.h"
#include "base/sqlite/db_error.h"
#include "base/sqlite/transaction.h"
#include "base/time/stamp_key.h"
#include "core/ledger/rows.h"
#include "core/ledger_ops/lenient_read.h"
#include "core/orders/sale_number.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/text/list_orderings.h"
#include "core/till/current_till.h"
#include "rules/text.h"

namespace velto::ledger_ops {
namespace {

// The status of the newest open create or settle command of the order whose ledger key is `okey`
// (a parameter, or a column of the list's statement). The newest is the greatest seq, which the
// outbox_entity index holds after the key and status, so no sort is built for it: once per order of
// a list it is a few index steps inside the list's one statement.
std::string newest_open_command(std::string_view okey) {
  return "(SELECT x.status FROM outbox x WHERE x.seq=(SELECT max(y.seq) FROM outbox y WHERE y.entity_type='order'"
         " AND y.entity_id=" +
         std::string(okey) +
         " AND y.op_type IN ('create_order','settle_open_ticket') AND y.status IN ('pending','inflight','dead') AND y.status<>'acked'))";
}

const std::string& one_order_state_sql() {
  static const std::string sql = "SELECT " + newest_open_command("?1");
  return sql;
}

const std::string& till_orders_sql() {
  static const std::string sql = "SELECT o.okey, o.server_id, o.raw, " + newest_open_command("o.okey") +
                                 " FROM ledger_orders o WHERE o.till_id=?1";
  return sql;
}

// The order a command names: by its server id, or by its ledger key.
const std::string& named_order_sql() {
  static const std::string sql = "SELECT o.okey, o.server_id, o.raw, " + newest_open_command("o.okey") +
                                 " FROM ledger_orders o WHERE o.server_id=?1 OR o.okey=?1";
  return sql;
}

// The orders that have an open create or settle command: the same rows as asking every order
// whether such a command exists, found from the few open items instead of the whole ledger.
const std::string& unsynced_orders_sql() {
  static const std::string sql =
      "SELECT o.okey, o.server_id, o.raw, " + newest_open_command("o.okey") +
      " FROM ledger_orders o WHERE o.okey IN (SELECT x.entity_id FROM outbox x WHERE x.status IN "
      "('pending','inflight','dead') AND x.entity_type='order' AND x.op_type IN ('create_order','settle_open_ticket'))";
  return sql;
}

// The members of a stored order that its row shows; the rest of the (about 3 KB) record is passed
// over, not built. The ledger's writers are the only ones to write `raw`, and each writes a record
// as json::to_string prints it (or a text shown to be that form), so the values passed over are
// not checked again. Text that does not parse reads as null, as everywhere in the ledger.
json::Value summary_members(std::string_view raw) {
  static constexpr std::array<std::string_view, 15> kKeys{
      "order_number", "subtotal",   "tax_amount",  "total_amount",  "payment_method", "status",       "created_at",
      "teller_name",  "order_type", "customer_name", "price_flagged", "order_ref",    "display_number", "device_code",
      "payment_legs"};
  auto parsed = json::parse_members_of_read_text(raw, kKeys);
  if (!parsed) return json::Value();
  return std::move(*parsed);
}

// One read transaction over a list's statement and anything read with it: one snapshot, and the
// database file is locked once. It only reads, so it ends by rolling back when the guard goes.
Result<sqlite::Transaction> read_snapshot(sqlite::Connection& conn) {
  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::deferred);
  if (!tx) return fail(sqlite::to_velto_error(tx.error()));
  return std::move(*tx);
}

// The sync label of a newest open command's status (none without one).
std::optional<std::string_view> label_of(const std::optional<std::string>& open_status) {
  if (!open_status) return std::nullopt;
  return *open_status == "dead" ? "failed" : "queued";
}

OrderSummaryView summary_of(std::string_view okey, std::optional<std::string_view> server_id, const json::Value& order,
                            std::optional<std::string_view> label) {
  OrderSummaryView v;
  v.id = server_id ? std::string(*server_id) : std::string(okey);
  const std::optional<std::int64_t> number = ledger::json_int(order, "order_number");
  if (!label && number) v.order_number = static_cast<std::int32_t>(*number);
  v.subtotal = int_or_zero(order, "subtotal");
  v.tax_amount = int_or_zero(order, "tax_amount");
  v.total_amount = int_or_zero(order, "total_amount");
  v.payment_method = text_or(order, "payment_method");
  const std::string raw_status = text_or(order, "status", "completed");
  if (raw_status == "voided" || !label) {
    v.status = raw_status;
  } else {
    v.status = std::string(*label);
  }
  v.created_at = text_or(order, "created_at");
  v.unsynced = label.has_value();
  if (!label) v.teller_name = nonempty_text(order, "teller_name");
  v.order_type = text_or(order, "order_type", "takeaway");
  v.customer_name = nonempty_text(order, "customer_name");
  v.price_flagged = bool_or_false(order, "price_flagged");
  v.order_ref = nonempty_text(order, "order_ref");
  const auto display = nonempty_text(order, "display_number");
  const auto device_code = nonempty_text(order, "device_code");
  v.display_number = orders::sale_display_number(rules::view_of(display), rules::view_of(v.order_ref),
                                                 rules::view_of(device_code), number.value_or(0));
  if (const json::Value* legs = order.find("payment_legs"); legs != nullptr && legs->is_array()) {
    for (const json::Value& leg : *legs->as_array()) {
      const std::optional<std::int64_t> amount = ledger::json_int(leg, "amount");
      if (amount && *amount > 0) v.payment_legs.push_back(text_or(leg, "method"));
    }
    if (v.payment_legs.size() < 2) v.payment_legs.clear();
  }
  return v;
}

// The rows of a list statement (okey, server_id, raw, newest open command), built and sorted.
Result<std::vector<OrderSummaryView>> read_list(sqlite::Connection& conn, const std::string& sql,
                                                std::optional<std::string_view> param) {
  auto snapshot = read_snapshot(conn);
  if (!snapshot) return fail(std::move(snapshot.error()));
  auto rows = param ? conn.query_all<std::string, std::optional<std::string>, std::string, std::optional<std::string>>(
                            sql, *param)
                      : conn.query_all<std::string, std::optional<std::string>, std::string, std::optional<std::string>>(
                            sql);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<OrderSummaryView> out;
  out.reserve(rows->size());
  for (auto& [okey, server_id, raw, open_status] : *rows) {
    out.push_back(summary_of(okey, rules::view_of(server_id), summary_members(raw), label_of(open_status)));
  }
  sort_order_summaries(out);
  return out;
}

// From this many orders in a till's list, the heap it freed is handed back to the system.
constexpr std::size_t kReleaseHeapAfterOrders = 2'000;

}  // namespace

Result<OrderSummaryView> order_sync_state(sqlite::Connection& conn, std::string_view okey,
                                          std::optional<std::string_view> server_id, const json::Value& order) {
  auto open = conn.query_optional<std::optional<std::string>>(one_order_state_sql(), okey);
  if (!open) return fail(sqlite::to_velto_error(open.error()));
  return summary_of(okey, server_id, order, label_of(open->value_or(std::nullopt)));
}

OrderSummaryView order_summary_from_server_order(const api::Order& order) {
  const auto text_of = [](const json::Maybe<std::string>& m) -> std::optional<std::string_view> {
    if (!m.has_value()) return std::nullopt;
    return std::string_view(m.value());
  };
  const auto nonempty = [&](const json::Maybe<std::string>& m) -> std::optional<std::string> {
    if (!m.has_value() || m.value().empty()) return std::nullopt;
    return m.value();
  };
  OrderSummaryView v;
  v.id = order.id.to_string();
  v.order_number = order.order_number;
  v.subtotal = order.subtotal;
  v.tax_amount = order.tax_amount;
  v.total_amount = order.total_amount;
  v.payment_method = order.payment_method;
  v.status = order.status;
  v.created_at = order.created_at.to_rfc3339(UtcStyle::plus_zero);
  if (!order.teller_name.empty()) v.teller_name = order.teller_name;
  v.order_type = order.order_type;
  v.customer_name = nonempty(order.customer_name);
  v.price_flagged = order.price_flagged.value_or(false);
  v.order_ref = nonempty(order.order_ref);
  v.display_number = orders::sale_display_number(rules::view_of(order.display_number), text_of(order.order_ref),
                                                 text_of(order.device_code), order.order_number);
  for (const api::PaymentLeg& leg : order.payment_legs)
    if (leg.amount > 0) v.payment_legs.push_back(leg.method);
  if (v.payment_legs.size() < 2) v.payment_legs.clear();
  return v;
}

void sort_order_summaries(std::vector<OrderSummaryView>& rows) {
  std::vector<std::pair<StampKey, std::string>> keys;
  keys.reserve(rows.size());
  for (const OrderSummaryView& r : rows) keys.emplace_back(StampKey::of(r.created_at), r.id);
  // Descending: readable times newest first, unreadable ones (the smallest keys) last.
  text::stable_sort_by_keys(rows, std::move(keys), std::greater<>());
}

Result<std::vector<OrderSummaryView>> ledger_orders_of_till(store::Store& store, std::string_view till_id) {
  auto locked = store.store_lock();
  return read_list(locked.conn(), till_orders_sql(), till_id);
}

Result<std::vector<OrderSummaryView>> unsynced_local_orders(store::Store& store) {
  auto locked = store.store_lock();
  return read_list(locked.conn(), unsynced_orders_sql(), std::nullopt);
}

Result<std::vector<OrderSummaryView>> orders_with_open_acts(store::Store& store) {
  const std::array<std::string, 2> types{std::string(store::op::void_order), std::string(store::op::refund_order)};
  auto items = store::outbox_list_open_of_types(store, types);
  if (!items) return fail(std::move(items.error()));
  std::vector<std::string> named;
  for (const store::OutboxEntry& item : *items) {
    if (item.op_type == store::op::void_order) {
      if (auto command = api::decode_void_order_payload(item.payload)) named.push_back(command->order_id);
    } else if (auto command = api::decode_approved_payload(item.payload)) {
      named.push_back(command->request.order_id.to_string());
    }
  }
  std::ranges::sort(named);
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::vector<OrderSummaryView> out;
  auto locked = store.store_lock();
  for (const std::string& id : named) {
    auto rows = read_list(locked.conn(), named_order_sql(), id);
    if (!rows) return fail(std::move(rows.error()));
    std::ranges::move(*rows, std::back_inserter(out));
  }
  return out;
}

Result<std::vector<OrderSummaryView>> till_orders_local(store::Store& store, const EnsureTillLedger& ensure_till_ledger) {
  auto till = till::current_till(store);
  if (!till) return fail(std::move(till.error()));
  if (!*till) return fail(VeltoError::validation("shift", "no shift"));
  if (ensure_till_ledger) ensure_till_ledger((*till)->id);
  auto rows = ledger_orders_of_till(store, (*till)->id);
  // A long till's records, now freed, are what would keep the process at the read's peak; a list of
  // a few hundred sales frees little, and handing pages back costs it more than the read itself
  // (the next read faults them in again).
  if (rows && rows->size() >= kReleaseHeapAfterOrders) release_free_heap();
  return rows;
}

std::vector<OrderRowView> order_rows(std::vector<OrderSummaryView> orders) {
  std::vector<OrderRowView> out;
  out.reserve(orders.size());
  for (OrderSummaryView& order : orders) {
    std::vector<std::string> legs = std::move(order.payment_legs);
    order.payment_legs.clear();
    out.push_back(OrderRowView{.summary = std::move(order), .payment_legs = std::move(legs)});
  }
  return out;
}

}  // namespace velto::ledger_ops
