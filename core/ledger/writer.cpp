#include "core/ledger/writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/record.h"
#include "base/json/writer.h"
#include "core/ledger/held_statements.h"
#include "core/ledger/resolve.h"
#include "core/ledger/spot_view_rows.h"
#include "core/store/names.h"

namespace velto::ledger {

namespace {

using Kind = LedgerWriteOrigin::Kind;
constexpr std::size_t kOriginKinds = 5;

// The derived columns of each table after its key, in binding order.
std::vector<std::string_view> data_columns(LedgerKind kind) {
  switch (kind) {
    case LedgerKind::till:
      return {"branch_id", "teller_id", "status", "opening_cash", "closing_cash_system", "opened_at", "closed_at"};
    case LedgerKind::order:
      return {"server_id", "order_ref", "branch_id", "till_id", "status", "payment_method", "total_amount",
              "tip_amount", "tip_is_cash", "tip_payment_method", "created_at", "order_number", "device_code"};
    case LedgerKind::refund:
      return {"server_id", "order_id", "till_id", "amount", "method", "is_cash", "issued_at"};
    case LedgerKind::cash_movement:
      return {"server_id", "till_id", "amount", "kind", "corrects_id", "created_at"};
  }
  return {};
}

// The data columns an index of the table holds. An UPDATE that sets one of them rewrites that
// index's entry (and writes its page) even when the value stays the same, so a row that stands is
// written without them while none of them changes (a sale's acknowledgement, a feed page that
// repeats a row): upsert_sql's `keep_indexed` form.
std::vector<std::string_view> indexed_columns(LedgerKind kind) {
  switch (kind) {
    case LedgerKind::till: return {"branch_id", "opened_at"};
    case LedgerKind::order: return {"server_id", "order_ref", "branch_id", "till_id", "created_at"};
    case LedgerKind::refund: return {"server_id", "order_id", "till_id"};
    case LedgerKind::cash_movement: return {"server_id", "till_id", "created_at"};
  }
  return {};
}

bool is_indexed(LedgerKind kind, std::string_view column) {
  const auto cols = indexed_columns(kind);
  return std::find(cols.begin(), cols.end(), column) != cols.end();
}

// One insert-or-update per table and origin. The origin's bookkeeping is part of the statement:
// a row that stands keeps srv_seq and acked where the origin keeps them, and a feed write clears
// ack_seq and peer_seq in the same statement, and an acknowledgement records its answer's sync
// sequence as ledger_set_ack_seq would right after it (a row not yet seen in the feed, never
// lowered; 0 for none). Bound: key, data columns, raw, srv_raw, origin, local_updated_at, srv_seq,
// acked [, peer_seq | ack_seq].
std::string make_upsert(LedgerKind kind, Kind origin, bool keep_indexed) {
  const LedgerTableName n = ledger_table_of(kind);
  const auto cols = data_columns(kind);
  std::string sql = "INSERT INTO ";
  sql.append(n.table).append("(").append(n.key_column);
  for (auto c : cols) sql.append(", ").append(c);
  sql.append(", raw, srv_raw, origin, local_updated_at, srv_seq, acked");
  const bool extra = origin == Kind::peer || origin == Kind::server_acked;
  if (origin == Kind::peer) sql.append(", peer_seq");
  if (origin == Kind::server_acked) sql.append(", ack_seq");
  sql.append(") VALUES(");
  const std::size_t params = 1 + cols.size() + 6 + (extra ? 1 : 0);
  for (std::size_t i = 1; i <= params; ++i) {
    if (i > 1) sql.append(",");
    if (origin == Kind::server_acked && i == params) sql.append("NULLIF(?").append(std::to_string(i)).append(", 0)");
    else sql.append("?").append(std::to_string(i));
  }
  sql.append(")\n  ON CONFLICT(").append(n.key_column).append(") DO UPDATE SET ");
  for (auto c : cols) {
    if (keep_indexed && is_indexed(kind, c)) continue;
    if (c == "server_id") {
      sql.append("server_id=COALESCE(excluded.server_id, ").append(n.table).append(".server_id), ");
    } else {
      sql.append(c).append("=excluded.").append(c).append(", ");
    }
  }
  sql.append("raw=excluded.raw, srv_raw=excluded.srv_raw, origin=excluded.origin, local_updated_at=excluded.local_updated_at");
  switch (origin) {
    case Kind::server_feed: sql.append(", srv_seq=excluded.srv_seq, acked=0, ack_seq=NULL, peer_seq=NULL"); break;
    case Kind::server_acked:
      sql.append(", acked=1, ack_seq=CASE WHEN excluded.ack_seq IS NOT NULL AND ").append(n.table);
      sql.append(".srv_seq=0 THEN MAX(COALESCE(").append(n.table).append(".ack_seq, 0), excluded.ack_seq) ELSE ");
      sql.append(n.table).append(".ack_seq END");
      break;
    case Kind::peer: sql.append(", srv_seq=0, acked=0, peer_seq=excluded.peer_seq"); break;
    case Kind::server:
    case Kind::local: break;
  }
  return sql;
}

const std::string& upsert_sql(LedgerKind kind, Kind origin, bool keep_indexed) {
  static const auto all = [] {
    std::array<std::array<std::array<std::string, 2>, kOriginKinds>, 4> t;
    for (std::size_t k = 0; k < 4; ++k) {
      for (std::size_t o = 0; o < kOriginKinds; ++o) {
        for (std::size_t keep = 0; keep < 2; ++keep) {
          t[k][o][keep] = make_upsert(static_cast<LedgerKind>(k), static_cast<Kind>(o), keep == 1);
        }
      }
    }
    return t;
  }();
  return all[static_cast<std::size_t>(kind)][static_cast<std::size_t>(origin)][keep_indexed ? 1 : 0];
}

// An acknowledgement of a row that stands under the key, as an UPDATE: the same columns set as the
// upsert's own update sets them, without the insert an upsert tries first (the new row's key and
// unique columns looked up in their indexes, the conflict found). Bound exactly as the upsert is:
// the slots it does not read (srv_seq, acked) are left unread.
std::string make_acked_update(LedgerKind kind, bool keep_indexed) {
  const LedgerTableName n = ledger_table_of(kind);
  const auto cols = data_columns(kind);
  const auto slot = [](std::size_t i) { return "?" + std::to_string(i); };
  std::string sql = "UPDATE ";
  sql.append(n.table).append(" SET ");
  std::size_t at = 2;
  for (auto c : cols) {
    const std::string p = slot(at++);
    if (keep_indexed && is_indexed(kind, c)) continue;
    if (c == "server_id") sql.append("server_id=COALESCE(").append(p).append(", server_id), ");
    else sql.append(c).append("=").append(p).append(", ");
  }
  const std::string ack = "NULLIF(" + slot(at + 6) + ", 0)";
  sql.append("raw=").append(slot(at)).append(", srv_raw=").append(slot(at + 1));
  sql.append(", origin=").append(slot(at + 2)).append(", local_updated_at=").append(slot(at + 3));
  sql.append(", acked=1, ack_seq=CASE WHEN ").append(ack).append(" IS NOT NULL AND srv_seq=0 THEN MAX(COALESCE(ack_seq, 0), ");
  sql.append(ack).append(") ELSE ack_seq END WHERE ").append(n.key_column).append("=?1");
  return sql;
}

const std::string& acked_update_sql(LedgerKind kind, bool keep_indexed) {
  static const auto all = [] {
    std::array<std::array<std::string, 2>, 4> t;
    for (std::size_t k = 0; k < 4; ++k) {
      for (std::size_t keep = 0; keep < 2; ++keep) t[k][keep] = make_acked_update(static_cast<LedgerKind>(k), keep == 1);
    }
    return t;
  }();
  return all[static_cast<std::size_t>(kind)][keep_indexed ? 1 : 0];
}

// The SELECT of a row's indexed data columns, in the order of indexed_columns.
const std::string& indexed_select_sql(LedgerKind kind) {
  static const auto all = [] {
    std::array<std::string, 4> t;
    for (std::size_t k = 0; k < 4; ++k) {
      const auto kind = static_cast<LedgerKind>(k);
      const LedgerTableName n = ledger_table_of(kind);
      std::string sql = "SELECT ";
      bool first = true;
      for (auto c : indexed_columns(kind)) {
        if (!first) sql.append(", ");
        sql.append(c);
        first = false;
      }
      sql.append(" FROM ").append(n.table).append(" WHERE ").append(n.key_column).append("=?1");
      t[k] = std::move(sql);
    }
    return t;
  }();
  return all[static_cast<std::size_t>(kind)];
}

std::string_view origin_word(Kind origin) {
  switch (origin) {
    case Kind::server_feed:
    case Kind::server:
    case Kind::server_acked: return "server";
    case Kind::local: return "local";
    case Kind::peer: return "peer";
  }
  return "server";
}

// Binds in order, stopping at the first failure.
class Binder {
 public:
  explicit Binder(sqlite::Statement& st) : st_(st) {}
  template <class T>
  void operator()(const T& v) {
    if (!ok_) return;
    auto r = st_.bind(++idx_, v);
    if (!r) {
      ok_ = false;
      error_ = std::move(r.error());
    }
  }
  // Text the caller keeps alive and unchanged until the statement is released: read in place.
  void in_place(std::string_view v) {
    if (!ok_) return;
    auto r = st_.bind_in_place(++idx_, v);
    if (!r) {
      ok_ = false;
      error_ = std::move(r.error());
    }
  }
  void in_place(const std::string& v) { in_place(std::string_view(v)); }
  void in_place(std::optional<std::string_view> v) {
    if (v) in_place(*v);
    else (*this)(std::nullopt);
  }
  bool ok() const { return ok_; }
  const sqlite::DbError& error() const { return error_; }

