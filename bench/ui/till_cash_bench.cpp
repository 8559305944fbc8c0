// The till tab's cash and waste pages in a 1280 x 800 window.
// - The cash page with 300 movements of the open till (the UI tests' scripted fake core) scrolled
//   frame by frame, beside a plain ListView of the same rows (title, detail and amount as Text). A
//   frame is timed from the window's update request (where the scroll step is applied) to the end
//   of its rendering; p50, p99 and max in milliseconds, p99 as a share of a 60 Hz frame.
// - "Cash in / out" tapped on the till tab to the first rendered frame of the cash page, beside
//   list_cash_movements awaited alone, and beside the same page made alone over movements already
//   read (its floor: what the page itself costs, without the tab, the push or the read).
// - 20 characters typed into the waste page's search over the generated catalog (2,000 items)
//   through the real libvelto_core.so, each from the keystroke to the end of the frame that shows
//   its matches (waste_items, read on each change of the search).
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
#include "design_system/pages.h"
#include "frame/providers.h"
#include "frame/start_up.h"
#include "frame_timing.h"
#include "real_core.h"
#include "scripted_core.h"
#include "shell/shell_notifier.h"
#include "till/cash_movements_notifier.h"
#include "ui_test_support.h"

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

constexpr int kMovements = 300;
constexpr double kStep = 32;  // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;
constexpr int kTypingRounds = 10;
const char* const kTyped = "Item 1999 and 1 more";  // 20 characters

namespace fn = velto::ui::core_bridge::fn;

QList<cb::LedgerCashMovementView> movements() {
  const char* const notes[] = {"Milk from the corner shop", "Change for the float", "Cleaning supplies", "Ice"};
  QList<cb::LedgerCashMovementView> out;
  for (int i = 0; i < kMovements; ++i) {
    cb::LedgerCashMovementView m;
    m.id = QStringLiteral("m%1").arg(i);
    m.kind = i % 3 == 0 ? QStringLiteral("pay_in") : QStringLiteral("pay_out");
    m.amount_minor = (i % 3 == 0 ? 1 : -1) * (500 + (i * 137) % 9000);
    m.note = QString::fromLatin1(notes[i % 4]);
    m.moved_by_name = QStringLiteral("Mona");
    m.created_at = QStringLiteral("2026-03-01T%1:%2:00Z").arg(8 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
    out.append(m);
  }
  return out;
}

const char* const kCashPage = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property var rows: []
    CashMovementsNotifier { id: cash; shared: win.shared }
    property alias cash: cash
    VeltoShell {
        anchors.fill: parent
        CashMovementsScreen { anchors.fill: parent; cash: cash; currency: "EGP" }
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
    property var cash: null
    ListView {
        objectName: "plain-list"
        anchors.fill: parent
        anchors.margins: 24
        clip: true
        model: rows
        delegate: Item {
            required property var modelData
            width: ListView.view.width
            height: 64
            Text { x: 68; y: 12; text: modelData.title; font: VeltoType.title; color: Theme.text }
            Text { x: 68; y: 36; text: modelData.detail; font: VeltoType.bodySm; color: Theme.textSecondary }
            Text { anchors.right: parent.right; anchors.rightMargin: 20; y: 20; text: modelData.amount; font: VeltoType.money; color: Theme.text }
        }
    }
})";

const char* const kTillTab = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property alias stack: tabStack
    VeltoShell {
        anchors.fill: parent
        VeltoTabStack {
            id: tabStack
            anchors.fill: parent
            active: true
            rootPage: Component { TillScreen { shared: null; objectName: "till-tab" } }
        }
    }
})";

