// The floor commands a held order's table moves queue for the cloud service, on the caller's
// held lock, so that they commit with the held-order change that made them.
//
// | op_type         | key (item id = idempotency key)    | payload                                      |
// |-----------------|------------------------------------|----------------------------------------------|
// | "release_table" | "table-release:" + table + ":" + v4 | {"table_id":"T1","request":{"bus":false}}    |
// | "hold_table"    | "table-hold:" + table + ":" + v4    | {"table_id":"T2","request":{}}               |
//
// switch_table_hold(previous, next, bus): nothing queued when both are none or the texts are
// equal; otherwise the release of `previous` (when given) before the hold of `next` (when given),
// each with a fresh version-4 UUID in its key. `bus` is true only when a held order was completed
// into a sale and its table needs clearing. Either way each table given is noted as moved at the
// actor's time (table_status_note): its caller has just written its status into the floor cache
// (a table left and taken again in one act, or a held order completed on its own table, queues
// nothing but has moved all the same).
//
// table_status_note(table, at): the note (store.h: kCommitNote) a transaction adds to its views
// for a table whose cached status staff's act on this terminal changed at `at`; once committed,
// the branch's other terminals are told of the table as the cache then holds it
// (core/wiring/floor_wiring.h). read_table_status_note: the table and the time of such a note,
// none for any other name. A peer's change mirrored here notes nothing: told back, it would echo.
//
// queue_floor_op: one outbox item with the actor's event time, user and clock offset (no till,
// device or entity); idempotent on the key like every outbox insert. It adds "outbox" and the op
// type's views to `views`, which the caller publishes after its commit. Store failures are
// returned; a failed queue after a successful one leaves both to the caller's rollback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/outbox.h"
#include "core/store/store.h"

namespace velto::tables {

// Who acts and when, for the held-order and floor writes of one call: read from the core once,
// before the transaction starts.
struct FloorActor {
  std::string device_id;               // this terminal's LAN device id
  std::string now;                     // the clock plus the server skew, RFC 3339
  std::optional<std::string> user_id;  // the signed-in user; none when signed out
  std::int64_t clock_offset_ms = 0;    // the server skew, held at the 64-bit limits
  std::string locale = "en";           // the language of what the act tells staff

  bool operator==(const FloorActor&) const = default;
};

// The outbox item of one floor command: the key is both its id and its idempotency key; the actor's
// event time, user and clock offset; the open command it waits for, if any.
store::NewOutboxEntry floor_op_entry(const FloorActor& actor, std::string_view op_type, std::string key,
                                     std::string payload, std::optional<std::int64_t> depends_on = std::nullopt);

Result<std::int64_t> queue_floor_op(const store::StoreLock& locked, const FloorActor& actor, std::string_view op_type,
                                    std::string_view key, std::string_view payload, std::vector<std::string>& views);

struct TableStatusNote {
  std::string table_id;
  std::string at;

  bool operator==(const TableStatusNote&) const = default;
};

std::string table_status_note(std::string_view table_id, std::string_view at);
std::optional<TableStatusNote> read_table_status_note(std::string_view name);

Result<void> switch_table_hold(const store::StoreLock& locked, const FloorActor& actor,
                               const std::optional<std::string>& previous, const std::optional<std::string>& next,
                               bool bus, std::vector<std::string>& views);

}  // namespace velto::tables
