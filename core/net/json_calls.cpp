/*
 * Sends the core's hand-built HTTP requests and sorts each outcome into a body or a mapped error.
 * A request is described as a Call; exchange() sends it, text_call() turns a status outside 2xx
 * into a CallFailure, and drop_body() reduces that to the bare error. The refreshing sends renew
 * the staff token shortly before it expires or after the server calls it expired, then repeat the
 * call once. Downloads, the health probe and the sequence post use exchange() directly, because
 * they need the status, the redirect target or the headers.
 */
#include "core/net/json_calls.h"

#include <algorithm>
#include <mutex>

#include "base/json/json.h"
#include "core/net/server_error.h"
#include "core/text/decimal_int.h"

namespace velto::net {

namespace {

// Counts redirects and not requests: with the first request included, one download sends at most
// six.
constexpr int kMaxRedirects = 5;

// How one common request is sent.
struct Call {
  std::string_view method = "GET";
  std::string url;
  http::HeaderList headers;
  // Only a view, so the caller's text must live until exchange() has copied it into the request.
  // Setting it also adds the JSON content type header.
  std::optional<std::string_view> json_body;
  bool with_token = false;
  // Turned off for downloads, whose URL the caller supplies whole, and for probe_health(), which
  // returns the offset instead.
  bool note_clock = true;
  bool keep_status = false;  // a failure keeps the answer's status
  std::optional<std::size_t> max_bytes;  // the client's cap when none
  std::stop_token stop;
};

// One exchange: the response whatever its status, or the mapped transport failure.
Result<http::Response> exchange(NetState& net, Call call) {
  http::Request request{.method = std::string(call.method),
                        .url = std::move(call.url),
                        .headers = std::move(call.headers),
                        .max_response_bytes = call.max_bytes};
  if (call.json_body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::string(*call.json_body);
  }
  const auto client = net.http_client();
  // Read when the request is sent, so the repeat in refreshing_call() goes out with the renewed
  // token.
  const std::optional<std::string> token = call.with_token ? net.token() : std::nullopt;
  auto response = client->send(std::move(request), token, call.stop);
  if (!response) return fail(map_transport_error(response.error()));
  if (call.note_clock) net.note_server_clock(*response);
  return std::move(*response);
}

bool is_2xx(int status) { return status >= 200 && status <= 299; }

// The common request with its failure kept as a CallFailure.
std::expected<std::string, CallFailure> text_call(NetState& net, Call call) {
  auto response = exchange(net, std::move(call));
  if (!response) return std::unexpected(CallFailure{std::move(response.error()), std::nullopt});
  if (is_2xx(response->status)) return std::move(response->body);
  // Classified first because the classifier is given the whole response, and the body is moved out
  // of it below.
  VeltoError error = classify_api_response(*response);
  // The clamp keeps the 16-bit cast from wrapping: 65536 would otherwise become 0 and -1 would
  // become 65535. Zero also stands for a status that was not kept.
  const auto status = call.keep_status ? static_cast<std::uint16_t>(std::clamp(response->status, 0, 65535)) : 0;
  return std::unexpected(CallFailure{std::move(error), std::move(response->body), static_cast<std::uint16_t>(status)});
}

Result<std::string> drop_body(std::expected<std::string, CallFailure> r) {
  if (!r) return fail(std::move(r.error().error));
  return std::move(*r);
}

// Plain concatenation: the path must bring its own leading slash and any encoding it needs.
std::string url_of(const NetState& net, std::string_view path) { return net.base_url() + std::string(path); }

}  // namespace

// Sends the token but makes no attempt to renew it; an expired one comes back to the caller as the
// failure.
std::expected<std::string, CallFailure> send_json_authed(NetState& net, std::string_view method, std::string_view path,
                                                         std::optional<std::string_view> json_body) {
  return text_call(net, Call{.method = method, .url = url_of(net, path), .json_body = json_body, .with_token = true});
}

namespace {

// Sends the request at most twice. If the early renewal is refused as unauthenticated the call
// ends unsent, while any other renewal failure is passed over and the present token is tried. The
// repeat's result is final, even if it is TOKEN_EXPIRED again, so the call cannot loop.
std::expected<std::string, CallFailure> refreshing_call(NetState& net, std::string_view method, std::string_view path,
                                                        std::optional<std::string_view> json_body, bool keep_status) {
  // Builds a new Call each time, since text_call() consumes the one it gets.
  const auto once = [&] {
    return text_call(net, Call{.method = method,
                               .url = url_of(net, path),
                               .json_body = json_body,
                               .with_token = true,
                               .keep_status = keep_status});
  };
  if (net.token_expires_soon()) {
    auto refreshed = refresh_staff_token(net, net.token());
    if (!refreshed && refreshed.error().kind == ErrorKind::unauthenticated) {
      return std::unexpected(CallFailure{std::move(refreshed.error()), std::nullopt});
    }
  }
  // Taken before sending, so a renewal can tell whether another thread has replaced the token
  // since. If two calls fail with token A, the first to get the lock renews it to B; the second
  // finds B in place of A and, unless B is itself close to expiry, repeats its call without
  // another renewal.
  const std::optional<std::string> seen = net.token();
  auto first = once();
  if (first) return first;
  const VeltoError& e = first.error().error;
  // Only this exact refusal, with a staff device present, leads to a renewal; any other failure is
  // returned with its own body.
  if (e.kind != ErrorKind::unauthenticated || e.detail != "TOKEN_EXPIRED" || !net.has_staff_device()) return first;
  auto refreshed = refresh_staff_token(net, seen);
  if (!refreshed) return std::unexpected(CallFailure{std::move(refreshed.error()), std::nullopt});
  return once();
}

}  // namespace

std::expected<std::string, CallFailure> send_json_refreshing(NetState& net, std::string_view method,
                                                             std::string_view path,
                                                             std::optional<std::string_view> json_body) {
  return refreshing_call(net, method, path, json_body, false);
}

std::expected<std::string, CallFailure> send_json_refreshing_with_status(NetState& net, std::string_view method,
                                                                         std::string_view path,
                                                                         std::optional<std::string_view> json_body) {
  return refreshing_call(net, method, path, json_body, true);
}

Result<std::string> send_json(NetState& net, std::string_view method, std::string_view path,
                              std::optional<std::string_view> json_body) {
  return drop_body(send_json_refreshing(net, method, path, json_body));
}

// Renewals run one at a time under refresh_lock(). The request goes through text_call() and not
// refreshing_call(), which could come back here while the lock is held, and it leaves the token
// out.
Result<void> refresh_staff_token(NetState& net, const std::optional<std::string>& seen_token) {
  std::lock_guard lock(net.refresh_lock());
  // The session the renewal is asked for: its answer is stored only while that session is in force.
  const HeldToken held = net.held_token();
  // Both conditions are needed: a token that differs from the seen one but is itself about to
  // expire is still renewed.
  if (held.token != seen_token && !net.token_expires_soon()) return {};  // replaced meanwhile
  auto body = drop_body(text_call(net, Call{.method = "POST", .url = url_of(net, "/auth/staff/refresh")}));
  if (!body) return fail(std::move(body.error()));
  // A body that does not parse becomes a default Value instead of failing here, so the token check
  // below decides that case too.
  const json::Value reply = json::parse(*body).value_or(json::Value());
  const json::Value* token = reply.find("token");
  if (token == nullptr || !token->is_string()) return fail(VeltoError::transient("refresh: no token"));
  const json::Value* expires = reply.find("expires_at");
  // A missing or non-string expiry is not an error; the token is then handed on without one.
  const std::optional<std::string> expiry =
      expires != nullptr && expires->is_string() ? std::optional<std::string>(*expires->as_string()) : std::nullopt;
  if (!net.renew_token(held.generation, *token->as_string(), expiry)) {
    return fail(VeltoError::transient("refresh: another session began meanwhile"));
  }
  return {};
}

Result<std::string> get_json_authed(NetState& net, std::string_view path,
                                    const std::vector<std::pair<std::string, std::string>>& query) {
  std::string url = url_of(net, path);
  // A path that already has a query is extended: "/x?a=1" with b=2 gives "/x?a=1&b=2", while "/x"
  // gives "/x?b=2".
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [name, value] : query) {
    url += separator;
    url += http::form_urlencode(name);
    url += '=';
    url += http::form_urlencode(value);
    separator = '&';
  }
  return drop_body(text_call(net, Call{.url = std::move(url), .with_token = true}));
}

