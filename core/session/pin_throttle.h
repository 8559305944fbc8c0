// The PIN waits: how long the sign-in screen (and every local PIN check) must still wait.
//
// The service's wait: kv "auth:pin_blocked_until", the decimal epoch second until which the
// service refuses PINs, written by the online sign-in after a 429 PIN_THROTTLED.
//
// The terminal's own wait, for the PIN checks made here against the offline bundle (offline
// sign-in, offline unlock and a manager's approval): every "PIN not recognized." counts in kv
// "auth:local_pin_failures" = {"count":n,"last":epoch s}; 15 minutes without a failure start the
// count again, a right PIN does not. From the fifth failure in a row the checks are refused
// without hashing for 30 s, doubled by each further failure up to 300 s, until kv
// "auth:local_pin_blocked_until" (decimal epoch s). Both waits live in the store, so a restart
// does not lift them. Every time is the store's clock, without the server clock skew.
//
// A wall clock that steps back never lengthens a wait: a stored deadline is never further from
// now than the wait's cap (the service's 330 s; for the terminal's own, the wait its failure
// count gives, 300 s when the count is unreadable). It is written within it, and a deadline found
// beyond it when read is brought back to now + cap in the store. A step forward ends a wait early;
// a wait found over when read is removed, so stepping back again does not revive it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

inline constexpr std::string_view kPinBlockedUntilKey = "auth:pin_blocked_until";
inline constexpr std::string_view kLocalPinFailuresKey = "auth:local_pin_failures";
inline constexpr std::string_view kLocalPinBlockedUntilKey = "auth:local_pin_blocked_until";
inline constexpr std::int64_t kLocalPinFreeTries = 4;
inline constexpr std::int64_t kLocalPinFirstWaitSecs = 30;
inline constexpr std::int64_t kLocalPinLongestWaitSecs = 300;
inline constexpr std::int64_t kLocalPinForgetSecs = 15 * 60;
inline constexpr std::uint32_t kServerPinWaitCapSecs = 330;

// The seconds left of the service's wait, 0..330 (0 for a missing or unreadable entry). May
// rewrite the stored deadline (above); a failed write is ignored.
std::uint32_t server_pin_wait_seconds(store::Store& store);
// The seconds left of the terminal's own wait (0 when none). May rewrite the stored deadline.
std::uint32_t local_pin_wait_seconds(store::Store& store);
// The longer of the two: what the sign-in screen shows.
std::uint32_t pin_wait_seconds(store::Store& store);

// Starts the service's wait of `seconds` (what its PIN_THROTTLED asked for) from now, taken
// into 0..330; a failed write is ignored.
void note_server_pin_wait(store::Store& store, std::int64_t seconds);

// Counts one wrong PIN of a local check and starts or lengthens the wait from the fifth.
void note_local_pin_failure(store::Store& store);

// Unauthenticated "Too many wrong PINs. Try again in {seconds}s." in `language` (login.pin_wait).
VeltoError pin_wait_error(std::string_view language, std::uint32_t seconds);
// pin_wait_error while the terminal's own wait runs; nothing otherwise.
Result<void> check_local_pin_wait(store::Store& store, std::string_view language);

}  // namespace velto::session
