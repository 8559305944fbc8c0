// The settings screens on the scripted fake core.
// - The sync screen with 2,000 waiting and 20 stuck commands in a 1280 x 800 window, scrolled frame
//   by frame, a connectivity pulse every 60 frames bringing its reload; beside a plain QML ListView
//   of the same 2,020 rows (two Texts each). A frame is timed from the window's update request (where
//   the scroll step and the pulse are applied) to the end of its rendering; p50, p99 and max in ms.
//   Its floor: the same rows as the kit's list row in a plain ListView.
// - A tap on the settings page's printer row to the first rendered frame of the printer sheet,
//   beside device_config (the sheet's read of the configuration) awaited alone, and a bare sheet
//   opened from the same page to its first frame (the floor of any sheet).
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/overlays.h"
#include "frame/providers.h"
#include "frame/start_up.h"
#include "frame_timing.h"
#include "scripted_core.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_SettingsPlugin)

namespace {

using velto::ui::core_bridge::OutboxItemView;
using namespace velto::bench_ui;

constexpr int kWaiting = 2000;
constexpr int kStuck = 20;
constexpr double kStep = 32;  // pixels per frame
constexpr int kCountedFrames = 600;
constexpr int kPulseEvery = 60;

QList<OutboxItemView> outbox() {
  const char* const ops[] = {"create_order", "add_round", "void_line", "cash_movement"};
  QList<OutboxItemView> out;
  for (int i = 0; i < kStuck + kWaiting; ++i) {
    OutboxItemView item;
    item.id = QStringLiteral("o%1").arg(i);
    item.op_type = QString::fromLatin1(ops[i % 4]);
    item.status = i < kStuck ? QStringLiteral("dead") : QStringLiteral("pending");
    item.attempts = i < kStuck ? 3 : 1;
    if (i < kStuck) item.last_error = QStringLiteral("The order was refused");
    item.event_at = QStringLiteral("2026-03-01T11:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0'));
    out.append(item);
  }
  return out;
}

const char* const kSync = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Settings
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property Item scroller: null
    SyncNotifier { id: syncN; shared: win.shared }
    VeltoShell {
        id: shell
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            active: win.shared !== null
            sourceComponent: SyncScreen { objectName: "bench-screen"; sync: syncN; shared: win.shared }
        }
    }
})";

// Baseline: the same 2,020 rows as two Texts each in a plain ListView.
const char* const kPlain = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property Item scroller: list
    ListView {
        id: list
        objectName: "bench-screen"
        anchors.fill: parent
        clip: true
        model: 2020
        delegate: Rectangle {
            required property int index
            width: ListView.view.width
            height: 64
            color: Theme.surface
            Text { x: 16; y: 12; text: "Create order " + parent.index; font: VeltoType.title; color: Theme.text }
            Text { x: 16; y: 36; text: "11:" + (parent.index % 60) + " \u00B7 1"; font: VeltoType.bodySm; color: Theme.textMuted }
        }
    }
})";

// The floor of the screen's rows: the same 2,020 rows as the kit's list row (title, subtitle and
// status pill, as a waiting row draws them) in a plain ListView, with no notifier or model behind.
const char* const kKitRows = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property Item scroller: list
    ListView {
        id: list
        objectName: "bench-screen"
        anchors.fill: parent
        clip: true
        model: 2020
        reuseItems: true
        delegate: VeltoListRow {
            required property int index
            width: ListView.view.width
            variant: "bill"
            title: "Create order " + index
            subtitle: "11:" + (index % 60) + " \u00B7 1"
            status: ({ label: "Queued", tone: "neutral" })
        }
    }
})";

struct Scene {
  velto::ui::testing::ScriptedCore scripted;
  velto::ui::core_bridge::CoreHandle core;
  std::unique_ptr<velto::ui::frame::SharedState> shared;
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QString error;

  explicit Scene(const char* qml) {
    velto::ui::core_bridge::VeltoCore::stop();
    velto::ui::core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    velto::ui::core_bridge::SyncStatusView online;
    online.online = true;
    scripted.answer(velto::ui::core_bridge::fn::sync_status, online);
    scripted.answer(velto::ui::core_bridge::fn::list_outbox, outbox());
    scripted.answer(velto::ui::core_bridge::fn::clock_skew_minutes, qint32{0});
    scripted.answer(velto::ui::core_bridge::fn::device_config, velto::ui::core_bridge::DeviceConfigView{});
    scripted.answer(velto::ui::core_bridge::fn::lan_active, false);
    scripted.answer(velto::ui::core_bridge::fn::pending_outbox_count, quint32{kWaiting});
    scripted.answer(velto::ui::core_bridge::fn::recent_logs, QList<velto::ui::core_bridge::DiagLogView>{});
    scripted.answer(velto::ui::core_bridge::fn::floor_layout, velto::ui::core_bridge::FloorLayoutView{});
    shared = std::make_unique<velto::ui::frame::SharedState>();
    shared->set_core(core);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/settings.qml")));
    root.reset(component.create());
    if (!root) {
      error = component.errorString();
      return;
    }
    root->setProperty("shared", QVariant::fromValue<QObject*>(shared.get()));
    settle([&] { return find_any(root.get(), QStringLiteral("bench-screen")) != nullptr; });
  }
  ~Scene() {
    root.reset();
    velto::ui::core_bridge::VeltoCore::stop();
    velto::ui::core_bridge::CoreBridge::instance().reset_for_testing();
  }
};

