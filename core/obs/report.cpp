#include "core/obs/report.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "core/obs/dsn.h"
#include "core/obs/reporter.h"
#include "core/text/utf8.h"
#include "rules/text.h"

namespace velto::obs {

namespace {

constexpr std::int64_t kReportWindowMs = 300'000;

struct Reporting {
  std::mutex mutex;  // guards everything below; never held across a capture
  std::weak_ptr<CrashReporter> current;
  std::uint64_t generation = 0;  // counts set-ups, so the limiter knows a new reporter
  // Per code: the monotonic millisecond of the last report let through.
  std::map<std::string, std::int64_t, std::less<>> last_sent;
  std::uint64_t limiter_generation = 0;
};

Reporting& reporting() {
  static Reporting r;
  return r;
}

std::optional<std::string> process_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

}  // namespace

std::shared_ptr<CrashReporter> obs_init(const ObsSetup& setup) {
  auto& r = reporting();
  std::lock_guard lock(r.mutex);
  if (!r.current.expired()) return nullptr;
  const std::optional<std::string> raw =
      setup.env ? setup.env("VELTO_SENTRY_DSN") : process_env("VELTO_SENTRY_DSN");
  if (!raw || !text::is_valid_utf8(*raw)) return nullptr;
  const std::string_view text = rules::trim_white_space(*raw);
  if (text.empty()) return nullptr;
  auto dsn = parse_dsn(text);
  if (!dsn) return nullptr;
  auto reporter = std::make_shared<CrashReporter>(CrashReporterConfig{.store = setup.store,
                                                                      .dsn = std::move(*dsn),
                                                                      .environment = std::string(setup.environment),
                                                                      .file_storage = setup.db_path_length > 0,
                                                                      .clock = setup.clock,
                                                                      .sleeper = setup.sleeper});
  r.current = reporter;
  ++r.generation;
  return reporter;
}

bool reporting_enabled() {
  auto& r = reporting();
  std::lock_guard lock(r.mutex);
  return !r.current.expired();
}

std::shared_ptr<CrashReporter> current_crash_reporter() {
  auto& r = reporting();
  std::lock_guard lock(r.mutex);
  return r.current.lock();
}

void report_background_error(std::string_view code, ReportLevel level, std::string detail) {
  auto& r = reporting();
  std::shared_ptr<CrashReporter> reporter;
  {
    std::lock_guard lock(r.mutex);
    reporter = r.current.lock();
    if (!reporter) return;
    if (r.limiter_generation != r.generation) {
      r.last_sent.clear();
      r.limiter_generation = r.generation;
    }
    const std::int64_t now = reporter->clock().monotonic_millis();
    auto it = r.last_sent.find(code);
    if (it != r.last_sent.end() && now - it->second < kReportWindowMs) return;
    r.last_sent.insert_or_assign(std::string(code), now);
  }
  ReportEvent event;
  event.level = level;
  event.logger = "velto-core.background";
  event.message = std::string(code) + ": " + detail;
  event.fingerprint = {std::string(code)};
  event.tags["bg.site"] = std::string(code);
  if (const auto dot = code.find('.'); dot != std::string_view::npos) {
    event.tags["bg.subsystem"] = std::string(code.substr(0, dot));
  }
  reporter->capture(std::move(event));
}

void set_report_scope_tags(const std::optional<std::string>& device_id, const std::optional<std::string>& branch_id,
                           const std::optional<std::string>& device_role) {
  auto reporter = current_crash_reporter();
  if (!reporter) return;
  if (device_id) reporter->set_scope_tag("device.id", *device_id);
  if (branch_id) reporter->set_scope_tag("branch.id", *branch_id);
  if (device_role) reporter->set_scope_tag("device.role", *device_role);
}

}  // namespace velto::obs
