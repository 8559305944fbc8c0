#include "core/wiring/device_wiring.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/net/device_registration.h"
#include "core/net/net_state.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::device_wiring_test {

using namespace std::chrono_literals;
using testing::Reply;

constexpr const char* kBranch = "0b4f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e";

class DeviceWiringTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core =
      test::make_test_core(clock, sleeper, {.app_version = "2.1", .base_url = cloud.base_url()}).value();
  ~DeviceWiringTest() { velto::test::release_core(core); }

  void sign_in_as(std::string role, std::optional<std::string> branch = std::string(kBranch), bool online = true) {
    session::SessionState s;
    s.snapshot.role = std::move(role);
    s.snapshot.branch_id = std::move(branch);
    s.snapshot.online = online;
    test::sign_in(*core, std::move(s));
  }
};

TEST_F(DeviceWiringTest, ADeviceCodeIsStoredAndRegisteredWhileOnline) {
  EXPECT_EQ(net::normalize_device_code("ab-12 c9x"), "AB12C9");
  EXPECT_EQ(net::normalize_device_code("\u0661\u0662\u0663"), "");

  set_device_code(*core, "\u0661\u0662");  // nothing kept: nothing happens
  EXPECT_EQ(core->store().kv_get("device_code").value(), std::nullopt);

  sign_in_as("teller", kBranch, /*online=*/false);
  set_device_code(*core, "ab-12 c9x");
  EXPECT_EQ(core->store().kv_get("device_code").value(), "AB12C9");
  EXPECT_TRUE(cloud.requests().empty());  // offline: no registration

  cloud.script("POST", "/devices/register", Reply{.status = 201, .body = "{}"});
  sign_in_as("teller");
  core->net().set_token("tok");
  set_device_code(*core, "zz9");
  ASSERT_TRUE(cloud.wait_for_requests(1, 10s));
  const auto r = cloud.requests()[0];
  EXPECT_EQ(r.path, "/devices/register");
  EXPECT_EQ(r.header("authorization"), "Bearer tok");
  EXPECT_EQ(r.body, R"({"app_version":"2.1","branch_id":")" + std::string(kBranch) + R"(","code":"ZZ9","id":")" +
                        core->lan_device_id() + R"(","kind":"pos","platform":"windows"})");
}

}  // namespace velto::device_wiring_test
