/*
 * Keeps what the network calls share: the token with its expiry and session generation, the
 * identity of device and staff, the two service clients built from that identity, and the server's
 * clock. A change of identity builds both clients anew and swaps them in, while callers go on with
 * the one they already took. The token is no part of the clients, so changing it rebuilds nothing.
 * A renewed token is stored only if the generation read before its request still holds. Each group
 * of fields has its own mutex, and none is held while another is taken.
 */
#include "core/net/net_state.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "base/time/datetime.h"
#include "base/time/http_date.h"
#include "core/session/op_stamp.h"
#include "core/session/session.h"

namespace velto::net {

namespace {

// Two days, the furthest the server's clock is believed to be from the local one.
constexpr std::int64_t kMaxSkewSeconds = 172'800;
// A token with a minute or less to run counts as about to expire.
constexpr std::int64_t kExpiresSoonMs = 60'000;

// Bytes above 0x7e fail whether char is signed or not: they are either negative or too large.
bool is_visible_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view trim_white(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Rounds down where plain division rounds towards zero: for -3 and 2, q is -1 with a remainder and
// unlike signs, so the answer is -2. The divisor must not be 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::optional<std::string> TokenCell::get() const {
  std::shared_lock lock(mutex_);
  return token_;
}

// Reads both under one lock. Taken one after the other, the token could belong to one session and
// the generation to the next.
HeldToken TokenCell::held() const {
  std::shared_lock lock(mutex_);
  return HeldToken{token_, generation_};
}

std::uint64_t TokenCell::generation() const {
  std::shared_lock lock(mutex_);
  return generation_;
}

// Changes neither the generation nor the expiry, so a renewal under way for this session is still
// accepted afterwards.
void TokenCell::set(std::optional<std::string> token) {
  std::unique_lock lock(mutex_);
  token_ = std::move(token);
}

// Starts another session: renewals asked for under earlier generations are refused from here on.
// The expiry stays until it is set separately.
std::uint64_t TokenCell::begin_generation(std::optional<std::string> token) {
  std::unique_lock lock(mutex_);
  token_ = std::move(token);
  return ++generation_;
}

// The check and the change share one exclusive lock, so of two callers expecting the same
// generation only the first succeeds. The other gets none and changes nothing.
std::optional<std::uint64_t> TokenCell::begin_generation_if(std::uint64_t expected, std::optional<std::string> token) {
  std::unique_lock lock(mutex_);
  if (generation_ != expected) return std::nullopt;
  token_ = std::move(token);
  return ++generation_;
}

// Replaces token and expiry together, so no reader sees a new token with the old expiry stored
// beside it. An absent expiry clears the old one, and the generation stays because the session is
// the same.
bool TokenCell::renew(std::uint64_t generation, std::string token, std::optional<std::int64_t> expiry_ms) {
  std::unique_lock lock(mutex_);
  if (generation_ != generation) return false;
  token_ = std::move(token);
  expiry_ms_ = expiry_ms;
  return true;
}

std::optional<std::int64_t> TokenCell::expiry_ms() const {
  std::shared_lock lock(mutex_);
  return expiry_ms_;
}

void TokenCell::set_expiry_ms(std::optional<std::int64_t> ms) {
  std::unique_lock lock(mutex_);
  expiry_ms_ = ms;
}

// Refuses control characters other than tab, among them the line breaks that would end the header
// early. Bytes from 0x80 up are let through, which needs the unsigned cast: as negative chars they
// would fall below 0x20.
bool is_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7f;
  });
}

std::string app_version_word(const std::optional<std::string>& app_version) {
  // A missing and a blank version both end in the fallback; " 1.2 " would give "1.2".
  const std::string_view trimmed = app_version ? trim_white(*app_version) : std::string_view();
  return trimmed.empty() ? std::string("0.7.0") : std::string(trimmed);
}

std::string x_velto_client_value(const std::optional<std::string>& app_version) {
  return "pos/" + app_version_word(app_version) + " (windows)";
}