 private:
  sqlite::Statement& st_;
  int idx_ = 0;
  bool ok_ = true;
  sqlite::DbError error_;
};

// When the till was closed: its close time, else, for a till the service closed for its teller,
// the time of that forced close (the service's record has no close time then), so that a till
// force-closed today is dated today wherever the ledger dates closed tills.
std::optional<std::string_view> till_closed_at(const json::Value& r) {
  if (auto closed = json_text(r, "closed_at")) return closed;
  if (json_text(r, "status") == std::optional<std::string_view>("force_closed")) return json_text(r, "force_closed_at");
  return std::nullopt;
}

// The record outlives the statement: its texts are read in place.
void bind_data_columns(Binder& b, LedgerKind kind, const json::Value& r, LedgerWriteOrigin origin) {
  switch (kind) {
    case LedgerKind::till:
      b.in_place(json_text(r, "branch_id").value_or(""));
      b.in_place(json_text(r, "teller_id").value_or(""));
      b.in_place(json_text(r, "status").value_or("open"));
      b(json_int(r, "opening_cash").value_or(0));
      b(json_int(r, "closing_cash_system"));
      b.in_place(json_text(r, "opened_at").value_or(""));
      b.in_place(till_closed_at(r));
      return;
    case LedgerKind::order:
      b.in_place(ledger_server_id_of(r, origin));
      b.in_place(json_text(r, "order_ref"));
      b.in_place(json_text(r, "branch_id").value_or(""));
      b.in_place(json_text(r, "till_id").value_or(""));
      b.in_place(json_text(r, "status").value_or("completed"));
      b.in_place(json_text(r, "payment_method").value_or(""));
      b(json_int(r, "total_amount").value_or(0));
      b(json_int(r, "tip_amount").value_or(0));
      b(json_bool(r, "tip_is_cash"));
      b.in_place(json_text(r, "tip_payment_method"));
      b.in_place(json_text(r, "created_at").value_or(""));
      b(json_int(r, "order_number"));
      b.in_place(json_text(r, "device_code"));
      return;
    case LedgerKind::refund:
      b.in_place(ledger_server_id_of(r, origin));
      b.in_place(json_text(r, "order_id").value_or(""));
      b.in_place(json_text(r, "till_id").value_or(""));
      b(json_int(r, "amount").value_or(0));
      b.in_place(json_text(r, "method").value_or(""));
      b(json_bool(r, "is_cash").value_or(false));
      b.in_place(json_text(r, "issued_at").value_or(""));
      return;
    case LedgerKind::cash_movement:
      b.in_place(ledger_server_id_of(r, origin));
      b.in_place(json_text(r, "till_id").value_or(""));
      b(json_int(r, "amount").value_or(0));
      b.in_place(json_text(r, "kind").value_or(""));
      b.in_place(json_text(r, "corrects_id"));
      b.in_place(json_text(r, "created_at").value_or(""));
      return;
  }
}

// The order columns of a server order read whole, in the order of data_columns.
void bind_server_order_columns(Binder& b, const ServerOrderRow& o) {
  auto text = [](const std::optional<std::string>& v) -> std::optional<std::string_view> {
    if (!v) return std::nullopt;
    return std::string_view(*v);
  };
  // The order outlives the statement: its texts are read in place.
  b.in_place(text(o.id));
  b.in_place(text(o.order_ref));
  b.in_place(o.branch_id ? std::string_view(*o.branch_id) : std::string_view());
  b.in_place(std::string_view(o.till_id));
  b.in_place(std::string_view(o.status));
  b.in_place(o.payment_method ? std::string_view(*o.payment_method) : std::string_view());
  b(o.total_amount);
  b(o.tip_amount.value_or(0));
  b(o.tip_is_cash);
  b.in_place(text(o.tip_payment_method));
  b.in_place(std::string_view(o.created_at));
  b(o.order_number);
  b.in_place(text(o.device_code));
}

// A payment leg as stored: method, amount, cash flag.
struct StoredLeg {
  std::string_view method;
  std::int64_t amount = 0;
  std::optional<bool> is_cash;
};

// True when the order's stored legs are `legs`, in order: rewriting them would write the legs'
// table and its key index for nothing.
Result<bool> legs_unchanged(LedgerConn db, const std::string& okey, const std::vector<StoredLeg>& legs) {
  auto st = db.conn.prepare_cached("SELECT method, amount, is_cash FROM ledger_payments WHERE okey=?1 ORDER BY idx");
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind(1, okey); !b) return fail(sqlite::to_velto_error(b.error()));
  std::size_t i = 0;
  for (;; ++i) {
    auto step = st->step();
    if (!step) return fail(sqlite::to_velto_error(step.error()));
    if (*step == sqlite::Step::done) break;
    if (i >= legs.size()) return false;
    auto row = st->row<std::string, std::int64_t, std::optional<std::int64_t>>();
    if (!row) return false;  // a stored leg of another shape is written again
    const auto& [method, amount, is_cash] = *row;
    const std::optional<bool> flag = is_cash ? std::optional<bool>(*is_cash != 0) : std::nullopt;
    if (method != legs[i].method || amount != legs[i].amount || flag != legs[i].is_cash) return false;
  }
  return i == legs.size();
}

// The insert of one payment leg, bound as okey, idx, method, amount, is_cash.
const std::string& insert_leg_sql() {
  static const std::string sql =
      "INSERT INTO ledger_payments(okey, idx, method, amount, is_cash) VALUES(?1,?2,?3,?4,?5)";
  return sql;
}

// `absent`: the order row did not stand before this write, so it has no legs to compare or delete
// (they are its foreign key's children).
Result<void> write_server_payment_legs(LedgerConn db, const std::string& okey, const ServerOrderRow& order,
                                       bool absent, HeldStatements* statements) {
  if (!absent) {
    std::vector<StoredLeg> wanted;
    if (order.payment_legs) {
      for (const api::PaymentLeg& leg : *order.payment_legs) {
        wanted.push_back({leg.method, std::int64_t{leg.amount},
                          leg.is_cash.has_value() ? std::optional(leg.is_cash.value()) : std::nullopt});
      }
    }
    auto same = legs_unchanged(db, okey, wanted);
    if (!same) return fail(std::move(same.error()));
    if (*same) return {};
    if (auto r = db.conn.execute("DELETE FROM ledger_payments WHERE okey=?1", okey); !r)
      return fail(sqlite::to_velto_error(r.error()));
  }
  if (!order.payment_legs) return {};
  // One leg a statement, the one statement stepped again for each: a statement that inserts more
  // than one row opens a statement journal (every page it changes copied aside first, so that a
  // failing row can undo the rows before it), which costs more than a second step. The key and
  // the order outlive the statement: their texts are read in place.
  const std::vector<api::PaymentLeg>& legs = *order.payment_legs;
  if (legs.empty()) return {};
  std::optional<sqlite::Statement> lent;
  auto taken = take_statement(db.conn, statements, insert_leg_sql(), lent);
  if (!taken) return fail(sqlite::to_velto_error(taken.error()));
  sqlite::Statement* st = *taken;
  for (std::size_t i = 0; i < legs.size(); ++i) {
    if (i > 0) st->reset();
    const api::PaymentLeg& leg = legs[i];
    Binder b(*st);
    b.in_place(okey);
    b(static_cast<std::int64_t>(i));
    b.in_place(leg.method);
    b(std::int64_t{leg.amount});
    b(leg.is_cash.has_value() ? std::optional(leg.is_cash.value()) : std::nullopt);
    if (!b.ok()) return fail(sqlite::to_velto_error(b.error()));
    for (;;) {
      auto step = st->step();
      if (!step) return fail(sqlite::to_velto_error(step.error()));
      if (*step == sqlite::Step::done) break;
    }
  }
  return {};
}

Result<void> write_payment_legs(LedgerConn db, const std::string& okey, const json::Value& order, bool absent) {
  const json::Value* legs = order.find("payment_legs");
  const json::Array* arr = legs != nullptr ? legs->as_array() : nullptr;
  if (!absent) {
    std::vector<StoredLeg> wanted;
    if (arr != nullptr) {
      for (const json::Value& leg : *arr) {
        wanted.push_back(
            {json_text(leg, "method").value_or(""), json_int(leg, "amount").value_or(0), json_bool(leg, "is_cash")});
      }
    }
    auto same = legs_unchanged(db, okey, wanted);
    if (!same) return fail(std::move(same.error()));
    if (*same) return {};
    if (auto r = db.conn.execute("DELETE FROM ledger_payments WHERE okey=?1", okey); !r)
      return fail(sqlite::to_velto_error(r.error()));
  }
  if (arr == nullptr) return {};
  std::int64_t idx = 0;
  for (const json::Value& leg : *arr) {
    auto r = db.conn.execute("INSERT INTO ledger_payments(okey, idx, method, amount, is_cash) VALUES(?1,?2,?3,?4,?5)",
                             okey, idx, json_text(leg, "method").value_or(""), json_int(leg, "amount").value_or(0),
                             json_bool(leg, "is_cash"));
    if (!r) return fail(sqlite::to_velto_error(r.error()));
    ++idx;
  }
  return {};
}

}  // namespace

