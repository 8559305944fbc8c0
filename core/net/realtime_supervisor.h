// The realtime supervisor: one task that keeps the branch's server-sent event stream open.
//
// One attempt: GET base + "/realtime/stream?branch_id=<b>&topics=<t1%2Ct2...>" on the stream
// client with "Accept: text/event-stream", the bearer token of that moment (the shared cell is
// read for every attempt) and "Last-Event-ID" once an id is known. Then:
//
// | outcome                                  | what follows                                          |
// |------------------------------------------|-------------------------------------------------------|
// | no response (map_transport_error)        | on_connection(false); back off                        |
// | a status outside 2xx (classify_api_error)| on_connection(false); unauthenticated or forbidden:   |
// |                                          | report "realtime.stream_stopped" and stop for good;   |
// |                                          | else back off                                         |
// | 2xx                                      | failures = 0, on_connection(true), events until the   |
// |                                          | body ends or breaks (60 s without a byte breaks it),  |
// |                                          | on_connection(false); back off                        |
//
// A refused stream stops only when the refusal means unauthenticated or forbidden: a 401 or 403
// without the service's error body (a proxy's page) maps to offline and is retried. From the
// 21st consecutive failure on, each is reported as "realtime.reconnect_stuck" (the reporter lets
// one a code through every five minutes). A line or an event over 1 MiB ends its connection and
// counts as a failure of that attempt (the count goes on from where it stood before the
// connection), so a service that keeps sending one does not make the terminal reconnect at
// full speed.
//
// Events: every parsed event updates the last event id first (note_last_event_id); one with data
// then goes to the sink, and, when it has an id and its type begins with "delivery." or
// "booking.", to the relay. The last event id lives as long as the task, never stored.
//
// Back-off for the n-th consecutive failure: min(1000 ms << (n-1), 30,000) + jitter, at most
// 30,000 ms in all, where jitter = ((seed + n) * 2654435761 mod 2^64, as int64) mod 1000, made
// non-negative, and seed the branch id's bytes folded as seed * 31 + byte (mod 2^64): every
// terminal of a branch waits the same. The waits are on the core's Sleeper.
//
// Stopping: the stop token aborts the task wherever it waits (a request, a chunk, a back-off);
// an aborted task sends no on_connection(false) and leaves `ended` false. A task that stopped
// for good sets `ended` and releases everything it held.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/time/clock.h"
#include "core/net/net_state.h"
#include "core/net/realtime_sink.h"
#include "core/net/sse_parser.h"
#include "core/obs/report_event.h"

namespace velto::net {

// Hands a failure worth knowing to the crash reporter; obs::report_background_error unless a
// test listens.
using BackgroundReport = std::function<void(std::string_view code, obs::ReportLevel level, std::string detail)>;

struct SupervisorInputs {
  RealtimeConnectionParts parts;
  std::string branch_id;
  std::string topics;  // the topic names joined with ","
  std::shared_ptr<RealtimeSink> sink;
  std::shared_ptr<RealtimeRelay> relay;  // may be null
  std::uint64_t jitter_seed = 0;
  std::shared_ptr<std::atomic<bool>> ended;  // set when the task stops for good
  Sleeper* sleeper = nullptr;
  BackgroundReport report;  // empty: the crash reporter
};

void run_realtime_supervisor(SupervisorInputs inputs, std::stop_token stop);

// The last event id after `event`: for "resync", the data's non-negative integer
// "last_event_id" when there is one, else the event's id (none clears it); for any other type
// the event's id when it has one, else unchanged.
void note_last_event_id(std::optional<std::string>& last_event_id, const SseEvent& event);

std::uint64_t realtime_jitter_seed(std::string_view branch_id);
std::chrono::milliseconds realtime_backoff_delay(std::uint64_t failures, std::uint64_t seed);

// The stream's URL for a branch and its joined topics.
std::string realtime_stream_url(std::string_view base_url, std::string_view branch_id, std::string_view topics);

}  // namespace velto::net
