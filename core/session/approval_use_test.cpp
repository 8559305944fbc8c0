#include "core/session/approval_use.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/core_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/session/manager_approval.h"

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

class ApprovalUseTest : public test::CoreFixture {
 protected:
  Result<void> record(const api::ApprovalView& a, std::string_view key) {
    auto locked = core->store().store_lock();
    return record_approval_use(locked.conn(), a, key, clock, "discount", "en");
  }
  bool unspent(const api::ApprovalView& a, std::string_view key) {
    auto locked = core->store().store_lock();
    return approval_unspent_for(locked.conn(), a.id, key).value();
  }
};

TEST_F(ApprovalUseTest, ASpentApprovalServesOnlyItsOwnAct) {
  const auto a = approval("orders.void", std::nullopt, std::nullopt);
  EXPECT_TRUE(unspent(a, "held_discard:H1"));
  ASSERT_TRUE(record(a, "held_discard:H1"));
  EXPECT_EQ(core->store().kv_get("approval_used:" + a.id).value(), "held_discard:H1");
  EXPECT_TRUE(unspent(a, "held_discard:H1"));  // a retry of the same act
  ASSERT_TRUE(record(a, "held_discard:H1"));
  EXPECT_FALSE(unspent(a, "held_discard:H2"));
  EXPECT_EQ(record(a, "held_discard:H2").error(), VeltoError::forbidden("discount", "This needs a manager's approval."));
  EXPECT_EQ(core->store().kv_get("approval_used:" + a.id).value(), "held_discard:H1");
}

TEST_F(ApprovalUseTest, RecordsArePrunedAfterTheRetentionWindow) {
  auto old = approval("orders.void", std::nullopt, std::nullopt);
  ASSERT_TRUE(record(old, "void:O1"));
  clock.advance(std::chrono::milliseconds(kApprovalUseRetentionMs));
  auto fresh = old;
  fresh.id = "0f0f0f0f-0000-4000-8000-000000000002";
  ASSERT_TRUE(record(fresh, "void:O2"));
  EXPECT_TRUE(core->store().kv_get("approval_used:" + old.id).value());  // exactly at the window: kept
  clock.advance(std::chrono::milliseconds(1));
  auto third = old;
  third.id = "0f0f0f0f-0000-4000-8000-000000000003";
  ASSERT_TRUE(record(third, "void:O3"));
  EXPECT_FALSE(core->store().kv_get("approval_used:" + old.id).value());
  EXPECT_TRUE(core->store().kv_get("approval_used:" + fresh.id).value());
}

class GateActTest : public test::CoreFixture {
 protected:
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
  EXPECT_EQ(gate(300, *approved).value(), approved.value());

  // Spent on another cart: refused here.
  {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(record_approval_use(locked.conn(), *approved, "discount:@table:T9", clock, "discount", "en"));
  }
  EXPECT_EQ(gate(500, *approved).error(), over);
  EXPECT_EQ(gate(500, *approved, "discount:@table:T9").value(), approved.value());
}

}  // namespace
}  // namespace velto::session
