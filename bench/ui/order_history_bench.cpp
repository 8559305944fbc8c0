// The orders tab with a long day: 5,000 sales of this till on the UI tests' scripted fake core,
// in a 1280 x 800 window.
// - Its list, all 5,000 rows shown ("Load more" pressed until they are), scrolled frame by frame,
//   beside a plain ListView of the same rows (number, time and
//   total as Text); then search keystrokes typed into its field, each timed from the keystroke to
//   the end of the frame that shows the list it leaves (the rows filtered on the device). p50, p99
//   and max in milliseconds; the scroll's p99 also as a share of the 16.7 ms of a 60 Hz frame.
// - A row's tap to the first frame of the sale panel with its detail (lines and totals), beside
//   the three reads that tap makes (order_detail, order_receipt_view, list_order_refunds) awaited
//   alone, and beside its floor: the same panel shown with the detail already read.
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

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
#include "scripted_core.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)

namespace {

namespace api = velto::ui::core_bridge::api;
namespace cb = velto::ui::core_bridge;
using namespace velto::bench_ui;

constexpr int kSales = 5000;
constexpr double kStep = 32;  // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;
constexpr int kSearchRounds = 20;
const char* const kTyped = "12.50";  // five keystrokes: an amount as a teller types it

constexpr int kListTillOrders = velto::ui::core_bridge::fn::list_till_order_rows;

QList<cb::OrderSummaryView> sales() {
  const char* const types[] = {"dine_in", "takeaway", "delivery"};
  const char* const methods[] = {"cash", "card"};
  QList<cb::OrderSummaryView> out;
  out.reserve(kSales);
  for (int i = 0; i < kSales; ++i) {
    cb::OrderSummaryView s;
    s.id = QStringLiteral("s%1").arg(i);
    s.order_number = kSales - i;
    s.display_number = QStringLiteral("A%1").arg(kSales - i);
    s.subtotal_minor = 1000 + (i * 37) % 20000;
    s.tax_minor = s.subtotal_minor / 10;
    s.total_minor = s.subtotal_minor + s.tax_minor;
    s.status = i % 97 == 0 ? QStringLiteral("voided") : i % 10 == 0 ? QStringLiteral("refunded") : QStringLiteral("completed");
    s.created_at = QStringLiteral("2026-03-01T%1:%2:%3Z")
                       .arg(8 + (kSales - i) / 400, 2, 10, QLatin1Char('0'))
                       .arg(((kSales - i) / 7) % 60, 2, 10, QLatin1Char('0'))
                       .arg((kSales - i) % 60, 2, 10, QLatin1Char('0'));
    s.order_type = QString::fromLatin1(types[i % 3]);
    s.payment_method = QString::fromLatin1(methods[i % 2]);
    s.teller_name = QStringLiteral("Mona");
    s.unsynced = i < 20;
    out.append(s);
  }
  return out;
}

cb::OrderDetailView detail_of(const QString& id) {
  cb::OrderDetailView d;
  d.order_id = id;
  d.gross_subtotal_minor = 10350;
  d.subtotal_minor = 10000;
  d.discount_minor = 1000;
  d.tax_minor = 1227;
  for (int l = 0; l < 6; ++l) {
    cb::OrderDetailLineView line;
    line.name = QStringLiteral("Dish %1").arg(l);
    line.qty = 1 + l % 3;
    line.size_label = l % 2 ? QStringLiteral("Large") : QString();
    line.addons = {{QStringLiteral("Honey"), 500}};
    line.line_total_minor = 1500 + 100 * l;
    d.lines.append(line);
  }
  d.deals = {{QStringLiteral("Lunch"), 100}};
  return d;
}

const char* const kTab = R"(
import QtQuick
import Velto.DesignSystem
import Velto.History
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property Item screen: tab
    VeltoShell {
        anchors.fill: parent
        OrderHistoryScreen { id: tab; anchors.fill: parent; ownTillId: "till-1"; shared: win.shared }
    }
})";

// Baseline: the same rows as plain Text in a ListView of the same row height.
const char* const kPlain = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property var rows: []
    property Item screen: null
    ListView {
        anchors.fill: parent
        anchors.margins: 24
        clip: true
        model: rows
        delegate: Item {
            required property var modelData
            width: ListView.view.width
            height: 64
            Text { x: 20; y: 12; text: modelData.number; font: VeltoType.title; color: Theme.text }
            Text { x: 20; y: 36; text: modelData.at; font: VeltoType.bodySm; color: Theme.textSecondary }
            Text { anchors.right: parent.right; anchors.rightMargin: 20; y: 20; text: modelData.total; font: VeltoType.money; color: Theme.text }
        }
    }
})";

