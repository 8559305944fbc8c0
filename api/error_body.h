// ErrorBody: the cloud service's JSON error body, as a failed call carries it.
//
// A JSON object; keys may come in any order, keys not named here are skipped, a key given twice
// fails. `error` is required; the others may be missing or null. Decoding a body only tells
// whether the failure has this shape: the mapping of a failed call to a VeltoError reads the
// raw text (core/net/server_error.h), so a body that does not decode loses nothing there.
//
//   auto body = api::decode_server_error_body(R"({"code":"PIN_THROTTLED","error":"wait"})");
//   if (body && body->code == "PIN_THROTTLED") ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/json.h"

namespace velto::api {

struct ErrorBody {
  std::optional<std::string> code;
  std::string error;
  std::optional<std::string> error_ar;
  std::optional<json::Value> feature;
  std::optional<std::int64_t> retry_after_seconds;  // whole seconds; a fraction fails the decoding
  std::optional<json::Value> till;
  std::optional<json::Value> vars;

  bool operator==(const ErrorBody&) const = default;

  static constexpr std::string_view json_name = "ErrorBody";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ErrorBody;
    return std::make_tuple(VELTO_FIELD(code), VELTO_FIELD(error), VELTO_FIELD(error_ar), VELTO_FIELD(feature),
                           VELTO_FIELD(retry_after_seconds), VELTO_FIELD(till), VELTO_FIELD(vars));
  }
};

// The body as an ErrorBody; internal "decode: " + the reader's message when it has another shape.
Result<ErrorBody> decode_server_error_body(std::string_view text);

}  // namespace velto::api
