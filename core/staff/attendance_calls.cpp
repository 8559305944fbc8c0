/*
 * Sends attendance calls that waited in the outbox and turns each answer into an outcome for the
 * queue. The replay first checks whose call it is, then the send reads the payload, marks a late
 * call, checks the path and posts it. A success stores a clock anchor, taken from the server's
 * time header when that can be read and from the device clock otherwise. A failure passes through
 * several translation steps whose order matters, and the replay maps the final error to an
 * outcome.
 */
#include "core/staff/attendance_calls.h"

#include <cmath>
#include <limits>

#include "base/http/client.h"
#include "base/json/json.h"
#include "core/net/json_calls.h"
#include "core/net/net_state.h"
#include "core/obs/event_log.h"
#include "core/session/session.h"
#include "core/staff/wenra_mirror.h"
#include "core/staff/wenra_text_ops.h"
#include "core/store/outbox.h"
#include "core/store/store.h"
#include "core/text/catalog.h"

namespace velto::staff {

namespace {

// Compared with >=, so a call exactly 30,000 ms old is still on time.
constexpr std::int64_t kLateAfterMs = 30'001;

// Three readings of one moment: the server's time, the time since boot and the wall clock. A later
// reader can measure from any of them only if they are stored together.
struct AnchorRecord {
  std::int64_t server_ms = 0;
  std::int64_t boot_ms = 0;
  std::int64_t wall_ms = 0;
  // Holds the whole header text the server time came from, and is written as null when the time
  // came from the device clock.
  std::optional<std::string> sig;

