/*
 * Drives the guarded start and the report with hand-made summaries and a callback that counts its
 * runs, so a refusal can be told from a start that went ahead.
 */
#include "core/session/reconfigure_gate.h"

#include <gtest/gtest.h>


namespace velto::session {
namespace {

// Both till fields stay empty and the count is 1, so a view holding this blocker equals a result
// only when that result leaves the till fields empty too.
ReconfigureBlockerView blocker(std::string kind, std::string detail) {
  return ReconfigureBlockerView{std::move(kind), 1, std::move(detail), std::nullopt, std::nullopt};
}

TEST(ReconfigureGateTest, StartsOnlyWithoutBlockers) {
  int begun = 0;
  auto begin = [&]() -> Result<void> {
    ++begun;
    return {};
  };
  EXPECT_TRUE(start_reconfigure_when_ready(ReconfigureReadinessView{true, {}, 0}, begin));
  EXPECT_EQ(begun, 1);

  const ReconfigureReadinessView blocked{
      false, {blocker("dead", "1 failed sale — retry or discard"), blocker("unconfirmed", "Tap Push now")}, 1};
  auto refused = start_reconfigure_when_ready(blocked, begin);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid: reconfigure: 1 failed sale — retry or discard; Tap Push now");

  // A failed summary hands back its own error, not the "reconfigure" validation used for blockers.
  auto failed = start_reconfigure_when_ready(fail(VeltoError::internal("db: disk I/O error")), begin);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "internal: db: disk I/O error");
  // Still 1 from the ready summary: neither the refusal nor the failed summary ran begin.
  EXPECT_EQ(begun, 1);

  // begin's own failure comes back as it is.
  EXPECT_EQ(start_reconfigure_when_ready(ReconfigureReadinessView{true, {}, 0},
                                         [] { return Result<void>(fail(VeltoError::internal("marker: denied"))); })
                .error()
                .display(),
            "internal: marker: denied");
}

TEST(ReconfigureGateTest, ReadinessShowsAFailedSummaryAsOneUnconfirmedBlocker) {
  const ReconfigureReadinessView view{false, {blocker("till_open", "Close the open till first")}, 2};
  // A summary that was made passes through whole, queued sum included; a failed one reports 0
  // queued.
  EXPECT_EQ(readiness_from_summary(view), view);
  EXPECT_EQ(readiness_from_summary(fail(VeltoError::internal("db: database is locked"))),
            (ReconfigureReadinessView{false, {blocker("unconfirmed", "internal: db: database is locked")}, 0}));
}

}  // namespace
}  // namespace velto::session
