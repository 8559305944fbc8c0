// Queued attendance calls: outbox items whose operation type begins with "wenra_", sent by the
// outbox drain straight to the attendance module's own path rather than to the replay endpoint.
//
// The payload: {"path": module path, "body": any JSON, "queued_ms": epoch ms (number or decimal
// text), "offline": what the body gains when the call goes out late}. A call sent 30,001 ms or
// more after "queued_ms" (device wall clock, no skew) gets the body's member "offline" (a null
// body becomes {"offline": ...}; a body that is neither object nor null goes unchanged, with a
// warning logged). It is POSTed with send_json's token and refresh rules.
//
// The path comes from a stored payload that peers may have carried, so it must be one
// module path on the service itself: one leading "/", no "@", "\", "#", white space or control
// byte, and the joined URL keeps the base URL's scheme, host and port. Anything else, the empty
// path included, is refused as validation "path" and nothing is sent.
//
// An answered call marks the session online and keeps the clock anchor "wenra:anchor":
// {"server_ms","boot_ms","wall_ms","sig"}, from the last "x-wenra-time" header when that reads
// as "v1.<ms>.<64 hex digits>", else from the device's clocks with "sig" null.
// A refusal is worded for the person in the current language (core/staff/wenra_refusals.h).
//
// replay_attendance_call is the drain's step: an item of another person is paced ("waits for its
// own person to sign in") and not sent; a forbidden PRIVACY_NOT_ACCEPTED is deferred; every other
// failure is settled by explain_attendance_refusal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "core/staff/wenra_refusals.h"

namespace velto::net {
class NetState;
}  // namespace velto::net
namespace velto::store {
class Store;
struct OutboxEntry;
}  // namespace velto::store
namespace velto::session {
class SessionSlot;
}  // namespace velto::session
namespace velto::obs {
class EventLogRing;
}  // namespace velto::obs

namespace velto::staff {

inline constexpr std::string_view kAttendanceAnchorKey = "wenra:anchor";
inline constexpr std::string_view kWaitsForOwnPerson = "waits for its own person to sign in";

// What a queued call needs of the terminal; the root (or the drain) binds it.
struct AttendanceHost {
  store::Store& store;
  net::NetState& net;
  session::SessionSlot& session;     // marked online when a call is answered (set_session_online)
  obs::EventLogRing* log = nullptr;  // warnings; none: not logged
  std::string language;              // the current language
};

// A number member rounded half away from zero (NaN 0, saturated), a text member read as a decimal
// number the same way; anything else 0.
std::int64_t json_i64_field(const json::Value& object, std::string_view member);
// The member when it is text, else empty.
std::string json_text_field(const json::Value& object, std::string_view member);
// The module's clock of an "x-wenra-time" text ("v1.<int64>.<64 hex>", blanks around allowed).
std::optional<std::int64_t> wenra_time_ms(std::string_view header);
// Validation "path" unless `path` joined to `base_url` stays a path of the service itself.
Result<void> check_attendance_path(std::string_view base_url, std::string_view path);

// Writes "wenra:anchor"; a failed write is ignored.
void record_attendance_anchor(store::Store& store, const net::NetState& net);

// The module's answer (null for an empty or unreadable body), or the worded refusal.
Result<json::Value> send_queued_attendance_call(const AttendanceHost& host, const store::OutboxEntry& item);
AttendanceOutcome replay_attendance_call(const AttendanceHost& host, const store::OutboxEntry& item);

}  // namespace velto::staff
