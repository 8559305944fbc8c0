// The pending-command overlay: the terminal's queued voids and till closes laid over a row again
// after a server version of it was written (feed, fold, forced-close write-back, conversions), so
// that the ledger shows what the terminal intends rather than what the server knew before.
//
// Only "void_order" over an order and "close_till" / "close_shift" over a till change a row; every
// other queued command is the outbox's business. Pending, inflight and dead items count (a dead
// command still shows); acknowledged ones do not, as the server's versions carry them from then on.
// A rewrite keeps the row's origin, acknowledgement and sequences, and keeps the server's version
// in srv_raw (the row's earlier srv_raw, else its record when it came from the server).
//
// Runs on the caller's connection inside the caller's transaction. Unreadable payloads and values
// of the wrong type never fail: the defaults below apply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <tuple>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/sqlite/statement.h"
#include "core/ledger/rows.h"

namespace velto::ledger {

// Lays the entity's queued commands over its row, oldest first; no row, nothing written.
Result<void> ledger_overlay_pending(LedgerConn db, std::string_view entity_type, std::string_view entity_id);

// A change laid over a record: a void of an order or a close of a till.
struct VoidChange {
  std::string voided_at;
  std::string reason;
  std::optional<std::string> note;
};
struct CloseChange {
  std::string closed_at;
  std::int64_t closing_cash_declared = 0;
  std::optional<std::int64_t> expected_cash;  // with it the difference is written too
  json::Value request;  // the close request: its held-order figures are copied when not null
};

// The entity's queued commands that change its row (voids of an order, closes of a till), oldest
// first, as ledger_overlay_pending lays them; apply_pending_changes lays them over a record in
// that order, as the rewrites would, for a writer that writes the row once with them.
using PendingChange = std::variant<VoidChange, CloseChange>;
Result<std::vector<PendingChange>> ledger_pending_changes(LedgerConn db, std::string_view entity_type,
                                                          std::string_view entity_id);
void apply_pending_changes(json::Value& record, std::span<const PendingChange> changes);

// The void a queued "void_order" item stands for, from its payload's "request": "voided_at" (else
// the item's event time), "reason" (else "other") and "note" (texts only; others count as missing).
VoidChange void_change_of(const json::Value& request, std::string_view event_at);

// Rewrites the row with the change applied to a copy of its record (see the file comment).
// Returns whether a row stood under the key.
Result<bool> rewrite_with_local_intent(LedgerConn db, std::string_view type_word, std::string_view key,
                                       const VoidChange& change);
Result<bool> rewrite_with_local_intent(LedgerConn db, std::string_view type_word, std::string_view key,
                                       const CloseChange& change);

// "status" "voided", "voided_at", "void_reason", "void_note" (null without a note). A record that
// is not an object is left as it is.
void apply_void_to_order(json::Value& order, std::string_view voided_at, std::string_view reason,
                         const std::optional<std::string>& note);
// Held-order figures copied from the request when not null, "status" "closed", "closed_at" only when
// missing or null, "closing_cash_declared"; with `expected_cash`, "cash_discrepancy" (declared minus
// expected; "closing_cash_system" stays the service's, which leaves out queued cash). A record that
// is not an object is left as it is.
void apply_close_to_till(json::Value& till, std::string_view closed_at, std::int64_t closing_cash_declared,
                         const json::Value& request, std::optional<std::int64_t> expected_cash = std::nullopt);

// The next row of three text columns; none after the last. NULL or another class is an error.
Result<std::optional<std::tuple<std::string, std::string, std::string>>> read_op_row(sqlite::Statement& st);
// The next (key, time, optional raw) row; none after the last.
Result<std::optional<std::tuple<std::string, std::string, std::optional<std::string>>>> read_key_time_raw_row(
    sqlite::Statement& st);

}  // namespace velto::ledger
