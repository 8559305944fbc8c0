// GetOrder of a fetched order of 40 lines (the 47 KB reply of bench/sample_order_full.h) from
// FakeCloud on 127.0.0.1, through the REST frame (URL and path encoding, the frame's headers, the
// content-type check, the typed decode of OrderFull), beside the bare base/http GET of the same
// URL with the same headers plus json::from_json<OrderFull> of its body. The difference is what
// the frame costs per call; the goal is at most 1.2x.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "api/orders_api.h"
#include "api/service_client.h"
#include "base/http/client.h"
#include "bench/sample_order_full.h"
#include "testing/fake_cloud.h"

namespace {

constexpr int kRequests = 2000;
constexpr const char* kOrderId = "22222222-2222-4222-8222-222222222222";

void script(velto::testing::FakeCloud& cloud) {
  cloud.script("GET", std::string("/orders/") + kOrderId,
               velto::testing::Reply{.headers = {{"Content-Type", "application/json"}},
                                     .body = velto::bench::sample_order_full_text()});
}

void BM_GetOrder(benchmark::State& state) {
  velto::testing::FakeCloud cloud;
  script(cloud);
  auto http = std::make_shared<const velto::http::Client>();
  const velto::api::ApiConfiguration config{
      .base_path = cloud.base_url(),
      .user_agent = "velto-core/0.1.0",
      .api_client = std::make_shared<const velto::api::ServiceClient>(
          http, cloud.base_url(), velto::http::HeaderList{{"X-Velto-Device", "dev-1"}}, velto::api::ServiceLimits{}),
      .bearer_access_token = "token-abc"};
  for (auto _ : state) {
    auto order = velto::api::GetOrder(config, kOrderId);
    if (!order || order->items.size() != 40) {
      state.SkipWithError("GetOrder failed");
      return;
    }
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_GetOrder)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Baseline: the same exchange on the bare client, and the body decoded.
void BM_BareGetAndDecode(benchmark::State& state) {
  velto::testing::FakeCloud cloud;
  script(cloud);
  velto::http::Client client;
  const velto::http::Request request{.url = cloud.base_url() + "/orders/" + kOrderId,
                                     .headers = {{"X-Velto-Device", "dev-1"},
                                                 {"Authorization", "Bearer token-abc"},
                                                 {"User-Agent", "velto-core/0.1.0"}}};
  for (auto _ : state) {
    auto response = client.send(request);
    if (!response || response->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    auto order = velto::json::from_json<velto::api::OrderFull>(response->body);
    if (!order || order->items.size() != 40) {
      state.SkipWithError("decode failed");
      return;
    }
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_BareGetAndDecode)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
