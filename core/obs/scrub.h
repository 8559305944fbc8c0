// The scrubber every report passes before it is queued: it strips personal data and secrets.
//
// - A key is sensitive when, with ASCII letters lowered, it contains one of 68 fixed texts
//   ("name", "phone", "pin", "token", "key", "note", "lat", ...) anywhere: a plain substring test,
//   so "idempotency_key" and "company_name" are sensitive too. Its value becomes "[redacted]".
// - Text is scrubbed word by word, a word ending at each Unicode white-space character (which
//   stays in place): a word holding a web token ("eyJ" then base64url letters with two dots, as
//   the service's bearer tokens are) becomes "[redacted-token]"; a word holding both "@" and "."
//   becomes "[redacted-email]"; a word made only of ASCII digits and "()+-." holding at least
//   seven digits becomes "[redacted-number]".
// - scrub_personal_data applies these to a whole report: the user keeps only its id; extra data,
//   tags and breadcrumb data by key and value; the message, breadcrumb messages and exception
//   messages as text; then sets the server name "velto-pos-terminal" and the tag
//   pii.scrubbed = "true". It never drops a report.
// Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "core/obs/report_event.h"

namespace velto::obs {

bool is_sensitive_report_key(std::string_view key);

// None when the text holds no "@", no "eyJ" and not seven ASCII digits (no word can change); otherwise
// the scrubbed text, also when no word changed.
std::optional<std::string> scrub_report_text(std::string_view text);

// Strings scrubbed as text, arrays element by element, objects by key (a sensitive key's value
// becomes "[redacted]") and value; null, booleans and numbers unchanged.
void scrub_report_value(json::Value& value);

void scrub_personal_data(ReportEvent& event);

}  // namespace velto::obs
