// Conversions several areas share: a JSON failure as the core's error, and the time zone named
// by a settings object's "timezone" member.
#pragma once

#include <optional>

#include "base/error.h"
#include "base/json/json.h"
#include "base/time/zone.h"

namespace velto {

// Internal, "json: " + the failure's text (message, then line and column when it has them).
VeltoError error_from_json_failure(const json::Error& failure);

// The zone whose exact IANA name is the string member "timezone" of an object; none when the
// value is not an object, the member is missing or not a string, or the name is unknown.
std::optional<TimeZone> json_timezone_field(const json::Value& value);

}  // namespace velto