std::optional<std::string_view> ledger_server_id_of(const json::Value& record, LedgerWriteOrigin origin) {
  if (origin.kind == Kind::local) return std::nullopt;
  return json_text(record, "id");
}

Result<void> ledger_store_till_spot_views(LedgerConn db, const json::Value& till) {
  const json::Value* views = till.find("spot_views");
  const json::Array* arr = views != nullptr ? views->as_array() : nullptr;
  if (arr == nullptr) return {};
  const std::string till_id(json_text(till, "id").value_or(""));
  for (const json::Value& view : *arr) {
    json::Value copy = view;
    if (copy.is_object() && !json_text(copy, "till_id")) copy.set("till_id", json::Value(till_id));
    if (auto id = json_text(copy, "id")) {
      // A failing check counts as "not held": the server's view is written.
      auto held = outbox_holds_entity(db, store::op::spot_report_view, *id);
      if (held && *held) continue;
    }
    if (auto r = insert_spot_view_row(db, copy, "server"); !r) return r;
  }
  return {};
}

Result<ServerOrderRow> read_server_order_row(const json::Value& record) {
  auto read = json::from_value<ServerOrderRow>(record);
  if (!read) return fail(VeltoError::validation("order", "server order does not read: " + read.error().display()));
  return std::move(*read);
}

