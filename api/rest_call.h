// The REST call frame: how every operation of the cloud service's REST API is sent and how its
// reply is classified. The operations (one file per API group: auth_api.h, orders_api.h, ...)
// state only their method, path, query, body and reply record; everything else is here.
//
// One call:
// 1. URL = configuration base path + the operation's path, each path parameter put in with
//    `urlencode` (one path segment: "ord 7/a" -> "ord+7%2Fa").
// 2. Query: the present arguments only, in the operation's argument order, each name and value
//    form-encoded, pairs joined with "&"; none present, no "?".
// 3. Headers: User-Agent when the configuration has one; "Authorization: Bearer <token>" when it
//    holds a token (the client adds it, and only for the service's origin); a body is compact JSON
//    with "Content-Type: application/json".
// 4. Sent on the configuration's client (its time limits; never a redirect). No response at all
//    is ApiError transport.
// 5. Status 400-599: ApiError status with the status, the whole body text and the body decoded
//    as the operation's error entity (an ErrorBody first, else any JSON value, else none).
// 6. Any other status: the content type ("content-type" when made only of bytes 32-126 and tab,
//    else "application/octet-stream") decides: JSON is decoded as the reply record (a failure is
//    ApiError decode with the reader's message); text/plain and anything else are ApiError decode
//    "Received `<type>` content type response that cannot be converted to `models::<Record>`"
//    (`Vec<models::<Record>>` for a list).
//
// No operation retries, refreshes the token or notes the server clock; the conversion into a
// VeltoError and the 5 s limit of the core's routines are core/net/bounded_call.h's. Operations
// block the calling thread; any number may run at once (the configuration is read only).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/configuration.h"
#include "api/error_body.h"
#include "base/http/client.h"
#include "base/json/json.h"
#include "base/time/datetime.h"

namespace velto::api {

// ---- content types ----

enum class ContentTypeKind : std::uint8_t { json, text, unsupported };

struct ContentType {
  ContentTypeKind kind = ContentTypeKind::unsupported;
  std::string received;  // the whole text, for unsupported only

  bool operator==(const ContentType&) const = default;
};

// Case-sensitive: longer than 10 bytes, starting with "application" and holding "json": json;
// else starting with "text/plain": text; else unsupported with the text.
ContentType content_type_from(std::string_view text);

// ---- encodings ----

// One path segment or query part, form-encoded: letters, digits and "*-._" stay, a blank becomes
// "+", every other byte "%XX".
std::string urlencode(std::string_view text);

// A date-time as the query of the service takes it: "2025-01-05 10:15:30.250 +02:00" (its own
// offset; a fraction of 3, 6 or 9 digits only when not zero; an offset with seconds as
// "+02:00:15"; a year outside 0..9999 with its sign, "+10000" or "-0001"). Not RFC 3339: no "T",
// and a blank before the offset.
std::string query_date_time(const DateTime& t);

// The query of one call: present arguments only, in the order they are added.
class Query {
 public:
  void add(std::string_view name, std::string value) { pairs_.emplace_back(name, std::move(value)); }
  void add(std::string_view name, const std::optional<std::string>& value) {
    if (value) add(name, *value);
  }
  void add(std::string_view name, std::optional<std::int64_t> value) {
    if (value) add(name, std::to_string(*value));
  }
  void add(std::string_view name, std::optional<bool> value) {
    if (value) add(name, std::string(*value ? "true" : "false"));
  }
  void add(std::string_view name, const std::optional<DateTime>& value) {
    if (value) add(name, query_date_time(*value));
  }
  // "" when empty, else "?a=1&b=2", form-encoded.
  std::string text() const;

 private:
  std::vector<std::pair<std::string_view, std::string>> pairs_;
};

// ---- failures ----

// The decoded body of an error reply: the service's ErrorBody when it reads as one, else the JSON
// value as received.
struct ErrorEntity {
  std::variant<ErrorBody, json::Value> body;

  bool operator==(const ErrorEntity&) const = default;
};

// Which shapes an operation's error replies are tried as: most try an ErrorBody first; a few
// (the table history) take any JSON value only.
enum class ErrorShapes : std::uint8_t { body_then_value, value_only };

// None when the text is not one JSON document.
std::optional<ErrorEntity> decode_error_entity(std::string_view text,
                                              ErrorShapes shapes = ErrorShapes::body_then_value);

// An error reply (status 400-599).
struct StatusFailure {
  int status = 0;
  std::string content;  // the whole body text, as sent
  std::optional<ErrorEntity> entity;

  bool operator==(const StatusFailure&) const = default;
};

// A reply that could not be made into the operation's record (JSON that does not fit, or a
// content type that is not JSON).
struct DecodeFailure {
  std::string message;

  bool operator==(const DecodeFailure&) const = default;
};

// The failure of one operation: no response, a reply that did not decode, or an error status.
struct ApiError {
  std::variant<http::TransportError, DecodeFailure, StatusFailure> failure;

  const StatusFailure* status() const { return std::get_if<StatusFailure>(&failure); }
  const DecodeFailure* decode() const { return std::get_if<DecodeFailure>(&failure); }
  const http::TransportError* transport() const { return std::get_if<http::TransportError>(&failure); }
};

template <class T>
using ApiResult = std::expected<T, ApiError>;

// ---- one call ----

struct RestRequest {
  std::string_view method = "GET";
  std::string path;  // after the base path, path parameters already through urlencode
  Query query;
  std::optional<std::string> json_body;  // compact JSON
  http::HeaderList headers;              // the operation's own, sent after the user agent
  ErrorShapes error_shapes = ErrorShapes::body_then_value;
};

// The reply's name in the frame's texts: "models::OrderFull", "Vec<models::Discount>".
template <class T>
struct ReplyName {
  static std::string get() { return "models::" + std::string(T::json_name); }
};
template <class T>
struct ReplyName<std::vector<T>> {
  static std::string get() { return "Vec<models::" + std::string(T::json_name) + ">"; }
};

// "Received `<content type>` content type response that cannot be converted to `<reply>`".
std::string unconvertible_reply_message(std::string_view content_type, std::string_view reply_name);

// Steps 1 to 6 short of decoding: the body text of a JSON reply, or the failure.
ApiResult<std::string> rest_exchange(const ApiConfiguration& config, const RestRequest& request,
                                     std::string_view reply_name, std::stop_token stop = {});

// The whole call: the reply decoded as T through its field table.
template <class T>
ApiResult<T> rest_call(const ApiConfiguration& config, const RestRequest& request, std::stop_token stop = {}) {
  auto body = rest_exchange(config, request, ReplyName<T>::get(), std::move(stop));
  if (!body) return std::unexpected(std::move(body.error()));
  auto decoded = json::from_json<T>(*body);
  if (!decoded) return std::unexpected(ApiError{DecodeFailure{decoded.error().display()}});
  return std::move(*decoded);
}

}  // namespace velto::api
