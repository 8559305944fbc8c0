// The customer sheet's search over 5,000 customers through the real libvelto_core.so on a temporary
// store: "Customer 1" typed key by key (10 keys) into the search field, each key timed to the end of the
// frame that shows its matches (the core's search_customers runs on the GUI thread per key), beside
// the same field over a plain list filtered in QML. p50, p99 and max in milliseconds and as a share
// of the 16.7 ms budget of a 60 Hz frame; the first round of keys warms up. And the same searches
// called alone, to tell the core's share from the screen's.
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core_bridge/gen/stubs.h"
#include "frame/providers.h"
#include "frame/start_up.h"
#include "frame_timing.h"
#include "real_core.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)

namespace {

namespace api = velto::ui::core_bridge::api;
using velto::ui::testing::RealCore;
using namespace velto::bench_ui;

constexpr int kCustomers = 5000;
constexpr int kRounds = 20;
const QString kTyped = QStringLiteral("Customer 1");  // 10 keys

QString name_of(int i) { return QStringLiteral("Customer %1").arg(i, 4, 10, QLatin1Char('0')); }

const char* const kSheet = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
Window {
    id: win
    width: 540; height: 800; visible: true
    color: Theme.surface
    property SharedState shared: null
    property var names: []
    Loader {
        anchors.fill: parent
        active: win.shared !== null
        sourceComponent: CustomerSheetView { shared: win.shared }
    }
})";
// Baseline: the same field over a plain list of the first 8 names holding the text.
const char* const kPlain = R"(
import QtQuick
import Velto.DesignSystem
Window {
    id: win
    width: 540; height: 800; visible: true
    color: Theme.surface
    property var shared: null
    property var names: []
    property var matches: []
    Column {
        x: 20; y: 20
        width: parent.width - 40
        spacing: 8
        VeltoField {
            objectName: "customer-search"
            width: parent.width
            kind: "search"
            onEdited: text => {
                const q = text.toLowerCase()
                const out = []
                for (let i = 0; i < win.names.length && out.length < 8; ++i)
                    if (win.names[i].toLowerCase().indexOf(q) >= 0)
                        out.push(win.names[i])
                win.matches = out
            }
        }
        Repeater {
            model: win.matches
            Rectangle {
                required property string modelData
                width: parent.width; height: 56; radius: 12
                color: Theme.surfaceMuted
                Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: parent.modelData; font: VeltoType.body; color: Theme.text }
            }
        }
    }
})";

// The real core with its customers, made once for the whole program.
struct Store {
  RealCore real;
  QString error;
  Store() {
    if (!real.start().valid()) {
      error = QStringLiteral("the core did not start");
      return;
    }
    if (!real.sign_in("teller", R"([{"resource":"customers","action":"create","granted":true},)"
                                R"({"resource":"customers","action":"attach","granted":true}])")) {
      error = real.last_error();
      return;
    }
    for (int i = 0; i < kCustomers; ++i) {
      const auto made = api::create_customer(real.core(), name_of(i),
                                             QStringLiteral("0100%1").arg(1000000 + i, 7, 10, QLatin1Char('0')));
      if (!made.ok()) {
        error = QStringLiteral("customer %1 was refused").arg(i);
        return;
      }
    }
  }
};
Store& store() {
  static Store s;
  return s;
}

void type_frames(benchmark::State& state, const char* qml) {
  Store& s = store();
  if (!s.error.isEmpty()) {
    state.SkipWithError(qPrintable(s.error));
    return;
  }
  velto::ui::frame::SharedState shared;
  shared.set_core(s.real.core());
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(qml, QUrl(QStringLiteral("qrc:/bench/customers.qml")));
  std::unique_ptr<QObject> root(component.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(component.errorString()));
    return;
  }
  QStringList names;
  for (int i = 0; i < kCustomers; ++i) names.append(name_of(i));
  root->setProperty("names", names);
  root->setProperty("shared", QVariant::fromValue<QObject*>(&shared));
  settle([&] { return find_any_item(window->contentItem(), QStringLiteral("customer-search")) != nullptr; });
  QQuickItem* field = find_any_item(window->contentItem(), QStringLiteral("customer-search"));
  auto* input = field ? field->property("input").value<QQuickItem*>() : nullptr;
  if (input == nullptr) {
    state.SkipWithError("no search field");
    return;
  }
  RenderCount rendered(window);
  QElapsedTimer clock;
  std::vector<double> frames;
  for (auto _ : state) {
    for (int round = 0; round <= kRounds; ++round) {
      input->setProperty("text", QString());
      input->forceActiveFocus();
      rendered.next();
      for (const QChar c : kTyped) {
        const int before = rendered.count();
        clock.start();
        QTest::keyClick(window, c.toLatin1());
        window->requestUpdate();
        rendered.wait_past(before);
        if (round > 0) frames.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
    }
  }
  if (frames.empty()) {
    state.SkipWithError("no frames");
    return;
  }
  frame_counters(state, frames);
}

void BM_TypeIntoCustomerSearch(benchmark::State& state) { type_frames(state, kSheet); }
BENCHMARK(BM_TypeIntoCustomerSearch)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_TypeIntoPlainList(benchmark::State& state) { type_frames(state, kPlain); }
BENCHMARK(BM_TypeIntoPlainList)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where the time goes: the same searches called alone, prefix by prefix, with nothing on screen.
void BM_SearchCallsAlone(benchmark::State& state) {
  Store& s = store();
  if (!s.error.isEmpty()) {
    state.SkipWithError(qPrintable(s.error));
    return;
  }
  std::vector<double> calls;
  QElapsedTimer clock;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (int n = 1; n <= kTyped.size(); ++n) {
        clock.start();
        const auto found = api::search_customers(s.real.core(), kTyped.left(n));
        calls.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(found);
      }
    }
  }
  state.counters["p50_ms"] = percentile(calls, 0.5);
  state.counters["p99_ms"] = percentile(calls, 0.99);
}
BENCHMARK(BM_SearchCallsAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  qputenv("ASAN_OPTIONS", "detect_leaks=0");
  velto::ui::use_bundled_fonts_only();
  QGuiApplication app(argc, argv);
  velto::ui::frame::start_up();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
