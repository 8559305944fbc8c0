/*
 * Checks that a staff drink asks the scheduler for a sync only when it was recorded, by running
 * the same input first without and then with the needed capability and reading the scheduler's
 * request count after each.
 */
#include "core/wiring/staff_wiring.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"

namespace velto::staff_wiring_test {
namespace {

class StaffWiringTest : public test::CoreFixture {
 protected:
  void sign_in(std::vector<std::string> capabilities) {
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.display_name = "Sam";
    state.snapshot.branch_id = "B1";
    state.authz = session::AuthzGrants{.capabilities = std::move(capabilities), .ask_manager = {}};
    test::sign_in(*core, std::move(state));
  }
};

TEST_F(StaffWiringTest, ARecordedDrinkAsksForTheDrainAndARefusedOneDoesNot) {
  ASSERT_TRUE(core->store().kv_set("cache:staff_pool_settings",
                                   R"({"enabled":true,"daily_allowance":3,"eligible_item_ids":["latte"]})"));
  const staff::StaffDrinkInput input{.menu_item_id = "latte", .quantity = 1, .note = "Ali"};
  // The settings already enable the pool and list latte, so the missing capability is what differs
  // between this refused call and the later one that succeeds.
  sign_in({});
  ASSERT_FALSE(record_staff_drink(*core, input, std::nullopt));
  EXPECT_EQ(core->scheduler().requests(), 0u);

  sign_in({"orders.staff_drink.record"});
  ASSERT_TRUE(record_staff_drink(*core, input, std::nullopt));
  EXPECT_EQ(core->scheduler().requests(), 1u);
}

}  // namespace
}  // namespace velto::staff_wiring_test
