// What the staff-drink area does with the rows of ledger_staff_drinks beyond writing its own: the
// server's copy of a row, one row read back, the day's list with its send state, the server's
// answer to a replayed sale that carried staff drinks, and that sale's notice.
//
// Guarantees:
// - A local row stays as it is while its "record_staff_drink" item is pending, in flight or dead:
//   a server copy or removal is then ignored. A row is never deleted by a server removal while
//   its origin is "local".
// - finish_staff_drink_replay never fails and reports nothing. The work is noted in the
//   acknowledgement's own transaction (note_staff_drinks_due) and the note goes once all of it is
//   done, so a process stopped between that commit and the work, or a write that failed, leaves
//   the note, and finish_due_staff_drink_replays (at the start of every outbox pass) does the rest.
//   Doing it again changes nothing further: a drink priced for the order keeps its comp, a drink
//   already queued on its own is not queued again.
//   A server that prices staff drinks (an answer item with "staff_comp_minor"): each drink's row
//   takes the new comp, extras = max(0, old extras + old comp - new comp), and the order id, in a
//   transaction of its own. An older server: each drink's row gets the order id and a
//   "record_staff_drink" item is queued for it, read, changed and written in ONE transaction (so
//   a copy written meanwhile by the pull or a peer is never overwritten with what was read
//   before it); then "staff_old_server:" + the item's id and + the order id are "1" and the event
//   log has the warning "this server does not price staff drinks: recorded on the pool the old way".
// - Store failures of the reads and writes that report them are internal "db: ...".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/ledger/rows.h"
#include "core/obs/event_log.h"
#include "core/staff/staff_env.h"
#include "core/store/outbox.h"
#include "core/store/store.h"

namespace velto::staff {

inline constexpr std::string_view kOldServerPrefix = "staff_old_server:";
inline constexpr std::string_view kOldServerWarning =
    "this server does not price staff drinks: recorded on the pool the old way";

// A pulled row of type `type` (only "staff_drink" is handled; none: the server removed it), on the
// pull's held connection.
Result<void> apply_server_staff_drink(ledger::LedgerConn db, std::string_view type, std::string_view id,
                                      const std::optional<json::Value>& row);

// The row object of a drink; none when there is no row or its raw text is not JSON.
Result<std::optional<json::Value>> read_staff_drink_row(sqlite::Connection& conn, std::string_view id);

struct StaffDrinkDayView {
  std::string id;
  std::string item_name;
  std::optional<std::string> size_label;
  std::int32_t quantity = 1;
  std::string note;
  bool overspent = false;
  std::string recorded_at;
  bool pending = false;  // the outbox still holds the drink or its sale
  std::optional<std::int64_t> comp_minor;
  std::optional<std::int64_t> extras_minor;

  bool operator==(const StaffDrinkDayView&) const = default;
};

// The business day's drinks of the session's branch, every origin, oldest first (a time that does
// not read first; equal instants by id).
Result<std::vector<StaffDrinkDayView>> staff_drinks_today(const StaffEnv& env);

// The notes of acknowledged sales whose drinks still take the server's answer: the prefix, then
// the sale's item id; the value holds the sale's fields the work reads and the answer's lines.
inline constexpr std::string_view kDrinksDuePrefix = "staff_drinks_due:";

// Notes, inside the transaction that marks `item` acknowledged, that its staff drinks take
// `answer`; nothing for a sale without staff drinks or an answer without lines.
Result<void> note_staff_drinks_due(const store::StoreLock& locked, const store::OutboxEntry& item,
                                   const json::Value& answer);

// The server's answer to an acknowledged "create_order" item; its note goes once all is done.
void finish_staff_drink_replay(store::Store& store, obs::EventLogRing& log, std::string_view device_id,
                               const store::OutboxEntry& item, const json::Value& answer);

// Does the work of every note left (a stop after the acknowledgement, a failed write); a note
// stays until its work is done.
void finish_due_staff_drink_replays(store::Store& store, obs::EventLogRing& log, std::string_view device_id);

// The text of "staff_pool.old_server" when the order's drinks went the old way; else none.
std::optional<std::string> staff_pool_note(store::Store& store, std::string_view order_id, std::string_view locale);

}  // namespace velto::staff
