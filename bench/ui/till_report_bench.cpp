// A till's report at the end of a busy day: 500 sales on the fake core.
// - The report sheet with its orders open, scrolled frame by frame in a 1280 x 800 window, beside
//   the kit's data table of the same 500 rows alone in a flickable. A frame is timed from the
//   window's update request (where the scroll step is applied) to the end of its rendering; the
//   first screen of steps warms up; p50, p99 and max in milliseconds and as a share of the 16.7 ms
//   budget of a 60 Hz frame.
// - A past till's report tile tapped to the sheet's first frame (the fetch, the sheet and its first
//   rendering) on the settled history page, beside the bridge calls the tap makes, made again alone,
//   beside till_drawer_report_for awaited alone, and beside its floor: the same sheet opened from the page
//   with its report in hand, to its first frame.
// - 20 keystrokes into the close-till page's count field (each asks close_count_check for the
//   verdict), each from the key to the end of the frame showing the verdict, beside the same 20
//   close_count_check calls alone.
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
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
#include "scripted_core.h"
#include "till/report_tables.h"
#include "till/till_report_notifier.h"
#include "till/till_test_support.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_CoreBridgePlugin)
Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Velto_OrderPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FloorPlugin)
Q_IMPORT_QML_PLUGIN(Velto_TillPlugin)

namespace {

namespace api = velto::ui::core_bridge::api;
namespace cb = velto::ui::core_bridge;
using namespace velto::bench_ui;

constexpr int kSales = 500;
constexpr double kStep = 32;  // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;
constexpr int kListOrdersForTill = velto::ui::core_bridge::fn::list_order_rows_for_till;
constexpr int kTillReportFor = velto::ui::core_bridge::fn::till_drawer_report_for;

cb::TillReportView day_report() {
  cb::TillReportView r;
  r.teller_name = QStringLiteral("Mona");
  r.opened_at = QStringLiteral("2026-03-01T08:00:00Z");
  r.expected_cash_minor = 512000;
  r.opening_cash_minor = 5000;
  r.total_payments_minor = 1250000;
  r.closing_cash_declared_minor = 511900;
  r.total_tax_minor = 150000;
  r.device_code = QStringLiteral("T2");
  r.order_number_first = 1;
  r.order_number_last = kSales;
  for (const char* method : {"cash", "card", "wallet"}) {
    cb::TillReportPaymentLine line;
    line.payment_method = QString::fromLatin1(method);
    line.order_count = kSales / 3;
    line.total_minor = 416666;
    r.payment_lines.append(line);
  }
  cb::ReconciliationLineView check;
  check.payment_method_id = QStringLiteral("m1");
  check.method = QStringLiteral("Card");
  check.status = QStringLiteral("checked");
  r.reconciliation_lines = {check};
  return r;
}

QList<cb::OrderSummaryView> day_orders() {
  QList<cb::OrderSummaryView> out;
  for (int i = 0; i < kSales; ++i) {
    cb::OrderSummaryView o;
    o.id = QStringLiteral("o%1").arg(i);
    o.order_number = i + 1;
    o.display_number = QStringLiteral("T2-%1").arg(i + 1);
    o.total_minor = 2500;
    o.payment_method = i % 3 == 0 ? QStringLiteral("cash") : QStringLiteral("card");
    o.status = QStringLiteral("completed");
    o.created_at = QStringLiteral("2026-03-01T12:00:00Z");
    out.append(o);
  }
  return out;
}

// The same 500 rows as texts, for the data table alone.
class PlainRows : public QAbstractListModel {
 public:
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kSales; }
  QVariant data(const QModelIndex& index, int role) const override {
    switch (role) {
      case Qt::UserRole + 1: return QStringLiteral("o%1").arg(index.row());
      case Qt::UserRole + 2: return QStringLiteral("T2-%1").arg(index.row() + 1);
      case Qt::UserRole + 3: return QStringLiteral("1 Mar 12:00 \u00B7 Card");
      default: return QStringLiteral("25.00");
    }
  }
  QHash<int, QByteArray> roleNames() const override {
    return {{Qt::UserRole + 1, "id"}, {Qt::UserRole + 2, "number"}, {Qt::UserRole + 3, "time"}, {Qt::UserRole + 4, "total"}};
  }
};

