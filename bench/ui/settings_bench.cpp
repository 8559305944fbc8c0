// The settings screens on the scripted fake core.
// - The sync screen with 2,000 waiting and 20 stuck commands in a 1280 x 800 window, scrolled frame
//   by frame, a connectivity pulse every 60 frames bringing its reload; beside a plain QML ListView
//   of the same 2,020 rows (two Texts each). A frame is timed from the window's update request (where
//   the scroll step and the pulse are applied) to the end of its rendering; p50, p99 and max in ms.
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
#include "core_bridge/velto_core_start.h"
#include "frame/providers.h"
#include "frame/start_up.h"
#include "scripted_core.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_SettingsPlugin)

namespace {

using velto::ui::core_bridge::OutboxItemView;

constexpr int kWaiting = 2000;
constexpr int kStuck = 20;
constexpr double kStep = 32;  // pixels per frame
constexpr int kCountedFrames = 600;
constexpr int kPulseEvery = 60;
constexpr double kBudgetMs = 16.7;
constexpr int kClockSkew = 83;
constexpr int kDeviceConfig = 119;
constexpr int kFloorLayout = 128;
constexpr int kLanActive = 151;
constexpr int kOutbox = 176;
constexpr int kPendingOutbox = 208;
constexpr int kRecentLogs = 220;
constexpr int kSyncStatus = 290;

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

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

void settle(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QQuickItem* find_item(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
  if (item == nullptr) return nullptr;
  if (match(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_item(child, match)) return found;
  }
  return nullptr;
}
QQuickItem* find(QObject* root, const QString& name) {
  auto* window = qobject_cast<QQuickWindow*>(root);
  return window ? find_item(window->contentItem(), [&](QQuickItem* i) { return i->objectName() == name; }) : nullptr;
}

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
    scripted.answer(kSyncStatus, online);
    scripted.answer(kOutbox, outbox());
    scripted.answer(kClockSkew, qint32{0});
    scripted.answer(kDeviceConfig, velto::ui::core_bridge::DeviceConfigView{});
    scripted.answer(kLanActive, false);
    scripted.answer(kPendingOutbox, quint32{kWaiting});
    scripted.answer(kRecentLogs, QList<velto::ui::core_bridge::DiagLogView>{});
    scripted.answer(kFloorLayout, velto::ui::core_bridge::FloorLayoutView{});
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
    settle([&] { return find(root.get(), QStringLiteral("bench-screen")) != nullptr; });
  }
  ~Scene() {
    root.reset();
    velto::ui::core_bridge::VeltoCore::stop();
    velto::ui::core_bridge::CoreBridge::instance().reset_for_testing();
  }
};

// Applies the scroll step (and every kPulseEvery frames the connectivity pulse) at each update
// request and times the frame to the end of its rendering.
class FrameTimer : public QObject {
 public:
  FrameTimer(QQuickWindow* window, QQuickItem* scroller, std::function<void()> pulse)
      : window_(window), scroller_(scroller), pulse_(std::move(pulse)) {
    window_->installEventFilter(this);
    QObject::connect(window_, &QQuickWindow::afterRendering, window_, [this] {
      if (!in_frame_) return;
      frames_.push_back(double(clock_.nsecsElapsed()) / 1e6);
      in_frame_ = false;
    }, Qt::DirectConnection);
  }
  void frame() {
    const std::size_t before = frames_.size();
    window_->requestUpdate();
    while (frames_.size() == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const std::vector<double>& frames() const { return frames_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest) {
      clock_.start();
      in_frame_ = true;
      if (pulse_ && ++count_ % kPulseEvery == 0) pulse_();
      const double max_y = scroller_->property("contentHeight").toDouble() - scroller_->height();
      const double y = scroller_->property("contentY").toDouble() + kStep;
      scroller_->setProperty("contentY", y > max_y ? 0.0 : y);
    }
    return false;
  }

 private:
  QQuickWindow* window_;
  QQuickItem* scroller_;
  std::function<void()> pulse_;
  QElapsedTimer clock_;
  bool in_frame_ = false;
  int count_ = 0;
  std::vector<double> frames_;
};

void scroll(benchmark::State& state, const char* qml) {
  Scene scene(qml);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  QQuickItem* screen = scene.root ? find(scene.root.get(), QStringLiteral("bench-screen")) : nullptr;
  QQuickItem* scroller =
      screen ? find_item(screen, [](QQuickItem* i) { return i->inherits("QQuickFlickable"); }) : nullptr;
  if (window == nullptr || scroller == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no screen") : scene.error));
    return;
  }
  // The rows read and laid out before the first step.
  settle([&] { return scroller->property("contentHeight").toDouble() > 2000 * 40; });
  FrameTimer timer(window, scroller, [&] { scene.shared->connectivity_pulse()->bump(); });
  const int warm_up = int(window->height() / kStep) + 1;
  for (auto _ : state) {
    for (int i = 0; i < warm_up + kCountedFrames; ++i) timer.frame();
  }
  const std::vector<double> counted(timer.frames().end() - kCountedFrames, timer.frames().end());
  state.counters["p50_ms"] = percentile(counted, 0.5);
  state.counters["p99_ms"] = percentile(counted, 0.99);
  state.counters["max_ms"] = *std::max_element(counted.begin(), counted.end());
  state.counters["p99_of_budget"] = percentile(counted, 0.99) / kBudgetMs;
}

void BM_ScrollSyncScreen(benchmark::State& state) { scroll(state, kSync); }
BENCHMARK(BM_ScrollSyncScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainRows(benchmark::State& state) { scroll(state, kPlain); }
BENCHMARK(BM_ScrollPlainRows)->Iterations(1)->Unit(benchmark::kMillisecond);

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
