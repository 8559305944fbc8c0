/*
 * Checks that the token cell, the session's token and the stored blob agree after a token is
 * adopted or dropped, and that token payloads are read strictly. The fixture tests work on a whole
 * core with a real store, so they look at memory and at what a restart would read. Their steps
 * build on each other: the generation read at the start of the adoption test is first in force and
 * later outdated. The claims test needs no core.
 */
#include "core/net/session_token.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/net/net_state.h"
#include "core/session/session_blob.h"
#include "core/store/store.h"

namespace velto::net {
namespace {

class SessionToken : public velto::test::CoreFixture {
 protected:
  // A failed read and a missing blob both give nullopt, so an expectation of no blob does not tell
  // them apart.
  std::optional<std::string> stored_blob() {
    auto bytes = core->store().blob_get(session::kSessionBlobKey);
    if (!bytes || !*bytes) return std::nullopt;
    return std::string((*bytes)->begin(), (*bytes)->end());
  }
};

TEST_F(SessionToken, AdoptingFollowsTheCellOnceAndWritesItsExpiry) {
  NetState& net = core->net();
  net.set_token(std::string("t1"));
  const std::uint64_t generation = net.session_generation();
  // The generation matches here, so it is the missing session state that stops the call: no blob
  // bytes are encoded and the expiry write is not reached.
  session_adopt_token(net, core->session(), core->store(), generation);  // signed out: nothing at all
  EXPECT_FALSE(stored_blob().has_value());
  EXPECT_FALSE(core->store().kv_get(session::kTokenExpiresAtKey).value().has_value());

  velto::test::sign_in(*core, {});
  net.set_token_expiry(std::string("2025-03-01T12:00:00.250Z"));
  // The generation read before the sign-in still counts, as this helper sign-in leaves it
  // unchanged.
  EXPECT_TRUE(session_adopt_token(net, core->session(), core->store(), generation));
  EXPECT_EQ(core->session().state()->token, "t1");
  EXPECT_EQ(core->store().kv_get(session::kTokenExpiresAtKey).value(), "2025-03-01T12:00:00.250+00:00");
  // With the blob removed, a second store of the same token would show up as a blob that is back.
  ASSERT_TRUE(core->store().blob_delete(session::kSessionBlobKey));
  session_adopt_token(net, core->session(), core->store(), generation);  // the same token: nothing stored again
  EXPECT_FALSE(stored_blob().has_value());

  // A renewal of a session that is no longer in force: nothing adopted, nothing stored.
  const std::uint64_t next = net.begin_session_token(std::string("t2"));
  net.set_token_expiry(std::string("2026-01-01T00:00:00Z"));
  // The outdated generation is refused before any write, so both t2 and the 2026 expiry stay in
  // the network state while session and store keep the old values.
  EXPECT_FALSE(session_adopt_token(net, core->session(), core->store(), generation));
  EXPECT_EQ(core->session().state()->token, "t1");
  EXPECT_FALSE(stored_blob().has_value());
  EXPECT_EQ(core->store().kv_get(session::kTokenExpiresAtKey).value(), "2025-03-01T12:00:00.250+00:00");
  EXPECT_TRUE(session_adopt_token(net, core->session(), core->store(), next));
  EXPECT_EQ(core->session().state()->token, "t2");
  // 1740830400000 ms is a whole second, so no fraction is written.
  EXPECT_EQ(token_expiry_text(1740830400000), "2025-03-01T12:00:00+00:00");
}

TEST_F(SessionToken, DroppingEndsTheHandOverClearsTheCellAndPauses) {
  session::SessionState state;
  state.token = "old";
  velto::test::sign_in(*core, state);
  // The same token is put in the cell and in the session, so that clearing one of them alone would
  // fail the test.
  core->net().set_token(std::string("old"));
  core->session().set_previous_teller_token(true, 7);
  session_drop_token(core->net(), core->session(), core->store());
  EXPECT_FALSE(core->net().token().has_value());
  EXPECT_FALSE(core->session().previous_teller_token());
  EXPECT_TRUE(core->session().auth_paused());
  EXPECT_FALSE(core->session().state()->token.has_value());
  // Decoding the stored bytes shows that the drop reached the store too, not just the state in
  // memory.
  auto back = session::decode_session_blob(stored_blob().value());
  ASSERT_TRUE(back.has_value());
  EXPECT_FALSE(back->token.has_value());
}

TEST(TokenClaims, ReadExpAndSubOnlyInTheirOwnShapes) {
  // {"sub":"u1","exp":1700000000} and {"exp":1.5} in base64url, the second with its padding kept.
  auto claims = token_claims("h.eyJzdWIiOiJ1MSIsImV4cCI6MTcwMDAwMDAwMH0.s");
  ASSERT_TRUE(claims.has_value());
  EXPECT_EQ(claims->sub, "u1");
  EXPECT_EQ(claims->exp, 1700000000);
  // The padding is stripped before the unpadded decode. 1.5 is not a whole number, so exp stays
  // empty while the claims themselves are still returned.
  auto fraction = token_claims("h.eyJleHAiOjEuNX0=.s");
  ASSERT_TRUE(fraction.has_value());
  EXPECT_FALSE(fraction->exp.has_value());
  EXPECT_FALSE(token_claims("opaque").has_value());
  EXPECT_FALSE(token_claims("h.e+J9.s").has_value());  // "+" is not base64url
}

}  // namespace
}  // namespace velto::net
