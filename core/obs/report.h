// Crash reporting's set-up, and background error reports.
//
// Reporting is off unless VELTO_SENTRY_DSN holds a valid data source name (dsn.h; white space
// around it is ignored). obs_init reads it through the core's environment lookup and, when it is
// valid, makes the CrashReporter (reporter.h) that the new core owns and starts once it exists;
// that reporter serves the whole process while it lives: a second core built meanwhile gets none
// and its reports go to the first. While no reporter lives, nothing is built, kept or timed, and
// every call below returns at once. Until a set-up succeeds, every obs_init reads the variable again.
//
// Work that no caller waits for (the integrity check, LAN links, the realtime stream, ...) hands
// failures worth knowing about to report_background_error with a dotted code ("store.integrity";
// the part before the first dot is the subsystem). Each code goes through at most once every
// 300,000 ms, measured on the reporter's monotonic clock so that a wall clock stepped back
// cannot silence a code for days; a new reporter starts with an empty limiter. The report has the
// message "code: detail", the logger "velto-core.background", the fingerprint [code] and the tags
// bg.site (the code) and bg.subsystem (before the first dot, when there is one).
// Thread-safe; nothing here blocks on the network or the database.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/time/clock.h"
#include "core/obs/report_event.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::obs {

class CrashReporter;

// Reads one environment variable; none when it is not set. Tests give their own.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct ObsSetup {
  std::shared_ptr<store::Store> store;  // where the report queue lives
  std::string_view environment;  // the configuration's environment name
  std::size_t db_path_length = 0;  // 0: a store in memory (tag core.storage)
  const Clock* clock = nullptr;
  Sleeper* sleeper = nullptr;
  EnvLookup env;  // empty: the process environment
};

// The reporter the new core must own and start, or null when reporting is off or a live
// reporter already serves the process (reporting_enabled() tells the two apart).
std::shared_ptr<CrashReporter> obs_init(const ObsSetup& setup);

bool reporting_enabled();
// The reporter serving the process, if any.
std::shared_ptr<CrashReporter> current_crash_reporter();

void report_background_error(std::string_view code, ReportLevel level, std::string detail);

// The tags device.id, branch.id and device.role for every later report, each when given;
// nothing while reporting is off.
void set_report_scope_tags(const std::optional<std::string>& device_id, const std::optional<std::string>& branch_id,
                           const std::optional<std::string>& device_role);

}  // namespace velto::obs