std::optional<ServerOrderRow> read_server_order_row_text(std::string_view text) {
  auto read = json::from_json<ServerOrderRow>(text);
  if (!read) return std::nullopt;
  return std::move(*read);
}

std::optional<ServerOrderRow> read_server_order_row_read_text(std::string_view text) {
  auto read = json::from_read_json<ServerOrderRow>(text);
  if (!read) return std::nullopt;
  return std::move(*read);
}

namespace {

// The order's fields and the naming members it does not hold itself, in one table whose keys run
// in byte order, as a canonical text gives them.
struct OrderWithNames : ServerOrderRow {
  std::optional<json::Value> idempotency_key;
  std::optional<json::Value> open_ticket_id;
  std::optional<json::Value> seq;

  static constexpr std::string_view json_name = "ServerOrderRow";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderWithNames;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(created_at), VELTO_FIELD(device_code), VELTO_FIELD(id),
                           VELTO_FIELD(idempotency_key), VELTO_FIELD(open_ticket_id), VELTO_FIELD(order_number),
                           VELTO_FIELD(order_ref), VELTO_FIELD(payment_legs), VELTO_FIELD(payment_method),
                           VELTO_FIELD(seq), VELTO_FIELD(status), VELTO_FIELD(till_id), VELTO_FIELD(tip_amount),
                           VELTO_FIELD(tip_is_cash), VELTO_FIELD(tip_payment_method), VELTO_FIELD(total_amount));
  }
};

}  // namespace

