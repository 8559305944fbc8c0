// What the stand-in's tests share: the seed as written, one HTTP request and a staff token
// (standin_requests.h), a stand-in on a fresh state file with its log kept, and a real core against
// the stand-in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/http/client.h"
#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/wiring/enrolment_wiring.h"
#include "core/wiring/sign_in_wiring.h"
#include "devcloud/dev_cloud.h"
#include "devcloud/standin_requests.h"
#include "testing/temp_dir.h"

namespace velto::devcloud {

// The stand-in on a fresh state file, its log kept.
struct Running {
  testing::TempDir dir;
  std::mutex mu;
  std::vector<std::string> lines;
  std::unique_ptr<DevCloud> cloud;

  int port = 0;  // 0: the system's choice at each start

  explicit Running(bool open_till = true) { restart(open_till); }
  // From now on on the port it has, taken again as a fixed one: a later restart (the service back
  // after an outage) binds the port its earlier run's connections leave lingering, and the
  // terminal finds it where it was.
  void keep_port() {
    port = cloud->port();
    restart();
  }
  void restart(bool open_till = true) {
    cloud.reset();
    auto started = DevCloud::start({.seed_dir = kSeed,
                                    .state_file = dir.file("devcloud.db"),
                                    .port = port,
                                    .open_till = open_till,
                                    .log = [this](const std::string& line) {
                                      std::lock_guard lock(mu);
                                      lines.push_back(line);
                                    }});
    ASSERT_TRUE(started.has_value()) << started.error().display();
    cloud = std::move(*started);
  }
  std::vector<std::string> log() {
    std::lock_guard lock(mu);
    return lines;
  }
};

class DevCloudCore : public ::testing::Test {
 protected:
  Running running;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core;
  json::Value org = seed_value("org.json");
  std::string branch = text_of(*org.find("branch"), "id");

  void SetUp() override {
    core = velto::test::make_test_core(clock, sleeper, {.base_url = running.cloud->base_url()}).value();
  }
  void TearDown() override { velto::test::release_core(core); }

  // The terminal enrolled by the core's own activation with the seed's code.
  void enrol() {
    auto branch_view = activate_device(*core, "1234 5678");
    ASSERT_TRUE(branch_view.has_value()) << branch_view.error().display();
    EXPECT_EQ(branch_view->id, branch);
    EXPECT_EQ(branch_view->name, text_of(*org.find("branch"), "name"));
  }

  static net::LoginRequest pin(std::string digits, const std::string& branch) {
    net::LoginRequest r;
    r.pin = std::move(digits);
    r.branch_id = branch;
    return r;
  }
};

}  // namespace velto::devcloud
