#include "core/obs/reporter.h"

#include <algorithm>

#include "base/http/client.h"
#include "base/uuid.h"
#include "base/wide_int.h"
#include "core/obs/report_queue.h"
#include "core/obs/scrub.h"

namespace velto::obs {

namespace {

using namespace std::chrono_literals;

std::string new_event_id() {
  std::string id = Uuid::v4().to_string();
  std::erase(id, '-');
  return id;
}

}  // namespace

// --- EnvelopeChannel ---

bool EnvelopeChannel::try_send(std::string envelope) {
  std::optional<std::stop_source> wake;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || items_.size() >= capacity) return false;
    items_.push_back(std::move(envelope));
    wake = waiter_;
  }
  if (wake) wake->request_stop();
  return true;
}

std::optional<std::string> EnvelopeChannel::try_receive() {
  std::lock_guard lock(mutex_);
  if (items_.empty()) return std::nullopt;
  std::string out = std::move(items_.front());
  items_.pop_front();
  return out;
}

EnvelopeChannel::Received EnvelopeChannel::receive_for(std::chrono::nanoseconds wait, Sleeper& sleeper,
                                                        std::stop_token stop, std::string& out) {
  auto take = [&]() -> std::optional<Received> {
    if (!items_.empty()) {
      out = std::move(items_.front());
      items_.pop_front();
      return Received::item;
    }
    if (closed_ || stop.stop_requested()) return Received::closed;
    return std::nullopt;
  };
  std::stop_source wake;
  {
    std::lock_guard lock(mutex_);
    if (auto r = take()) return *r;
    waiter_ = wake;
  }
  {
    // A sender, close() or the thread's stop request all end the wait early.
    std::stop_callback on_stop(stop, [wake]() mutable { wake.request_stop(); });
    (void)sleeper.sleep_for(wait, wake.get_token());
  }
  std::lock_guard lock(mutex_);
  waiter_.reset();
  if (auto r = take()) return *r;
  return Received::timeout;
}

void EnvelopeChannel::close() {
  std::optional<std::stop_source> wake;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    wake = waiter_;
  }
  if (wake) wake->request_stop();
}

// --- CrashReporter ---

CrashReporter::CrashReporter(CrashReporterConfig config)
    : store_(std::move(config.store)),
      dsn_(std::move(config.dsn)),
      environment_(std::move(config.environment)),
      clock_(*config.clock),
      sleeper_(*config.sleeper),
      flush_at_stop_(std::max(config.flush_at_stop, std::chrono::milliseconds::zero())) {
  scope_tags_["core.version"] = "0.1.0";
  scope_tags_["core.storage"] = config.file_storage ? "file" : "memory";
}

CrashReporter::~CrashReporter() { channel_.close(); }

bool CrashReporter::start(BackgroundThreads& threads) {
  const bool started = threads.spawn("velto-sentry", [self = shared_from_this()](std::stop_token stop) {
    // Whatever ends the drain, later reports must not wait in a channel nobody reads.
    struct CloseOnExit {
      EnvelopeChannel& channel;
      ~CloseOnExit() { channel.close(); }
    } close_on_exit{self->channel_};
    self->drain(std::move(stop));
  });
  if (!started) channel_.close();
  return started;
}

void CrashReporter::capture(ReportEvent event) {
  try {
    if (event.event_id.empty()) event.event_id = new_event_id();
    event.timestamp_ms = clock_.now_unix_millis();
    event.release = "velto-core@0.1.0";
    event.environment = environment_;
    event.server_name = "velto-pos-terminal";
    {
      std::lock_guard lock(scope_mutex_);
      for (const auto& [k, v] : scope_tags_) event.tags.try_emplace(k, v);
    }
    scrub_personal_data(event);
    (void)send_envelope(report_envelope(event, clock_.now_unix_millis()));
  } catch (...) {
    // Reporting must never fail its caller; a report that cannot be built is lost.
    ++dropped_;
  }
}

bool CrashReporter::send_envelope(std::string envelope) {
  if (envelope.empty() || envelope.size() > max_envelope_bytes || !channel_.try_send(std::move(envelope))) {
    ++dropped_;
    return false;
  }
  ++offered_;
  return true;
}

void CrashReporter::set_scope_tag(std::string key, std::string value) {
  std::lock_guard lock(scope_mutex_);
  scope_tags_.insert_or_assign(std::move(key), std::move(value));
}

CrashReporter::Stats CrashReporter::stats() const {
  return Stats{offered_.load(), dropped_.load(), stored_.load(), store_failed_.load()};
}

void CrashReporter::store_envelope(std::string envelope) {
  if (sentry_outbox_insert(*store_, envelope, clock_.now_unix_millis())) {
    ++stored_;
    return;
  }
  ++store_failed_;
  unstored_.push_back(std::move(envelope));
  if (unstored_.size() > kReportKeepRows) unstored_.pop_front();
}

void CrashReporter::drain(std::stop_token stop) {
  const http::Client client({.user_agent = "velto-core/0.1.0", .keep_connections = false});
  const ReportEndpoint endpoint{report_endpoint_url(dsn_), report_auth_header(dsn_, clock_.now_unix_millis() / 1000)};

  std::chrono::milliseconds wait = 30s;
  for (;;) {
    std::string envelope;
    const auto received = channel_.receive_for(wait, sleeper_, stop, envelope);
    if (received == EnvelopeChannel::Received::closed) break;
    if (received == EnvelopeChannel::Received::item) {
      store_envelope(std::move(envelope));
      while (auto more = channel_.try_receive()) store_envelope(*more);
    }
    (void)sentry_outbox_cap(*store_, saturate_i64(i128{clock_.now_unix_millis()} - kReportMaxAgeMs), kReportKeepRows);
    UploadOutcome outcome = upload_error_envelopes(*store_, client, endpoint, clock_, stop);
    if (!unstored_.empty() && !stop.stop_requested()) {
      const UploadOutcome from_memory = upload_unstored_envelopes(unstored_, client, endpoint, stop);
      if (from_memory == UploadOutcome::progress || outcome == UploadOutcome::idle) outcome = from_memory;
    }
    if (stop.stop_requested()) break;
    wait = next_drain_wait(outcome, wait);
  }
  // On the way out, what is still in the channel goes to the table, then one last pass sends what
  // it can within flush_at_stop (a report made just before the end would otherwise wait for the
  // next run). What the pass does not send waits in the table; the memory list is lost.
  channel_.close();
  while (auto more = channel_.try_receive()) store_envelope(*more);
  const UploadDeadline deadline{&clock_, saturate_i64(i128{clock_.monotonic_nanos()} +
                                                      std::chrono::nanoseconds(flush_at_stop_).count())};
  const UploadOutcome last = upload_error_envelopes(*store_, client, endpoint, clock_, {}, deadline);
  if (last != UploadOutcome::stalled) (void)upload_unstored_envelopes(unstored_, client, endpoint, {}, deadline);
}

}  // namespace velto::obs
