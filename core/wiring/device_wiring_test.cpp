/*
 * Runs the device wiring against a fake cloud and a manual clock. The tests cover the stored code
 * and the exact registration sent for it, the replies net::register_device accepts, and the route
 * as settings and session change. Registration happens on a background task, so tests that set a
 * code while online wait for the request before they look at it.
 */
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

// Members are built in this order because the sleeper needs the clock and the core needs all three
// others, the cloud for its address. The destructor's body runs before any member is destroyed, so
// the core is released while cloud, clock and sleeper still exist.
class DeviceWiringTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core =
      test::make_test_core(clock, sleeper, {.app_version = "2.1", .base_url = cloud.base_url()}).value();
  ~DeviceWiringTest() { velto::test::release_core(core); }

  // The defaults describe a session that can register: a branch and online. A test turns one off
  // to see the registration held back.
  void sign_in_as(std::string role, std::optional<std::string> branch = std::string(kBranch), bool online = true) {
    session::SessionState s;
    s.snapshot.role = std::move(role);
    s.snapshot.branch_id = std::move(branch);
    s.snapshot.online = online;
    test::sign_in(*core, std::move(s));
  }
};

TEST_F(DeviceWiringTest, ADeviceCodeIsStoredAndRegisteredWhileOnline) {
  // The dash and the space go, letters become capitals and the result ends after six characters,
  // so the final x is lost.
  EXPECT_EQ(net::normalize_device_code("ab-12 c9x"), "AB12C9");
  // Arabic-Indic digits are digits to Unicode but are not kept, which leaves an empty code.
  EXPECT_EQ(net::normalize_device_code("\u0661\u0662\u0663"), "");

  set_device_code(*core, "\u0661\u0662");  // nothing kept: nothing happens
  EXPECT_EQ(core->store().kv_get("device_code").value(), std::nullopt);

  sign_in_as("teller", kBranch, /*online=*/false);
  set_device_code(*core, "ab-12 c9x");
  EXPECT_EQ(core->store().kv_get("device_code").value(), "AB12C9");
  EXPECT_TRUE(cloud.requests().empty());  // offline: no registration

  cloud.script("POST", "/devices/register", Reply{.status = 201, .body = "{}"});
  sign_in_as("teller");
  // The token must be in place before the code is set, since the task reads the API configuration
  // as soon as it runs.
  core->net().set_token("tok");
  set_device_code(*core, "zz9");
  // set_device_code returns without waiting for its task, so the log may still be empty at this
  // point.
  ASSERT_TRUE(cloud.wait_for_requests(1, 10s));
  const auto r = cloud.requests()[0];
  EXPECT_EQ(r.path, "/devices/register");
  // The header shows that the task picked up the token set above.
  EXPECT_EQ(r.header("authorization"), "Bearer tok");
  // The whole body is compared as text, so a field added, dropped or reordered fails here. The
  // typed "zz9" arrives as "ZZ9".
  EXPECT_EQ(r.body, R"({"app_version":"2.1","branch_id":")" + std::string(kBranch) + R"(","code":"ZZ9","id":")" +
                        core->lan_device_id() + R"(","kind":"pos","platform":"windows"})");
}

}  // namespace velto::device_wiring_test

namespace velto::device_wiring_test {

// The answer: a 2xx JSON body read as the registered device; anything else a failure that the
// code's task drops, the stored code staying as it is.
TEST_F(DeviceWiringTest, TheRegistrationAnswer) {
  const std::string device_id = core->lan_device_id();
  const std::string device = R"({"app_version":"2.1","branch_id":")" + std::string(kBranch) +
                             R"(","code":"AB12C9","code_conflict":false,"first_seen_at":"2026-01-01T00:00:00Z","id":")" +
                             device_id +
                             R"(","kind":"pos","label":null,"last_seen_at":"2026-01-02T00:00:00Z","org_id":")" +
                             std::string(kBranch) + R"(","platform":"windows","retired_at":null})";
  sign_in_as("teller");
  auto request = net::device_registration_request("AB12C9", device_id, core->session_snapshot(), std::nullopt);
  ASSERT_TRUE(request);
  // Without a configured version the request carries this default; the core's own "2.1" is not
  // used, because the version is an argument here.
  EXPECT_EQ(request->app_version, "0.7.0");

  // The third row sends the same good body as the first but as plain text, so a 2xx status with
  // the right fields is not enough on its own.
  struct Case {
    const char* what;
    Reply reply;
    bool ok;
  } cases[] = {
      {"201 with the device", Reply{.status = 201, .body = device}, true},
      {"200 without the device's ids", Reply{.status = 200, .body = "{}"}, false},
      {"200 as text", Reply{.status = 200, .headers = {{"Content-Type", "text/plain"}}, .body = device}, false},
      {"409", Reply{.status = 409, .body = R"({"code":"DEVICE_CODE_TAKEN"})"}, false},
  };
  for (const Case& c : cases) {
    cloud.set_reply("POST", "/devices/register", c.reply);
    auto answer = net::register_device(core->net().api_configuration(), *request);
    EXPECT_EQ(answer.has_value(), c.ok) << c.what;
    if (answer) {
      EXPECT_EQ(answer->code, "AB12C9");
    }
  }

  // Set through the task: a refusal leaves the stored code.
  cloud.clear_log();
  // The 409 of the last row is still the scripted reply, so this registration is refused.
  set_device_code(*core, "ab12c9");
  ASSERT_TRUE(cloud.wait_for_requests(1, 10s));
  EXPECT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(core->store().kv_get("device_code").value(), "AB12C9");
}

}  // namespace velto::device_wiring_test

namespace velto::device_wiring_test {

TEST_F(DeviceWiringTest, RouteFollowsTheStoredSettings) {
  EXPECT_EQ(app_route(*core), session::AppRoute::deviceSetup);
  // A branch alone does not leave setup: while reconfiguring is true the route stays where it was
  // without any settings.
  ASSERT_TRUE(session::device_config_save(core->store(), session::DeviceConfig{.branch_id = kBranch,
                                                                               .reconfiguring = true}));
  EXPECT_EQ(app_route(*core), session::AppRoute::deviceSetup);
  // Setting the branch this way also ends the reconfiguring state, which is why the route moves on
  // to login.
  ASSERT_TRUE(session::device_config_set_branch(core->store(), kBranch, std::nullopt));
  EXPECT_EQ(app_route(*core), session::AppRoute::login);
  sign_in_as("teller");
  // No till was stored for this user, so the teller is sent to open one.
  EXPECT_EQ(app_route(*core), session::AppRoute::openTill);
}

}  // namespace velto::device_wiring_test
