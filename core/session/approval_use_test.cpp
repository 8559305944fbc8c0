/*
 * Runs the approval gate and its records against a store, with a clock the tests move by hand. The
 * usual path mints an approval through the PIN check, hands it to pass_act or gate_act, spends it
 * with record_approval_use, and reads the kv rows to see what was kept. ApprovalUseTest gives the
 * gate a fixed decision so that only the approval and the act vary, while GateActTest signs in a
 * cashier with a limit and lets the session decide. The figure rules of approval_fits are tested
 * first, without a store.
 */
#include "core/session/approval_use.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/core_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/session/manager_approval.h"
#include "core/store/kv.h"
#include "core/store/store.h"

namespace velto::session {
namespace {

using test::kCashierId;
using test::kManagerId;

rules::CapabilityRequest percent_act(std::int64_t bps) {
  rules::CapabilityRequest r;
  r.capability = "orders.discount.manual_percent";
  r.percent_bps = bps;
  return r;
}

// The figures come in as amount, percent, value, but ApprovalView takes amount, value, percent,
// hence the crossed order below. With nullopt and 500 the result approves 500 in percent_bps
// alone. The fixed id is not issued anywhere, which does not matter to approval_fits.
api::ApprovalView approval(std::string capability, std::optional<std::int64_t> amount,
                           std::optional<std::int64_t> percent, std::optional<std::int64_t> value = std::nullopt) {
  return {"0f0f0f0f-0000-4000-8000-000000000001", std::move(capability), std::string(kManagerId), "Mona",
          amount, value, percent};
}

TEST(ApprovalFitsTest, SameCapabilityAnotherApproverEveryFigureCovered) {
  rules::CapabilityRequest amount_act;
  amount_act.capability = "refunds.create";
  amount_act.amount_minor = 700;
  rules::CapabilityRequest value_act;
  value_act.capability = "inventory.waste.record";
  value_act.value_minor = 300;
  rules::CapabilityRequest bare;
  bare.capability = "orders.void";
  bare.age_minutes = 90;  // weighed by the approver, not carried by the approval
  struct Case {
    const char* name;
    api::ApprovalView approval;
    rules::CapabilityRequest act;
    std::string_view actor;
    bool fits;
  };
  // Figures are tried at their edges: an act of 700 passes on 700 and fails on 699. The two
  // "missing" rows fill in other figures, such as amount 300 and percent 300 for a value of 300,
  // to show that one figure does not stand in for another.
  const std::vector<Case> cases = {
      {"percent within", approval("orders.discount.manual_percent", std::nullopt, 500), percent_act(500), kCashierId, true},
      {"percent above", approval("orders.discount.manual_percent", std::nullopt, 500), percent_act(1500), kCashierId, false},
      {"percent missing from the approval", approval("orders.discount.manual_percent", 5000, std::nullopt),
       percent_act(1), kCashierId, false},
      {"another capability", approval("orders.discount.manual_amount", std::nullopt, 500), percent_act(500), kCashierId,
       false},
      {"the approver acts", approval("orders.discount.manual_percent", std::nullopt, 500), percent_act(500), kManagerId,
       false},
      {"amount within", approval("refunds.create", 700, std::nullopt), amount_act, kCashierId, true},
      {"amount above", approval("refunds.create", 699, std::nullopt), amount_act, kCashierId, false},
      {"value within", approval("inventory.waste.record", std::nullopt, std::nullopt, 300), value_act, kCashierId, true},
      {"value missing", approval("inventory.waste.record", 300, 300), value_act, kCashierId, false},
      {"an act without figures", approval("orders.void", std::nullopt, std::nullopt), bare, kCashierId, true},
  };
  for (const Case& c : cases) EXPECT_EQ(approval_fits(c.approval, c.act, c.actor), c.fits) << c.name;
}

// A signed-in cashier and a manager whose PIN approves voids and percentage discounts.
class ApprovalUseTest : public test::CoreFixture {
 protected:
  // The staff is stored here because mint checks the PIN against it. The cashier has no grants at
  // all; the gates in this class are handed needs_approval directly, so the cashier's own rights
  // play no part in the decision.
  void SetUp() override {
    test::store_approval_staff(core->store(), test::kApprovalBranch,
                               {{std::string(kManagerId), "Mona", "4321",
                                 R"("capabilities":["orders.void","orders.discount.manual_percent"])"}});
    test::sign_in(*core, test::cashier_session(std::nullopt));
  }
  // Goes through the real PIN check, because that is what writes the issued record. No target is
  // passed, so the record names the empty one. A failed check is reported and an empty approval
  // returned, since ASSERT_TRUE cannot be used in a method that returns a value.
  api::ApprovalView mint(rules::CapabilityRequest request = void_act()) {
    auto a = authorize_manager_approval(core->session(), core->store(), "en", "4321", request);
    EXPECT_TRUE(a) << a.error().display();
    return a.value_or(api::ApprovalView{});
  }
  static rules::CapabilityRequest void_act() {
    rules::CapabilityRequest r;
    r.capability = "orders.void";
    return r;
  }
  // Uses the overload without a target, so an approval issued for a sale would be refused here.
  // Refusals carry the resource "discount" whatever the act, which is why the void tests below
  // expect that word.
  Result<void> record(const api::ApprovalView& a, std::string_view key) {
    auto locked = core->store().store_lock();
    return record_approval_use(locked.conn(), a, key, clock, "discount", "en");
  }
  bool unspent(const api::ApprovalView& a, std::string_view key) {
    auto locked = core->store().store_lock();
    return approval_unspent_for(locked.conn(), a.id, key).value();
  }
  // Folds refusals and store errors into false; use gate where the error itself matters. The act
  // is passed whole so that a test can name its target.
  bool gate_on(const api::ApprovalView& a, const ApprovedAct& act) {
    return pass_act(core->store(), {Decision::needs_approval, Reason::not_held}, act, kCashierId, a, "orders", "en")
        .has_value();
  }
  // The gate of a void that needs a manager.
  Result<std::optional<api::ApprovalView>> gate(const api::ApprovalView& a, std::string key) {
    // Only request and key are given, so the act's target is empty and matches what mint issues.
    return pass_act(core->store(), {Decision::needs_approval, Reason::not_held},
                    ApprovedAct{void_act(), std::move(key)}, kCashierId, a, "orders", "en");
  }
};

TEST_F(ApprovalUseTest, ASpentApprovalServesOnlyItsOwnAct) {
  const auto a = mint();
  EXPECT_TRUE(unspent(a, "held_discard:H1"));
  ASSERT_TRUE(record(a, "held_discard:H1"));
  EXPECT_EQ(core->store().kv_get("approval_used:" + a.id).value(), "held_discard:H1");
  EXPECT_TRUE(unspent(a, "held_discard:H1"));  // a retry of the same act
  ASSERT_TRUE(record(a, "held_discard:H1"));
  EXPECT_FALSE(unspent(a, "held_discard:H2"));
  EXPECT_EQ(record(a, "held_discard:H2").error(), VeltoError::forbidden("discount", "This needs a manager's approval."));
  // The refused attempt has not replaced the key of the act that spent the approval.
  EXPECT_EQ(core->store().kv_get("approval_used:" + a.id).value(), "held_discard:H1");
}

TEST_F(ApprovalUseTest, RecordsArePrunedAfterTheRetentionWindow) {
  auto old = mint();
  ASSERT_TRUE(record(old, "void:O1"));
  // With T as the start, the cutoff is now exactly T; old is stamped T, which is not before it, so
  // it stays.
  clock.advance(std::chrono::milliseconds(kApprovalUseRetentionMs));
  auto fresh = mint();
  ASSERT_TRUE(record(fresh, "void:O2"));
  EXPECT_TRUE(core->store().kv_get("approval_used:" + old.id).value());  // exactly at the window: kept
  // One millisecond more moves the cutoff to T+1. The next mint then drops old's issued record
  // and, in the same pass, its use record; fresh is 1 ms old and stays.
  clock.advance(std::chrono::milliseconds(1));
  auto third = mint();
  ASSERT_TRUE(record(third, "void:O3"));
  EXPECT_FALSE(core->store().kv_get("approval_used:" + old.id).value());
  EXPECT_TRUE(core->store().kv_get("approval_used:" + fresh.id).value());
}

// Only what the PIN check gave out serves, as it was given: a hand-made approval with the right
// capability and another approver, or an issued one with its figures raised, is refused both at the
// gate and when the act records its use.
TEST_F(ApprovalUseTest, OnlyApprovalsIssuedHereServeAsIssued) {
  const VeltoError refused = VeltoError::forbidden("orders", "This needs a manager's approval.");
  // These fields would satisfy approval_fits for a void by the cashier; what is missing is an
  // issued row for this id.
  const api::ApprovalView forged{"0f0f0f0f-0000-4000-8000-000000000001", "orders.void", std::string(kManagerId),
                                 "Mona", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(gate(forged, "void:O1").error(), refused);
  EXPECT_EQ(record(forged, "void:O1").error(), VeltoError::forbidden("discount", "This needs a manager's approval."));
  EXPECT_FALSE(core->store().kv_get("approval_used:" + forged.id).value());

  rules::CapabilityRequest five;
  five.capability = "orders.discount.manual_percent";
  five.percent_bps = 500;
  auto raised = mint(five);
  // The copy in hand now says 10000 while the stored record says 500. The act below asks for 5000,
  // which fits the raised figure, so the refusal comes from the comparison with the record.
  raised.percent_bps = 10000;
  auto percent_gate = pass_act(core->store(), {Decision::needs_approval, Reason::over_limit},
                               ApprovedAct{[] {
                                             rules::CapabilityRequest r;
                                             r.capability = "orders.discount.manual_percent";
                                             r.percent_bps = 5000;
                                             return r;
                                           }(),
                                           "discount:sale:S1"},
                               kCashierId, raised, "discount", "en");
  EXPECT_EQ(percent_gate.error().kind, ErrorKind::forbidden);

  const auto issued = mint();
  EXPECT_EQ(gate(issued, "void:O1").value(), issued);
  // Compared as parsed JSON, so spacing does not matter. The empty target is stored as an empty
  // string and not left out, because approval_serves treats a record without the member
  // differently.
  EXPECT_EQ(json::parse(core->store().kv_get("approval_issued:" + issued.id).value().value()).value(),
            json::parse(R"({"id":")" + issued.id + R"(","capability":"orders.void","approver_id":")" +
                        issued.approver_id + R"(","approver_name":"Mona","amount_minor":null,"value_minor":null,)"
                        R"("percent_bps":null,"target":""})")
                .value());
}

// An approval serves for the window after it was issued and never after, spent or not: pruning
// the record of its use does not make it usable again.
TEST_F(ApprovalUseTest, AnApprovalServesNoLongerThanTheWindow) {
  const auto spent = mint();
  ASSERT_TRUE(record(spent, "void:O1"));
  const auto unused = mint();
  clock.advance(std::chrono::milliseconds(kApprovalUseRetentionMs));
  EXPECT_TRUE(gate(unused, "void:O2"));  // exactly at the window: still serves
  EXPECT_TRUE(gate(spent, "void:O1"));

  // The gate does not prune, so both issued records are still stored here and the refusals come
  // from their age.
  clock.advance(std::chrono::milliseconds(1));
  const VeltoError refused = VeltoError::forbidden("orders", "This needs a manager's approval.");
  EXPECT_EQ(gate(unused, "void:O2").error(), refused);
  EXPECT_EQ(gate(spent, "void:O1").error(), refused);
  // A new approval prunes both records of the spent one: it still serves nothing.
  ASSERT_TRUE(record(mint(), "void:O3"));
  EXPECT_FALSE(core->store().kv_get("approval_used:" + spent.id).value());
  EXPECT_FALSE(core->store().kv_get("approval_issued:" + spent.id).value());
  // With the use record gone, nothing marks the approval as spent; what refuses the new key is the
  // missing issued record.
  EXPECT_EQ(gate(spent, "void:O9").error(), refused);
  EXPECT_EQ(record(spent, "void:O9").error(), VeltoError::forbidden("discount", "This needs a manager's approval."));
  EXPECT_EQ(record(unused, "void:O2").error(), VeltoError::forbidden("discount", "This needs a manager's approval."));
}

// An approval serves only the target it was issued for, and once: the act asked for names a target,
// the act it is used on names one, and only equal targets pass; a second act on the same target
// (another key) is refused as spent. Old records without a target pass only what they already
// served.
TEST_F(ApprovalUseTest, AnApprovalServesOnlyItsOwnTargetOnce) {
  struct Case {
    const char* what;
    std::string asked;  // the target the approval was issued for
    std::string used;   // the target of the act it is given to
    bool passes;
  };
  // Mismatches are tried in both directions and with an empty target on either side, since empty
  // is not a wildcard. The ticket and the held order share the id B1, so only the prefix tells
  // them apart.
  const std::vector<Case> cases = {
      {"the same sale", order_target("L1"), order_target("L1"), true},
      {"another sale", order_target("L1"), order_target("L2"), false},
      {"the other sale", order_target("L2"), order_target("L1"), false},
      {"walk-in cart's sale on a table's", cart_sale_target("S-walk-in"), cart_sale_target("S-table"), false},
      {"table's on the walk-in cart's", cart_sale_target("S-table"), cart_sale_target("S-walk-in"), false},
      {"a sale's approval on an act without target", order_target("L1"), "", false},
      {"an approval for no target on a sale", "", order_target("L1"), false},
      {"a bill's on a held order", ticket_target("B1"), held_order_target("B1"), false},
      {"no target on no target", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = authorize_manager_approval(core->session(), core->store(), "en", "4321", void_act(), std::nullopt,
                                        c.asked);
    ASSERT_TRUE(a) << a.error().display();
    // The key is the same in each case without conflict, because each case mints its own approval
    // and use records are kept per approval id.
    const ApprovedAct first{void_act(), "act:1", c.used};
    auto gated = pass_act(core->store(), {Decision::needs_approval, Reason::not_held}, first, kCashierId, *a, "orders",
                          "en");
    EXPECT_EQ(gated.has_value(), c.passes);
    // Tried whether or not the gate passed, to show that record_approval_use refuses the same
    // mismatches by itself. The lambda's scope releases the store lock before the checks that
    // follow.
    auto spent = [&] {
      auto locked = core->store().store_lock();
      return record_approval_use(locked.conn(), *a, first, clock, "orders", "en");
    }();
    EXPECT_EQ(spent.has_value(), c.passes);
    if (!c.passes) {
      EXPECT_FALSE(core->store().kv_get("approval_used:" + a->id).value());
      continue;
    }
    EXPECT_TRUE(gate_on(*a, first));  // the same act again
    EXPECT_FALSE(gate_on(*a, ApprovedAct{void_act(), "act:2", c.used}));  // once
  }
}

TEST_F(ApprovalUseTest, RecordsWithoutATargetServeOnlyWhatTheyServedBefore) {
  const auto a = mint();
  {
    auto locked = core->store().store_lock();  // as such a record was written: the approval alone
    // Overwrites the record mint just wrote, whose target member was empty, with the same approval
    // lacking that member.
    ASSERT_TRUE(store::kv_set_on(locked.conn(), "approval_issued:" + a.id, json::to_json(a), store::utc_stamp(clock)));
  }
  EXPECT_FALSE(gate_on(a, ApprovedAct{void_act(), "void:L1", order_target("L1")}));
  EXPECT_TRUE(gate_on(a, ApprovedAct{void_act(), "waste:W1", ""}));
  ASSERT_TRUE(record(a, "void:L1"));  // spent before the update
  // Now that it is spent on void:L1, the same key passes even with a target; the other key below
  // fails at the use record, before targets are looked at.
  EXPECT_TRUE(gate_on(a, ApprovedAct{void_act(), "void:L1", order_target("L1")}));
  EXPECT_FALSE(gate_on(a, ApprovedAct{void_act(), "void:L2", order_target("L2")}));
}

// Use records written before approvals were recorded as issued age out as they always did.
TEST_F(ApprovalUseTest, OlderUseRecordsStillAgeOut) {
  {
    auto locked = core->store().store_lock();
    // No issued row exists for the id "old", so once past the window nothing holds this use record
    // back.
    ASSERT_TRUE(store::kv_set_on(locked.conn(), "approval_used:old", "discount:", store::utc_stamp(clock)));
  }
  clock.advance(std::chrono::milliseconds(kApprovalUseRetentionMs + 1));
  ASSERT_TRUE(record(mint(), "void:O1"));
  EXPECT_FALSE(core->store().kv_get("approval_used:old").value());
}

class GateActTest : public test::CoreFixture {
 protected:
  // The cashier holds the capability up to 200, so gate(200) is allowed and gate(1500) needs a
  // manager, with the over-limit text. The manager's grant lists no limit.
  void SetUp() override {
    test::store_approval_staff(core->store(), test::kApprovalBranch,
                               {{std::string(kManagerId), "Mona", "4321",
                                 R"("capabilities":["orders.discount.manual_percent"])"}});
    AuthzGrants cashier;
    cashier.capabilities = {"orders.discount.manual_percent"};
    cashier.limits["orders.discount.manual_percent"] = api::Limits{.max_percent = 200};
    test::sign_in(*core, test::cashier_session(cashier));
  }
  Result<std::optional<api::ApprovalView>> gate(std::int64_t bps, const std::optional<api::ApprovalView>& given,
                                                std::string key = "discount:") {
    return gate_act(core->session(), core->store(), ApprovedAct{percent_act(bps), std::move(key)}, given, "discount",
                    "en");
  }
};

TEST_F(GateActTest, AnApprovalCoversOnlyTheFiguresItWasGivenFor) {
  // An allowed act returns no approval, so there is nothing to spend.
  EXPECT_EQ(gate(200, std::nullopt).value(), std::nullopt);  // within the cashier's own limit
  const VeltoError over = VeltoError::forbidden("discount", "This is over your limit \u2014 a manager must approve.");
  EXPECT_EQ(gate(1500, std::nullopt).error(), over);

  auto for_500 = approve_capability(core->session(), core->store(), "en", "4321", "orders.discount.manual_percent",
                                    std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(for_500) << for_500.error().display();
  // approve_capability carries no percentage: such an approval covers no percentage act.
  EXPECT_EQ(gate(500, *for_500).error(), over);

  rules::CapabilityRequest r = percent_act(500);
  auto approved = authorize_manager_approval(core->session(), core->store(), "en", "4321", r);
  ASSERT_TRUE(approved) << approved.error().display();
  EXPECT_EQ(gate(1500, *approved).error(), over);
  EXPECT_EQ(gate(500, *approved).value(), approved.value());
  // A smaller act passes too and gets back the approval as issued, with 500 and not 300.
  EXPECT_EQ(gate(300, *approved).value(), approved.value());

  // Spent on another cart: refused here.
  {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(record_approval_use(locked.conn(), *approved, "discount:@table:T9", clock, "discount", "en"));
  }
  // The default key "discount:" differs from the one just spent on. The text is still the
  // over-limit one, because pass_act takes the reason from the decision and not from why the
  // approval failed.
  EXPECT_EQ(gate(500, *approved).error(), over);
  EXPECT_EQ(gate(500, *approved, "discount:@table:T9").value(), approved.value());
}

}  // namespace
}  // namespace velto::session
