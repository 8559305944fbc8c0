/*
 * Resolves which till this terminal works on from two kv entries and a ledger row, and turns the
 * row into the view callers get. current_till does the reading; the require_ forms and
 * find_own_open_till build on it and differ in how they treat no till, a closed till and a failed
 * read. The steps that change the pointer write through separate store calls, so the order of
 * those calls decides what a failure halfway leaves behind.
 */
#include "core/till/current_till.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "core/ledger/server_till.h"
#include "core/store/kv.h"
#include "core/session/session_can.h"

namespace velto::till {

std::string device_till_key(std::string_view user_id) { return "device_till:" + std::string(user_id); }

std::optional<api::TillRecord> load_ledger_till(store::Store& store, std::string_view till_id) {
  std::optional<std::string> raw;
  {
    // The inner block ends with the lock released, so other callers do not wait while the JSON is
    // parsed.
    auto locked = store.store_lock();
    auto row = locked.conn().query_optional<std::string>("SELECT raw FROM ledger_tills WHERE id=?1", till_id);
    if (!row || !*row) return std::nullopt;
    raw = std::move(**row);
  }
  auto record = json::from_json<api::TillRecord>(*raw);
  if (!record) return std::nullopt;
  return std::move(*record);
}

TillView till_view_from_record(const api::TillRecord& record) {
  TillView v;
  v.id = record.id;
  v.branch_id = record.branch_id;
  v.teller_id = record.teller_id;
  v.teller_name = record.teller_name;
  v.opening_cash = record.opening_cash;
  v.opened_at = record.opened_at;
  v.status = record.status;
  v.is_open = record.status == "open";
  v.device_id = record.device_id;
  v.device_code = record.device_code;
  v.verification = record.verification.value_or("legacy");
  v.opened_while_another_open = record.opened_while_another_open;
  return v;
}

namespace {

// The pointer's two entries, the row they name and whether the old entry is there, in one
// statement: (user, till id, row, old entry there).
using PointerRead = std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>,
                               std::int64_t>;
// The one-row SELECT 1 gives the left joins something to start from, so a row comes back even when
// kv is empty, with NULL for whatever is missing. Without an active user the concatenated key is
// NULL and matches nothing, so the till columns are NULL as well.
Result<PointerRead> read_pointer_at_once(store::Store& store) {
  auto locked = store.store_lock();
  auto row = locked.conn().query_one<std::optional<std::string>, std::optional<std::string>,
                                     std::optional<std::string>, std::int64_t>(
      "SELECT u.v, d.v, t.raw, EXISTS(SELECT 1 FROM kv WHERE k='current_shift') FROM (SELECT 1)"
      " LEFT JOIN kv u ON u.k='till:active_user' LEFT JOIN kv d ON d.k='device_till:'||u.v"
      " LEFT JOIN ledger_tills t ON t.id=d.v");
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  return PointerRead(std::move(*row));
}

// The till the pointer names; none when an entry or the row is missing or the row does not read.
std::optional<TillView> till_named(const PointerRead& read) {
  const auto& [user, till_id, raw, legacy] = read;
  // An empty user still joins, to the bare key "device_till:", so it has to be ruled out here.
  if (!user || user->empty() || !till_id || !raw) return std::nullopt;
  auto record = json::from_json<api::TillRecord>(*raw);
  if (!record) return std::nullopt;
  return till_view_from_record(*record);
}

}  // namespace

Result<std::optional<TillView>> current_till(store::Store& store) {
  auto read = read_pointer_at_once(store);
  if (!read) return fail(std::move(read.error()));
  // The old single-till entry, when still there, becomes the pointer (and row) it describes, and
  // the pointer is read again.
  if (std::get<3>(*read) != 0) {
    // This has to succeed before the second read, because it may change the pointer; on failure
    // the error is returned rather than the till found by the first read.
    if (auto moved = migrate_legacy_current_shift(store); !moved) return fail(std::move(moved.error()));
    read = read_pointer_at_once(store);
    if (!read) return fail(std::move(read.error()));
  }
  return till_named(*read);
}

Result<TillView> require_current_till(store::Store& store) {
  auto till = current_till(store);
  if (!till) return fail(std::move(till.error()));
  if (!*till) return fail(VeltoError::validation("till", "no till"));
  return std::move(**till);
}

Result<TillView> require_open_till(store::Store& store) {
  auto till = current_till(store);
  if (!till) return fail(std::move(till.error()));
  if (!*till || !(*till)->is_open) return fail(VeltoError::validation("till", "no open till"));
  return std::move(**till);
}

std::optional<TillView> find_own_open_till(store::Store& store, const session::SessionSlot& session) {
  const auto state = session.state();
  if (!state) return std::nullopt;
  const std::string_view role = session::session_pos_role(*state);
  if (role == "kitchen" || role == "waiter") return std::nullopt;
  auto till = current_till(store);
  if (!till || !*till) return std::nullopt;
  // The pointer was chosen by "till:active_user", not by the session, so the till's teller is
  // compared with the session's user as well.
  if (!(*till)->is_open || (*till)->teller_id != state->snapshot.user_id) return std::nullopt;
  return std::move(**till);
}

Result<void> migrate_legacy_current_shift(store::Store& store) {
  auto legacy = store.kv_get("current_shift");
  if (!legacy) return fail(std::move(legacy.error()));
  // Without an entry there is nothing to move, so a second run succeeds and changes nothing.
  if (!*legacy) return {};
  if (**legacy != "null") {
    auto record = json::from_json<api::TillRecord>(**legacy);
    if (record && !record->id.empty()) {
      // A row the ledger already holds is not overwritten with the entry's copy; only the teller's
      // pointer is set. load_ledger_till also gives none for an unreadable row or a failed read,
      // and those take the adopting path.
      if (!load_ledger_till(store, record->id)) {
        if (auto adopted = adopt_till_on_device(store, *record); !adopted) return adopted;
      } else if (!record->teller_id.empty()) {
        if (auto r = store.kv_set(device_till_key(record->teller_id), record->id); !r) return r;
      }
    }
  }
  // Comes last: a failed write above returns first and leaves the entry in place, so the next
  // current_till tries the move again.
  return store.kv_delete("current_shift");
}

Result<void> adopt_till_on_device(store::Store& store, const api::TillRecord& record) {
  // The row is written before the pointer, so when this write fails the pointer still names the
  // till it named before.
  if (auto r = ledger::ledger_apply_server_till(store, json::to_value(record)); !r) return r;
  if (record.teller_id.empty()) return {};
  return store.kv_set(device_till_key(record.teller_id), record.id);
}

Result<void> forget_device_till(store::Store& store) {
  auto user = store.kv_get("till:active_user");
  if (!user || !*user || (*user)->empty()) return {};
  return store.kv_delete(device_till_key(**user));
}

Result<void> store_suggested_opening_cash(store::Store& store, std::int64_t amount) {
  return store.kv_set("shift:suggested_open_cash", amount < 1 ? std::string("0") : std::to_string(amount));
}

int till_view_differs(const std::optional<TillView>& view, std::string_view till_id) {
  if (!view) return 2;
  if (view->id != till_id) return 1;
  return view->is_open ? 0 : 1;
}

// Only the presence of the entry counts; its text is not looked at.
bool branch_has_full_pull(store::Store& store, std::string_view branch_id) {
  auto v = store.kv_get("sync:last_full_at:" + std::string(branch_id));
  return v && v->has_value();
}

}  // namespace velto::till
