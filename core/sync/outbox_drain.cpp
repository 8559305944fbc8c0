#include "core/sync/outbox_drain.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/http/client.h"
#include "base/json/json.h"
#include "core/ledger/fold.h"
#include "core/ledger/retention.h"
#include "core/ledger/rows.h"
#include "core/menu/payment_methods.h"
#include "core/net/json_calls.h"
#include "core/net/server_error.h"
#include "core/net/session_token.h"
#include "core/session/device_settings.h"
#include "core/staff/attendance_calls.h"
#include "core/staff/attendance_pay_out.h"
#include "core/staff/staff_drink_rows.h"
#include "core/store/op_views.h"
#include "core/store/kv.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/text/decimal_int.h"
#include "core/till/till_commands.h"
#include "core/store/names.h"
#include "core/sync/replay_body.h"

namespace velto::sync {

namespace {

constexpr std::int64_t kAckedKeepMs = 172'800'000;
constexpr std::int64_t kOfflineWaitMs = 15'000;
constexpr std::int64_t kPacedWaitMs = 2'000;
constexpr std::int64_t kDeferredWaitMs = 300'000;
constexpr std::int64_t kAttendanceOtherPersonWaitMs = 2'000;
constexpr std::int64_t kMaxTries = 8;
constexpr std::int64_t kHousekeepingEveryNs = 3'600'000'000'000;

ReplayOutcome outcome(ReplayKind kind, std::string message = {}) { return ReplayOutcome{kind, std::move(message), {}}; }

ReplayOutcome acked(std::optional<std::string> server_id = std::nullopt) {
  return ReplayOutcome{ReplayKind::acked, {}, std::move(server_id)};
}

bool is_close(std::string_view op) { return op == store::op::close_till || op == store::op::close_shift; }
bool is_opening(std::string_view op) { return op == store::op::open_till || op == store::op::open_shift; }

std::optional<std::string> text_member(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  const std::string* s = v ? v->as_string() : nullptr;
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

// A peer's command mirrored here is queued as "lan_mirror" under "lanmirror:" + its op + ":" + its
// key (core/lansync/peer_apply.cpp); a mirrored sale's key is the sale's order key.
constexpr std::string_view kMirroredSale = "lanmirror:create_order:";
constexpr std::string_view kMirroredSettle = "lanmirror:settle_open_ticket:";
constexpr std::string_view kMirroredVoid = "lanmirror:void_order:";
constexpr std::string_view kMirroredRefund = "lanmirror:refund_order:";
// A peer's bill opened, mirrored here under its bill's id (its request's idempotency key).
constexpr std::string_view kMirroredFire = "lanmirror:fire_open_ticket:";

// A peer's command of a bill mirrored here ("lan_mirror" with a "ticket_id"): a round, a void, a
// settle, a customer set; its body names the bill by the service's id once that is known here.
bool is_mirrored_bill_command(const store::OutboxEntry& item) {
  if (item.op_type != store::op::lan_mirror || item.id.starts_with(kMirroredFire)) return false;
  for (const std::string_view op : {store::op::add_ticket_round, store::op::void_open_ticket, store::op::void_ticket_line,
                                    store::op::settle_open_ticket, store::op::set_ticket_customer}) {
    if (item.id.starts_with("lanmirror:" + std::string(op) + ":")) return true;
  }
  return item.payload.find("\"ticket_id\"") != std::string::npos;
}

bool is_mirrored_sale(const store::OutboxEntry& item) {
  return item.op_type == store::op::lan_mirror && (item.id.starts_with(kMirroredSale) || item.id.starts_with(kMirroredSettle));
}

// The sale a void or a peer's mirrored refund names (the order key of this terminal's void; the
// id its terminal named for a mirrored one), or none for any other item. This terminal's own
// refund names a sale already known to the service (the refund is refused otherwise).
std::optional<std::string> named_sale(const store::OutboxEntry& item) {
  if (item.op_type == store::op::void_order) return item.entity_id;
  if (item.op_type != store::op::lan_mirror) return std::nullopt;
  if (item.id.starts_with(kMirroredVoid)) return item.id.substr(kMirroredVoid.size());
  if (!item.id.starts_with(kMirroredRefund)) return std::nullopt;
  auto payload = json::parse(item.payload);
  const json::Value* request = payload && payload->is_object() ? payload->find("request") : nullptr;
  return request != nullptr && request->is_object() ? text_member(*request, "order_id") : std::nullopt;
}

// A void or a mirrored refund waits while the sale it names is still on its way from here, as
// this terminal's own sale or a peer's mirrored one: sent first, it would name the sale by a key
// the service may not know yet; once the sale's answer is in, it goes by the sale's server id.
Result<bool> waits_for_its_sale(const store::StoreLock& locked, const store::OutboxEntry& item) {
  const auto order = named_sale(item);
  if (!order || order->empty()) return false;
  // One seek of the id index for each key: an IN list there would build a temporary table on
  // every call, which costs more than both seeks.
  auto open = locked.conn().query_optional<std::int64_t>(
      "SELECT seq FROM outbox WHERE id=?1 AND (+status='pending' OR +status='inflight') AND seq<>?3\n"
      "UNION ALL SELECT seq FROM outbox WHERE id=?2 AND (+status='pending' OR +status='inflight') AND seq<>?3 LIMIT 1",
      std::string_view(*order), std::string(kMirroredSale) + *order, item.seq);
  if (!open) return fail(sqlite::to_velto_error(open.error()));
  return open->has_value();
}

// The most items sent before their answers are committed together. A batch ends early at the
// first item that has to wait for an answer of the batch; a pass cut short sends the batch's
// answered items again, which the service answers as the first time.
constexpr std::size_t kBatchItems = 32;
// The due items read at a time: a batch and as many again for the items that wait.
constexpr std::uint32_t kDuePageItems = 2 * kBatchItems;
constexpr std::int64_t kAnswerWaitNs = 1'000'000'000;

// An attendance call answers on its own road (its own requests and writes): it goes alone.
bool goes_alone(const store::OutboxEntry& item) { return item.op_type.starts_with("wenra_"); }

bool is_ticket_op(std::string_view op) {
  return op == store::op::ticket_add_round || op == store::op::void_ticket || op == store::op::void_ticket_line || op == store::op::settle_open_ticket ||
         op == store::op::set_ticket_customer;
}

// The bill a command of a bill names (its payload's "ticket_id"): this terminal's own round, void,
// settle or customer set of it, or a peer's mirrored one.
std::optional<std::string> named_bill(const store::OutboxEntry& item) {
  if (!is_ticket_op(item.op_type) && !is_mirrored_bill_command(item)) return std::nullopt;
  auto payload = json::parse(item.payload);
  if (!payload || !payload->is_object()) return std::nullopt;
  return text_member(*payload, "ticket_id");
}

// How long a command of a peer's bill waits, after the bill's mirrored opening was answered as
// already applied, for the pull to bring the service's id of the bill.
constexpr std::int64_t kServedBillWaitMs = 10 * 60 * 1000;

// A command of a peer's bill waits while the bill's opening, mirrored here, is still on its way
// from here (waiting out its retry after an outage, while the commands queued after it are due
// already): sent first, it would name a bill the service does not know yet and be refused for
// good; once the opening's answer is in, it names the bill by the service's id. When that answer
// named no id (the peer had sent its opening itself: the service answers a copy sent by another
// person as already applied), it waits, up to kServedBillWaitMs from that answer, for the pull to
// bring the service's kitchen ticket of the bill, which names it (served_bill_of).
Result<bool> waits_for_its_bill(const store::StoreLock& locked, const store::OutboxEntry& item, std::int64_t now_ms) {
  const auto bill = named_bill(item);
  if (!bill || bill->empty()) return false;
  auto opening = locked.conn().query_optional<std::string, std::optional<std::string>, std::optional<std::int64_t>>(
      "SELECT status, server_id, synced_at FROM outbox WHERE id=?1 AND seq<>?2 LIMIT 1",
      std::string(kMirroredFire) + *bill, item.seq);
  if (!opening) return fail(sqlite::to_velto_error(opening.error()));
  if (!*opening) return false;
  const auto& [status, server_id, synced_at] = **opening;
  if (status == "pending" || status == "inflight") return true;
  if (status != "acked" || (server_id && !server_id->empty())) return false;
  if (!synced_at || now_ms - *synced_at > kServedBillWaitMs) return false;
  auto mapped = locked.conn().query_optional<std::int64_t>(
      "SELECT 1 FROM id_map WHERE entity_type=?1 AND client_temp_id=?2", store::row::open_ticket, *bill);
  if (!mapped) return fail(sqlite::to_velto_error(mapped.error()));
  if (*mapped) return false;
  return !served_bill_of(locked.conn(), *bill).has_value();
}

// ---- the tables an item changes at the service ----

// A peer's void of a bill, mirrored here under the bill's id.
constexpr std::string_view kMirroredBillVoid = "lanmirror:void_open_ticket:";

// A command of the floor that changes a table at the service: a table seated, released or cleared,
// two tables swapped, a booking seated at its tables, a waiting party seated at the table its
// transfer is fulfilled at. A booking missed changes only a table's hint of it, a transfer made or
// cancelled no table: neither is one.
bool is_table_command(std::string_view op) {
  return op == store::op::hold_table || op == store::op::release_table || op == store::op::clear_table ||
         op == store::op::swap_tables || op == store::op::seat_booking || op == store::op::fulfill_table_transfer;
}

// The bill whose command moves its table at the service: its opening (the bill sits there, and
// goes along when the table is swapped), its settle (the table then waits to be cleared) and its
// void (the table is then free), this terminal's own or a peer's mirrored one; none for any other
// item. A round, a line voided and a customer set leave the table as it is.
std::optional<std::string> bill_at_a_table(const store::OutboxEntry& item) {
  const std::string_view op = item.op_type;
  if (op == store::op::lan_mirror) {
    if (item.id.starts_with(kMirroredFire)) return item.id.substr(kMirroredFire.size());
    if (!item.id.starts_with(kMirroredSettle) && !item.id.starts_with(kMirroredBillVoid)) return std::nullopt;
  } else if (op != store::op::open_ticket && op != store::op::settle_open_ticket && op != store::op::void_ticket) {
    return std::nullopt;
  }
  auto payload = json::parse(item.payload);
  if (!payload || !payload->is_object()) return std::nullopt;
  return text_member(*payload, "ticket_id");
}

void add_table(std::vector<std::string>& tables, std::optional<std::string> table) {
  if (!table || table->empty() || std::find(tables.begin(), tables.end(), *table) != tables.end()) return;
  tables.push_back(std::move(*table));
}

// The tables bill `bill` sits at as this terminal knows them, offline too: the one its opening named
// (this terminal's own or a peer's mirrored, whatever its state: an answered one is kept two days)
// and the one its record names (the synced row under the bill's id or the service's id of it, which
// a swap made here moves along). Both when they differ: a bill fired and then moved.
Result<std::vector<std::string>> bill_tables(const store::StoreLock& locked, const std::string& bill,
                                             const std::optional<std::string>& branch) {
  std::vector<std::string> tables;
  auto opened = locked.conn().query_all<std::optional<std::string>>(
      "SELECT json_extract(payload, '$.request.table_id') FROM outbox WHERE id=?1 AND op_type=?3\n"
      "UNION ALL SELECT json_extract(payload, '$.request.table_id') FROM outbox WHERE id=?2",
      bill, std::string(kMirroredFire) + bill, store::op::open_ticket);
  if (!opened) return fail(sqlite::to_velto_error(opened.error()));
  for (auto& table : *opened) add_table(tables, std::move(table));
  // The record, by the branch's key when the session names the branch (else of any branch).
  const std::string_view record =
      branch ? "SELECT json_extract(data, '$.table_id') FROM sync_rows WHERE branch_id=?2 AND type=?3 AND id=?1\n"
               "UNION ALL SELECT json_extract(s.data, '$.table_id') FROM id_map m JOIN sync_rows s ON s.branch_id=?2 "
               "AND s.type=?3 AND s.id=m.server_id WHERE m.entity_type=?3 AND m.client_temp_id=?1"
             : "SELECT json_extract(data, '$.table_id') FROM sync_rows WHERE ?2 IS NULL AND type=?3 AND id=?1\n"
               "UNION ALL SELECT json_extract(s.data, '$.table_id') FROM id_map m JOIN sync_rows s ON s.type=?3 "
               "AND s.id=m.server_id WHERE m.entity_type=?3 AND m.client_temp_id=?1";
  auto recorded = locked.conn().query_all<std::optional<std::string>>(record, bill, branch, store::row::open_ticket);
  if (!recorded) return fail(sqlite::to_velto_error(recorded.error()));
  for (auto& table : *recorded) add_table(tables, std::move(table));
  return tables;
}

// The tables `item` changes at the service (see is_table_command and bill_at_a_table); none for
// every other item, and for one whose payload names none.
Result<std::vector<std::string>> tables_changed(const store::StoreLock& locked, const store::OutboxEntry& item,
                                                const std::optional<std::string>& branch) {
  std::vector<std::string> tables;
  if (auto bill = bill_at_a_table(item)) {
    if (bill->empty()) return tables;
    return bill_tables(locked, *bill, branch);
  }
  if (!is_table_command(item.op_type)) return tables;
  auto payload = json::parse(item.payload);
  if (!payload || !payload->is_object()) return tables;
  const json::Value* found = payload->find("request");
  const json::Value* request = found != nullptr && found->is_object() ? found : nullptr;
  const std::string_view op = item.op_type;
  if (op == store::op::swap_tables) {
    if (request != nullptr) {
      add_table(tables, text_member(*request, "table_a"));
      add_table(tables, text_member(*request, "table_b"));
    }
  } else if (op == store::op::fulfill_table_transfer) {
    if (request != nullptr) add_table(tables, text_member(*request, "table_id"));
  } else if (op == store::op::seat_booking) {
    // The tables its request names, else the booking's own (the service seats it at those).
    const json::Value* named = request != nullptr ? request->find("table_ids") : nullptr;
    if (named != nullptr && named->as_array() != nullptr && !named->as_array()->empty()) {
      for (const json::Value& id : *named->as_array()) {
        if (id.as_string() != nullptr) add_table(tables, *id.as_string());
      }
    } else if (auto booking = text_member(*payload, "booking_id")) {
      const std::string_view sql =
          branch ? "SELECT j.value FROM sync_rows s, json_each(s.data, '$.table_ids') j WHERE s.branch_id=?3 "
                   "AND s.type=?1 AND s.id=?2 AND json_valid(s.data)"
                 : "SELECT j.value FROM sync_rows s, json_each(s.data, '$.table_ids') j WHERE ?3 IS NULL "
                   "AND s.type=?1 AND s.id=?2 AND json_valid(s.data)";
      auto own = locked.conn().query_all<std::optional<std::string>>(sql, store::row::booking, *booking, branch);
      if (!own) return fail(sqlite::to_velto_error(own.error()));
      for (auto& table : *own) add_table(tables, std::move(table));
    }
  } else {
    add_table(tables, text_member(*payload, "table_id"));
  }
  return tables;
}

// Whether `item` is of a kind that may change a table (its payload then says which).
bool may_change_a_table(const store::OutboxEntry& item) {
  const std::string_view op = item.op_type;
  if (op == store::op::lan_mirror) {
    return item.id.starts_with(kMirroredFire) || item.id.starts_with(kMirroredSettle) ||
           item.id.starts_with(kMirroredBillVoid);
  }
  return is_table_command(op) || op == store::op::open_ticket || op == store::op::settle_open_ticket ||
         op == store::op::void_ticket;
}

bool share_a_table(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (const std::string& table : a) {
    if (std::find(b.begin(), b.end(), table) != b.end()) return true;
  }
  return false;
}

// The items still to go from here (pending or inflight) before `seq` that may change a table: the
// table commands and the bills' openings, settles and voids, this terminal's own and a peer's
// mirrored ones. Served by the open items' type index; a dead or acknowledged one holds nothing.
const std::string& earlier_table_items_sql() {
  static const std::string sql = [] {
    std::string types;
    for (const std::string_view op :
         {store::op::hold_table, store::op::release_table, store::op::clear_table, store::op::swap_tables,
          store::op::seat_booking, store::op::fulfill_table_transfer, store::op::open_ticket,
          store::op::settle_open_ticket, store::op::void_ticket, store::op::lan_mirror}) {
      types.append(types.empty() ? "'" : ",'").append(op).append("'");
    }
    std::string mirrored;
    for (const std::string_view prefix : {kMirroredFire, kMirroredSettle, kMirroredBillVoid}) {
      mirrored.append(mirrored.empty() ? "id GLOB '" : " OR id GLOB '").append(prefix).append("*'");
    }
    std::string text =
        "SELECT seq, op_type, id, payload FROM outbox INDEXED BY outbox_open_by_type\n"
        "  WHERE status IN ('pending','inflight') AND status<>'acked' AND seq<?1 AND op_type IN (";
    text.append(types).append(")\n  AND (op_type<>'").append(store::op::lan_mirror).append("' OR ");
    return text.append(mirrored).append(")\n  ORDER BY seq");
  }();
  return sql;
}

// The seq of the batch's last item of `till`, when the batch has one.
std::optional<std::int64_t> batch_last_of_till(const std::vector<store::OutboxEntry>& due,
                                               const std::vector<std::size_t>& batch,
                                               const std::optional<std::string>& till) {
  if (!till) return std::nullopt;
  for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
    if (due[*it].till_id == till) return due[*it].seq;
  }
  return std::nullopt;
}

// The sales an item's body names by a key that an acknowledgement turns into the server's id (the
// ledger's or the id map's; replay_body.h): its entity, the payload's "order_id" and its
// request's, the sale a void or a mirrored refund names.
std::vector<std::string> named_sales(const store::OutboxEntry& item) {
  std::vector<std::string> names;
  const std::string_view op = item.op_type;
  if (op != store::op::void_order && op != store::op::refund_order && op != store::op::attach_customer && op != store::op::lan_mirror) return names;
  if (item.entity_id) names.push_back(*item.entity_id);
  if (auto named = named_sale(item)) names.push_back(std::move(*named));
  if (auto payload = json::parse(item.payload); payload && payload->is_object()) {
    if (auto id = text_member(*payload, "order_id")) names.push_back(std::move(*id));
    const json::Value* request = payload->find("request");
    if (request != nullptr && request->is_object()) {
      if (auto id = text_member(*request, "order_id")) names.push_back(std::move(*id));
    }
  }
  return names;
}

// Whether `item` has to wait for an answer of the batch before it is looked at: everything its
// gates and its body read of the batch's items is then committed, as when each answer had its own
// commit. That is an opening or close of a till the batch already has (a close's body reads the
// opening's answer, and its gate every sale of the till), one that depends on an item of the
// batch, one whose body names a sale of the batch, a bill's command while the batch opens a bill
// (the bill's id), one that changes a table an item of the batch changes (`tables`, among
// `batch_tables`: its gate reads that item's answer), and an attendance call. Any other item of a
// till the batch has joins it and goes only once the till's items before it in the batch have
// been answered (see flush).
bool batch_must_end(const std::vector<store::OutboxEntry>& due, const std::vector<std::size_t>& batch,
                    const store::OutboxEntry& item, const std::vector<std::string>& tables,
                    const std::vector<std::string>& batch_tables) {
  if (goes_alone(item)) return true;
  if (share_a_table(tables, batch_tables)) return true;
  const bool ticket = is_ticket_op(item.op_type) || is_mirrored_bill_command(item);
  const std::vector<std::string> sales = named_sales(item);
  for (const std::size_t at : batch) {
    const store::OutboxEntry& sent = due[at];
    if (item.till_id && sent.till_id == item.till_id && (is_opening(item.op_type) || is_close(item.op_type))) {
      return true;
    }
    if (item.depends_on_seq == sent.seq) return true;
    if (ticket && (sent.op_type == store::op::open_ticket || sent.id.starts_with(kMirroredFire))) return true;
    const std::string_view id = sent.id;
    for (const std::string& sale : sales) {
      if (sale.empty()) continue;
      if (id == sale || sent.entity_id == sale) return true;
      for (const std::string_view mirrored : {kMirroredSale, kMirroredSettle}) {
        if (id.starts_with(mirrored) && id.substr(mirrored.size()) == sale) return true;
      }
    }
  }
  return false;
}

std::string_view trim_answer(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Result<std::uint64_t> raise_order_number_base(const store::StoreLock& locked, const std::string& till_id,
                                              std::uint64_t n) {
  const std::string key = "order_base:" + till_id;
  auto current = store::kv_value_on(locked.conn(), key);
  if (!current) return fail(std::move(current.error()));
  std::uint64_t stored = 0;
  if (*current) {
    if (auto parsed = text::parse_decimal_i64(**current); parsed && *parsed > 0) stored = static_cast<std::uint64_t>(*parsed);
  }
  if (stored >= n) return stored;
  if (auto r = store::kv_set_on(locked.conn(), key, std::to_string(n), locked.store().now_stamp()); !r) {
    return fail(std::move(r.error()));
  }
  return n;
}

namespace {

// The reward the service refused, kept for the bill; the text to log once committed, if any.
Result<std::optional<std::string>> note_loyalty_refusal(const store::StoreLock& locked, const std::string& order_id,
                                                        const json::Value& answer) {
  auto refused = text_member(answer, "loyalty_redemption_refused");
  if (!refused || refused->empty()) return std::optional<std::string>{};
  if (auto r = store::kv_set_on(locked.conn(), "loyalty_refused:" + order_id, *refused, locked.store().now_stamp());
      !r) {
    return fail(std::move(r.error()));
  }
  return std::optional<std::string>{order_id + " reward recorded without points: " + *refused};
}

// The bill's customer entry records the replay seq once the customer the queued command carried
// went out; a later change of customer is left for its own command.
Result<void> mark_ticket_customer_sent(const store::StoreLock& locked, const std::string& payload,
                                       std::optional<std::int64_t> seq) {
  auto parsed = json::parse(payload);
  if (!parsed || !parsed->is_object()) return {};
  auto ticket = text_member(*parsed, "ticket_id");
  if (!ticket) return {};
  const std::string key = "ticket_customer:" + *ticket;
  auto entry_text = store::kv_value_on(locked.conn(), key);
  if (!entry_text) return fail(std::move(entry_text.error()));
  if (!*entry_text) return {};
  auto entry = json::parse(**entry_text);
  if (!entry || !entry->is_object()) return {};
  const auto sent = text_member(*parsed, "customer_id");
  if (text_member(*entry, "customer_id") != sent) return {};
  json::Value next{json::Object{}};
  next.set("customer_id", sent ? json::Value(*sent) : json::Value());
  next.set("sent_seq", json::Value(seq.value_or(0)));
  return store::kv_set_on(locked.conn(), key, json::to_string(next), locked.store().now_stamp());
}

// The bases' writes of one commit, up to kBaseSlots to a statement (one statement text whatever the
// count: the slots left over are bound NULL and left out). A stored base that reads as a number at
// or above the written one stays.
constexpr std::size_t kBaseSlots = 32;

Result<void> raise_bases(const store::StoreLock& locked, std::span<const std::pair<std::string, std::string>> writes) {
  static const std::string sql = [] {
    std::string text = "INSERT INTO kv(k, v, updated_at)\n  SELECT column1, column2, ?1 FROM (VALUES ";
    for (std::size_t i = 0; i < kBaseSlots; ++i) {
      text.append(i == 0 ? "(?" : ", (?").append(std::to_string(2 * i + 2)).append(", ?");
      text.append(std::to_string(2 * i + 3)).append(")");
    }
    return text.append(
        ") WHERE column1 IS NOT NULL\n"
        "  ON CONFLICT(k) DO UPDATE SET v=excluded.v, updated_at=excluded.updated_at\n"
        "  WHERE NOT (kv.v <> '' AND kv.v NOT GLOB '*[^0-9]*' AND length(kv.v) < 19 AND "
        "CAST(kv.v AS INTEGER) >= CAST(excluded.v AS INTEGER))");
  }();
  const std::string stamp = locked.store().now_stamp();
  for (std::size_t from = 0; from < writes.size(); from += kBaseSlots) {
    auto st = locked.conn().prepare_cached(sql);
    if (!st) return fail(sqlite::to_velto_error(st.error()));
    if (auto b = st->bind_in_place(1, stamp); !b) return fail(sqlite::to_velto_error(b.error()));
    const std::size_t n = std::min(kBaseSlots, writes.size() - from);
    for (std::size_t i = 0; i < kBaseSlots; ++i) {
      const int at = static_cast<int>(2 * i + 2);
      if (i >= n) {
        if (auto b = st->bind(at, std::nullopt); !b) return fail(sqlite::to_velto_error(b.error()));
        continue;
      }
      // The texts outlive the statement: read in place.
      if (auto b = st->bind_in_place(at, writes[from + i].first); !b) return fail(sqlite::to_velto_error(b.error()));
      if (auto b = st->bind_in_place(at + 1, writes[from + i].second); !b) {
        return fail(sqlite::to_velto_error(b.error()));
      }
    }
    for (;;) {
      auto step = st->step();
      if (!step) return fail(sqlite::to_velto_error(step.error()));
      if (*step == sqlite::Step::done) break;
    }
  }
  return {};
}

// What a pass last read or wrote of each till's order-number base. The base only ever rises, so a
// number at or below it leaves the base as it is without a look at the store.
using KnownBases = std::vector<std::pair<std::string, std::uint64_t>>;

// The highest order number each till's acknowledged sales of one commit carried: the till's
// order-number base is raised once per till and commit, not once per sale, and only by a number
// above what the pass knows of it.
class OrderBases {
 public:
  void note(const std::string& till_id, std::uint64_t n) {
    for (auto& [till, most] : tills_) {
      if (till == till_id) {
        most = std::max(most, n);
        return;
      }
    }
    tills_.emplace_back(till_id, n);
  }
  Result<void> raise(const store::StoreLock& locked, KnownBases& known) const {
    // Past its first look the pass writes without reading, every till of the commit in one
    // statement; a base another writer raised above a till's number in the meantime (a sign-in,
    // between two commits) stays as it is.
    std::vector<std::pair<std::string, std::string>> writes;  // the base's key, the number's text
    for (const auto& [till, most] : tills_) {
      auto at = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == till; });
      if (at == known.end()) {
        auto now = raise_order_number_base(locked, till, most);
        if (!now) return fail(std::move(now.error()));
        known.emplace_back(till, *now);
        continue;
      }
      if (most <= at->second) continue;
      writes.emplace_back("order_base:" + till, std::to_string(most));
      at->second = most;
    }
    if (writes.empty()) return {};
    return raise_bases(locked, writes);
  }

 private:
  std::vector<std::pair<std::string, std::uint64_t>> tills_;
};

// What an accepted answer leaves beside the item (the server's ids, noted in `ids`, the till's
// order-number base, noted in `bases`, a close's result, a refused reward), written in the
// acknowledgement's transaction so that an answer is kept whole or not at all. The text to log once
// committed, if any. The noted ids and bases are written once the commit's answers are folded
// (nothing of the commit reads them before).
Result<std::optional<std::string>> keep_answer(const store::StoreLock& locked, const store::OutboxEntry& item,
                                               const ReplaySlots& slots, const std::optional<std::string>& server_id,
                                               OrderBases& bases, std::vector<store::IdMapRow>& ids) {
  using Note = std::optional<std::string>;
  if (!slots.answer) return Note{};  // an empty answer, or a 409 taken as done
  const json::Value& answer = *slots.answer;
  const std::string& op = item.op_type;
  if (op == store::op::close_till || op == store::op::close_shift) {
    till::store_close_answer(locked.conn(), locked.store().now_stamp(), answer);
    return Note{};
  }
  if (op == store::op::set_ticket_customer) {
    if (auto r = mark_ticket_customer_sent(locked, item.payload, slots.answer_seq); !r) return fail(std::move(r.error()));
    return Note{};
  }
  if (!server_id) return Note{};
  if (op == store::op::lan_mirror) {
    // A peer's sale acknowledged from here: its server id, for a void or refund that names the
    // sale by its local key (this terminal's own or a peer's mirrored one).
    if (is_mirrored_sale(item) && item.entity_type == store::row::order && item.entity_id) {
      ids.push_back({store::row::order, *item.entity_id, *server_id});
    }
    // A peer's bill opened from here: the service's id of it, for its rounds, its settle and its
    // voids, a peer's mirrored ones and this terminal's own, which name it by the peer's id.
    if (item.id.starts_with(kMirroredFire) && item.id.size() > kMirroredFire.size()) {
      ids.push_back({store::row::open_ticket, std::string_view(item.id).substr(kMirroredFire.size()), *server_id});
    }
    return Note{};
  }
  if (op == store::op::create_order || op == store::op::settle_open_ticket) {
    ids.push_back({store::row::order, item.id, *server_id});
    if (op == store::op::create_order && item.till_id) {
      if (const json::Value* n = answer.find("order_number")) {
        if (auto u = n->as_u64()) bases.note(*item.till_id, *u);
      }
    }
    return note_loyalty_refusal(locked, item.id, answer);
  }
  if (op == store::op::open_ticket) ids.push_back({store::row::open_ticket, item.id, *server_id});
  return Note{};
}

// A queued attendance call's outcome in the drain's words; its answer kept when an object.
ReplayOutcome attendance_outcome(staff::AttendanceOutcome result, ReplaySlots& slots) {
  using K = staff::AttendanceOutcomeKind;
  switch (result.kind) {
    case K::acked:
      if (result.answer && result.answer->is_object()) slots.answer = std::move(*result.answer);
      return acked();
    case K::rejected: return outcome(ReplayKind::rejected, std::move(result.message));
    case K::refused: return outcome(ReplayKind::refused, std::move(result.message));
    case K::auth_failed: return outcome(ReplayKind::auth_failed, std::move(result.message));
    case K::offline: return outcome(ReplayKind::offline, std::move(result.message));
    case K::transient: return outcome(ReplayKind::transient, std::move(result.message));
    case K::paced: return outcome(ReplayKind::paced, std::move(result.message));
    case K::deferred: return outcome(ReplayKind::deferred, std::move(result.message));
  }
  return outcome(ReplayKind::transient, std::move(result.message));
}

std::vector<std::string> op_views(std::string_view op) {
  auto views = store::views_for_op_type(op);
  std::sort(views.begin(), views.end());
  views.erase(std::unique(views.begin(), views.end()), views.end());
  return views;
}

}  // namespace

ReplayOutcome classify_replay_error(const VeltoError& error, ReplayRule rule) {
  switch (error.kind) {
    case ErrorKind::offline: return outcome(ReplayKind::offline);
    case ErrorKind::unauthenticated: return outcome(ReplayKind::auth_failed);
    case ErrorKind::forbidden: return outcome(ReplayKind::refused, error.action);
    case ErrorKind::validation: return outcome(ReplayKind::rejected, error.detail);
    case ErrorKind::server:
      if (error.status == 404 && rule == ReplayRule::needs_record) {
        return outcome(ReplayKind::rejected, "the server does not have what this needs yet — " + error.detail);
      }
      if (error.status == 404 && rule == ReplayRule::needs_order) {
        return outcome(ReplayKind::rejected, "order not found on server — " + error.detail);
      }
      if (error.status == 409 && rule != ReplayRule::strict) return acked();
      if (error.status == 429) return outcome(ReplayKind::paced, error.detail);
      return outcome(ReplayKind::rejected, error.detail);
    case ErrorKind::transient:
    case ErrorKind::internal: return outcome(ReplayKind::transient, error.detail);
  }
  return outcome(ReplayKind::transient, error.detail);
}

ReplayOutcome OutboxDrain::read_answer(const store::OutboxEntry& item, std::string body, ReplaySlots& slots) {
  const std::string& op = item.op_type;
  if (op == store::op::lan_mirror && trim_answer(body).empty()) return acked();
  if (op == store::op::bump_kitchen || op == store::op::unbump_kitchen) {
    return trim_answer(body).empty() ? acked() : outcome(ReplayKind::offline);
  }
  auto parsed = json::parse(body);
  if (!parsed || !parsed->is_object()) return outcome(ReplayKind::offline);
  slots.answer = std::move(*parsed);
  slots.answer_text = std::move(body);
  const json::Value& answer = *slots.answer;

  if (op == store::op::open_till || op == store::op::open_shift || op == store::op::lan_mirror) {
    auto id = text_member(answer, "id");
    return acked(id && !id->empty() ? id : std::nullopt);
  }
  const bool needs_id = op == store::op::create_order || op == store::op::open_ticket || op == store::op::settle_open_ticket ||
                        op == store::op::void_ticket || op == store::op::ticket_add_round;
  if (!needs_id) return acked();
  auto id = text_member(answer, "id");
  if (!id) return outcome(ReplayKind::transient, "answer has no id");
  return acked(std::move(id));
}

ReplayOutcome OutboxDrain::replay(const store::OutboxEntry& item, const DrainValues& values, ReplaySlots& slots) {
  if (item.op_type.starts_with("wenra_")) {
    const staff::AttendanceHost attendance{*host_.store, *host_.net, *host_.session, host_.log, values.locale};
    return attendance_outcome(staff::replay_attendance_call(attendance, item), slots);
  }
  const std::int64_t skew = host_.clock_skew ? host_.clock_skew->load() : 0;
  const ReplayBodyEnv env{*host_.store, skew, values.lan_device_id, values.device_code,
                          net::now_with_clock_skew(host_.store->clock(), skew)};
  auto built = build_replay_body(env, item);
  if (!built) return outcome(ReplayKind::rejected, built.error());
  // A manager's approval goes with this terminal's credential: the service honours an approval
  // only from a terminal it enrolled.
  const auto vouched = [&](const json::Value& body) {
    http::HeaderList headers;
    const json::Value* approval = body.find("approval");
    if (approval == nullptr || approval->is_null()) return headers;
    if (auto credential = session::device_credential(*host_.store)) headers.emplace_back("X-Velto-Device-Token", std::move(*credential));
    return headers;
  };
  auto answer = net::post_json_with_seq(*host_.net, "/sync/replay", json::to_string(built->body), vouched(built->body));
  if (!answer) {
    // A pay-out whose expense-advance tag was refused goes again at once without the tag.
    if (auto untagged = staff::explain_advance_tag_refusal(*host_.store, host_.log, values.locale, item,
                                                           answer.error().error, answer.error().status,
                                                           answer.error().body)) {
      auto rebuilt = build_replay_body(env, *untagged);
      if (!rebuilt) return outcome(ReplayKind::rejected, rebuilt.error());
      built = std::move(rebuilt);
      answer = net::post_json_with_seq(*host_.net, "/sync/replay", json::to_string(built->body), vouched(built->body));
      if (answer) {
        slots.answer_seq = answer->sync_seq;
        return read_answer(*untagged, std::move(answer->body), slots);
      }
    }
  }
  if (!answer) {
    net::CallFailure& failure = answer.error();
    if (failure.body) slots.error = ErrorAnswer{failure.status, *failure.body};
    const bool gateway = failure.status == 502 || failure.status == 503 || failure.status == 504;
    const auto service_body = [&] {
      auto parsed = json::parse(*failure.body);
      return parsed && parsed->is_object();
    };
    slots.unanswered = !failure.body || (gateway && !service_body());
    // The service's own refusal carries its code; a 403 without one came from something in between.
    if (failure.status == 403 && failure.body && net::error_body_code(*failure.body)) {
      return outcome(ReplayKind::refused, failure.error.display());
    }
    return classify_replay_error(failure.error, built->rule);
  }
  slots.answer_seq = answer->sync_seq;
  return read_answer(item, std::move(answer->body), slots);
}

// One pass's state and its steps 4 and 5 (the header's numbering): the due items read a page at a
// time, the batch being sent, the answers not yet committed, and the views to publish when the pass
// ends (on every road out of it, when the pass is destroyed).
class OutboxDrain::Pass {
 public:
  Pass(OutboxDrain& drain, const DrainValues& values)
      : drain_(drain),
        values_(values),
        store_(*drain.host_.store),
        session_(*drain.host_.session),
        log_(*drain.host_.log),
        views_{store_, {}} {}