// A value that cannot stand in a header is left out, and the other headers are still sent.
http::HeaderList build_identity_headers(const std::optional<std::string>& device_id,
                                        const std::optional<std::string>& staff_device,
                                        const std::optional<std::string>& app_version) {
  http::HeaderList headers;
  if (device_id && is_header_value(*device_id)) headers.emplace_back("X-Velto-Device", *device_id);
  if (staff_device && is_header_value(*staff_device)) headers.emplace_back("X-Staff-Device", *staff_device);
  std::string client = x_velto_client_value(app_version);
  if (is_header_value(client)) headers.emplace_back("X-Velto-Client", std::move(client));
  return headers;
}

std::optional<std::int64_t> parse_http_date(std::string_view text) {
  text = trim_white(text);
  // IMF-fixdate only: "Sun, 06 Nov 1994 08:49:37 GMT" (the older forms have no comma at 3).
  if (text.size() != 29 || text[3] != ',') return std::nullopt;
  // The namespace is needed: the bare name would find this function and call it again without end.
  auto date = velto::parse_http_date(text);
  if (!date) return std::nullopt;
  return date->unix_seconds;
}

std::int64_t clamp_clock_skew(std::int64_t seconds) { return std::clamp(seconds, -kMaxSkewSeconds, kMaxSkewSeconds); }

