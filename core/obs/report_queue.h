// The crash-report queue: the table sentry_outbox and the upload pass that empties it.
//
// Reports are written to the store before they are sent, so a terminal that is offline for
// days keeps them. The table holds at most the newest 200 rows and nothing older than 14 days
// (sentry_outbox_cap, run by the drain before each pass); a report leaves it by an accepted
// upload (2xx), a refusal (4xx but 429) or a cap.
//
// One pass (upload_error_envelopes) sends at most 8 due reports in id order, each a POST of its
// envelope with the headers X-Sentry-Auth and Content-Type: application/x-sentry-envelope:
// - 2xx and 4xx but 429: the row is deleted;
// - 429: every row is deferred to now + Retry-After (whole seconds, clamped to 1..3600; 60 s when
//   absent or unreadable) and the pass ends;
// - any other status or no response: the row's attempts grow by one and it waits
//   15 s << min(attempts, 5), at most 300 s; the pass ends.
// A transfer cancelled by the stop token ends the pass and leaves the row as it was.
// Each statement takes the store lock for itself only; none is held across a request.
// Statement failures are internal "db: ..."; the pass ignores them as the next pass sees the row.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/http/client.h"
#include "base/time/clock.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::obs {

struct SentryOutboxRow {
  std::int64_t id = 0;
  std::int64_t attempts = 0;
  std::string envelope;

  bool operator==(const SentryOutboxRow&) const = default;
};

inline constexpr std::int64_t kReportMaxAgeMs = 1'209'600'000;  // 14 days
inline constexpr std::uint32_t kReportKeepRows = 200;
inline constexpr std::uint32_t kReportsPerPass = 8;

Result<std::int64_t> sentry_outbox_insert(store::Store& store, std::string_view envelope, std::int64_t created_at_ms);
// Rows with next_attempt_at <= now, in id order.
Result<std::vector<SentryOutboxRow>> sentry_outbox_due(store::Store& store, std::int64_t now_ms, std::uint32_t limit);
Result<void> sentry_outbox_delete(store::Store& store, std::int64_t id);
// attempts + 1, next_attempt_at = the given time.
Result<void> sentry_outbox_bump(store::Store& store, std::int64_t id, std::int64_t next_attempt_at_ms);
// Deletes rows created before `cutoff_ms`, then all but the `keep` highest ids (under one hold of
// the lock); the number of rows deleted.
Result<std::int64_t> sentry_outbox_cap(store::Store& store, std::int64_t cutoff_ms, std::uint32_t keep);
// Moves every row due before `until_ms` to `until_ms`.
Result<void> sentry_outbox_clamp_next_attempt(store::Store& store, std::int64_t until_ms);
Result<std::int64_t> sentry_outbox_count(store::Store& store);

// How long a row waits after its failed upload: 15 s << min(attempts, 5) (negative counts as 0).
std::int64_t report_retry_delay_ms(std::int64_t attempts);
// The deferral a 429 asks for, from its Retry-After header.
std::int64_t retry_after_delay_ms(std::optional<std::string_view> retry_after);

enum class UploadOutcome : std::uint8_t {
  idle = 0,      // nothing was due (or the due rows could not be read)
  progress = 1,  // at least one row left the queue
  stalled = 2,   // nothing left the queue: a failure, or the service asked to slow down
};

// The drain's next wait: idle 30 s, progress 250 ms, stalled twice the last wait within 15..300 s.
std::chrono::milliseconds next_drain_wait(UploadOutcome outcome, std::chrono::milliseconds previous);

// A bound on a pass: no request runs past `monotonic_nanos` on `clock`'s monotonic time, and one
// cut short by it (or not begun) leaves its report as it was, like a cancelled one. No clock: the
// usual time-outs only (5 s to connect, 20 s in all).
struct UploadDeadline {
  const Clock* clock = nullptr;
  std::int64_t monotonic_nanos = 0;
};

struct ReportEndpoint {
  std::string url;
  std::string auth_header;  // holds the public key: never logged
};

UploadOutcome upload_error_envelopes(store::Store& store, const http::Client& client, const ReportEndpoint& endpoint,
                                     const Clock& clock, std::stop_token stop = {}, const UploadDeadline& deadline = {});

// Reports the table would not take (a store a newer build wrote opens read-only): one pass over
// them in order by the same reply rules, without the per-row waits; a report leaves the list
// when it is accepted or refused for good, and the pass ends at the first 429, failure or
// cancellation. The list lives in memory only.
UploadOutcome upload_unstored_envelopes(std::deque<std::string>& envelopes, const http::Client& client,
                                        const ReportEndpoint& endpoint, std::stop_token stop = {},
                                        const UploadDeadline& deadline = {});

}  // namespace velto::obs