// The scripted core with an open till of 300 cash movements.
struct Scripted {
  velto::ui::testing::ScriptedCore scripted;
  cb::CoreHandle core;
  std::unique_ptr<velto::ui::frame::SharedState> shared;
  Scripted() {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    cb::SessionSnapshot session;
    session.user_id = QStringLiteral("u1");
    session.display_name = QStringLiteral("Mona");
    session.role = QStringLiteral("teller");
    session.currency_code = QStringLiteral("EGP");
    scripted.answer(fn::current_session, std::optional<cb::SessionSnapshot>(session));
    scripted.answer(fn::till_lock, cb::TillLockView{});
    scripted.answer(fn::app_route, cb::CoreEnums::AppRoute::Order);
    cb::TillView till;
    till.id = QStringLiteral("t1");
    till.status = QStringLiteral("open");
    till.is_open = true;
    scripted.answer(fn::own_open_till, std::optional<cb::TillView>(till));
    scripted.answer(fn::refresh_till, std::optional<cb::TillView>(till));
    scripted.answer(fn::can, true);
    scripted.answer(fn::till_figures_visible, true);
    scripted.answer(fn::branch_open_tills, QList<cb::BranchOpenTillView>{});
    scripted.answer(fn::list_cash_movements, movements());
    scripted.answer(fn::list_till_orders, QList<cb::OrderSummaryView>{});
    scripted.answer(fn::open_bills_notice, std::optional<cb::OpenBillsNoticeView>{});
    scripted.answer(fn::check_till_elsewhere, std::optional<cb::TillElsewhereView>{});
    scripted.answer(fn::suggested_opening_cash_minor, qint64{5000});
    scripted.answer(fn::till_stats_checked, cb::TillStatsView{4200, 3});
    cb::TillReportView report;
    report.synced = true;
    scripted.answer(fn::till_drawer_report, velto::ui::testing::drawer_report(report));
    shared = std::make_unique<velto::ui::frame::SharedState>();
    shared->set_core(core);
  }
  ~Scripted() {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
};

struct Page {
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QString error;
  Page(const char* qml, const QVariantMap& properties) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/till.qml")));
    root.reset(component.createWithInitialProperties(properties));
    if (!root) error = component.errorString();
  }
  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root.get()); }
};

void scroll(benchmark::State& state, const char* qml) {
  Scripted core;
  QVariantList plain;
  for (const auto& m : movements()) {
    plain.append(QVariantMap{{QStringLiteral("title"), (m.amount_minor < 0 ? QStringLiteral("Pay out · ") : QStringLiteral("Pay in · ")) + m.note},
                             {QStringLiteral("detail"), m.moved_by_name + QStringLiteral(" · ") + m.created_at},
                             {QStringLiteral("amount"), QString::number(double(m.amount_minor) / 100, 'f', 2)}});
  }
  Page page(qml, {{QStringLiteral("shared"), QVariant::fromValue<QObject*>(core.shared.get())},
                  {QStringLiteral("rows"), plain}});
  QQuickWindow* window = page.window();
  if (window == nullptr) {
    state.SkipWithError(qPrintable(page.error));
    return;
  }
  if (auto* cash = page.root->property("cash").value<QObject*>()) {
    QAbstractItemModel* rows = cash->property("movements").value<QAbstractItemModel*>();
    settle([&] { return rows && rows->rowCount() == kMovements; });
  }
  settle([&] {
    QQuickItem* f = find_flickable(window->contentItem());
    return f && f->property("contentHeight").toDouble() > 4 * window->height();
  });
  QQuickItem* scroller = find_flickable(window->contentItem());
  if (scroller == nullptr) {
    state.SkipWithError("no scroller");
    return;
  }
  FrameTimer timer(window, scroller, kStep);
  const int warm_up = int(window->height() / kStep) + 1;  // a screen of steps
  const std::vector<double> counted = run_frames(state, timer, warm_up, kCountedFrames);
  frame_counters(state, counted);
}

void BM_ScrollCashPage(benchmark::State& state) { scroll(state, kCashPage); }
BENCHMARK(BM_ScrollCashPage)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainCashRows(benchmark::State& state) { scroll(state, kPlain); }
BENCHMARK(BM_ScrollPlainCashRows)->Iterations(1)->Unit(benchmark::kMillisecond);

