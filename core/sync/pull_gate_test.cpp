#include "core/sync/pull_gate.h"

#include <gtest/gtest.h>

namespace velto::sync {
namespace {

struct CountingPull {
  int pulls = 0;
  std::uint32_t next = 1;
  PullGate::Pull fn() {
    return [this](bool) -> Result<std::uint32_t> {
      ++pulls;
      return next++;
    };
  }
};

TEST(PullGateTest, OnlyACallThatCameAfterTheLastPullBeganPullsAgain) {
  PullGate gate;
  CountingPull p;
  // Before any request and any pull: nothing to share, so the call pulls.
  EXPECT_EQ(gate.run(false, false, p.fn()).value(), 1u);
  // No request since that pull began: its outcome again, no request to the server.
  EXPECT_EQ(gate.run(false, false, p.fn()).value(), 1u);
  EXPECT_EQ(p.pulls, 1);
  // Three requests, then three waiting calls: one pull between them.
  gate.request();
  gate.request();
  gate.request();
  EXPECT_EQ(gate.run(false, false, p.fn()).value(), 2u);
  EXPECT_EQ(gate.run(false, false, p.fn()).value(), 2u);
  EXPECT_EQ(gate.run(false, false, p.fn()).value(), 2u);
  EXPECT_EQ(p.pulls, 2);
  // An explicit caller always pulls; a full one never takes an incremental outcome.
  EXPECT_EQ(gate.run(false, true, p.fn()).value(), 3u);
  EXPECT_EQ(gate.run(true, false, p.fn()).value(), 4u);
  EXPECT_EQ(gate.run(true, false, p.fn()).value(), 4u);
  EXPECT_EQ(gate.run(false, false, p.fn()).value(), 4u);
  EXPECT_EQ(p.pulls, 4);
}

TEST(PullGateTest, TheNoteTellsAConnectionFailureFromAnyOther) {
  SyncStatusBoard board;
  board.with_pull_note([](PullNote& n) { n.last_error_kind = "checksum_mismatch"; });
  note_pull_outcome(board, 3u);
  EXPECT_EQ(board.last_sync_note(), "done");
  EXPECT_EQ(board.pull_note().last_error_kind, "checksum_mismatch");

  note_pull_outcome(board, fail(VeltoError::offline("no route")));
  EXPECT_EQ(board.last_sync_note(), "offline");
  EXPECT_EQ(board.pull_note().last_error_kind, "offline");
  EXPECT_TRUE(board.pull_note().last_error);

  note_pull_outcome(board, fail(VeltoError::server(500, std::nullopt, "boom")));
  EXPECT_EQ(board.last_sync_note(), "error");
  EXPECT_EQ(board.pull_note().last_error_kind, "http_error");

  note_pull_outcome(board, fail(VeltoError::internal("decode: missing field `full`")));
  EXPECT_EQ(board.last_sync_note(), "offline");

  note_pull_outcome(board, 0u);
  EXPECT_FALSE(board.pull_note().last_error);
  EXPECT_EQ(board.pull_note().last_error_kind, "offline");
}

}  // namespace
}  // namespace velto::sync
