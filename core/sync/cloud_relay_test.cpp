/*
 * Drives the relay with a recording LAN service, checking first the message fields and the
 * handling of repeats, then the limit on remembered keys.
 */
#include "core/sync/cloud_relay.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/lan_recorder.h"
#include "testing/manual_clock.h"

namespace velto::sync::cloud_relay_test {

using testing::LanRecorder;

TEST(CloudEventRelay, ForwardsEachCloudEventOnceUnderItsKeyAndTopicWhileTheLanRuns) {
  velto::testing::ManualClock clock;
  lan::LanSlot slot;
  CloudEventRelay relay("B1", "D1", slot, clock);
  // This call must not record key 41, or the next one would be dropped as a repeat.
  relay.relay("41", "order.created", R"({"id":"o"})");  // LAN stopped: nothing
  auto lan = std::make_shared<LanRecorder>();
  slot.set(lan);
  relay.relay("41", "order.created", R"({"id":"o"})");
  relay.relay("42", "booking.arriving", "{}");
  relay.relay("41", "order.created", R"({"id":"o"})");  // the same event again
  relay.relay("43", "ping", "{}");

  const auto sent = lan->messages();
  // Five calls give three messages: one met an empty slot and one was a repeat. The assert also
  // guards the indexing below.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (LanRecorder::Message{"order", "order.created", R"({"id":"o"})", std::nullopt, "cloud:B1:41",
                                           "cloud:B1:41", clock.now_unix_millis()}));
  EXPECT_EQ(sent[1].topic, "bookings");
  EXPECT_EQ(sent[1].key, "cloud:B1:42");
  EXPECT_EQ(sent[2].topic, "ping");
}

TEST(CloudEventRelay, ForgetsTheOldestKeysPastItsBound) {
  velto::testing::ManualClock clock;
  lan::LanSlot slot;
  auto lan = std::make_shared<LanRecorder>();
  slot.set(lan);
  CloudEventRelay relay("B1", "D1", slot, clock);
  // The bound is inclusive: ids 0 to 1024 make 1,025 sends, and the last pushes out key 0.
  for (std::size_t i = 0; i <= CloudEventRelay::kKeptKeys; ++i) relay.relay(std::to_string(i), "order.paid", "{}");
  // Must come before the resend of "0", which pushes out key 1 in its turn.
  relay.relay("1", "order.paid", "{}");  // still kept: not sent again
  relay.relay("0", "order.paid", "{}");  // forgotten: sent again
  EXPECT_EQ(lan->messages().size(), CloudEventRelay::kKeptKeys + 2);
}

}  // namespace velto::sync::cloud_relay_test