struct Scene {
  velto::ui::testing::ScriptedCore scripted;
  cb::CoreHandle core;
  std::unique_ptr<velto::ui::frame::SharedState> shared;
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QObject* history = nullptr;
  QString error;

  explicit Scene(const char* qml) {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    const QList<cb::OrderSummaryView> rows = sales();
    scripted.answer(kListTillOrders, velto::ui::testing::order_rows(rows));
    scripted.answer(velto::ui::core_bridge::fn::till_stats_checked, cb::TillStatsView{123400, kSales});
    scripted.answer(velto::ui::core_bridge::fn::sale_tax_inclusive, false);
    scripted.answer(velto::ui::core_bridge::fn::order_detail, detail_of(QStringLiteral("s0")));
    scripted.answer(velto::ui::core_bridge::fn::order_receipt_view, cb::ReceiptView{});
    scripted.answer(velto::ui::core_bridge::fn::list_order_refunds, cb::OrderRefundsView{});
    shared = std::make_unique<velto::ui::frame::SharedState>();
    shared->set_core(core);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/orders.qml")));
    root.reset(component.create());
    if (!root) {
      error = component.errorString();
      return;
    }
    if (auto* screen = root->property("screen").value<QQuickItem*>()) {
      root->setProperty("shared", QVariant::fromValue<QObject*>(shared.get()));
      history = screen->property("history").value<QObject*>();
      settle([&] { return history && history->property("filteredCount").toInt() == kSales; });
      // This till's list shows 20 rows more at each "Load more": all 5,000 of them shown.
      auto* rows = history ? history->property("rows").value<QAbstractItemModel*>() : nullptr;
      for (int k = 0; rows && rows->rowCount() < kSales && k < kSales; ++k) QMetaObject::invokeMethod(history, "showMore");
      settle([&] { return rows && rows->rowCount() == kSales; });
    } else {
      QVariantList plain;
      for (const auto& s : rows) {
        plain.append(QVariantMap{{QStringLiteral("number"), s.display_number},
                                 {QStringLiteral("at"), s.created_at},
                                 {QStringLiteral("total"), QString::number(double(s.total_minor) / 100, 'f', 2)}});
      }
      root->setProperty("rows", plain);
    }
  }
  ~Scene() {
    root.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root.get()); }
  QQuickItem* scroller() const {
    if (!root) return nullptr;
    // The orders table scrolls in its own list of the rows in view.
    if (QQuickItem* table = find(root.get(), QStringLiteral("orders-list")))
      if (auto* list = table->property("list").value<QQuickItem*>()) return list;
    return find_flickable(window()->contentItem());
  }
};

void report_frames(benchmark::State& state, const std::vector<double>& counted, const char* prefix) {
  const std::string p(prefix);
  state.counters[p + "p50_ms"] = percentile(counted, 0.5);
  state.counters[p + "p99_ms"] = percentile(counted, 0.99);
  state.counters[p + "max_ms"] = counted.empty() ? 0 : *std::max_element(counted.begin(), counted.end());
}

