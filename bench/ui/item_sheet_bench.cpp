// The item, extras and combo sheets through the real libvelto_core.so on a signed-in temporary
// store, the generated catalog served by the fake cloud.
// - An item of 6 groups of 30 options (every card opened) in a 390 x 844 bottom sheet: each tap
//   chooses the next option (the one-choice group's next option, or adds or takes back an option of
//   a several-choice group) and is re-priced by the core; the tap's frame and the frame that shows
//   the new price are timed, each from the window's update request to the end of its rendering;
//   p50, p99 and max in milliseconds and as a share of the 16.7 ms budget of a 60 Hz frame.
// - The extras page of one group of 120 options in a 940 x 800 side-panel page, scrolled frame by
//   frame, beside a plain Flickable and Flow of the same cells holding the option's name and price.
// - A sized tile's tap (the item sheet opener, as the sell screen's tile calls it) to the sheet's
//   first rendered frame, beside the item's add-ons and modifier groups read alone; a combo's tap to
//   its sheet's first frame beside its detail read alone. Each also beside its floors: the same
//   sheet's state made from reads already answered and shown to its first frame, and a plain page
//   of Qt's own items copied from the open sheet, made in the same window to its first frame.
// - The cart's change as the item sheet's Add and the combo sheet's save make it, on the walk-in
//   cart of the real core: from the call to the cart showing its new lines and totals, and to the
//   change's end (its notices said and the cart's header kept right).
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "frame/start_up.h"
#include "frame_timing.h"
#include "plain_page.h"
#include "order/cart_notifier.h"
#include "order/combo_sheet.h"
#include "order/item_sheet.h"
#include "order/order_notifier.h"
#include "real_core.h"
#include "testing/generated_catalog.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Velto_OrderPlugin)

namespace {

namespace cb = velto::ui::core_bridge;
namespace api = cb::api;
namespace order = velto::ui::order;
using namespace velto::bench_ui;

constexpr int kGroups = 6;
constexpr int kOptions = 30;
constexpr int kExtras = 120;
constexpr int kTaps = 60;
constexpr double kStep = 32;  // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;

// The sheets as the sell screen shows them on a phone: the openers' sheets over the window.
const char* const kSheets = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Order
Window {
    id: window
    width: 390; height: 844; visible: true
    property OrderNotifier order: null
    property Item view: null
    property QtObject opening: null
    function openItem(id) { itemOpener.open(id, null) }
    function openCombo(id) { comboOpener.open(id, null) }
    function closeView() { if (view) Overlays.close(view) }
    // A sheet's state already made, shown as the openers' answers show it.
    function showItem(sheet) { window.opening = sheet; Overlays.showVeltoSheet(phone, itemC, { size: "hug" }) }
    function showCombo(sheet) { window.opening = sheet; Overlays.showVeltoSheet(phone, comboC, { size: "hug" }) }
    ItemSheetOpener {
        id: itemOpener
        order: window.order
        onSheetReady: (sheet) => { window.opening = sheet; Overlays.showVeltoSheet(phone, itemC, { size: "hug" }) }
    }
    ComboSheetOpener {
        id: comboOpener
        order: window.order
        onSheetReady: (sheet) => { window.opening = sheet; Overlays.showVeltoSheet(phone, comboC, { size: "hug" }) }
    }
    Component {
        id: itemC
        ItemDetailSheet {
            Component.onCompleted: { sheet = window.opening; window.opening = null; window.view = this }
            Component.onDestruction: if (window.view === this) window.view = null
        }
    }
    Component {
        id: comboC
        ComboSheetView {
            order: window.order
            Component.onCompleted: { sheet = window.opening; window.opening = null; window.view = this }
            Component.onDestruction: if (window.view === this) window.view = null
        }
    }
    VeltoShell {
        anchors.fill: parent
        Rectangle { id: phone; objectName: "phone"; anchors.fill: parent; color: Theme.ground }
    }
})";

const char* const kExtrasPage = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Order
Window {
    id: win
    width: 940; height: 800; visible: true
    property QtObject config: null
    ExtrasPageView {
        anchors.fill: parent
        config: win.config
        groupKey: "extras"
        itemName: "Flat white"
        currency: "EGP"
    }
})";

