/*
 * Moves data that an older build kept as JSON in the key-value store, and commands still waiting
 * in the outbox, into the ledger tables. The cache converters parse each value leniently, rename
 * its keys to those of a ledger record and write it with server origin, while queued commands
 * mostly become rows of local origin and have their outbox entry stamped with the entity they act
 * on. The converters leave a row that already exists as it is, so running them again adds no
 * second row. Order matters: tills come before order lists, which read a till's branch, and orders
 * before refunds, which may need the till of an order. The first database error ends the run and
 * is handed up, whereas a record without a usable id is skipped.
 */
#include "core/schema/legacy.h"

#include <tuple>

#include "api/models/queued_commands.h"
#include "base/json/json.h"
#include "core/ledger/overlay.h"
#include "core/ledger/peer_settle.h"
#include "core/ledger/projection.h"
#include "core/ledger/resolve.h"
#include "core/ledger/writer.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/outbox.h"
#include "rules/member.h"

namespace velto::schema {

namespace {

// Lives as long as the program, so member can return a reference to it when a key is missing.
const json::Value kNull;

// The result refers into the record or to kNull, so the record has to outlive it. Giving a null
// value instead of a pointer lets callers chain lookups, such as payload, then request, then
// items, without a check between them.
const json::Value& member(const json::Value& record, std::string_view key) {
  const json::Value* v = record.find(key);
  return v != nullptr ? *v : kNull;
}

// The value under `key` as it stands, null when missing.
json::Value copied(const json::Value& record, std::string_view key) { return member(record, key); }

// Absent text becomes JSON null, not an empty string, so a reader can tell the two apart.
json::Value text_or_null(std::optional<std::string_view> text) {
  return text ? json::Value(*text) : json::Value();
}

// A non-empty string under `key` as JSON, else null.
json::Value text_json(const json::Value& record, std::string_view key) {
  return text_or_null(ledger::json_text(record, key));
}

// Keeps "not recorded" apart from zero: a missing change_given stays null, while a recorded 0
// stays 0.
json::Value int_or_null(std::optional<std::int64_t> v) { return v ? json::Value(*v) : json::Value(); }

// A payload that does not decode: the same keys read one by one, so that the sale still shows
// in its till; a missing time is the moment the teller acted.
ledger::LocalSaleFields sale_from_payload(const json::Value& payload, std::string_view device_branch,
                                          const store::OutboxEntry& entry) {
  const json::Value& r = member(payload, "request");
  ledger::LocalSaleFields s;
  s.branch_id = std::string(ledger::json_text(r, "branch_id").value_or(device_branch));
  // The first non-empty name wins: till_id, then shift_id, then the till column of the outbox
  // entry. With none of them the till is empty text and the sale is still written.
  if (auto till = ledger::json_text(r, "till_id"))
    s.till_id = std::string(*till);
  else if (auto shift = ledger::json_text(r, "shift_id"))
    s.till_id = std::string(*shift);
  else s.till_id = entry.till_id.value_or("");
  const json::Value& device = member(payload, "device");
  // A number given by the device decides the branch. Then number, code, display number and
  // verification are filled together; otherwise the request's own number is used alone and the
  // other three are left as they were constructed.
  if (auto number = ledger::json_int(device, "order_number")) {
    // Read with as_string, not json_text, and a missing code becomes empty text, so device_code is
    // text whenever the device gave a number.
    const std::string* code = member(device, "device_code").as_string();
    const std::string device_code = code != nullptr ? *code : std::string();
    s.order_number = json::Value(*number);
    s.device_code = json::Value(device_code);
    s.display_number = rules::display_order_number(device_code, *number);
    s.verification = text_json(device, "verification");
  } else {
    s.order_number = int_or_null(ledger::json_int(r, "order_number"));
  }
  s.order_ref = text_json(r, "order_ref");
  // Sums that enter the totals fall back to 0, while amount_tendered and change_given below stay
  // null when missing, since 0 would claim that something was counted.
  s.subtotal = ledger::json_int(r, "subtotal").value_or(0);
  s.discount_type = text_json(r, "discount_type");
  s.discount_amount = ledger::json_int(r, "discount_amount").value_or(0);
  s.discount_id = text_json(r, "discount_id");
  s.discount_kind = text_json(r, "discount_kind");
  s.discount_percent_bps = int_or_null(ledger::json_int(r, "discount_percent_bps"));
  s.discount_applied_by = text_json(r, "discount_applied_by");
  s.discount_approval_id = text_json(r, "discount_approval_id");
  s.tax_amount = ledger::json_int(r, "tax_amount").value_or(0);
  s.total_amount = ledger::json_int(r, "total_amount").value_or(0);
  s.amount_tendered = int_or_null(ledger::json_int(r, "amount_tendered"));
  s.change_given = int_or_null(ledger::json_int(r, "change_given"));
  s.tip_amount = ledger::json_int(r, "tip_amount").value_or(0);
  if (auto tip_method = ledger::json_text(r, "tip_payment_method")) s.tip_payment_method = std::string(*tip_method);
  s.payment_method = std::string(ledger::json_text(r, "payment_method").value_or(""));
  // Without an array the splits are not set at all, which differs from an array that yields an
  // empty list.
  if (const json::Array* splits = member(r, "payment_splits").as_array()) {
    std::vector<std::pair<std::string, std::int64_t>> pairs;
    for (ledger::SettleLeg& leg : ledger::peer_payment_splits(*splits)) pairs.emplace_back(std::move(leg.method), leg.amount);
    s.splits = std::move(pairs);
  }
  // as_string keeps an empty name as empty text, where the fields read by text_json would turn it
  // into null.
  const std::string* customer_name = member(r, "customer_name").as_string();
  s.customer_name = customer_name != nullptr ? json::Value(*customer_name) : json::Value();
  s.customer_id = text_json(r, "customer_id");
  s.notes = text_json(r, "notes");
  s.created_at = json::Value(ledger::json_text(r, "created_at").value_or(entry.event_at));
  const json::Value& items = member(r, "items");
  // Anything but an array becomes null, so later readers meet either a list or nothing.
  s.local_items = items.is_array() ? items : json::Value();
  return s;
}

// --- store helpers ---

Result<bool> row_exists(ledger::LedgerConn db, std::string_view type_word, std::string_view key) {
  auto row = ledger::ledger_get(db, type_word, key);
  if (!row) return fail(std::move(row.error()));
  return row->has_value();
}

// Flags a till as one whose rows are all held here. An id without a row changes nothing and is no
// error, so callers write the row first.
Result<void> mark_till_complete(ledger::LedgerConn db, std::string_view till_id) {
  if (auto r = db.conn.execute("UPDATE ledger_tills SET complete=1 WHERE id=?1", till_id); !r)
    return fail(sqlite::to_velto_error(r.error()));
  return {};
}

// --- the records an older build cached ---

json::Value legacy_till_record(const json::Value& s, std::string_view branch_id) {
  json::Object o;
  o.set("id", copied(s, "id"));
  o.set("branch_id", json::Value(branch_id));
  o.set("teller_id", json::Value(""));
  o.set("teller_name", copied(s, "teller_name"));
  o.set("status", copied(s, "status"));
  o.set("opening_cash", copied(s, "opening_cash_minor"));
  o.set("closing_cash_declared", copied(s, "closing_declared_minor"));
  o.set("closing_cash_system", copied(s, "closing_system_minor"));
  o.set("cash_discrepancy", copied(s, "discrepancy_minor"));
  o.set("opened_at", copied(s, "opened_at"));
  o.set("closed_at", copied(s, "closed_at"));
  o.set("device_code", copied(s, "device_code"));
  o.set("verification", copied(s, "verification"));
  o.set("opened_while_another_open", copied(s, "opened_while_another_open"));
  o.set("reconciliation_status", copied(s, "reconciliation_status"));
  return json::Value(std::move(o));
}

// Branch and till come from the caller, who knows them from the cache key and the till's row. The
// payment legs and items are written as empty arrays, so an order converted from a list has its
// totals but no lines.
json::Value legacy_order_record(const json::Value& s, std::string_view branch_id, std::string_view till_id) {
  json::Object o;
  o.set("id", copied(s, "id"));
  o.set("branch_id", json::Value(branch_id));
  o.set("till_id", json::Value(till_id));
  o.set("order_number", copied(s, "order_number"));
  o.set("subtotal", copied(s, "subtotal_minor"));
  o.set("tax_amount", copied(s, "tax_minor"));
  o.set("total_amount", copied(s, "total_minor"));
  o.set("payment_method", copied(s, "payment_label"));
  o.set("status", copied(s, "status"));
  o.set("created_at", copied(s, "created_at"));
  o.set("teller_name", copied(s, "teller_name"));
  o.set("order_type", copied(s, "order_type"));
  o.set("customer_name", copied(s, "customer_name"));
  o.set("price_flagged", copied(s, "price_flagged"));
  o.set("order_ref", copied(s, "order_ref"));
  o.set("display_number", copied(s, "display_number"));
  o.set("payment_legs", json::Value(json::Array{}));
  o.set("items", json::Value(json::Array{}));
  return json::Value(std::move(o));
}

// The till is taken from the cache key, not from the movement itself. Amounts keep their sign and
// scale.
json::Value legacy_cash_record(const json::Value& m, std::string_view till_id) {
  json::Object o;
  o.set("id", copied(m, "id"));
  o.set("client_ref", copied(m, "client_ref"));
  o.set("till_id", json::Value(till_id));
  o.set("amount", copied(m, "amount_minor"));
  o.set("kind", copied(m, "kind"));
  o.set("note", copied(m, "note"));
  o.set("moved_by_name", copied(m, "moved_by_name"));
  o.set("created_at", copied(m, "created_at"));
  return json::Value(std::move(o));
}

json::Value legacy_refund_record(const json::Value& r, std::string_view till_id) {
  json::Object o;
  o.set("id", copied(r, "id"));
  o.set("client_ref", copied(r, "client_ref"));
  o.set("order_id", copied(r, "order_id"));
  o.set("till_id", json::Value(till_id));
  o.set("amount", copied(r, "amount_minor"));
  o.set("method", copied(r, "method"));
  o.set("is_cash", copied(r, "is_cash"));
  o.set("reason", copied(r, "reason"));
  o.set("note", copied(r, "note"));
  o.set("issued_at", copied(r, "issued_at"));
  o.set("issued_by_name", copied(r, "issued_by_name"));
  // Three outcomes: a missing key gives an empty array, an array is converted line by line, and
  // any other value, an explicit null included, gives null.
  const json::Value* lines = r.find("lines");
  if (lines == nullptr) o.set("lines", json::Value(json::Array{}));
  else if (const json::Array* arr = lines->as_array()) o.set("lines", json::Value(legacy_refund_lines(*arr)));
  else o.set("lines", json::Value());
  return json::Value(std::move(o));
}

// The record the resolver is asked about: the id and the one further key that names the row.
json::Value lookup_record(const json::Value& source, std::string_view id, std::string_view other_key) {
  json::Object o;
  o.set("id", json::Value(id));
  o.set(std::string(other_key), copied(source, other_key));
  return json::Value(std::move(o));
}

// Whether the record, resolved like a write of it would be, already has a row.
Result<bool> resolved_row_exists(ledger::LedgerConn db, std::string_view type_word, const json::Value& lookup,
                                 std::string_view id) {
  // First finds the key that a write of this record would use, then looks for that key. Checking
  // the bare id alone could miss a row stored under another key and lead to a duplicate.
  auto key = ledger::ledger_resolve_key(db, type_word, lookup, id);
  if (!key) return fail(std::move(key.error()));
  return row_exists(db, type_word, *key);
}

Result<void> convert_cached_tills(ledger::LedgerConn db, std::string_view branch_id) {
  auto text = store::kv_value_on(db.conn, "cache:tills");
  if (!text) return fail(std::move(text.error()));
  // A cache that was never written is a normal state, not a failure.
  if (!*text) return {};
  for (const json::Value& till : legacy_json_list(**text)) {
    auto id = ledger::json_text(till, "id");
    if (!id) continue;
    auto exists = row_exists(db, ledger::kTill, *id);
    if (!exists) return fail(std::move(exists.error()));
    // The ledger's own row wins over the cached copy, which may be older.
    if (*exists) continue;
    if (auto w = ledger::ledger_upsert(db, ledger::kTill, *id, legacy_till_record(till, branch_id),
                                       ledger::LedgerWriteOrigin::Server());
        !w)
      return fail(std::move(w.error()));
  }
  return {};
}

Result<void> convert_cached_order_lists(ledger::LedgerConn db, std::string_view branch_id) {
  // An order found under both prefixes is written from the till_orders list, since that one is
  // scanned first and the second meeting finds the row.
  for (std::string_view prefix : {std::string_view("cache:till_orders:"), std::string_view("cache:shift_orders:")}) {
    auto entries = store::kv_scan_prefix_on(db.conn, prefix);
    if (!entries) return fail(std::move(entries.error()));
    for (const auto& [key, value] : *entries) {
      const std::string_view till_id = strip_key_prefix(key, prefix);
      // A key that ends in nothing, "old" or "fresh" is not taken for a till, so no orders are
      // filed under those words.
      if (till_id.empty() || till_id == "old" || till_id == "fresh") continue;
      // Relies on convert_cached_tills having run: without the till's row its orders would get the
      // caller's branch instead of the till's own.
      auto till_branch = sqlite::to_result(db.conn.query_optional<std::string>("SELECT branch_id FROM ledger_tills WHERE id=?1", till_id));
      if (!till_branch) return fail(std::move(till_branch.error()));
      // The outer optional is empty when there is no till row, the inner text when the row has no
      // branch. Both cases fall back to branch_id.
      const std::string branch = *till_branch && !(*till_branch)->empty() ? **till_branch : std::string(branch_id);
      for (const json::Value& order : legacy_json_list(value)) {
        auto id = ledger::json_text(order, "id");
        if (!id) continue;
        // Asked with both the id and the order_ref, so an order that the ledger can recognise by
        // either is not written twice.
        auto exists = resolved_row_exists(db, ledger::kOrder, lookup_record(order, *id, "order_ref"), *id);
        if (!exists) return fail(std::move(exists.error()));
        if (*exists) continue;
        if (auto w = ledger::ledger_upsert(db, ledger::kOrder, *id, legacy_order_record(order, branch, till_id),
                                           ledger::LedgerWriteOrigin::Server());
            !w)
          return fail(std::move(w.error()));
      }
    }
  }
  return {};
}

Result<void> convert_cached_cash(ledger::LedgerConn db) {
  auto entries = store::kv_scan_prefix_on(db.conn, "cache:cash:");
  if (!entries) return fail(std::move(entries.error()));
  for (const auto& [key, value] : *entries) {
    // The rest of the key is the till id, which is why the records need no till of their own.
    // "cache:cash:t1" files its movements under t1.
    const std::string_view till_id = strip_key_prefix(key, "cache:cash:");
    for (const json::Value& movement : legacy_json_list(value)) {
      auto id = ledger::json_text(movement, "id");
      if (!id) continue;
      // client_ref takes part in the lookup so that a movement first written under its client
      // reference is recognised.
      auto exists = resolved_row_exists(db, ledger::kCashMovement, lookup_record(movement, *id, "client_ref"), *id);
      if (!exists) return fail(std::move(exists.error()));
      if (*exists) continue;
      if (auto w = ledger::ledger_upsert(db, ledger::kCashMovement, *id, legacy_cash_record(movement, till_id),
                                         ledger::LedgerWriteOrigin::Server());
          !w)
        return fail(std::move(w.error()));
    }
  }
  return {};
}

Result<void> convert_cached_order_details(ledger::LedgerConn db) {
  auto entries = store::kv_scan_prefix_on(db.conn, "cache:order:");
  if (!entries) return fail(std::move(entries.error()));
  for (const auto& [key, value] : *entries) {
    const std::string order_id(strip_key_prefix(key, "cache:order:"));
    // The value may be a single object or an array. Only the first element counts, since the key
    // names one order.
    auto list = legacy_json_list(value);
    if (list.empty()) continue;
    const json::Value& order = list.front();
    // Stored before the object check and for any non-null value, as it was cached. An existing
    // detail is kept, and fetched_at is the time of this conversion, not of the original fetch.
    auto put = db.conn.execute(
        "INSERT INTO order_details(order_id, raw, fetched_at) VALUES(?1, ?2, ?3) ON CONFLICT(order_id) DO NOTHING",
        order_id, json::to_string(order), db.now_ms());
    if (!put) return fail(sqlite::to_velto_error(put.error()));
    // Only an order record makes a ledger order; anything else would be a row of defaults.
    if (!order.is_object()) continue;
    // Resolved from the full record, with the id from the key standing in as its name, so the
    // order can land on a row it already has.
    auto resolved = ledger::ledger_resolve_key(db, ledger::kOrder, order, order_id);
    if (!resolved) return fail(std::move(resolved.error()));
    auto exists = row_exists(db, ledger::kOrder, *resolved);
    if (!exists) return fail(std::move(exists.error()));
    // An order already written from a list keeps that row, and its full record then goes only into
    // order_details.
    if (*exists) continue;
    // Written without renaming keys, unlike the list entries, which pass through
    // legacy_order_record.
    if (auto w = ledger::ledger_upsert(db, ledger::kOrder, *resolved, order, ledger::LedgerWriteOrigin::Server()); !w)
      return fail(std::move(w.error()));
  }
  return {};
}

Result<void> convert_cached_till_reports(ledger::LedgerConn db) {
  // Both prefixes fill the same table. If a till has a report under each, the first insert stays
  // because a conflict does nothing.
  for (std::string_view prefix : {std::string_view("cache:till_report:"), std::string_view("cache:shift_report:")}) {
    auto entries = store::kv_scan_prefix_on(db.conn, prefix);
    if (!entries) return fail(std::move(entries.error()));
    for (const auto& [key, value] : *entries) {
      auto list = legacy_json_list(value);
      // Nothing is stored for a value that parses to null or to an empty array, so such a till
      // gets no report row.
      if (list.empty()) continue;
      auto put = db.conn.execute(
          "INSERT INTO till_reports(till_id, raw, fetched_at) VALUES(?1, ?2, ?3) ON CONFLICT(till_id) DO NOTHING",
          strip_key_prefix(key, prefix), json::to_string(list.front()), db.now_ms());
      if (!put) return fail(sqlite::to_velto_error(put.error()));
    }
  }
  return {};
}

Result<void> convert_cached_refunds(ledger::LedgerConn db) {
  constexpr std::string_view kPrefix = "cache:refunds:";
  constexpr std::string_view kTillPrefix = "cache:refunds:shift:";
  // One scan covers both kinds of key, because the till prefix begins with the general one.
  // "cache:refunds:shift:t1" gives the till t1, while "cache:refunds:o9" gives none and leaves
  // each refund to find its till through its order.
  auto entries = store::kv_scan_prefix_on(db.conn, kPrefix);
  if (!entries) return fail(std::move(entries.error()));
  for (const auto& [key, value] : *entries) {
    std::optional<std::string> key_till;
    if (std::string_view(key).starts_with(kTillPrefix)) key_till = key.substr(kTillPrefix.size());
    for (const json::Value& group : legacy_json_list(value)) {
      // The cached value holds groups, each with its own array of refunds. A group without that
      // array is passed over and the others still convert.
      const json::Array* refunds = member(group, store::view::refunds).as_array();
      if (refunds == nullptr) continue;
      for (const json::Value& refund : *refunds) {
        auto id = ledger::json_text(refund, "id");
        if (!id) continue;
        const json::Value lookup = lookup_record(refund, *id, "client_ref");
        // A refund still queued is the outbox's: its command becomes its row.
        if (member(refund, "queued") == json::Value(true)) continue;
        auto resolved = ledger::ledger_resolve_key(db, ledger::kRefund, lookup, *id);
        if (!resolved) return fail(std::move(resolved.error()));
        auto exists = row_exists(db, ledger::kRefund, *resolved);
        if (!exists) return fail(std::move(exists.error()));
        if (*exists) continue;
        // Copied afresh for each refund, so a till found through one refund's order is not carried
        // over to the next refund in the list.
        std::optional<std::string> till = key_till;
        if (!till) {
          // A list kept per order names no till: the refunded order's row gives it.
          const auto order_id = ledger::json_text(refund, "order_id");
          if (!order_id) continue;
          // Needs the orders to be in the ledger already, which is why the refunds are converted
          // last.
          auto okey = ledger::ledger_order_okey(db, *order_id);
          if (!okey) return fail(std::move(okey.error()));
          if (!*okey) continue;
          auto order_till = sqlite::to_result(db.conn.query_optional<std::string>("SELECT till_id FROM ledger_orders WHERE okey=?1", **okey));
          if (!order_till) return fail(std::move(order_till.error()));
          // A refund whose till can't be found is left out instead of being written with no till.
          if (!*order_till || (*order_till)->empty()) continue;
          till = std::move(**order_till);
        }
        if (auto w = ledger::ledger_upsert(db, ledger::kRefund, *id, legacy_refund_record(refund, *till),
                                           ledger::LedgerWriteOrigin::Server());
            !w)
          return fail(std::move(w.error()));
      }
    }
  }
  return {};
}

// --- queued commands ---

struct Converted {
  std::string entity_type;
  std::string entity_id;
};

// The till column of the entry, when it has one.
std::optional<std::string_view> entry_till(const store::OutboxEntry& e) {
  // The view points into the entry, so it is valid only while the entry is.
  if (e.till_id) return std::string_view(*e.till_id);
  return std::nullopt;
}

json::Value queued_till_record(const store::OutboxEntry& e, const json::Value& payload, const json::Value& request,
                               std::string_view id, std::string_view device_branch, std::string_view teller_name) {
  json::Object o;
  o.set("id", json::Value(id));
  o.set("branch_id", json::Value(ledger::json_text(payload, "branch_id").value_or(device_branch)));
  o.set("teller_id", json::Value(e.user_id.value_or("")));
  o.set("teller_name", json::Value(teller_name));
  o.set("status", json::Value("open"));
  // Taken over as it stands, whatever its JSON type, with 0 when the key is missing.
  const json::Value* opening = request.find("opening_cash");
  o.set("opening_cash", opening != nullptr ? *opening : json::Value(0));
  // A reason is what marks the opening cash as edited. An empty reason counts as none, so the flag
  // is then false and the reason null.
  const auto edit_reason = ledger::json_text(request, "edit_reason");
  o.set("opening_cash_was_edited", json::Value(edit_reason.has_value()));
  o.set("opening_cash_edit_reason", text_or_null(edit_reason));
  o.set("opened_at", json::Value(ledger::json_text(request, "opened_at").value_or(e.event_at)));
  o.set("device_id", text_json(payload, "device_id"));
  o.set("device_code", text_json(payload, "device_code"));
  o.set("verification", text_json(payload, "verification"));
  return json::Value(std::move(o));
}

json::Value queued_refund_record(const store::OutboxEntry& e, const json::Value& request, std::string_view id,
                                 std::string_view teller_name, std::span<const menu::CachedPaymentMethod> methods) {
  // Here the till keys are looked up in the request, while queued_cash_record looks for them in
  // the payload around it. The outbox column is the last resort in both.
  std::optional<std::string_view> till = ledger::json_text(request, "till_id");
  if (!till) till = ledger::json_text(request, "shift_id");
  if (!till) till = entry_till(e);
  const std::string_view method = ledger::json_text(request, "method").value_or("");
  json::Object o;
  o.set("id", json::Value(id));
  // The same id serves as client_ref, so a lookup by client reference also leads to this row.
  o.set("client_ref", json::Value(id));
  o.set("order_id", text_json(request, "order_id"));
  o.set("till_id", text_or_null(till));
  const json::Value* amount = request.find("amount");
  o.set("amount", amount != nullptr ? *amount : json::Value(0));
  o.set("method", json::Value(method));
  // Worked out from the payment methods passed in at conversion time, since the command itself is
  // not asked whether its method is cash.
  o.set("is_cash", json::Value(menu::method_is_cash(methods, method)));
  o.set("reason", text_json(request, "reason"));
  o.set("note", text_json(request, "note"));
  o.set("issued_by_name", json::Value(teller_name));
  o.set("issued_at", json::Value(ledger::json_text(request, "issued_at").value_or(e.event_at)));
  o.set("lines", json::Value(json::Array{}));
  return json::Value(std::move(o));
}

json::Value queued_cash_record(const store::OutboxEntry& e, const json::Value& payload, const json::Value& request,
                               std::string_view id, std::string_view teller_name) {
  std::optional<std::string_view> till = ledger::json_text(payload, "till_id");
  if (!till) till = ledger::json_text(payload, "shift_id");
  if (!till) till = entry_till(e);
  const std::int64_t amount = ledger::json_int(request, "amount").value_or(0);
  json::Object o;
  o.set("id", json::Value(id));
  o.set("client_ref", json::Value(id));
  o.set("till_id", text_or_null(till));
  o.set("amount", json::Value(amount));
  // A kind named by the request wins. Otherwise the sign decides: -500 gives pay_out, 500 gives
  // pay_in.
  o.set("kind", json::Value(ledger::json_text(request, "kind").value_or(cash_kind_for_amount(amount))));
  o.set("corrects_id", text_json(request, "corrects_id"));
  o.set("note", text_json(request, "note"));
  o.set("moved_by_name", json::Value(teller_name));
  o.set("created_at", json::Value(ledger::json_text(request, "created_at").value_or(e.event_at)));
  return json::Value(std::move(o));
}

// Turns one outbox entry at a time into the ledger entity it acts on. The class keeps views and a
// reference instead of copies, so the branch id, the payment methods and the teller names must
// outlive it.
class QueuedConversion {
 public:
  QueuedConversion(ledger::LedgerConn db, std::string_view branch_id,
                   std::span<const menu::CachedPaymentMethod> methods, const TellerNames& tellers)
      : db_(db), branch_id_(branch_id), methods_(methods), tellers_(tellers) {}

