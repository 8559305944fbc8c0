#include "core/session/pin_throttle.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "base/json/json.h"
#include "base/wide_int.h"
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

// The wait the failures in a row give: none up to the free tries, then 30 s doubled by each
// further failure up to 300 s.
std::int64_t wait_for_failures(std::int64_t count) {
  if (count <= kLocalPinFreeTries) return 0;
  const std::int64_t doublings = std::min<std::int64_t>(count - kLocalPinFreeTries - 1, 8);
  return std::min(kLocalPinFirstWaitSecs << doublings, kLocalPinLongestWaitSecs);
}

std::optional<FailureCount> stored_failures(store::Store& store) {
  auto text = store.kv_get(kLocalPinFailuresKey);
  if (!text || !*text) return std::nullopt;
  auto read = json::from_json<FailureCount>(**text);
  if (!read) return std::nullopt;
  return *read;
}

// The seconds left of the deadline under `key`, at most `cap`. A deadline further than `cap`
// from now was written before the wall clock stepped back; it is brought to now + `cap` in the
// store, so the wait ends at most `cap` seconds of real time from here however far the clock
// went. A deadline found passed is removed, so a later step back does not bring its wait back.
// A failed write leaves the stored entry and answers the same.
std::uint32_t wait_left(store::Store& store, std::string_view key, std::int64_t cap) {
  const std::optional<std::int64_t> until = decimal_entry(store, key);
  const std::int64_t now = now_secs(store);
  if (!until) return 0;
  if (*until <= now) {
    (void)store.kv_delete(key);
    return 0;
  }
  const i128 left = i128{*until} - now;
  if (left > cap) {
    (void)store.kv_set(key, std::to_string(now + cap));
    return static_cast<std::uint32_t>(cap);
  }
  return static_cast<std::uint32_t>(left);
}

}  // namespace

std::uint32_t server_pin_wait_seconds(store::Store& store) {
  return wait_left(store, kPinBlockedUntilKey, kServerPinWaitCapSecs);
}

std::uint32_t local_pin_wait_seconds(store::Store& store) {
  // The wait running is the one the count gave; an unreadable count leaves the longest.
  const std::optional<FailureCount> failures = stored_failures(store);
  const std::int64_t cap = failures && failures->count > kLocalPinFreeTries ? wait_for_failures(failures->count)
                                                                            : kLocalPinLongestWaitSecs;
  return wait_left(store, kLocalPinBlockedUntilKey, cap);
}

std::uint32_t pin_wait_seconds(store::Store& store) {
  return std::max(server_pin_wait_seconds(store), local_pin_wait_seconds(store));
}

void note_server_pin_wait(store::Store& store, std::int64_t seconds) {
  const std::int64_t wait = std::clamp<std::int64_t>(seconds, 0, kServerPinWaitCapSecs);
  (void)store.kv_set(kPinBlockedUntilKey, std::to_string(now_secs(store) + wait));
}

void note_local_pin_failure(store::Store& store) {
  const std::int64_t now = now_secs(store);
  FailureCount failures;
  // An unreadable count starts again at the failure being counted now. A last failure ahead of
  // now (the clock stepped back) keeps the count: the time since is unknown.
  if (auto read = stored_failures(store); read && i128{now} - read->last < kLocalPinForgetSecs) failures = *read;
  failures.count = failures.count < 1'000'000 ? failures.count + 1 : failures.count;
  failures.last = now;
  if (failures.count <= kLocalPinFreeTries) {
    (void)store.kv_set(kLocalPinFailuresKey, json::to_json(failures));
    return;
  }
  // The count and the wait it gives go in one transaction: one never stands without the other.
  const store::KvPair pairs[] = {{std::string(kLocalPinFailuresKey), json::to_json(failures)},
                                 {std::string(kLocalPinBlockedUntilKey), std::to_string(now + wait_for_failures(failures.count))}};
  (void)store.kv_set_batch(pairs);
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
