// The charge sheet of a 40-line walk-in cart, in an 880 x 700 dialog on a 1280 x 800 window.
// - Cash typed into the tendered field, 8 keystrokes a round, frame by frame: each keystroke is
//   timed from the key to the end of the frame that shows it (the core's tender arithmetic runs
//   on it). Through the real libvelto_core.so (a temporary store, the service stand-in on
//   127.0.0.1, a till open), beside the same sheet on the scripted fake core answering at once;
//   p50, p99 and max in milliseconds and as a share of the 16.7 ms of a 60 Hz frame.
// - The Charge tap to the loaded sheet's first frame (a checkout started, its loads, the sheet
//   built and rendered), beside the start loads' calls alone, awaited one after another, through
//   the real core.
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

#include "checkout/charge_sheet.h"
#include "checkout/checkout_notifier.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "frame/start_up.h"
#include "frame/timer_source.h"
#include "frame_timing.h"
#include "plain_page.h"
#include "real_core.h"
#include "scripted_core.h"
#include "testing/generated_catalog.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)

namespace {

namespace cb = velto::ui::core_bridge;
namespace api = velto::ui::core_bridge::api;
using velto::ui::checkout::CartTarget;
using velto::ui::checkout::ChargeSheet;
using velto::ui::checkout::CheckoutNotifier;
using namespace velto::bench_ui;

constexpr int kLines = 40;
constexpr int kRounds = 40;  // of 8 keystrokes
constexpr qint64 kWaitMs = 30000;  // the real core's waits are given longer than the usual 20 s
const char kKeys[] = "1234.567";

const char* const kSheet = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property ChargeSheet sheet: null
    // The dialog's view stands while this is true: it closes first, as the program closes a sheet,
    // while its sheet still stands, so no binding of it reads a sheet that is gone.
    property bool open: true
    VeltoShell {
        anchors.fill: parent
        Rectangle {
            anchors.centerIn: parent
            width: 880; height: 700; radius: 20
            color: Theme.surface
            Loader {
                anchors.fill: parent
                active: win.sheet !== null && win.open
                sourceComponent: ChargeSheetView { sheet: win.sheet }
            }
        }
    }
})";

// The real core signed in with a till open and kLines lines in the walk-in cart.
struct RealScene {
  velto::ui::testing::RealCore real;
  QString till_id, error;
  bool ready = false;
  RealScene() {
    if (!real.start().valid()) {
      error = QStringLiteral("the core did not start");
      return;
    }
    if (!real.sign_in("teller", R"([{"resource":"tills","action":"create","granted":true},)"
                                R"({"resource":"payments","action":"create","granted":true},)"
                                R"({"resource":"orders","action":"create","granted":true}])") ||
        !real.serve_catalog(velto::testing::generate_catalog(velto::testing::plain_menu(kLines)))) {
      error = real.last_error();
      return;
    }
    auto opened = api::open_till(real.core(), 0, std::nullopt);
    settle([&] { return opened.isFinished(); }, kWaitMs);
    const auto till = api::own_open_till(real.core());
    if (!till.ok() || !till.value()) {
      error = QStringLiteral("no till");
      return;
    }
    till_id = till.value()->id;
    auto items = api::list_menu_items(real.core());
    settle([&] { return items.isFinished(); }, kWaitMs);
    const auto listed = items.result();
    if (!listed.ok() || listed.value().size() < kLines) {
      error = QStringLiteral("no menu");
      return;
    }
    for (int i = 0; i < kLines; ++i) {
      const auto& item = listed.value()[i];
      auto added = api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor);
      settle([&] { return added.isFinished(); }, kWaitMs);
    }
    ready = true;
  }
};

