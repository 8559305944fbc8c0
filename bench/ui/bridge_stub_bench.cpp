// The UI's stubs beside the direct C++ calls they stand for, each core on its own copy of a store
// holding the generated catalog (2,000 items; testing/generated_catalog.h):
//   - list_menu_items through its stub (arguments encoded, the worker pool, the reply posted to
//     the GUI thread and decoded into Qt records) beside velto::list_menu_items on the core linked
//     into this program (the menu built once and copied);
//   - the sync clock_skew_minutes stub beside the direct call.
// The stubs reach libvelto_core.so of the same build (VELTO_CORE_LIBRARY_PATH).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QCoreApplication>

#include "bench/bench_store.h"
#include "core/core.h"
#include "core/store/store.h"
#include "core/wiring/menu_wiring.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "testing/generated_catalog.h"

namespace {

using namespace velto::ui::core_bridge;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

template <class T>
T wait_for(QFuture<T> future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return future.result();
}

// A core on a new store file holding the generated catalog.
std::shared_ptr<velto::Core> seeded_core(const std::string& path) {
  static const velto::testing::GeneratedCatalog catalog = velto::testing::generate_catalog();
  auto c = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod", path, "en", "1.0.0"});
  must(c.has_value(), "core_new");
  must((*c)->store().kv_set_batch(catalog.entries()).has_value(), "catalog entries");
  return *c;
}

velto::Core& direct() {
  static const std::shared_ptr<velto::Core> core = seeded_core(velto::bench::bench_file("direct.db"));
  return *core;
}

const CoreHandle& stub_core() {
  static const CoreHandle handle = [] {
    const std::string path = velto::bench::bench_file("stub.db");
    seeded_core(path).reset();  // seeded, then closed: the library's core opens it
    must(!CoreBridge::instance().init(QStringLiteral(VELTO_CORE_LIBRARY_PATH)), "loading libvelto_core.so");
    VeltoConfig config;
    config.base_url = QStringLiteral("https://api.example.invalid");
    config.environment = QStringLiteral("prod");
    config.db_path = QString::fromStdString(path);
    config.locale = QStringLiteral("en");
    config.app_version = QStringLiteral("1.0.0");
    Reply<CoreHandle> made = wait_for(VeltoCore::start(config));
    must(made.ok(), "new");
    return made.value();
  }();
  return handle;
}

void BM_ListMenuItemsDirect(benchmark::State& state) {
  velto::Core& c = direct();
  for (auto _ : state) {
    auto items = velto::list_menu_items(c);
    if (!items || items->empty()) state.SkipWithError("list_menu_items");
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_ListMenuItemsDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListMenuItemsThroughTheStub(benchmark::State& state) {
  const CoreHandle& core = stub_core();
  for (auto _ : state) {
    Reply<QList<MenuItemView>> items = wait_for(api::list_menu_items(core));
    if (!items.ok() || items.value().isEmpty()) state.SkipWithError("list_menu_items stub");
    state.counters["items"] = static_cast<double>(items.ok() ? items.value().size() : 0);
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_ListMenuItemsThroughTheStub)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClockSkewDirect(benchmark::State& state) {
  velto::Core& c = direct();
  for (auto _ : state) benchmark::DoNotOptimize(c.clock_skew_minutes());
}
BENCHMARK(BM_ClockSkewDirect);

void BM_ClockSkewThroughTheStub(benchmark::State& state) {
  const CoreHandle& core = stub_core();
  for (auto _ : state) {
    Reply<qint32> skew = api::clock_skew_minutes(core);
    if (!skew.ok()) state.SkipWithError("clock_skew_minutes stub");
    benchmark::DoNotOptimize(skew);
  }
}
BENCHMARK(BM_ClockSkewThroughTheStub);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  VeltoCore::stop();
  return 0;
}
