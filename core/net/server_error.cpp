/*
 * Turns a failed call into one VeltoError. read_body takes the few facts that matter out of the
 * body in one parse, and classify_api_error then looks at the code before the status, so a listed
 * code outranks the general rule for its status. Calls that got no response go through
 * map_transport_error instead. The predicates at the end read such errors back and rely on the
 * kinds, statuses and detail texts produced here.
 */
#include "core/net/server_error.h"

#include <algorithm>
#include <array>

#include "base/json/json.h"
#include "core/text/decimal_int.h"

namespace velto::net {

namespace {

// The lengths of these lists are written out: a code added without raising the length does not
// compile, and a length too high pads the array with empty views, which a code of "" would match.
// No code is in two lists, so the order of the three lookups does not change a result.
constexpr std::array<std::string_view, 11> kSessionCodes = {
    "WENRA_OFF",      "TILL_ONLY",      "OWNER_ONLY",        "TOKEN_EXPIRED",        "ORG_SUSPENDED",
    "DEVICE_REVOKED", "STAFF_APP_ONLY", "NO_TILL_SESSION",   "EMPLOYEE_INACTIVE",    "PRIVACY_NOT_ACCEPTED",
    "MANAGER_ACCOUNT_NEEDED",
};

constexpr std::array<std::string_view, 27> kDecisionCodes = {
    "OWN_DECISION",      "FLAG_HANDLED",          "PERIOD_CLOSED",     "ALREADY_DECIDED",
    "REASON_REQUIRED",   "OVERLAPPING_REQUEST",   "REQUEST_ALREADY_DECIDED",
    "FLAG_COVER_CONFIRM_OR_REJECT",               "SWAP_STALE",        "SHIFT_EMPTY",
    "SWAP_EXISTS",       "NOT_ROSTERED",          "SWAP_STARTED",      "SHIFT_STARTED",
    "SHIFT_INACTIVE",    "SHIFTS_OVERLAP",        "ALREADY_CLAIMED",   "SHIFT_NOT_ON_DAY",
    "ALREADY_ROSTERED",  "SUGGESTION_STALE",      "NO_PENDING_CLAIM",  "SHIFT_DAYS_IN_USE",
    "SWAP_OTHER_BRANCH", "SHIFT_OTHER_BRANCH",    "WEEK_NOT_PUBLISHED", "CLAIM_ALREADY_DECIDED",
    "EMPLOYEE_NOT_AT_BRANCH",
};

// These errors keep the whole body as their detail, so a caller can still read more than the
// message, such as the "vars" of a SHIFT_ENDED answer.
constexpr std::array<std::string_view, 15> kAttendanceCodes = {
    "MODULE_OFF",         "SHIFT_ENDED",        "OUTSIDE_FENCE",      "SHIFT_COVERED",
    "NOT_CLOCKED_IN",     "NOT_AN_EMPLOYEE",    "NOT_YOUR_BRANCH",    "BRANCH_OTHER_ORG",
    "CHECKIN_TOO_EARLY",  "LOCATION_REQUIRED",  "BRANCH_NO_LOCATION", "ALREADY_CHECKED_IN",
    "EMPLOYMENT_NOT_ACTIVE", "SALARY_MISSING",  "ADVANCE_OVER_CAP",
};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// What the classifier reads of a body: parsed once.
struct BodyFacts {
  // An unset field means that the key is missing, that its value has another type, or that the
  // body did not parse. An empty string counts as set, so an "error" of "" still marks the body as
  // having a message.
  std::optional<std::string> code;
  std::optional<std::string> message;
  std::optional<std::int64_t> retry_after_seconds;
};

BodyFacts read_body(std::string_view body) {
  BodyFacts facts;
  auto parsed = json::parse(body);
  if (!parsed) return facts;
  if (const json::Value* code = parsed->find("code"); code != nullptr && code->is_string()) {
    facts.code = *code->as_string();
  }
  // A key whose value is not a string is passed over: {"error":1,"detail":"d"} gives "d".
  for (std::string_view key : {"error", "message", "detail"}) {
    if (const json::Value* m = parsed->find(key); m != nullptr && m->is_string()) {
      facts.message = *m->as_string();
      break;
    }
  }
  // 2.5, 90.0 and null do not count as integers and leave the field unset.
  if (const json::Value* retry = parsed->find("retry_after_seconds"); retry != nullptr && retry->is_i64()) {
    facts.retry_after_seconds = retry->as_i64();
  }
  return facts;
}

}  // namespace

std::optional<std::string> error_body_code(std::string_view body) { return read_body(body).code; }

std::optional<std::string> error_body_message(std::string_view body) { return read_body(body).message; }

// A number without a case, such as 306, 418 or 599, gives "error". classify_api_error uses the
// phrase as the code of a plain server error and as the text when the body has no message.
std::string status_reason(std::uint16_t status) {
  // The IANA HTTP status code registry (RFC 9110 and its companions).
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "error";
  }
}

