// VeltoError: the one error type of every fallible call in Velto, and Result<T>.
//
// Seven kinds, each with the fields the UI and the logs need. `display()` gives
// the fixed text form shown to staff and written to logs ("offline: ...",
// "invalid: field: detail", ...). Fallible functions return Result<T>; no
// exception crosses a module boundary.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velto {

enum class ErrorKind : std::uint8_t {
  offline,
  unauthenticated,
  forbidden,
  validation,
  server,
  transient,
  internal,
};

struct VeltoError {
  ErrorKind kind = ErrorKind::internal;
  // detail for offline, unauthenticated, validation, server, transient and internal.
  std::string detail;
  // resource for forbidden, field for validation.
  std::string subject;
  // action for forbidden.
  std::string action;
  // server only: HTTP status and the service's error code when it sent one.
  std::uint16_t status = 0;
  std::optional<std::string> code;

  static VeltoError offline(std::string detail);
  static VeltoError unauthenticated(std::string detail);
  static VeltoError forbidden(std::string resource, std::string action);
  static VeltoError validation(std::string field, std::string detail);
  static VeltoError server(std::uint16_t status, std::optional<std::string> code, std::string detail);
  static VeltoError transient(std::string detail);
  static VeltoError internal(std::string detail);

  // Field accessors named as the kinds name them.
  const std::string& resource() const { return subject; }
  const std::string& field() const { return subject; }

  // The text form: "offline: d", "auth required: d", "forbidden: r/a", "invalid: f: d",
  // "server 409: CODE" (the detail in place of a code that is missing), "transient: d",
  // "internal: d".
  std::string display() const;

  bool operator==(const VeltoError&) const = default;
};

// The wire word of each kind ("offline", "unauthenticated", ...).
std::string_view error_kind_name(ErrorKind kind);

// The outcome of a fallible call: a T or the VeltoError that stopped it. A Result must not be
// dropped unread (the compiler warns), which std::expected alone does not ensure on every
// compiler; it is a std::expected in everything else.
template <class T>
class [[nodiscard]] Result : public std::expected<T, VeltoError> {
 public:
  using Base = std::expected<T, VeltoError>;
  using Base::Base;
  Result() = default;
  Result(const Base& b) : Base(b) {}
  Result(Base&& b) : Base(std::move(b)) {}
};

// Shorthand for returning an error from a function that returns Result<T>.
inline std::unexpected<VeltoError> fail(VeltoError e) { return std::unexpected<VeltoError>(std::move(e)); }

}  // namespace velto