  // Reads the first page of due items; false when the pass has nothing to send (a previous
  // teller's backlog then ends with the token dropped).
  Result<bool> start();
  // Sends batch after batch until the due items run out or an outcome stops the pass.
  Result<void> run();

 private:
  std::int64_t now_ms() const { return store_.clock().now_unix_millis(); }
  Result<bool> read_page(const store::StoreLock& locked);
  Result<bool> may_go_now(const store::StoreLock& locked, const store::OutboxEntry& item,
                          std::optional<std::int64_t> batch_last, const std::vector<std::string>& tables);
  // The tables `item` changes at the service (tables_changed), read once a pass.
  Result<std::vector<std::string>> tables_of(const store::StoreLock& locked, const store::OutboxEntry& item);
  // Whether an item still to go before `item` changes one of `tables` (those it changes).
  Result<bool> waits_for_its_table(const store::StoreLock& locked, const store::OutboxEntry& item,
                                   const std::vector<std::string>& tables);
  Result<std::size_t> fill_batch(const store::StoreLock& locked, std::size_t from);
  enum class Then : std::uint8_t { send_on, mark_next };
  Result<void> commit_answers(Then then, std::span<const std::size_t> unsent);
  struct BatchEnd {
    bool stop = false;   // the pass ends after this batch
    bool paced = false;  // ... because the service paced it
  };
  Result<BatchEnd> send_batch();
  // Turns the outcome of one sent item into its next state; whether the item holds its till back.
  Result<bool> take_outcome(std::size_t at, ReplayOutcome result, ReplaySlots slots, BatchEnd& end);
  // Each view once: a pass of 10,000 answers names a handful of views 40,000 times.
  void note_views(std::vector<std::string> names) {
    for (std::string& name : names) {
      if (std::find(views_.names.begin(), views_.names.end(), name) == views_.names.end()) {
        views_.names.push_back(std::move(name));
      }
    }
  }
  void hold_till(std::vector<std::string>& held_tills, const std::string& till) {
    held_tills.push_back(till);
    if (std::find(pass_held_tills_.begin(), pass_held_tills_.end(), till) == pass_held_tills_.end()) {
      pass_held_tills_.push_back(till);
    }
  }