std::optional<NamedServerOrder> read_named_server_order_canonical(std::string_view text,
                                                                  const json::TopMembers* members) {
  auto read = members != nullptr && !members->empty() ? json::from_read_json<OrderWithNames>(text, *members)
                                                      : json::from_read_json<OrderWithNames>(text);
  if (!read) return std::nullopt;
  // Keys of a canonical text are given once each, so every naming member is the one value the
  // text holds under its key; a string read into the order is the same string as a value.
  std::optional<NamedServerOrder> out(std::in_place);  // made where it is returned: the order moved once
  out->order = std::move(static_cast<ServerOrderRow&>(*read));
  out->idempotency_key = std::move(read->idempotency_key);
  out->open_ticket_id = std::move(read->open_ticket_id);
  out->seq = std::move(read->seq);
  return out;
}

namespace {

// json_text of a member held apart: a non-empty string, else none.
std::optional<std::string_view> member_text(const std::optional<json::Value>& v) {
  const std::string* s = v ? v->as_string() : nullptr;
  if (s == nullptr || s->empty()) return std::nullopt;
  return std::string_view(*s);
}
std::optional<std::string_view> member_text(const std::optional<std::string>& v) {
  if (!v || v->empty()) return std::nullopt;
  return std::string_view(*v);
}

}  // namespace

