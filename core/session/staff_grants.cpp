#include "core/session/staff_grants.h"

namespace velto::session {

namespace {

std::vector<std::string> string_elements(const json::Value* value) {
  std::vector<std::string> out;
  const json::Array* items = value == nullptr ? nullptr : value->as_array();
  if (items == nullptr) return out;
  for (const json::Value& item : *items) {
    if (const std::string* s = item.as_string()) out.push_back(*s);
  }
  return out;
}

std::optional<std::int64_t> whole(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  return v == nullptr ? std::nullopt : v->as_i64();
}

}  // namespace

api::Limits read_cap_limits(const json::Value& limits) {
  api::Limits out;
  if (!limits.is_object()) return out;
  out.max_amount = whole(limits, "max_amount");
  out.max_percent = whole(limits, "max_percent");
  out.max_value = whole(limits, "max_value");
  out.max_age_minutes = whole(limits, "max_age_minutes");
  const json::Value* own = limits.find("own");
  out.own = own != nullptr && own->as_bool().value_or(false);
  return out;
}

std::optional<AuthzGrants> read_authz_limits(const json::Value& row) {
  const json::Value* caps = row.find("capabilities");
  if (caps == nullptr || !caps->is_array()) return std::nullopt;
  AuthzGrants grants;
  grants.capabilities = string_elements(caps);
  grants.ask_manager = string_elements(row.find("ask_manager"));
  if (const json::Value* limits = row.find("limits"); limits != nullptr) {
    if (const json::Object* members = limits->as_object()) {
      for (const auto& [key, value] : *members) grants.limits[key] = read_cap_limits(value);
    }
  }
  const json::Value* owner = row.find("is_owner");
  grants.owner = owner != nullptr && owner->as_bool().value_or(false);
  return grants;
}

}  // namespace velto::session
