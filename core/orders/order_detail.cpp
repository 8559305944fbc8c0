#include "core/orders/order_detail.h"

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/ledger/overlay.h"
#include "core/ledger/rows.h"
#include "core/store/store.h"

namespace velto::orders {

namespace {

using json::Value;

bool absent_or_null(const Value* v) { return v == nullptr || v->is_null(); }

void default_key(json::Object& o, std::string_view key, Value value) {
  if (absent_or_null(o.find(key))) o.set(std::string(key), std::move(value));
}

void complete_line(Value& line) {
  json::Object* o = line.as_object();
  if (o == nullptr) return;
  if (o->find("cost_missing") == nullptr) o->set("cost_missing", Value(true));
  if (o->find("addons") == nullptr) o->set("addons", Value(json::Array()));
  if (o->find("optionals") == nullptr) o->set("optionals", Value(json::Array()));
  if (o->find("name_translations") == nullptr) o->set("name_translations", Value(json::Object()));
}

// What the terminal still means to do to an order, read under the lock and applied to either
// source afterwards.
struct LocalIntent {
  std::vector<std::pair<std::string, std::string>> voids;  // (payload, event_at) of queued voids, oldest first
  bool refund_queued = false;
  std::int64_t refunded = 0;  // the order's refunds in the ledger, saturated
};

void apply_intent(Value& order, const LocalIntent& intent) {
  if (!order.is_object()) return;
  for (const auto& [payload, event_at] : intent.voids) {
    const Value parsed = ledger::parse_lenient(payload);
    static const Value kNull;
    const Value* request = parsed.find("request");
    const ledger::VoidChange change = ledger::void_change_of(request != nullptr ? *request : kNull, event_at);
    ledger::apply_void_to_order(order, change.voided_at, change.reason, change.note);
  }
  if (!intent.refund_queued) return;
  const Value* status = order.find("status");
  if (status != nullptr && status->is_string() && (*status->as_string() == "voided" || *status->as_string() == "refunded"))
    return;
  const auto total = ledger::json_int(order, "total_amount");
  if (!total) return;  // the record does not read without it anyway
  order.set("status", Value(intent.refunded >= *total ? "refunded" : "partially_refunded"));
}

std::optional<api::OrderFull> detail_with_intent(Value order, const LocalIntent& intent) {
  apply_intent(order, intent);
  return order_detail_from_ledger(std::move(order));
}

struct Reads {
  std::optional<std::tuple<std::string, std::int64_t>> cached;  // raw, fetched_at
  std::optional<std::tuple<std::string, std::optional<std::string>, std::string, std::int64_t>>
      row;  // okey, server_id, raw, local_updated_at
  LocalIntent intent;
};

// The row's status and void fields over a cached copy the row has overtaken.
void lay_row_status(Value& order, const Value& row) {
  if (!order.is_object() || !row.is_object()) return;
  for (std::string_view key : {"status", "voided_at", "void_reason", "void_note"}) {
    if (const Value* v = row.find(key)) order.set(std::string(key), *v);
  }
}

Result<Reads> read_sources(sqlite::Connection& conn, std::string_view order_id) {
  Reads out;
  auto cached = conn.query_optional<std::string, std::int64_t>(
      "SELECT raw, fetched_at FROM order_details WHERE order_id=?1", order_id);
  if (!cached) return fail(sqlite::to_velto_error(cached.error()));
  out.cached = std::move(*cached);

  auto row = conn.query_optional<std::string, std::optional<std::string>, std::string, std::int64_t>(
      "SELECT okey, server_id, raw, local_updated_at FROM ledger_orders WHERE server_id=?1 OR okey=?1 LIMIT 1",
      order_id);
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  out.row = std::move(*row);

  // Commands may name the order by the id asked for, its local key or its server id.
  std::string okey(order_id);
  std::string server_id(order_id);
  if (out.row) {
    okey = std::get<0>(*out.row);
    if (std::get<1>(*out.row)) server_id = *std::get<1>(*out.row);
  }

  auto voids = conn.query_all<std::string, std::string>(
      "SELECT payload, event_at FROM outbox WHERE entity_type='order' AND entity_id IN (?1, ?2, ?3)\n"
      "    AND op_type='void_order' AND status IN ('pending','inflight','dead') AND status<>'acked' ORDER BY seq",
      order_id, okey, server_id);
  if (!voids) return fail(sqlite::to_velto_error(voids.error()));
  for (auto& [payload, event_at] : *voids) out.intent.voids.emplace_back(std::move(payload), std::move(event_at));

  auto refunds = conn.query_all<std::int64_t, std::int64_t>(
      "SELECT r.amount, EXISTS(SELECT 1 FROM outbox o WHERE o.entity_type='refund' AND o.entity_id=r.rkey\n"
      "    AND o.status IN ('pending','inflight','dead') AND o.status<>'acked') FROM ledger_refunds r WHERE r.order_id IN (?1, ?2, ?3)",
      order_id, okey, server_id);
  if (!refunds) return fail(sqlite::to_velto_error(refunds.error()));
  for (const auto& [amount, queued] : *refunds) {
    if (queued != 0) out.intent.refund_queued = true;
    std::int64_t sum = 0;
    // Saturated: past the top the order is refunded in full whatever its total.
    out.intent.refunded = __builtin_add_overflow(out.intent.refunded, amount, &sum)
                              ? (amount > 0 ? std::numeric_limits<std::int64_t>::max()
                                            : std::numeric_limits<std::int64_t>::min())
                              : sum;
  }
  return out;
}

bool has_items(const Value& order) {
  const Value* items = order.find("items");
  return items != nullptr && items->is_array() && !items->as_array()->empty();
}

}  // namespace

std::optional<api::OrderFull> order_detail_from_ledger(Value order) {
  json::Object* o = order.as_object();
  if (o == nullptr) return std::nullopt;
  default_key(*o, "delivery_fee", Value(0));
  default_key(*o, "discount_amount", Value(0));
  default_key(*o, "discount_value", Value(0));
  default_key(*o, "order_type", Value("takeaway"));
  default_key(*o, "payment_legs", Value(json::Array()));
  default_key(*o, "items", Value(json::Array()));
  if (absent_or_null(o->find("shift_id"))) {
    if (const Value* till = o->find("till_id")) o->set("shift_id", *till);
  }
  if (json::Array* items = (*o)["items"].as_array()) {
    for (Value& line : *items) {
      // A stored line is an object; an array would otherwise read as a line's positional form.
      if (!line.is_object()) return std::nullopt;
      complete_line(line);
    }
  }
  auto full = api::order_full_from_value(order);
  if (!full) return std::nullopt;
  return std::move(*full);
}

Result<std::optional<LocalOrderDetail>> order_detail_local(store::Store& store, std::string_view order_id) {
  Result<Reads> reads = [&] {
    auto locked = store.store_lock();
    return read_sources(locked.conn(), order_id);
  }();
  if (!reads) return fail(std::move(reads.error()));
  using Found = std::optional<LocalOrderDetail>;

  if (reads->cached) {
    Value copy = ledger::parse_lenient(std::get<0>(*reads->cached));
    bool behind = false;
    if (reads->row && std::get<3>(*reads->row) > std::get<1>(*reads->cached)) {
      lay_row_status(copy, ledger::parse_lenient(std::get<2>(*reads->row)));
      behind = true;
    }
    if (auto full = detail_with_intent(std::move(copy), reads->intent)) {
      return Found(LocalOrderDetail{std::move(*full), behind});
    }
  }
  if (!reads->row || !std::get<1>(*reads->row)) return Found{};
  Value order = ledger::parse_lenient(std::get<2>(*reads->row));
  if (!has_items(order)) return Found{};
  auto full = detail_with_intent(std::move(order), reads->intent);
  if (!full) return Found{};
  return Found(LocalOrderDetail{std::move(*full), false});
}

}  // namespace velto::orders
