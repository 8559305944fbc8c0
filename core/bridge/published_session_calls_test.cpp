// The session's and the terminal's published quick reads through the bridge's entry points: the
// capability keys the signed-in session holds (30 capabilities) and this terminal's LAN device id
// (120 device_id).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "core/bridge/calls_test_fixture.h"
#include "core/session/approval_test_fixture.h"

namespace velto::bridge {
namespace {

constexpr std::int32_t kCapabilities = 30, kDeviceId = 120;

using Texts = std::vector<std::string>;

class PublishedSessionCallsTest : public testing::CallsFixture {};

// Nobody signed in holds nothing; a session's grants give their keys in the catalogue's order
// (orders.void is number 64, reports.pos_metrics 207, orders.deals.apply 252), a key the catalogue
// does not list left out.
TEST_F(PublishedSessionCallsTest, TheCapabilityKeysAreTheSessionsInTheCataloguesOrder) {
  EXPECT_EQ(ok_value<Texts>(call(kCapabilities)), Texts{});
  test::sign_in(*core, test::cashier_session(session::AuthzGrants{
                           .capabilities = {"reports.pos_metrics", "orders.void", "no.such.key", "orders.deals.apply"}}));
  EXPECT_EQ(ok_value<Texts>(call(kCapabilities)), (Texts{"orders.void", "reports.pos_metrics", "orders.deals.apply"}));
}

// The id the LAN announces this terminal by: made on the first read, the same on every read after.
TEST_F(PublishedSessionCallsTest, TheDeviceIdIsTheTerminalsOneLanId) {
  const std::string id = ok_value<std::string>(call(kDeviceId));
  EXPECT_TRUE(Uuid::parse(id).has_value()) << id;
  EXPECT_EQ(ok_value<std::string>(call(kDeviceId)), id);
  EXPECT_EQ(core->lan_device_id(), id);
}

}  // namespace
}  // namespace velto::bridge