  // The entity the entry acts on, after writing its row when missing; none to leave it alone.
  Result<std::optional<Converted>> convert(const store::OutboxEntry& e) {
    // Kept as a named local because request refers into it for the rest of the call.
    const json::Value payload = ledger::parse_lenient(e.payload);
    const json::Value& request = member(payload, "request");
    const std::string teller_name = teller_name_for(tellers_, e.user_id);
    const std::string_view op = e.op_type;

    if (op == store::op::open_till || op == store::op::open_shift) {
      // The id in the request comes first and the entry's own id is the fallback. The same id must
      // serve for the check, the row and the stamp, or the entry would point at a different till.
      const std::string id(ledger::json_text(request, "id").value_or(e.id));
      auto exists = row_exists(db_, ledger::kTill, id);
      if (!exists) return fail(std::move(exists.error()));
      if (!*exists) {
        auto w = ledger::ledger_upsert(db_, ledger::kTill, id,
                                       queued_till_record(e, payload, request, id, branch_id_, teller_name),
                                       ledger::LedgerWriteOrigin::Local());
        if (!w) return fail(std::move(w.error()));
      }
      // Done for a till that already had a row as well: a queued opening means the till was opened
      // here, whoever wrote the row.
      if (auto r = mark_till_complete(db_, id); !r) return fail(std::move(r.error()));
      return Converted{std::string(ledger::kTill), id};
    }
    // Closing only names its till and writes no row, so the till is expected from an earlier
    // opening or from the caches.
    if (op == store::op::close_till || op == store::op::close_shift) {
      std::optional<std::string_view> till = ledger::json_text(payload, "till_id");
      if (!till) till = ledger::json_text(payload, "shift_id");
      if (!till) till = entry_till(e);
      // An empty optional is a success that tells the caller to leave the entry unstamped. It is
      // not an error and does not stop the run.
      if (!till) return std::optional<Converted>{};
      return Converted{std::string(ledger::kTill), std::string(*till)};
    }
    if (op == store::op::void_order) {
      const std::string order_id(ledger::json_text(payload, "order_id").value_or(""));
      // The order may be stored under a key other than the id in the command, so the stamp uses
      // the key found. If there is no such order, the id from the command is used and no row is
      // made.
      auto okey = ledger::ledger_order_okey(db_, order_id);
      if (!okey) return fail(std::move(okey.error()));
      return Converted{std::string(ledger::kOrder), okey->value_or(order_id)};
    }
    if (op == store::op::create_order) {
      auto okey = ledger::ledger_order_okey(db_, e.id);
      if (!okey) return fail(std::move(okey.error()));
      if (!*okey) {
        // The full decoder is tried first. When it fails, the sale is pieced together key by key,
        // so one bad field doesn't keep a sale out of its till.
        const auto cmd = api::decode_create_order_payload_value(payload);
        const ledger::LocalSaleFields sale =
            cmd ? ledger::local_sale_fields(*cmd) : sale_from_payload(payload, branch_id_, e);
        auto w =
            ledger::ledger_upsert(db_, ledger::kOrder, e.id,
                                  ledger::local_sale_json(sale, e.id, e.user_id.value_or(""), teller_name, methods_),
                                  ledger::LedgerWriteOrigin::Local());
        if (!w) return fail(std::move(w.error()));
      }
      return Converted{std::string(ledger::kOrder), e.id};
    }
    if (op == store::op::refund_order) {
      // The fallback is the idempotency key, unlike cash movements and sales, which fall back on
      // or use the entry's id.
      const std::string id(ledger::json_text(request, "client_ref").value_or(e.idempotency_key));
      auto exists = row_exists(db_, ledger::kRefund, id);
      if (!exists) return fail(std::move(exists.error()));
      if (!*exists) {
        auto w =
            ledger::ledger_upsert(db_, ledger::kRefund, id, queued_refund_record(e, request, id, teller_name, methods_),
                                  ledger::LedgerWriteOrigin::Local());
        if (!w) return fail(std::move(w.error()));
      }
      return Converted{std::string(ledger::kRefund), id};
    }
    if (op == store::op::cash_movement) {
      const std::string id(ledger::json_text(request, "client_ref").value_or(e.id));
      auto exists = row_exists(db_, ledger::kCashMovement, id);
      if (!exists) return fail(std::move(exists.error()));
      if (!*exists) {
        auto w = ledger::ledger_upsert(db_, ledger::kCashMovement, id,
                                       queued_cash_record(e, payload, request, id, teller_name),
                                       ledger::LedgerWriteOrigin::Local());
        if (!w) return fail(std::move(w.error()));
      }
      return Converted{std::string(ledger::kCashMovement), id};
    }
    if (op == store::op::settle_open_ticket) {
      const auto ticket_id = ledger::json_text(payload, "ticket_id");
      // Without a ticket id there is no order to write or to point at, so the entry stays as it
      // is.
      if (!ticket_id) return std::optional<Converted>{};
      auto okey = ledger::ledger_order_okey(db_, *ticket_id);
      if (!okey) return fail(std::move(okey.error()));
      // Only a ticket with no order yet is projected, so an order that was already written keeps
      // its fuller data.
      if (!*okey) {
        if (auto r = write_settled_ticket(e, request, *ticket_id, teller_name); !r) return fail(std::move(r.error()));
      }
      return Converted{std::string(ledger::kOrder), std::string(*ticket_id)};
    }
    // Commands of other kinds have no ledger row of their own here and pass through untouched.
    return std::optional<Converted>{};
  }

