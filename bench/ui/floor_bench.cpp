// The floor and the bills at a busy hour, on the UI tests' scripted fake core.
// - The Floor tab's plan of 200 tables (10 of them pulsing: their food is ready) panned and zoomed
//   frame by frame in a 1280 x 800 window, beside 200 plain Rectangles at the same places panned and
//   zoomed alike.
// - The bills list of 300 open bills scrolled frame by frame, beside a plain ListView of 300 rows
//   and beside its floor, 300 of the kit's list rows in a plain ListView.
// A frame is timed from the window's update request (where the step is applied) to the end of its
// rendering; the first screen of steps warms up; p50, p99 and max in milliseconds and as a share of
// the 16.7 ms budget of a 60 Hz frame.
// - The one frame at a zoom's end, where the tables are laid out at the new zoom.
// - A bills row tapped to the first frame of the bill page, beside the open bills' read (172) alone
//   and beside the same page made alone to its first frame (the floor of any tap onto it).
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
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "frame/providers.h"
#include "frame/start_up.h"
#include "frame_timing.h"
#include "plain_page.h"
#include "order/order_notifier.h"
#include "scripted_core.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Velto_OrderPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FloorPlugin)

namespace {

namespace cb = velto::ui::core_bridge;
namespace api = velto::ui::core_bridge::api;
using namespace velto::bench_ui;

constexpr int kTables = 200;
constexpr int kPulsing = 10;
constexpr int kBills = 300;
constexpr double kStep = 32;  // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;

cb::FloorLayoutView big_floor() {
  cb::FloorLayoutView f;
  cb::FloorSectionInfo main;
  main.id = QStringLiteral("main");
  main.name = QStringLiteral("Main");
  main.canvas_w = 2000;
  f.sections = {main};
  for (int i = 0; i < kTables; ++i) {
    cb::FloorTableStateView t;
    t.id = QStringLiteral("t%1").arg(i);
    t.section_id = main.id;
    t.label = QStringLiteral("T%1").arg(i + 1);
    t.seats = 2 + 2 * (i % 3);
    t.shape = i % 2 == 0 ? QStringLiteral("circle") : QStringLiteral("rect");
    t.status = i % 4 == 0 ? QStringLiteral("seated") : QStringLiteral("free");
    t.pos_x = 40 + 100 * (i % 20);
    t.pos_y = 40 + 100 * (i / 20);
    t.width = 80;
    t.height = 80;
    f.tables.append(t);
  }
  return f;
}

QList<cb::TicketView> open_bills(int count, bool on_tables) {
  QList<cb::TicketView> out;
  for (int i = 0; i < count; ++i) {
    cb::TicketView t;
    t.id = QStringLiteral("k%1").arg(i);
    t.status = QStringLiteral("open");
    if (on_tables && i < kPulsing) {
      t.table_id = QStringLiteral("t%1").arg(4 * i);
      t.ready = true;
    } else if (!on_tables) {
      t.customer_name = QStringLiteral("Guest %1").arg(i);
    }
    t.opened_by_name = i % 3 == 0 ? QStringLiteral("Sara Adel") : QStringLiteral("Omar Nabil");
    t.opened_at = QStringLiteral("2026-03-01T11:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0'));
    t.subtotal = 4500 + 100 * i;
    cb::TicketLineView line;
    line.id = t.id + QStringLiteral("-l1");
    line.name = QStringLiteral("Koshari");
    line.qty = 2;
    line.round_number = 1;
    line.line_total_minor = t.subtotal;
    t.items = {line};
    out.append(t);
    if (on_tables && i + 1 >= kPulsing) break;
  }
  return out;
}

const char* const kFloor = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Floor
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var order: null
    property var shared: null
    property Flickable scroller: canvas
    FloorController { id: floorCtl; shared: win.shared }
    FloorCanvas { id: canvas; anchors.fill: parent; floor: floorCtl }
})";

