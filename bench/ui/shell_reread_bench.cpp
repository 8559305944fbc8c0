// The shell's re-read on a drawer tick (the four sync reads of its state, the comparison with the
// state before, which finds nothing changed) beside the same four sync stubs called bare, both
// through the fake core library (ui/core_bridge/testing/fake_core.cpp) answering each function with
// a teller's records: the calls cost only the bridge's frame, so whatever the shell adds shows in
// full.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QGuiApplication>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/fake_core.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/wire.h"
#include "frame/providers.h"
#include "frame/start_up.h"
#include "shell/shell_notifier.h"

namespace {

using namespace velto::ui::core_bridge;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

template <class T>
QByteArray ok_reply(const T& value) {
  WireWriter w;
  w.u8(0);
  put(w, value);
  return w.take();
}

// The fake loaded, the core started on it and each of the four reads scripted.
const CoreHandle& core() {
  static const CoreHandle handle = [] {
    void* dl = dlopen(VELTO_FAKE_CORE, RTLD_NOW | RTLD_LOCAL);
    must(dl != nullptr, "loading the fake core");
    auto script_for = reinterpret_cast<FakeCoreScriptFor>(dlsym(dl, "fake_core_script_for"));
    must(!CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE)), "init");
    auto future = VeltoCore::start(VeltoConfig{});
    while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    must(future.result().ok(), "new");
    auto script = [&](int fn, const QByteArray& b) {
      script_for(fn, reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::int32_t>(b.size()));
    };
    TillLockView lock;
    lock.can_open = true;
    lock.teller_mode = true;
    script(fn::till_lock, ok_reply(lock));
    TillView till;
    till.id = QStringLiteral("5b0f7c0e-4c61-4d2b-9a8e-0f3c2f6f8a11");
    till.branch_id = QStringLiteral("0d7b3e55-61f1-4c7b-8f0e-1a9c3d2e4b66");
    till.teller_id = QStringLiteral("u-17");
    till.teller_name = QStringLiteral("Sara Adel");
    till.opening_cash_minor = 50000;
    till.opened_at = QStringLiteral("2026-12-19T07:58:12+02:00");
    till.status = QStringLiteral("open");
    till.is_open = true;
    script(fn::own_open_till, ok_reply(std::optional<TillView>(till)));
    script(fn::app_route, ok_reply(CoreEnums::AppRoute::Order));
    SessionSnapshot s;
    s.user_id = QStringLiteral("u-17");
    s.display_name = QStringLiteral("Sara Adel");
    s.role = QStringLiteral("teller");
    s.org_id = QStringLiteral("org-1");
    s.branch_id = till.branch_id;
    s.currency_code = QStringLiteral("EGP");
    s.tax_rate = 0.14;
    s.online = true;
    s.permissions_loaded = true;
    script(fn::current_session, ok_reply(std::optional<SessionSnapshot>(s)));
    return VeltoCore::current();
  }();
  return handle;
}

void BM_FourSyncReadsBare(benchmark::State& state) {
  const CoreHandle& c = core();
  for (auto _ : state) {
    auto lock = api::till_lock(c);
    auto till = api::own_open_till(c);
    auto route = api::app_route(c);
    auto session = api::current_session(c);
    benchmark::DoNotOptimize(lock);
    benchmark::DoNotOptimize(till);
    benchmark::DoNotOptimize(route);
    benchmark::DoNotOptimize(session);
  }
}
BENCHMARK(BM_FourSyncReadsBare);

void BM_ShellRereadOnDrawerTick(benchmark::State& state) {
  const CoreHandle& c = core();
  velto::ui::frame::TickNotifier drawer;
  velto::ui::shell::ShellNotifier shell(c, &drawer, {}, {});
  for (auto _ : state) drawer.bump();
  if (shell.reads() < 2) state.SkipWithError("no re-read");
}
BENCHMARK(BM_ShellRereadOnDrawerTick);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  velto::ui::frame::start_up();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