// Attaches no token, so the request carries only the headers passed in.
Result<std::string> request_with_headers(NetState& net, std::string_view path, const http::HeaderList& headers,
                                         std::stop_token stop) {
  return drop_body(text_call(net, Call{.url = url_of(net, path), .headers = headers, .stop = std::move(stop)}));
}

Result<std::string> post_json_with_headers(NetState& net, std::string_view path, std::string_view json_body,
                                           const http::HeaderList& headers, std::stop_token stop) {
  return drop_body(text_call(net, Call{.method = "POST",
                                       .url = url_of(net, path),
                                       .headers = headers,
                                       .json_body = json_body,
                                       .with_token = true,
                                       .stop = std::move(stop)}));
}

// Follows redirects itself and sends no token on any hop. A sixth redirect, or a failing status
// without a redirect target, ends as an error. The byte cap applies to each response separately.
Result<std::string> get_bytes(NetState& net, std::string_view url, std::optional<std::size_t> max_bytes,
                              std::stop_token stop) {
  std::string next(url);
  for (int hop = 0;; ++hop) {
    // The stop token is copied for each hop, so one stop request reaches whichever hop is under
    // way.
    auto response = exchange(net, Call{.url = next, .note_clock = false, .max_bytes = max_bytes, .stop = stop});
    if (!response) return fail(std::move(response.error()));
    if (is_2xx(response->status)) return std::move(response->body);
    if (response->redirect_url && hop < kMaxRedirects) {
      next = std::move(*response->redirect_url);
      continue;
    }
    response->body.clear();  // a download's failure is told by its status alone
    return fail(classify_api_response(*response));
  }
}