  OutboxDrain& drain_;
  const DrainValues& values_;
  store::Store& store_;
  session::SessionSlot& session_;
  obs::EventLogRing& log_;

  // The due items are read a page at a time as the pass reaches them, in due order, up to the last
  // item queued when the pass began: a pass that stops at its first answer (the service down)
  // reads one page, whatever the backlog. A till whose item stays back stays back for the rest of
  // the pass (the item is still pending before its till's later items, and the pass never goes
  // back), so later pages leave that till out.
  std::int64_t pass_now_ = 0;
  std::int64_t last_seq_ = 0;
  std::vector<store::OutboxEntry> due_;
  std::vector<std::string> pass_held_tills_;  // the tills held back for the rest of the pass
  std::int64_t read_up_to_ = 0;               // the last seq a page has read past
  bool read_all_ = false;                     // no due item is left past read_up_to_

  bool acked_any_ = false;
  // The items this pass acknowledged (in a commit, or in the transaction under way): an item that
  // depends on one of them needs no look at its status.
  std::unordered_set<std::int64_t> acked_seqs_;
  store::BatchOutlook outlook_;  // of the batch being filled
  KnownBases known_bases_;
  std::optional<std::vector<menu::CachedPaymentMethod>> methods_;  // read at the first acknowledgement
  std::string signed_in_;
  std::optional<std::string> branch_;  // the session's, where a bill's record is looked up
  // The tables each item the pass looked at changes, by seq (items that may change one only).
  std::unordered_map<std::int64_t, std::vector<std::string>> tables_;
  std::vector<std::string> batch_tables_;  // those the batch being filled changes