void scroll_then_type(benchmark::State& state, const char* qml) {
  Scene scene(qml);
  QQuickWindow* window = scene.window();
  QQuickItem* scroller = scene.scroller();
  if (window == nullptr || scroller == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no list") : scene.error));
    return;
  }
  FrameTimer timer(window, scroller, kStep);
  const int warm_up = int(window->height() / kStep) + 1;  // a screen of steps
  const std::vector<double> counted = run_frames(state, timer, warm_up, kCountedFrames);
  report_frames(state, counted, "");
  state.counters["p99_of_budget"] = percentile(counted, 0.99) / kBudgetMs;

  // The search field, keystroke by keystroke, then emptied again (not timed).
  QQuickItem* field = find(scene.root.get(), QStringLiteral("orders-search"));
  if (field == nullptr) return;
  RenderCount frames(window);
  std::vector<double> keys;
  QElapsedTimer clock;
  const QString typed = QString::fromLatin1(kTyped);
  for (int round = 0; round < kSearchRounds; ++round) {
    for (int k = 1; k <= typed.size(); ++k) {
      const QString text = typed.left(k);
      clock.start();
      field->setProperty("text", text);
      QMetaObject::invokeMethod(field, "edited", Q_ARG(QString, text));
      frames.next();
      keys.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    field->setProperty("text", QString());
    QMetaObject::invokeMethod(field, "edited", Q_ARG(QString, QString()));
    frames.next();
  }
  report_frames(state, keys, "key_");
}

void BM_ScrollOrderHistoryThenSearch(benchmark::State& state) { scroll_then_type(state, kTab); }
BENCHMARK(BM_ScrollOrderHistoryThenSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainRows(benchmark::State& state) { scroll_then_type(state, kPlain); }
BENCHMARK(BM_ScrollPlainRows)->Iterations(1)->Unit(benchmark::kMillisecond);

// A row's tap to the first rendered frame of the panel showing the sale's detail; each iteration
// taps the other of two synced sales (a queued one reads its receipt alone).
void BM_RowTapToSalePanelFrame(benchmark::State& state) {
  Scene scene(kTab);
  QQuickWindow* window = scene.window();
  if (window == nullptr || scene.history == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no tab") : scene.error));
    return;
  }
  RenderCount frames(window);
  int i = 0;
  for (auto _ : state) {
    const QString id = QStringLiteral("s%1").arg(100 + ++i % 2);
    scene.scripted.answer(velto::ui::core_bridge::fn::order_detail, detail_of(id));
    QMetaObject::invokeMethod(scene.history, "select", Q_ARG(QString, id));
    settle([&] {
      return !scene.history->property("detailLoading").toBool() && scene.history->property("detail").isValid() &&
             find(scene.root.get(), QStringLiteral("orders-sale")) != nullptr;
    });
    frames.next();
  }
}
BENCHMARK(BM_RowTapToSalePanelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Whether the sale panel shows the selected sale's detail.
bool sale_shown(Scene& scene) {
  return !scene.history->property("detailLoading").toBool() && scene.history->property("detail").isValid() &&
         find(scene.root.get(), QStringLiteral("orders-sale")) != nullptr;
}

// The pane of the sale panel with a synced sale selected and read; null (the state told) if none.
QQuickItem* pane_with_a_sale(benchmark::State& state, Scene& scene) {
  if (scene.window() == nullptr || scene.history == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no tab") : scene.error));
    return nullptr;
  }
  const QString id = QStringLiteral("s101");
  scene.scripted.answer(velto::ui::core_bridge::fn::order_detail, detail_of(id));
  QMetaObject::invokeMethod(scene.history, "select", Q_ARG(QString, id));
  QQuickItem* pane = sale_shown(scene) || settle([&] { return sale_shown(scene); })
                         ? find(scene.root.get(), QStringLiteral("orders-pane"))
                         : nullptr;
  if (pane == nullptr) state.SkipWithError("no sale panel");
  return pane;
}

// The tap's floor: the sale panel shown with its detail in hand. A sale selected and read once;
// then each iteration hides the pane (its panel lets go of the history), renders that with the
// timer paused, and shows it again to its first rendered frame: the panel made up from what the
// page already holds, no read timed.
void BM_SalePanelInHandFrame(benchmark::State& state) {
  Scene scene(kTab);
  QQuickItem* pane = pane_with_a_sale(state, scene);
  if (pane == nullptr) return;
  QQuickWindow* window = scene.window();
  const auto shown = [&] { return sale_shown(scene); };
  RenderCount frames(window);
  frames.next();
  for (auto _ : state) {
    state.PauseTiming();
    pane->setProperty("visible", false);
    frames.next();
    state.ResumeTiming();
    pane->setProperty("visible", true);
    settle(shown);
    frames.next();
  }
}
BENCHMARK(BM_SalePanelInHandFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the tap: a plain page of what the pane shows with the sale's detail (its texts,
// rectangles and marks copied as Qt's own items, bench/ui/plain_page.h), made in the pane's place
// over the same list (the pane hidden) to its first frame.
void BM_PlainSalePanelFirstFrame(benchmark::State& state) {
  Scene scene(kTab);
  QQuickItem* pane = pane_with_a_sale(state, scene);
  if (pane == nullptr) return;
  QQuickWindow* window = scene.window();
  settle_motion();
  const PlainPage page = plain_page_of(pane);
  const QPointF at = pane->mapToScene(QPointF(0, 0));
  pane->setProperty("visible", false);
  plain_page_first_frame(state, scene.engine, page, window->contentItem(), at);
}
BENCHMARK(BM_PlainSalePanelFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the three reads of a selection, started together and awaited, nothing on screen.
void BM_SaleReadsAlone(benchmark::State& state) {
  Scene scene(kPlain);
  int i = 0;
  for (auto _ : state) {
    const QString id = QStringLiteral("s%1").arg(100 + ++i % 2);
    auto detail = api::order_detail(scene.core, id);
    auto receipt = api::order_receipt_view(scene.core, id);
    auto refunds = api::list_order_refunds(scene.core, id);
    settle([&] { return detail.isFinished() && receipt.isFinished() && refunds.isFinished(); });
    benchmark::DoNotOptimize(detail.result());
  }
}
BENCHMARK(BM_SaleReadsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
