// ReportEvent: one report for the error-reporting service, and its envelope.
//
// A report carries a message, a level, a logger, a fingerprint (how the service groups reports),
// tags, extra data, breadcrumbs, a user and exceptions, plus what the reporter fills in (event id,
// time, release, environment, server name). report_envelope serialises it in the service's
// envelope format (content type "application/x-sentry-envelope"): a header line
// {"event_id":...,"sent_at":...}, an item header {"type":"event","length":N} and the event's JSON,
// each line ended by "\n". JSON objects are written with keys in byte order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.h"

namespace velto::obs {

enum class ReportLevel { warning, error };

// "warning" or "error", as the service spells levels.
std::string_view report_level_word(ReportLevel level);

struct ReportUser {
  std::optional<std::string> id;
  std::optional<std::string> email;
  std::optional<std::string> username;
  std::optional<std::string> ip_address;
  json::Object other;  // written beside the fields above
};

struct ReportBreadcrumb {
  std::int64_t timestamp_ms = 0;
  std::string category;
  std::optional<std::string> message;
  json::Object data;
};

struct ReportException {
  std::string type;
  std::string value;  // the exception's message
};

struct ReportEvent {
  std::string event_id;  // 32 lower-case hex digits
  std::int64_t timestamp_ms = 0;
  ReportLevel level = ReportLevel::error;
  std::string logger;
  std::optional<std::string> message;
  std::vector<std::string> fingerprint;
  std::map<std::string, std::string> tags;
  json::Object extra;
  std::vector<ReportBreadcrumb> breadcrumbs;
  std::optional<ReportUser> user;
  std::vector<ReportException> exceptions;
  std::optional<std::string> server_name;
  std::string release;
  std::string environment;
};

// The event as the service's JSON object.
json::Value report_event_value(const ReportEvent& event);

// The whole envelope; `sent_at_ms` is the wall time of serialising, in epoch milliseconds.
std::string report_envelope(const ReportEvent& event, std::int64_t sent_at_ms);

}  // namespace velto::obs
