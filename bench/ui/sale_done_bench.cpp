// A counter sale's end through the real libvelto_core.so (a temporary store, the service stand-in
// on 127.0.0.1, a till open, a teller signed in), a walk-in cart of three lines, in the charge flow
// as the shell runs it (ChargeRunner over a ChargeDesk in a 1280 x 800 window, the centred dialog):
// - the Charge button tapped on the loaded sheet (cash, the amount due tendered) to the first
//   rendered frame that holds the done card, beside the bridge's `checkout` of the same cart, alone;
// - the flow from its start on the cart (the sheet opened, its loads, cash and "Exact", which
//   charges) to the done card's first frame, beside the same bridge calls alone, one after another: the sheet's
//   loads (available_payment_methods, org_logo_local_path, cart_totals, cart_reward_lines) and
//   `checkout`.
// The cart is filled again (cart_add) before each sale, untimed. No printer is set: the done card
// says the receipt did not print, and no receipt is rendered.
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

#include <memory>
#include <optional>
#include <vector>

#include "checkout/charge_desk.h"
#include "checkout/charge_flow.h"
#include "checkout/charge_sheet.h"
#include "checkout/checkout_notifier.h"
#include "checkout/done_sale.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "frame/providers.h"
#include "frame/start_up.h"
#include "frame/timer_source.h"
#include "frame_timing.h"
#include "real_core.h"
#include "testing/generated_catalog.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)

namespace {

namespace cb = velto::ui::core_bridge;
namespace api = velto::ui::core_bridge::api;
using velto::ui::checkout::ChargeDesk;
using velto::ui::checkout::ChargeFlow;
using velto::ui::checkout::ChargeSheet;
using velto::ui::checkout::CheckoutNotifier;
using velto::ui::checkout::DoneSaleNotifier;
using namespace velto::bench_ui;

constexpr int kLines = 3;
constexpr qint64 kWaitMs = 30000;

const char* const kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: win
    required property ChargeDesk desk
    width: 1280; height: 800; visible: true
    color: Theme.ground
    function start() {
        return runner.start({ kind: "cart", tableId: null }, o => {}, {})
    }
    // The floor's card: the runner's own done card, shown the way the runner shows it.
    property DoneSaleNotifier done: null
    property Item card: null
    property int answered: 0
    function showCard(sale) {
        win.done = sale
        Overlays.showVeltoTopCard(shell, cardContent, { top: 76, start: 24, end: 24 }, "notYet")
            .answered.connect(() => { win.answered += 1 })
    }
    function closeCard() {
        if (win.card)
            Overlays.close(win.card, "notYet")
        win.card = null
    }
    Component {
        id: cardContent
        DoneCardView {
            done: win.done
            phone: false
            Component.onCompleted: win.card = this
        }
    }
    VeltoShell {
        id: shell
        anchors.fill: parent
        ChargeRunner { id: runner; desk: win.desk; phone: false }
    }
})";

// The real core signed in with a till open and a menu of kLines items.
struct Scene {
  velto::ui::testing::RealCore real;
  QString till_id, error;
  QList<cb::MenuItemView> items;
  bool ready = false;
  Scene() {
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
    auto listed = api::list_menu_items(real.core());
    settle([&] { return listed.isFinished(); }, kWaitMs);
    const auto menu = listed.result();
    if (!menu.ok() || menu.value().size() < kLines) {
      error = QStringLiteral("no menu");
      return;
    }
    items = menu.value().mid(0, kLines);
    ready = fill_cart();
  }
  // The walk-in cart's lines, one of each item (the cart is empty: a sale took it).
  bool fill_cart() {
    for (const auto& item : items) {
      auto added = api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor);
      if (!settle([&] { return added.isFinished(); }, kWaitMs)) return false;
      if (!added.result().ok()) return false;
    }
    return true;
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

// The charge flow's window over a desk on the scene's core.
struct Flow {
  velto::ui::frame::QtTimerSource timers;
  velto::ui::frame::SharedState shared;
  std::unique_ptr<ChargeDesk> desk;
  std::unique_ptr<QQuickWindow> window;
  QString error;
  explicit Flow(Scene& scene) {
    CheckoutNotifier::Deps deps;
    deps.core = scene.real.core();
    deps.shared = &shared;
    deps.timers = &timers;
    deps.now_utc = [] { return QDateTime::currentDateTimeUtc(); };
    const QString till = scene.till_id;
    desk = std::make_unique<ChargeDesk>(std::move(deps),
                                        ChargeFlow::Reads{[till] { return std::optional<QString>(till); }, {}});
    QQmlComponent component(&engine());
    component.setData(kFrame, QUrl(QStringLiteral("qrc:/bench/sale_done.qml")));
    window.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{QStringLiteral("desk"), QVariant::fromValue(desk.get())}})));
    if (!window) error = component.errorString();
  }
  ~Flow() {
    window.reset();
    desk.reset();
  }
  QQuickItem* item(const QString& name) const { return find_item(window->contentItem(), name); }
  bool start() {
    QVariant started;
    QMetaObject::invokeMethod(window.get(), "start", Q_RETURN_ARG(QVariant, started));
    return started.toBool();
  }
  bool loaded() const { return desk->sheet() != nullptr && desk->sheet()->loaded(); }
  // Cash chosen; the amount due tendered, for the Charge button to take.
  void cash_tendered() {
    ChargeSheet* sheet = desk->sheet();
    for (const auto& m : sheet->model()->payment_methods()) {
      if (m.is_cash) sheet->selectMethod(m.id);
    }
    sheet->model()->set_tendered(sheet->property("dueMinor").toLongLong());
  }
  // Cash chosen and "Exact", which charges the amount due.
  void exact() {
    ChargeSheet* sheet = desk->sheet();
    for (const auto& m : sheet->model()->payment_methods()) {
      if (m.is_cash) sheet->selectMethod(m.id);
    }
    sheet->exact();
  }
  // The done card of the last sale put away, and nothing left on the overlay stack.
  bool clear() {
    desk->closeDone();
    return settle([&] { return item(QStringLiteral("done-card")) == nullptr && item(QStringLiteral("charge-dialog")) == nullptr; },
                  kWaitMs);
  }
};

