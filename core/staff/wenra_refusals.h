// The wording of the attendance module's refusals, and what a refused queued attendance call
// becomes in the outbox.
//
// A refusal of the module carries an HTTP status and an error body {"code", "error", "vars"}.
// - explain_known_attendance_code: a refusal whose code is one of the 108 known attendance codes
//   becomes a server error with the answer's status, that code and a sentence in the language,
//   filled from "vars"; any other failure goes through translate_attendance_error.
// - classify_attendance_refusal: the detail of a server error chosen by its code: a plain catalog
//   text, a text with times of day (in the attendance zone), a text with money, or the module's
//   own message without its category prefix (also where the catalog lacks a plain text).
// - explain_attendance_refusal: the outbox outcome of a failed queued call (done, rejected with a
//   text for the person, or the outbox's usual outcome for the error's kind).
// Every sentence comes from the catalog in the language given; where the catalog has no
// complete sentence (a missing key, or a placeholder left open) the module's own message is
// used. Pure functions of their arguments; none fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/time/zone.h"

namespace velto::staff {

// The outbox's outcome words.
enum class AttendanceOutcomeKind : std::uint8_t {
  acked,
  rejected,
  refused,
  auth_failed,
  offline,
  transient,
  paced,
  deferred
};

struct AttendanceOutcome {
  AttendanceOutcomeKind kind = AttendanceOutcomeKind::acked;
  std::string message;                // all but acked
  std::optional<json::Value> answer;  // acked: the module's answer (null for an empty one)

  bool operator==(const AttendanceOutcome&) const = default;
};

bool is_known_attendance_code(std::string_view code);
// The catalog key of the codes whose text replaces the message of a direct call's error.
std::optional<std::string_view> attendance_code_text_key(std::string_view code);
// The catalog text of prefix + code, or the code itself when the catalog has none.
std::string label_or_code(std::string_view language, std::string_view prefix, std::string_view code);

// The module's message as the person may see it: none in Arabic, for a 404, or when the message is
// missing, empty once trimmed and unprefixed, or only an HTTP reason phrase.
std::optional<std::string> server_message_for_display(std::string_view language, std::uint16_t status,
                                                      const std::optional<std::string>& message);
// That message, else the text of the refused operation type.
std::string attendance_refusal_text(std::string_view language, std::string_view op_type, std::uint16_t status,
                                    const std::optional<std::string>& message);

VeltoError translate_attendance_error(std::string_view language, VeltoError error);
// `body`: the answer's text, none when the module did not answer.
VeltoError explain_known_attendance_code(std::string_view language, VeltoError failure, std::uint16_t status,
                                         const std::optional<std::string>& body);
std::string explain_refusal_with_figures(std::string_view language, std::string_view code, std::string_view detail);
std::string explain_refusal_with_times(std::string_view language, std::string_view code, std::string_view detail,
                                       const TimeZone& zone);
// Server errors only (anything else comes back unchanged); status and code are kept.
VeltoError classify_attendance_refusal(std::string_view language, const TimeZone& zone, std::string_view path,
                                       VeltoError error);

// The clock-out variants: on "/staff/me/check-out", "LOCATION_REQUIRED" and "OUTSIDE_FENCE" gain "_OUT".
std::string attendance_refusal_code(std::string_view path, std::string_view code);

// The outcome of a queued call of `op_type`, tried `attempts` times before, that failed with `error`.
AttendanceOutcome explain_attendance_refusal(std::string_view language, std::string_view op_type, std::int64_t attempts,
                                             const VeltoError& error);

}  // namespace velto::staff
