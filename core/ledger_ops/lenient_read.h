// The lenient reads of ledger JSON that every list and view of ledger_ops shares: a key is read only
// from an object; a missing key or a value of another JSON type gives the default; integers count
// only when they fit a signed 64-bit number (a real number or a text reads as the default). Texts
// are not trimmed. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "core/ledger/rows.h"

namespace velto::ledger_ops {

// The text under `key` (empty texts included), else `fallback`.
inline std::string text_or(const json::Value& record, std::string_view key, std::string_view fallback = {}) {
  const json::Value* v = record.find(key);
  const std::string* s = v ? v->as_string() : nullptr;
  return s ? *s : std::string(fallback);
}

// The text under `key` when it is a text of length above zero.
inline std::optional<std::string> nonempty_text(const json::Value& record, std::string_view key) {
  if (auto t = ledger::json_text(record, key)) return std::string(*t);
  return std::nullopt;
}

inline std::int64_t int_or_zero(const json::Value& record, std::string_view key) {
  return ledger::json_int(record, key).value_or(0);
}

inline bool bool_or_false(const json::Value& record, std::string_view key) {
  return ledger::json_bool(record, key).value_or(false);
}

}  // namespace velto::ledger_ops
