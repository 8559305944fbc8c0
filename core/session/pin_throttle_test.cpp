// The PIN waits against a wall clock that steps back and forth: a wait never lasts longer than
// its own length from the moment it is looked at, however far the clock went.
#include "core/session/pin_throttle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::session {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

class PinThrottle : public ::testing::Test {
 protected:
  std::int64_t now() const { return clock.now_unix_millis() / 1000; }
  // Steps the wall clock alone by `secs`, back (negative) or forward.
  void step_wall(std::int64_t secs) { clock.set_wall(clock.now_unix_nanos() + secs * kSecond); }
  void fail_pins(int n) {
    for (int i = 0; i < n; ++i) note_local_pin_failure(*store);
  }
  std::string stored(std::string_view key) { return store->kv_get(key).value().value_or("<none>"); }

  testing::ManualClock clock;
  testing::TempDir dir;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("store.db"), clock).value();
};

TEST_F(PinThrottle, TheTerminalsWaitOutlastsNoStepOfTheClock) {
  struct Case {
    int failures;
    std::uint32_t wait;
    std::int64_t step;  // the wall clock's step once the wait has started
  } cases[] = {
      {5, 30, -3600}, {5, 30, -1}, {5, 30, -10LL * 365 * 86400}, {6, 60, -3883}, {9, 300, -3600}, {12, 300, -86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.failures) + " failures, step " + std::to_string(c.step));
    ASSERT_TRUE(store->kv_delete(kLocalPinFailuresKey));
    ASSERT_TRUE(store->kv_delete(kLocalPinBlockedUntilKey));
    fail_pins(c.failures);
    ASSERT_EQ(local_pin_wait_seconds(*store), c.wait);
    step_wall(c.step);
    // Looked at after the step: the stored deadline is brought to the wait's length from now.
    EXPECT_EQ(local_pin_wait_seconds(*store), c.wait);
    EXPECT_EQ(stored(kLocalPinBlockedUntilKey), std::to_string(now() + c.wait));
    EXPECT_EQ(check_local_pin_wait(*store, "en").error().detail,
              "Too many wrong PINs. Try again in " + std::to_string(c.wait) + "s.");
    clock.advance(std::chrono::seconds(c.wait - 1));
    EXPECT_EQ(local_pin_wait_seconds(*store), 1u);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(local_pin_wait_seconds(*store), 0u);
    EXPECT_TRUE(check_local_pin_wait(*store, "en").has_value());
  }
}

TEST_F(PinThrottle, AStepForwardEndsTheWaitAndABackStepLaterDoesNotRestartIt) {
  fail_pins(5);
  clock.advance(std::chrono::seconds(10));
  EXPECT_EQ(local_pin_wait_seconds(*store), 20u);
  step_wall(-3600);
  EXPECT_EQ(local_pin_wait_seconds(*store), 30u);
  step_wall(3600);  // back where it was: the deadline moved with the first step, so the wait is over
  EXPECT_EQ(local_pin_wait_seconds(*store), 0u);
  step_wall(-3600);  // and back again: the ended wait stays ended
  EXPECT_EQ(local_pin_wait_seconds(*store), 0u);
  // A further wrong PIN in a row doubles the wait from now, wherever the clock stands.
  fail_pins(1);
  EXPECT_EQ(local_pin_wait_seconds(*store), 60u);
  EXPECT_EQ(stored(kLocalPinBlockedUntilKey), std::to_string(now() + 60));
}

TEST_F(PinThrottle, AnUnreadableCountCapsTheWaitAtTheLongest) {
  ASSERT_TRUE(store->kv_set(kLocalPinFailuresKey, "not json"));
  ASSERT_TRUE(store->kv_set(kLocalPinBlockedUntilKey, std::to_string(now() + 5000)));
  EXPECT_EQ(local_pin_wait_seconds(*store), 300u);
  EXPECT_EQ(stored(kLocalPinBlockedUntilKey), std::to_string(now() + 300));
  ASSERT_TRUE(store->kv_set(kLocalPinBlockedUntilKey, std::to_string(std::numeric_limits<std::int64_t>::max())));
  EXPECT_EQ(local_pin_wait_seconds(*store), 300u);
}

TEST_F(PinThrottle, TheServicesWaitOutlastsNoStepOfTheClock) {
  note_server_pin_wait(*store, 30);
  EXPECT_EQ(stored(kPinBlockedUntilKey), std::to_string(now() + 30));
  EXPECT_EQ(server_pin_wait_seconds(*store), 30u);
  step_wall(-3600);
  EXPECT_EQ(server_pin_wait_seconds(*store), kServerPinWaitCapSecs);
  EXPECT_EQ(stored(kPinBlockedUntilKey), std::to_string(now() + kServerPinWaitCapSecs));
  clock.advance(std::chrono::seconds(kServerPinWaitCapSecs));
  EXPECT_EQ(pin_wait_seconds(*store), 0u);
  step_wall(3600);
  EXPECT_EQ(pin_wait_seconds(*store), 0u);

  // What the service asks for is kept within the cap from now, without overflow at the ends.
  struct Case {
    std::int64_t seconds;
    std::uint32_t wait;
  } cases[] = {{1, 1}, {330, 330}, {331, 330}, {std::numeric_limits<std::int64_t>::max(), 330}, {0, 0},
               {-5, 0}, {std::numeric_limits<std::int64_t>::min(), 0}};
  for (const Case& c : cases) {
    note_server_pin_wait(*store, c.seconds);
    EXPECT_EQ(server_pin_wait_seconds(*store), c.wait) << c.seconds;
    // A wait of none is over when read, and its entry goes.
    EXPECT_EQ(stored(kPinBlockedUntilKey), c.wait ? std::to_string(now() + c.wait) : "<none>") << c.seconds;
  }
}

}  // namespace
}  // namespace velto::session
