#include "core/session/pin_throttle.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "base/json/json.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::session {
namespace {

std::int64_t now_secs(store::Store& store) { return store.clock().now_unix_millis() / 1000; }

// A trimmed decimal int64 with an optional sign; none for anything else.
std::optional<std::int64_t> decimal_entry(store::Store& store, std::string_view key) {
  auto text = store.kv_get(key);
  if (!text || !*text) return std::nullopt;
  std::string_view s = rules::trim_white_space(**text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::uint32_t seconds_until(std::optional<std::int64_t> until, std::int64_t now, std::int64_t cap) {
  if (!until || *until <= now) return 0;
  return static_cast<std::uint32_t>(std::min(*until - now, cap));
}

struct FailureCount {
  std::int64_t count = 0;
  std::int64_t last = 0;

  static constexpr std::string_view json_name = "LocalPinFailures";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = FailureCount;
    return std::make_tuple(VELTO_FIELD(count), VELTO_FIELD(last));
  }
};

}  // namespace

std::uint32_t server_pin_wait_seconds(store::Store& store) {
  return seconds_until(decimal_entry(store, kPinBlockedUntilKey), now_secs(store), kServerPinWaitCapSecs);
}

std::uint32_t local_pin_wait_seconds(store::Store& store) {
  return seconds_until(decimal_entry(store, kLocalPinBlockedUntilKey), now_secs(store), kLocalPinLongestWaitSecs);
}

std::uint32_t pin_wait_seconds(store::Store& store) {
  return std::max(server_pin_wait_seconds(store), local_pin_wait_seconds(store));
}

void note_local_pin_failure(store::Store& store) {
  const std::int64_t now = now_secs(store);
  FailureCount failures;
  if (auto text = store.kv_get(kLocalPinFailuresKey); text && *text) {
    // An unreadable count starts again at the failure being counted now.
    if (auto read = json::from_json<FailureCount>(**text); read && now - read->last < kLocalPinForgetSecs) {
      failures = *read;
    }
  }
  failures.count = failures.count < 1'000'000 ? failures.count + 1 : failures.count;
  failures.last = now;
  (void)store.kv_set(kLocalPinFailuresKey, json::to_json(failures));
  if (failures.count <= kLocalPinFreeTries) return;
  const std::int64_t doublings = std::min<std::int64_t>(failures.count - kLocalPinFreeTries - 1, 8);
  const std::int64_t wait = std::min(kLocalPinFirstWaitSecs << doublings, kLocalPinLongestWaitSecs);
  (void)store.kv_set(kLocalPinBlockedUntilKey, std::to_string(now + wait));
}

VeltoError pin_wait_error(std::string_view language, std::uint32_t seconds) {
  std::string text = text::catalog_lookup(language, "login.pin_wait");
  const std::string_view slot = "{seconds}";
  if (auto at = text.find(slot); at != std::string::npos) text.replace(at, slot.size(), std::to_string(seconds));
  return VeltoError::unauthenticated(std::move(text));
}

Result<void> check_local_pin_wait(store::Store& store, std::string_view language) {
  if (const std::uint32_t wait = local_pin_wait_seconds(store); wait > 0) return fail(pin_wait_error(language, wait));
  return {};
}

}  // namespace velto::session
