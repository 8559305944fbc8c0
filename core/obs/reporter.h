// CrashReporter: builds, scrubs and queues reports, and uploads them from the thread "velto-sentry".
//
// capture() runs on whatever thread reports: it completes the report (event id, time, release
// "velto-core@0.1.0", environment, server name, the scope tags), scrubs it (scrub.h), serialises
// the envelope and offers it to a bounded channel of 128 without waiting. An envelope that is
// empty or over 512 KiB, or meets a full or closed channel, is dropped; capture never blocks on
// the disk or the network and never throws.
//
// The drain (thread "velto-sentry", started by start()) moves envelopes from the channel into the
// store's table sentry_outbox, caps the table (14 days, 200 rows) and runs upload passes
// (report_queue.h) against the DSN's endpoint: it waits up to 30 s for a report, 250 ms after a
// pass that emptied rows, and twice its last wait (15..300 s) after a pass that could not.
// Every wait is on the injected Sleeper, every time stamp from the injected Clock. A stop request
// ends the drain's loop at once: a request in flight is cancelled, envelopes still in the channel
// are written to the table, and the channel closes. Then one last upload pass (and the reports
// kept in memory) runs within `flush_at_stop` (2 s unless told; no request outlives it, on the
// clock's monotonic time and the HTTP time-outs alike), so a report made just before the core
// stops still goes out; what it does not send waits in the table for the next run.
//
// The DSN's keys stay inside the reporter; nothing here logs them or a report's content.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "base/time/clock.h"
#include "core/obs/background.h"
#include "core/obs/dsn.h"
#include "core/obs/report_event.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::obs {

// A bounded first-in first-out channel of envelopes: many senders that never wait, one receiver
// that waits on a Sleeper (so tests drive it with a manual clock).
class EnvelopeChannel {
 public:
  static constexpr std::size_t capacity = 128;
  enum class Received { item, timeout, closed };

  // False when the channel is full or closed.
  bool try_send(std::string envelope);
  std::optional<std::string> try_receive();
  // Waits up to `wait` for an envelope. `closed` once the channel is closed and empty, or when
  // `stop` is requested.
  Received receive_for(std::chrono::nanoseconds wait, Sleeper& sleeper, std::stop_token stop, std::string& out);
  void close();

 private:
  std::mutex mutex_;
  std::deque<std::string> items_;  // GUARDED_BY(mutex_)
  bool closed_ = false;  // GUARDED_BY(mutex_)
  std::optional<std::stop_source> waiter_;  // GUARDED_BY(mutex_); wakes the receiver's current wait
};

struct CrashReporterConfig {
  std::shared_ptr<store::Store> store;
  Dsn dsn;
  std::string environment;
  bool file_storage = false;  // the tag core.storage: "file" or "memory"
  const Clock* clock = nullptr;
  Sleeper* sleeper = nullptr;
  std::chrono::milliseconds flush_at_stop{2000};  // the last pass's bound when the drain stops
};

class CrashReporter : public std::enable_shared_from_this<CrashReporter> {
 public:
  static constexpr std::size_t max_envelope_bytes = 524'288;

  // What became of the reports so far (diagnostics).
  struct Stats {
    std::uint64_t offered = 0;       // entered the channel
    std::uint64_t dropped = 0;       // empty, too big, channel full or closed, or not serialisable
    std::uint64_t stored = 0;        // written to sentry_outbox by the drain
    std::uint64_t store_failed = 0;  // the insert failed (a read-only store): sent from memory instead
  };

  explicit CrashReporter(CrashReporterConfig config);
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // Starts the drain on a thread "velto-sentry" of `threads`. When the thread cannot start, the
  // channel closes and later reports are dropped.
  bool start(BackgroundThreads& threads);

  void capture(ReportEvent event);
  // The transport: offers one serialised envelope; false when it was dropped.
  bool send_envelope(std::string envelope);

  // A tag on every later report (the scope's tags; a report's own tag of that key wins).
  void set_scope_tag(std::string key, std::string value);

  Stats stats() const;
  const Clock& clock() const { return clock_; }

 private:
  void drain(std::stop_token stop);
  void store_envelope(std::string envelope);

  const std::shared_ptr<store::Store> store_;
  const Dsn dsn_;
  const std::string environment_;
  const Clock& clock_;
  Sleeper& sleeper_;
  const std::chrono::milliseconds flush_at_stop_;
  EnvelopeChannel channel_;
  // Reports the table would not take, newest kReportKeepRows at most; the drain thread's only.
  std::deque<std::string> unstored_;

  std::mutex scope_mutex_;  // guards scope_tags_
  std::map<std::string, std::string> scope_tags_;  // GUARDED_BY(scope_mutex_)

  std::atomic<std::uint64_t> offered_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> stored_{0};
  std::atomic<std::uint64_t> store_failed_{0};
};

}  // namespace velto::obs
