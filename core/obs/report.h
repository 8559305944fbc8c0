// Background error reports and the crash reporter's set-up.
//
// Work that no caller waits for (the integrity check, LAN links, the realtime stream, ...) hands
// failures worth knowing about to report_background_error with a dotted code ("store.integrity";
// the part before the first dot is the subsystem). Each code goes through at most once every
// 300,000 ms, measured on the monotonic clock so that a wall clock stepped back cannot silence a
// code for days; a dropped call does not move the window. Reporting is off unless
// VELTO_SENTRY_DSN holds a valid data source name; while it is off nothing is built, kept or
// timed.
//
// A report that goes through is built as the reporting client expects it (message "code:
// detail", level, logger "velto-core.background", fingerprint [code], tags bg.site and
// bg.subsystem) and handed to the sink's capture. Minimal version of the client: without a
// capture of its own, the sink writes the report into the event log of the core that set
// reporting up (level "error" or "warn"); the scrubber, the persistent report queue
// (sentry_outbox) and the upload arrive with the crash-report queue.
// Thread-safe; report_background_error never blocks on the network or the database.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time/clock.h"

namespace velto {

class Store;
class EventLogRing;

enum class ReportLevel { warning, error };

// A report as the reporting client takes it; the client adds time, ids, release and scope.
struct BackgroundReport {
  std::string message;  // code, ": ", detail
  ReportLevel level = ReportLevel::error;
  std::string logger;  // "velto-core.background"
  std::vector<std::string> fingerprint;  // [code]: the service groups reports by it
  std::map<std::string, std::string> tags;  // bg.site = code; bg.subsystem = the code before its first "."

  bool operator==(const BackgroundReport&) const = default;
};
BackgroundReport make_background_report(std::string_view code, ReportLevel level, std::string_view detail);

// Where reports of one core go. The core owns it; reporting holds it weakly, so reports made
// after the core is gone are dropped.
struct ReportSink {
  using Capture = std::function<void(BackgroundReport)>;
  ReportSink(const Clock& c, std::shared_ptr<EventLogRing> log, Capture cap = {})
      : clock(c), event_log(std::move(log)), capture(std::move(cap)) {}
  const Clock& clock;  // the limiter's monotonic time
  std::shared_ptr<EventLogRing> event_log;
  Capture capture;  // empty: the report's message goes into `event_log`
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
