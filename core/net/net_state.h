// NetState: the core's network state: the service's base URL, the two clients every request to
// the cloud service goes out on, the bearer token with its expiry, the staff device credential,
// the device id, and the server clock bookkeeping (skew and the attendance time anchor).
//
// The clients: the API client (connect 4 s, whole request 20 s) serves the core's own JSON calls
// and every REST call (api_configuration); the stream client (connect 4 s, no overall limit, 60 s
// without a byte) serves the realtime stream. Both carry the same identity headers, built from
// the device id, the staff device credential and the app version:
//   X-Velto-Device   the device id, when held
//   X-Staff-Device   the staff device credential, when held (it lets the terminal mint tokens)
//   X-Velto-Client   "pos/" + the trimmed app version ("0.7.0" when none) + " (windows)"
// A value with a control byte other than tab is left out silently. Identity headers and the
// token go only to the base URL's origin (api/service_client.h). Both clients share one
// http::Client (its connections and TLS profile), so building them cannot fail; they are rebuilt
// together when the device id or the staff device credential changes, and a request already
// sent finishes on the client it started with.
//
// Server clock: note_server_clock runs on every response of the core's own calls and the
// sign-in. An "x-wenra-time" header of visible ASCII becomes the anchor (with the local clocks
// at that moment); a Date header in IMF-fixdate form ("Sun, 06 Nov 1994 08:49:37 GMT") sets the
// skew to server seconds minus local seconds, clamped to +-172,800 (two days). Anything else
// leaves both as they were. The skew is shared with the core, which stamps local commands with it.
//
// Thread-safe: every field has its own lock, no method holds two, and none is held while a
// request is in flight. The refresh lock serialises token refreshes (core/net/json_calls.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/service_client.h"
#include "base/http/client.h"
#include "base/time/clock.h"
#include "base/time/datetime.h"

namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::net {

inline constexpr std::string_view kUserAgent = "velto-core/0.1.0";

// The bearer token with the session generation it belongs to.
struct HeldToken {
  std::optional<std::string> token;
  std::uint64_t generation = 0;
  bool operator==(const HeldToken&) const = default;
};

// The bearer token, shared with the realtime supervisor: the token set here is the one the
// supervisor's next connection attempt reads. Beside it, the token's expiry and the session
// generation: every change of the session in force (a sign-in, a hand-over, a sign-out, a
// restore, a reconfiguration) begins a new generation, so a renewal asked for under one session
// can tell, when its answer comes, that another session is in force and drop it. Thread-safe.
class TokenCell {
 public:
  std::optional<std::string> get() const;
  HeldToken held() const;
  std::uint64_t generation() const;
  // Replaces the token within the generation in force (a refused token dropped).
  void set(std::optional<std::string> token);
  // Begins a new generation with `token`; answers it.
  std::uint64_t begin_generation(std::optional<std::string> token);
  // begin_generation, only while `expected` is still the generation in force; none, with
  // nothing changed, once another began.
  std::optional<std::uint64_t> begin_generation_if(std::uint64_t expected, std::optional<std::string> token);
  // A renewal: token and expiry replaced together, only while `generation` is still in force.
  bool renew(std::uint64_t generation, std::string token, std::optional<std::int64_t> expiry_ms);
  std::optional<std::int64_t> expiry_ms() const;
  void set_expiry_ms(std::optional<std::int64_t> ms);

 private:
  mutable std::shared_mutex mutex_;  // guards token_, expiry_ms_, generation_
  std::optional<std::string> token_;  // GUARDED_BY(mutex_)
  std::optional<std::int64_t> expiry_ms_;  // GUARDED_BY(mutex_)
  std::uint64_t generation_ = 0;  // GUARDED_BY(mutex_)
};

// The last "x-wenra-time" header seen, with the local clocks read when it arrived.
struct ServerTimeAnchor {
  std::string header_text;
  std::int64_t boot_ms = 0;  // the monotonic clock, in milliseconds
  std::int64_t wall_ms = 0;  // the local wall clock, in milliseconds since the Unix epoch

  bool operator==(const ServerTimeAnchor&) const = default;
};

// What the realtime supervisor connects with: fixed for its life except the token, which it
// reads afresh for every attempt.
struct RealtimeConnectionParts {
  std::string base_url;
  std::shared_ptr<const api::ServiceClient> stream_client;
  std::shared_ptr<const TokenCell> bearer_token;
};

// The clients' time limits; tests shorten the ones the manual clock cannot drive.
struct NetOptions {
  api::ServiceLimits api{};
  api::ServiceLimits stream{.connect = std::chrono::seconds(4), .total = {}, .idle = std::chrono::seconds(60)};
  std::string ca_file = http::ClientOptions{}.ca_file;
};

// A header value the clients will send: no control byte other than tab (0-8, 10-31, 127).
bool is_header_value(std::string_view value);
// "pos/1.4.2 (windows)" for " 1.4.2 ", "pos/0.7.0 (windows)" for none or blanks.
std::string x_velto_client_value(const std::optional<std::string>& app_version);
// The app version as the service is told it: trimmed, "0.7.0" when none or blank.
std::string app_version_word(const std::optional<std::string>& app_version);
// The identity headers, in the order above, leaving out what is absent or not a header value.
http::HeaderList build_identity_headers(const std::optional<std::string>& device_id,
                                        const std::optional<std::string>& staff_device,
                                        const std::optional<std::string>& app_version);

// Seconds since the Unix epoch of a Date value in IMF-fixdate form, after trimming blanks;
// none for any other text.
std::optional<std::int64_t> parse_http_date(std::string_view text);
// Into -172,800..172,800 seconds.
std::int64_t clamp_clock_skew(std::int64_t seconds);
// The clock's time now moved by the server clock skew (seconds), held at the int64 limits.
DateTime now_with_clock_skew(const Clock& clock, std::int64_t skew_secs);
// Server time minus local time, whole seconds, clamped: from the response's Date header (which
// must be visible ASCII and IMF-fixdate); none without one.
std::optional<std::int64_t> clock_offset_from_date(const http::Response& response, const Clock& clock);

class NetState {
 public:
  // `clock` must outlive the state. The skew handle is the core's.
  NetState(std::string base_url, std::shared_ptr<std::atomic<std::int64_t>> clock_skew,
           std::optional<std::string> device_id, std::optional<std::string> app_version, const Clock& clock,
           NetOptions options = {});
  NetState(const NetState&) = delete;
  NetState& operator=(const NetState&) = delete;

  // --- constant after construction ---
  const std::string& base_url() const { return base_url_; }
  const std::optional<std::string>& app_version() const { return app_version_; }
  const Clock& clock() const { return clock_; }

  // --- clients ---
  std::shared_ptr<const api::ServiceClient> http_client() const;
  std::shared_ptr<const api::ServiceClient> stream_client() const;
  RealtimeConnectionParts realtime_connection_parts() const;
  // One fresh configuration for one REST call: every field copied now.
  api::ApiConfiguration api_configuration() const;
  // Builds both clients from the current device id and staff device credential and puts them in
  // place (the API client first).
  void rebuild_api_http_client();
  // As the program ends: every request in flight on these clients ends as cancelled, and every
  // later one fails so at once (http::Client::cut_all), so no call waits on a silent service.
  void cut_requests() const { http_->cut_all(); }

  // --- credentials ---
  std::optional<std::string> token() const { return token_->get(); }
  bool has_token() const { return token().has_value(); }
  // The token within the session generation in force (a refused token dropped).
  void set_token(std::optional<std::string> token) { token_->set(std::move(token)); }
  // The token with its session generation, read together.
  HeldToken held_token() const { return token_->held(); }
  std::uint64_t session_generation() const { return token_->generation(); }
  // A change of the session in force: a new session generation with `token` (a sign-in's, the
  // one handed over, none at a sign-out); answers the new generation.
  std::uint64_t begin_session_token(std::optional<std::string> token) {
    return token_->begin_generation(std::move(token));
  }
  // As begin_session_token while `expected` is still in force; none, nothing changed, otherwise.
  std::optional<std::uint64_t> begin_session_token_if(std::uint64_t expected, std::optional<std::string> token) {
    return token_->begin_generation_if(expected, std::move(token));
  }
  // A renewed token and its expiry (as set_token_expiry reads it), stored only while
  // `generation` is still in force: false, nothing changed, once another session began.
  bool renew_token(std::uint64_t generation, std::string token, const std::optional<std::string>& expiry_text);
  bool has_staff_device() const;
  // Replaces the credential and rebuilds the clients (sign-in and sign-out).
  void set_staff_device(std::optional<std::string> credential);
  std::optional<std::string> device_id() const;
  // Replaces the device id and rebuilds the clients (a reconfiguration of the terminal).
  void set_device_id(std::optional<std::string> device_id);
  // An RFC 3339 text as the token's expiry; none, or text that does not parse, clears it.
  void set_token_expiry(const std::optional<std::string>& text);
  std::optional<std::int64_t> token_expiry_ms() const;
  // A credential is held (so a refresh is possible), an expiry is stored, and the wall clock is
  // within 60,000 ms of it or past it.
  bool token_expires_soon() const;
  // Held for the whole of a token refresh.
  std::mutex& refresh_lock() { return refresh_mutex_; }

  // --- server clock ---
  void note_server_clock(const http::Response& response);
  std::optional<ServerTimeAnchor> wenra_time_anchor() const;
  std::int64_t clock_skew() const { return clock_skew_->load(); }
  void set_clock_skew(std::int64_t seconds) { clock_skew_->store(seconds); }

 private:
  // Constant after construction.
  const std::string base_url_;
  const std::optional<std::string> app_version_;
  const Clock& clock_;
  const NetOptions options_;
  const std::shared_ptr<const http::Client> http_;  // shared by every client built here
  const std::shared_ptr<TokenCell> token_;  // provides its own synchronisation
  const std::shared_ptr<std::atomic<std::int64_t>> clock_skew_;

  mutable std::shared_mutex device_mutex_;  // guards device_id_
  std::optional<std::string> device_id_;  // GUARDED_BY(device_mutex_)
  mutable std::shared_mutex staff_mutex_;  // guards staff_device_
  std::optional<std::string> staff_device_;  // GUARDED_BY(staff_mutex_)
  mutable std::shared_mutex anchor_mutex_;  // guards wenra_time_
  std::optional<ServerTimeAnchor> wenra_time_;  // GUARDED_BY(anchor_mutex_)
  mutable std::shared_mutex api_client_mutex_;  // guards api_client_
  std::shared_ptr<const api::ServiceClient> api_client_;  // GUARDED_BY(api_client_mutex_)
  mutable std::shared_mutex stream_client_mutex_;  // guards stream_client_
  std::shared_ptr<const api::ServiceClient> stream_client_;  // GUARDED_BY(stream_client_mutex_)

  std::mutex refresh_mutex_;
};

// True only while a session is signed in with its online flag set.
bool session_is_online(const session::SessionSlot& session);

}  // namespace velto::net
