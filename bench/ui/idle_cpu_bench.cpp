// The terminal at rest: the teller's role shell left alone once its entry animations settled (the
// rail's brand mark greets for 8 s), beside a bare window holding one Rectangle. Each iteration
// lets the event loop run for 5 s of wall time and reports the process's CPU time over it as a
// share of one core (`cpu_pct`) and the frames the window drew (`frames`); the time column is the
// CPU time. The shell's figures should match the bare window's: nothing drawn, nothing spent.
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "frame/start_up.h"
#include "shell/outbox_notifier.h"
#include "shell/role_shell_notifier.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Velto_OrderPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FloorPlugin)
Q_IMPORT_QML_PLUGIN(Velto_TillPlugin)
Q_IMPORT_QML_PLUGIN(Velto_QueuePlugin)
Q_IMPORT_QML_PLUGIN(Velto_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Velto_ShellPlugin)

namespace {

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

// The teller's shell as the app shows it, in the kit's shell (theme, overlays).
const char* const kShellWindow = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Shell
Window {
    width: 1280; height: 800
    visible: true
    VeltoShell {
        anchors.fill: parent
        RoleShell {
            anchors.fill: parent
            model: RoleShellNotifier { teller: true }
            outbox: OutboxNotifier {}
            personName: "Sara Adel"
        }
    }
}
)";

// Baseline: a bare window of the same size.
const char* const kBareWindow = R"(
import QtQuick
Window {
    width: 1280; height: 800
    visible: true
    Rectangle { anchors.fill: parent; color: "#f4f4f2" }
}
)";

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop for `ms` of wall time, sleeping while nothing comes (as the program's does).
void run_loop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void at_rest(benchmark::State& state, const char* window_qml) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(window_qml, QUrl::fromLocalFile(QStringLiteral("/idle_cpu_bench.qml")));
  std::unique_ptr<QObject> root(component.create());
  must(root != nullptr, qPrintable(component.errorString()));
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  must(window != nullptr, "a window");
  int frames = 0;
  QObject::connect(window, &QQuickWindow::afterRendering, window, [&frames] { ++frames; }, Qt::DirectConnection);
  run_loop(10000);  // the entry animations say their piece
  double cpu = 0;
  int drawn = 0;
  for (auto _ : state) {
    frames = 0;
    const double before = cpu_seconds();
    run_loop(5000);
    const double spent = cpu_seconds() - before;
    state.SetIterationTime(spent);
    cpu += spent;
    drawn += frames;
  }
  const double n = double(state.iterations());
  state.counters["cpu_pct"] = 100.0 * cpu / (5.0 * n);
  state.counters["frames"] = drawn / n;
}

void BM_ShellAtRest(benchmark::State& state) { at_rest(state, kShellWindow); }
BENCHMARK(BM_ShellAtRest)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareWindowAtRest(benchmark::State& state) { at_rest(state, kBareWindow); }
BENCHMARK(BM_BareWindowAtRest)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  velto::ui::use_bundled_fonts_only();
  QGuiApplication app(argc, argv);
  velto::ui::frame::start_up();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
