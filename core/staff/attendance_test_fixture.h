// The attendance tests' set-up: a FakeCloud, a test core aimed at it with a signed-in teller of
// one branch and a bearer token, and the event log's lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/core_test_fixture.h"
#include "core/obs/event_log.h"
#include "core/session/session.h"
#include "core/wiring/attendance_wiring.h"
#include "testing/fake_cloud.h"

namespace velto::staff::test {

inline constexpr std::string_view kBranch = "branch 1/a";
inline constexpr std::string_view kUser = "U1";

class AttendanceFixture : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core;

  explicit AttendanceFixture(std::string db_path = {}) {
    core = velto::test::make_test_core(clock, sleeper, {.db_path = std::move(db_path), .base_url = cloud.base_url()})
               .value();
    sign_in_as(std::string(kUser));
    core->net().set_token("tok");
  }
  ~AttendanceFixture() override { velto::test::release_core(core); }

  void sign_in_as(std::string user) {
    session::SessionState state;
    state.snapshot.user_id = std::move(user);
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.org_id = "org 1";
    state.snapshot.online = true;
    velto::test::sign_in(*core, state);
  }

  bool logged(std::string_view text) const {
    for (const auto& e : core->event_log().entries()) {
      if (e.message.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // No request, header, log line or text given here holds `secret`.
  void expect_nowhere(std::string_view secret, const std::string& text = {}) const {
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
    for (const auto& e : core->event_log().entries()) EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
  }
};

}  // namespace velto::staff::test