// Baseline: the same cells (the page's columns of at least 150, 96 high, 8 apart) in a plain
// Flickable and Flow, each a frame with the option's name and price as text.
const char* const kPlainFlow = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 940; height: 800; visible: true
    property QtObject config: null
    property Item scroller: grid
    Flickable {
        id: grid
        x: 24; y: 81
        width: parent.width - 36 - 40
        height: parent.height - y - 100
        contentHeight: flow.height
        clip: true
        readonly property int columns: Math.max(2, Math.min(5, Math.floor(width / 150)))
        readonly property real cellWidth: (width - (columns - 1) * 8) / columns
        Flow {
            id: flow
            width: grid.width
            spacing: 8
            Repeater {
                model: 120
                delegate: Rectangle {
                    required property int index
                    width: grid.cellWidth
                    height: 96
                    radius: 12
                    color: Theme.surface
                    border.width: 2
                    border.color: Theme.hairline
                    Text { x: 10; y: 26; width: parent.width - 20; text: "Extra " + parent.index; font: VeltoType.label; color: Theme.text; elide: Text.ElideRight }
                    Text { x: 10; y: 70; text: "+EGP 2.50"; font: VeltoType.bodySm; color: Theme.textSecondary }
                }
            }
        }
    }
})";

// The real core on a temporary store, signed in, the catalog of `shape` served and its menu read
// by an order notifier.
struct Core {
  velto::ui::testing::RealCore real;
  std::unique_ptr<order::OrderNotifier> notifier;
  QString error;