 private:
  // Builds the order from two sources: the bill from the cached open ticket, and the payment, till
  // and tip from the queued request. The order is stored under the ticket's id, which is also the
  // id convert returns.
  Result<void> write_settled_ticket(const store::OutboxEntry& e, const json::Value& request, std::string_view ticket_id,
                                    std::string_view teller_name) {
    auto cached = store::kv_value_on(db_.conn, "cache:open_tickets");
    if (!cached) return fail(std::move(cached.error()));
    // Without its cached ticket the bill is all zeros; the server's order corrects it on replay.
    std::optional<json::Value> ticket;
    if (*cached) ticket = find_by_id(legacy_json_list(**cached), ticket_id);
    const ledger::TicketBillView bill = cached_ticket_bill(ticket.value_or(json::Value()));
    std::vector<ledger::SettleLeg> legs;
    // No array leaves the legs empty, and payment_method alone then says how the ticket was paid.
    if (const json::Array* splits = member(request, "payment_splits").as_array()) legs = ledger::peer_payment_splits(*splits);
    std::optional<std::string_view> till = ledger::json_text(request, "till_id");
    if (!till) till = ledger::json_text(request, "shift_id");
    if (!till) till = entry_till(e);
    std::optional<std::string> tip_method;
    if (auto m = ledger::json_text(request, "tip_payment_method")) tip_method = std::string(*m);
    // The order's time is the moment of the queued entry, not of the ticket's opening. Designated
    // initialisers must follow the order in which the struct declares its fields, so a new field
    // goes in its declared place.
    const ledger::SettledTicket t{
        .ticket_id = std::string(ticket_id),
        .branch_id = std::string(branch_id_),
        .till_id = std::string(till.value_or("")),
        .teller_id = e.user_id.value_or(""),
        .teller_name = std::string(teller_name),
        .payment_method = std::string(ledger::json_text(request, "payment_method").value_or("")),
        .legs = std::move(legs),
        .bill = bill,
        .service_charge_waived_by = std::nullopt,
        .tip_amount = ledger::json_int(request, "tip_amount").value_or(0),
        .tip_payment_method = std::move(tip_method),
        .created_at = std::string(e.event_at)};
    auto w = ledger::ledger_upsert(db_, ledger::kOrder, ticket_id, ledger::project_settled_ticket(t, methods_),
                                   ledger::LedgerWriteOrigin::Local());
    if (!w) return fail(std::move(w.error()));
    return {};
  }

