/*
 * Keeps serialised reports in a database table and posts them over HTTP in id order. An upload
 * pass reads the due rows, sends them one at a time and sorts each reply into a class, which
 * decides whether the row is deleted, backed off or left alone and whether the pass goes on. A
 * second pass applies the same classes to a list in memory. The outcome of a pass is what
 * next_drain_wait turns into the pause before the next one.
 */
#include "core/obs/report_queue.h"

#include <algorithm>
#include <span>

#include "base/wide_int.h"
#include "core/store/store.h"

namespace velto::obs {

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kRetryBaseMs = 15'000;
constexpr std::int64_t kRetryMaxMs = 300'000;
constexpr std::int64_t kRetryAfterDefaultMs = 60'000;
constexpr std::size_t kReplyCap = 64u << 10;  // the service answers with a small JSON object


// Borrows the text without copying, so the result is valid only while the text lives. Passing
// bytes with a length keeps embedded NULs in the stored envelope.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// An optional sign and ASCII digits, within int64; nothing else.
std::optional<std::int64_t> parse_whole(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    // Negative numbers are built downwards, because the smallest int64 has no positive
    // counterpart: "-12" goes 0, -1, -12. Overflow at either step gives no value instead of a
    // wrapped one.
    if (__builtin_mul_overflow(v, 10, &v)) return std::nullopt;
    if (negative ? __builtin_sub_overflow(v, d, &v) : __builtin_add_overflow(v, d, &v)) return std::nullopt;
  }
  return v;
}

}  // namespace

Result<std::int64_t> sentry_outbox_insert(store::Store& store, std::string_view envelope, std::int64_t created_at_ms) {
  auto locked = store.store_lock();
  auto& conn = locked.conn();
  // Attempts and next_attempt_at are left to the table's defaults; the tests show both start at 0,
  // so a new report is due at once.
  auto r = conn.execute("INSERT INTO sentry_outbox(envelope, created_at) VALUES(?1, ?2)", bytes_of(envelope),
                        created_at_ms);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  // Read while the lock is still held, since another insert on this connection would change it.
  return conn.last_insert_rowid();
}

Result<std::vector<SentryOutboxRow>> sentry_outbox_due(store::Store& store, std::int64_t now_ms, std::uint32_t limit) {
  auto locked = store.store_lock();
  auto rows = locked.conn().query_all<std::int64_t, std::int64_t, sqlite::Bytes>(
      "SELECT id, attempts, envelope FROM sentry_outbox WHERE next_attempt_at <= ?1 ORDER BY id ASC LIMIT ?2", now_ms,
      limit);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<SentryOutboxRow> out;
  out.reserve(rows->size());
  for (auto& [id, attempts, envelope] : *rows) {
    out.push_back({id, attempts, std::string(envelope.begin(), envelope.end())});
  }
  return out;
}