  explicit Core(const velto::testing::CatalogShape& shape) {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    if (!real.start().valid() || !real.sign_in() || !real.serve_catalog(velto::testing::generate_catalog(shape))) {
      error = real.last_error().isEmpty() ? QStringLiteral("the core did not start") : real.last_error();
      return;
    }
    notifier = std::make_unique<order::OrderNotifier>(real.core(), nullptr);
    bool started = false;
    notifier->ensure_init([&] { started = true; });
    if (!settle([&] { return started; })) error = QStringLiteral("the menu did not load");
  }
  ~Core() {
    notifier.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
};

// The first item of the generated menu with 6 groups of 30 options (item 1: item 0 is inactive),
// with a combo after the plain items.
velto::testing::CatalogShape grouped_menu() {
  velto::testing::CatalogShape shape;
  shape.items = 40;
  shape.modifier_groups = kGroups;
  shape.groups_per_item = kGroups;
  shape.options_per_group = kOptions;
  shape.first_grouped_item = 1;
  shape.combos = 1;
  shape.categories = 2;
  shape.options_are_addons = true;  // priced by the core as the item's add-ons
  shape.addons = kGroups * kOptions;
  shape.deals = 0;
  shape.discounts = 0;
  return shape;
}

QString grouped_item() { return QString::fromStdString(velto::testing::item_id(1)); }

struct Window {
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QString error;
  explicit Window(const char* qml) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/item_sheet.qml")));
    root.reset(component.create());
    if (!root) error = component.errorString();
  }
  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root.get()); }
  QQuickItem* view() const { return root ? root->property("view").value<QQuickItem*>() : nullptr; }
  // Closes the open sheet and waits until it is gone.
  bool close() {
    QMetaObject::invokeMethod(root.get(), "closeView");
    const bool closed = settle([&] { return view() == nullptr; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return closed;
  }
};

// The window's order set to the core's and the sheet `open` opened on `id`; false (the state told)
// when the core, the window or the sheet did not come.
bool open_sheet(benchmark::State& state, Core& core, Window& w, const char* open, const QString& id) {
  if (!core.error.isEmpty() || !w.root) {
    state.SkipWithError(qPrintable(core.error.isEmpty() ? w.error : core.error));
    return false;
  }
  w.root->setProperty("order", QVariant::fromValue<QObject*>(core.notifier.get()));
  QMetaObject::invokeMethod(w.root.get(), open, Q_ARG(QVariant, id));
  if (!settle([&] { return w.view() != nullptr; })) {
    state.SkipWithError("the sheet did not open");
    return false;
  }
  return true;
}

void BM_ItemSheetTapsRealCore(benchmark::State& state) {
  Core core(grouped_menu());
  Window w(kSheets);
  if (!open_sheet(state, core, w, "openItem", grouped_item())) return;
  auto* sheet = w.view()->property("sheet").value<order::ItemSheet*>();
  if (sheet == nullptr || sheet->config()->inputs().item.sizes.size() < 2) {
    state.SkipWithError("no sized item");
    return;
  }
  sheet->chooseSize(sheet->config()->inputs().item.sizes.last().label);
  QStringList keys;
  QList<QStringList> options;
  QList<bool> multi;
  for (const QVariant& v : sheet->groups()) {
    const QVariantMap g = v.toMap();
    keys.append(g.value("key").toString());
    multi.append(g.value("multi").toBool());
    QStringList ids;
    for (const QVariant& o : g.value("options").toList()) ids.append(o.toMap().value("id").toString());
    options.append(ids);
  }
  // Every card opened, as a cashier going through them would leave them.
  for (const QString& key : keys) {
    if (QQuickItem* card = find_any_item(w.view(), QStringLiteral("group-") + key)) card->setProperty("expanded", true);
  }
  state.counters["groups"] = double(keys.size());
  state.counters["options"] = keys.isEmpty() ? 0 : double(options.front().size());
  if (!settle([&] { return sheet->config()->state().price.has_value(); })) {
    state.SkipWithError("no first price");
    return;
  }
  QQuickWindow* window = w.window();
  // The opened cards drawn once before the taps.
  RenderCount drawn(window);
  drawn.next();
  drawn.next();
  int next = 0;
  bool tap_now = false;
  QList<QString> added(keys.size());
  auto tap = [&] {
    if (!tap_now) return;
    tap_now = false;
    const int g = next % int(keys.size());
    const int round = next / int(keys.size());
    ++next;
    const QStringList& ids = options[g];
    if (ids.size() < 2) return;
    if (!multi[g]) {
      sheet->tapOption(keys[g], ids[1 + round % (ids.size() - 1)]);
    } else if (added[g].isEmpty()) {
      added[g] = ids[1 + round % (ids.size() - 1)];
      sheet->tapOption(keys[g], added[g]);
    } else {
      sheet->less(keys[g], added[g]);
      added[g].clear();
    }
  };
  FrameTimer timer(window, tap);
  // What the core priced: the preview's parts (each tap changes the choices it names).
  auto priced = [&] {
    QStringList parts;
    if (const auto& p = sheet->config()->state().price) {
      for (const auto& part : p->parts) parts.append(part.kind + QLatin1Char(':') + part.key);
    }
    return parts;
  };
  // The core's answers: each changes the sheet once more after the tap's own change.
  int changes = 0;
  QObject::connect(sheet->config(), &order::ItemConfig::changed, sheet, [&] { ++changes; });
  int repriced = 0;
  int answered = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTaps; ++i) {
      const QStringList before = priced();
      tap_now = true;
      timer.frame();
      const int after_tap = changes;
      if (settle([&] { return changes > after_tap || priced() != before; }, 2000)) ++answered;
      if (priced() != before) ++repriced;
      timer.frame();
    }
  }
  state.counters["answered"] = answered;
  state.counters["chosen"] = double(sheet->config()->state().single.size() + sheet->config()->state().multi.size());
  frame_counters(state, timer.frames());
  state.counters["taps"] = kTaps;
  state.counters["repriced"] = repriced;
  w.close();
}
BENCHMARK(BM_ItemSheetTapsRealCore)->Iterations(1)->Unit(benchmark::kMillisecond);

// An item sheet of one quantity group of 120 extras named over 24 letters, on the real core.
std::unique_ptr<order::ItemSheet> extras_sheet(order::OrderNotifier* notifier) {
  const char* const words[] = {"Almond", "Banana", "Cocoa", "Date", "Espresso", "Fig", "Ginger", "Honey",
                               "Ice", "Jam", "Kiwi", "Lemon", "Mint", "Nutmeg", "Oat", "Peach",
                               "Quince", "Rose", "Salt", "Toffee", "Vanilla", "Walnut", "Yuzu", "Zest"};
  order::ItemInputs in;
  in.item.id = QStringLiteral("flat-white");
  in.item.name = QStringLiteral("Flat white");
  in.item.base_price_minor = 4500;
  in.item.is_active = true;
  in.item.kind = QStringLiteral("item");
  cb::ModifierGroupView extras;
  extras.id = QStringLiteral("extras");
  extras.name = QStringLiteral("Extras");
  extras.kind = cb::CoreEnums::ModifierGroupKind::Addon;
  extras.addon_type = QStringLiteral("extra");
  extras.max_selections = 10;
  for (int i = 0; i < kExtras; ++i) {
    const QString id = QStringLiteral("x%1").arg(i);
    const QString name = QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 24])).arg(i / 24 + 1);
    in.addons.append({id, name, QStringLiteral("extra"), 250});
    extras.options.append({id, name, 0});
  }
  in.groups = {extras};
  return std::make_unique<order::ItemSheet>(std::move(in), notifier, nullptr);
}

