// The staff drink sheet's note typed key by key, on the UI tests' scripted fake core: the sell screen
// in a 1280 x 800 window with one walk-in line, its staff drink sheet open over it, and 20
// characters typed into the note (each keystroke asks the core's preview again with the note as
// typed), each from the key press to the end of the frame that shows it; the field is emptied
// between rounds (not timed). p50, p99 and max in milliseconds.
// Beside it: the same keystrokes into a kit text field alone in the same window, and the previews
// (215) the keystrokes ask, awaited alone.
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
#include <cstring>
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
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Velto_OrderPlugin)

namespace {

namespace cb = velto::ui::core_bridge;
namespace api = cb::api;
using namespace velto::bench_ui;

constexpr const char* kTyped = "Omar Nabil, kitchen.";  // 20 characters
constexpr int kRounds = 20;

const char* const kSell = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Order
Window {
    id: win
    width: 1280; height: 800; visible: true
    property var shared: null
    VeltoShell {
        anchors.fill: parent
        SellScreen { anchors.fill: parent; hasOwnTill: true; shared: win.shared }
    }
})";

const char* const kPlainField = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    VeltoShell {
        anchors.fill: parent
        VeltoField { objectName: "staff-drink-note"; x: 370; y: 300; width: 500; glyph: "note" }
    }
})";

cb::CartLineView latte() {
  cb::CartLineView line;
  line.key = QStringLiteral("k1");
  line.item_id = QStringLiteral("latte");
  line.name = QStringLiteral("Latte");
  line.qty = 1;
  line.unit_price_minor = 4500;
  line.line_total_minor = 4500;
  line.kind = QStringLiteral("item");
  return line;
}

// The fake core answering the sell screen's reads and the staff drink previews, and the window.
struct Scene {
  velto::ui::testing::ScriptedCore scripted;
  cb::CoreHandle core;
  std::unique_ptr<velto::ui::frame::SharedState> shared;
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QString error;

  explicit Scene(const char* qml) {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    cb::SessionSnapshot session;
    session.user_id = QStringLiteral("U1");
    session.display_name = QStringLiteral("Sara Adel");
    session.currency_code = QStringLiteral("EGP");
    scripted.answer(velto::ui::core_bridge::fn::current_session, std::optional<cb::SessionSnapshot>(session));
    scripted.answer(velto::ui::core_bridge::fn::can, true);
    cb::SyncStatusView online;
    online.online = true;
    scripted.answer(velto::ui::core_bridge::fn::sync_status, online);
    scripted.answer(velto::ui::core_bridge::fn::clock_skew_minutes, qint32{0});
    cb::CategoryView coffee;
    coffee.id = QStringLiteral("c1");
    coffee.name = QStringLiteral("Coffee");
    coffee.is_active = true;
    scripted.answer(velto::ui::core_bridge::fn::list_categories, QList<cb::CategoryView>{coffee});
    cb::MenuItemView item;
    item.id = QStringLiteral("latte");
    item.name = QStringLiteral("Latte");
    item.base_price_minor = 4500;
    item.category_id = coffee.id;
    item.is_active = true;
    item.kind = QStringLiteral("item");
    scripted.answer(velto::ui::core_bridge::fn::list_menu_items, QList<cb::MenuItemView>{item});
    scripted.answer(velto::ui::core_bridge::fn::list_drafts, QList<cb::DraftView>{});
    scripted.answer(velto::ui::core_bridge::fn::list_open_tickets, QList<cb::TicketView>{});
    scripted.answer(velto::ui::core_bridge::fn::cart_lines, QList<cb::CartLineView>{latte()});
    cb::CartTotals totals;
    totals.item_count = 1;
    totals.subtotal_minor = 4500;
    totals.total_minor = 4500;
    scripted.answer(velto::ui::core_bridge::fn::cart_totals, totals);
    scripted.answer(velto::ui::core_bridge::fn::cart_meta, cb::CartMeta{});
    // The sell screen reads its cart in one call.
    cb::CartView cart;
    cart.lines = {latte()};
    cart.totals = totals;
    scripted.answer(velto::ui::core_bridge::fn::cart_view, cart);
    scripted.answer(velto::ui::core_bridge::fn::cart_note, std::optional<QString>());
    scripted.answer(velto::ui::core_bridge::fn::cart_kitchen_note, std::optional<QString>());
    scripted.answer(velto::ui::core_bridge::fn::cart_deal_suggestions, QList<cb::DealSuggestion>{});
    scripted.answer(velto::ui::core_bridge::fn::cart_applied_deals, QList<cb::AppliedDealView>{});
    scripted.answer(velto::ui::core_bridge::fn::take_deal_notices, QList<QString>{});
    scripted.answer(velto::ui::core_bridge::fn::take_staff_drink_notices, QList<QString>{});
    cb::StaffDrinkPreviewView preview;
    preview.access.decision = QStringLiteral("allow");
    preview.decision.allowed = true;
    preview.can_record = true;
    preview.headline = QStringLiteral("3 left today");
    scripted.answer(velto::ui::core_bridge::fn::preview_staff_drink, preview);
    shared = std::make_unique<velto::ui::frame::SharedState>();
    shared->set_core(core);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/staff.qml")));
    root.reset(component.create());
    if (!root) {
      error = component.errorString();
      return;
    }
    root->setProperty("shared", QVariant::fromValue<QObject*>(shared.get()));
  }
  ~Scene() {
    root.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
};

// Types the 20 characters into the focused `field` kRounds times, each key press to the end of
// its frame; the field is emptied between rounds.
void type_note(benchmark::State& state, QQuickWindow* window, QQuickItem* field) {
  QQuickItem* input = field->property("input").value<QQuickItem*>();
  if (input == nullptr) {
    state.SkipWithError("no text input");
    return;
  }
  input->forceActiveFocus();
  RenderCount frames(window);
  frames.next();
  std::vector<double> keys;
  QElapsedTimer clock;
  const QString typed = QString::fromLatin1(kTyped);
  int whole = 0;  // rounds whose field held the whole text
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (const QChar c : typed) {
        const int before = frames.count();
        clock.start();
        QTest::keyClick(window, c.toLatin1());
        window->requestUpdate();
        frames.wait_past(before);
        keys.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
      if (field->property("text").toString() == typed) ++whole;
      field->setProperty("text", QString());
      frames.next();
    }
  }
  state.counters["p50_ms"] = percentile(keys, 0.5);
  state.counters["p99_ms"] = percentile(keys, 0.99);
  state.counters["max_ms"] = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
  state.counters["p99_of_budget"] = percentile(keys, 0.99) / kBudgetMs;
  state.counters["whole_rounds"] = whole;
}

