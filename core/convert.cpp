/*
 * Maps JSON failures and settings members to core types; a zone look-up that finds nothing gives
 * none, not an error.
 */
#include "core/convert.h"

namespace velto {

VeltoError error_from_json_failure(const json::Error& failure) { return json::to_velto_error(failure, "json: "); }

std::optional<TimeZone> json_timezone_field(const json::Value& value) {
  const json::Value* member = value.find("timezone");
  if (member == nullptr) return std::nullopt;
  const std::string* name = member->as_string();
  if (name == nullptr) return std::nullopt;
  return TimeZone::locate(*name);
}

}  // namespace velto
