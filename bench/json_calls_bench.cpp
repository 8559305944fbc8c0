// A GET of a 20 KB JSON reply through the core's own call (net::send_json: the identity headers,
// the bearer token and its refresh check, the server clock noted, the status classified), from
// FakeCloud on 127.0.0.1, 2,000 times; beside the same GET sent bare on base/http's client with
// the same headers. The difference is what the call layer costs per request.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>

#include "base/http/client.h"
#include "base/time/clock.h"
#include "core/net/json_calls.h"
#include "testing/fake_cloud.h"

namespace {

constexpr int kRequests = 2000;
constexpr const char* kPath = "/staff/branches/B1/people";

std::string reply_body() {
  std::string body = "[";
  for (int i = 0; body.size() < 20'000; ++i) {
    if (i > 0) body += ',';
    body += R"({"id":"0b6f1c52-6a51-4d0e-9b7e-)" + std::to_string(100000000000 + i) +
            R"(","name":"Staff member )" + std::to_string(i) + R"(","role":"teller","active":true})";
  }
  return body + "]";
}

void script(velto::testing::FakeCloud& cloud) {
  cloud.script("GET", kPath,
               velto::testing::Reply{.headers = {{"Date", "Mon, 15 Jul 2024 09:00:00 GMT"}}, .body = reply_body()});
}

void BM_SendJsonGet(benchmark::State& state) {
  velto::testing::FakeCloud cloud;
  script(cloud);
  velto::net::NetState net(cloud.base_url(), std::make_shared<std::atomic<std::int64_t>>(0), "dev-1", "1.4.2",
                           velto::SystemClock::instance());
  net.set_staff_device("cred");
  net.set_token("token-abc");
  for (auto _ : state) {
    auto r = velto::net::send_json(net, "GET", kPath);
    if (!r) {
      state.SkipWithError("request failed");
      return;
    }
    benchmark::DoNotOptimize(r->data());
  }
}
BENCHMARK(BM_SendJsonGet)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareHttpGet(benchmark::State& state) {
  velto::testing::FakeCloud cloud;
  script(cloud);
  velto::http::Client client;
  const velto::http::Request request{.url = cloud.base_url() + kPath,
                                     .headers = {{"X-Velto-Device", "dev-1"},
                                                 {"X-Staff-Device", "cred"},
                                                 {"X-Velto-Client", "pos/1.4.2 (windows)"},
                                                 {"Authorization", "Bearer token-abc"}}};
  for (auto _ : state) {
    auto r = client.send(request);
    if (!r || r->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    benchmark::DoNotOptimize(r->body.data());
  }
}
BENCHMARK(BM_BareHttpGet)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
