// WalCheckpointer: the store's checkpoints, on a thread and a connection of their own.
//
// SQLite checkpoints inside the commit that lets the write-ahead log reach 1,000 pages. On a
// terminal that commit is nearly always a sale, which then also copies the log into the database
// and syncs it: 20 to 30 ms every thirty-odd sales on a large ledger. After a long reader has kept
// the log from starting over (the integrity check at start reads the whole file), that sale
// copies the whole backlog, hundreds of MB: over a second at the counter.
//
// With a checkpointer the store's connection only reports the log's size after each commit
// (Connection::set_wal_hook); from 1,000 pages on, this thread runs a passive checkpoint on its
// own connection, which waits for no reader and no writer. Once a checkpoint has copied the whole
// log, the next write starts the log over from its beginning and journal_size_limit cuts the file
// back to 4 MiB. Under writes without a pause the log never is whole in the database when a write
// begins, so past 16,000 pages it is restarted here (the few pages left copied while writers wait). While a reader keeps it, the log grows as before and is
// copied here afterwards.
// The thread ("velto-wal") starts with the first checkpoint due, not with the store: a start of the
// terminal, and a day of few sales, pay for no thread.
// Thread-safe; the store's connection must drop its hook before the checkpointer ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/sqlite/connection.h"

namespace velto::store {

class WalCheckpointer {
 public:
  static constexpr int kLogPages = 1000;
  static constexpr int kRestartPages = 16 * kLogPages;  // 64 MiB of log

  // The checkpointer of the database file at `path`; null when its connection does not open (the
  // store then keeps SQLite's own checkpoints).
  static std::unique_ptr<WalCheckpointer> start(const std::string& path);

  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;
  // Stops and joins the thread (a checkpoint under way finishes first), then closes its connection.
  ~WalCheckpointer();

  // The store's connection after a commit: the log now holds `pages` pages. Never blocks on a
  // checkpoint (the first one due starts the thread).
  void log_size(int pages);

  // Waits up to `limit` until no checkpoint is due or under way; the checkpoints finished so far
  // (tests).
  std::uint64_t settle(std::chrono::milliseconds limit);

 private:
  explicit WalCheckpointer(sqlite::Connection conn);
  void run(std::stop_token stop);
  // The connection's settings, made once before its first checkpoint.
  void tune();

  sqlite::Connection conn_;  // used by the thread only
  bool tuned_ = false;       // the thread's only
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool due_ = false;            // GUARDED_BY(mutex_)
  bool running_ = false;        // GUARDED_BY(mutex_)
  std::uint64_t done_ = 0;      // GUARDED_BY(mutex_)
  std::jthread thread_;         // GUARDED_BY(mutex_) while it is started; last: stopped and joined first
};

}  // namespace velto::store