void BM_StaffNoteKeystroke(benchmark::State& state) {
  Scene scene(kSell);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  if (!settle([&] { return find(scene.root.get(), QStringLiteral("line-k1")) != nullptr; })) {
    state.SkipWithError("the cart's line never showed");
    return;
  }
  QQuickItem* panel = find(scene.root.get(), QStringLiteral("cart-panel"));
  if (panel == nullptr) {
    state.SkipWithError("no cart panel");
    return;
  }
  // The line selected, as staff select it to reach its staff tool.
  QMetaObject::invokeMethod(panel, "toggleLine", Q_ARG(QVariant, QStringLiteral("k1")));
  if (!settle([&] { return find(scene.root.get(), QStringLiteral("staff-drink-k1")) != nullptr; })) {
    state.SkipWithError("the selected line never offered its staff drink");
    return;
  }
  QMetaObject::invokeMethod(panel, "openStaffDrink", Q_ARG(QVariant, QStringLiteral("k1")),
                            Q_ARG(QVariant, QStringLiteral("Latte")));
  settle([&] { return find(scene.root.get(), QStringLiteral("staff-drink-note")) != nullptr; });
  QQuickItem* field = find(scene.root.get(), QStringLiteral("staff-drink-note"));
  QQuickItem* sheet = find(scene.root.get(), QStringLiteral("staff-drink-sheet"));
  if (field == nullptr || sheet == nullptr) {
    state.SkipWithError("the staff drink sheet did not open");
    return;
  }
  const std::int64_t asked = scene.scripted.calls_of(velto::ui::core_bridge::fn::preview_staff_drink);
  type_note(state, window, field);
  // Each keystroke reached the sheet and asked the core's preview with the note as typed.
  state.counters["previews_per_key"] =
      double(scene.scripted.calls_of(velto::ui::core_bridge::fn::preview_staff_drink) - asked) / (kRounds * (int(std::strlen(kTyped)) + 1));
}
BENCHMARK(BM_StaffNoteKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the same keystrokes into a kit text field alone in the same window.
void BM_PlainFieldKeystroke(benchmark::State& state) {
  Scene scene(kPlainField);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  QQuickItem* field = window ? find(scene.root.get(), QStringLiteral("staff-drink-note")) : nullptr;
  if (field == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no field") : scene.error));
    return;
  }
  type_note(state, window, field);
}
BENCHMARK(BM_PlainFieldKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the previews the keystrokes ask (215, sync), alone.
void BM_StaffPreviewsAlone(benchmark::State& state) {
  Scene scene(kPlainField);
  const QString typed = QString::fromLatin1(kTyped);
  std::vector<double> asks;
  QElapsedTimer clock;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (int k = 1; k <= typed.size(); ++k) {
        cb::StaffDrinkInput input;
        input.menu_item_id = QStringLiteral("latte");
        input.quantity = 1;
        input.note = typed.left(k);
        clock.start();
        benchmark::DoNotOptimize(api::preview_staff_drink(scene.core, input));
        asks.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
    }
  }
  state.counters["p50_ms"] = percentile(asks, 0.5);
  state.counters["p99_ms"] = percentile(asks, 0.99);
}
BENCHMARK(BM_StaffPreviewsAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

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
