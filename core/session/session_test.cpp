#include "core/session/session.h"

#include <gtest/gtest.h>

namespace velto::session {
namespace {

SessionState signed_in_online() {
  SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.online = true;
  return state;
}

TEST(SetSessionOnline, OnlyTheSecondOfflineResultInARowMarksTheSessionOffline) {
  SessionSlot slot;
  slot.set(signed_in_online());
  set_session_online(slot, false);
  EXPECT_TRUE(slot.snapshot()->online);
  EXPECT_EQ(slot.offline_results(), 1u);
  set_session_online(slot, true);  // an answer in between starts the count again
  set_session_online(slot, false);
  EXPECT_TRUE(slot.snapshot()->online);
  set_session_online(slot, false);
  EXPECT_FALSE(slot.snapshot()->online);
  EXPECT_EQ(slot.offline_results(), 2u);
  set_session_online(slot, true);
  EXPECT_TRUE(slot.snapshot()->online);
  EXPECT_EQ(slot.offline_results(), 0u);
}

TEST(SetSessionOnline, SignedOutCountsWithoutMakingASession) {
  SessionSlot slot;
  set_session_online(slot, false);
  set_session_online(slot, false);
  set_session_online(slot, true);
  EXPECT_FALSE(slot.is_signed_in());
  EXPECT_EQ(slot.offline_results(), 0u);
}

}  // namespace
}  // namespace velto::session
