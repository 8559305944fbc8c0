#include "core/ledger_ops/order_summaries.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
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

// One read transaction over a list's statement and anything read with it: one snapshot, and the
// database file is locked once. It only reads, so it ends by rolling back when the guard goes.
Result<sqlite::Transaction> read_snapshot(sqlite::Connection& conn) {
  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::deferred);
  if (!tx) return fail(sqlite::to_velto_error(tx.error()));
  return std::move(*tx);
}

// The sync label of a newest open command's status (none without one).
std::optional<std::string_view> label_of(std::optional<std::string_view> open_status) {
  if (!open_status) return std::nullopt;
  return *open_status == "dead" ? "failed" : "queued";
}

// The members of a stored order that its row shows, each as the lenient reads find it (a missing
// key or a value of another type is absent), and the methods of its payment legs above 0.
struct ShownMembers {
  std::optional<std::int64_t> order_number, subtotal, tax_amount, total_amount;
  std::optional<std::string> payment_method, status, created_at, teller_name, order_type, customer_name, order_ref,
      display_number, device_code;
  std::optional<bool> price_flagged;
  std::vector<std::string> legs;
};

enum class ShownKind : std::uint8_t { integer, text, boolean, legs };

// One shown member: its key, how it reads, and where it goes.
struct ShownField {
  std::string_view key;
  ShownKind kind;
  std::optional<std::int64_t> ShownMembers::* integer = nullptr;
  std::optional<std::string> ShownMembers::* text = nullptr;
};

constexpr std::array<ShownField, 15> kShownFields{{
    {"order_number", ShownKind::integer, &ShownMembers::order_number},
    {"subtotal", ShownKind::integer, &ShownMembers::subtotal},
    {"tax_amount", ShownKind::integer, &ShownMembers::tax_amount},
    {"total_amount", ShownKind::integer, &ShownMembers::total_amount},
    {"payment_method", ShownKind::text, nullptr, &ShownMembers::payment_method},
    {"status", ShownKind::text, nullptr, &ShownMembers::status},
    {"created_at", ShownKind::text, nullptr, &ShownMembers::created_at},
    {"teller_name", ShownKind::text, nullptr, &ShownMembers::teller_name},
    {"order_type", ShownKind::text, nullptr, &ShownMembers::order_type},
    {"customer_name", ShownKind::text, nullptr, &ShownMembers::customer_name},
    {"order_ref", ShownKind::text, nullptr, &ShownMembers::order_ref},
    {"display_number", ShownKind::text, nullptr, &ShownMembers::display_number},
    {"device_code", ShownKind::text, nullptr, &ShownMembers::device_code},
    {"price_flagged", ShownKind::boolean},
    {"payment_legs", ShownKind::legs},
}};

// The lengths of the shown keys, one bit each: most other keys are passed over on their length.
constexpr std::uint64_t kShownKeyLengths = [] {
  std::uint64_t bits = 0;
  for (const ShownField& f : kShownFields) bits |= std::uint64_t{1} << f.key.size();
  return bits;
}();