RecordNames NamedServerOrder::names() const {
  return RecordNames{member_text(idempotency_key), member_text(order.id), member_text(open_ticket_id),
                     member_text(order.order_ref)};
}

std::optional<std::string> NamedServerOrder::client_key() const {
  if (auto k = member_text(idempotency_key)) return std::string(*k);
  if (auto id = member_text(order.id)) return std::string(*id);
  return std::nullopt;
}

std::int64_t NamedServerOrder::feed_seq() const {
  if (!seq || !seq->is_i64()) return 0;
  return seq->as_i64().value_or(0);
}

namespace {

using ColumnText = std::optional<std::string_view>;

// What a write binds to the indexed data columns, in the order of indexed_columns.
std::vector<ColumnText> indexed_values(LedgerKind kind, const json::Value& r, LedgerWriteOrigin origin,
                                 const ServerOrderRow* order) {
  const auto text_or_empty = [&](std::string_view key) -> ColumnText { return json_text(r, key).value_or(""); };
  const auto opt = [](const std::optional<std::string>& v) -> ColumnText {
    return v ? ColumnText(std::string_view(*v)) : std::nullopt;
  };
  switch (kind) {
    case LedgerKind::till: return {text_or_empty("branch_id"), text_or_empty("opened_at")};
    case LedgerKind::order:
      if (order != nullptr) {
        return {opt(order->id), opt(order->order_ref),
                ColumnText(order->branch_id ? std::string_view(*order->branch_id) : std::string_view()),
                ColumnText(std::string_view(order->till_id)), ColumnText(std::string_view(order->created_at))};
      }
      return {ledger_server_id_of(r, origin), json_text(r, "order_ref"), text_or_empty("branch_id"),
              text_or_empty("till_id"), text_or_empty("created_at")};
    case LedgerKind::refund:
      return {ledger_server_id_of(r, origin), text_or_empty("order_id"), text_or_empty("till_id")};
    case LedgerKind::cash_movement:
      return {ledger_server_id_of(r, origin), text_or_empty("till_id"), text_or_empty("created_at")};
  }
  return {};
}

// True when the row `key` stands and the write leaves every indexed data column as it is (a
// server id the write does not carry keeps the stored one).
Result<bool> indexed_columns_unchanged(LedgerConn db, LedgerKind kind, const std::string& key,
                                       const std::vector<ColumnText>& values) {
  auto st = db.conn.prepare_cached(indexed_select_sql(kind));
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind(1, key); !b) return fail(sqlite::to_velto_error(b.error()));
  auto step = st->step();
  if (!step) return fail(sqlite::to_velto_error(step.error()));
  if (*step == sqlite::Step::done) return false;
  const auto cols = indexed_columns(kind);
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (st->column_type(static_cast<int>(i)) != sqlite::ColumnType::null &&
        st->column_type(static_cast<int>(i)) != sqlite::ColumnType::text) {
      return false;
    }
    auto stored = st->column_optional_text(static_cast<int>(i));
    if (!stored) return fail(sqlite::to_velto_error(stored.error()));
    const ColumnText& next = values[i];
    if (cols[i] == "server_id" && !next) continue;  // COALESCE keeps the stored one
    const bool same = stored->has_value() == next.has_value() && (!next || **stored == *next);
    if (!same) return false;
  }
  return true;
}

// Whether `text` (a compact record) gives `key` a value other than null.
bool names_member(std::string_view text, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\":";
  const std::size_t at = text.find(quoted);
  return at != std::string_view::npos && text.substr(at + quoted.size(), 4) != "null";
}

