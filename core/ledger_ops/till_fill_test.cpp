#include "core/ledger_ops/till_fill.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/session/session.h"
#include "core/till/till_test_fixture.h"

namespace velto::ledger_ops {
namespace {

using namespace std::chrono_literals;

class TillFillTest : public till::test::TillFixture {
 protected:
  session::SessionSlot session;
  TillFills fills;
  std::vector<std::string> started;
  bool refuse = false;
  StartTillFill start = [this](std::string till_id) {
    if (refuse) return false;
    started.push_back(std::move(till_id));
    return true;
  };

  void SetUp() override { go_online(true); }

  void go_online(bool online) {
    session::SessionState s;
    s.snapshot.user_id = "U1";
    s.snapshot.branch_id = "B1";
    s.snapshot.online = online;
    session.set(std::move(s));
  }

  void ensure(std::string_view till_id = "T1") { ensure_till_ledger(*store, session, fills, start, till_id); }

  std::optional<std::string> asked(std::string_view till_id = "T1") {
    return store->kv_get(std::string(kFillAskedKeyPrefix) + std::string(till_id)).value();
  }

  // A feed row of the till with sequence `seq`.
  void feed_order(std::string_view key, std::int64_t seq) {
    sale(key, "T1", "", ledger::LedgerWriteOrigin::ServerFeed(seq));
  }
};

TEST_F(TillFillTest, TheHighestFeedSequenceSpansTheTillAndItsRowsAndIsZeroForAnUnknownTill) {
  EXPECT_EQ(till_max_srv_seq(*store, "T1").value(), 0);
  till("T1", R"("opening_cash":0)", false);
  feed_order("o1", 7);
  feed_order("o2", 12);
  sale("o3", "T2", "", ledger::LedgerWriteOrigin::ServerFeed(99));
  EXPECT_EQ(till_max_srv_seq(*store, "T1").value(), 12);
}

TEST_F(TillFillTest, ACompleteTillOrAnOfflineSessionNeverAsks) {
  till("T1");
  ensure();
  EXPECT_TRUE(started.empty());

  go_online(false);
  ensure("T2");
  session.set(std::nullopt);
  ensure("T2");
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(asked("T2"), std::nullopt);
}

TEST_F(TillFillTest, AnUnknownTillIsAskedOnceWithinThirtySecondsAndAgainAfter) {
  ensure();
  ASSERT_EQ(started, std::vector<std::string>{"T1"});
  EXPECT_EQ(asked(), std::to_string(clock.now_unix_millis()));
  EXPECT_TRUE(fills.in_flight("T1"));

  // The first fill failed (released, no sequence recorded): 10 s later nothing, 30 s later again.
  fills.release("T1");
  clock.advance(10s);
  ensure();
  EXPECT_EQ(started.size(), 1u);
  clock.advance(20s);
  ensure();
  EXPECT_EQ(started.size(), 2u);
}

TEST_F(TillFillTest, ARunningFillIsNotStartedTwice) {
  ensure();
  clock.advance(31s);
  ensure();
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(TillFillTest, AFilledTillIsAskedAgainOnlyWhenANewerFeedRowArrivesAndThenWithoutTheWait) {
  till("T1", R"("opening_cash":0)", false);
  feed_order("o1", 120);
  ensure();
  fills.release("T1");
  fills.record_success("T1", 120);

  clock.advance(40s);
  ensure();
  EXPECT_EQ(started.size(), 1u);  // nothing newer than the fill

  clock.advance(5s);
  feed_order("o2", 121);
  ensure();
  EXPECT_EQ(started.size(), 2u);  // 5 s after the last ask
}

TEST_F(TillFillTest, AnAskTimeThatDoesNotReadCountsAsNeverAskedAndOneInTheFutureAsRecent) {
  const std::string key = std::string(kFillAskedKeyPrefix) + "T1";
  for (const std::string bad : {"abc", "-", "", "99999999999999999999"}) {
    ASSERT_TRUE(store->kv_set(key, bad));
    started.clear();
    fills.release("T1");
    ensure();
    EXPECT_EQ(started.size(), 1u) << bad;
  }
  fills.release("T1");
  started.clear();
  ASSERT_TRUE(store->kv_set(key, std::to_string(clock.now_unix_millis() + 600000)));
  ensure();
  EXPECT_TRUE(started.empty());
}

TEST_F(TillFillTest, ARefusedStartGivesTheClaimBack) {
  refuse = true;
  ensure();
  EXPECT_FALSE(fills.in_flight("T1"));
  refuse = false;
  clock.advance(30s);
  ensure();
  EXPECT_EQ(started, std::vector<std::string>{"T1"});
}

}  // namespace
}  // namespace velto::ledger_ops