Result<void> sentry_outbox_delete(store::Store& store, std::int64_t id) {
  auto locked = store.store_lock();
  if (auto r = locked.conn().execute("DELETE FROM sentry_outbox WHERE id = ?1", id); !r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

Result<void> sentry_outbox_bump(store::Store& store, std::int64_t id, std::int64_t next_attempt_at_ms) {
  auto locked = store.store_lock();
  auto r = locked.conn().execute(
      "UPDATE sentry_outbox SET attempts = attempts + 1, next_attempt_at = ?2 WHERE id = ?1", id, next_attempt_at_ms);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

Result<std::int64_t> sentry_outbox_cap(store::Store& store, std::int64_t cutoff_ms, std::uint32_t keep) {
  auto locked = store.store_lock();
  auto& conn = locked.conn();
  auto old = conn.execute("DELETE FROM sentry_outbox WHERE created_at < ?1", cutoff_ms);
  if (!old) return fail(sqlite::to_velto_error(old.error()));
  // Newest is judged by id here, not by creation time. With keep = 0 the inner list is empty and
  // every row goes.
  auto extra = conn.execute(
      "DELETE FROM sentry_outbox WHERE id NOT IN (SELECT id FROM sentry_outbox ORDER BY id DESC LIMIT ?1)", keep);
  if (!extra) return fail(sqlite::to_velto_error(extra.error()));
  // The aged rows were gone before the second statement ran, so no row is counted twice.
  return *old + *extra;
}

Result<void> sentry_outbox_clamp_next_attempt(store::Store& store, std::int64_t until_ms) {
  auto locked = store.store_lock();
  // Times only move later: a row already waiting beyond until_ms keeps its own time. Attempts stay
  // as they are, so a deferral does not lengthen later back-offs.
  auto r = locked.conn().execute("UPDATE sentry_outbox SET next_attempt_at = ?1 WHERE next_attempt_at < ?1", until_ms);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

Result<std::int64_t> sentry_outbox_count(store::Store& store) {
  auto locked = store.store_lock();
  auto r = locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM sentry_outbox");
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return *r;
}

std::int64_t report_retry_delay_ms(std::int64_t attempts) {
  // The clamp keeps the shift in a defined range for any stored count. 4 attempts give 15 s << 4 =
  // 240 s; 5 give 480 s, which the next line cuts to 300 s.
  const std::int64_t shift = std::clamp<std::int64_t>(attempts, 0, 5);
  return std::min(kRetryBaseMs << shift, kRetryMaxMs);
}

std::int64_t retry_after_delay_ms(std::optional<std::string_view> retry_after) {
  if (!retry_after) return kRetryAfterDefaultMs;
  for (char c : *retry_after) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return kRetryAfterDefaultMs;
  }
  // Only whole seconds are read; an HTTP date gets the default.
  const auto seconds = parse_whole(*retry_after);
  if (!seconds) return kRetryAfterDefaultMs;
  // Clamps in seconds before multiplying, so a huge header value cannot overflow: "99999" becomes
  // 3600 and then 3,600,000 ms, while "0" and "-5" become 1,000 ms.
  return std::clamp<std::int64_t>(*seconds, 1, 3600) * 1000;
}

std::chrono::milliseconds next_drain_wait(UploadOutcome outcome, std::chrono::milliseconds previous) {
  switch (outcome) {
    case UploadOutcome::idle: return 30s;
    case UploadOutcome::progress: return 250ms;
    case UploadOutcome::stalled: break;
  }
  // The lower bound matters after a progress wait: 250 ms doubles to 500 ms and is raised to 15 s.
  // From 200 s the double, 400 s, is cut to 300 s.
  return std::clamp<std::chrono::milliseconds>(previous * 2, 15s, 300s);
}

namespace {

enum class ReplyClass : std::uint8_t {
  done,       // accepted (2xx) or refused for good (4xx but 429): the report leaves the queue
  slow_down,  // 429
  failed,     // any other status, or no response
  cancelled,  // shutting down: not the report's failure
};

struct Posted {
  ReplyClass kind = ReplyClass::failed;
  std::optional<std::string> retry_after;
};

// The time-outs of one request: the usual ones, shortened to what is left of a pass's deadline.
struct RequestLimits {
  std::chrono::milliseconds connect = 5s;
  std::chrono::milliseconds total = 20s;
  bool cut_by_deadline = false;  // a time-out then means the deadline, not the service
};

// None when the deadline has passed.
std::optional<RequestLimits> limits_before(const UploadDeadline& deadline) {
  RequestLimits limits;
  if (deadline.clock == nullptr) return limits;
  // The cast truncates, so less than one whole millisecond left counts as none and no request
  // begins.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::nanoseconds(deadline.monotonic_nanos - deadline.clock->monotonic_nanos()));
  if (left <= 0ms) return std::nullopt;
  // With 10 s left, total becomes 10 s and connect stays 5 s; with 3 s left both become 3 s. At
  // exactly 20 s nothing is cut, so a time-out then still counts against the service.
  if (left < limits.total) {
    limits.total = left;
    limits.cut_by_deadline = true;
  }
  limits.connect = std::min(limits.connect, left);
  return limits;
}

Posted post_envelope(const http::Client& client, const ReportEndpoint& endpoint, std::string body,
                     std::stop_token stop, const UploadDeadline& deadline) {
  const auto limits = limits_before(deadline);
  // A passed deadline is reported as a cancellation, so the report is not charged with an attempt.
  if (!limits) return {ReplyClass::cancelled, std::nullopt};
  http::Request request{.method = "POST",
                        .url = endpoint.url,
                        .headers = {{"X-Sentry-Auth", endpoint.auth_header},
                                    {"Content-Type", "application/x-sentry-envelope"}},
                        .body = std::move(body),
                        .connect_timeout = limits->connect,
                        .total_timeout = limits->total,
                        .max_response_bytes = kReplyCap};
  auto reply = client.send(request, stop);
  if (!reply) {
    const auto kind = reply.error().kind;
    // A time-out is excused only if the deadline shortened the request; under the usual limits it
    // is a failure and backs the row off.
    const bool cancelled = kind == http::TransportErrorKind::cancelled ||
                           (kind == http::TransportErrorKind::timeout && limits->cut_by_deadline);
    return {cancelled ? ReplyClass::cancelled : ReplyClass::failed, std::nullopt};
  }
  const int status = reply->status;
  if ((status >= 200 && status <= 299) || (status >= 400 && status <= 499 && status != 429)) return {ReplyClass::done, {}};
  if (status == 429) {
    auto header = reply->header("retry-after");
    return {ReplyClass::slow_down, header ? std::optional<std::string>(std::string(*header)) : std::nullopt};
  }
  return {ReplyClass::failed, std::nullopt};
}

}  // namespace

UploadOutcome upload_error_envelopes(store::Store& store, const http::Client& client, const ReportEndpoint& endpoint,
                                     const Clock& clock, std::stop_token stop, const UploadDeadline& deadline) {
  // One clock reading serves the whole pass: it selects the due rows, and the delays below count
  // from it.
  const std::int64_t now = clock.now_unix_millis();
  auto due = sentry_outbox_due(store, now, kReportsPerPass);
  if (!due || due->empty()) return UploadOutcome::idle;

  bool sent = false;
  for (auto& row : *due) {
    // The envelope can be moved out because a retry reads it from the table again; only the id and
    // attempts are used afterwards.
    const Posted posted = post_envelope(client, endpoint, std::move(row.envelope), stop, deadline);
    switch (posted.kind) {
      case ReplyClass::done:
        (void)sentry_outbox_delete(store, row.id);
        sent = true;
        // Continues the loop over the rows; the other cases all return, so one bad reply ends the
        // pass.
        continue;
      case ReplyClass::slow_down: {
        const std::int64_t delay = retry_after_delay_ms(
            posted.retry_after ? std::optional<std::string_view>(*posted.retry_after) : std::nullopt);
        (void)sentry_outbox_clamp_next_attempt(store, saturate_i64(i128{now} + delay));
        // Stalled even if earlier rows were sent, so the drain backs off instead of returning
        // after 250 ms.
        return UploadOutcome::stalled;
      }
      case ReplyClass::failed:
        (void)sentry_outbox_bump(store, row.id, saturate_i64(i128{now} + report_retry_delay_ms(row.attempts)));
        return sent ? UploadOutcome::progress : UploadOutcome::stalled;
      case ReplyClass::cancelled:
        return sent ? UploadOutcome::progress : UploadOutcome::stalled;
    }
  }
  return UploadOutcome::progress;
}

UploadOutcome upload_unstored_envelopes(std::deque<std::string>& envelopes, const http::Client& client,
                                        const ReportEndpoint& endpoint, std::stop_token stop,
                                        const UploadDeadline& deadline) {
  if (envelopes.empty()) return UploadOutcome::idle;
  bool sent = false;
  while (!envelopes.empty()) {
    // Sends a copy of the front envelope, which must stay in the list unless the reply is final.
    // Here a 429 after a success still counts as progress, unlike in the stored pass.
    if (post_envelope(client, endpoint, envelopes.front(), stop, deadline).kind != ReplyClass::done) {
      return sent ? UploadOutcome::progress : UploadOutcome::stalled;
    }
    envelopes.pop_front();
    sent = true;
  }
  return UploadOutcome::progress;
}

}  // namespace velto::obs
