/*
 * Turns one report into a JSON object, then into the newline-separated envelope text that is sent.
 * The object is built field by field, and most optional parts are left out when empty or unset, so
 * the service sees keys only for what was filled in. The envelope function serialises that object
 * first, because the item header must state the payload's length before the payload itself
 * appears. Event, breadcrumb and send times go through one helper, so they share a single UTC
 * format.
 */
#include "core/obs/report_event.h"

#include "base/json/writer.h"
#include "base/time/datetime.h"

namespace velto::obs {

namespace {

std::string stamp(std::int64_t ms) { return DateTime::from_unix_millis(ms).to_rfc3339(UtcStyle::z); }

}  // namespace

std::string_view report_level_word(ReportLevel level) { return level == ReportLevel::warning ? "warning" : "error"; }

json::Value report_event_value(const ReportEvent& e) {
  json::Object o;
  o.set("event_id", e.event_id);
  o.set("timestamp", stamp(e.timestamp_ms));
  o.set("platform", "native");
  o.set("level", std::string(report_level_word(e.level)));
  if (!e.logger.empty()) o.set("logger", e.logger);
  if (e.message) o.set("message", *e.message);
  if (!e.fingerprint.empty()) {
    json::Array list;
    for (const auto& f : e.fingerprint) list.emplace_back(f);
    o.set("fingerprint", std::move(list));
  }
  if (!e.tags.empty()) {
    json::Object tags;
    for (const auto& [k, v] : e.tags) tags.set(k, v);
    o.set("tags", std::move(tags));
  }
  if (!e.extra.empty()) o.set("extra", e.extra);
  if (!e.breadcrumbs.empty()) {
    json::Array values;
    for (const auto& b : e.breadcrumbs) {
      json::Object crumb;
      crumb.set("timestamp", stamp(b.timestamp_ms));
      if (!b.category.empty()) crumb.set("category", b.category);
      if (b.message) crumb.set("message", *b.message);
      if (!b.data.empty()) crumb.set("data", b.data);
      values.emplace_back(std::move(crumb));
    }
    // The list sits under "values" inside an object instead of being a bare array; exceptions
    // below take the same shape.
    json::Object crumbs;
    crumbs.set("values", std::move(values));
    o.set("breadcrumbs", std::move(crumbs));
  }
  if (e.user) {
    // Works on a copy, so the caller's event stays unchanged. A user with nothing set still yields
    // an empty object.
    json::Object user = e.user->other;
    if (e.user->id) user.set("id", *e.user->id);
    if (e.user->email) user.set("email", *e.user->email);
    if (e.user->username) user.set("username", *e.user->username);
    if (e.user->ip_address) user.set("ip_address", *e.user->ip_address);
    o.set("user", std::move(user));
  }
  if (!e.exceptions.empty()) {
    json::Array values;
    for (const auto& x : e.exceptions) {
      json::Object ex;
      ex.set("type", x.type);
      ex.set("value", x.value);
      values.emplace_back(std::move(ex));
    }
    json::Object exceptions;
    exceptions.set("values", std::move(values));
    o.set("exception", std::move(exceptions));
  }
  if (e.server_name) o.set("server_name", *e.server_name);
  if (!e.release.empty()) o.set("release", e.release);
  if (!e.environment.empty()) o.set("environment", e.environment);
  json::Object sdk;
  sdk.set("name", "velto-core");
  sdk.set("version", "0.1.0");
  o.set("sdk", std::move(sdk));
  return json::Value(std::move(o));
}

std::string report_envelope(const ReportEvent& event, std::int64_t sent_at_ms) {
  const std::string payload = json::to_string(report_event_value(event));
  std::string out;
  // The extra 128 bytes are room for the two header lines and newlines; it is a hint, not a limit.
  out.reserve(payload.size() + 128);
  {
    json::Writer w(out);
    w.begin_object();
    w.key_plain("event_id");
    w.string(event.event_id);
    w.key_plain("sent_at");
    w.string(stamp(sent_at_ms));
    w.end_object();
  }
  out.push_back('\n');
  {
    json::Writer w(out);
    w.begin_object();
    w.key_plain("type");
    w.string("event");
    w.key_plain("length");
    // Counts bytes, not characters, and leaves out the newline appended after the payload. It must
    // describe exactly the string appended below, so serialise once and reuse it.
    w.u64(payload.size());
    w.end_object();
  }
  out.push_back('\n');
  out.append(payload);
  out.push_back('\n');
  return out;
}

}  // namespace velto::obs