// The first frame rendered once the done card is there.
bool done_card_frame(Flow& flow, RenderCount& frames) {
  if (!settle([&] { return flow.item(QStringLiteral("done-card")) != nullptr; }, kWaitMs)) return false;
  frames.next(kWaitMs);
  return true;
}

// Runs `sale` once per iteration on a cart filled afresh (the scene's first cart for the first) and
// times it from where it starts `clock` to its end; then `after` (untimed: the done card cleared).
// Each answers an error, empty when it went as it should.
template <typename Sale, typename After>
void each_sale(benchmark::State& state, Scene& scene, Sale&& sale, After&& after) {
  QElapsedTimer clock;
  bool first = true;
  for (auto _ : state) {
    if (!first && !scene.fill_cart()) {
      state.SkipWithError("the cart could not be filled");
      return;
    }
    first = false;
    QString error = sale(clock);
    const qint64 timed = clock.nsecsElapsed();
    if (error.isEmpty()) error = after();
    if (!error.isEmpty()) {
      state.SkipWithError(qPrintable(error));
      return;
    }
    state.SetIterationTime(double(timed) / 1e9);
  }
}

// The Charge button tapped on the loaded sheet (cash, the amount due tendered) to the done card's
// first frame.
void BM_ChargeTapToDoneCard(benchmark::State& state) {
  Scene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  Flow flow(scene);
  if (!flow.window) {
    state.SkipWithError(qPrintable(flow.error));
    return;
  }
  RenderCount frames(flow.window.get());
  each_sale(state, scene, [&](QElapsedTimer& clock) -> QString {
    if (!flow.start() || !settle([&] { return flow.loaded(); }, kWaitMs)) return QStringLiteral("the sheet did not load");
    flow.cash_tendered();
    // The button where it stays (the dialog has come in), as a person taps it.
    QPointF last(-1, -1);
    QQuickItem* button = nullptr;
    settle([&] {
      button = flow.item(QStringLiteral("charge-charge"));
      if (button == nullptr || !button->isEnabled()) return false;
      const QPointF at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
      if (at == last) return true;
      last = at;
      frames.next(kWaitMs);
      return false;
    }, kWaitMs);
    if (button == nullptr) return QStringLiteral("no Charge button");
    clock.start();
    QTest::mouseClick(flow.window.get(), Qt::LeftButton, {}, last.toPoint());
    return done_card_frame(flow, frames) ? QString() : QStringLiteral("no done card");
  }, [&] { return flow.clear() ? QString() : QStringLiteral("the done card stayed"); });
}
BENCHMARK(BM_ChargeTapToDoneCard)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The flow's start on the cart to the done card's first frame: the sheet opened and loaded, cash
// chosen and "Exact" (which charges).
void BM_CartToDoneCard(benchmark::State& state) {
  Scene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  Flow flow(scene);
  if (!flow.window) {
    state.SkipWithError(qPrintable(flow.error));
    return;
  }
  RenderCount frames(flow.window.get());
  each_sale(state, scene, [&](QElapsedTimer& clock) -> QString {
    clock.start();
    if (!flow.start() || !settle([&] { return flow.loaded(); }, kWaitMs)) return QStringLiteral("the sheet did not load");
    flow.exact();
    return done_card_frame(flow, frames) ? QString() : QStringLiteral("no done card");
  }, [&] { return flow.clear() ? QString() : QStringLiteral("the done card stayed"); });
}
BENCHMARK(BM_CartToDoneCard)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The cash sale's checkout of the same cart, the amount due tendered, alone.
cb::CheckoutInput cash_exact(const cb::CoreHandle& core) {
  cb::CheckoutInput input;
  auto methods = api::available_payment_methods(core);
  settle([&] { return methods.isFinished(); }, kWaitMs);
  const auto listed = methods.result();
  if (listed.ok()) {
    for (const auto& m : listed.value()) {
      if (m.is_cash) input.payment_method_id = m.id;
    }
  }
  auto totals = api::cart_totals(core, std::nullopt);
  settle([&] { return totals.isFinished(); }, kWaitMs);
  const auto read = totals.result();
  if (read.ok()) input.amount_tendered_minor = read.value().total_minor;
  input.dine_in = false;
  return input;
}

