// The floor and booking commands staff give on this terminal, offline first: each changes the
// cached floor ("floor:tables") at once and queues one command for the cloud service, in ONE
// store transaction (the cache edit and the outbox item commit together or not at all); the
// views ("outbox" and the command's) are published after the commit. The cloud service settles
// conflicts between terminals: a command it refuses goes dead and is never laid over the floor
// again (reapply below reads pending and inflight items only).
//
// | call          | cache edit                                        | op_type        | key                           | payload                                                    |
// |---------------|---------------------------------------------------|----------------|-------------------------------|------------------------------------------------------------|
// | seat_table    | "seated" at now; party size when covers >= 1      | "hold_table"   | "table-hold:" T ":" v4        | {"table_id":T,"request":{"party_size":n,"seated_at":now}} |
// | clear_table   | "free"                                            | "clear_table"  | "table-clear:" T ":" v4       | {"table_id":T,"request":{}}                                 |
// | unseat_table  | "free"                                            | "release_table"| "table-release:" T ":" v4     | {"table_id":T,"request":{"bus":false}}                      |
// | seat_booking  | hint "seated"; with a table: "seated" at now and  | "seat_booking" | "booking-seat:" B             | {"booking_id":B,"request":{"table_ids":[T]}} or {}          |
// |               | the booking's party size (when given)             |                |                               |                                                            |
// `party_size` is left out of the hold when no covers of 1 or more were given.
//
// seat_booking's key is fixed by the booking, so a second seating would find the first item and
// queue nothing. While that item is open (pending, inflight or dead), a seating with another
// request is refused before anything is written: validation "booking_id", "this booking was
// already seated at another table". The same request again is accepted (nothing new is queued).
//
// set_mirrored_table_status: the UI's word ("seated", "dirty", "free", "held" exactly; else
// validation "status" "unknown table status") written into the cache at now; nothing queued.
//
// Pending commands over the cache (after every whole rewrite of it): the pending and inflight
// items of "seat_booking", "no_show_booking" (bookings pass: hint "seated" / removed), then of
// "hold_table", "release_table", "clear_table" (tables pass: "seated" / "dirty" when the
// request's "bus" is JSON true, else "free" / "free"), each in `seq` order, are applied to the
// list in memory; an item whose payload does not read is skipped. A re-applied hold seats the
// table at its own request's "seated_at" (now when it has none), so a refresh never restarts
// the seated clock. rewrite_floor_caches reads both lists, lays the pending commands over the
// tables and writes each entry once, in one transaction; reapply_pending_floor_ops does the same
// over the cached tables.
//
// The branch's other terminals hear of a seat, a clear, an unseat or a booking seated at a table
// on the LAN as well (each command notes its table, table_hold.h, as the held-order moves and the
// table swaps do), so that their floors agree within the LAN's round whether the cloud service is
// reachable or not (a peer's settled or voided bill already marks its table here, peer_apply.h).
// The notice is the table as this terminal's cache holds it after the commit:
// table_status_notice gives its data, {"at","party_size","seated_at","status","table_id"} (null
// for a size or time not held), "at" the act's time. apply_peer_table_status lays a peer's notice over the cached floor, on the
// caller's lock and transaction, unless this terminal knows of something later at that table:
//
//   the notice is ignored when                          because
//   it does not read, or its status is not one of the  nothing is guessed
//   four words, or "at" is not RFC 3339
//   the table is not in the cache                       nothing to show it on
//   the table is seated here since after "at"           a later seating wins
//   a hold, release or clear of this terminal for the   local work wins (its command still waits
//   table, pending or inflight, was made after "at"     for the service)
//
// Otherwise the table takes the status (a seating at the notice's "seated_at", else "at", and
// its party size when 1 or more); true when the cache was written. Nothing is queued: the peer's
// own command reaches the service, and the next pull's floor (with the pending commands laid over
// it) replaces whatever the notice wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/store.h"
#include "core/tables/floor_plan.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

Result<void> seat_table(store::Store& store, const FloorActor& actor, std::string_view table_id,
                        std::optional<std::int32_t> covers);
Result<void> clear_table(store::Store& store, const FloorActor& actor, std::string_view table_id);
Result<void> unseat_table(store::Store& store, const FloorActor& actor, std::string_view table_id);
Result<void> seat_booking(store::Store& store, const FloorActor& actor, std::string_view booking_id,
                          const std::optional<std::string>& table_id, std::optional<std::int32_t> party_size);
Result<void> set_mirrored_table_status(store::Store& store, std::string_view table_id, std::string_view status,
                                       std::string_view now);

// The pending floor commands laid over `tables` in memory (the bookings pass, then the tables
// pass); read on the caller's lock. A failed outbox read leaves the list as it was.
void apply_pending_floor_ops(const store::StoreLock& locked, std::vector<TableWire>& tables, std::string_view now);
Result<void> reapply_pending_floor_ops(const store::StoreLock& locked, std::string_view now);
void reapply_pending_floor_ops(store::Store& store, std::string_view now);
std::string table_status_notice(const TableWire& table, std::string_view at);
Result<bool> apply_peer_table_status(const store::StoreLock& locked, std::string_view data);

// write_floor_caches with the pending commands laid over the tables first.
Result<void> rewrite_floor_caches(store::Store& store, std::string_view sections, std::string_view tables,
                                  std::string_view now);

}  // namespace velto::tables