// "Cash in / out" on the drawer home to the first rendered frame of the cash page; the page goes
// back between taps with the timer paused.
void BM_CashLinkToFirstFrame(benchmark::State& state) {
  Scripted core;
  velto::ui::shell::ShellNotifier shell(core.core, nullptr, std::function<void()>{}, velto::ui::shell::CapabilityTest{});
  Page page(kTillTab, {});
  QQuickWindow* window = page.window();
  QQuickItem* tab = window ? find(page.root.get(), QStringLiteral("till-tab")) : nullptr;
  if (tab == nullptr) {
    settle([&] { return window && (tab = find(page.root.get(), QStringLiteral("till-tab"))); });
  }
  if (tab == nullptr) {
    state.SkipWithError(qPrintable(page.error.isEmpty() ? QStringLiteral("no till tab") : page.error));
    return;
  }
  tab->setProperty("shellState", QVariant::fromValue<QObject*>(&shell));
  tab->setProperty("shared", QVariant::fromValue(core.shared.get()));
  QQuickItem* link = nullptr;
  settle([&] { return (link = find(page.root.get(), QStringLiteral("till-link-cash"))) != nullptr; });
  QObject* stack = page.root->property("stack").value<QObject*>();
  if (link == nullptr || stack == nullptr) {
    state.SkipWithError("no drawer home");
    return;
  }
  settle([&] { return link->property("value").toString().contains(QString::number(kMovements)); });
  RenderCount frames(window);
  frames.next();
  for (auto _ : state) {
    QMetaObject::invokeMethod(link, "tapped");
    settle([&] { return find(page.root.get(), QStringLiteral("screen-cash")) != nullptr; });
    frames.next();
    state.PauseTiming();
    velto::ui::VeltoPages::instance()->pop(stack->property("currentItem").value<QQuickItem*>());
    settle([&] { return stack->property("depth").toInt() == 1 && !stack->property("busy").toBool(); });
    frames.next();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CashLinkToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor under any tap to a page of these rows: a plain ListView of the 300 rows made and
// rendered to its first frame (made and gone between iterations with the timer paused).
void BM_PlainCashRowsFirstFrame(benchmark::State& state) {
  Scripted core;
  QVariantList plain;
  for (const auto& m : movements()) {
    plain.append(QVariantMap{{QStringLiteral("title"), m.note}, {QStringLiteral("detail"), m.moved_by_name},
                             {QStringLiteral("amount"), QString::number(double(m.amount_minor) / 100, 'f', 2)}});
  }
  for (auto _ : state) {
    Page page(kPlain, {{QStringLiteral("rows"), plain}});
    QQuickWindow* window = page.window();
    if (window == nullptr) {
      state.SkipWithError(qPrintable(page.error));
      return;
    }
    RenderCount frames(window);
    frames.next();
    state.PauseTiming();
    page.root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainCashRowsFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the tap above: the cash page itself, made and rendered to its first frame in a
// window of its own over a model whose 300 movements were read before (made and gone between
// iterations with the timer paused).
const char* const kCashPageAlone = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property CashMovementsNotifier cash: null
    VeltoShell {
        anchors.fill: parent
        CashMovementsScreen { objectName: "screen-cash"; anchors.fill: parent; cash: win.cash; currency: "EGP" }
    }
})";

void BM_CashPageAloneFirstFrame(benchmark::State& state) {
  Scripted core;
  velto::ui::till::CashMovementsNotifier cash(core.core, core.shared.get(), nullptr);
  settle([&] { return cash.movements()->rowCount() == kMovements; });
  if (cash.movements()->rowCount() != kMovements) {
    state.SkipWithError("the movements were not read");
    return;
  }
  for (auto _ : state) {
    Page page(kCashPageAlone, {{QStringLiteral("cash"), QVariant::fromValue<QObject*>(&cash)}});
    QQuickWindow* window = page.window();
    if (window == nullptr) {
      state.SkipWithError(qPrintable(page.error));
      return;
    }
    RenderCount frames(window);
    frames.next();
    state.PauseTiming();
    page.root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CashPageAloneFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the page's list read, awaited alone with nothing on screen.
void BM_ListCashMovementsAlone(benchmark::State& state) {
  Scripted core;
  for (auto _ : state) {
    auto list = api::list_cash_movements(core.core);
    settle([&] { return list.isFinished(); });
    benchmark::DoNotOptimize(list.result());
  }
}
BENCHMARK(BM_ListCashMovementsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

const char* const kWastePage = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    VeltoShell {
        anchors.fill: parent
        WasteScreen { objectName: "waste-page"; anchors.fill: parent; shared: win.shared; currency: "EGP" }
    }
})";

// 20 keystrokes into the waste search through the real core, each to the end of its frame; the
// field is emptied between rounds (not timed). A menu item is picked with a quantity first, so the
// page shows its stock preview while the matches change.
void BM_WasteSearchKeystroke(benchmark::State& state) {
  cb::VeltoCore::stop();
  cb::CoreBridge::instance().reset_for_testing();
  velto::ui::testing::RealCore real;
  if (!real.start().valid() ||
      !real.sign_in("branch_manager", R"([{"resource":"tills","action":"create","granted":true},)"
                                      R"({"resource":"inventory_waste","action":"create","granted":true}])") ||
      !real.serve_catalog(velto::testing::generate_catalog(velto::testing::CatalogShape{}))) {
    state.SkipWithError(qPrintable(QStringLiteral("the real core did not start: ") + real.last_error()));
    return;
  }
  auto opened = api::open_till(real.core(), 0, std::nullopt);
  velto::ui::testing::settle_until([&] { return opened.isFinished(); });
  velto::ui::frame::SharedState shared;
  shared.set_core(real.core());
  {
    Page page(kWastePage, {{QStringLiteral("shared"), QVariant::fromValue<QObject*>(&shared)}});
    QQuickWindow* window = page.window();
    QQuickItem* screen = window ? find(page.root.get(), QStringLiteral("waste-page")) : nullptr;
    QObject* waste = screen ? screen->property("model").value<QObject*>() : nullptr;
    QQuickItem* field = window ? find(page.root.get(), QStringLiteral("waste-search")) : nullptr;
    if (waste == nullptr || field == nullptr) {
      state.SkipWithError(qPrintable(page.error.isEmpty() ? QStringLiteral("no waste page") : page.error));
      return;
    }
    settle([&] { return !waste->property("matches").toList().isEmpty(); });
    QMetaObject::invokeMethod(waste, "pick", Q_ARG(int, 0));
    waste->setProperty("quantity", QStringLiteral("2"));
    RenderCount frames(window);
    frames.next();
    std::vector<double> keys;
    QElapsedTimer clock;
    const QString typed = QString::fromLatin1(kTyped);
    for (auto _ : state) {
      for (int round = 0; round < kTypingRounds; ++round) {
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
    }
    state.counters["p50_ms"] = percentile(keys, 0.5);
    state.counters["p99_ms"] = percentile(keys, 0.99);
    state.counters["max_ms"] = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
    state.counters["preview"] = waste->property("hasPreview").toBool() ? 1 : 0;
    // The core's part of a keystroke: the same searches asked of waste_items alone.
    std::vector<double> core_only;
    for (int round = 0; round < kTypingRounds; ++round) {
      for (int k = 1; k <= typed.size(); ++k) {
        clock.start();
        benchmark::DoNotOptimize(api::waste_items(real.core(), typed.left(k)));
        core_only.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
    }
    state.counters["core_p50_ms"] = percentile(core_only, 0.5);
    state.counters["core_p99_ms"] = percentile(core_only, 0.99);
  }
  cb::VeltoCore::stop();
  cb::CoreBridge::instance().reset_for_testing();
}
BENCHMARK(BM_WasteSearchKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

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
