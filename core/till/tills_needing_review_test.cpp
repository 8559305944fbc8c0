/*
 * Checks which tills tills_needing_review picks and in what order, against a store whose schema
 * open_store has made and a clock that no test moves. Most tests insert rows with till(), which
 * writes straight into ledger_tills, and read the choice back through review(). Both helpers take
 * the store lock for the length of their own call, so a test can alternate them without holding
 * it. The failure test takes the lock itself and therefore calls the query directly.
 */
#include "core/schema/migrate.h"
#include "core/till/tills_needing_review.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/store/store.h"
#include "testing/manual_clock.h"

namespace velto::till {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Now: 2024-07-15T09:00:00.500Z, so the cutoff is 2024-07-13T09:00:00.500+00:00.
constexpr std::int64_t kNow = testing::kManualClockStartUnixNanos + 500'000'000;

class TillsNeedingReviewTest : public ::testing::Test {
 protected:
  // Times and raw are stored as given, without parsing, so a test can plant forms that do not
  // read. A closed_at of nullopt is stored as NULL, which makes the query fall back to opened_at.
  void till(const std::string& id, const std::string& status, const std::string& opened_at,
            std::optional<std::string> closed_at, const std::string& raw, int complete = 1) {
    auto locked = store_->store_lock();
    auto r = locked.conn().execute(
        "INSERT INTO ledger_tills (id, branch_id, teller_id, status, opened_at, closed_at, raw, origin, complete, "
        "local_updated_at) VALUES (?1, 'b1', 't1', ?2, ?3, ?4, ?5, 'server', ?6, 0)",
        id, status, opened_at, closed_at, raw, complete);
    // A fatal assertion returns from this helper only, so after a failed insert the calling test
    // still goes on.
    ASSERT_TRUE(r.has_value()) << r.error().message;
  }

  std::vector<std::string> review() {
    auto locked = store_->store_lock();
    auto r = tills_needing_review(locked.conn(), clock_);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a vector. After a failure the caller gets an empty list.
    EXPECT_TRUE(r.has_value()) << r.error().display();
    return r.value_or(std::vector<std::string>{});
  }

