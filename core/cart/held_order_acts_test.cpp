/*
 * Tests the rule, the displayed decision and the gate for held orders against a real core with a
 * cashier signed in. The cashier's session must ask a manager for "orders.void", so discarding the
 * supervisor's orders needs an approval while discarding their own does not. Approvals come from
 * the session code and are then passed to the gate unchanged, altered, or already recorded as
 * used.
 */
#include "core/cart/held_order_acts.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/session/approval_use.h"
#include "core/session/manager_approval.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::cart {
namespace {

using ::velto::test::kCashierId;
using ::velto::test::kManagerId;
using ::velto::test::kSupervisorId;

class HeldOrderActsTest : public ::velto::test::CoreFixture {
 protected:
  void SetUp() override {
    // H1 the cashier's, 90 minutes old; H2 and H3 the supervisor's; H4 without a creator.
    const std::string now = clock.now().to_rfc3339();
    // H3 has a created_at that is no time at all and H4 has neither creator nor time, which gives
    // the rule its two incomplete cases. H2 takes the clock's present time so that its age is 0.
    ASSERT_TRUE(core->store().kv_set(
        "held:mirror",
        std::string(R"([{"id":"H1","branch_id":"B","status":"held","created_at":"2020-01-01T00:00:00Z","created_by":")") +
            std::string(kCashierId) + R"("},{"id":"H2","branch_id":"B","status":"held","created_at":")" + now +
            R"(","created_by":")" + std::string(kSupervisorId) +
            R"("},{"id":"H3","branch_id":"B","status":"held","created_at":"soon","created_by":")" +
            std::string(kSupervisorId) + R"("},{"id":"H4","branch_id":"B","status":"held"}])"));
    ::velto::test::store_approval_staff(core->store(), ::velto::test::kApprovalBranch,
                               {{std::string(kManagerId), "Mona", "4321", R"("capabilities":["orders.void"])"},
                                {std::string(kCashierId), "Sam", "1111", ""}});
    session::AuthzGrants grants;
    // Listing the capability under ask_manager is what turns a discard of another person's order
    // into "needs_approval" instead of a plain allow or deny.
    grants.ask_manager = {"orders.void"};
    ::velto::test::sign_in(*core, ::velto::test::cashier_session(grants));
  }

  session::ActDecisionView decide(std::string_view act, std::string_view held) {
    return decide_draft_act_core(core->store(), core->session(), core->now_with_clock_skew(), "en", act, held);
  }
  Result<bool> gate(bool discard, std::string_view held, const std::optional<api::ApprovalView>& approval) {
    return apply_queue_act(core->store(), core->session(), core->now_with_clock_skew(), "en", discard, held, approval);
  }
  // Pairs the key and target of one order for recording a use; the request part stays empty. Key
  // and target must name the same order, as the gate builds them.
  static session::ApprovedAct discard_act(std::string_view held) {
    return session::ApprovedAct{{}, held_discard_act_key(held), session::held_order_target(held)};
  }
  // Obtains an approval bound to one held order. It derives the order's rule first, so `held` must
  // exist in the list, and it reports a refused approval as a test failure at this point.
  api::ApprovalView approve(std::string_view pin, std::string_view held) {
    auto rule = held_order_act_rule(core->store(), core->session(), core->now_with_clock_skew(), held).value();
    auto a = session::authorize_manager_approval(core->session(), core->store(), "en", pin,
                                                 session::draft_act_request(rule), std::nullopt,
                                                 session::held_order_target(held));
    EXPECT_TRUE(a) << a.error().display();
    return a.value_or(api::ApprovalView{});
  }
};

TEST_F(HeldOrderActsTest, TheRuleOwnAndAge) {
  const DateTime now = core->now_with_clock_skew();
  auto rule = [&](std::string_view id) { return held_order_act_rule(core->store(), core->session(), now, id); };
  EXPECT_TRUE(rule("H1")->own);
  // H1's stamp is fixed while its age follows the clock, so only a lower bound can be checked.
  EXPECT_GT(rule("H1")->age_minutes.value(), 60);
  EXPECT_EQ(rule("H2").value(), (session::HeldOrderActRule{false, 0}));
  // A stamp that cannot be read gives no age at all, which stays distinct from the age of 0 that
  // H2 has.
  EXPECT_EQ(rule("H3").value(), (session::HeldOrderActRule{false, std::nullopt}));
  // An order without a recorded creator counts as the user's own, so no approval is asked for it
  // on that ground.
  EXPECT_TRUE(rule("H4")->own);
  EXPECT_EQ(rule("H9").error(), VeltoError::validation("draft", "held order not found"));
  // From 10:00:59 to 10:02:00 is 61 seconds, so one full minute has passed; subtracting the minute
  // digits would give 2.
  EXPECT_EQ(session::minutes_between(DateTime::parse_rfc3339("2026-01-01T10:00:59Z").value(),
                                     DateTime::parse_rfc3339("2026-01-01T10:02:00Z").value()),
            1);
  // An end before the start gives 0, not -2, so a clock that runs behind yields no negative age.
  EXPECT_EQ(session::minutes_between(DateTime::parse_rfc3339("2026-01-01T10:02:00Z").value(),
                                     DateTime::parse_rfc3339("2026-01-01T10:00:00Z").value()),
            0);
}

