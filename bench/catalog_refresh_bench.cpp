// The catalog refresh of a generated catalog (2,000 items, 300 modifier groups, 100 combos) from
// FakeCloud on 127.0.0.1: six GETs through the REST frame, the two lists kept as received checked
// as JSON arrays, categories, payment methods and discounts read into their records and written
// back, one kv batch; beside the same six GETs sent bare on base/http's client plus a bare
// kv_set_batch of the six texts as received. The difference is what the refresh's checks and
// re-writes cost on top of moving the bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/http/client.h"
#include "base/time/clock.h"
#include "core/menu/menu_slot.h"
#include "core/schema/migrate.h"
#include "core/session/session.h"
#include "core/sync/catalog_refresh.h"
#include "testing/fake_cloud.h"
#include "testing/generated_catalog.h"
#include "testing/temp_dir.h"

namespace {

using velto::testing::Reply;

const std::string kOrg = "0a000000-0000-4000-8000-000000000001";
const std::string kBranch = "0b000000-0000-4000-8000-000000000002";

struct Served {
  velto::testing::GeneratedCatalog catalog = velto::testing::generate_catalog();
  velto::testing::FakeCloud cloud;
  std::vector<std::pair<std::string, const std::string*>> paths;  // under "/api", with their body

  Served() {
    paths = {{"/menu-items", &catalog.menu_items},   {"/addon-items", &catalog.addons},
             {"/categories", &catalog.categories},   {"/payment-methods", &catalog.payment_methods},
             {"/discounts", &catalog.discounts},     {"/catalog/sync", &catalog.unified}};
    for (const auto& [path, body] : paths) cloud.script("GET", "/api" + path, Reply{.body = *body});
  }
};

// Made once per process: generating the catalog costs more than a refresh, and a count of
// instructions over N runs less M runs then holds the runs alone.
Served& served_catalog() {
  static Served served;
  return served;
}

void BM_CatalogRefresh(benchmark::State& state) {
  Served& served = served_catalog();
  velto::testing::TempDir dir;
  auto store = velto::schema::open_store(dir.file("velto.db"), velto::SystemClock::instance()).value();
  velto::net::NetState net(served.cloud.base_url() + "/api", std::make_shared<std::atomic<std::int64_t>>(0), "dev-1",
                           "1.4.2", velto::SystemClock::instance());
  net.set_token("token-abc");
  velto::session::SessionSlot session;
  velto::session::SessionState signed_in;
  signed_in.snapshot.org_id = kOrg;
  signed_in.snapshot.branch_id = kBranch;
  session.set(signed_in);
  velto::RealSleeper sleeper;
  velto::menu::MenuSlot menu;
  const velto::sync::CatalogRefreshContext ctx{.store = *store,
                                               .net = net,
                                               .session = session,
                                               .menu = menu,
                                               .clock = velto::SystemClock::instance(),
                                               .sleeper = sleeper,
                                               .locale = "en",
                                               .base_url = served.cloud.base_url() + "/api",
                                               .images_dir = std::nullopt,
                                               .animations_dir = std::nullopt};
  for (auto _ : state) {
    if (!velto::sync::refresh_catalog_caches(ctx, true)) {
      state.SkipWithError("refresh failed");
      return;
    }
  }
}
BENCHMARK(BM_CatalogRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareGetsAndBatch(benchmark::State& state) {
  Served& served = served_catalog();
  velto::testing::TempDir dir;
  auto store = velto::schema::open_store(dir.file("velto.db"), velto::SystemClock::instance()).value();
  velto::http::Client client;
  std::vector<velto::http::Request> requests;
  for (const auto& [path, body] : served.paths) {
    requests.push_back(velto::http::Request{.url = served.cloud.base_url() + "/api" + path,
                                            .headers = {{"X-Velto-Device", "dev-1"},
                                                        {"X-Velto-Client", "pos/1.4.2 (windows)"},
                                                        {"Authorization", "Bearer token-abc"}}});
  }
  const std::vector<std::string> keys = {"catalog:menu_items",      "catalog:addons",    "catalog:categories",
                                         "catalog:payment_methods", "catalog:discounts", "catalog:unified"};
  for (auto _ : state) {
    std::vector<velto::store::KvPair> batch;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      auto r = client.send(requests[i]);
      if (!r || r->status != 200) {
        state.SkipWithError("request failed");
        return;
      }
      batch.emplace_back(keys[i], std::move(r->body));
    }
    if (!store->kv_set_batch(batch)) {
      state.SkipWithError("batch failed");
      return;
    }
  }
}
BENCHMARK(BM_BareGetsAndBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
