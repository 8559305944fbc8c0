// The core's own calls to the cloud service (those outside the REST operations): JSON in and out
// with the bearer token and its refresh, the health probe, the outbox replay's POST with its
// sync sequence, and byte downloads.
//
// The common request: URL = base URL + path (appended as it is; callers' paths begin with "/"),
// sent on the network state's API client (its identity headers, 4 s to connect, 20 s in all),
// "Authorization: Bearer <token>" when a token is held (read at that moment), the response noted
// for the server clock (not by probe_health and get_bytes), the whole body read (16 MiB at most),
// a 2xx answered with the body text, anything else failed with classify_api_error of the status
// and body; no response at all fails with map_transport_error (core/net/server_error.h).
//
// | operation              | request                                  | token                     |
// |------------------------|------------------------------------------|---------------------------|
// | send_json              | any method, base + path, JSON body       | yes, refresh + one retry  |
// | send_json_refreshing   | as send_json; a failure keeps the body   | yes, refresh + one retry  |
// | ..._with_status        | and the failed answer's status too       | yes, refresh + one retry  |
// | send_json_authed       | one attempt; a failure keeps the body    | yes                       |
// | refresh_staff_token    | POST /auth/staff/refresh, no body        | no (the staff credential) |
// | get_json_authed        | GET base + path ? form-encoded pairs     | yes                       |
// | request_with_headers   | GET base + path with extra headers       | no                        |
// | post_json_with_headers | POST base + path, JSON, extra headers    | yes, when held            |
// | get_bytes              | GET an absolute URL                      | no                        |
// | probe_health           | GET /health; any status is reachable     | no                        |
// | post_json_with_seq     | POST base + path; reads x-velto-sync-seq | yes; failure keeps body   |
// | post_json_checked      | as post_json_with_seq, failure without it| yes                       |
//
// Token refresh (send_json_refreshing): before the call when token_expires_soon (an
// unauthenticated refresh stops the call; any other refresh failure is ignored); after a 401
// "TOKEN_EXPIRED" when a staff credential is held: one refresh, then one retry whose outcome is
// final. Refreshes run one at a time under the refresh lock; one that finds the token replaced
// since its caller saw it (and not about to expire) returns without a request, so a burst of
// expired calls makes one refresh and each caller one retry.
//
// get_bytes fetches URLs taken from server data (images, logos): the identity headers go only
// to the service's own origin and never the token; redirects (at most 5) are followed one hop at
// a time, each hop judged afresh by its own origin.
//
// All calls block the calling thread (a worker or a core task) until done; thread-safe.
#pragma once

#include <cstdint>
#include <expected>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/http/client.h"
#include "core/net/net_state.h"

namespace velto::net {

// A failed call: the error, and the body text and status when the service answered with a status
// outside 200-299 (none and 0 for transport failures and failed refreshes; post_json_with_seq
// and send_json_refreshing_with_status alone fill the status).
struct CallFailure {
  VeltoError error;
  std::optional<std::string> body;
  std::uint16_t status = 0;

  bool operator==(const CallFailure&) const = default;
};

// The answer to post_json_with_seq: the body text and the service's sync sequence, if it sent one.
struct SeqReply {
  std::string body;
  std::optional<std::int64_t> sync_seq;

  bool operator==(const SeqReply&) const = default;
};

// `json_body`, when given, is serialised JSON, sent with "Content-Type: application/json".
Result<std::string> send_json(NetState& net, std::string_view method, std::string_view path,
                              std::optional<std::string_view> json_body = std::nullopt);
std::expected<std::string, CallFailure> send_json_refreshing(NetState& net, std::string_view method,
                                                             std::string_view path,
                                                             std::optional<std::string_view> json_body = std::nullopt);
std::expected<std::string, CallFailure> send_json_authed(NetState& net, std::string_view method, std::string_view path,
                                                         std::optional<std::string_view> json_body = std::nullopt);
// As send_json_refreshing, a failed answer also keeping its status (the attendance module's
// refusals are worded by status and code).
std::expected<std::string, CallFailure> send_json_refreshing_with_status(
    NetState& net, std::string_view method, std::string_view path, std::optional<std::string_view> json_body = std::nullopt);

// `seen_token`: the token the caller held when it decided to refresh. Stores the reply's "token"
// and its "expires_at" (cleared when missing or not RFC 3339); transient "refresh: no token" when
// the reply has no string "token", leaving token and expiry as they were. The reply is stored only
// while the session generation read before the request is still in force: once a sign-out, a
// sign-in or a hand-over began another, the renewed token is dropped (transient "refresh: another
// session began meanwhile"), so it never reaches the next teller's requests.
Result<void> refresh_staff_token(NetState& net, const std::optional<std::string>& seen_token);

// `query`: (name, value) pairs, form-encoded onto the URL in their order.
Result<std::string> get_json_authed(NetState& net, std::string_view path,
                                    const std::vector<std::pair<std::string, std::string>>& query);
Result<std::string> request_with_headers(NetState& net, std::string_view path, const http::HeaderList& headers,
                                         std::stop_token stop = {});
// POST base + path with a JSON body and extra headers, the token when held, one attempt; `stop`
// abandons it (the sign-in's own time bound).
Result<std::string> post_json_with_headers(NetState& net, std::string_view path, std::string_view json_body,
                                           const http::HeaderList& headers, std::stop_token stop = {});
// The body's bytes of a 2xx; any other status fails as classify_api_error(status, "") would.
// `max_bytes` caps the body in place of the client's 16 MiB (a longer one fails as transient);
// `stop` abandons the transfer within milliseconds (offline or transient, as the client maps it).
Result<std::string> get_bytes(NetState& net, std::string_view url, std::optional<std::size_t> max_bytes = std::nullopt,
                              std::stop_token stop = {});

// One range of a download: "Range: bytes=<first>-<last>" and the bearer token, which the client
// sends only to the service's own origin (a bundle on another origin never sees it); redirects
// as get_bytes. A 2xx (206 with the range, 200 with the whole file) or 416 (nothing at that
// offset) is the answer with its status; any other status fails as get_bytes does.
struct RangeReply {
  int status = 0;
  std::string body;
};
Result<RangeReply> get_bytes_range(NetState& net, std::string_view url, std::uint64_t first, std::uint64_t last,
                                   std::optional<std::size_t> max_bytes = std::nullopt, std::stop_token stop = {});
// Reachable: the server's clock offset from its Date header (see clock_offset_from_date), or
// none without one. Stores nothing; the callers keep the offset.
Result<std::optional<std::int64_t>> probe_health(NetState& net);

// `headers`: sent beside the common ones (the replay's device credential beside an approval).
std::expected<SeqReply, CallFailure> post_json_with_seq(NetState& net, std::string_view path,
                                                        std::string_view json_body, const http::HeaderList& headers = {});
Result<SeqReply> post_json_checked(NetState& net, std::string_view path, std::string_view json_body);

// The x-velto-sync-seq value: a decimal int64 (optional sign) of visible ASCII that is above 0.
std::optional<std::int64_t> parse_sync_seq(const std::optional<std::string>& header);

}  // namespace velto::net
