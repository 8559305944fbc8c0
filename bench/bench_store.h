// The store files of a benchmark program: one temporary folder per program, removed when it ends;
// the opening of a store there, and the seeding of its outbox. Setup failures stop the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "core/schema/migrate.h"
#include "core/store/outbox.h"
#include "core/store/store.h"
#include "testing/temp_dir.h"

namespace velto::bench {

inline std::string bench_file(const std::string& name) {
  static testing::TempDir dir;
  return dir.file(name);
}

// The store at `path` (bench_file) with this build's schema, on the system clock.
inline std::shared_ptr<store::Store> open_bench_store(const std::string& path) {
  auto store = schema::open_store(path, SystemClock::instance());
  if (!store) {
    std::fprintf(stderr, "open %s: %s\n", path.c_str(), store.error().display().c_str());
    std::abort();
  }
  return std::move(*store);
}

// Queues `items` commands in one transaction: ids "cmd-<i>" (also their idempotency keys and
// entity ids), queued at 2024-07-15T09:00:00Z; the last `open` stay pending and the others are
// acknowledged at `acked_at_ms`. `fill(i, open, entry)` sets what the benchmark varies.
template <class Fill>
void seed_outbox(store::Store& store, int items, int open, std::int64_t acked_at_ms, Fill fill) {
  auto locked = store.store_lock();
  auto& conn = locked.conn();
  auto tx = sqlite::Transaction::begin(conn).value();
  for (int i = 0; i < items; ++i) {
    const bool is_open = i >= items - open;
    store::NewOutboxEntry e;
    e.id = "cmd-" + std::to_string(i);
    e.idempotency_key = e.id;
    e.event_at = "2024-07-15T09:00:00+00:00";
    e.entity_id = e.id;
    fill(i, is_open, e);
    auto seq = store::outbox_insert(conn, e, e.event_at);
    if (!seq) std::abort();
    if (!is_open && !store::outbox_mark_acked(conn, *seq, "srv-" + std::to_string(i), acked_at_ms)) std::abort();
  }
  if (!tx.commit()) std::abort();
}

}  // namespace velto::bench
