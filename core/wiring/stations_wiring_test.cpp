/*
 * Runs the refresh against a scripted fake cloud, once signed out and once signed in, then checks
 * the cached text and the requests the cloud received.
 */
#include "core/wiring/stations_wiring.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/core_test_fixture.h"
#include "core/store/store.h"
#include "core/tables/kitchen_stations.h"
#include "testing/fake_cloud.h"

namespace velto::stations_wiring_test {
namespace {

TEST(StationsWiringTest, TheRefreshRunsOnATaskForTheSignedInBranchOnly) {
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  auto core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  cloud.script("GET", "/kitchen/stations", testing::Reply{.body = "[]"});

  start_kitchen_stations_refresh(*core);  // signed out: nothing starts
  session::SessionState state;
  state.snapshot.branch_id = "11111111-1111-4111-8111-111111111111";
  test::sign_in(*core, std::move(state));
  start_kitchen_stations_refresh(*core);
  std::optional<std::string> cached;
  // The refresh runs on another thread, so the test polls the store: up to 400 tries, 5 ms apart,
  // about two seconds at most.
  for (int i = 0; i < 400 && !cached; ++i) {
    cached = core->store().kv_get(tables::kKitchenStationsCache).value();
    if (!cached) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(cached, "[]");
  // Exactly one request across both calls shows that the signed-out call sent nothing.
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].query, "branch_id=11111111-1111-4111-8111-111111111111");
  test::release_core(core);
}

}  // namespace
}  // namespace velto::stations_wiring_test