const char* const kSheet = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    id: win
    width: 1280; height: 800; visible: true
    property var shared: null
    property Flickable scroller: null
    VeltoShell {
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            active: win.shared !== null
            sourceComponent: TillReportSheet { objectName: "sheet"; shared: win.shared; tillId: "t1"; closed: true }
        }
    }
})";

// Baseline: the data table of the same rows, not scrolling itself, in a flickable.
const char* const kTable = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var rows: null
    property Flickable scroller: flick
    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentHeight: table.height + 40
        VeltoDataTable {
            id: table
            x: 20; y: 20
            width: flick.width - 40
            model: rows
            VeltoColumn { label: "Order"; textRole: "number"; flex: 2; emphasis: true; phoneRole: "title" }
            VeltoColumn { label: "Time"; textRole: "time"; flex: 3; muted: true; phoneRole: "meta" }
            VeltoColumn { label: "Total"; textRole: "total"; width: 160; align: "end"; numeric: true }
        }
    }
})";

const char* const kHistory = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    id: win
    width: 1280; height: 800; visible: true
    property var shared: null
    VeltoShell {
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            active: win.shared !== null
            sourceComponent: TillHistoryScreen { objectName: "history"; shared: win.shared }
        }
    }
})";

// The fake core answering the report's reads, and a page over it.
struct Scene {
  velto::ui::testing::ScriptedCore scripted;
  cb::CoreHandle core;
  std::unique_ptr<velto::ui::frame::SharedState> shared;
  PlainRows rows;
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QString error;

