// Converting stores written before the ledger existed: schema step 4 carries the tills, orders,
// cash movements, refunds, order details and till reports that older builds kept in key-value
// caches, and the commands still queued in their outbox, into the ledger.
//
// Step 4 runs, in one transaction and in this order: migrate_till_cache_rows (kv "till:rec:"),
// convert_legacy_kv_caches (kv "cache:..."), convert_legacy_order_rows (the open outbox items).
// Each only adds what is missing: a row that already stands is never replaced, and nothing is
// deleted (step 5 drops the old caches afterwards). Every queued command stays queued; the
// converted ones are stamped with the ledger entity they act on (entity_type, entity_id), so the
// overlay, retention and the window sweep find them.
//
// Older builds said "shift" where this build says "till": "shift_id" keys and "cache:shift_..."
// entries are read as their till counterparts. Stored JSON is read leniently: text that is not
// JSON is null, a text counts only as a non-empty JSON string, an integer only as a JSON integer
// within 64 bits; unreadable values are skipped or defaulted, never fatal. Only store failures
// (internal "db: " + SQLite's text) fail a conversion, and with it the whole step.
//
// Where the older data cannot be carried as the conversions describe, it is kept rather than
// dropped:
// - a queued sale whose payload does not decode as a create-order command still gets its order
//   row, built leniently from the payload's keys (and its queue item stays queued);
// - a cached refund whose cache key names no till takes the till of the refunded order when the
//   ledger holds that order;
// - a server till record that carries cash spot views keeps them in its record (their own table
//   only exists from schema step 7).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "core/ledger/rows.h"
#include "core/ledger/settled_bill.h"
#include "core/ledger/writer.h"
#include "core/menu/cached_payment_method.h"

namespace velto::schema {

// User id -> display name of the tellers an older build knew (its offline credential bundle).
using TellerNames = std::map<std::string, std::string, std::less<>>;

// --- lenient readers shared by the conversions (pure) ---

// Exactly one JSON value with optional space, tab, CR or LF around it; anything else counts as
// null. Null gives [], an array its elements, any other value a list of that one value.
std::vector<json::Value> legacy_json_list(std::string_view text);

// `key` with every leading repetition of `prefix` removed.
std::string_view strip_key_prefix(std::string_view key, std::string_view prefix);

// The first value whose "id" is a non-empty string equal to `id`.
std::optional<json::Value> find_by_id(std::vector<json::Value> values, std::string_view id);

// The name for `user_id`; "" when the id is absent or unknown.
std::string teller_name_for(const TellerNames& names, const std::optional<std::string>& user_id);

// "pay_out" below 0, else "pay_in".
std::string_view cash_kind_for_amount(std::int64_t amount);

// One object per legacy refund line with "item_name", "quantity", "amount" and "restock" copied
// from "item_name", "qty", "amount_minor" and "restocked" (null when missing).
json::Array legacy_refund_lines(std::span<const json::Value> lines);

// The bill of a ticket an older build cached: ledger::bill_from_json of its "bill" for the amount
// ledger::peer_settle_amount reads of it (no request total; 0 when none).
ledger::TicketBillView cached_ticket_bill(const json::Value& ticket);

// --- the conversions of schema step 4 (on the step's connection and transaction) ---

// Writes a server till whose record may carry cash spot views while their table does not exist
// yet (schema step 7 makes it): the views stay in the record and no spot view row is written.
Result<std::string> upsert_server_till(ledger::LedgerConn db, std::string_view key, const json::Value& record,
                                       ledger::LedgerWriteOrigin origin);

// Till records of kv "till:rec:" + id that the ledger lacks: origin local and complete when the
// till's own open_till / open_shift command is still queued, else origin server.
Result<void> migrate_till_cache_rows(ledger::LedgerConn db);

// Cached tills, order lists, cash movements, order details, till reports and refunds.
Result<void> convert_legacy_kv_caches(ledger::LedgerConn db, std::string_view branch_id);

// The open outbox items of the seven command types that act on a ledger entity: the entity's row
// is written (origin local) when missing, the item is stamped with its entity, and the entity's
// queued voids and closes are laid over its row.
Result<void> convert_legacy_order_rows(ledger::LedgerConn db, std::string_view branch_id,
                                       std::span<const menu::CachedPaymentMethod> payment_methods,
                                       const TellerNames& teller_names);

}  // namespace velto::schema