  static constexpr std::string_view json_name = "AttendanceClockAnchor";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AnchorRecord;
    return std::make_tuple(VELTO_FIELD(server_ms), VELTO_FIELD(boot_ms), VELTO_FIELD(wall_ms),
                           json::field<&R::sig>("sig").emit(json::Emit::null_when_none));
  }
};

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The limits are tested before the
// cast because casting a double out of range is undefined; the upper constant becomes 2^63 as a
// double, so >= catches the first value that does not fit.
std::int64_t rounded(double d) {
  if (std::isnan(d)) return 0;
  const double r = std::round(d);
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// A decimal floating-point text, all of it (blanks around allowed).
std::optional<double> decimal_number(std::string_view text) {
  const std::string s(trim_space(text));
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    const bool ok = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    if (!ok) return std::nullopt;  // no "inf", "nan" or hexadecimal
  }
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  // The number must use up the whole text: "12e" and "1-2" pass the character test but leave a
  // rest and are refused.
  if (end != s.c_str() + s.size()) return std::nullopt;
  return d;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void warn(const AttendanceHost& host, std::string text) {
  if (host.log) host.log->append("warn", std::move(text));
}

void online(const AttendanceHost& host, bool answered) { session::set_session_online(host.session, answered); }

}  // namespace

// Integers are taken exactly, since a double would lose digits above 2^53. Other numbers and
// numeric texts are rounded, so " 12.5 " gives 13. A missing member, another type or an unreadable
// text gives 0, which callers cannot tell from a real 0.
std::int64_t json_i64_field(const json::Value& object, std::string_view member) {
  const json::Value* v = object.find(member);
  if (!v) return 0;
  if (v->is_i64()) return *v->as_i64();
  if (v->is_number()) return rounded(v->as_double().value_or(0.0));
  if (const std::string* s = v->as_string()) return rounded(decimal_number(*s).value_or(0.0));
  return 0;
}

std::string json_text_field(const json::Value& object, std::string_view member) {
  const json::Value* v = object.find(member);
  const std::string* s = v ? v->as_string() : nullptr;
  return s ? *s : std::string();
}

// Reads "v1.", a signed decimal number, a dot and 64 hexadecimal digits, and returns the number;
// "v1.1700." followed by 64 such digits gives 1700. The last part is tested for its form, and a
// second dot fails that test.
std::optional<std::int64_t> wenra_time_ms(std::string_view header) {
  header = trim_space(header);
  if (!header.starts_with("v1.")) return std::nullopt;
  header.remove_prefix(3);
  const std::size_t dot = header.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view number = header.substr(0, dot);
  const std::string_view sig = header.substr(dot + 1);
  if (sig.size() != 64) return std::nullopt;
  for (char c : sig) {
    if (!is_hex(c)) return std::nullopt;
  }
  bool negative = false;
  if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  if (number.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit + 1) return std::nullopt;
  }
  if (!negative && magnitude > limit) return std::nullopt;
  // The smallest value is returned directly because its magnitude, 2^63, does not fit the signed
  // type and could not be negated after the cast.
  if (negative)
    return magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

Result<void> check_attendance_path(std::string_view base_url, std::string_view path) {
  const auto refuse = [] { return fail(VeltoError::validation("path", "not a path of the attendance module")); };
  if (!path.starts_with('/') || path.starts_with("//")) return refuse();
  // Read as unsigned so that bytes above 0x7f, as in UTF-8 text, are not negative and caught by
  // the <= 0x20 test.
  for (unsigned char c : path) {
    if (c <= 0x20 || c == 0x7f || c == '@' || c == '\\' || c == '#') return refuse();
  }
  const std::string joined = std::string(base_url) + std::string(path);
  const auto base_origin = http::url_origin(base_url);
  // The joined address must keep the base's origin, and a base without a readable origin is
  // refused too.
  if (!base_origin || http::url_origin(joined) != base_origin) return refuse();
  return {};
}

void record_attendance_anchor(store::Store& store, const net::NetState& net) {
  AnchorRecord record;
  const auto anchor = net.wenra_time_anchor();
  const auto server = anchor ? wenra_time_ms(anchor->header_text) : std::nullopt;
  if (server) {
    record = AnchorRecord{*server, anchor->boot_ms, anchor->wall_ms, anchor->header_text};
  } else {
    // No readable server time: the skew-corrected device time stands in, with the signature left
    // empty.
    const Clock& clock = net.clock();
    record.server_ms = net::now_with_clock_skew(clock, net.clock_skew()).unix_millis();
    record.boot_ms = clock.monotonic_millis();
    record.wall_ms = clock.now_unix_millis();
  }
  (void)store.kv_set(kAttendanceAnchorKey, json::to_json(record));
}

Result<json::Value> send_queued_attendance_call(const AttendanceHost& host, const store::OutboxEntry& item) {
  auto payload = json::parse(item.payload);
  if (!payload) return fail(VeltoError::validation("payload", payload.error().display()));
  json::Value body;
  if (const json::Value* b = payload->find("body")) body = *b;
  const std::int64_t queued_ms = json_i64_field(*payload, "queued_ms");
  const std::int64_t now_ms = host.net.clock().now_unix_millis();
  // Late: now - queued >= 30,001, without overflow for any queued_ms.
  const bool late = queued_ms <= 0 ? now_ms >= kLateAfterMs + queued_ms : now_ms - queued_ms >= kLateAfterMs;
  if (late) {
    const json::Value* extra = payload->find("offline");
    json::Value offline = extra ? *extra : json::Value();
    // A missing body can take the mark as well as an object can. Any other kind, such as an array,
    // is sent unchanged with a warning; a payload without "offline" adds a null.
    if (body.is_null() || body.is_object()) {
      body.set("offline", std::move(offline));
    } else {
      warn(host, item.op_type + " went out late with a body that cannot carry \"offline\"");
    }
  }
  const std::string path = json_text_field(*payload, "path");
  // Refused before any request is made, so the online state and the anchor stay as they were.
  if (auto ok = check_attendance_path(host.net.base_url(), path); !ok) return fail(std::move(ok.error()));

  auto answer = net::send_json_refreshing_with_status(host.net, "POST", path, json::to_string(body));
  if (answer) {
    online(host, true);
    record_attendance_anchor(host.store, host.net);
    const std::string_view text = trim_space(*answer);
    // The server has accepted the call by now, so an empty or unreadable answer still counts as
    // success with a null value; an error here would keep a finished call from being acknowledged.
    if (text.empty()) return json::Value();
    return json::parse(text).value_or(json::Value());
  }

  net::CallFailure& failure = answer.error();
  VeltoError error = failure.body ? explain_known_attendance_code(host.language, std::move(failure.error),
                                                                  failure.status, failure.body)
                                  : translate_attendance_error(host.language, std::move(failure.error));
  // The text depends on the path, and it is set before the classification below so that this step
  // receives it.
  if (error.kind == ErrorKind::server && error.code == "REASON_REQUIRED") {
    error.detail = text::catalog_lookup(host.language, reason_required_key("POST", path));
  }
  // An offline error marks the session offline; the other kinds leave the online state alone.
  if (error.kind == ErrorKind::offline) online(host, false);
  if (error.kind == ErrorKind::server) {
    error = classify_attendance_refusal(host.language, attendance_time_zone(host.store, host.session), path,
                                        std::move(error));
  }
  return fail(std::move(error));
}

AttendanceOutcome replay_attendance_call(const AttendanceHost& host, const store::OutboxEntry& item) {
  if (item.user_id) {
    auto me = host.session.snapshot();
    // A call queued by a named person waits until that person is signed in, and nothing is sent
    // meanwhile. An entry without a user skips this test and goes out under the current session.
    if (!me || me->user_id != *item.user_id) {
      return AttendanceOutcome{AttendanceOutcomeKind::paced, std::string(kWaitsForOwnPerson), std::nullopt};
    }
  }
  auto answer = send_queued_attendance_call(host, item);
  if (answer) return AttendanceOutcome{AttendanceOutcomeKind::acked, {}, std::move(*answer)};
  const VeltoError& error = answer.error();
  // Tested before the general explanation so that a missing privacy acceptance defers the call
  // instead of being handled as an ordinary refusal.
  if (error.kind == ErrorKind::forbidden && error.resource() == "PRIVACY_NOT_ACCEPTED") {
    return AttendanceOutcome{AttendanceOutcomeKind::deferred, error.action, std::nullopt};
  }
  return explain_attendance_refusal(host.language, item.op_type, item.attempts, error);
}

}  // namespace velto::staff
