/*
 * Puts sales into the till fixture's store and checks who owns them and how old they are, with one
 * fixed `now` so that the ages are exact; the second test hands such facts to
 * session::decide_order_act directly, without the ledger.
 */
#include "core/ledger_ops/order_act_context.h"

#include <gtest/gtest.h>

#include "core/session/order_act.h"
#include "core/till/till_test_fixture.h"

namespace velto::ledger_ops {
namespace {

class OrderActContextTest : public till::test::TillFixture {
 protected:
  const DateTime now = *DateTime::parse_rfc3339("2024-07-15T10:00:30Z");
  OrderActContext of(std::string_view id, std::string_view user = "U1") {
    return order_act_context(*store, id, user, now);
  }
};

TEST_F(OrderActContextTest, OwnAndAgeFromTheLedger) {
  till("T1", R"("opening_cash":0,"teller_id":"U1")");
  sale("o1", "T1", R"("created_at":"2024-07-15T09:00:00Z")");  // 60.5 min ago; no teller of its own: the till's
  // 12:00 at +02:00 is 10:00 UTC, 30 seconds before `now`, so the age is 0 minutes.
  sale("o2", "T1", R"("created_at":"2024-07-15T12:00:00+02:00","teller_id":"U2")");
  // The empty teller counts as none, so the till's U1 owns the sale; the unreadable time costs
  // only the age.
  sale("o3", "T1", R"("created_at":"later","teller_id":"")");
  sale("o4", "T1", R"("created_at":"2024-07-15T11:00:00Z")");  // in the future
  EXPECT_EQ(of("o1"), (OrderActContext{true, 60, "o1"}));
  EXPECT_EQ(of("o1", "U2"), (OrderActContext{false, 60, "o1"}));
  EXPECT_EQ(of("o2"), (OrderActContext{false, 0, "o2"}));
  EXPECT_EQ(of("o3"), (OrderActContext{true, std::nullopt, "o3"}));
  EXPECT_EQ(of("o4").age_minutes, 0);
  EXPECT_EQ(of("missing"), (OrderActContext{}));
}

TEST_F(OrderActContextTest, TheDecisionWeighsTheSale) {
  session::SessionSlot session;
  session::SessionState s;
  s.snapshot.user_id = "U1";
  s.snapshot.branch_id = "B1";
  s.authz = session::AuthzGrants{.capabilities = {"orders.void"}};
  session.set(s);
  EXPECT_EQ(session::decide_order_act(session, "en", "orders.void", std::nullopt, {true, 5}).decision, "allow");
  s.authz = session::AuthzGrants{};
  session.set(s);
  EXPECT_EQ(session::decide_order_act(session, "en", "orders.void", std::nullopt, {}).decision, "deny");
}

}  // namespace
}  // namespace velto::ledger_ops
