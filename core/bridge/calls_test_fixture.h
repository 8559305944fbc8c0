// A core on the manual clock, aimed at a FakeCloud on 127.0.0.1, behind a bridge handle: the API
// calls reach it through the exported entry points as the UI makes them, and the test still holds
// the core to set up or read what it needs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/bridge/bridge_test_support.h"
#include "core/bridge/gen/records.h"
#include "core/bridge/handles.h"
#include "core/core_test_fixture.h"
#include "testing/fake_cloud.h"

namespace velto::bridge::testing {

class CallsFixture : public ::testing::Test {
 protected:
  CallsFixture() { handle_ = HandleTable::instance().add(core); }
  ~CallsFixture() override {
    core_bridge_release(handle_);
    test::release_core(core);
  }

  // A method call through the entry point its mode names: the handle, then `args`.
  Bytes call(std::int32_t number, const Bytes& args = {}) { return call_entry(inbox_, number, with_handle(handle_, args)); }

  // Arguments written in order.
  template <class... T>
  static Bytes args(const T&... values) {
    Writer w;
    (put(w, values), ...);
    return w.take();
  }

  // The result of a successful reply (0 and the value, nothing after it).
  template <class T>
  static T ok_value(const Bytes& reply) {
    T value{};
    EXPECT_FALSE(reply.empty());
    if (reply.empty()) return value;
    EXPECT_EQ(reply[0], kReplyOk) << refusal_text(reply);
    Reader r{std::span(reply).subspan(1)};
    EXPECT_TRUE(get(r, value) && r.at_end()) << r.error();
    return value;
  }
  // The error of a failure reply.
  static VeltoError error_of(const Bytes& reply) {
    VeltoError e;
    EXPECT_FALSE(reply.empty());
    if (reply.empty()) return e;
    EXPECT_EQ(reply[0], kReplyFailure);
    Reader r{std::span(reply).subspan(1)};
    EXPECT_TRUE(get(r, e) && r.at_end()) << r.error();
    return e;
  }

  velto::testing::FakeCloud cloud;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();

 private:
  Inbox inbox_;
  std::uint64_t handle_ = 0;
};

}  // namespace velto::bridge::testing
