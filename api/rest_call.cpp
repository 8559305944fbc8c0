/*
 * Turns a `RestRequest` into one HTTP exchange and sorts the reply into a JSON body text or an
 * `ApiError`. `rest_exchange` builds the URL with `Query::text`, sends on the configuration's
 * client, then looks at the status first and the content type second; decoding into a record is
 * left to the `rest_call` template. The other functions are its encoding, classifying and message
 * steps, and keep no state between calls.
 */
#include "api/rest_call.h"

namespace velto::api {

namespace {

// An empty text passes, as no byte breaks the rule; the cast makes the range test the same
// whatever the sign of `char`.
bool visible_header_text(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b != '\t' && (b < 32 || b > 126)) return false;
  }
  return true;
}

}  // namespace

ContentType content_type_from(std::string_view text) {
  if (text.size() > 10 && text.starts_with("application") && text.find("json") != std::string_view::npos)
    return {ContentTypeKind::json, {}};
  if (text.starts_with("text/plain")) return {ContentTypeKind::text, {}};
  return {ContentTypeKind::unsupported, std::string(text)};
}

std::string urlencode(std::string_view text) { return http::form_urlencode(text); }

std::string query_date_time(const DateTime& t) {
  // The RFC 3339 text at the value's own offset, then changed where the two forms part: no "T",
  // a blank before the offset, a signed year beyond 9999, and an offset's seconds kept (RFC 3339
  // has no room for them, and dropping them would name another instant).
  std::string text = t.to_rfc3339(UtcStyle::plus_zero);
  const std::size_t tee = text.find('T');
  if (tee == std::string::npos) return text;
  text[tee] = ' ';
  // The last sign is the offset's, as the date's dashes come before `tee`: in "2025-03-01
  // 23:59:59.000001-05:30" it is the "-" before "05:30".
  const std::size_t sign = text.find_last_of("+-");
  if (sign != std::string::npos && sign > tee) {
    const std::int32_t offset_seconds = t.offset_seconds < 0 ? -t.offset_seconds : t.offset_seconds;
    // 7215 % 60 = 15 appends ":15"; this goes to the end, so `sign` still points at the offset.
    if (offset_seconds % 60 != 0) {
      const int s = offset_seconds % 60;
      text += ':';
      text += static_cast<char>('0' + s / 10);
      text += static_cast<char>('0' + s % 10);
    }
    text.insert(sign, 1, ' ');
  }
  // Done last because it shifts every index: "10000-01-01 ..." has its first "-" at 5, so a "+"
  // goes in front.
  if (text[0] != '-' && text.find('-') > 4) text.insert(0, 1, '+');
  return text;
}

std::string Query::text() const {
  std::string out;
  for (const auto& [name, value] : pairs_) {
    out += out.empty() ? '?' : '&';
    out += http::form_urlencode(name);
    out += '=';
    out += http::form_urlencode(value);
  }
  return out;
}

std::optional<ErrorEntity> decode_error_entity(std::string_view text, ErrorShapes shapes) {
  auto value = json::parse(text);
  if (!value) return std::nullopt;
  if (shapes == ErrorShapes::body_then_value) {
    // `*value` is passed on unmoved, so a failed match leaves it whole for the fallback.
    if (auto body = json::from_value<ErrorBody>(*value)) return ErrorEntity{std::move(*body)};
  }
  return ErrorEntity{std::move(*value)};
}

std::string unconvertible_reply_message(std::string_view content_type, std::string_view reply_name) {
  std::string out = "Received `";
  out += content_type;
  out += "` content type response that cannot be converted to `";
  out += reply_name;
  out += '`';
  return out;
}

ApiResult<std::string> rest_exchange(const ApiConfiguration& config, const RestRequest& request,
                                     std::string_view reply_name, std::stop_token stop) {
  http::Request req;
  req.method = std::string(request.method);
  req.url = config.base_path + request.path + request.query.text();
  if (config.user_agent) req.headers.emplace_back("User-Agent", *config.user_agent);
  req.headers.insert(req.headers.end(), request.headers.begin(), request.headers.end());
  if (request.json_body) {
    req.headers.emplace_back("Content-Type", "application/json");
    req.body = *request.json_body;
  }
  if (!config.api_client) {
    return std::unexpected(ApiError{http::TransportError{http::TransportErrorKind::invalid_request, "no API client"}});
  }
  auto response = config.api_client->send(std::move(req), config.bearer_access_token, std::move(stop));
  if (!response) return std::unexpected(ApiError{std::move(response.error())});

  if (response->status >= 400 && response->status <= 599) {
    // Decoded before the next line moves the body away.
    auto entity = decode_error_entity(response->body, request.error_shapes);
    return std::unexpected(ApiError{StatusFailure{response->status, std::move(response->body), std::move(entity)}});
  }

  // Kept in a named local because `type` may view its bytes down to the last return.
  const std::optional<std::string> header = response->header("content-type");
  const std::string_view type =
      header && visible_header_text(*header) ? std::string_view(*header) : std::string_view("application/octet-stream");
  const ContentType kind = content_type_from(type);
  switch (kind.kind) {
    case ContentTypeKind::json:
      return std::move(response->body);
    case ContentTypeKind::text:
      // Fixed text: "text/plain; charset=utf-8" is reported without its parameter.
      return std::unexpected(ApiError{DecodeFailure{unconvertible_reply_message("text/plain", reply_name)}});
    case ContentTypeKind::unsupported:
      break;
  }
  return std::unexpected(ApiError{DecodeFailure{unconvertible_reply_message(type, reply_name)}});
}

}  // namespace velto::api
