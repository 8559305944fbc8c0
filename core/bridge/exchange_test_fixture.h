// The fixture of the bridge's exchange tests: a core on the manual clock and sleeper, aimed at a
// FakeCloud, held by a bridge handle, and called through the exported entry points as the UI
// calls it. Replies are decoded with the generated codecs.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/bridge/bridge_test_support.h"
#include "core/bridge/gen/records.h"
#include "core/bridge/handles.h"
#include "core/core_test_fixture.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::bridge::testing {

// A reply as the result it carries: the value of a success, the error of a failure.
template <class T>
Result<T> decoded(const Bytes& reply) {
  if (reply.empty()) return fail(VeltoError::internal("no reply"));
  Reader r{std::span(reply).subspan(1)};
  if (reply[0] == kReplyFailure) {
    VeltoError e;
    if (!get(r, e) || !r.at_end()) return fail(VeltoError::internal("unreadable failure"));
    return fail(std::move(e));
  }
  if (reply[0] != kReplyOk) return fail(VeltoError::internal("reply " + std::to_string(reply[0])));
  T value{};
  if (!get(r, value) || !r.at_end()) return fail(VeltoError::internal("unreadable result: " + r.error()));
  return value;
}

inline Result<void> decoded_unit(const Bytes& reply) {
  if (reply == Bytes{kReplyOk}) return {};
  auto e = decoded<bool>(reply);  // a failure decodes as one; anything else is unreadable
  if (!e) return fail(std::move(e.error()));
  return fail(VeltoError::internal("a unit reply carried a value"));
}

class ExchangeTest : public ::testing::Test {
 protected:
  ExchangeTest() {
    core = velto::test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
    handle = HandleTable::instance().add(core);
  }
  ~ExchangeTest() override {
    core_bridge_release(handle);
    velto::test::release_core(core);
  }

  // The call's reply, waiting for it on a port for the worker and async modes.
  Bytes call(std::int32_t number, const Bytes& args = {}) { return call_entry(inbox, number, with_handle(handle, args)); }
  // Starts a port call and returns its port; the reply is inbox.wait(port).
  std::int64_t start(std::int32_t number, const Bytes& args = {}) {
    const std::int64_t port = inbox.new_port();
    const Bytes buffer = with_handle(handle, args);
    core_dispatch_port(number, port, buffer.data(), static_cast<std::int32_t>(buffer.size()));
    return port;
  }
  Bytes reply_of(std::int64_t port) {
    auto replies = inbox.wait(port);
    return replies.empty() ? Bytes{} : replies.front();
  }
  // Blocks until a thread sleeps in the core's sleeper for `limit` from now: the watch of a bounded
  // call has taken its deadline, so moving the clock past it now ends that call.
  void wait_for_watch(std::chrono::nanoseconds limit) {
    ASSERT_TRUE(sleeper.wait_for_sleeper_due(clock.monotonic_nanos() + limit.count()));
  }

  std::optional<std::string> kv(std::string_view key) {
    auto v = core->store().kv_get(key);
    return v ? *v : std::nullopt;
  }
  static Bytes text_args(std::initializer_list<std::string> texts) {
    Writer w;
    for (const std::string& t : texts) w.text(t);
    return w.take();
  }

  velto::testing::FakeCloud cloud;  // first: outlives the core's HTTP clients
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  Inbox inbox;
  std::shared_ptr<Core> core;
  std::uint64_t handle = 0;
};

}  // namespace velto::bridge::testing
