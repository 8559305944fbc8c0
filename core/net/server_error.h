// Server errors: how every failed call to the cloud service becomes one VeltoError.
//
// Two roads: no response came (map_transport_error), or a response came with a status the
// caller treats as failure (classify_api_error, from the status and the raw body text). Neither
// fails nor keeps state. The body is read as one complete JSON document; anything else (a
// proxy's HTML page, plain text, an empty body) gives no code, no message, no retry seconds.
//
// classify_api_error, first match wins (codes compared whole and case-sensitive):
//
// | case                                          | result                                          |
// |-----------------------------------------------|-------------------------------------------------|
// | code PAYMENT_METHOD_UNAVAILABLE, any status   | validation payment_method "payment method not available here" |
// | 429 with code PIN_THROTTLED                   | server 429 PIN_THROTTLED, detail retry_after_seconds (an integer; else 1; at least 1) |
// | a session code (kSessionCodes)                | 401: unauthenticated(code); else forbidden(code, message or "") |
// | a decision or roster code                     | server(status, code, message or reason)         |
// | an attendance code                            | server(status, code, the whole body text)       |
// | 400, 422                                      | validation("", message or reason)               |
// | 401 with a message / without                  | unauthenticated(message) / offline("captive portal or proxy returned 401 without a backend error body: " + reason) |
// | 403 with a message and a PIN set-up code      | forbidden(code, message)                        |
// | 403 with a message / without                  | forbidden("api", message) / offline("blocked before reaching the Velto server (403 without a Velto answer)") |
// | 500 and above                                 | transient(message or reason)                    |
// | any other status                              | server(status, reason, message or reason)       |
//
// message: the first of the body's "error", "message", "detail" that is a string. reason: the
// status's IANA reason phrase ("Not Found"), or "error" for a status without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/http/client.h"

namespace velto::net {

VeltoError classify_api_error(std::uint16_t status, std::string_view body);
// classify_api_error of a response's status and body.
VeltoError classify_api_response(const http::Response& response);

std::optional<std::string> error_body_code(std::string_view body);
std::optional<std::string> error_body_message(std::string_view body);
std::string status_reason(std::uint16_t status);
// "PIN_WRONG_BRANCH" or "OWNER_PIN_NEEDS_UPDATE".
bool is_pin_setup_code(std::string_view code);

// offline for a failure to resolve, connect, set up TLS or time out, and for a connection that
// broke (the HTTP client's io kind: reset, refused, broken pipe, an early end); transient for
// everything else (a malformed URL, a body over the cap, ...). The detail is the client's text.
VeltoError map_transport_error(const http::TransportError& error);

// Whether a caller should keep or queue its work rather than fail: offline, transient, server
// 407 / 408 / 511, and internal "decode:..." (a reply this build cannot read).
bool net_error_is_offline(const VeltoError& error);

// server 429 PIN_THROTTLED whose detail is a decimal int64 (optional sign, digits only).
bool is_pin_throttled(const VeltoError& error);

}  // namespace velto::net