const char* const kPlainFloor = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var order: null
    property Flickable scroller: flick
    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        property real zoom: 1
        readonly property real s: 0.62 * zoom
        contentWidth: Math.max(width, 2000 * s); contentHeight: Math.max(height, 1000 * s)
        Repeater {
            model: 200
            Rectangle {
                required property int index
                x: (40 + 100 * (index % 20)) * flick.s; y: (40 + 100 * Math.floor(index / 20)) * flick.s
                width: 80 * flick.s; height: 80 * flick.s
                radius: index % 2 === 0 ? width / 2 : 10
                color: Theme.surface; border.color: Theme.border
                Text { anchors.centerIn: parent; text: "T" + (parent.index + 1); font: VeltoType.title; color: Theme.text }
            }
        }
    }
})";

const char* const kBillsList = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Floor
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var order: null
    property var shared: null
    property Flickable scroller: null
    readonly property var stack: tabs
    VeltoShell {
        anchors.fill: parent
        VeltoTabStack {
            id: tabs
            anchors.fill: parent
            active: true
            rootPage: Component { BillsScreen { shared: win.shared } }
        }
    }
})";

const char* const kPlainList = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var order: null
    property Flickable scroller: list
    ListView {
        id: list
        anchors.fill: parent
        model: 300
        reuseItems: true
        clip: true
        delegate: Rectangle {
            required property int index
            width: ListView.view.width; height: 70
            color: Theme.surface
            Text { x: 20; y: 12; text: "Guest " + parent.index; font: VeltoType.title; color: Theme.text }
            Text { x: 20; y: 40; text: "40m · Round 1 · Sara Adel"; font: VeltoType.bodySm; color: Theme.textSecondary }
            Text { anchors.right: parent.right; anchors.rightMargin: 40; y: 20; text: "EGP 45.00"; font: VeltoType.moneyMd; color: Theme.text }
        }
    }
})";

// The floor of the bills' rows: 300 of the kit's list rows as a bill row draws them (title,
// detail, amount, status) in a plain ListView, with no model, heading or card behind.
const char* const kKitRows = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var order: null
    property Flickable scroller: list
    ListView {
        id: list
        anchors.fill: parent
        model: 300
        reuseItems: true
        clip: true
        delegate: VeltoListRow {
            required property int index
            width: ListView.view.width
            variant: "bill"
            title: "Guest " + index
            subtitle: "40m · Round 1 · Sara Adel"
            amount: 4500
            currency: "EGP"
            status: ({ label: "Open", tone: "neutral" })
            tappable: true
        }
    }
})";

// The fake core answering the floor's and the bills' reads, an order notifier over it and a window.
struct Scene {
  velto::ui::testing::ScriptedCore scripted;
  cb::CoreHandle core;
  std::unique_ptr<velto::ui::frame::SharedState> shared;
  std::unique_ptr<velto::ui::order::OrderNotifier> order;
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QString error;

