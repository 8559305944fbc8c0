// json::Error: the one failure of every JSON read, with its kind, message and position.
//
// The message wording is fixed (callers and peers match on it). Failures read from text
// carry the 1-based line and the column of the last byte consumed or of the offending
// byte (0 at the very start of a line); failures read from a parsed Value carry none.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velto::json {

enum class ErrorKind : std::uint8_t {
  syntax,
  eof,
  invalid_type,
  invalid_value,
  invalid_length,
  unknown_variant,
  missing_field,
  duplicate_field,
  trailing_characters,
  recursion_limit,
  custom,
};

struct Error {
  ErrorKind kind = ErrorKind::custom;
  std::string message;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  bool has_position = false;

  // The message, then " at line L column C" when the failure has a position.
  std::string display() const;

  bool operator==(const Error&) const = default;
};

template <class T>
using JsonResult = std::expected<T, Error>;

// The failure as an internal VeltoError whose detail is `prefix` + display().
VeltoError to_velto_error(const Error& error, std::string_view prefix = "json: ");

}  // namespace velto::json