void scroll_extras(benchmark::State& state, const char* qml) {
  Core core(velto::testing::plain_menu(4));
  if (!core.error.isEmpty()) {
    state.SkipWithError(qPrintable(core.error));
    return;
  }
  std::unique_ptr<order::ItemSheet> sheet = extras_sheet(core.notifier.get());
  Window w(qml);
  if (!w.root) {
    state.SkipWithError(qPrintable(w.error));
    return;
  }
  w.root->setProperty("config", QVariant::fromValue<QObject*>(sheet->config()));
  QQuickItem* scroller = nullptr;
  settle([&] {
    scroller = w.root->property("scroller").value<QQuickItem*>();
    if (scroller == nullptr) scroller = find_any(w.root.get(), QStringLiteral("extras-scroll"));
    return scroller != nullptr && scroller->property("contentHeight").toDouble() > scroller->height() * 2;
  });
  if (scroller == nullptr) {
    state.SkipWithError("no scroller");
    return;
  }
  FrameTimer timer(w.window(), scroller, kStep);
  const int warm_up = int(w.window()->height() / kStep) + 1;  // a screen of steps
  const std::vector<double> counted = run_frames(state, timer, warm_up, kCountedFrames);
  frame_counters(state, counted);
  state.counters["content_h"] = scroller->property("contentHeight").toDouble();
  w.root.reset();
}

void BM_ScrollExtrasPage(benchmark::State& state) { scroll_extras(state, kExtrasPage); }
BENCHMARK(BM_ScrollExtrasPage)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainFlow(benchmark::State& state) { scroll_extras(state, kPlainFlow); }
BENCHMARK(BM_ScrollPlainFlow)->Iterations(1)->Unit(benchmark::kMillisecond);

// One iteration of a sheet's opening: its time from `open` (a tap, a sheet shown) to the end of the
// rendering of the first frame with the sheet in the window (the event-loop pass that rendered it
// goes on with what the frame left posted, such as the parts a sheet makes after its first frame,
// which is no part of the opening); the sheet is closed again outside the timing. False, with the
// error said, when the sheet did not open, draw or close.
bool time_to_sheet_frame(benchmark::State& state, Window& w, RenderCount& frames, const std::function<void()>& open) {
  frames.start_clock([&] { return w.view() != nullptr; });
  open();
  if (!settle([&] { return w.view() != nullptr; })) {
    state.SkipWithError("the sheet did not open");
    return false;
  }
  if (frames.rendered_ns() < 0) frames.next();
  if (frames.rendered_ns() < 0) {
    state.SkipWithError("the sheet's first frame was not rendered");
    return false;
  }
  state.SetIterationTime(double(frames.rendered_ns()) / 1e9);
  if (!w.close()) {
    state.SkipWithError("the sheet did not close");
    return false;
  }
  // The frame that takes the closed sheet off the window, drawn as a terminal draws it once the
  // sheet is gone (and as the plain pages' runs draw theirs): not the next tap's.
  frames.next();
  return true;
}

// The tap (`open`, as the sell screen calls the opener) to the end of the rendering of the first
// frame with the sheet in the window.
void tap_to_first_frame(benchmark::State& state, const char* open, const QString& id) {
  Core core(grouped_menu());
  Window w(kSheets);
  if (!core.error.isEmpty() || !w.root) {
    state.SkipWithError(qPrintable(core.error.isEmpty() ? w.error : core.error));
    return;
  }
  w.root->setProperty("order", QVariant::fromValue<QObject*>(core.notifier.get()));
  RenderCount frames(w.window());
  frames.next();
  for (auto _ : state) {
    if (!time_to_sheet_frame(state, w, frames, [&] { QMetaObject::invokeMethod(w.root.get(), open, Q_ARG(QVariant, id)); })) {
      return;
    }
  }
}