TEST_F(HeldOrderActsTest, Decisions) {
  const session::ActDecisionView allow{"allow", ""};
  const session::ActDecisionView ask{"needs_approval", "This needs a manager's approval."};
  const session::ActDecisionView not_held{"deny", "This needs a manager's approval."};
  EXPECT_EQ(decide("resume", "H2"), allow);  // someone else's, resuming needs nobody
  EXPECT_EQ(decide("discard", "H1"), allow);  // one's own
  EXPECT_EQ(decide("discard", "H2"), ask);
  // Act words are matched exactly, so the capital letter makes this an unknown act. It is denied
  // with the same text as the missing order below, and the view does not tell the two apart.
  EXPECT_EQ(decide("Discard", "H2"), not_held);
  EXPECT_EQ(decide("discard", "H9"), not_held);
  ::velto::test::sign_out(*core);
  EXPECT_EQ(decide("resume", "H1"), (session::ActDecisionView{"deny", "Sign in to open a parked order."}));
}

TEST_F(HeldOrderActsTest, TheGate) {
  // The value tells whether an approval was used, so false here is a pass, not a refusal.
  EXPECT_EQ(gate(false, "H2", std::nullopt).value(), false);
  EXPECT_EQ(gate(true, "H1", std::nullopt).value(), false);
  const VeltoError refused = VeltoError::forbidden("held_order", "This needs a manager's approval.");
  // Without an approval the gate gives the decision's reason as a forbidden error; an unknown id
  // fails earlier, with the lookup's own error.
  EXPECT_EQ(gate(true, "H2", std::nullopt).error(), refused);
  EXPECT_EQ(gate(true, "H9", std::nullopt).error(), VeltoError::validation("draft", "held order not found"));

  const api::ApprovalView approval = approve("4321", "H2");
  EXPECT_EQ(gate(true, "H2", approval).value(), true);
  // The approver is the signed-in user: refused.
  auto own = approval;
  // Only the approver changes in this copy, so the refusal can have no other cause.
  own.approver_id = kCashierId;
  EXPECT_EQ(gate(true, "H2", own).error(), refused);
  // An approval of another capability: refused.
  auto other = approval;
  other.capability = "refunds.create";
  EXPECT_EQ(gate(true, "H2", other).error(), refused);
}

TEST_F(HeldOrderActsTest, ASpentDiscardApprovalFailsForAnotherHeldOrder) {
  // Unspent, an approval asked for one held order discards no other.
  EXPECT_EQ(gate(true, "H3", approve("4321", "H2")).error(),
            VeltoError::forbidden("held_order", "This needs a manager's approval."));
  const api::ApprovalView approval = approve("4321", "H2");
  {
    // The inner block ends the lock's scope before the gate reads the same store again.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(
        session::record_approval_use(locked.conn(), approval, discard_act("H2"), clock, "held_order", "en"));
  }
  EXPECT_EQ(gate(true, "H3", approval).error(), VeltoError::forbidden("held_order", "This needs a manager's approval."));
  // The use was recorded under H2's key, which the gate builds again for H2. A discard that is
  // repeated after it was recorded therefore still passes, while H3 is refused.
  EXPECT_EQ(gate(true, "H2", approval).value(), true);  // the same discard, retried
  // The mirror image: spent on H3 first, then refused for H2.
  auto second = approve("4321", "H3");
  {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(
        session::record_approval_use(locked.conn(), second, discard_act("H3"), clock, "held_order", "en"));
  }
  EXPECT_EQ(gate(true, "H2", second).error(), VeltoError::forbidden("held_order", "This needs a manager's approval."));
}

}  // namespace
}  // namespace velto::cart
