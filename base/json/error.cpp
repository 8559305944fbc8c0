/*
 * Turns a JSON failure into text, with line and column when it has a position, and wraps that text
 * in an internal VeltoError.
 */
#include "base/json/error.h"

namespace velto::json {

std::string Error::display() const {
  if (!has_position) return message;
  std::string out = message;
  out += " at line ";
  out += std::to_string(line);
  out += " column ";
  out += std::to_string(column);
  return out;
}

VeltoError to_velto_error(const Error& error, std::string_view prefix) {
  std::string detail(prefix);
  detail += error.display();
  return VeltoError::internal(std::move(detail));
}

}  // namespace velto::json
