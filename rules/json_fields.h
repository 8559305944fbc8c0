// Field-table helpers shared by the JSON records of the catalog rules.
#pragma once

#include <string_view>

#include "base/json/json.h"

namespace velto::rules::detail {

// An optional field (absent or null: none) that may also be left off the end of a record's
// array form; written only when set.
template <auto Member>
constexpr auto optional_field(std::string_view name) {
  return json::field<Member>(name, json::Presence::defaulted).emit(json::Emit::when_set);
}

// A field that keeps the member's initial value when absent and refuses null.
template <auto Member>
constexpr auto defaulted_field(std::string_view name) {
  return json::field<Member>(name, json::Presence::defaulted);
}

}  // namespace velto::rules::detail
