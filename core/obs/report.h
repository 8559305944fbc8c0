// Background error reports and the crash reporter's set-up.
//
// Work that no caller waits for (the integrity check, LAN links, the realtime stream, ...) hands
// failures worth knowing about to report_background_error with a dotted code ("store.integrity";
// the part before the first dot is the subsystem). Each code goes through at most once every
// 300,000 ms, measured on the monotonic clock so that a wall clock stepped back cannot silence a
// code for days. Reporting is off unless VELTO_SENTRY_DSN holds a valid data source name; while
// it is off nothing is built, kept or timed.
//
// Minimal version: a report that goes through is written as "code: detail" into the event log
// of the core that set reporting up (level "error" or "warn"). The scrubber, the persistent
// report queue (sentry_outbox) and the upload arrive with the crash-report queue.
// Thread-safe; report_background_error never blocks on the network or the database.
#pragma once

#include <cstddef>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "base/time/clock.h"

namespace velto {

class Store;
class EventLogRing;

enum class ReportLevel { warning, error };

// Where reports of one core go. The core owns it; reporting holds it weakly, so reports made
// after the core is gone are dropped.
struct ReportSink {
  ReportSink(const Clock& c, std::shared_ptr<EventLogRing> log) : clock(c), event_log(std::move(log)) {}
  const Clock& clock;
  std::shared_ptr<EventLogRing> event_log;
};

// The parts of a data source name: scheme://public[:secret]@host[:port]/[path/]project.
struct Dsn {
  std::string scheme;
  std::string public_key;
  std::string secret_key;
  std::string host;
  std::string port;
  std::string path;  // ends with "/"
  std::string project_id;
};
std::optional<Dsn> parse_dsn(std::string_view text);

// Sets reporting up when VELTO_SENTRY_DSN is valid and reports whether it is on. Until a set-up
// succeeds, every call reads the variable again. Reports go to `sink` (the latest core's).
bool obs_init(std::shared_ptr<Store> store, std::string_view environment, std::size_t db_path_length,
              std::shared_ptr<ReportSink> sink);
bool reporting_enabled();
void report_background_error(std::string_view code, ReportLevel level, std::string detail);

}  // namespace velto
