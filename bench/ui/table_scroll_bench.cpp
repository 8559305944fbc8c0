// Scrolling the kit's data table: 10,000 rows of five columns (a status pill and money among them)
// in scrolling mode in a 1280 x 800 window, one frame per step, beside a plain ListView of the same
// rows drawn as Text. A frame is timed from the window's update request (where the scroll step is
// applied, as a flick applies it) to the end of its rendering: the polish, the sync and the render of
// that frame. The first screen of steps warms up and is not counted; p50, p99 and max are reported
// in milliseconds and as a ratio to the 16.7 ms budget of a 60 Hz frame.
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
#include <memory>
#include <vector>

#include "demo_bills_model.h"
#include "frame/start_up.h"
#include "frame_timing.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)

namespace {

using velto::ui::DemoBillsModel;
using namespace velto::bench_ui;

constexpr int kRows = 10000;
constexpr double kStep = 32;          // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;

const char* const kKitTable = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Demo
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property Flickable scroller: table.list
    DemoBillsModel { id: bills; count: 10000 }
    VeltoDataTable {
        id: table
        x: 24; y: 24; width: parent.width - 48; height: parent.height - 48
        fillHeight: true
        model: bills
        keyRole: "key"; selectedRole: "selected"; toneRole: "tone"
        VeltoColumn { label: "Table"; textRole: "table"; emphasis: true }
        VeltoColumn { label: "Waiter"; textRole: "waiter"; dropOrder: 2 }
        VeltoColumn { label: "Opened"; textRole: "opened"; numeric: true; muted: true; width: 90; dropOrder: 3 }
        VeltoColumn { label: "Status"; statusRole: "status"; width: 130; dropOrder: 1 }
        VeltoColumn { label: "Total"; amountRole: "total"; currency: "EGP"; align: "end"; width: 140 }
    }
})";

const char* const kPlainList = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Demo
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property Flickable scroller: list
    DemoBillsModel { id: bills; count: 10000 }
    ListView {
        id: list
        x: 24; y: 24; width: parent.width - 48; height: parent.height - 48
        model: bills
        reuseItems: true
        clip: true
        delegate: Row {
            required property string table
            required property string waiter
            required property string opened
            required property var status
            required property var total
            height: 64
            spacing: 16
            Text { width: 400; text: table; font: VeltoType.title; color: Theme.text }
            Text { width: 300; text: waiter; font: VeltoType.body; color: Theme.text }
            Text { width: 90; text: opened; font: VeltoType.numMd; color: Theme.textSecondary }
            Text { width: 130; text: status.label; font: VeltoType.bodySm; color: Theme.text }
            Text { width: 140; text: VeltoFormat.money(total, "EGP", "en"); font: VeltoType.numMd; color: Theme.text }
        }
    }
})";

void scroll(benchmark::State& state, const char* qml) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(qml, QUrl(QStringLiteral("qrc:/bench/table.qml")));
  std::unique_ptr<QObject> root(component.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(component.errorString()));
    return;
  }
  auto* scroller = root->property("scroller").value<QQuickItem*>();
  // The step stops at the end rather than starting over.
  FrameTimer timer(window, [&] {
    const double max_y = scroller->property("contentHeight").toDouble() - scroller->height();
    scroller->setProperty("contentY", std::min(scroller->property("contentY").toDouble() + kStep, max_y));
  });
  const int warm_up = int(window->height() / kStep) + 1;  // a screen of steps
  const std::vector<double> counted = run_frames(state, timer, warm_up, kCountedFrames);
  frame_counters(state, counted);
  state.counters["p50_of_budget"] = state.counters["p50_ms"] / kBudgetMs;
  state.counters["max_of_budget"] = state.counters["max_ms"] / kBudgetMs;
}

void BM_ScrollKitTable(benchmark::State& state) { scroll(state, kKitTable); }
BENCHMARK(BM_ScrollKitTable)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the same rows in a bare ListView of Text items.
void BM_ScrollPlainListView(benchmark::State& state) { scroll(state, kPlainList); }
BENCHMARK(BM_ScrollPlainListView)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  velto::ui::use_bundled_fonts_only();
  QGuiApplication app(argc, argv);
  velto::ui::frame::start_up();
  qmlRegisterType<DemoBillsModel>("Velto.Demo", 1, 0, "DemoBillsModel");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
