// The store-level steps of the till's local commands and of the answers kept beside them.
//
// Each act is one store transaction (store::write_in_store_tx: item, ledger row and pointer
// together or nothing, the views published after commit) that repeats the open-till check inside
// it, so two taps or two processes racing on one store never open two tills for one teller nor
// close one till twice:
// - open_till_transaction: when the user's pointer already names an open till, nothing is written
//   and that till's id is answered; else the "open_till" item and the till's row
//   (ledger_append_local_till) and, for a non-empty user id, "device_till:" + user = the new id.
// - commit_close_till: the current till must still be `till_id` and open ("till" / "no open till"
//   otherwise); the "close_till" item, behind the till's open item while that is still queued, and
//   the row rewritten closed (ledger_record_close_till), with the difference when the expected cash
//   is known; and, when given, the close's own reconciliation lines (a JSON list of
//   api::TillReconciliationLine) under "till:close_lines:" + the till id, so that the till's report
//   shows what was counted for each method while the service's answer is not at hand.
// - commit_cash_movement: the current till must still be the movement's and open; the
//   "cash_movement" item, behind the till's open item while queued, and the ledger row.
//
// Kept answers and entries:
// - store_close_answer: the drain's step for an accepted close: the answer read as a
//   CloseTillResponse, written back by its writer under "till:close_result:" + the answer's till
//   id (lower-case UUID text). An answer that does not read, or a failed write, stores nothing and
//   is no error: the close then reports its own lines.
// - remember_login_open_till / login_open_till: "till:login_open:" + user id, the sign-in's word
//   on the teller's open till (api::LoginOpenTill); a failed write is dropped, an entry that does
//   not read gives none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/models/tills.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/sqlite/connection.h"
#include "core/store/outbox.h"
#include "core/store/store.h"

namespace velto::till {

std::string close_result_key(std::string_view till_id);
std::string close_lines_key(std::string_view till_id);

// The id of the till that stays open when the user already held one; none when the new till was
// written.
Result<std::optional<std::string>> open_till_transaction(store::Store& store, store::NewOutboxEntry item,
                                                         const json::Value& till, std::string_view user_id);

Result<void> commit_close_till(store::Store& store, store::NewOutboxEntry item, std::string_view closed_at,
                               std::int64_t counted_cash, std::optional<std::int64_t> expected_cash = std::nullopt,
                               const std::optional<std::string>& close_lines = std::nullopt);

Result<void> commit_cash_movement(store::Store& store, store::NewOutboxEntry item, const json::Value& record);

// On the drain's held connection, inside its acknowledgement.
void store_close_answer(sqlite::Connection& conn, std::string_view stamp, const json::Value& answer);

void remember_login_open_till(store::Store& store, std::string_view user_id, const DateTime& now_utc,
                              const std::optional<api::TillBrief>& till);
std::optional<api::LoginOpenTill> login_open_till(store::Store& store, std::string_view user_id);

}  // namespace velto::till