void scroll(benchmark::State& state, const char* qml) {
  Scene scene(qml);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  QQuickItem* screen = scene.root ? find_any(scene.root.get(), QStringLiteral("bench-screen")) : nullptr;
  QQuickItem* scroller =
      screen ? find_matching(screen, [](QQuickItem* i) { return i->inherits("QQuickFlickable"); }) : nullptr;
  if (window == nullptr || scroller == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no screen") : scene.error));
    return;
  }
  // The rows read and laid out before the first step.
  settle([&] { return scroller->property("contentHeight").toDouble() > 2000 * 40; });
  // Each step scrolls, and every kPulseEvery frames the connectivity pulse comes first.
  int steps = 0;
  FrameTimer timer(window, [&] {
    if (++steps % kPulseEvery == 0) scene.shared->connectivity_pulse()->bump();
    scroll_step(scroller, kStep);
  });
  const int warm_up = int(window->height() / kStep) + 1;
  const std::vector<double> counted = run_frames(state, timer, warm_up, kCountedFrames);
  frame_counters(state, counted);
}

void BM_ScrollSyncScreen(benchmark::State& state) { scroll(state, kSync); }
BENCHMARK(BM_ScrollSyncScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainRows(benchmark::State& state) { scroll(state, kPlain); }
BENCHMARK(BM_ScrollPlainRows)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollKitRows(benchmark::State& state) { scroll(state, kKitRows); }
BENCHMARK(BM_ScrollKitRows)->Iterations(1)->Unit(benchmark::kMillisecond);

const char* const kSettings = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Settings
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    SettingsNotifier { id: settingsN; shared: win.shared }
    SyncNotifier { id: syncN; shared: win.shared }
    VeltoShell {
        id: shell
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            active: win.shared !== null
            sourceComponent: SettingsScreen { objectName: "bench-screen"; settings: settingsN; sync: syncN; shared: win.shared }
        }
    }
    // The floor of any sheet: the same large sheet over a bare rectangle.
    Component { id: bare; Rectangle { objectName: "bare-sheet"; implicitWidth: 400; implicitHeight: 300; color: Theme.surface } }
    function openBare() { Overlays.showVeltoSheet(shell, bare, { size: "large" }) }
})";

// The printer row tapped to the sheet's first rendered frame (or, as the floor, a bare sheet opened
// from the same page); the sheet is put away between taps with the timer paused.
void BM_PrinterRowToSheet(benchmark::State& state) {
  Scene scene(kSettings);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  QQuickItem* row = nullptr;
  settle([&] { return scene.root && (row = find(scene.root.get(), QStringLiteral("row-printer"))) != nullptr; });
  if (window == nullptr || row == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no printer row") : scene.error));
    return;
  }
  const bool bare = state.range(0) == 1;
  const QString name = bare ? QStringLiteral("bare-sheet") : QStringLiteral("printer-sheet");
  RenderCount frames(window);
  frames.next();
  for (auto _ : state) {
    if (bare)
      QMetaObject::invokeMethod(scene.root.get(), "openBare");
    else
      QMetaObject::invokeMethod(row, "tapped");
    QQuickItem* sheet = nullptr;
    if (!settle([&] { return (sheet = find(scene.root.get(), name)) != nullptr; })) {
      state.SkipWithError(qPrintable(QStringLiteral("the %1 never opened").arg(name)));
      return;
    }
    frames.next();
    state.PauseTiming();
    velto::ui::Overlays::instance()->close(sheet);
    if (!settle([&] { return find_any(scene.root.get(), name) == nullptr; })) {
      state.SkipWithError(qPrintable(QStringLiteral("the %1 never closed").arg(name)));
      return;
    }
    frames.next();
    state.ResumeTiming();
  }
}
// 0: the printer row to the printer sheet; 1: the floor, a bare sheet opened from the same page.
BENCHMARK(BM_PrinterRowToSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the configuration read, awaited alone.
void BM_DeviceConfigAlone(benchmark::State& state) {
  Scene scene(kPlain);
  for (auto _ : state) {
    auto config = velto::ui::core_bridge::api::device_config(scene.core);
    benchmark::DoNotOptimize(config);
  }
}
BENCHMARK(BM_DeviceConfigAlone)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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