const ShownField* shown_field(std::string_view key) {
  if (key.size() >= 64 || (kShownKeyLengths >> key.size() & 1) == 0) return nullptr;
  for (const ShownField& f : kShownFields) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

// The leg methods of a parsed record's payment_legs, as the text read below finds them.
std::vector<std::string> shown_legs_of(const json::Value& order) {
  std::vector<std::string> legs;
  if (const json::Value* list = order.find("payment_legs"); list != nullptr && list->is_array()) {
    for (const json::Value& leg : *list->as_array()) {
      const std::optional<std::int64_t> amount = ledger::json_int(leg, "amount");
      if (amount && *amount > 0) legs.push_back(text_or(leg, "method"));
    }
  }
  return legs;
}

ShownMembers shown_members(const json::Value& order) {
  ShownMembers m;
  for (const ShownField& f : kShownFields) {
    switch (f.kind) {
      case ShownKind::integer: m.*f.integer = ledger::json_int(order, f.key); break;
      case ShownKind::text:
        if (const json::Value* v = order.find(f.key); v != nullptr && v->as_string() != nullptr)
          m.*f.text = *v->as_string();
        break;
      case ShownKind::boolean: m.price_flagged = ledger::json_bool(order, f.key); break;
      case ShownKind::legs: m.legs = shown_legs_of(order); break;
    }
  }
  return m;
}

// The integer a number reads as where it fits a signed 64-bit number (a real number never does).
std::optional<std::int64_t> shown_integer_of(const json::Number& n) {
  if (n.kind == json::Number::Kind::i64) return n.i;
  if (n.kind == json::Number::Kind::u64 && n.u <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(n.u);
  return std::nullopt;
}

// The next value as an integer (absent when it is another value, which is passed over).
bool read_shown_integer(json::TextReader& r, std::optional<std::int64_t>& out) {
  out.reset();
  if (r.peek() != json::Token::number) return r.check_value();
  json::Number n;
  if (!r.read_number(n)) return false;
  out = shown_integer_of(n);
  return true;
}

bool read_shown_text(json::TextReader& r, std::optional<std::string>& out) {
  out.reset();
  if (r.peek() != json::Token::string) return r.check_value();
  std::string_view t;
  if (!r.read_string(t)) return false;
  out.emplace(t);
  return true;
}

// One payment leg: its method when its amount is above 0 (the last of a key given twice counts).
bool read_shown_leg(json::TextReader& r, std::vector<std::string>& legs) {
  if (r.peek() != json::Token::object) return r.check_value();
  json::TextReader::ObjectState st;
  if (!r.begin_object(st)) return false;
  std::optional<std::int64_t> amount;
  std::optional<std::string> method;
  for (;;) {
    bool more;
    std::string_view key;
    if (!r.next_key(st, more, key)) return false;
    if (!more) break;
    if (key == "amount") {
      if (!read_shown_integer(r, amount)) return false;
    } else if (key == "method") {
      if (!read_shown_text(r, method)) return false;
    } else if (!r.check_value()) {
      return false;
    }
  }
  if (amount && *amount > 0) legs.push_back(method.value_or(std::string()));
  return true;
}

bool read_shown_legs(json::TextReader& r, std::vector<std::string>& legs) {
  legs.clear();
  if (r.peek() != json::Token::array) return r.check_value();
  json::TextReader::ArrayState st;
  if (!r.begin_array(st)) return false;
  for (;;) {
    bool more;
    if (!r.next_element(st, more)) return false;
    if (!more) return true;
    if (!read_shown_leg(r, legs)) return false;
  }
}

// The shown members of a stored order read from its text in place: the rest of the (about 3 KB)
// record is passed over, not built. The ledger's writers are the only ones to write `raw`, and
// each writes a record as json::to_string prints it (or a text shown to be that form), so the
// values passed over are not checked again. Text that does not read, or whose top level is not an
// object, gives no members, as a parse of it gives null everywhere in the ledger; a key given twice
// counts by its last value, as the parse keeps it.
ShownMembers shown_members_of_text(std::string_view raw) {
  json::TextReader r(raw);
  r.trust_as_read();
  ShownMembers m;
  if (r.peek() != json::Token::object) return {};
  json::TextReader::ObjectState st;
  if (!r.begin_object(st)) return {};
  for (;;) {
    bool more;
    std::string_view key;
    if (!r.next_key(st, more, key)) return {};
    if (!more) break;
    const ShownField* f = shown_field(key);
    bool ok = false;
    if (f == nullptr) {
      ok = r.check_value();
    } else {
      switch (f->kind) {
        case ShownKind::integer: ok = read_shown_integer(r, m.*f->integer); break;
        case ShownKind::text: ok = read_shown_text(r, m.*f->text); break;
        case ShownKind::boolean:
          m.price_flagged.reset();
          if (r.peek() == json::Token::boolean) {
            bool b = false;
            ok = r.read_bool(b);
            m.price_flagged = b;
          } else {
            ok = r.check_value();
          }
          break;
        case ShownKind::legs: ok = read_shown_legs(r, m.legs); break;
      }
    }
    if (!ok) return {};
  }
  if (!r.finish()) return {};
  return m;
}

// A text that is there and not empty.
std::optional<std::string> nonempty_text_of(std::optional<std::string>&& text) {
  if (!text || text->empty()) return std::nullopt;
  return std::move(text);
}

OrderSummaryView summary_of(std::string_view okey, std::optional<std::string_view> server_id, ShownMembers&& m,
                            std::optional<std::string_view> label) {
  OrderSummaryView v;
  v.id = server_id ? std::string(*server_id) : std::string(okey);
  if (!label && m.order_number) v.order_number = static_cast<std::int32_t>(*m.order_number);
  v.subtotal = m.subtotal.value_or(0);
  v.tax_amount = m.tax_amount.value_or(0);
  v.total_amount = m.total_amount.value_or(0);
  v.payment_method = std::move(m.payment_method).value_or(std::string());
  std::string raw_status = std::move(m.status).value_or(std::string("completed"));
  if (raw_status == "voided" || !label) {
    v.status = std::move(raw_status);
  } else {
    v.status = std::string(*label);
  }
  v.created_at = std::move(m.created_at).value_or(std::string());
  v.unsynced = label.has_value();
  if (!label) v.teller_name = nonempty_text_of(std::move(m.teller_name));
  v.order_type = std::move(m.order_type).value_or(std::string("takeaway"));
  v.customer_name = nonempty_text_of(std::move(m.customer_name));
  v.price_flagged = m.price_flagged.value_or(false);
  v.order_ref = nonempty_text_of(std::move(m.order_ref));
  const auto display = nonempty_text_of(std::move(m.display_number));
  const auto device_code = nonempty_text_of(std::move(m.device_code));
  v.display_number = orders::sale_display_number(rules::view_of(display), rules::view_of(v.order_ref),
                                                 rules::view_of(device_code), m.order_number.value_or(0));
  if (m.legs.size() >= 2) v.payment_legs = std::move(m.legs);
  return v;
}

// A TEXT column of the current row read where it lies, not copied: valid until the statement steps
// again. Another storage class fails as the statement's copying read fails.
Result<std::string_view> text_in_place(const sqlite::Statement& st, int i) {
  if (st.column_type(i) != sqlite::ColumnType::text) {
    // Refused by the statement's copying read, with its own message.
    auto refused = st.column_text(i);
    return fail(refused ? VeltoError::internal("db: not text") : sqlite::to_velto_error(refused.error()));
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.raw(), i));
  if (p == nullptr) {
    if (sqlite3_errcode(sqlite3_db_handle(st.raw())) == SQLITE_NOMEM) return fail(VeltoError::internal("db: out of memory"));
    return std::string_view();
  }
  return std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st.raw(), i)));
}