DateTime now_with_clock_skew(const Clock& clock, std::int64_t skew_secs) {
  const std::int64_t skew_ms = session::skew_ms(skew_secs);
  std::int64_t ns = 0;
  // Both steps are checked because signed overflow is undefined. If either overflows, the time is
  // set to the end of the range on the side of the skew.
  if (__builtin_mul_overflow(skew_ms, std::int64_t{1'000'000}, &ns) ||
      __builtin_add_overflow(clock.now_unix_nanos(), ns, &ns)) {
    // Only a skew of centuries gets here; the network client keeps it within two days.
    ns = skew_ms > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return DateTime::from_unix_nanos(ns);
}

// Positive when the server is ahead. None means that the header is missing or unusable, which
// differs from an offset of 0.
std::optional<std::int64_t> clock_offset_from_date(const http::Response& response, const Clock& clock) {
  const auto date = response.header("date");
  if (!date || !is_visible_ascii(*date)) return std::nullopt;
  const auto server = parse_http_date(*date);
  if (!server) return std::nullopt;
  // The Date header has whole seconds, so the local time is rounded down to whole seconds too.
  const std::int64_t local = floor_div(clock.now_unix_nanos(), 1'000'000'000);
  std::int64_t offset = 0;
  // An overflowing difference is set to the extreme on its own side, which the clamp then brings
  // down to two days.
  if (__builtin_sub_overflow(*server, local, &offset)) offset = *server < local ? INT64_MIN : INT64_MAX;
  return clamp_clock_skew(offset);
}

NetState::NetState(std::string base_url, std::shared_ptr<std::atomic<std::int64_t>> clock_skew,
                   std::optional<std::string> device_id, std::optional<std::string> app_version, const Clock& clock,
                   NetOptions options)
    : base_url_(std::move(base_url)),
      app_version_(std::move(app_version)),
      clock_(clock),
      options_(std::move(options)),
      http_(std::make_shared<const http::Client>(
          http::ClientOptions{.user_agent = std::string(kUserAgent), .ca_file = options_.ca_file})),
      token_(std::make_shared<TokenCell>()),
      clock_skew_(std::move(clock_skew)),
      device_id_(std::move(device_id)) {
  // Comes last because it reads the base client, options and identity set above; until it has run,
  // both service clients are null.
  rebuild_api_http_client();
}

// The caller shares ownership, so the client outlives a rebuild that replaces it during a request.
std::shared_ptr<const api::ServiceClient> NetState::http_client() const {
  std::shared_lock lock(api_client_mutex_);
  return api_client_;
}

std::shared_ptr<const api::ServiceClient> NetState::stream_client() const {
  std::shared_lock lock(stream_client_mutex_);
  return stream_client_;
}

// Passes on the token cell and not a token read now, so the connection can see later renewals;
// api_configuration below takes the token of the moment.
RealtimeConnectionParts NetState::realtime_connection_parts() const {
  return RealtimeConnectionParts{base_url_, stream_client(), token_};
}

api::ApiConfiguration NetState::api_configuration() const {
  return api::ApiConfiguration{base_url_, std::string(kUserAgent), http_client(), token()};
}

// Both clients are built before their locks are taken, so readers wait only for a pointer to be
// swapped. They share one base client and differ in their options.
void NetState::rebuild_api_http_client() {
  http::HeaderList identity = build_identity_headers(device_id(), [&] {
    std::shared_lock lock(staff_mutex_);
    return staff_device_;
  }(), app_version_);
  auto api = std::make_shared<const api::ServiceClient>(http_, base_url_, identity, options_.api);
  // The identity is moved here, so the client that copies it has to be built first.
  auto stream = std::make_shared<const api::ServiceClient>(http_, base_url_, std::move(identity), options_.stream);
  {
    std::unique_lock lock(api_client_mutex_);
    api_client_ = std::move(api);
  }
  std::unique_lock lock(stream_client_mutex_);
  stream_client_ = std::move(stream);
}

bool NetState::has_staff_device() const {
  std::shared_lock lock(staff_mutex_);
  return staff_device_.has_value();
}

// The inner scope gives up the lock before the rebuild, which locks staff_mutex_ again to read the
// credential; holding it across the call could block for good.
void NetState::set_staff_device(std::optional<std::string> credential) {
  {
    std::unique_lock lock(staff_mutex_);
    staff_device_ = std::move(credential);
  }
  rebuild_api_http_client();
}

std::optional<std::string> NetState::device_id() const {
  std::shared_lock lock(device_mutex_);
  return device_id_;
}

void NetState::set_device_id(std::optional<std::string> device_id) {
  {
    std::unique_lock lock(device_mutex_);
    device_id_ = std::move(device_id);
  }
  // Called after the lock is gone, as the rebuild reads the id through device_id(), which takes
  // the same mutex.
  rebuild_api_http_client();
}

namespace {

// A text that is not RFC 3339 counts as no expiry, just like a missing one.
std::optional<std::int64_t> expiry_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  if (auto at = DateTime::parse_rfc3339(*text)) return at->unix_millis();
  return std::nullopt;
}

}  // namespace

void NetState::set_token_expiry(const std::optional<std::string>& text) { token_->set_expiry_ms(expiry_of(text)); }

std::optional<std::int64_t> NetState::token_expiry_ms() const { return token_->expiry_ms(); }

bool NetState::renew_token(std::uint64_t generation, std::string token, const std::optional<std::string>& expiry_text) {
  return token_->renew(generation, std::move(token), expiry_of(expiry_text));
}

// False without a staff credential, since no refresh could follow, and false when the expiry is
// unknown, which leaves it to a 401 to show that the token has run out.
bool NetState::token_expires_soon() const {
  if (!has_staff_device()) return false;
  const auto expiry = token_expiry_ms();
  if (!expiry) return false;
  std::int64_t soon = 0;
  if (__builtin_add_overflow(clock_.now_unix_millis(), kExpiresSoonMs, &soon)) return true;
  // At 09:00:00 the limit is 09:01:00, so an expiry at 09:00:30 or at exactly 09:01:00 is soon,
  // and one at 09:01:01 is not.
  return soon >= *expiry;
}

void NetState::note_server_clock(const http::Response& response) {
  if (auto wenra = response.header("x-wenra-time"); wenra && !wenra->empty() && is_visible_ascii(*wenra)) {
    // The server's time is kept as text with both local clocks read beside it. The monotonic
    // reading lets the time since then be measured even if the wall clock is changed.
    ServerTimeAnchor anchor{*wenra, clock_.monotonic_millis(), clock_.now_unix_millis()};
    std::unique_lock lock(anchor_mutex_);
    wenra_time_ = std::move(anchor);
  }
  // A response without a usable Date leaves the last known skew in place.
  if (auto offset = clock_offset_from_date(response, clock_)) clock_skew_->store(*offset);
}

std::optional<ServerTimeAnchor> NetState::wenra_time_anchor() const {
  std::shared_lock lock(anchor_mutex_);
  return wenra_time_;
}

bool session_is_online(const session::SessionSlot& session) {
  // One snapshot serves both the null test and the flag, so a change of session in between cannot
  // mix them. No session counts as offline.
  const auto snapshot = session.snapshot();
  return snapshot && snapshot->online;
}

}  // namespace velto::net