void BM_SizedTileTapToSheetFrame(benchmark::State& state) { tap_to_first_frame(state, "openItem", grouped_item()); }
BENCHMARK(BM_SizedTileTapToSheetFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the two reads the item sheet's opening rests on, awaited one after the other.
void BM_ItemAddonsAndGroupsAlone(benchmark::State& state) {
  Core core(grouped_menu());
  if (!core.error.isEmpty()) {
    state.SkipWithError(qPrintable(core.error));
    return;
  }
  const QString id = grouped_item();
  for (auto _ : state) {
    auto addons = api::list_item_addons(core.real.core(), id);
    settle([&] { return addons.isFinished(); });
    auto groups = api::list_item_modifier_groups(core.real.core(), id);
    settle([&] { return groups.isFinished(); });
    benchmark::DoNotOptimize(groups.result());
  }
}
BENCHMARK(BM_ItemAddonsAndGroupsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ComboTapToSheetFrame(benchmark::State& state) {
  tap_to_first_frame(state, "openCombo", QString::fromStdString(velto::testing::combo_id(0)));
}
BENCHMARK(BM_ComboTapToSheetFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the combo's detail read alone (a sync call).
void BM_ComboDetailAlone(benchmark::State& state) {
  Core core(grouped_menu());
  if (!core.error.isEmpty()) {
    state.SkipWithError(qPrintable(core.error));
    return;
  }
  const QString id = QString::fromStdString(velto::testing::combo_id(0));
  for (auto _ : state) benchmark::DoNotOptimize(api::combo_detail(core.real.core(), id));
}
BENCHMARK(BM_ComboDetailAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The change `run` starts on the walk-in cart (a cart of 12 lines of the item, each with its own
// note), each iteration timed from the call to its end; `shown_ms` the mean time to the cart showing
// the change's lines and totals.
template <class Run>
void cart_change_timed(benchmark::State& state, Core& core, Run run) {
  order::CartNotifier* cart = core.notifier->cart_of(std::nullopt);
  if (!settle([&] { return cart->loaded(); })) {
    state.SkipWithError("the cart did not load");
    return;
  }
  double shown_total = 0;
  std::int64_t n = 0;
  int refused = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    qint64 shown_at = -1;
    const bool ok = run(cart, n, [&] { shown_at = clock.nsecsElapsed(); }, [&](bool accepted) {
      ended = true;
      if (!accepted) ++refused;
    });
    if (!ok || !settle([&] { return ended; })) {
      state.SkipWithError("the change did not end");
      return;
    }
    if (refused > 0) {
      // A refused change is a notice, not the change: its time is not the figure asked for.
      state.SkipWithError("the cart refused the change");
      return;
    }
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    if (shown_at >= 0) shown_total += double(shown_at) / 1e6;
    ++n;
  }
  state.counters["shown_ms"] = n > 0 ? shown_total / double(n) : 0;
  state.counters["refused"] = refused;
  state.counters["lines"] = cart->lines()->rowCount();
}

// The item sheet's Add: the sized item at its last size, a line of its own by its note (12 notes
// by turns, so the cart settles at 12 lines).
void BM_ItemSheetAddRealCore(benchmark::State& state) {
  Core core(grouped_menu());
  if (!core.error.isEmpty()) {
    state.SkipWithError(qPrintable(core.error));
    return;
  }
  const QString id = grouped_item();
  const cb::MenuItemView* item = core.notifier->menu_item(id);
  if (item == nullptr || item->sizes.isEmpty()) {
    state.SkipWithError("no sized item");
    return;
  }
  const QString size = item->sizes.last().label;
  // The item's first group is required (one choice): its first option, the generated menu's add-on 0.
  const QList<cb::AddonSelection> required{{QString::fromStdString(velto::testing::addon_id(0)), 1}};
  cart_change_timed(state, core, [&](order::CartNotifier* cart, std::int64_t n, auto shown, auto done) {
    cart->add_configured(id, size, required, {}, 1, QStringLiteral("note %1").arg(n % 12), std::nullopt, done, shown);
    return true;
  });
}
BENCHMARK(BM_ItemSheetAddRealCore)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The combo sheet's save: the first combo as its sheet opens it (the new draft's picks), each slot
// still empty filled by its first available choice that needs nothing more (no required choice of
// its own), as many as the slot asks at least, a line of its own by its note.
void BM_ComboSaveRealCore(benchmark::State& state) {
  Core core(grouped_menu());
  if (!core.error.isEmpty()) {
    state.SkipWithError(qPrintable(core.error));
    return;
  }
  const QString id = QString::fromStdString(velto::testing::combo_id(0));
  const auto detail = api::combo_detail(core.real.core(), id);
  const auto fresh = api::combo_new_draft(core.real.core(), id);
  if (!detail.ok() || !detail.value() || !fresh.ok()) {
    state.SkipWithError("no combo");
    return;
  }
  QList<cb::ComboPickInput> picks;
  if (fresh.value()) picks = fresh.value()->picks;
  const auto needs_more = [&](const QList<cb::ComboPickInput>& with, const QString& item_id) {
    auto quote = api::combo_quote(core.real.core(), std::nullopt, id, with, 1);
    if (!settle([&] { return quote.isFinished(); })) return true;
    const auto reply = quote.result();  // by value: the needs below are read from it
    if (!reply.ok()) return true;
    const auto& needs = reply.value().needs;
    return std::any_of(needs.begin(), needs.end(), [&](const cb::ComboPickNeed& n) { return n.item_id == item_id; });
  };
  for (const cb::ComboSlotDetail& slot : detail.value()->slots_) {
    if (std::any_of(picks.begin(), picks.end(), [&](const cb::ComboPickInput& p) { return p.slot_id == slot.slot_id; }))
      continue;
    for (const cb::ComboChoiceDetail& choice : slot.choices) {
      if (!choice.available) continue;
      cb::ComboPickInput pick;
      pick.slot_id = slot.slot_id;
      pick.menu_item_id = choice.item_id;
      pick.quantity = std::max<qint64>(1, slot.min);
      QList<cb::ComboPickInput> with = picks;
      with.append(pick);
      if (needs_more(with, choice.item_id)) continue;
      picks = std::move(with);
      break;
    }
  }
  cart_change_timed(state, core, [&](order::CartNotifier* cart, std::int64_t n, auto, auto done) {
    cart->save_combo(id, QStringLiteral("note %1").arg(n % 12), picks, 1, std::nullopt, done);
    return true;
  });
}
BENCHMARK(BM_ComboSaveRealCore)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Shows the state `make` gives (a new one each time, as an opener makes it) through `show`, timed as
// a tap is.
template <class Make>
void state_to_first_frame(benchmark::State& state, Window& w, const char* show, Make make) {
  RenderCount frames(w.window());
  frames.next();
  for (auto _ : state) {
    const bool timed = time_to_sheet_frame(state, w, frames, [&] {
      QObject* sheet = make();
      QQmlEngine::setObjectOwnership(sheet, QQmlEngine::JavaScriptOwnership);
      QMetaObject::invokeMethod(w.root.get(), show, Q_ARG(QVariant, QVariant::fromValue(sheet)));
    });
    if (!timed) return;
  }
}

// Floor of the sized tile's tap: the item sheet made from the inputs its opener read (taken from a
// first opening), shown to its first frame.
void BM_ItemSheetFirstFrameAlone(benchmark::State& state) {
  Core core(grouped_menu());
  Window w(kSheets);
  if (!open_sheet(state, core, w, "openItem", grouped_item())) return;
  const order::ItemInputs inputs = w.view()->property("sheet").value<order::ItemSheet*>()->config()->inputs();
  if (!w.close() || inputs.groups.isEmpty()) {
    state.SkipWithError("no item with groups");
    return;
  }
  order::OrderNotifier* notifier = core.notifier.get();
  state_to_first_frame(state, w, "showItem",
                       [&] { return new order::ItemSheet(inputs, notifier, notifier->timers()); });
}
BENCHMARK(BM_ItemSheetFirstFrameAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Floor of the combo's tap: the combo sheet made from its detail and new draft read before,
// shown to its first frame.
void BM_ComboSheetFirstFrameAlone(benchmark::State& state) {
  Core core(grouped_menu());
  Window w(kSheets);
  if (!core.error.isEmpty() || !w.root) {
    state.SkipWithError(qPrintable(core.error.isEmpty() ? w.error : core.error));
    return;
  }
  w.root->setProperty("order", QVariant::fromValue<QObject*>(core.notifier.get()));
  const QString id = QString::fromStdString(velto::testing::combo_id(0));
  auto detail = api::combo_detail(core.real.core(), id);
  auto fresh = api::combo_new_draft(core.real.core(), id);
  if (!detail.ok() || !detail.value() || !fresh.ok()) {
    state.SkipWithError("no combo");
    return;
  }
  cb::ComboDraft draft;
  draft.combo_id = id;
  draft.qty = 1;
  if (fresh.value()) draft = *fresh.value();
  const cb::ComboDetail combo = *detail.value();
  order::OrderNotifier* notifier = core.notifier.get();
  state_to_first_frame(state, w, "showCombo",
                       [&] { return new order::ComboSheet(combo, draft, std::nullopt, notifier); });
}
BENCHMARK(BM_ComboSheetFirstFrameAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The plain page of what the window shows with the sheet `open` opened on `id` over the ground,
// settled (bench/ui/plain_page.h); `check` sees the sheet open and the page, and says what is wrong
// with them, empty when nothing is. Then that page made in the same window to the end of its first
// frame's rendering, each iteration, timed as a tap to its sheet is.
template <class Check>
void plain_sheet_page_first_frame(benchmark::State& state, const char* open, const QString& id, Check check) {
  Core core(grouped_menu());
  Window w(kSheets);
  if (!open_sheet(state, core, w, open, id)) return;
  settle_motion();
  QQuickItem* content = w.window()->contentItem();
  const PlainPage page = plain_page_of(content, find_any_item(content, QStringLiteral("phone")));
  const QString wrong = check(w.view(), page);
  if (!w.close()) {
    state.SkipWithError("the sheet did not close");
    return;
  }
  if (!wrong.isEmpty()) {
    state.SkipWithError(qPrintable(wrong));
    return;
  }
  plain_page_first_frame(state, w.engine, page, content, QPointF(0, 0), FirstFrameEnd::rendering);
}

// The floor of the combo's tap: a plain page of what the window shows with the combo sheet open
// over the ground (its scrim, surface, texts, rectangles and marks copied as Qt's own items).
void BM_PlainComboPageFirstFrame(benchmark::State& state) {
  plain_sheet_page_first_frame(state, "openCombo", QString::fromStdString(velto::testing::combo_id(0)),
                               [](QQuickItem*, const PlainPage&) { return QString(); });
}
BENCHMARK(BM_PlainComboPageFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the sized tile's tap: a plain page of what the window shows with the item sheet
// open over the ground (its header, size chips, group cards and footer copied as Qt's own items).
// A page without the item's name or its sizes' labels would be the floor of another sheet: it fails.
void BM_PlainItemSheetPageFirstFrame(benchmark::State& state) {
  plain_sheet_page_first_frame(state, "openItem", grouped_item(), [](QQuickItem* view, const PlainPage& page) {
    const order::ItemInputs inputs = view->property("sheet").value<order::ItemSheet*>()->config()->inputs();
    // A text that is `words`, or starts with them (a chip's label, isolated, before its price).
    const auto shows = [&](const QString& words) {
      const QRegularExpression text(QStringLiteral("text: \"\\x{2068}?%1(\\x{2069}\\s|\")")
                                        .arg(QRegularExpression::escape(words)));
      return text.match(page.qml).hasMatch();
    };
    const bool sizes_shown = std::all_of(inputs.item.sizes.begin(), inputs.item.sizes.end(),
                                         [&](const auto& size) { return shows(size.label); });
    const bool shown = inputs.item.sizes.size() >= 2 && shows(inputs.item.name) && sizes_shown;
    return shown ? QString() : QStringLiteral("the plain page does not show the item sheet");
  });
}
BENCHMARK(BM_PlainItemSheetPageFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
  cb::VeltoCore::stop();
  return 0;
}