// What a sale's first paper printed that a server version of it may not say: the receipt this
// terminal kept ("local_receipt") and the tax rate it was charged at ("tax_rate_applied"). A
// server version replacing the row of `key` keeps those the stored row holds and it does not, so a
// reprint prints the rate and rows the sale was charged with whatever the branch's rate is later.
// The new text (keys in byte order), or none when nothing is kept (the common case: one look at
// the stored row, no JSON read).
Result<std::optional<std::string>> keep_first_paper(LedgerConn db, const std::string& key, std::string_view incoming) {
  constexpr std::string_view kReceipt = "local_receipt";
  constexpr std::string_view kRate = "tax_rate_applied";
  const bool has_receipt = names_member(incoming, kReceipt);
  const bool has_rate = names_member(incoming, kRate);
  if (has_receipt && has_rate) return std::optional<std::string>();
  auto st = db.conn.prepare_cached(
      "SELECT raw FROM ledger_orders WHERE okey=?1 AND (instr(raw, '\"local_receipt\":{') > 0 OR "
      "instr(raw, '\"tax_rate_applied\":') > 0)");
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind(1, key); !b) return fail(sqlite::to_velto_error(b.error()));
  auto step = st->step();
  if (!step) return fail(sqlite::to_velto_error(step.error()));
  if (*step == sqlite::Step::done) return std::optional<std::string>();
  auto stored_text = st->column_text(0);
  if (!stored_text) return fail(sqlite::to_velto_error(stored_text.error()));
  auto stored = json::parse(*stored_text);
  auto next = json::parse(incoming);
  (void)st->reset();
  if (!stored || !next || !next->is_object()) return std::optional<std::string>();
  bool kept = false;
  if (const json::Value* receipt = stored->find(kReceipt); !has_receipt && receipt != nullptr && receipt->is_object()) {
    next->set(std::string(kReceipt), *receipt);
    kept = true;
  }
  if (const json::Value* rate = stored->find(kRate); !has_rate && rate != nullptr && rate->is_number()) {
    next->set(std::string(kRate), *rate);
    kept = true;
  }
  if (!kept) return std::optional<std::string>();
  return std::optional<std::string>(json::to_string(*next));
}

