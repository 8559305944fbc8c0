/*
 * Keeps one event stream open by looping over connect, deliver and back off until it is aborted or
 * the service refuses access. Each attempt blocks in the stream client's send, whose callbacks
 * reset the failure count, parse chunks and hand events to the sink and relay on the same path.
 * The last event id and the failure count live in the Supervisor, so they carry over from one
 * connection to the next. The free functions below it hold the rules for ids, delays and the URL.
 */
#include "core/net/realtime_supervisor.h"

#include <algorithm>

#include "base/json/json.h"
#include "core/net/server_error.h"
#include "core/obs/report.h"

namespace velto::net {

namespace {

constexpr std::int64_t kBaseDelayMs = 1000;
constexpr std::int64_t kMaxDelayMs = 30'000;
constexpr std::uint64_t kStuckAfter = 20;

bool relayed_type(std::string_view type) { return type.starts_with("delivery.") || type.starts_with("booking."); }

// How one connection attempt ended.
struct Attempt {
  bool aborted = false;
  bool accepted = false;       // a 2xx head arrived
  bool over_limit = false;     // the stream sent a line or an event over the limit
  std::optional<VeltoError> refused;  // failed without a 2xx head
};

class Supervisor {
 public:
  Supervisor(SupervisorInputs inputs, std::stop_token stop) : in_(std::move(inputs)), stop_(std::move(stop)) {
    if (!in_.report) in_.report = [](std::string_view code, obs::ReportLevel level, std::string detail) {
      obs::report_background_error(code, level, std::move(detail));
    };
  }

  void run() {
    for (;;) {
      // attempt() zeroes failures_ on a 2xx head, so the earlier count is saved here for the
      // over-limit case.
      const std::uint64_t failures_before = failures_;
      Attempt a = attempt();
      if (a.aborted) return;
      in_.sink->on_connection(false);
      if (a.refused) {
        if (a.refused->kind == ErrorKind::unauthenticated) {
          stop_for_good("sse supervisor stopped: 401 (token gone)");
          return;
        }
        if (a.refused->kind == ErrorKind::forbidden) {
          stop_for_good("sse supervisor stopped: 403 (branch/topic access denied)");
          return;
        }
        // failures_ still excludes the current failure, so the 21st in a row is the first to see
        // 20 here.
        if (failures_ >= kStuckAfter) {
          in_.report("realtime.reconnect_stuck", obs::ReportLevel::error,
                     "sse reconnect failing since attempt " + std::to_string(failures_) + ": " +
                         a.refused->display());
        }
      } else if (a.over_limit) {
        // With 4 failures before, an over-limit stream goes on to 5 and waits at least 16 s; a
        // stream that ended normally restarts at 1 and waits 1 to 2 s.
        failures_ = failures_before;
      }
      ++failures_;
      if (!in_.sleeper->sleep_for(realtime_backoff_delay(failures_, in_.jitter_seed), stop_)) return;
    }
  }

 private:
  Attempt attempt() {
    Attempt a;
    http::Request request{.url = realtime_stream_url(in_.parts.base_url, in_.branch_id, in_.topics),
                          .headers = {{"Accept", "text/event-stream"}}};
    if (last_event_id_) request.headers.emplace_back("Last-Event-ID", *last_event_id_);
    // Local to the attempt, so half a line left by a broken connection never runs into the next
    // stream.
    std::optional<SseParser> parser;
    SseBatch batch;
    request.on_head = [&](int status) {
      if (status < 200 || status > 299) return;
      a.accepted = true;
      failures_ = 0;
      parser.emplace();
      in_.sink->on_connection(true);
    };
    request.on_body = [&](std::string_view chunk) {
      const bool ok = sse_feed(*parser, chunk, batch);
      // Delivered before `ok` is acted on, so events completed ahead of the oversized one still
      // reach the sink and move the last event id.
      for (const SseEvent& e : batch.events()) deliver(e);
      if (!ok) a.over_limit = true;
      return ok;
    };
    auto response = in_.parts.stream_client->send(std::move(request), in_.parts.bearer_token->get(), stop_);
    // Tested before `accepted`, so that stopping an open stream counts as an abort and not as a
    // stream that ended.
    if (stop_.stop_requested()) {
      a.aborted = true;
      return a;
    }
    if (a.accepted) return a;  // the stream ended, however it ended
    if (!response) {
      a.refused = map_transport_error(response.error());
    } else {
      a.refused = classify_api_response(*response);
    }
    return a;
  }