bool checkout_alone(const cb::CoreHandle& core, const cb::CheckoutInput& input) {
  auto sold = api::checkout(core, std::nullopt, input);
  return settle([&] { return sold.isFinished(); }, kWaitMs) && sold.result().ok();
}

void BM_CheckoutAlone(benchmark::State& state) {
  Scene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  const cb::CoreHandle& core = scene.real.core();
  const cb::CheckoutInput input = cash_exact(core);
  each_sale(state, scene, [&](QElapsedTimer& clock) -> QString {
    clock.start();
    return checkout_alone(core, input) ? QString() : QStringLiteral("checkout failed");
  }, [] { return QString(); });
}
BENCHMARK(BM_CheckoutAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The flow's bridge calls alone, one after another: the sheet's loads, then checkout.
void BM_SaleCallsAlone(benchmark::State& state) {
  Scene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  const cb::CoreHandle& core = scene.real.core();
  each_sale(state, scene, [&](QElapsedTimer& clock) -> QString {
    clock.start();
    auto methods = api::available_payment_methods(core);
    settle([&] { return methods.isFinished(); }, kWaitMs);
    benchmark::DoNotOptimize(api::org_logo_local_path(core));
    auto totals = api::cart_totals(core, std::nullopt);
    settle([&] { return totals.isFinished(); }, kWaitMs);
    benchmark::DoNotOptimize(api::cart_reward_lines(core, std::nullopt));
    const auto listed = methods.result();
    const auto read = totals.result();
    if (!listed.ok() || !read.ok()) return QStringLiteral("the loads failed");
    cb::CheckoutInput input;
    for (const auto& m : listed.value()) {
      if (m.is_cash) input.payment_method_id = m.id;
    }
    input.amount_tendered_minor = read.value().total_minor;
    return checkout_alone(core, input) ? QString() : QStringLiteral("checkout failed");
  }, [] { return QString(); });
}
BENCHMARK(BM_SaleCallsAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The floor of the Charge tap: the done card made for a sale already recorded (its outcome from
// the receipt `checkout` answered) and shown as the runner shows it, to its first frame; no call
// to the core timed.
void BM_DoneCardFrameAlone(benchmark::State& state) {
  Scene scene;
  if (!scene.ready) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  // Each card's sale outlives the window (a card leaving still reads it).
  velto::ui::frame::QtTimerSource timers;
  std::vector<std::unique_ptr<DoneSaleNotifier>> sales;
  Flow flow(scene);
  if (!flow.window) {
    state.SkipWithError(qPrintable(flow.error));
    return;
  }
  const cb::CoreHandle& core = scene.real.core();
  const cb::CheckoutInput input = cash_exact(core);
  auto sold = api::checkout(core, std::nullopt, input);
  settle([&] { return sold.isFinished(); }, kWaitMs);
  const auto receipt = sold.result();
  if (!receipt.ok()) {
    state.SkipWithError("checkout failed");
    return;
  }
  velto::ui::checkout::ChargeOutcome outcome;
  outcome.receipt = receipt.value();
  outcome.total_minor = receipt.value().total_minor;
  outcome.payment_label = receipt.value().payment_label;
  outcome.is_cash = receipt.value().is_cash;
  outcome.created_at = receipt.value().created_at;
  outcome.local_order_id = receipt.value().local_order_id;
  outcome.order_number = receipt.value().order_number;
  outcome.change_minor = receipt.value().change_minor;
  outcome.print_state = velto::ui::checkout::PrintState::noPrinter;
  RenderCount frames(flow.window.get());
  QElapsedTimer clock;
  for (auto _ : state) {
    frames.next(kWaitMs);  // the window standing, nothing on it
    clock.start();
    sales.push_back(std::make_unique<DoneSaleNotifier>(DoneSaleNotifier::Deps{core, &timers, nullptr, nullptr}, outcome,
                                               outcome.print_state, std::nullopt));
    QMetaObject::invokeMethod(flow.window.get(), "showCard",
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(sales.back().get())));
    if (!done_card_frame(flow, frames)) {
      state.SkipWithError("no done card");
      return;
    }
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    // The card closed and its surface gone before the next.
    const int answered = flow.window->property("answered").toInt();
    QMetaObject::invokeMethod(flow.window.get(), "closeCard");
    if (!settle([&] { return flow.window->property("answered").toInt() > answered; }, kWaitMs)) {
      state.SkipWithError("the done card stayed");
      return;
    }
  }
}
BENCHMARK(BM_DoneCardFrameAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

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