  ledger::LedgerConn db_;
  std::string_view branch_id_;
  std::span<const menu::CachedPaymentMethod> methods_;
  const TellerNames& tellers_;
};

}  // namespace

// --- lenient readers ---

std::vector<json::Value> legacy_json_list(std::string_view text) {
  json::Value v = ledger::parse_lenient(text);
  if (v.is_null()) return {};
  if (json::Array* arr = v.as_array()) return std::move(*arr);
  std::vector<json::Value> one;
  one.push_back(std::move(v));
  return one;
}

// Removes the prefix as often as it repeats, so "till:rec:till:rec:t1" also gives t1. The result
// is a view into key and must not outlive it.
std::string_view strip_key_prefix(std::string_view key, std::string_view prefix) {
  // Every string starts with the empty prefix and removing it shortens nothing, so the loop below
  // would never end without this return.
  if (prefix.empty()) return key;
  while (key.starts_with(prefix)) key.remove_prefix(prefix.size());
  return key;
}

// Takes the list by value so that the match can be moved out instead of copied. The first match
// wins, and a record without an id matches nothing.
std::optional<json::Value> find_by_id(std::vector<json::Value> values, std::string_view id) {
  for (json::Value& v : values) {
    if (ledger::json_text(v, "id") == id) return std::move(v);
  }
  return std::nullopt;
}

// A missing user and a user without a known name both give empty text, so callers need no separate
// case.
std::string teller_name_for(const TellerNames& names, const std::optional<std::string>& user_id) {
  if (!user_id) return {};
  auto it = names.find(*user_id);
  return it != names.end() ? it->second : std::string();
}

// Zero counts as pay_in, as only amounts below zero are paid out.
std::string_view cash_kind_for_amount(std::int64_t amount) { return amount < 0 ? "pay_out" : "pay_in"; }

// Renames qty, amount_minor and restocked to quantity, amount and restock without changing the
// values. Each input line gives one output line, so the count and order stay the same.
json::Array legacy_refund_lines(std::span<const json::Value> lines) {
  json::Array out;
  out.reserve(lines.size());
  for (const json::Value& line : lines) {
    json::Object o;
    o.set("item_name", copied(line, "item_name"));
    o.set("quantity", copied(line, "qty"));
    o.set("amount", copied(line, "amount_minor"));
    o.set("restock", copied(line, "restocked"));
    out.emplace_back(std::move(o));
  }
  return out;
}

// Hands the ticket's own settle amount, or 0 when there is none, to bill_from_json along with the
// bill, so a ticket without a bill object can still be read.
ledger::TicketBillView cached_ticket_bill(const json::Value& ticket) {
  const json::Value& bill = member(ticket, "bill");
  return ledger::bill_from_json(bill, ledger::peer_settle_amount(std::nullopt, ticket).value_or(0));
}

// --- the conversions ---

// Written without the views, then the record put back whole: nothing of it is lost.
Result<std::string> upsert_server_till(ledger::LedgerConn db, std::string_view key, const json::Value& record,
                                       ledger::LedgerWriteOrigin origin) {
  if (record.find("spot_views") == nullptr) return ledger::ledger_upsert(db, ledger::kTill, key, record, origin);
  // Works on a copy because the full record is needed again for the raw column.
  json::Value without = record;
  // as_object needs no check here: the key was found a moment ago, so the record is an object.
  without.as_object()->erase("spot_views");
  auto written = ledger::ledger_upsert(db, ledger::kTill, key, without, origin);
  if (!written) return written;
  // Uses the key the upsert returned, which need not be the one passed in. The order matters too,
  // since the upsert comes first to create the row that this statement updates.
  if (auto r = db.conn.execute("UPDATE ledger_tills SET raw=?1 WHERE id=?2", json::to_string(record), *written); !r)
    return fail(sqlite::to_velto_error(r.error()));
  return written;
}

// Moves the tills stored one per key into the ledger. Where each till was opened decides its
// origin: a till with a live opening command in the outbox is written as local and marked
// complete, any other as a server record.
Result<void> migrate_till_cache_rows(ledger::LedgerConn db) {
  constexpr std::string_view kPrefix = "till:rec:";
  auto entries = store::kv_scan_prefix_on(db.conn, kPrefix);
  if (!entries) return fail(std::move(entries.error()));
  for (const auto& [key, value] : *entries) {
    const std::string_view id = strip_key_prefix(key, kPrefix);
    const json::Value record = ledger::parse_lenient(value);
    // A value that parses to null has nothing to store, and one such entry doesn't hold up the
    // rest.
    if (record.is_null()) continue;
    auto exists = row_exists(db, ledger::kTill, id);
    if (!exists) return fail(std::move(exists.error()));
    if (*exists) continue;
    // A till whose opening is still queued was opened here: every row of it is held here.
    auto opened_here = sqlite::to_result(db.conn.query_optional<std::int64_t>(
        "SELECT 1 FROM outbox WHERE id=?1 AND op_type IN ('open_till','open_shift') AND status IN "
        "('pending','inflight','dead')",
        id));
    if (!opened_here) return fail(std::move(opened_here.error()));
    if (opened_here->has_value()) {
      if (auto w = ledger::ledger_upsert(db, ledger::kTill, id, record, ledger::LedgerWriteOrigin::Local()); !w)
        return fail(std::move(w.error()));
      if (auto r = mark_till_complete(db, id); !r) return r;
    } else if (auto w = upsert_server_till(db, id, record, ledger::LedgerWriteOrigin::Server()); !w) {
      return fail(std::move(w.error()));
    }
  }
  return {};
}

// The sequence is part of the contract: tills give the order lists their branch, the lists and
// then the details create orders, and the refunds read their till from those orders. Moving a step
// up can lose a refund or file an order under the wrong branch.
Result<void> convert_legacy_kv_caches(ledger::LedgerConn db, std::string_view branch_id) {
  if (auto r = convert_cached_tills(db, branch_id); !r) return r;
  if (auto r = convert_cached_order_lists(db, branch_id); !r) return r;
  if (auto r = convert_cached_cash(db); !r) return r;
  if (auto r = convert_cached_order_details(db); !r) return r;
  if (auto r = convert_cached_till_reports(db); !r) return r;
  return convert_cached_refunds(db);
}

// Handles entries that are pending, in flight or dead, since a command in any of these states
// still needs its entity. Entries in other states are not read.
Result<void> convert_legacy_order_rows(ledger::LedgerConn db, std::string_view branch_id,
                                       std::span<const menu::CachedPaymentMethod> payment_methods,
                                       const TellerNames& teller_names) {
  // Every entry is read before the first is converted: the conversion changes the outbox.
  std::vector<store::OutboxEntry> entries;
  {
    // Read in queue order, so a till or sale is converted before the commands that act on it: the
    // void of a queued sale then finds the row that the sale has just made. The inner block also
    // ends the statement's life before the updates begin.
    auto st = db.conn.prepare_cached("SELECT " + std::string(store::OUTBOX_STORED_COLS) +
                                     " FROM outbox WHERE status IN ('pending','inflight','dead') ORDER BY seq");
    if (!st) return fail(sqlite::to_velto_error(st.error()));
    for (;;) {
      auto row = store::read_outbox_row(*st);
      if (!row) return fail(std::move(row.error()));
      if (!*row) break;
      entries.push_back(std::move(**row));
    }
  }
  QueuedConversion conversion(db, branch_id, payment_methods, teller_names);
  for (const store::OutboxEntry& e : entries) {
    auto converted = conversion.convert(e);
    if (!converted) return fail(std::move(converted.error()));
    // No entity means the entry keeps its columns as they were and nothing is overlaid for it.
    if (!*converted) continue;
    const Converted& c = **converted;
    // Stamped by seq, so exactly this entry changes even when several entries act on one entity.
    auto stamp = db.conn.execute("UPDATE outbox SET entity_type=?1, entity_id=?2 WHERE seq=?3", c.entity_type,
                                 c.entity_id, e.seq);
    if (!stamp) return fail(sqlite::to_velto_error(stamp.error()));
    // Runs after the stamp and with the same type and id. An entity with three queued entries is
    // overlaid three times, the last time when all three carry its name.
    if (auto r = ledger::ledger_overlay_pending(db, c.entity_type, c.entity_id); !r) return r;
  }
  return {};
}

}  // namespace velto::schema
