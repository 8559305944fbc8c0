#include "core/obs/report.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include "core/sync/event_log.h"

namespace velto {

namespace {

constexpr std::int64_t kReportWindowMs = 300'000;

struct Reporting {
  std::atomic<bool> enabled{false};
  std::mutex mutex;  // guards everything below
  std::weak_ptr<ReportSink> sink;
  // Per code: the monotonic millisecond of the last report let through, per sink (a new core
  // starts its own window; the clocks of two cores need not agree).
  std::map<std::string, std::int64_t, std::less<>> last_sent;
  const ReportSink* limiter_owner = nullptr;
};

Reporting& reporting() {
  static Reporting r;
  return r;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<Dsn> parse_dsn(std::string_view text) {
  Dsn d;
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  d.scheme = std::string(text.substr(0, scheme_end));
  if (d.scheme != "http" && d.scheme != "https") return std::nullopt;
  std::string_view rest = text.substr(scheme_end + 3);
  const auto at = rest.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view keys = rest.substr(0, at);
  rest = rest.substr(at + 1);
  const auto colon = keys.find(':');
  d.public_key = std::string(keys.substr(0, colon));
  if (colon != std::string_view::npos) d.secret_key = std::string(keys.substr(colon + 1));
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host_port = rest.substr(0, slash);
  std::string_view path = rest.substr(slash);  // begins with "/"
  const auto port_colon = host_port.rfind(':');
  if (port_colon != std::string_view::npos) {
    d.port = std::string(host_port.substr(port_colon + 1));
    host_port = host_port.substr(0, port_colon);
    if (d.port.empty()) return std::nullopt;
    for (char c : d.port) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  d.host = std::string(host_port);
  const auto last = path.rfind('/');
  d.path = std::string(path.substr(0, last + 1));
  d.project_id = std::string(path.substr(last + 1));
  if (d.public_key.empty() || d.host.empty() || d.project_id.empty()) return std::nullopt;
  return d;
}

bool obs_init(std::shared_ptr<Store> /*store*/, std::string_view /*environment*/, std::size_t /*db_path_length*/,
              std::shared_ptr<ReportSink> sink) {
  auto& r = reporting();
  if (!r.enabled.load()) {
    const char* raw = std::getenv("VELTO_SENTRY_DSN");
    if (raw == nullptr) return false;
    std::string_view text(raw);
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    if (text.empty() || !parse_dsn(text)) return false;
  }
  {
    std::lock_guard lock(r.mutex);
    r.sink = std::move(sink);
  }
  r.enabled.store(true);
  return true;
}

bool reporting_enabled() { return reporting().enabled.load(); }

BackgroundReport make_background_report(std::string_view code, ReportLevel level, std::string_view detail) {
  BackgroundReport r;
  r.message = std::string(code) + ": " + std::string(detail);
  r.level = level;
  r.logger = "velto-core.background";
  r.fingerprint = {std::string(code)};
  r.tags.emplace("bg.site", std::string(code));
  if (const auto dot = code.find('.'); dot != std::string_view::npos) {
    r.tags.emplace("bg.subsystem", std::string(code.substr(0, dot)));
  }
  return r;
}

void report_background_error(std::string_view code, ReportLevel level, std::string detail) {
  auto& r = reporting();
  if (!r.enabled.load()) return;
  std::shared_ptr<ReportSink> sink;
  {
    std::lock_guard lock(r.mutex);
    sink = r.sink.lock();
    if (!sink) return;
    if (r.limiter_owner != sink.get()) {
      r.last_sent.clear();
      r.limiter_owner = sink.get();
    }
    const std::int64_t now = sink->clock.monotonic_millis();
    auto it = r.last_sent.find(code);
    if (it != r.last_sent.end() && now - it->second < kReportWindowMs) return;
    r.last_sent.insert_or_assign(std::string(code), now);
  }
  // Built and handed on outside the limiter's mutex.
  BackgroundReport report = make_background_report(code, level, detail);
  if (sink->capture) {
    sink->capture(std::move(report));
  } else if (sink->event_log) {
    sink->event_log->append(report.level == ReportLevel::error ? "error" : "warn", std::move(report.message));
  }
}

}  // namespace velto
