// build_replay_body: the body of the one POST "/sync/replay" that sends a queued command, and the
// rule by which its 404 and 409 answers are read.
//
// The body is an object (keys in byte order, as every json::Value object) naming the server
// operation ("op", not always the queued type: "open_shift" goes as "open_till", "bump_kitchen"
// as "bump_kitchen_item"), the teller who queued it ("teller_id"), the ids the server needs
// (a ticket's or an order's server id where this terminal learned it, else the local one) and the
// request, re-written through its record where the command has one (so only the record's members
// go), or as queued. A "lan_mirror" body is its payload as read, whatever JSON it is, except that
// a mirrored void's order_id and a mirrored refund's request.order_id go by the sale's server id
// where this terminal knows one, as its own void or refund of that sale would, and a mirrored
// command of a bill (any but its opening) names the bill ("ticket_id") by the service's id where
// the id map holds one (a peer's opening acknowledged from here, outbox_drain.h), else the one
// served_bill_of finds.
//
// A sale's server id: the ledger's (ledger_orders.server_id, when not the key itself), else the id
// map's entry "order" (written when this terminal's replay of the sale, its own or a peer's mirror,
// was acknowledged). A void sends it in order_id, a refund in its request's order_id.
//
// Replay-time corrections (nothing is written back; every attempt computes them afresh): the
// command's event time moves by the change of the server clock skew since it was queued
// (skew_delta_ms; 0 for an item queued without a skew), except that a sale never moves to another
// business day of the branch unless its time lay more than 240 s ahead of the corrected clock; a
// till's close is never sent before the till's latest known opening; an opening fills in this
// terminal's device id, device code and "unverified" where the command left them empty.
//
// Refusals (texts, the same on every attempt): "queued op has no teller attribution",
// "unknown op_type <op_type>" (exact, case-sensitive match only), "payload: <reader's message>".
// Failed id look-ups are not refusals: the local id is sent.
//
// Reads the store (id map, ledger rows, branch zone) one statement at a time: the caller must not
// hold the store lock. Writes nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "base/sqlite/connection.h"
#include "base/time/datetime.h"
#include "core/store/outbox.h"
#include "core/store/store.h"

namespace velto::sync {

// How a 404 or 409 answer to the command is read.
enum class ReplayRule : std::uint8_t {
  strict,        // both are refusals with the server's detail
  needs_record,  // 404: "the server does not have what this needs yet — ..."; 409: already applied
  needs_order,   // 404: "order not found on server — ..."; 409: already applied
};

struct ReplayBody {
  json::Value body;
  ReplayRule rule = ReplayRule::strict;
};

// What the builder reads besides the item.
struct ReplayBodyEnv {
  store::Store& store;
  std::int64_t clock_skew_secs = 0;  // the server clock skew known now
  std::string lan_device_id;         // this terminal's id
  std::string device_code;           // this terminal's code
  DateTime now_with_skew;            // the corrected clock's time now
};

// The skew now (seconds) times 1000 minus the item's skew when queued (ms), both saturating; 0
// when the item has none.
std::int64_t skew_delta_ms(std::int64_t clock_skew_secs, const std::optional<std::int64_t>& clock_offset_ms);

std::expected<ReplayBody, std::string> build_replay_body(const ReplayBodyEnv& env, const store::OutboxEntry& item);

// The service's id of the bill this terminal knows by `local` (the id its opening named), from the
// service's kitchen ticket of the bill's first round as the pull stored it: the service gives that
// ticket the id print::kitchen_uuid(local), as every terminal does, and names its bill as the
// ticket's source. How a terminal learns the id of a peer's bill whose opening the peer sent
// itself (the opening mirrored here was then answered as already applied, with no id). None while
// the pull has not brought that ticket. One statement on `conn`, under the caller's lock.
std::optional<std::string> served_bill_of(sqlite::Connection& conn, std::string_view local);

}  // namespace velto::sync