// The scripted core answering the sheet's loads and its tender arithmetic at once.
struct ScriptedScene {
  velto::ui::testing::ScriptedCore scripted;
  cb::CoreHandle core;
  ScriptedScene() {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    cb::SessionSnapshot session;
    session.user_id = QStringLiteral("u1");
    session.currency_code = QStringLiteral("EGP");
    scripted.answer(velto::ui::core_bridge::fn::current_session, std::optional<cb::SessionSnapshot>(session));
    scripted.answer(velto::ui::core_bridge::fn::device_config, cb::DeviceConfigView{});
    cb::PaymentMethodView cash, card;
    cash.id = QStringLiteral("cash");
    cash.label = QStringLiteral("Cash");
    cash.is_cash = true;
    cash.icon = QStringLiteral("cash");
    card.id = QStringLiteral("card");
    card.label = QStringLiteral("Card");
    card.icon = QStringLiteral("card");
    scripted.answer(velto::ui::core_bridge::fn::available_payment_methods, QList<cb::PaymentMethodView>{cash, card});
    scripted.answer(velto::ui::core_bridge::fn::org_logo_local_path, std::optional<QString>());
    cb::CartTotals totals;
    totals.item_count = kLines;
    totals.subtotal_minor = totals.total_minor = 123450;
    scripted.answer(velto::ui::core_bridge::fn::cart_totals, totals);
    scripted.answer(velto::ui::core_bridge::fn::cart_reward_lines, QList<cb::RewardLineInput>{});
    cb::TenderSummaryView tender;
    tender.due_minor = tender.cash_due_minor = 123450;
    tender.due_label_key = QStringLiteral("order.total");
    tender.change_is_final = true;
    scripted.answer(velto::ui::core_bridge::fn::tender_summary, tender);
    scripted.answer(velto::ui::core_bridge::fn::split_auto_fill, std::optional<cb::CheckoutSplit>());
    scripted.answer(velto::ui::core_bridge::fn::cash_quick_tenders, QList<cb::CashQuickTenderView>{{150000, QStringLiteral("1500")}, {200000, QStringLiteral("2000")}});
  }
  ~ScriptedScene() {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
};

// A checkout of the walk-in cart and its sheet in the dialog, loaded, cash chosen.
struct Sheet {
  // The dialog's view closed and gone, its sheet let go: the program's order.
  void close() {
    if (!root) return;
    root->setProperty("open", false);
    settle([&] { return find_any_item(window->contentItem(), QStringLiteral("charge-sheet")) == nullptr; }, kWaitMs);
    root->setProperty("sheet", QVariant::fromValue<QObject*>(nullptr));
    sheet.reset();
    root->setProperty("open", true);
  }
  velto::ui::frame::ManualTimerSource timers;
  std::unique_ptr<CheckoutNotifier> model;
  std::unique_ptr<ChargeSheet> sheet;
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
  QString error;
  // `engine`: the program's one engine (kept across sheets, as the app keeps its own).
  Sheet(QQmlEngine& engine, const cb::CoreHandle& core, const QString& till_id) {
    CheckoutNotifier::Deps deps;
    deps.core = core;
    deps.timers = &timers;
    model = std::make_unique<CheckoutNotifier>(std::move(deps));
    QQmlComponent component(&engine);
    component.setData(kSheet, QUrl(QStringLiteral("qrc:/bench/charge.qml")));
    root.reset(component.create());
    window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
      error = component.errorString();
      return;
    }
    model->start(CartTarget{}, false, till_id);
    sheet = std::make_unique<ChargeSheet>(model.get());
    root->setProperty("sheet", QVariant::fromValue<QObject*>(sheet.get()));
    settle([&] { return model->loaded(); }, kWaitMs);
    for (const auto& m : model->payment_methods())
      if (m.is_cash) model->select_method(m.id);
  }
  ~Sheet() {
    if (window) close();
    root.reset();
    sheet.reset();
    model.reset();
  }
};

QQmlEngine& engine() {
  static QQmlEngine* e = [] {
    auto* made = new QQmlEngine;
    made->addImportPath(QStringLiteral("qrc:/qt/qml"));
    return made;
  }();
  return *e;
}

void type_cash(benchmark::State& state, const cb::CoreHandle& core, const QString& till_id) {
  Sheet s(engine(), core, till_id);
  if (!s.window || !s.model->loaded()) {
    state.SkipWithError(qPrintable(s.error.isEmpty() ? QStringLiteral("the sheet did not load") : s.error));
    return;
  }
  RenderCount frames(s.window);
  settle([&] { return find_any_item(s.window->contentItem(), QStringLiteral("charge-tendered")) != nullptr; }, kWaitMs);
  QQuickItem* field = find_any_item(s.window->contentItem(), QStringLiteral("charge-tendered"));
  QQuickItem* input = field ? field->property("input").value<QQuickItem*>() : nullptr;
  if (!input) {
    state.SkipWithError("no tendered field");
    return;
  }
  const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
  QTest::mouseClick(s.window, Qt::LeftButton, {}, centre.toPoint());
  settle([&] { return input->hasActiveFocus(); }, kWaitMs);
  std::vector<double> keys;
  QElapsedTimer clock;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      input->setProperty("text", QString());
      for (const char key : std::string_view(kKeys)) {
        const int before = frames.count();
        clock.start();
        QTest::keyClick(s.window, key);
        s.window->requestUpdate();
        frames.wait_past(before, kWaitMs);
        keys.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
    }
  }
  const std::vector<double> counted(keys.begin() + 8, keys.end());  // the first round warms up
  frame_counters(state, counted);
}

