/*
 * Runs the loyalty settings and saved address calls on a real test core against a scripted cloud.
 * Each test signs in with the connection state and capabilities it needs, makes the calls, then
 * counts or inspects the requests the cloud received. That shows both what a call returns and
 * whether it reached the network at all.
 */
#include "core/wiring/loyalty_wiring.h"

#include <gtest/gtest.h>

#include <thread>

#include "api/models/loyalty_test_fixtures.h"
#include "core/core_test_fixture.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::loyalty_wiring_test {
namespace {

constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";

class LoyaltyCallsTest : public ::testing::Test {
 protected:
  // Declaration order matters: the core's initializer uses the cloud, clock and sleeper, so they
  // come first. The destructor body releases the core while all of them still exist.
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  ~LoyaltyCallsTest() { velto::test::release_core(core); }

  void sign_in(bool online, std::vector<std::string> capabilities = {}) {
    session::SessionState state;
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.online = online;
    state.authz = session::AuthzGrants{.capabilities = std::move(capabilities)};
    test::sign_in(*core, std::move(state));
  }
  // Counts exact path matches, whatever the method.
  std::size_t requests_to(std::string_view path) {
    std::size_t n = 0;
    for (const auto& r : cloud.requests()) n += r.path == path ? 1 : 0;
    return n;
  }
};

TEST_F(LoyaltyCallsTest, TheProgrammeIsFetchedOnceWhileTheBranchSettingsLackIt) {
  cloud.script("GET", "/loyalty/settings", testing::Reply{.body = api::test::kSettings});
  sign_in(true);
  // The first read does not wait for the fetch: it answers with a disabled programme and the
  // default "points" unit.
  EXPECT_EQ(loyalty_settings(*core).value(), (loyalty::LoyaltyProgrammeView{false, "", "", "points"}));
  // The fetch ends on another thread, so real time is waited here, at most 400 rounds of 5 ms,
  // about 2 seconds. Running out is not itself a failure; the next expectation shows it.
  for (int i = 0; i < 400 && !core->store().kv_get("cache:loyalty_settings").value(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(loyalty_settings(*core).value(), (loyalty::LoyaltyProgrammeView{true, "visits", "Stamps", "orders"}));
  // Two reads of the settings, one request: the second was answered from the cache.
  EXPECT_EQ(requests_to("/loyalty/settings"), 1u);

  test::sign_out(*core);
  // The cached programme is still no answer once signed out.
  EXPECT_EQ(loyalty_settings(*core).error().kind, ErrorKind::unauthenticated);
}

TEST_F(LoyaltyCallsTest, SavedAddressesNeedTheRightAndAConnection) {
  constexpr std::string_view kCustomer = "33333333-3333-4333-8333-333333333333";
  cloud.script("GET", "/customers/" + std::string(kCustomer) + "/addresses",
               testing::Reply{.body = R"([{"address_line":"5 Nile St","channel":"pos",)"
                                      R"("created_at":"2025-01-01T00:00:00Z","customer_id":)"
                                      R"("11111111-1111-4111-8111-111111111111","id":)"
                                      R"("22222222-2222-4222-8222-222222222222","last_used_at":)"
                                      R"("2025-01-02T00:00:00Z","use_count":4}])"});
  // Online but without the capability: the refusal is about the right.
  sign_in(true);
  EXPECT_EQ(customer_addresses(*core, kCustomer).error(), VeltoError::forbidden("customers", "customers.addresses.view"));
  // Now the right is there but the connection is not, so the error changes to offline.
  sign_in(false, {"customers.addresses.view"});
  EXPECT_EQ(customer_addresses(*core, kCustomer).error(), VeltoError::offline("Saved addresses are not available offline"));
  // Both refusals were made locally, with no request sent.
  EXPECT_TRUE(cloud.requests().empty());
  sign_in(true, {"customers.addresses.view"});
  // The id is a path segment: one that is not a UUID is refused before any request, so ".." can
  // not point the bearer token at another path.
  for (std::string_view bad : {"..", ".", "../addresses", "a/b", "", "3333 3333", "33333333-3333-4333-8333-33333333333"}) {
    // Names the id under test in a failure. The last one in the list is a UUID one digit short.
    SCOPED_TRACE(bad);
    EXPECT_EQ(customer_addresses(*core, bad).error(), VeltoError::validation("customer_id", "not a customer id"));
  }
  EXPECT_TRUE(cloud.requests().empty());
  const auto views = customer_addresses(*core, kCustomer).value();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].address, "5 Nile St");
  EXPECT_EQ(views[0].use_count, 4);
  // A UUID in upper case is sent in its canonical form.
  EXPECT_FALSE(customer_addresses(*core, "ABCDEFAB-3333-4333-8333-333333333333"));  // no such customer there
  // The failed lookup was sent as well: request 0 is the successful one, request 1 the upper-case
  // id, now in lower case.
  ASSERT_EQ(cloud.requests().size(), 2u);
  EXPECT_EQ(cloud.requests()[1].path, "/customers/abcdefab-3333-4333-8333-333333333333/addresses");
}

}  // namespace
}  // namespace velto::loyalty_wiring_test