bool is_pin_setup_code(std::string_view code) { return code == "PIN_WRONG_BRANCH" || code == "OWNER_PIN_NEEDS_UPDATE"; }

VeltoError classify_api_error(std::uint16_t status, std::string_view body) {
  BodyFacts facts = read_body(body);
  const std::optional<std::string>& code = facts.code;
  if (code == "PAYMENT_METHOD_UNAVAILABLE") {
    return VeltoError::validation("payment_method", "payment method not available here");
  }
  if (status == 429 && code == "PIN_THROTTLED") {
    // Missing seconds become 1 and lower values are raised to 1: 90 gives "90", -5 gives "1". The
    // detail must stay a plain decimal, because is_pin_throttled parses it again.
    const std::int64_t seconds = std::max<std::int64_t>(facts.retry_after_seconds.value_or(1), 1);
    return VeltoError::server(429, "PIN_THROTTLED", std::to_string(seconds));
  }
  const std::string reason = status_reason(status);
  // value_or copies here, so facts.message is still whole for the 401 and 403 cases, which test
  // whether there was one.
  std::string message_or_reason = facts.message.value_or(reason);
  if (code) {
    if (listed(kSessionCodes, *code)) {
      if (status == 401) return VeltoError::unauthenticated(*code);
      return VeltoError::forbidden(*code, facts.message.value_or(""));
    }
    if (listed(kDecisionCodes, *code)) return VeltoError::server(status, *code, std::move(message_or_reason));
    if (listed(kAttendanceCodes, *code)) return VeltoError::server(status, *code, std::string(body));
  }
  // Only a body without a code, or with one that no rule above took, gets here. For 401 and 403
  // the message decides: without one, the answer is taken as not coming from the service and
  // becomes offline, which net_error_is_offline accepts.
  switch (status) {
    case 400:
    case 422:
      return VeltoError::validation("", std::move(message_or_reason));
    case 401:
      if (facts.message) return VeltoError::unauthenticated(std::move(*facts.message));
      return VeltoError::offline("captive portal or proxy returned 401 without a backend error body: " + reason);
    case 403:
      if (!facts.message) {
        return VeltoError::offline("blocked before reaching the Velto server (403 without a Velto answer)");
      }
      // This test comes after the one for a message, so PIN_WRONG_BRANCH without a message is
      // offline too.
      if (code && is_pin_setup_code(*code)) return VeltoError::forbidden(*code, std::move(*facts.message));
      return VeltoError::forbidden("api", std::move(*facts.message));
    default:
      break;
  }
  if (status >= 500) return VeltoError::transient(std::move(message_or_reason));
  return VeltoError::server(status, reason, std::move(message_or_reason));
}

VeltoError classify_api_response(const http::Response& response) {
  // The clamp comes before the cast, which would wrap: 65936 would turn into 400 and read as a
  // validation error, while clamped to 65535 it is transient.
  return classify_api_error(static_cast<std::uint16_t>(std::clamp(response.status, 0, 65535)), response.body);
}

VeltoError map_transport_error(const http::TransportError& error) {
  switch (error.kind) {
    case http::TransportErrorKind::dns:
    case http::TransportErrorKind::connect:
    case http::TransportErrorKind::tls:
    case http::TransportErrorKind::timeout:
    case http::TransportErrorKind::io:
      return VeltoError::offline(error.detail);
    default:
      return VeltoError::transient(error.detail);
  }
}

bool net_error_is_offline(const VeltoError& error) {
  switch (error.kind) {
    case ErrorKind::offline:
    case ErrorKind::transient:
      return true;
    case ErrorKind::server:
      return error.status == 407 || error.status == 408 || error.status == 511;
    case ErrorKind::internal:
      // Internal errors are told apart by this prefix alone, so wording a decoding failure
      // differently changes the answer.
      return error.detail.starts_with("decode:");
    default:
      return false;
  }
}

bool is_pin_throttled(const VeltoError& error) {
  // Reads back what classify_api_error wrote. Only the form of the number counts, so a negative
  // one passes as well.
  return error.kind == ErrorKind::server && error.status == 429 && error.code == "PIN_THROTTLED" &&
         text::parse_decimal_i64(error.detail).has_value();
}

}  // namespace velto::net