// The same, none for NULL.
Result<std::optional<std::string_view>> text_or_null_in_place(const sqlite::Statement& st, int i) {
  if (st.column_type(i) == sqlite::ColumnType::null) return std::optional<std::string_view>();
  auto t = text_in_place(st, i);
  if (!t) return fail(std::move(t.error()));
  return std::optional<std::string_view>(*t);
}

// The rows of a list statement (okey, server_id, raw, newest open command), each read from the
// statement's columns in place, built and sorted.
Result<std::vector<OrderSummaryView>> read_list(sqlite::Connection& conn, const std::string& sql,
                                                std::optional<std::string_view> param) {
  auto snapshot = read_snapshot(conn);
  if (!snapshot) return fail(std::move(snapshot.error()));
  auto st = conn.prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (param) {
    if (auto b = st->bind(1, *param); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  std::vector<OrderSummaryView> out;
  for (;;) {
    auto step = st->step();
    if (!step) return fail(sqlite::to_velto_error(step.error()));
    if (*step == sqlite::Step::done) break;
    auto okey = text_in_place(*st, 0);
    if (!okey) return fail(std::move(okey.error()));
    auto server_id = text_or_null_in_place(*st, 1);
    if (!server_id) return fail(std::move(server_id.error()));
    auto raw = text_in_place(*st, 2);
    if (!raw) return fail(std::move(raw.error()));
    auto open_status = text_or_null_in_place(*st, 3);
    if (!open_status) return fail(std::move(open_status.error()));
    out.push_back(summary_of(*okey, *server_id, shown_members_of_text(*raw), label_of(*open_status)));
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
  const std::optional<std::string> open_status = open->value_or(std::nullopt);
  return summary_of(okey, server_id, shown_members(order), label_of(rules::view_of(open_status)));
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
  // The ids are read where they lie: the rows move only once the order is found.
  std::vector<std::pair<StampKey, std::string_view>> keys;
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
