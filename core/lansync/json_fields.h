// Reading a text member of a JSON object that may be absent: the sync protocol's payloads are read
// leniently, a member of another type counting as absent.
#pragma once

#include <string>
#include <string_view>

#include "base/json/value.h"

namespace velto::lansync {

inline const std::string* text_of(const json::Value* v, std::string_view key) {
  if (v == nullptr) return nullptr;
  const json::Value* m = v->find(key);
  return m != nullptr ? m->as_string() : nullptr;
}

}  // namespace velto::lansync
