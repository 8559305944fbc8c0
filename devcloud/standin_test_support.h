// What the stand-in's tests share: the seed as written, a stand-in on a fresh state file with its
// log kept, one HTTP request, a staff token, and a real core against the stand-in.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
#include "testing/temp_dir.h"

namespace velto::devcloud {

inline constexpr const char* kSeed = VELTO_DEVCLOUD_SEED;

inline std::string seed_text(const std::string& name) {
  std::ifstream in(std::string(kSeed) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline json::Value seed_value(const std::string& name) { return json::from_json<json::Value>(seed_text(name)).value(); }

inline std::string text_of(const json::Value& v, std::string_view key) { return *v.find(key)->as_string(); }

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

inline http::Response send(const std::string& method, const std::string& url, std::string body = {},
                           http::HeaderList headers = {}) {
  http::Client client;
  headers.emplace_back("Content-Type", "application/json");
  auto response = client.send({.method = method, .url = url, .headers = std::move(headers), .body = std::move(body)});
  EXPECT_TRUE(response.has_value());
  return response ? *response : http::Response{};
}

// A staff token of the stand-in at `base` for the PIN, as the Authorization header; none when the
// sign-in fails.
inline http::HeaderList bearer_of(const std::string& base, std::string_view pin) {
  const json::Value org = seed_value("org.json");
  const http::Response login = send("POST", base + "/auth/login",
                                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":")" +
                                        std::string(pin) + R"("})");
  EXPECT_EQ(login.status, 200) << login.body;
  auto reply = json::from_json<json::Value>(login.body);
  if (!reply || reply->find("token") == nullptr) return {};
  return {{"Authorization", "Bearer " + text_of(*reply, "token")}};
}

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