  void deliver(const SseEvent& event) {
    note_last_event_id(last_event_id_, event);
    if (event.data.empty()) return;
    in_.sink->on_event(event.event_type, event.data);
    if (in_.relay && event.id && relayed_type(event.event_type)) in_.relay->relay(*event.id, event.event_type, event.data);
  }

  // The order matters: the report goes out while in_.report still exists, `ended` is copied before
  // in_ is emptied, and the flag is set last, so whoever sees it true finds the sink and relay
  // already let go. The caller must return right after, as in_.sink and in_.sleeper are now null.
  void stop_for_good(std::string detail) {
    in_.report("realtime.stream_stopped", obs::ReportLevel::warning, std::move(detail));
    const auto ended = in_.ended;
    in_ = SupervisorInputs{};  // nothing stays held
    last_event_id_.reset();
    if (ended) ended->store(true);
  }

  SupervisorInputs in_;
  std::stop_token stop_;
  std::uint64_t failures_ = 0;
  std::optional<std::string> last_event_id_;
};

}  // namespace

void run_realtime_supervisor(SupervisorInputs inputs, std::stop_token stop) {
  Supervisor(std::move(inputs), std::move(stop)).run();
}

// A resync may replace or clear the id: data {"last_event_id": 42} gives "42", while unreadable
// data or a negative number falls back to the event's own id, even when it has none.
void note_last_event_id(std::optional<std::string>& last_event_id, const SseEvent& event) {
  if (event.event_type == "resync") {
    if (auto data = json::parse(event.data)) {
      if (const json::Value* id = data->find("last_event_id"); id != nullptr && id->is_u64()) {
        last_event_id = std::to_string(*id->as_u64());
        return;
      }
    }
    last_event_id = event.id;
    return;
  }
  if (event.id) last_event_id = event.id;
}

std::uint64_t realtime_jitter_seed(std::string_view branch_id) {
  std::uint64_t seed = 0;
  // Unsigned bytes keep non-ASCII ids from adding negative values; "ab" gives 97 * 31 + 98 = 3105.
  for (unsigned char byte : branch_id) seed = seed * 31 + byte;
  return seed;
}

std::chrono::milliseconds realtime_backoff_delay(std::uint64_t failures, std::uint64_t seed) {
  // Keeps the shift between 0 and 29, so 1000 << 29 still fits in 64 bits however long the outage
  // lasts.
  const std::uint64_t n = std::clamp<std::uint64_t>(failures, 1, 30);
  const std::int64_t base = std::min(kBaseDelayMs << (n - 1), kMaxDelayMs);
  const auto mixed = static_cast<std::int64_t>((seed + failures) * 2654435761ull);
  std::int64_t jitter = mixed % 1000;
  if (jitter < 0) jitter += 1000;
  // With seed 0, failure 1 gives 1000 + 761 = 1761 ms and failure 5 gives 16,000 + 805 = 16,805
  // ms; from failure 6 on the base is already 30,000 and the cap swallows the jitter.
  return std::chrono::milliseconds(std::min(base + jitter, kMaxDelayMs));
}

// base_url is used as given, so it should not end in a slash; the two parameters are encoded so
// that a comma or an ampersand cannot split the query.
std::string realtime_stream_url(std::string_view base_url, std::string_view branch_id, std::string_view topics) {
  return std::string(base_url) + "/realtime/stream?branch_id=" + http::form_urlencode(branch_id) +
         "&topics=" + http::form_urlencode(topics);
}

}  // namespace velto::net
