// This terminal's current till: the device's till pointer followed to the till's ledger row.
//
// The pointer lives in kv: "till:active_user" names the signed-in user, "device_till:" + that
// user id names the till the user holds on this terminal (one till per person, so tellers who
// take turns keep their own). A till stays current until its pointer goes: a closed till is still
// current and reads as not open.
//
// current_till follows the pointer, its two entries, the row and the look-up of the old entry
// (below) read in one statement under one store lock:
// | step                                  | finds nothing / empty |
// |---------------------------------------|-----------------------|
// | kv "till:active_user"                 | none                  |
// | kv "device_till:" + user              | none                  |
// | the ledger till row                   | none (pointer stays)  |
// A till row whose JSON does not read as a TillRecord counts as no row. A failed read is the error.
//
// The require_ forms give the till callers act on, or the validation refusal on field "till":
// "no till" (no current till), "no open till" (none, or not open). Each kv write takes the store
// lock for its one statement. Store failures are internal "db: " + the database's text.
//
// The pointer's other steps:
// - migrate_legacy_current_shift: the old single-till entry "current_shift" (a whole TillRecord,
//   or "null") becomes a ledger row (when the ledger lacks it) and its teller's pointer, then goes;
//   "null", an unreadable record or one without an id is just removed. current_till runs it when it
//   finds the entry, then reads the pointer again.
// - adopt_till_on_device: a till the service holds becomes the ledger's server row and, when it
//   names a teller, that teller's pointer.
// - forget_device_till: the pointer of the user "till:active_user" names goes (a failed read of
//   that entry counts as nobody).
// - store_suggested_opening_cash: "shift:suggested_open_cash" as decimal text, "0" below 1.
// - find_own_open_till: the signed-in teller's own open till here; none for a kitchen or waiter
//   role kind, any failure, a closed till or another teller's pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/tills.h"
#include "base/error.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::till {

// The current-till summary the UI receives (fields in bridge order).
struct TillView {
  std::string id;
  std::string branch_id;
  std::string teller_id;
  std::string teller_name;
  std::int64_t opening_cash = 0;
  std::string opened_at;
  std::string status;
  bool is_open = false;  // status is exactly "open"
  std::optional<std::string> device_id;
  std::optional<std::string> device_code;
  std::string verification;  // "legacy" when the record has none
  bool opened_while_another_open = false;

  bool operator==(const TillView&) const = default;
};

// "device_till:" + user id, by plain concatenation.
std::string device_till_key(std::string_view user_id);

// The till row of the ledger with that id as a TillRecord; none when there is no row, the row
// does not read, or the store fails (the failure is dropped).
std::optional<api::TillRecord> load_ledger_till(store::Store& store, std::string_view till_id);

TillView till_view_from_record(const api::TillRecord& record);

// This terminal's current till for the user named by "till:active_user" (table above).
Result<std::optional<TillView>> current_till(store::Store& store);

// The current till; validation "till" / "no till" when there is none; a store error passes on.
Result<TillView> require_current_till(store::Store& store);

// The current till when it is open; validation "till" / "no open till" otherwise.
Result<TillView> require_open_till(store::Store& store);

// The open till of the signed-in user on this terminal, when its teller is that user; never fails.
std::optional<TillView> find_own_open_till(store::Store& store, const session::SessionSlot& session);

Result<void> migrate_legacy_current_shift(store::Store& store);
Result<void> adopt_till_on_device(store::Store& store, const api::TillRecord& record);
Result<void> forget_device_till(store::Store& store);
Result<void> store_suggested_opening_cash(store::Store& store, std::int64_t amount);

// 2 without a view, 1 when the view names another till or this till is not open, else 0.
int till_view_differs(const std::optional<TillView>& view, std::string_view till_id);

// "sync:last_full_at:" + branch holds a value; a failed read counts as no full pull.
bool branch_has_full_pull(store::Store& store, std::string_view branch_id);

}  // namespace velto::till