  // The views the pass changed go out once, when it ends (on every road out of it): what was
  // committed is published, and a pass of many answers sends one notice, not one per answer.
  struct PassViews {
    store::Store& store;
    std::vector<std::string> names;
    void publish() {
      if (!names.empty()) store.publish_view_changes(names);
      names.clear();
    }
    ~PassViews() { publish(); }
  } views_;

  // The items sent before the next commit, in due order, each marked inflight.
  std::vector<std::size_t> batch_;
  // After an exchange that met no service, the pass's first batch is one item: while the service
  // is still away, a pass marks and puts back one item, not a batch, whatever the backlog. Once it
  // answers, batches fill again.
  std::size_t batch_cap_ = kBatchItems;
  std::size_t cursor_ = 0;  // the first due item not yet looked at

  // An acknowledged item of the batch, folded in the batch's commit.
  struct Answered {
    std::size_t at;
    std::optional<std::string> server_id;
    ReplaySlots slots;
  };
  std::vector<Answered> answered_;
  std::optional<std::int64_t> first_answer_ns_;  // monotonic, of the oldest answer not yet committed
};

Result<bool> OutboxDrain::Pass::start() {
  pass_now_ = now_ms();
  auto last = store::outbox_last_seq(store_);
  if (!last) return fail(std::move(last.error()));
  last_seq_ = *last;
  // With a previous teller's token the pass sends only what was queued before the hand-over.
  if (session_.previous_teller_token()) last_seq_ = std::min(last_seq_, session_.handover_seq());
  {
    auto locked = store_.store_lock();
    if (auto first = read_page(locked); !first) return fail(std::move(first.error()));
  }
  if (session_.previous_teller_token() && due_.empty()) {
    net::session_drop_token(*drain_.host_.net, session_, store_);
    log_.append("info", "offline backlog flushed under a previous teller's session \u2014 sign in again to continue");
    return false;
  }
  auto snap = session_.snapshot();
  signed_in_ = snap ? snap->user_id : std::string();
  branch_ = snap ? snap->branch_id : std::nullopt;
  batch_cap_ = session_.offline_results() > 0 ? 1 : kBatchItems;
  if (!due_.empty()) {
    auto first = store::write_in_store_tx(
        store_, [&](const store::StoreLock& locked, std::vector<std::string>&) { return fill_batch(locked, 0); });
    if (!first) return fail(std::move(first.error()));
    cursor_ = *first;
  }
  return true;
}

Result<bool> OutboxDrain::Pass::read_page(const store::StoreLock& locked) {
  if (read_all_) return false;
  if (!pass_held_tills_.empty()) {
    // Past what the held tills wait behind, nothing else may be left to read.
    auto beyond = store::outbox_pending_beyond(locked, read_up_to_, last_seq_, pass_held_tills_);
    if (!beyond) return fail(std::move(beyond.error()));
    if (!*beyond) {
      read_all_ = true;
      return false;
    }
  }
  auto page = store::outbox_due_page(locked, pass_now_, read_up_to_, last_seq_, kDuePageItems, pass_held_tills_);
  if (!page) return fail(std::move(page.error()));
  if (page->size() < kDuePageItems) read_all_ = true;
  if (page->empty()) return false;
  read_up_to_ = page->back().seq;
  due_.insert(due_.end(), std::make_move_iterator(page->begin()), std::make_move_iterator(page->end()));
  return true;
}

// Whether `item` may go now, on the held lock; fill_batch marks the batch's items inflight once
// it is filled, in the same transaction. The marks are committed before the requests go out: a
// command the teller repeats never replaces an item that is on its way.
// With `batch_last` (the batch's last item of the till), the till's items in the batch are taken
// as answered: the send checks that they were.
Result<bool> OutboxDrain::Pass::may_go_now(const store::StoreLock& locked, const store::OutboxEntry& item,
                                           std::optional<std::int64_t> batch_last,
                                           const std::vector<std::string>& tables) {
  const store::BatchTillCheck check{
      .dependency_acked = item.depends_on_seq && acked_seqs_.contains(*item.depends_on_seq),
      .batch_last = batch_last,
      .any_inflight = outlook_.any_inflight,
      .any_dead_opening = outlook_.any_dead_opening};
  auto blocked = store::outbox_till_blockers_in_batch(locked, item, check);
  if (!blocked) return fail(std::move(blocked.error()));
  if (*blocked) return false;
  auto sale_first = waits_for_its_sale(locked, item);
  if (!sale_first) return fail(std::move(sale_first.error()));
  if (*sale_first) return false;
  auto bill_first = waits_for_its_bill(locked, item, now_ms());
  if (!bill_first) return fail(std::move(bill_first.error()));
  if (*bill_first) return false;
  if (!tables.empty()) {
    auto table_first = waits_for_its_table(locked, item, tables);
    if (!table_first) return fail(std::move(table_first.error()));
    if (*table_first) return false;
  }
  if (is_close(item.op_type) && item.till_id) {
    auto sales = store::outbox_till_sales_pending(locked, *item.till_id, item.seq);
    if (!sales) return fail(std::move(sales.error()));
    if (*sales) return false;
  }
  if (item.op_type.starts_with("wenra_") && item.user_id && *item.user_id != signed_in_) {
    if (auto r = store::outbox_defer(locked, item.seq, now_ms() + kAttendanceOtherPersonWaitMs); !r) {
      return fail(std::move(r.error()));
    }
    log_.append("warn", "sync paced by the server: " + std::string(staff::kWaitsForOwnPerson));
    return false;
  }
  return true;
}

Result<std::vector<std::string>> OutboxDrain::Pass::tables_of(const store::StoreLock& locked,
                                                              const store::OutboxEntry& item) {
  if (!may_change_a_table(item)) return std::vector<std::string>{};
  if (auto known = tables_.find(item.seq); known != tables_.end()) return known->second;
  auto tables = tables_changed(locked, item, branch_);
  if (!tables) return fail(std::move(tables.error()));
  tables_.emplace(item.seq, *tables);
  return tables;
}

// A command that changes a table at the service waits while an earlier one of the same table is
// still to go from here: the service applies what this terminal did to a table in the order it
// was done (a table cleared after its bill was charged, sent first, would read "dirty" again once
// the settle lands after it). An item of the batch being filled is no such earlier item: the
// batch ends before an item that shares a table with it (batch_must_end).
Result<bool> OutboxDrain::Pass::waits_for_its_table(const store::StoreLock& locked, const store::OutboxEntry& item,
                                                    const std::vector<std::string>& tables) {
  auto earlier = locked.conn().query_all<std::int64_t, std::string, std::string, std::string>(
      earlier_table_items_sql(), item.seq);
  if (!earlier) return fail(sqlite::to_velto_error(earlier.error()));
  // A bill's opening never waits for a command of that same bill: the command waits for the
  // opening (waits_for_its_bill), whichever was queued first. A peer's opening heard over the LAN
  // only after its bill was charged here comes after the settle; each waiting for the other, neither
  // would ever go.
  const bool opening = item.op_type == store::op::open_ticket ||
                       (item.op_type == store::op::lan_mirror && item.id.starts_with(kMirroredFire));
  const std::optional<std::string> opened = opening ? bill_at_a_table(item) : std::nullopt;
  for (auto& [seq, op_type, id, payload] : *earlier) {
    store::OutboxEntry before;
    before.seq = seq;
    before.op_type = std::move(op_type);
    before.id = std::move(id);
    before.payload = std::move(payload);
    if (opened && !opened->empty() && bill_at_a_table(before) == opened) continue;
    auto changed = tables_of(locked, before);
    if (!changed) return fail(std::move(changed.error()));
    if (share_a_table(tables, *changed)) return true;
  }
  return false;
}

// Fills the batch from `from` on with the items that may go now, up to the first that has to
// wait for an answer of the batch (batch_must_end), and marks them inflight in one statement; the
// first item not looked at.
Result<std::size_t> OutboxDrain::Pass::fill_batch(const store::StoreLock& locked, std::size_t from) {
  batch_.clear();
  batch_tables_.clear();
  // Nothing else changes the outbox while the lock is held, and the batch's own marks come last.
  auto outlook = store::outbox_batch_outlook(locked);
  if (!outlook) return fail(std::move(outlook.error()));
  outlook_ = *outlook;
  std::size_t k = from;
  for (; batch_.size() < batch_cap_; ++k) {
    if (k == due_.size()) {
      auto more = read_page(locked);
      if (!more) return fail(std::move(more.error()));
      if (!*more) break;
    }
    const store::OutboxEntry& item = due_[k];
    if (item.till_id &&
        std::find(pass_held_tills_.begin(), pass_held_tills_.end(), *item.till_id) != pass_held_tills_.end()) {
      continue;
    }
    auto tables = tables_of(locked, item);
    if (!tables) return fail(std::move(tables.error()));
    if (!batch_.empty() && batch_must_end(due_, batch_, item, *tables, batch_tables_)) break;
    auto go = may_go_now(locked, item, batch_last_of_till(due_, batch_, item.till_id), *tables);
    if (!go) return fail(std::move(go.error()));
    if (!*go) {
      if (item.till_id) pass_held_tills_.push_back(*item.till_id);
      continue;
    }
    batch_.push_back(k);
    batch_tables_.insert(batch_tables_.end(), tables->begin(), tables->end());
    if (goes_alone(item)) {
      ++k;
      break;
    }
  }
  if (!batch_.empty()) {
    std::vector<std::int64_t> seqs;
    seqs.reserve(batch_.size());
    for (const std::size_t at : batch_) seqs.push_back(due_[at].seq);
    if (auto r = store::outbox_mark_inflight(locked, seqs); !r) return fail(std::move(r.error()));
  }
  return k;
}

// One commit folds the answers (item acked, what the answer leaves, ledger, ack seq), sets the
// batch's items in `unsent` pending again (their request never went out), and then marks the
// next batch inflight (mark_next) or leaves the rest of the batch to go (send_on).
Result<void> OutboxDrain::Pass::commit_answers(Then then, std::span<const std::size_t> unsent) {
  if (!methods_ && !answered_.empty()) methods_ = menu::cached_payment_methods(store_);
  std::vector<std::string> folded_views;
  std::vector<std::string> notes;
  KnownBases known = known_bases_;  // kept once the commit is
  auto tx = store::write_in_store_tx(
      store_, [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<std::size_t> {
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        OrderBases bases;
        std::vector<store::IdMapRow> ids;  // views of the items and answers: written before a page read
        std::vector<std::int64_t> landed;  // the acknowledged items, no longer on their way
        landed.reserve(answered_.size());
        for (const Answered& a : answered_) {
          const store::OutboxEntry& item = due_[a.at];
          auto kept = keep_answer(locked, item, a.slots, a.server_id, bases, ids);
          if (!kept) return fail(std::move(kept.error()));
          if (*kept) notes.push_back(std::move(**kept));
          if (auto r = store::outbox_mark_acked(locked, item.seq, a.server_id); !r) return fail(std::move(r.error()));
          landed.push_back(item.seq);
          acked_seqs_.insert(item.seq);
          if (item.op_type == store::op::create_order && a.slots.answer && a.server_id) {
            if (auto r = staff::note_staff_drinks_due(locked, item, *a.slots.answer); !r) return fail(std::move(r.error()));
          }
          auto folded = ledger::fold_acked_op(db, item, a.slots.answer, *methods_, a.slots.answer_seq.value_or(0),
                                              a.slots.answer_text);
          if (!folded) return fail(std::move(folded.error()));
          folded_views.insert(folded_views.end(), std::make_move_iterator(folded->begin()),
                              std::make_move_iterator(folded->end()));
        }
        if (auto r = store::outbox_land(locked, landed); !r) return fail(std::move(r.error()));
        if (auto r = store::id_map_put_rows_on(locked.conn(), ids); !r) return fail(std::move(r.error()));
        if (auto r = bases.raise(locked, known); !r) return fail(std::move(r.error()));
        for (const std::size_t at : unsent) {
          if (auto r = store::outbox_unmark_inflight(locked, due_[at].seq); !r) return fail(std::move(r.error()));
        }
        return then == Then::mark_next ? fill_batch(locked, cursor_) : Result<std::size_t>(cursor_);
      });
  if (!tx) return fail(std::move(tx.error()));
  cursor_ = *tx;
  known_bases_ = std::move(known);
  note_views(std::move(folded_views));
  for (const std::string& note : notes) log_.append("warn", note);
  for (const Answered& a : answered_) {
    // A sale's staff drinks take the server's prices once the sale is mapped to its id.
    const store::OutboxEntry& item = due_[a.at];
    if (item.op_type == store::op::create_order && a.slots.answer && a.server_id) {
      staff::finish_staff_drink_replay(store_, log_, values_.lan_device_id, item, *a.slots.answer);
    }
  }
  if (!answered_.empty()) acked_any_ = true;
  answered_.clear();
  first_answer_ns_.reset();
  return {};
}

Result<bool> OutboxDrain::Pass::take_outcome(std::size_t at, ReplayOutcome result, ReplaySlots slots,
                                             BatchEnd& end) {
  const store::OutboxEntry& item = due_[at];
  const std::string& op = item.op_type;
  switch (result.kind) {
    case ReplayKind::acked:
      if (drain_.held_by_network_.exchange(false)) {
        // The service answers again: what only the connection held back goes now (the rest
        // of this pass, or the next).
        (void)store::outbox_release_untried(store_);
      }
      session::set_session_online(session_, true);
      answered_.push_back(Answered{at, std::move(result.server_id), std::move(slots)});
      if (!first_answer_ns_) first_answer_ns_ = store_.clock().monotonic_nanos();
      return false;
    case ReplayKind::rejected:
    case ReplayKind::refused: {
      const bool refused = result.kind == ReplayKind::refused;
      if (op == store::op::set_ticket_customer) {
        // Dropped in one write: a refusal here is no dead item for the teller to see.
        auto dropped = store::write_in_store_tx(store_, [&](const store::StoreLock& locked, std::vector<std::string>&) {
          auto n = locked.conn().execute("DELETE FROM outbox WHERE seq=?1", item.seq);
          return n ? Result<void>{} : fail(sqlite::to_velto_error(n.error()));
        });
        if (!dropped) return fail(std::move(dropped.error()));
        note_views(op_views(op));
        log_.append("info", "the bill's customer waits for the settle: " + result.message);
        return false;
      }
      const std::string text = dead_item_text(slots.error, values_.locale, op, result.message);
      const std::optional<std::string> cap = refused ? capability_for_op(op, item.payload) : std::nullopt;
      auto r = cap ? store::outbox_mark_refused(store_, item.seq, text, *cap) : store::outbox_mark_dead(store_, item.seq, text);
      if (!r) return fail(std::move(r.error()));
      note_views(op_views(op));
      log_.append("error", op + (refused ? " refused: " : " rejected: ") + text);
      return is_opening(op);
    }
    case ReplayKind::auth_failed:
      if (auto r = store::outbox_defer(store_, item.seq, now_ms() + kOfflineWaitMs); !r) return fail(std::move(r.error()));
      if (session_.previous_teller_token()) {
        net::session_drop_token(*drain_.host_.net, session_, store_);
      } else {
        session_.set_auth_paused(true);
      }
      log_.append("warn", "sync paused — session expired; sign in again to resume");
      end.stop = true;
      return false;
    case ReplayKind::offline:
      session::set_session_online(session_, false);
      drain_.held_by_network_.store(true);
      if (auto r = store::outbox_defer_unanswered(store_, item.seq, now_ms() + kOfflineWaitMs); !r) {
        return fail(std::move(r.error()));
      }
      end.stop = true;
      return false;
    case ReplayKind::transient: {
      if (slots.unanswered && !op.starts_with("wenra_")) {
        // Nothing of the service refused it: it waits on the connection, not a backoff of its
        // own, and the try is not counted against it.
        drain_.held_by_network_.store(true);
        if (auto r = store::outbox_defer_unanswered(store_, item.seq, now_ms() + kOfflineWaitMs); !r) {
          return fail(std::move(r.error()));
        }
        return true;
      }
      const std::int64_t n = item.attempts + 1;
      if (n < kMaxTries || op.starts_with("wenra_")) {
        auto r = store::outbox_schedule_retry(store_, item.seq, result.message, now_ms() + retry_backoff_ms(n, item.seq));
        if (!r) return fail(std::move(r.error()));
        return true;
      }
      if (auto r = store::outbox_mark_dead(store_, item.seq, result.message); !r) return fail(std::move(r.error()));
      return is_opening(op);
    }
    case ReplayKind::paced:
      if (auto r = store::outbox_defer(store_, item.seq, now_ms() + kPacedWaitMs); !r) return fail(std::move(r.error()));
      log_.append("warn", "sync paced by the server: " + result.message);
      if (drain_.host_.scheduler) drain_.host_.scheduler->arm_retry_timer(std::chrono::milliseconds(kPacedWaitMs));
      end.stop = end.paced = true;
      return false;
    case ReplayKind::deferred:
      if (auto r = store::outbox_defer(store_, item.seq, now_ms() + kDeferredWaitMs); !r) return fail(std::move(r.error()));
      log_.append("info", op + " waits: " + result.message);
      return true;
  }
  return false;
}

// Sends the batch's requests one after another, then commits their answers (with the next
// batch's marks unless the pass stops).
Result<OutboxDrain::Pass::BatchEnd> OutboxDrain::Pass::send_batch() {
  BatchEnd end;
  std::size_t sent = 0;  // the batch's items looked at (sent, or held back with their till)
  // The tills whose item in the batch was not answered, or died as an opening: their later items
  // in the batch stay back (pending again), as they would have waited for that item.
  std::vector<std::string> held_tills;
  std::vector<std::size_t> held_back;
  for (; sent < batch_.size() && !end.stop; ++sent) {
    // An answer waits for the rest of its batch at most a second (a slow service): then the
    // answers so far are committed and the batch goes on.
    if (first_answer_ns_ && store_.clock().monotonic_nanos() - *first_answer_ns_ >= kAnswerWaitNs) {
      if (auto r = commit_answers(Then::send_on, {}); !r) return fail(std::move(r.error()));
    }
    const store::OutboxEntry& item = due_[batch_[sent]];
    if (item.till_id && std::find(held_tills.begin(), held_tills.end(), *item.till_id) != held_tills.end()) {
      held_back.push_back(batch_[sent]);
      continue;
    }
    drain_.replays_started_.fetch_add(1);
    ReplaySlots slots;
    ReplayOutcome result = drain_.replay(item, values_, slots);
    // The item is still to go, or died as the till's opening.
    auto holds_till = take_outcome(batch_[sent], std::move(result), std::move(slots), end);
    if (!holds_till) return fail(std::move(holds_till.error()));
    if (*holds_till && item.till_id) hold_till(held_tills, *item.till_id);
  }

  // The batch's answers, committed with the next batch's marks, and the items whose request
  // never went out pending again (held back with their till, or left when the pass stops).
  std::vector<std::size_t> unsent = std::move(held_back);
  unsent.insert(unsent.end(), batch_.begin() + static_cast<std::ptrdiff_t>(sent), batch_.end());
  if (end.stop) {
    if (!answered_.empty() || !unsent.empty()) {
      if (auto r = commit_answers(Then::send_on, unsent); !r) return fail(std::move(r.error()));
    }
    return end;
  }
  batch_cap_ = kBatchItems;
  if (auto r = commit_answers(Then::mark_next, unsent); !r) return fail(std::move(r.error()));
  return end;
}

Result<void> OutboxDrain::Pass::run() {
  while (!batch_.empty()) {
    auto end = send_batch();
    if (!end) return fail(std::move(end.error()));
    if (end->stop) {
      if (end->paced && acked_any_) views_.names.emplace_back(store::view::outbox);
      return {};
    }
  }
  // 5. The views, then after a pass that acknowledged something the sync kick and the exports.
  views_.publish();
  if (acked_any_) {
    if (drain_.host_.scheduler) drain_.host_.scheduler->request_sync_soon();
    if (!drain_.host_.db_path.empty()) (void)remove_outbox_exports(store_, drain_.host_.db_path);
  }
  return {};
}

namespace {

// Whether the service's copy of the bill `bill` (the id this terminal knows it by) reads settled:
// by the service's id the id map or the bill's kitchen ticket gives, else by `bill` itself.
bool served_bill_settled(sqlite::Connection& conn, const std::string& bill) {
  auto mapped = conn.query_optional<std::string>(
      "SELECT server_id FROM id_map WHERE entity_type=?1 AND client_temp_id=?2", store::row::open_ticket, bill);
  std::string served = bill;
  if (mapped && *mapped) {
    served = std::move(**mapped);
  } else if (auto found = served_bill_of(conn, bill)) {
    served = std::move(*found);
  }
  auto status = conn.query_optional<std::optional<std::string>>(
      "SELECT json_extract(data, '$.status') FROM sync_rows WHERE type=?1 AND id=?2 AND seq>0 LIMIT 1",
      store::row::open_ticket, served);
  return status && *status && **status && ***status == "settled";
}

// Whether the ledger holds the row a peer's backed-up command wrote as the service's own: its sale,
// settlement, refund or cash movement fed back (a void once the service's sale reads voided), or,
// for a settle of a bill, the service's bill reads settled (its sale is the service's own, under
// an id of its own; this terminal's session may not even take payments, and the service refused
// the backup). The command is then applied, and its backup here has nothing left to send.
bool backed_up_command_applied(const ledger::LedgerConn& db, const std::string& id, const std::string& type,
                               const std::string& key) {
  if (type != ledger::kOrder && type != ledger::kRefund && type != ledger::kCashMovement) return false;
  if (id.starts_with(kMirroredSettle) && served_bill_settled(db.conn, key)) return true;
  auto row = ledger::ledger_get(db, type, key);
  if (!row || !*row || (*row)->origin != "server") return false;
  if (!id.starts_with(kMirroredVoid)) return true;
  // The service's own version: the one held aside when this terminal's queued acts lie over it.
  const json::Value& served = (*row)->srv_raw ? *(*row)->srv_raw : (*row)->raw;
  const json::Value* status = served.find("status");
  return status != nullptr && status->as_string() != nullptr && *status->as_string() == "voided";
}

}  // namespace

// A peer's command backed up here leaves once the service has applied it: acknowledged with
// nothing sent (the service's rows, pulled, already hold it). Read first and written only when one
// did, so that a pass with none begins no write. A failure leaves the backups as they are.
void settle_applied_backups(store::Store& store) {
  std::vector<std::int64_t> applied;
  {
    auto locked = store.store_lock();
    auto rows = locked.conn().query_all<std::int64_t, std::string, std::string, std::string>(
        "SELECT seq, id, entity_type, entity_id FROM outbox WHERE op_type=?1 AND status IN ('pending','dead') "
        "AND status<>'acked' AND entity_type IS NOT NULL AND entity_id IS NOT NULL",
        store::op::lan_mirror);
    if (!rows) return;
    const ledger::LedgerConn db{locked.conn(), locked.clock()};
    for (const auto& [seq, id, type, key] : *rows) {
      if (backed_up_command_applied(db, id, type, key)) applied.push_back(seq);
    }
  }
  if (applied.empty()) return;
  (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
    for (const std::int64_t seq : applied) {
      auto r = locked.conn().execute(
          "UPDATE outbox SET status='acked', synced_at=?2 WHERE seq=?1 AND status IN ('pending','dead')", seq,
          locked.clock().now_unix_millis());
      if (!r) return fail(sqlite::to_velto_error(r.error()));
    }
    views.emplace_back(store::view::outbox);
    return {};
  });
}

// 2. Housekeeping; failures are ignored.
void OutboxDrain::housekeeping(const DrainValues& values) {
  store::Store& store = *host_.store;
  (void)store::outbox_requeue_inflight(store);
  settle_applied_backups(store);
  // Staff drinks of sales acknowledged before a stop that came ahead of their pricing.
  staff::finish_due_staff_drink_replays(store, *host_.log, values.lan_device_id);
  // The acknowledged log's purge and the ledger's retention walk rows that grow with history, so
  // they run on the first pass and then at most hourly: an acked item goes at most an hour after
  // its 48 h.
  const std::int64_t mono = store.clock().monotonic_nanos();
  if (!last_housekeeping_ns_ || mono - *last_housekeeping_ns_ >= kHousekeepingEveryNs) {
    last_housekeeping_ns_ = mono;
    (void)store::outbox_purge_acked_before(store, store.clock().now_unix_millis() - kAckedKeepMs);
    (void)ledger::ledger_prune_retention(store);
  }
}

// 3. Whether the pass may send: not while the auth pause is set, nor without a token (a
// signed-in session is then paused).
bool OutboxDrain::may_send() {
  session::SessionSlot& session = *host_.session;
  if (session.auth_paused()) return false;
  if (!host_.net->has_token()) {
    if (session.is_signed_in()) session.set_auth_paused(true);
    return false;
  }
  return true;
}

Result<void> OutboxDrain::flush(const DrainValues& values) {
  // 1. One pass at a time.
  std::lock_guard pass_lock(flush_lock_);
  housekeeping(values);
  if (!may_send()) return {};
  // 4. The due items, batch after batch; 5. when the pass ends.
  Pass pass(*this, values);
  auto started = pass.start();
  if (!started) return fail(std::move(started.error()));
  if (!*started) return {};
  return pass.run();
}

std::uint32_t remove_outbox_exports(store::Store& store, const std::string& db_path) {
  auto pending = store::outbox_pending_count(store);
  auto dead = store::outbox_dead_count(store);
  if (!pending || !dead || *pending != 0 || *dead != 0) return 0;
  const std::filesystem::path path(db_path);
  const std::string name = path.filename().string();
  if (name.empty()) return 0;
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::uint32_t removed = 0;
  const std::string prefix = name + ".outbox-";
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() > prefix.size() + 5 && file.starts_with(prefix) && file.ends_with(".json")) {
      std::error_code rm;
      if (std::filesystem::remove(it->path(), rm)) ++removed;
    }
  }
  return removed;
}

}  // namespace velto::sync
