// Whether the ledger holds the whole of a till, and the ask for its history when it may not.
//
// Every read of one till (its report, orders, cash, refunds, close figures, the parity check)
// first calls ensure_till_ledger, which never waits and never fails: it decides, and may start the
// till's history fill (till_history_fill.h, run by core/wiring/till_wiring.h) on a core task. The decision, in order:
//
// | situation                                                   | effect                          |
// |-------------------------------------------------------------|---------------------------------|
// | the till's row has `complete` set                           | nothing                         |
// | signed out, or signed in offline                            | nothing                         |
// | filled in this process, no feed row newer than that fill    | nothing                         |
// | never filled in this process, asked < 30,000 ms ago (or the | nothing                         |
// |   ask time lies in the future)                              |                                 |
// | a fill of the till is running                               | nothing                         |
// | otherwise                                                   | ask time written, fill started  |
//
// The ask time is kv "ledger:fill_asked:" + till id, decimal epoch ms of the store's wall clock
// (no server skew); it outlives the process, so a restart still honours a recent ask. A value that
// is not a decimal integer counts as never asked. A fill sequence (TillFills) is the till's
// highest feed sequence taken when a fill began, recorded only when the fill succeeded; a till
// filled once is asked again, without the 30 s wait, as soon as a newer feed row raises it.
// A failing sequence query counts as 0, a failing completeness query as not complete, a failing
// ask-time write is ignored. A start that is refused gives the claim back.
//
// Locks: each query takes the store lock by itself; the two mutexes of TillFills are held only
// for one look-up or insert, never together and never with the store lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sqlite/connection.h"

namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::ledger_ops {

inline constexpr std::string_view kFillAskedKeyPrefix = "ledger:fill_asked:";
inline constexpr std::int64_t kFillAskIntervalMs = 30000;

// The fills of this process: which tills have a fill running, and the fill sequence of each till
// whose fill succeeded. Owned by the core; thread-safe.
class TillFills {
 public:
  // Takes the till for a fill; false when one is already running.
  bool claim(std::string_view till_id);
  // Gives the till back (the fill ended, or never started).
  void release(std::string_view till_id);
  bool in_flight(std::string_view till_id) const;
  // Records a successful fill that began at `seq` (insert or replace).
  void record_success(std::string_view till_id, std::int64_t seq);
  std::optional<std::int64_t> fill_seq(std::string_view till_id) const;

 private:
  mutable std::mutex seqs_mutex_;  // guards seqs_
  std::map<std::string, std::int64_t, std::less<>> seqs_;  // GUARDED_BY(seqs_mutex_)
  mutable std::mutex in_flight_mutex_;  // guards in_flight_
  std::set<std::string, std::less<>> in_flight_;  // GUARDED_BY(in_flight_mutex_)
};

// The highest feed sequence among the till's rows (the till, its orders, cash and refunds); 0 for
// a till the ledger does not hold. Takes the store lock.
Result<std::int64_t> till_max_srv_seq(store::Store& store, std::string_view till_id);
// The same on a connection whose store lock the caller holds.
Result<std::int64_t> till_max_srv_seq_on(sqlite::Connection& conn, std::string_view till_id);

// ensure_till_ledger as the reads of one till take it (the root binds the core's).
using EnsureTillLedger = std::function<void(std::string_view till_id)>;

// Starts the fill of the till (on a core task); false when it could not be started. The one step
// the root binds: only the core starts its tasks.
using StartTillFill = std::function<bool(std::string till_id)>;

// The decision of the file comment; `start` runs only after the till was claimed and the ask time
// written.
void ensure_till_ledger(store::Store& store, const session::SessionSlot& session, TillFills& fills,
                        const StartTillFill& start, std::string_view till_id);

// What the reads of one till (the parity check, the close figures) need besides the store to ask
// for the till's history: the session, the fills of this process and the start of a fill.
struct TillHistoryAsk {
  const session::SessionSlot& session;
  TillFills& fills;
  StartTillFill start;
};

inline void ensure_till_ledger(store::Store& store, const TillHistoryAsk& ask, std::string_view till_id) {
  ensure_till_ledger(store, ask.session, ask.fills, ask.start, till_id);
}

}  // namespace velto::ledger_ops
