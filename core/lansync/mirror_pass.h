// The outbox mirroring pass: each command this terminal queued for the cloud service and has not
// delivered yet also stands in its own peer message log, with the command attached, so that a peer
// that missed the live message catches it up from here (and keeps a backup copy of it).
//
//   operation type                          topic      event type               data
//   "create_order"                          "orders"   "order.created"          "{}"
//   "void_order"                            "orders"   "order.voided"           "{}"
//   "refund_order"                          "orders"   "order.refunded"         "{}"
//   "cash_movement"                         "orders"   "till.cash_movement"     "{}"
//   "record_staff_drink"                    "orders"   "staff_drink.recorded"   the stored drink, else "{}"
//   "open_ticket", "ticket_add_round"       "kitchen"  "kitchen.fired"          the round's kitchen ticket, else "{}"
//   "bump_kitchen", "unbump_kitchen"        "kitchen"  "kitchen.item_(un)bumped" {"item_id": ...}
//   "settle_open_ticket"                    "tickets"  "ticket.settled"         "{}"
//   "void_ticket", "void_ticket_line"       "tickets"  "ticket.voided", "ticket.line_voided"  "{}"
//
// The entry's key is the command's (lan_dedup_key_from_payload; an item whose command yields none
// is skipped), replay_op the command's compact text, origin this terminal, sent_at_ms the item's
// event time (the pass's start when it does not read). The commands are built as the outbox drain
// would build them now (sync/replay_body.h; this terminal's device code is made when it has none),
// a round's ticket names its lines by the branch's synced menu items ("Item" for one not there).
// A key already logged (of any branch) is
// skipped; the pass remembers the items it has looked at, so an item costs its command's building
// once. Pending and inflight items only. Never fails: a failure skips the item, and the next pass
// looks again.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/time/datetime.h"
#include "core/store/store.h"

namespace velto::lansync {

struct MirrorPassEnv {
  store::Store& store;
  std::string branch_id;  // the signed-in session's branch
  std::string device_id;  // this terminal's LAN device id
  std::int64_t clock_skew_secs = 0;  // the server clock skew known now
  DateTime now_with_skew;            // the corrected clock now
  std::int64_t now_ms = 0;           // the system clock now
};

class MirrorPass {
 public:
  // Returns the number of entries logged.
  std::size_t run(const MirrorPassEnv& env);

 private:
  std::mutex mutex_;
  std::set<std::int64_t> seen_;  // GUARDED_BY(mutex_): outbox seqs logged or found logged
};

// The kitchen ticket id of a round key in any UUID text form; none when it is not a UUID.
std::optional<std::string> kitchen_id_for_key(std::string_view key);

}  // namespace velto::lansync
