// What the stand-in's tests share: the seed as written, one HTTP request and a staff token
// (standin_requests.h), a stand-in on a fresh state file with its log kept, a real core against
// the stand-in, and commands sent to it as a terminal replays them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/http/client.h"
#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/store/names.h"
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

// The id of the seed's table at `index` (0 is T1).
inline std::string seed_table(std::size_t index) {
  const json::Value floor = seed_value("floor.json");
  return text_of((*floor.find("tables")->as_array())[index], "id");
}

// Two espressos fired at `table` for `guests` under `key`, sent straight to the service as a
// terminal replays a bill: the bill's id.
inline std::string fire_bill(const std::string& base_url, const http::HeaderList& bearer, const std::string& teller,
                             const std::string& branch, const std::string& table, int guests, const std::string& key) {
  const http::Response opened =
      send("POST", base_url + "/sync/replay",
           R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + teller +
               R"(","request":{"branch_id":")" + branch + R"(","guest_count":)" + std::to_string(guests) +
               R"(,"idempotency_key":")" + key +
               R"(","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":2,"unit_price":4500}],"table_id":")" +
               table + R"("}})",
           bearer);
  EXPECT_EQ(opened.status, 200) << opened.body;
  return text_of(json::from_json<json::Value>(opened.body).value(), "id");
}

// A sale's replayed command as the terminal queues it: two espressos in cash on the seed's till.
inline std::string sale_command(const std::string& key, int total) {
  const json::Value org = seed_value("org.json");
  const json::Value till = seed_value("till.json");
  return R"({"op":")" + std::string(store::op::create_order) + R"(","idempotency_key":")" + key +
         R"(","request":{"branch_id":")" + text_of(*org.find("branch"), "id") +
         R"(","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d",)"
         R"("quantity":2,"unit_price":4500}],"payment_method":"cash","subtotal":9000,"tax_amount":0,"till_id":")" +
         text_of(till, "id") + R"(","total_amount":)" + std::to_string(total) + "}}";
}

}  // namespace velto::devcloud
