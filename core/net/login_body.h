// The sign-in's request: the login body of POST "/auth/login", checked before anything is sent,
// and the tills whose closing still waits in the outbox (the header X-Velto-Closing-Shifts).
//
// login_request_body trims each text (a text blank after trimming counts as absent) and stops at
// the first failing check, in this order:
//   email mode: email "is required", password "is required", org_id (untrimmed; empty is none)
//               "not a valid uuid";
//   pin mode:   pin "is required", branch_id "is required", branch_id "not a valid uuid".
// The body's keys, in this order: branch_id, email, name?, org_id, password?, pin? (those marked
// ? are left out when absent; the others are null). UUIDs are written lower-case hyphenated, e.g.
//   {"branch_id":"0b4f...","email":null,"org_id":null,"pin":"1234"}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::net {

enum class LoginMode : std::uint8_t { pin, email };

// The sign-in input as the UI gives it.
struct LoginRequest {
  LoginMode mode = LoginMode::pin;
  std::optional<std::string> name;
  std::optional<std::string> pin;
  std::optional<std::string> branch_id;
  std::optional<std::string> email;
  std::optional<std::string> password;
  std::optional<std::string> org_id;
};

struct LoginBody {
  std::optional<Uuid> branch_id;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<Uuid> org_id;
  std::optional<std::string> password;
  std::optional<std::string> pin;

  bool operator==(const LoginBody&) const = default;

  static constexpr std::string_view json_name = "LoginBody";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LoginBody;
    using json::Emit;
    return std::make_tuple(VELTO_FIELD(branch_id).emit(Emit::null_when_none),
                           VELTO_FIELD(email).emit(Emit::null_when_none), VELTO_FIELD(name),
                           VELTO_FIELD(org_id).emit(Emit::null_when_none), VELTO_FIELD(password), VELTO_FIELD(pin));
  }
};

Result<LoginBody> login_request_body(const LoginRequest& request);

// The till ids of the pending and in-flight "close_till" items that name a till, in outbox
// order, joined with ","; empty when there are none or the outbox cannot be read.
std::string closing_shift_ids(store::Store& store);

}  // namespace velto::net
