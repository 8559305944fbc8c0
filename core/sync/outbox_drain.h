// OutboxDrain: sends the queued commands to the cloud service, one POST "/sync/replay" per item,
// oldest first, and turns each answer into the item's next state.
//
// One pass (flush):
// 1. Holds flush_lock for the whole pass, so passes never overlap; a second caller waits, then
//    drains again. No store lock is held across a request.
// 2. Housekeeping (failures ignored): inflight items back to pending (a pass cut short); a peer's
//    command backed up here (a "lan_mirror" item, pending or dead) whose row the ledger holds as
//    the service's (a void: the service's sale reads voided) acknowledged with nothing sent
//    (settle_applied_backups); on the first pass and then at most once an hour (monotonic), acked
//    items older than 48 h deleted and ledger retention (both walk the history, so a pass stays
//    flat as the history grows).
// 3. Sends nothing while the session's auth pause is set, or while no bearer token is held (a
//    signed-in session is then paused).
// 4. Reads the due items once (every teller's, by seq) and for each: skips it while an earlier
//    item of its till is open (or its till's opening died), while its dependency is open, for a
//    void (its own or a peer's mirrored one) while the sale it names is still to go from here (its
//    own or a peer's mirrored sale: the void then goes by the sale's server id), for a command
//    that changes a table at the service (a table seated, released, cleared or swapped, a
//    booking seated at it, a transfer fulfilled at it; a bill's opening, settle or void, its own
//    or a peer's mirrored one, at the table its opening names and the one its record names)
//    while an earlier item that changes one of its tables is still to go from here (pending or
//    inflight: what this terminal did to a table reaches the service in the order it was done;
//    a bill's opening passes its own bill's earlier commands, which wait for it instead),
//    and, for a close, while a sale of its till is open; marks it inflight (committed before the
//    request: a command the teller repeats never replaces an item that is on its way).
//    Items go in batches of up to 32, in due order: a batch is marked in one commit (one
//    statement once the batch is filled, the gates read as if its items were marked), its
//    requests go one after another (each body built just before its request; a refusal is a
//    rejection, nothing sent), and its answers are folded in one commit that also marks the next
//    batch, so a run of answers costs one commit, not one each (an answer waits at most a second
//    for the rest of its batch). Items of one till join a batch behind each other, gated as if
//    the till's items before them in it were answered; one goes only if they were (acked, or dead
//    other than as the till's opening), else it is pending again, as it would have waited. A
//    batch ends before the first item that has to wait for one of its answers: an opening or close
//    of a till it has (a close's body reads the opening's answer), one that depends on one of its
//    items, one whose body names one of its sales, a bill's command while it opens a bill, one
//    that changes a table one of its items changes, and an attendance call (which goes alone);
//    that item is looked at once the answers are committed, so every gate and body reads what it
//    would after an answer each. A pass cut short before the answers' commit sends them again;
//    the service answers a repeat as the first time.
//    The outcome of each item:
//
// | outcome     | item                                      | then                                  |
// |-------------|-------------------------------------------|---------------------------------------|
// | acked       | acked + answer's ids + ledger fold + ack  | next (session online)                 |
// |             | seq, in the batch's commit                |                                       |
// | rejected    | dead with its text                        | next (log error)                      |
// | refused     | dead with its text and refused capability | next (log error)                      |
// | auth_failed | pending again in 15 s                     | stop; session paused                  |
// | offline     | pending again in 15 s, error cleared      | stop; the 2nd in a row: offline       |
// | transient   | retry after backoff; dead on the 8th try  | next                                  |
// |  unanswered | pending again in 15 s, error cleared,     | next                                  |
// |             | not counted as a try                      |                                       |
// | paced       | pending again in 2 s, retry timer 2 s     | stop                                  |
// | deferred    | pending again in 5 min                    | next (log info)                       |
//
//    A transient failure is unanswered when the try met no answer of the service (no reply, or a
//    gateway's 502, 503 or 504 whose body is no JSON object). An item held back by an offline
//    or unanswered try waits on the connection alone: it is released (store::outbox_release_untried)
//    when a probe is answered (connectivity.h) and at the first answer after such a try, and goes
//    in that pass or the next; an item the service itself failed keeps its backoff.
//    On a stop the batch's answers so far are committed and its items not yet sent are pending
//    again. A rejected or refused "set_ticket_customer" is dropped instead (the settle carries the
//    customer). A queued attendance call of a person not signed in waits 2 s and the pass goes on
//    (one check-out never holds back the tills); one queued without a person goes whoever is in.
// 5. The views the pass changed are published once, when it ends (also when it stops early or
//    fails after commits). After a pass that acknowledged something: a sync kick, and the outbox export files beside
//    the database are removed once nothing is open.
//
// The answer to a peer's mirrored sale ("lan_mirror" of "create_order" or "settle_open_ticket")
// leaves the sale's server id in the id map ("order", its order key), where a void or refund of
// the sale finds it (replay_body.h); the answer to a peer's mirrored opening of a bill
// ("lanmirror:fire_open_ticket:" + the bill's id) leaves the bill's ("open_ticket", the bill's
// id), where the bill's rounds, voids and settle, a peer's mirrored ones and this terminal's own,
// find it. A mirrored command of a bill counts as a bill's command for the batches, and a
// mirrored opening as a bill opened.
//
// Once an acknowledged sale is committed, its staff drinks take the server's answer
// (staff::finish_staff_drink_replay: priced, or each queued on its own for an older service). The
// acknowledgement's commit notes that work, and a pass first does what such notes left undone
// (a process stopped after the commit), so the drinks are priced at the next start or pass.
//
// Answers: a 2xx that is no JSON object is `offline` (a portal or proxy answered, not the
// service); a JSON object without the "id" that a sale, ticket or void needs is `transient`
// "answer has no id" (so it dies after its eighth try rather than stopping every pass). A 403
// whose JSON body carries an error code is the service's refusal, whatever the message.
//
// What a pass reads of the terminal (the locale of the dead items' texts, the LAN device id and
// the device code the bodies carry) comes in as values read when it starts (DrainValues; the
// core's are read in core/wiring/outbox_wiring.h); the corrected clock is the store's clock moved
// by the skew known when each body is built.
//
// Minimal version: queued attendance calls ("wenra_*") of the signed-in person are deferred with
// a note (this build sends none yet); a previous teller's kept token is not told apart from the
// current one (the current token sends every teller's items).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "core/net/net_state.h"
#include "core/obs/event_log.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/store.h"
#include "core/sync/refusal_text.h"
#include "core/sync/replay_body.h"
#include "core/sync/scheduler.h"

