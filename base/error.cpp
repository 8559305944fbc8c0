/*
 * Builds VeltoError values, one factory for each kind, and turns them into text. A factory sets
 * the kind and the fields that display reads for it, leaving the others at their defaults, so kind
 * must be checked before a field is given a meaning.
 */
#include "base/error.h"

#include <string>

namespace velto {

VeltoError VeltoError::offline(std::string detail) {
  VeltoError e;
  e.kind = ErrorKind::offline;
  e.detail = std::move(detail);
  return e;
}

VeltoError VeltoError::unauthenticated(std::string detail) {
  VeltoError e;
  e.kind = ErrorKind::unauthenticated;
  e.detail = std::move(detail);
  return e;
}

// The resource goes into subject, the member that validation uses for a field name; detail stays
// unset.
VeltoError VeltoError::forbidden(std::string resource, std::string action) {
  VeltoError e;
  e.kind = ErrorKind::forbidden;
  e.subject = std::move(resource);
  e.action = std::move(action);
  return e;
}

VeltoError VeltoError::validation(std::string field, std::string detail) {
  VeltoError e;
  e.kind = ErrorKind::validation;
  e.subject = std::move(field);
  e.detail = std::move(detail);
  return e;
}

VeltoError VeltoError::server(std::uint16_t status, std::optional<std::string> code, std::string detail) {
  VeltoError e;
  e.kind = ErrorKind::server;
  e.status = status;
  e.code = std::move(code);
  e.detail = std::move(detail);
  return e;
}

VeltoError VeltoError::transient(std::string detail) {
  VeltoError e;
  e.kind = ErrorKind::transient;
  e.detail = std::move(detail);
  return e;
}

VeltoError VeltoError::internal(std::string detail) {
  VeltoError e;
  e.kind = ErrorKind::internal;
  e.detail = std::move(detail);
  return e;
}

std::string VeltoError::display() const {
  switch (kind) {
    case ErrorKind::offline:
      return "offline: " + detail;
    case ErrorKind::unauthenticated:
      return "auth required: " + detail;
    case ErrorKind::forbidden:
      return "forbidden: " + subject + "/" + action;
    case ErrorKind::validation:
      return "invalid: " + subject + ": " + detail;
    case ErrorKind::server:
      // A present code replaces the detail, even when the code is empty: status 429 with code
      // "quota" gives "server 429: quota", and without a code the detail follows the colon.
      return "server " + std::to_string(status) + ": " + (code ? *code : detail);
    case ErrorKind::transient:
      return "transient: " + detail;
    case ErrorKind::internal:
      return "internal: " + detail;
  }
  // Reached only when kind holds a value outside the cases above.
  return "internal: " + detail;
}

// The views point at string literals, so they stay valid for the whole run. The words differ from
// the prefixes of display: "validation" here, "invalid" there.
std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::offline: return "offline";
    case ErrorKind::unauthenticated: return "unauthenticated";
    case ErrorKind::forbidden: return "forbidden";
    case ErrorKind::validation: return "validation";
    case ErrorKind::server: return "server";
    case ErrorKind::transient: return "transient";
    case ErrorKind::internal: return "internal";
  }
  return "internal";
}

}  // namespace velto
