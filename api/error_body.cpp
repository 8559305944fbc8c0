/*
 * Runs the JSON reader over ErrorBody's field list and rewraps a reader failure as a VeltoError.
 */
#include "api/error_body.h"

namespace velto::api {

Result<ErrorBody> decode_server_error_body(std::string_view text) {
  auto body = json::from_json<ErrorBody>(text);
  if (!body) return fail(json::to_velto_error(body.error(), "decode: "));
  return std::move(*body);
}

}  // namespace velto::api