  explicit Scene(const char* qml) {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    scripted.answer(velto::ui::core_bridge::fn::device_config, cb::DeviceConfigView{});
    scripted.answer(velto::ui::core_bridge::fn::format_money, QStringLiteral("25.00"));
    scripted.answer(velto::ui::core_bridge::fn::format_stamp, QStringLiteral("1 Mar 12:00"));
    scripted.answer(velto::ui::core_bridge::fn::payment_method_label, QStringLiteral("Card"));
    scripted.answer(kTillReportFor, velto::ui::testing::drawer_report(day_report(), 500000));
    scripted.answer(kListOrdersForTill, velto::ui::testing::order_rows(day_orders()));
    cb::TillSummaryView past;
    past.id = QStringLiteral("t1");
    past.teller_name = QStringLiteral("Mona");
    past.opened_at = QStringLiteral("2026-03-01T08:00:00Z");
    past.closed_at = QStringLiteral("2026-03-01T22:00:00Z");
    past.cash_discrepancy_minor = -100;
    scripted.answer(velto::ui::core_bridge::fn::list_tills, QList<cb::TillSummaryView>{past});
    shared = std::make_unique<velto::ui::frame::SharedState>();
    shared->set_core(core);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/report.qml")));
    root.reset(component.create());
    if (!root) {
      error = component.errorString();
      return;
    }
    root->setProperty("rows", QVariant::fromValue<QObject*>(&rows));
    root->setProperty("shared", QVariant::fromValue<QObject*>(shared.get()));
  }
  ~Scene() {
    root.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
};

void scroll(benchmark::State& state, const char* qml, bool sheet) {
  Scene scene(qml);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  QQuickItem* scroller = nullptr;
  if (window && sheet) {
    // The report loaded, its orders opened and all 500 listed.
    settle([&] { return find_any(scene.root.get(), QStringLiteral("sheet")) != nullptr; });
    QQuickItem* page = find_any(scene.root.get(), QStringLiteral("sheet"));
    auto* model = page ? qobject_cast<velto::ui::till::TillReportNotifier*>(page->property("model").value<QObject*>()) : nullptr;
    if (model) {
      settle([&] { return model->report().isValid(); });
      model->toggleExpanded();
      settle([&] { return model->orders_loaded() && find_any(scene.root.get(), QStringLiteral("till-report-order-o499")); });
    }
    scroller = find_any(scene.root.get(), QStringLiteral("till-report-body"));
  } else if (window) {
    scroller = scene.root->property("scroller").value<QQuickItem*>();
  }
  if (window == nullptr || scroller == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no report") : scene.error));
    return;
  }
  if (scroller->property("contentHeight").toDouble() <= scroller->height() + kStep) {
    state.SkipWithError("nothing to scroll");
    return;
  }
  FrameTimer timer(window, scroller, kStep);
  const int warm_up = int(window->height() / kStep) + 1;  // a screen of steps
  const std::vector<double> counted = run_frames(state, timer, warm_up, kCountedFrames, 5000);  // 5 s a frame at most
  if (counted.size() < std::size_t(kCountedFrames)) {
    state.SkipWithError("frames went unrendered");
    return;
  }
  frame_counters(state, counted);
}

void BM_ScrollTillReportWithOrders(benchmark::State& state) { scroll(state, kSheet, true); }
BENCHMARK(BM_ScrollTillReportWithOrders)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollDataTableAlone(benchmark::State& state) { scroll(state, kTable, false); }
BENCHMARK(BM_ScrollDataTableAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

// The history page settled: its tills listed, its first frame drawn and nothing left to run, so
// that what is timed after it is the tap's own work.
struct HistoryPage {
  Scene scene{kHistory};
  QQuickWindow* window = nullptr;
  QQuickItem* tile = nullptr;
  QObject* history = nullptr;
  std::unique_ptr<RenderCount> frames;

  HistoryPage() {
    window = qobject_cast<QQuickWindow*>(scene.root.get());
    if (window == nullptr) return;
    settle([&] { return find_any(scene.root.get(), QStringLiteral("till-report-tile-t1")) != nullptr; });
    tile = find_any(scene.root.get(), QStringLiteral("till-report-tile-t1"));
    QQuickItem* page = find_any(scene.root.get(), QStringLiteral("history"));
    history = page ? page->property("model").value<QObject*>() : nullptr;
    frames = std::make_unique<RenderCount>(window);
    frames->next();
    // One sheet opened and closed untimed: the sheet's types compiled and its glyphs drawn once.
    if (tile) open_and_close([&] { QMetaObject::invokeMethod(tile, "tapped"); });
  }
  bool ready() const { return tile != nullptr && history != nullptr; }

  // The sheet's body once it is there (null: not within 20 s).
  QQuickItem* body() const { return find_any(scene.root.get(), QStringLiteral("till-report-body")); }
  // Runs `open`, waits for the sheet's body and its first rendered frame, then closes the sheet
  // and waits until it is gone (a sheet still leaving is never taken for the next one's).
  template <class Open>
  void open_and_close(Open open, benchmark::State* state = nullptr, const std::function<void()>& shown_then = {}) {
    open();
    settle([&] { return body() != nullptr; });
    frames->next();
    if (state) state->PauseTiming();
    if (shown_then) shown_then();
    QPointer<QQuickItem> shown(body());
    if (QQuickItem* close = find_any(scene.root.get(), QStringLiteral("till-report-done")))
      QMetaObject::invokeMethod(close, "clicked");
    // The sheet slides out, then goes.
    settle([&] { return shown.isNull(); });
    frames->next();
    if (state) state->ResumeTiming();
  }
};

// A past till's report tile tapped, then to the first rendered frame of the sheet it opens; each
// iteration closes the sheet again (not timed).
void BM_ReportTileToSheetFrame(benchmark::State& state) {
  HistoryPage page;
  if (!page.ready()) {
    state.SkipWithError(qPrintable(page.scene.error.isEmpty() ? QStringLiteral("no report tile") : page.scene.error));
    return;
  }
  for (auto _ : state) page.open_and_close([&] { QMetaObject::invokeMethod(page.tile, "tapped"); }, &state);
}
BENCHMARK(BM_ReportTileToSheetFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

// Floor: the same sheet opened from the same page with the report already in hand (no read, no
// spinner), to its first rendered frame: the sheet's making and its first frame alone.
void BM_ReportSheetInHandToFrame(benchmark::State& state) {
  HistoryPage page;
  if (!page.ready()) {
    state.SkipWithError(qPrintable(page.scene.error.isEmpty() ? QStringLiteral("no history page") : page.scene.error));
    return;
  }
  const QVariant report = QVariant::fromValue(velto::ui::testing::drawer_report(day_report(), 500000));
  for (auto _ : state) {
    page.open_and_close([&] {
      QMetaObject::invokeMethod(page.history, "reportFetched", Q_ARG(QString, QStringLiteral("t1")), Q_ARG(QVariant, report));
    }, &state);
  }
}
BENCHMARK(BM_ReportSheetInHandToFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

// Baseline: the report's fetch awaited alone, the page settled and nothing changing on screen.
void BM_TillReportForAlone(benchmark::State& state) {
  HistoryPage page;
  for (auto _ : state) {
    auto report = api::till_drawer_report_for(page.scene.core, QStringLiteral("t1"));
    settle([&] { return report.isFinished(); });
    benchmark::DoNotOptimize(report.result());
  }
}
BENCHMARK(BM_TillReportForAlone)->Unit(benchmark::kMillisecond)->Iterations(30);

// Baseline: every bridge call one tap makes (the fetch and the sheet's sync reads of texts,
// amounts, stamps and the session), recorded from a tap and made again alone, in order.
void BM_TapReadsAlone(benchmark::State& state) {
  HistoryPage page;
  if (!page.ready()) {
    state.SkipWithError("no report tile");
    return;
  }
  // The calls from the tap to the sheet's first frame (not the close's).
  QList<velto::ui::testing::ScriptedCall> calls;
  const qsizetype first = page.scene.scripted.log().size();
  page.open_and_close([&] { QMetaObject::invokeMethod(page.tile, "tapped"); }, nullptr, [&] {
    calls = page.scene.scripted.log().mid(first);
  });
  const cb::CoreHandle& core = page.scene.core;
  int unreplayed = 0;
  const auto replay = [&](const velto::ui::testing::ScriptedCall& c) {
    const auto text = [&](const char* name) { return c.arg(QString::fromLatin1(name)).toString(); };
    const auto number = [&](const char* name) { return c.arg(QString::fromLatin1(name)).toLongLong(); };
    if (c.name == u"till_drawer_report_for") {
      auto report = api::till_drawer_report_for(core, text("till_id"));
      settle([&] { return report.isFinished(); });
      benchmark::DoNotOptimize(report.result());
    } else if (c.name == u"current_session") {
      benchmark::DoNotOptimize(api::current_session(core));
    } else if (c.name == u"device_config") {
      benchmark::DoNotOptimize(api::device_config(core));
    } else if (c.name == u"format_elapsed") {
      benchmark::DoNotOptimize(api::format_elapsed(core, number("seconds")));
    } else if (c.name == u"format_money") {
      benchmark::DoNotOptimize(api::format_money(core, number("amount_minor"), text("currency_code"),
                                                 c.arg(QStringLiteral("plus_sign")).toBool()));
    } else if (c.name == u"format_stamp") {
      benchmark::DoNotOptimize(api::format_stamp(core, text("stamp")));
    } else if (c.name == u"payment_method_label") {
      benchmark::DoNotOptimize(api::payment_method_label(core, text("code")));
    } else if (c.name == u"tr") {
      benchmark::DoNotOptimize(api::tr(core, text("key")));
    } else {
      ++unreplayed;
    }
  };
  for (auto _ : state) {
    unreplayed = 0;
    for (const auto& c : calls) replay(c);
  }
  state.counters["calls"] = double(calls.size());
  state.counters["unreplayed"] = unreplayed;
}
BENCHMARK(BM_TapReadsAlone)->Unit(benchmark::kMillisecond)->Iterations(30);

// The close-till page of the open till "t1", over the scripted core.
const char* const kClose = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    id: win
    width: 1280; height: 800; visible: true
    property var shared: null
    property var shell: null
    VeltoShell {
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            active: win.shared !== null && win.shell !== null
            sourceComponent: CloseTillScreen { objectName: "close"; shared: win.shared; shellState: win.shell }
        }
    }
})";

namespace fn = velto::ui::core_bridge::fn;

constexpr int kKeystrokes = 20;
const char* const kCounted = "5119.00";  // the drawer's cash as a teller types it

// The close page's reads answered, and its shell holding the open till.
struct CloseScene : Scene {
  std::unique_ptr<velto::ui::till::testing::FakeShell> shell;
  CloseScene() : Scene(kClose) {
    cb::TillView own;
    own.id = QStringLiteral("t1");
    own.is_open = true;
    own.teller_name = QStringLiteral("Mona");
    scripted.answer(fn::own_open_till, std::optional<cb::TillView>(own));
    scripted.answer(fn::till_figures_visible, true);
    scripted.answer(fn::till_drawer_report, velto::ui::testing::drawer_report(day_report(), 500000));
    cb::CloseTillPreviewView preview;
    scripted.answer(fn::close_till_preview, preview);
    scripted.answer(fn::list_till_orders, day_orders());
    scripted.answer(fn::till_stats_checked, cb::TillStatsView{1250000, kSales});
    cb::CloseCountCheck check;
    check.counted = true;
    check.difference_minor = -100;
    check.differs = true;
    scripted.answer(fn::close_count_check, check);
    shell = std::make_unique<velto::ui::till::testing::FakeShell>(core);
    shell->refresh();
    if (root) root->setProperty("shell", QVariant::fromValue<QObject*>(shell.get()));
  }
};

// A key pressed and let go on the window, as a keyboard sends it.
void type_key(QQuickWindow* window, QChar c) {
  const int key = c == u'.' ? Qt::Key_Period : Qt::Key_0 + (c.unicode() - u'0');
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
  QCoreApplication::sendEvent(window, &press);
  QCoreApplication::sendEvent(window, &release);
}

// Each keystroke from the key to the end of its frame; the field emptied between rounds (not
// timed).
void BM_CountFieldKeystroke(benchmark::State& state) {
  CloseScene scene;
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  QQuickItem* field = nullptr;
  if (window) {
    settle([&] { return find_any(scene.root.get(), QStringLiteral("close-count")) != nullptr; });
    field = find_any(scene.root.get(), QStringLiteral("close-count"));
  }
  QQuickItem* input = field ? field->property("input").value<QQuickItem*>() : nullptr;
  if (input == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no count field") : scene.error));
    return;
  }
  input->forceActiveFocus();
  RenderCount frames(window);
  frames.next();
  const QString typed = QString::fromLatin1(kCounted);
  std::vector<double> keys;
  QElapsedTimer clock;
  for (auto _ : state) {
    while (keys.size() < std::size_t(kKeystrokes)) {
      for (int k = 0; k < typed.size() && keys.size() < std::size_t(kKeystrokes); ++k) {
        clock.start();
        type_key(window, typed.at(k));
        frames.next();
        keys.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
      input->setProperty("text", QString());
      frames.next();
    }
  }
  state.counters["p50_ms"] = percentile(keys, 0.5);
  state.counters["p99_ms"] = percentile(keys, 0.99);
  state.counters["max_ms"] = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
  state.counters["frame_budget_share"] = percentile(keys, 0.99) / 16.7;
  state.counters["checks"] = double(scene.scripted.calls_of(fn::close_count_check));
}
BENCHMARK(BM_CountFieldKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the same 20 verdicts asked of close_count_check alone.
void BM_CloseCountCheckAlone(benchmark::State& state) {
  CloseScene scene;
  std::vector<double> calls;
  QElapsedTimer clock;
  for (auto _ : state) {
    for (int k = 0; k < kKeystrokes; ++k) {
      clock.start();
      benchmark::DoNotOptimize(api::close_count_check(scene.core, 512000, qint64{(k + 1) * 100}));
      calls.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
  }
  state.counters["p50_ms"] = percentile(calls, 0.5);
  state.counters["p99_ms"] = percentile(calls, 0.99);
}
BENCHMARK(BM_CloseCountCheckAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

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
