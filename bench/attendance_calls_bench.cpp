// 1,000 queued attendance calls sent to FakeCloud on 127.0.0.1 through staff::replay_attendance_call
// (the payload read, the late check, the path check, the token and its refresh check, the server
// clock noted, the session marked online, the clock anchor written to the store, the answer
// parsed), beside 1,000 bare http::Client POSTs of the same bodies with the same headers. The
// difference is what the attendance step costs per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/http/client.h"
#include "base/json/json.h"
#include "base/time/clock.h"
#include "bench/bench_store.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/staff/attendance_calls.h"
#include "core/store/outbox.h"
#include "testing/fake_cloud.h"

namespace {

constexpr int kCalls = 1000;
constexpr const char* kPath = "/staff/me/check-in";
const std::string kHeader = "v1.1736960000000." + std::string(64, 'a');

std::string body_of(int i) {
  return R"({"lat":30.0)" + std::to_string(i) + R"(,"lng":31.2,"note":"call )" + std::to_string(i) + R"("})";
}

void script(velto::testing::FakeCloud& cloud) {
  cloud.script("POST", kPath,
               velto::testing::Reply{.headers = {{"x-wenra-time", kHeader}}, .body = R"({"record":{"id":"r1"}})"});
}

void BM_replay_attendance_calls(benchmark::State& state) {
  velto::testing::FakeCloud cloud;
  script(cloud);
  const velto::Clock& clock = velto::SystemClock::instance();
  auto store = velto::bench::open_bench_store(velto::bench::bench_file("attendance.db"));
  velto::net::NetState net(cloud.base_url(), std::make_shared<std::atomic<std::int64_t>>(0), "dev-1", "1.4.2", clock);
  net.set_token("token-abc");
  velto::session::SessionSlot session;
  velto::session::SessionState signed_in;
  signed_in.snapshot.user_id = "U1";
  session.set(signed_in);
  const velto::staff::AttendanceHost host{*store, net, session, nullptr, "en"};
  std::vector<velto::store::OutboxEntry> items(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    items[i].op_type = "wenra_check_in";
    items[i].user_id = "U1";
    // Queued just now: the body goes out as queued, as in the bare loop.
    items[i].payload = R"({"body":)" + body_of(i) + R"(,"path":")" + kPath + R"(","queued_ms":)" +
                       std::to_string(clock.now_unix_millis() + 3'600'000) + "}";
  }
  int i = 0;
  for (auto _ : state) {
    auto outcome = velto::staff::replay_attendance_call(host, items[i++ % kCalls]);
    if (outcome.kind != velto::staff::AttendanceOutcomeKind::acked) {
      state.SkipWithError("call refused");
      return;
    }
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_replay_attendance_calls)->Iterations(kCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_bare_posts(benchmark::State& state) {
  velto::testing::FakeCloud cloud;
  script(cloud);
  velto::http::Client client;
  std::vector<velto::http::Request> requests;
  for (int i = 0; i < kCalls; ++i) {
    requests.push_back(velto::http::Request{.method = "POST",
                                            .url = cloud.base_url() + kPath,
                                            .headers = {{"X-Velto-Device", "dev-1"},
                                                        {"X-Velto-Client", "pos/1.4.2 (windows)"},
                                                        {"Authorization", "Bearer token-abc"},
                                                        {"Content-Type", "application/json"}},
                                            .body = body_of(i)});
  }
  int i = 0;
  for (auto _ : state) {
    auto r = client.send(requests[i++ % kCalls]);
    if (!r || r->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    benchmark::DoNotOptimize(r->body.data());
  }
}
BENCHMARK(BM_bare_posts)->Iterations(kCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
