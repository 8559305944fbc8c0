// The store's integrity check: once per start of a file-backed core, 20 s after construction.
//
// SQLite's quick check (at most 8 problems) runs on a read-only connection of its own. A pass is
// noted in kv "store:integrity" ("ok <ms>"). A failure exports every outbox item still waiting
// for the server (pending, in flight, dead) to "<db_path>.outbox-<ms>.json" (pretty JSON, keys in
// alphabetical order, created new and owner-only, flushed to disk), notes "failed <ms>: <first
// problem>", sends a "store.integrity" report and writes an error into the event log. Nothing is
// repaired or deleted. The thread holds the store and the log only weakly while it waits, and
// ends at once when its owner stops it.
#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "base/error.h"
#include "base/json/json.h"
#include "base/sqlite/connection.h"
#include "base/time/clock.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::obs {

class EventLogRing;

// What the check works on: the store and its file, the log its failure goes to, and the clock
// that stamps it (which must outlive the check). Nothing is done once the store is gone.
struct IntegrityTarget {
  std::weak_ptr<store::Store> store;
  std::string db_path;
  std::weak_ptr<EventLogRing> event_log;
  const Clock* clock = nullptr;
};

void integrity_thread_main(IntegrityTarget target, Sleeper& sleeper, std::stop_token stop);
// Steps after the wait: checks, exports and records (see the file comment).
void store_quick_check(const IntegrityTarget& target);

Result<sqlite::Connection> open_readonly_store_connection(const std::string& path);
// The live outbox as a JSON array of objects, in seq order.
Result<json::Value> read_live_outbox_json(sqlite::Connection& conn);

}  // namespace velto::obs