namespace velto::sync {

enum class ReplayKind : std::uint8_t { acked, rejected, refused, auth_failed, offline, transient, paced, deferred };

struct ReplayOutcome {
  ReplayKind kind = ReplayKind::acked;
  std::string message;                   // all but acked
  std::optional<std::string> server_id;  // acked only

  bool operator==(const ReplayOutcome&) const = default;
};

// What one replay leaves for the drain besides its outcome.
struct ReplaySlots {
  std::optional<json::Value> answer;      // the 2xx answer, when a JSON object
  std::string answer_text;                // the text `answer` was parsed from, as the service sent it
  std::optional<std::int64_t> answer_seq;  // x-velto-sync-seq
  std::optional<ErrorAnswer> error;        // status and text of a failed answer
  // The try met no answer of the service: no connection or reply, or a gateway's 502, 503 or 504
  // whose body is no JSON object (the service's own errors are).
  bool unanswered = false;
};

// What one pass reads of the terminal, read by its caller when the pass is asked for.
struct DrainValues {
  std::string locale;         // the display locale of the dead items' texts
  std::string lan_device_id;  // this terminal's id
  std::string device_code;    // this terminal's code
};

// A failed request as the replay reads it, by the rule of the command.
ReplayOutcome classify_replay_error(const VeltoError& error, ReplayRule rule);

class OutboxDrain {
 public:
  struct Host {
    store::Store* store = nullptr;
    net::NetState* net = nullptr;
    session::SessionSlot* session = nullptr;
    obs::EventLogRing* log = nullptr;
    Scheduler* scheduler = nullptr;
    std::shared_ptr<std::atomic<std::int64_t>> clock_skew;  // seconds
    std::string db_path;  // empty: a store in memory (no export files)
  };
  explicit OutboxDrain(Host host) : host_(std::move(host)) {}

  // One pass; a failed store write ends it with that error (the item is tried again later).
  Result<void> flush(const DrainValues& values);

  std::uint64_t replays_started() const { return replays_started_.load(); }

 private:
  class Pass;  // one pass's state and steps (outbox_drain.cpp)
  void housekeeping(const DrainValues& values);
  bool may_send();
  ReplayOutcome replay(const store::OutboxEntry& item, const DrainValues& values, ReplaySlots& slots);
  ReplayOutcome read_answer(const store::OutboxEntry& item, std::string body, ReplaySlots& slots);

  const Host host_;
  std::mutex flush_lock_;  // held for one pass
  std::atomic<std::uint64_t> replays_started_{0};
  // An item waits on the connection alone (its try met no answer): the next answer releases it.
  std::atomic<bool> held_by_network_{false};
  std::optional<std::int64_t> last_housekeeping_ns_;  // under flush_lock_
};

// The peers' commands backed up here that the service has applied (step 2 of a pass): acknowledged,
// nothing sent; "outbox" announced when one was. Failures leave them as they are.
void settle_applied_backups(store::Store& store);

// Deletes the outbox export files beside `db_path` ("<file>.outbox-*.json") when no item is
// pending, inflight or dead; the number removed. Failures to list or delete are ignored.
std::uint32_t remove_outbox_exports(store::Store& store, const std::string& db_path);

// Raises kv "order_base:" + till id to `n` when `n` is larger than the stored value (a missing or
// unreadable value counts as 0); the caller holds the store lock inside its transaction. The base
// it leaves.
Result<std::uint64_t> raise_order_number_base(const store::StoreLock& locked, const std::string& till_id,
                                              std::uint64_t n);

}  // namespace velto::sync