  Scene(const char* qml, bool floor) {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    cb::SessionSnapshot session;
    session.user_id = QStringLiteral("u1");
    session.display_name = QStringLiteral("Sara Adel");
    session.currency_code = QStringLiteral("EGP");
    scripted.answer(velto::ui::core_bridge::fn::current_session, std::optional<cb::SessionSnapshot>(session));
    scripted.answer(velto::ui::core_bridge::fn::can, true);
    scripted.answer(velto::ui::core_bridge::fn::floor_layout, floor ? big_floor() : cb::FloorLayoutView{});
    scripted.answer(velto::ui::core_bridge::fn::list_open_tickets, open_bills(floor ? kPulsing : kBills, floor));
    shared = std::make_unique<velto::ui::frame::SharedState>();
    shared->set_core(core);
    order = std::make_unique<velto::ui::order::OrderNotifier>(core, shared.get());
    order->ensure_init();
    order->facts()->load_floor();
    order->facts()->load_open_tickets();
    settle([&] { return order->facts()->open_tickets().size() == (floor ? kPulsing : kBills); });
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/floor.qml")));
    root.reset(component.create());
    if (!root) {
      error = component.errorString();
      return;
    }
    root->setProperty("order", QVariant::fromValue<QObject*>(order.get()));
    root->setProperty("shared", QVariant::fromValue<QObject*>(shared.get()));
    if (!root->property("scroller").value<QQuickItem*>()) {
      settle([&] { return find_any(root.get(), QStringLiteral("bills-list")) != nullptr; });
      root->setProperty("scroller", QVariant::fromValue<QObject*>(find_any(root.get(), QStringLiteral("bills-list"))));
    }
  }
  ~Scene() {
    root.reset();
    order.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
};

// Gestures as a person makes them: a pinch of 40 frames zooms in (then out, then in) between 1.3
// and 2.7 while the plan pans, the pinch ends (the canvas lays its tables out at the zoom reached,
// as its pinch handler does; the plain plan has nothing to lay out) and the plan pans on for 60
// frames at rest. The frame where the pinch ends is counted with the rest: max_ms shows it.
constexpr int kPinchFrames = 40;
constexpr int kGestureFrames = 100;

void pan_zoom(benchmark::State& state, const char* qml) {
  Scene scene(qml, true);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  auto* flick = scene.root ? scene.root->property("scroller").value<QQuickItem*>() : nullptr;
  if (window == nullptr || flick == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no plan") : scene.error));
    return;
  }
  if (scene.order->facts()->floor_layout()) settle([&] { return find_any(scene.root.get(), QStringLiteral("table-t199")) != nullptr; });
  const bool lays_out = flick->metaObject()->indexOfMethod("settleZoom()") >= 0;
  int n = 0;
  FrameTimer timer(window, [&] {
    ++n;
    const int gesture = n / kGestureFrames;
    const int at = n % kGestureFrames;
    if (at <= kPinchFrames) flick->setProperty("zoom", 2.0 - 0.7 * std::cos((gesture + double(at) / kPinchFrames) * M_PI));
    if (at == kPinchFrames && lays_out) QMetaObject::invokeMethod(flick, "settleZoom");
    const double max_x = std::max(0.0, flick->property("contentWidth").toDouble() - flick->width());
    flick->setProperty("contentX", std::fmod(n * kStep, max_x + 1));
  });
  const int warm_up = int(window->width() / kStep) + 1;
  frame_counters(state, run_frames(state, timer, warm_up, kCountedFrames));
}

void BM_PanZoomFloor(benchmark::State& state) { pan_zoom(state, kFloor); }
BENCHMARK(BM_PanZoomFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PanZoomPlainRects(benchmark::State& state) { pan_zoom(state, kPlainFloor); }
BENCHMARK(BM_PanZoomPlainRects)->Iterations(1)->Unit(benchmark::kMillisecond);

// The one frame at a zoom's end: the zoom moved (the plan scaled as a layer, not timed), then the
// tables placed at it (the canvas's settleZoom, as when a pinch ends) to the end of the frame.
// The zoom goes between 1.5 and 2.5 and the plan is panned to its middle. The frames after it,
// where the tables are laid out at the new zoom a few a frame, are not in the time: their slowest
// is relayout_max_ms and their number relayout_frames (each zoom's end, on average).
void BM_ZoomSettleFrame(benchmark::State& state) {
  Scene scene(kFloor, true);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  auto* canvas = scene.root ? scene.root->property("scroller").value<QQuickItem*>() : nullptr;
  if (window == nullptr || canvas == nullptr ||
      !settle([&] { return find_any(scene.root.get(), QStringLiteral("table-t199")) != nullptr; })) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no plan") : scene.error));
    return;
  }
  RenderCount frames(window);
  FrameTimer after(window, [] {});
  double relayout_max_ms = 0;
  std::size_t relayout_frames = 0;
  bool up = true;
  for (auto _ : state) {
    state.PauseTiming();
    canvas->setProperty("zoom", up ? 2.5 : 1.5);
    up = !up;
    canvas->setProperty("contentX", (canvas->property("contentWidth").toDouble() - canvas->width()) / 2);
    frames.next();
    state.ResumeTiming();
    QMetaObject::invokeMethod(canvas, "settleZoom");
    frames.next();
    state.PauseTiming();
    const std::size_t from = after.frames().size();
    while (canvas->property("relayoutPending").toInt() > 0) after.frame(20000);
    const std::vector<double>& timed = after.frames();
    for (std::size_t i = from; i < timed.size(); ++i) relayout_max_ms = std::max(relayout_max_ms, timed[i]);
    relayout_frames += timed.size() - from;
    state.ResumeTiming();
  }
  state.counters["laid_out"] = canvas->property("zooming").toBool() ? 0 : 1;
  state.counters["relayout_max_ms"] = relayout_max_ms;
  state.counters["relayout_frames"] = benchmark::Counter(double(relayout_frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ZoomSettleFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void scroll(benchmark::State& state, const char* qml) {
  Scene scene(qml, false);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  auto* flick = scene.root ? scene.root->property("scroller").value<QQuickItem*>() : nullptr;
  if (window == nullptr || flick == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no list") : scene.error));
    return;
  }
  FrameTimer timer(window, flick, kStep);
  const int warm_up = int(window->height() / kStep) + 1;
  frame_counters(state, run_frames(state, timer, warm_up, kCountedFrames));
}

void BM_ScrollOpenBills(benchmark::State& state) { scroll(state, kBillsList); }
BENCHMARK(BM_ScrollOpenBills)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainBills(benchmark::State& state) { scroll(state, kPlainList); }
BENCHMARK(BM_ScrollPlainBills)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollKitBillRows(benchmark::State& state) { scroll(state, kKitRows); }
BENCHMARK(BM_ScrollKitBillRows)->Iterations(1)->Unit(benchmark::kMillisecond);

// A bills row's tap to the first rendered frame of the bill page it pushes; then back.
void BM_BillsRowToBillPage(benchmark::State& state) {
  Scene scene(kBillsList, false);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  settle([&] { return find_any(scene.root.get(), QStringLiteral("screen-bills")) != nullptr; });
  QQuickItem* screen = find_any(scene.root.get(), QStringLiteral("screen-bills"));
  if (window == nullptr || screen == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no bills") : scene.error));
    return;
  }
  RenderCount frames(window);
  QObject* stack = scene.root->property("stack").value<QObject*>();
  // The stack's top page, not a walk over the window's items at every wait: the walk is the
  // bench's own cost, not the page's.
  auto bill_page = [&]() -> QObject* {
    QObject* top = stack ? stack->property("currentItem").value<QObject*>() : nullptr;
    return top != nullptr && top->objectName() == QStringLiteral("screen-bill") ? top : nullptr;
  };
  for (auto _ : state) {
    QMetaObject::invokeMethod(screen, "open", Q_ARG(QVariant, QStringLiteral("k1")));
    settle([&] {
      QObject* page = bill_page();
      QObject* bill = page ? page->property("bill").value<QObject*>() : nullptr;
      return bill != nullptr && bill->property("found").toBool();
    });
    frames.next();
    state.PauseTiming();
    if (stack) QMetaObject::invokeMethod(stack, "popPage", Q_ARG(QVariant, QVariant()));
    settle([&] { return find_any(scene.root.get(), QStringLiteral("screen-bill")) == nullptr; });
    // The popped page is deleted here, not in the next timed tap.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BillsRowToBillPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the tap: the bill page of the same bill made alone in the window (no list under
// it, no stack, no tap) to its first rendered frame with the bill found; then deleted (not timed).
const char* const kBillPageAlone = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Floor
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var order: null
    property Flickable scroller: null
    property Component page: Component { BillScreen { shared: null; anchors.fill: parent } }
    VeltoShell { id: shell; objectName: "bench-shell"; anchors.fill: parent }
})";

void BM_BillPageFirstFrameAlone(benchmark::State& state) {
  Scene scene(kPlainList, false);
  QQmlComponent host(&scene.engine);
  host.setData(kBillPageAlone, QUrl(QStringLiteral("qrc:/bench/bill_alone.qml")));
  std::unique_ptr<QObject> root(host.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* shell = window ? find_any(root.get(), QStringLiteral("bench-shell")) : nullptr;
  auto* page = root ? root->property("page").value<QQmlComponent*>() : nullptr;
  if (shell == nullptr || page == nullptr) {
    state.SkipWithError(qPrintable(host.errorString()));
    return;
  }
  RenderCount frames(window);
  frames.next();
  for (auto _ : state) {
    QVariantMap props{{QStringLiteral("ticketId"), QStringLiteral("k1")},
                      {QStringLiteral("shared"), QVariant::fromValue<QObject*>(scene.shared.get())}};
    std::unique_ptr<QObject> made(page->createWithInitialProperties(props));
    auto* item = qobject_cast<QQuickItem*>(made.get());
    if (item == nullptr) {
      state.SkipWithError(qPrintable(page->errorString()));
      return;
    }
    item->setParentItem(shell);
    QObject* bill = made->property("bill").value<QObject*>();
    settle([&] { return bill != nullptr && bill->property("found").toBool(); });
    frames.next();
    state.PauseTiming();
    made.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frames.next();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BillPageFirstFrameAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the tap: a plain page of what the bill page shows once the bill is found (its
// texts, rectangles and marks copied as Qt's own items, bench/ui/plain_page.h), made over the
// same bills list in the same window to its first frame.
void BM_PlainBillPageFirstFrame(benchmark::State& state) {
  Scene scene(kBillsList, false);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  settle([&] { return find_any(scene.root.get(), QStringLiteral("screen-bills")) != nullptr; });
  QQuickItem* screen = find_any(scene.root.get(), QStringLiteral("screen-bills"));
  QObject* stack = scene.root ? scene.root->property("stack").value<QObject*>() : nullptr;
  if (window == nullptr || screen == nullptr || stack == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no bills") : scene.error));
    return;
  }
  QMetaObject::invokeMethod(screen, "open", Q_ARG(QVariant, QStringLiteral("k1")));
  QQuickItem* page = nullptr;
  settle([&] {
    page = stack->property("currentItem").value<QQuickItem*>();
    QObject* bill = page && page->objectName() == QStringLiteral("screen-bill") ? page->property("bill").value<QObject*>()
                                                                                 : nullptr;
    return bill != nullptr && bill->property("found").toBool();
  });
  if (page == nullptr || page->objectName() != QStringLiteral("screen-bill")) {
    state.SkipWithError("no bill page");
    return;
  }
  settle_motion();
  const PlainPage plain = plain_page_of(page);
  const QPointF at = page->mapToScene(QPointF(0, 0));
  QMetaObject::invokeMethod(stack, "popPage", Q_ARG(QVariant, QVariant()));
  settle([&] { return find_any(scene.root.get(), QStringLiteral("screen-bill")) == nullptr; });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  plain_page_first_frame(state, scene.engine, plain, window->contentItem(), at);
}
BENCHMARK(BM_PlainBillPageFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the open bills' read the page's start makes, awaited alone.
void BM_OpenBillsReadAlone(benchmark::State& state) {
  Scene scene(kPlainList, false);
  for (auto _ : state) {
    auto list = api::list_open_tickets(scene.core);
    settle([&] { return list.isFinished(); });
    benchmark::DoNotOptimize(list.result());
  }
}
BENCHMARK(BM_OpenBillsReadAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