Result<RangeReply> get_bytes_range(NetState& net, std::string_view url, std::uint64_t first, std::uint64_t last,
                                   std::optional<std::size_t> max_bytes, std::stop_token stop) {
  std::string next(url);
  // Both ends are inclusive: first 0 and last 99 ask for 100 bytes.
  const std::string range = "bytes=" + std::to_string(first) + "-" + std::to_string(last);
  for (int hop = 0;; ++hop) {
    auto response = exchange(net, Call{.url = next,
                                       .headers = {{"Range", range}},
                                       .with_token = true,
                                       .note_clock = false,
                                       .max_bytes = max_bytes,
                                       .stop = stop});
    if (!response) return fail(std::move(response.error()));
    // Status 416 (range not satisfiable) is a reply here and not a failure, with its body emptied
    // so that error text is not taken for file data. A server that ignores the Range header
    // answers 200 with the whole content, so the caller must look at the status before placing the
    // bytes.
    if (is_2xx(response->status) || response->status == 416) {
      return RangeReply{response->status, response->status == 416 ? std::string() : std::move(response->body)};
    }
    if (response->redirect_url && hop < kMaxRedirects) {
      next = std::move(*response->redirect_url);
      continue;
    }
    response->body.clear();
    return fail(classify_api_response(*response));
  }
}

// The status is not looked at: even a 500 shows that the server was reached, and only a transport
// failure is an error.
Result<std::optional<std::int64_t>> probe_health(NetState& net) {
  auto response = exchange(net, Call{.url = url_of(net, "/health"), .note_clock = false});
  if (!response) return fail(std::move(response.error()));
  return clock_offset_from_date(*response, net.clock());
}

// Uses exchange() because the sequence number is in a response header, which text_call() drops.
// The token is sent but not renewed, and a failure keeps the answer's body and status.
std::expected<SeqReply, CallFailure> post_json_with_seq(NetState& net, std::string_view path,
                                                        std::string_view json_body, const http::HeaderList& headers) {
  auto response = exchange(
      net, Call{.method = "POST", .url = url_of(net, path), .headers = headers, .json_body = json_body, .with_token = true});
  if (!response) return std::unexpected(CallFailure{std::move(response.error()), std::nullopt});
  if (!is_2xx(response->status)) {
    VeltoError error = classify_api_response(*response);
    return std::unexpected(CallFailure{std::move(error), std::move(response->body),
                                     static_cast<std::uint16_t>(response->status)});
  }
  return SeqReply{std::move(response->body), parse_sync_seq(response->header("x-velto-sync-seq"))};
}

Result<SeqReply> post_json_checked(NetState& net, std::string_view path, std::string_view json_body) {
  auto r = post_json_with_seq(net, path, json_body);
  if (!r) return fail(std::move(r.error().error));
  return std::move(*r);
}

// A returned number is at least 1: "42" gives 42, while an absent header, text that is not a
// number, "0" and "-3" all give nothing.
std::optional<std::int64_t> parse_sync_seq(const std::optional<std::string>& header) {
  if (!header || !is_header_value(*header)) return std::nullopt;
  const auto seq = text::parse_decimal_i64(*header);
  if (!seq || *seq <= 0) return std::nullopt;
  return seq;
}

}  // namespace velto::net
