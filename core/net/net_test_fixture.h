// The network tests' set-up: a FakeCloud, the manual clock, and a NetState aimed at the fake.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/time/http_date.h"
#include "core/net/net_state.h"
#include "testing/fake_cloud.h"
#include "testing/manual_clock.h"

namespace velto::net::test {

// A scripted reply that the test changes between calls (a FakeCloud script keeps its last step).
// The handler shares the reply: the server's threads may use it after this switch is gone.
class ReplySwitch {
 public:
  void set(testing::Reply reply) {
    std::lock_guard lock(state_->mutex);
    state_->reply = std::move(reply);
  }
  testing::ReplyHandler handler() {
    return [state = state_](const testing::Request&) {
      std::lock_guard lock(state->mutex);
      return state->reply;
    };
  }

 private:
  struct State {
    std::mutex mutex;
    testing::Reply reply;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class NetFixture : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<std::atomic<std::int64_t>> skew = std::make_shared<std::atomic<std::int64_t>>(0);
  // After the FakeCloud: goes first, with its idle connections.
  std::unique_ptr<NetState> net = make_net();

  std::unique_ptr<NetState> make_net(std::optional<std::string> device_id = std::string("dev-1"),
                                     std::optional<std::string> app_version = std::nullopt, NetOptions options = {}) {
    return std::make_unique<NetState>(cloud.base_url(), skew, std::move(device_id), std::move(app_version), clock,
                                      std::move(options));
  }

  // The IMF-fixdate of the manual clock's now plus `seconds`.
  std::string date_in(std::int64_t seconds) const {
    return format_http_date(clock.now_unix_nanos() / 1'000'000'000 + seconds);
  }
};

}  // namespace velto::net::test