  // Must stay declared before store_, whose initialiser uses it: members are built in declaration
  // order.
  velto::testing::ManualClock clock_{kNow};
  std::shared_ptr<store::Store> store_ = schema::open_store("", clock_).value();  // the schema as the store makes it
};

TEST_F(TillsNeedingReviewTest, CutoffIsFortyEightHoursBackWrittenWithPlusZero) {
  EXPECT_EQ(review_cutoff_text(clock_), "2024-07-13T09:00:00.500+00:00");
  // On a whole second the fraction is left out altogether, not written as .000.
  velto::testing::ManualClock whole(testing::kManualClockStartUnixNanos);
  EXPECT_EQ(review_cutoff_text(whole), "2024-07-13T09:00:00+00:00");
}

TEST_F(TillsNeedingReviewTest, SelectsOpenTillsAndRecentUncleanClosedOnes) {
  EXPECT_THAT(review(), IsEmpty());
  const std::string clean = R"({"reconciliation_status":"clean"})";
  // An open till qualifies whatever its age and reconciliation word: this one is two weeks old and
  // clean.
  till("open-old-clean", "open", "2024-07-01T08:00:00Z", std::nullopt, clean);
  till("open-incomplete", "open", "2024-07-15T08:00:00Z", std::nullopt, "{}", 0);
  till("closed-incomplete", "closed", "2024-07-15T01:00:00Z", "2024-07-15T02:00:00Z", "{}", 0);
  till("closed-47h", "closed", "2024-07-13T08:00:00Z", "2024-07-13T10:00:00Z", "{}");
  till("closed-49h", "closed", "2024-07-13T06:00:00Z", "2024-07-13T08:00:00Z", "{}");
  // This close lies 0.4 s before the exact cutoff of 09:00:00.500 and is still kept, because both
  // sides are compared as whole seconds.
  till("closed-cutoff-second", "closed", "2024-07-13T01:00:00Z", "2024-07-13T09:00:00.100Z", "{}");
  till("closed-clean", "closed", "2024-07-15T01:00:00Z", "2024-07-15T02:00:00Z", clean);
  // The comparison with "clean" is case-sensitive, so "Clean" counts as unreviewed.
  till("closed-Clean", "closed", "2024-07-15T01:00:00Z", "2024-07-15T03:00:00Z",
       R"({"reconciliation_status":"Clean"})");
  till("forced-null-status", "force_closed", "2024-07-14T01:00:00Z", "2024-07-14T02:00:00Z",
       R"({"reconciliation_status":null})");
  till("forced-clean", "force_closed", "2024-07-14T01:00:00Z", "2024-07-14T03:00:00Z", clean);
  till("closed-no-close-time", "closed", "2024-07-14T05:00:00Z", std::nullopt, R"({"reconciliation_status":"flagged"})");
  EXPECT_THAT(review(), ElementsAre("closed-Clean", "closed-no-close-time", "forced-null-status", "closed-47h",
                                    "closed-cutoff-second", "open-old-clean"));
}

TEST_F(TillsNeedingReviewTest, MalformedTillRecordCountsAsUnreviewedAndFailsNothing) {
  till("broken", "closed", "2024-07-15T01:00:00Z", "2024-07-15T02:00:00Z", "{not json");
  // A malformed record only stands for "not clean"; the 48 h window still applies, so this old
  // till stays out.
  till("broken-old", "closed", "2024-07-01T01:00:00Z", "2024-07-01T02:00:00Z", "{not json");
  till("good", "closed", "2024-07-15T01:00:00Z", "2024-07-15T01:30:00Z", "{}");
  till("clean", "closed", "2024-07-15T01:00:00Z", "2024-07-15T03:00:00Z", R"({"reconciliation_status":"clean"})");
  EXPECT_THAT(review(), ElementsAre("broken", "good"));
}

TEST_F(TillsNeedingReviewTest, NewestTwentyAreChosenByInstantNotByStoredText) {
  // 22:00 at +05:00 is 17:00Z, older than 18:00Z although its text sorts after it.
  till("east", "closed", "2024-07-14T20:00:00+05:00", "2024-07-14T22:00:00+05:00", "{}");
  till("utc", "closed", "2024-07-14T16:00:00Z", "2024-07-14T18:00:00Z", "{}");
  till("west", "closed", "2024-07-14T09:00:00-05:00", "2024-07-14T12:30:00-05:00", "{}");  // 17:30Z
  EXPECT_THAT(review(), ElementsAre("utc", "west", "east"));

  // Twenty newer tills push "east", the oldest instant, out.
  for (int i = 0; i < 20; ++i) {
    // i = 0 to 9 gives 00:10 to 00:19 and i = 10 to 19 gives 01:20 to 01:29, so the instants rise
    // with i. Odd i are open tills, which are ranked by their opening time.
    const std::string at = "2024-07-15T0" + std::to_string(i / 10) + ":" + std::to_string(10 + i) + ":00Z";
    till("new-" + std::to_string(10 + i), i % 2 ? "open" : "closed", at, i % 2 ? std::nullopt : std::optional(at),
         "{}");
  }
  const auto ids = review();
  // 23 tills qualify by now, so the limit also drops "west" and "utc". The size is asserted first
  // because front() and back() are undefined on an empty vector.
  ASSERT_EQ(ids.size(), 20u);
  EXPECT_EQ(ids.front(), "new-29");
  EXPECT_EQ(ids.back(), "new-10");
}

// Every form the time readers accept counts, whatever SQLite's own date functions make of it.
TEST_F(TillsNeedingReviewTest, ClosedTillsAreReviewedWhateverFormTheirTimeIsWrittenIn) {
  till("lower-t", "closed", "2024-07-14t08:00:00z", "2024-07-14t10:00:00z", "{}");
  till("utc-suffix", "closed", "2024-07-14T08:00:00UTC", "2024-07-14T11:00:00utc", "{}");
  till("space", "closed", "2024-07-14 08:00:00Z", "2024-07-14 12:00:00+00:00", "{}");
  // The literal is split after \x92 because a hex escape takes in every hex digit that follows it,
  // and the 0 and 5 would become part of it.
  till("minus-sign", "closed", "2024-07-14T02:00:00\xE2\x88\x92" "05:00", std::nullopt, "{}");  // 07:00Z
  till("old-utc", "closed", "2024-07-01T08:00:00UTC", "2024-07-01T09:00:00UTC", "{}");
  // Without an instant a closed till cannot be in the window, while the open one below qualifies
  // by status and sorts last.
  till("unreadable", "closed", "yesterday", "yesterday", "{}");
  till("open-unreadable", "open", "soon", std::nullopt, "{}");
  EXPECT_THAT(review(), ElementsAre("space", "utc-suffix", "lower-t", "minus-sign", "open-unreadable"));
}

TEST_F(TillsNeedingReviewTest, StoreFailureIsAnInternalDbError) {
  auto locked = store_->store_lock();
  ASSERT_TRUE(locked.conn().exec("DROP TABLE ledger_tills").has_value());
  auto r = tills_needing_review(locked.conn(), clock_);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, ErrorKind::internal);
  EXPECT_THAT(r.error().detail, StartsWith("db: "));
}

}  // namespace
}  // namespace velto::till
