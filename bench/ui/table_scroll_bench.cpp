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
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)

namespace {

using velto::ui::DemoBillsModel;

constexpr int kRows = 10000;
constexpr double kStep = 32;          // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;
constexpr double kBudgetMs = 16.7;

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

// Applies the scroll step at each update request and times the frame to the end of its rendering.
class FrameTimer : public QObject {
 public:
  FrameTimer(QQuickWindow* window, QQuickItem* scroller) : window_(window), scroller_(scroller) {
    window_->installEventFilter(this);
    QObject::connect(window_, &QQuickWindow::afterRendering, window_, [this] {
      if (!in_frame_) return;
      frames_.push_back(double(clock_.nsecsElapsed()) / 1e6);
      in_frame_ = false;
    }, Qt::DirectConnection);
  }

  // Renders one frame after moving the view by one step.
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
      const double max_y = scroller_->property("contentHeight").toDouble() - scroller_->height();
      const double y = scroller_->property("contentY").toDouble() + kStep;
      scroller_->setProperty("contentY", std::min(y, max_y));
    }
    return false;
  }

 private:
  QQuickWindow* window_;
  QQuickItem* scroller_;
  QElapsedTimer clock_;
  bool in_frame_ = false;
  std::vector<double> frames_;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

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
  FrameTimer timer(window, scroller);
  const int warm_up = int(window->height() / kStep) + 1;  // a screen of steps
  for (auto _ : state) {
    for (int i = 0; i < warm_up + kCountedFrames; ++i) timer.frame();
  }
  const std::vector<double> counted(timer.frames().end() - kCountedFrames, timer.frames().end());
  const double p50 = percentile(counted, 0.5), p99 = percentile(counted, 0.99);
  const double max = *std::max_element(counted.begin(), counted.end());
  state.counters["p50_ms"] = p50;
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = max;
  state.counters["p50_of_budget"] = p50 / kBudgetMs;
  state.counters["p99_of_budget"] = p99 / kBudgetMs;
  state.counters["max_of_budget"] = max / kBudgetMs;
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