// The one writer behind ledger_upsert and ledger_upsert_server_order; `order` is set only for a
// server order read whole. `absent` (only with `resolved`): the resolution found no row.
Result<std::string> upsert_row(LedgerConn db, std::string_view type_word, std::string_view given_key,
                               const json::Value& record, LedgerWriteOrigin origin,
                               const std::optional<json::Value>& server_version, const ServerOrderRow* order,
                               bool resolved = false, std::optional<std::string_view> raw_text = std::nullopt,
                               bool absent = false, std::string* owned_key = nullptr,
                               HeldStatements* statements = nullptr) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return fail(VeltoError::internal("ledger: no table for type " + std::string(type_word)));

  bool none_found = false;
  // A resolved key the caller hands over (`owned_key`, holding `given_key`) is taken, not copied.
  auto key = resolved ? Result<std::string>(owned_key != nullptr ? std::move(*owned_key) : std::string(given_key))
                      : ledger_resolve_key(db, type_word, record, given_key, &none_found);
  if (!key) return key;
  if (!resolved) absent = none_found;

  bool keep_indexed = false;
  if (!absent) {
    auto unchanged = indexed_columns_unchanged(db, *kind, *key, indexed_values(*kind, record, origin, order));
    if (!unchanged) return fail(std::move(unchanged.error()));
    keep_indexed = *unchanged;
  }
  {
    // The texts written here outlive the statement, as do the key, the record, the order and the
    // given text: all are read in place.
    std::string raw_written = raw_text ? std::string() : json::to_string(record);
    const bool from_server = origin.kind == Kind::server_feed || origin.kind == Kind::server ||
                             origin.kind == Kind::server_acked;
    std::optional<std::string> first_paper;
    if (*kind == LedgerKind::order && from_server && !absent) {
      auto kept = keep_first_paper(db, *key, raw_text ? *raw_text : std::string_view(raw_written));
      if (!kept) return fail(std::move(kept.error()));
      first_paper = std::move(*kept);
      if (first_paper) raw_text = std::string_view(*first_paper);
    }
    const std::optional<std::string> server_written =
        server_version ? std::optional<std::string>(json::to_string(*server_version)) : std::nullopt;
    // One write of the row by `sql` (the upsert, or the acknowledgement's update): the rows changed.
    const auto write_with = [&](const std::string& sql) -> Result<std::int64_t> {
      std::optional<sqlite::Statement> lent;
      auto taken = take_statement(db.conn, statements, sql, lent);
      if (!taken) return fail(sqlite::to_velto_error(taken.error()));
      sqlite::Statement* st = *taken;
      Binder b(*st);
      b.in_place(*key);
      if (order != nullptr) bind_server_order_columns(b, *order);
      else bind_data_columns(b, *kind, record, origin);
      b.in_place(raw_text ? *raw_text : std::string_view(raw_written));
      if (server_written) b.in_place(std::string_view(*server_written));
      else b(std::nullopt);
      b.in_place(origin_word(origin.kind));
      b(db.now_ms());
      b(origin.kind == Kind::server_feed ? origin.seq : std::int64_t{0});
      b(origin.kind == Kind::server_acked ? std::int64_t{1} : std::int64_t{0});
      if (origin.kind == Kind::peer || origin.kind == Kind::server_acked) b(origin.seq);
      if (!b.ok()) return fail(sqlite::to_velto_error(b.error()));
      for (;;) {
        auto s = st->step();
        if (!s) return fail(sqlite::to_velto_error(s.error()));
        if (*s == sqlite::Step::done) break;
      }
      return db.conn.changes();
    };
    // An acknowledgement of a row that stands (the resolution found the record, so a row has the
    // key now) updates it; should the update find no row after all, the upsert writes it.
    const bool stands = !absent && origin.kind == Kind::server_acked;
    auto written = write_with(stands ? acked_update_sql(*kind, keep_indexed) : upsert_sql(*kind, origin.kind, keep_indexed));
    if (!written) return fail(std::move(written.error()));
    if (stands && *written == 0) {
      if (auto again = write_with(upsert_sql(*kind, origin.kind, keep_indexed)); !again) return fail(std::move(again.error()));
    }
  }

  if (*kind == LedgerKind::order) {
    auto r = order != nullptr ? write_server_payment_legs(db, *key, *order, absent, statements)
                              : write_payment_legs(db, *key, record, absent);
    if (!r) return fail(std::move(r.error()));
  } else if (*kind == LedgerKind::till && origin.kind != Kind::local) {
    if (auto r = ledger_store_till_spot_views(db, record); !r) return fail(std::move(r.error()));
  }
  return key;
}

}  // namespace

Result<std::string> ledger_upsert(LedgerConn db, std::string_view type_word, std::string_view given_key,
                                  const json::Value& record, LedgerWriteOrigin origin,
                                  const std::optional<json::Value>& server_version) {
  return upsert_row(db, type_word, given_key, record, origin, server_version, nullptr);
}

Result<std::string> ledger_upsert_resolved(LedgerConn db, std::string_view type_word, std::string_view resolved_key,
                                           bool absent, const json::Value& record, LedgerWriteOrigin origin,
                                           const std::optional<json::Value>& server_version) {
  return upsert_row(db, type_word, resolved_key, record, origin, server_version, nullptr, true, std::nullopt, absent);
}

Result<std::string> ledger_upsert_text(LedgerConn db, std::string_view type_word, std::string_view given_key,
                                       const json::Value& record, std::string_view canonical_text,
                                       LedgerWriteOrigin origin) {
  return upsert_row(db, type_word, given_key, record, origin, std::nullopt, nullptr, false, canonical_text);
}

Result<std::string> ledger_upsert_server_order(LedgerConn db, std::string_view resolved_key, const ServerOrderRow& order,
                                               const json::Value& record, LedgerWriteOrigin origin, bool absent) {
  if (origin.kind == Kind::local) return fail(VeltoError::internal("ledger: a server order written as local"));
  return upsert_row(db, kOrder, resolved_key, record, origin, std::nullopt, &order, true, std::nullopt, absent);
}

Result<std::string> ledger_upsert_server_order_text(LedgerConn db, std::string resolved_key,
                                                    const ServerOrderRow& order, std::string_view canonical_text,
                                                    LedgerWriteOrigin origin, bool absent,
                                                    HeldStatements* statements) {
  if (origin.kind == Kind::local) return fail(VeltoError::internal("ledger: a server order written as local"));
  // The record is not read past `order` for a server order: its text goes in as given.
  static const json::Value kUnread;
  return upsert_row(db, kOrder, resolved_key, kUnread, origin, std::nullopt, &order, true, canonical_text, absent,
                    &resolved_key, statements);
}

}  // namespace velto::ledger
