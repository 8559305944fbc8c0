/*
 * Checks the hand-moved timer source: the order in which timers fire, and that cancelled or
 * ownerless ones stay silent. Callbacks leave their trace in a string or a counter, so no test
 * waits.
 */
#include "frame/timer_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velto::ui::frame {
namespace {

using std::chrono::milliseconds;

TEST(ManualTimerSource, FiresInDueOrderThenStartOrderAndChainsWithinOneAdvance) {
  ManualTimerSource timers;
  QObject owner;
  std::string log;
  timers.start(&owner, milliseconds(300), [&] { log += "c"; });
  timers.start(&owner, milliseconds(100), [&] { log += "a"; });
  timers.start(&owner, milliseconds(100), [&] {
    log += "b";
    timers.start(&owner, milliseconds(150), [&] { log += "d"; });  // due at 250
  });
  timers.advance(milliseconds(99));
  EXPECT_EQ(log, "");
  EXPECT_EQ(timers.next_due_in_ms(), 1);
  // Ends at 99 + 201 = 300, and a timer due exactly then still fires. The chained d, due at 250,
  // comes before c although it was started later.
  timers.advance(milliseconds(201));
  EXPECT_EQ(log, "abdc");
  EXPECT_EQ(timers.now_ms(), 300);
  EXPECT_EQ(timers.pending(), 0);
  EXPECT_EQ(timers.next_due_in_ms(), -1);
}

TEST(ManualTimerSource, CancelledAndOwnerlessTimersNeverFire) {
  ManualTimerSource timers;
  QObject owner;
  auto gone = std::make_unique<QObject>();
  int fired = 0;
  const auto id = timers.start(&owner, milliseconds(10), [&] { ++fired; });
  timers.start(gone.get(), milliseconds(10), [&] { ++fired; });
  timers.cancel(id);
  timers.cancel(id);  // twice: nothing
  gone.reset();
  // The ownerless timer stops counting at once, before any advance has removed its entry.
  EXPECT_EQ(timers.pending(), 0);
  timers.advance(milliseconds(50));
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace velto::ui::frame