// Each benchmark makes its own scene: the real core and the scripted one take the bridge in turn.
void BM_TypeCashRealCore(benchmark::State& state) {
  RealScene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  type_cash(state, scene.real.core(), scene.till_id);
}
BENCHMARK(BM_TypeCashRealCore)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TypeCashScriptedCore(benchmark::State& state) {
  ScriptedScene scene;
  type_cash(state, scene.core, QStringLiteral("till-1"));
}
BENCHMARK(BM_TypeCashScriptedCore)->Iterations(1)->Unit(benchmark::kMillisecond);

// The Charge tap to the rendered first frame of the loaded sheet: a checkout started, its loads
// awaited, the sheet's view made in the window that stands (as the app's does) and rendered.
void BM_ChargeTapToLoadedSheet(benchmark::State& state) {
  RealScene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  Sheet s(engine(), scene.real.core(), scene.till_id);  // the window, and the sheet's QML compiled once
  if (!s.window) {
    state.SkipWithError(qPrintable(s.error));
    return;
  }
  RenderCount frames(s.window);
  for (auto _ : state) {
    state.PauseTiming();
    s.close();
    CheckoutNotifier::Deps deps;
    deps.core = scene.real.core();
    deps.timers = &s.timers;
    s.model = std::make_unique<CheckoutNotifier>(std::move(deps));
    state.ResumeTiming();
    s.model->start(CartTarget{}, false, scene.till_id);
    settle([&] { return s.model->loaded(); }, kWaitMs);
    s.sheet = std::make_unique<ChargeSheet>(s.model.get());
    s.root->setProperty("sheet", QVariant::fromValue<QObject*>(s.sheet.get()));
    frames.next(kWaitMs);
  }
}
BENCHMARK(BM_ChargeTapToLoadedSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the calls the start makes for a cart, awaited one after another, nothing on screen.
void BM_StartLoadsAlone(benchmark::State& state) {
  RealScene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  const cb::CoreHandle& core = scene.real.core();
  for (auto _ : state) {
    auto methods = api::available_payment_methods(core);
    settle([&] { return methods.isFinished(); }, kWaitMs);
    benchmark::DoNotOptimize(api::org_logo_local_path(core));
    auto totals = api::cart_totals(core, std::nullopt);
    settle([&] { return totals.isFinished(); }, kWaitMs);
    benchmark::DoNotOptimize(api::cart_reward_lines(core, std::nullopt));
    benchmark::DoNotOptimize(totals.result());
  }
}
BENCHMARK(BM_StartLoadsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the Charge tap: the same sheet's view made over a checkout whose loads have already
// ended, and its first frame rendered (the frame's own cost, no call to the core timed).
void BM_LoadedSheetFirstFrameAlone(benchmark::State& state) {
  RealScene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  Sheet s(engine(), scene.real.core(), scene.till_id);
  if (!s.window) {
    state.SkipWithError(qPrintable(s.error));
    return;
  }
  RenderCount frames(s.window);
  for (auto _ : state) {
    state.PauseTiming();
    s.close();
    CheckoutNotifier::Deps deps;
    deps.core = scene.real.core();
    deps.timers = &s.timers;
    s.model = std::make_unique<CheckoutNotifier>(std::move(deps));
    s.model->start(CartTarget{}, false, scene.till_id);
    settle([&] { return s.model->loaded(); }, kWaitMs);
    state.ResumeTiming();
    s.sheet = std::make_unique<ChargeSheet>(s.model.get());
    s.root->setProperty("sheet", QVariant::fromValue<QObject*>(s.sheet.get()));
    frames.next(kWaitMs);
  }
}
BENCHMARK(BM_LoadedSheetFirstFrameAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the Charge tap: a plain page of what the loaded sheet shows (its texts, rectangles
// and marks copied as Qt's own items, bench/ui/plain_page.h), made in the same window to its first
// frame.
void BM_PlainChargePageFirstFrame(benchmark::State& state) {
  RealScene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  Sheet s(engine(), scene.real.core(), scene.till_id);
  QQuickItem* view = s.window ? find_any_item(s.window->contentItem(), QStringLiteral("charge-sheet")) : nullptr;
  if (view == nullptr && s.window) {
    settle([&] { return (view = find_any_item(s.window->contentItem(), QStringLiteral("charge-sheet"))) != nullptr; },
           kWaitMs);
  }
  if (view == nullptr) {
    state.SkipWithError(qPrintable(s.error.isEmpty() ? QStringLiteral("no sheet") : s.error));
    return;
  }
  settle_motion();
  const PlainPage page = plain_page_of(view);
  const QPointF at = view->mapToScene(QPointF(0, 0));
  view->setVisible(false);  // made untimed, drawing nothing under the plain page
  plain_page_first_frame(state, engine(), page, s.window->contentItem(), at);
}
BENCHMARK(BM_PlainChargePageFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
