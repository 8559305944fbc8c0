// The sell screen at a big menu: 2,000 items in one category on the scripted fake core, the sell
// screen in a 1280 x 800 window (the menu grid beside the cart). Every item has a picture, one of
// 24 generated 600 x 450 PNGs in the core's picture folder (the `images` folder beside its store,
// as on a terminal), shown by the tiles as the product resolves an item's picture.
// - The menu grid scrolled frame by frame, beside its floor: the same tiles with the same pictures,
//   a screen of them made once, scrolled with no tile made; and beside plain GridViews of the same
//   cells, one holding the item's picture, name and price (an Image and two Texts), one the name
//   and price as text alone. A frame is timed from the window's update request (where the scroll
//   step is applied) to the end of its rendering; the first screen of steps warms up; p50, p99 and
//   max in milliseconds and as a share of the 16.7 ms budget of a 60 Hz frame. A scroll whose tiles
//   show no decoded picture fails.
// - A quick-add tap (a plain item: no sizes to pick, no group to answer) to the first frame whose
//   tile shows the new count, beside the one call it rests on awaited alone (cart_change, which
//   answers the lines, totals, header, deals and notices at once), and beside the floor of any tap:
//   the same count drawn alone (set on the tile, to the rendered frame).
// - Where the core is built: that one call through the real libvelto_core.so on a signed-in cart
//   of 40 lines (a line's quantity changed, each time).
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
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
#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#include "testing/generated_catalog.h"
#endif

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Velto_OrderPlugin)

namespace {

namespace cb = velto::ui::core_bridge;
namespace api = cb::api;
using namespace velto::bench_ui;

constexpr int kItems = 2000;
constexpr double kStep = 32;  // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;
constexpr int kPictures = 24;
constexpr int kPicturesInView = 8;  // the first screen shows more tiles than this

// The menu's pictures: 24 photos' worth of PNG files (600 x 450, each its own colours, shapes and
// words), made once a run in the `images` folder beside a store path in a temporary folder; the
// core started on that store path takes the folder as its picture folder.
struct Pictures {
  QTemporaryDir dir;
  QStringList files;  // absolute paths, as a catalog's image_path names them
  QStringList urls;   // the same files as the tiles are given them: file URLs of their canonical paths
  QString store() const { return dir.filePath(QStringLiteral("velto.db")); }
};

const Pictures& pictures() {
  static const Pictures* made = [] {
    auto* p = new Pictures;
    QDir(p->dir.path()).mkpath(QStringLiteral("images"));
    const char* const words[] = {"Latte", "Koshari", "Shawarma", "Falafel", "Mint tea", "Basbousa"};
    for (int i = 0; i < kPictures; ++i) {
      QImage image(600, 450, QImage::Format_RGB32);
      QPainter paint(&image);
      paint.setRenderHint(QPainter::Antialiasing);
      const QColor base = QColor::fromHsv(i * 360 / kPictures, 150, 210);
      QLinearGradient ground(0, 0, 600, 450);
      ground.setColorAt(0, base.lighter(130));
      ground.setColorAt(1, base.darker(160));
      paint.fillRect(image.rect(), ground);
      for (int k = 0; k < 12; ++k) {  // a plate's worth of shapes, so the file is not a flat fill
        paint.setPen(Qt::NoPen);
        paint.setBrush(QColor::fromHsv((i * 37 + k * 53) % 360, 120 + 10 * (k % 10), 120 + 9 * k, 200));
        paint.drawEllipse(QPointF(60 + (k * 97 + i * 31) % 480, 50 + (k * 61 + i * 17) % 350), 30 + 7 * k, 24 + 5 * k);
      }
      QFont font;
      font.setPixelSize(64);
      font.setBold(true);
      paint.setFont(font);
      paint.setPen(Qt::white);
      const QString caption = QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 6])).arg(i);
      paint.drawText(image.rect(), Qt::AlignCenter, caption);
      paint.end();
      const QString file = p->dir.filePath(QStringLiteral("images/picture-%1.png").arg(i, 2, 10, QLatin1Char('0')));
      image.save(file, "PNG");
      p->files.append(file);
      p->urls.append(QUrl::fromLocalFile(QFileInfo(file).canonicalFilePath()).toString());
    }
    return p;
  }();
  return *made;
}

QList<cb::MenuItemView> menu() {
  const char* const names[] = {"Flat white", "Koshari", "Grilled chicken", "Falafel wrap", "Mint tea", "Rice pudding"};
  QList<cb::MenuItemView> out;
  for (int i = 0; i < kItems; ++i) {
    cb::MenuItemView item;
    item.id = QStringLiteral("i%1").arg(i);
    item.name = QStringLiteral("%1 %2").arg(QString::fromLatin1(names[i % 6])).arg(i);
    item.category_id = QStringLiteral("c1");
    item.base_price_minor = 2500 + 50 * (i % 40);
    item.is_active = true;
    item.kind = QStringLiteral("item");
    item.image_path = pictures().files[i % kPictures];
    out.append(item);
  }
  return out;
}

QList<cb::CartLineView> lines_with(const QString& item_id, qint64 qty) {
  if (qty < 1) return {};
  cb::CartLineView line;
  line.key = QStringLiteral("k-") + item_id;
  line.item_id = item_id;
  line.name = item_id;
  line.qty = qty;
  line.unit_price_minor = 2500;
  line.line_total_minor = 2500 * qty;
  line.kind = QStringLiteral("item");
  return {line};
}

cb::CartTotals totals_of(qint64 qty) {
  cb::CartTotals t;
  t.item_count = qty;
  t.subtotal_minor = t.total_minor = 2500 * qty;
  return t;
}

// What the core answers a tap on the item that leaves `qty` of it in the cart.
cb::CartView view_with(const QString& item_id, qint64 qty) {
  cb::CartView view;
  view.lines = lines_with(item_id, qty);
  view.totals = totals_of(qty);
  return view;
}

const char* const kSell = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Order
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property Flickable scroller: null
    Loader {
        anchors.fill: parent
        active: win.shared !== null
        sourceComponent: SellScreen { shared: win.shared; hasOwnTill: true }
    }
})";

// Baselines: the same cells (the menu grid's columns and tile height) in a plain GridView, each cell
// an Item holding `cell`.
std::string plain_grid(const char* cell) {
  const char* const head = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Order
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property var pictures: []
    property Flickable scroller: grid
    readonly property real gridWidth: width - 341 - 32
    readonly property int columns: SellRules.gridColumns(false, gridWidth)
    readonly property real tileWidth: (gridWidth - (columns - 1) * 12) / columns
    GridView {
        id: grid
        x: 341 + 16; y: 56
        width: parent.gridWidth + 12
        height: parent.height - 56
        clip: true
        cellWidth: parent.tileWidth + 12
        cellHeight: SellRules.tileExtent(1.0, parent.tileWidth) + 12
        model: 2000
        delegate: Item {
            id: cell
            required property int index
            width: grid.cellWidth - 12
            height: grid.cellHeight - 12
)";
  return std::string(head) + cell + "        }\n    }\n}\n";
}

// The item's name and price as two Texts.
const char* const kTextCell = R"(
            Text { x: 12; y: 12; width: parent.width - 24; text: "Flat white " + cell.index; elide: Text.ElideRight; font: VeltoType.labelSm; color: Theme.text }
            Text { x: 12; y: parent.height - 28; text: "EGP " + (25 + cell.index % 40 / 2).toFixed(2); font: VeltoType.numMd; color: Theme.text }
)";

// The tile's picture as an Image at the tile's place and size (decoded at its width,
// asynchronously, as the tile decodes it), the name below it and the price.
const char* const kImageCell = R"(
            Image {
                x: 1; y: 1
                width: parent.width - 2; height: width * 0.75
                source: win.pictures.length > 0 ? win.pictures[cell.index % win.pictures.length] : ""
                sourceSize.width: Math.max(1, Math.round(width))
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
            }
            Text { x: 12; y: parent.width * 0.75 + 11; width: parent.width - 24; text: "Flat white " + cell.index; elide: Text.ElideRight; font: VeltoType.labelSm; color: Theme.text }
            Text { x: 12; y: parent.height - 28; text: "EGP " + (25 + cell.index % 40 / 2).toFixed(2); font: VeltoType.numMd; color: Theme.text }
)";

// The floor under the menu grid's scroll: the sell screen's own tiles in the grid's place, one
// screen of them and a row more made once, scrolled the same way with no tile made or destroyed
// (the rows step back one row at each row's height, showing the same tiles), each with its item's
// picture (the same file URLs the sell screen's tiles are given). What is left is the drawing of
// the tiles in view.
const char* const kStaticTiles = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Order
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var shared: null
    property var pictures: []
    property Flickable scroller: flick
    readonly property real gridWidth: width - 341 - 32
    readonly property int columns: SellRules.gridColumns(false, gridWidth)
    readonly property real tileWidth: (gridWidth - (columns - 1) * 12) / columns
    readonly property real rowHeight: SellRules.tileExtent(1.0, tileWidth) + 12
    Flickable {
        id: flick
        x: 341 + 16; y: 56
        width: win.gridWidth + 12
        height: parent.height - 56
        clip: true
        contentHeight: win.rowHeight * Math.ceil(2000 / win.columns)
        Grid {
            y: Math.floor(flick.contentY / win.rowHeight) * win.rowHeight
            columns: win.columns
            spacing: 12
            Repeater {
                model: win.columns * (Math.ceil(flick.height / win.rowHeight) + 1)
                delegate: SellTile {
                    required property int index
                    width: win.tileWidth
                    height: win.rowHeight - 12
                    itemId: "i" + index
                    name: "Flat white " + index
                    priceMinor: 2500 + 50 * (index % 40)
                    picture: win.pictures.length > 0 ? win.pictures[index % win.pictures.length] : ""
                    kind: "item"
                    inCart: 0
                    currency: "EGP"
                }
            }
        }
    }
})";

// The fake core answering the sell screen's reads, and the screen (or the plain grid) over it.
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
    if (!scripted.start_core().valid()) {
      error = QStringLiteral("the fake core did not start");
      return;
    }
    // Started again on a store path beside the pictures' folder: the core's picture folder is the
    // `images` folder beside its store, as the sell screen's tiles resolve an item's picture.
    cb::VeltoConfig config;
    config.db_path = pictures().store();
    auto started = cb::VeltoCore::start(config);
    if (!settle([&] { return started.isFinished(); }) || !started.result().ok()) {
      error = QStringLiteral("the fake core did not start on the pictures' store");
      return;
    }
    core = started.result().value();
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
    cb::CategoryView category;
    category.id = QStringLiteral("c1");
    category.name = QStringLiteral("Everything");
    category.is_active = true;
    scripted.answer(velto::ui::core_bridge::fn::list_categories, QList<cb::CategoryView>{category});
    scripted.answer(velto::ui::core_bridge::fn::list_menu_items, menu());
    scripted.answer(velto::ui::core_bridge::fn::list_item_modifier_groups, QList<cb::ModifierGroupView>{});
    scripted.answer(velto::ui::core_bridge::fn::list_drafts, QList<cb::DraftView>{});
    scripted.answer(velto::ui::core_bridge::fn::list_open_tickets, QList<cb::TicketView>{});
    scripted.answer(velto::ui::core_bridge::fn::cart_lines, QList<cb::CartLineView>{});
    scripted.answer(velto::ui::core_bridge::fn::cart_totals, totals_of(0));
    scripted.answer(velto::ui::core_bridge::fn::cart_meta, cb::CartMeta{});
    scripted.reply_to(velto::ui::core_bridge::fn::cart_set_meta, velto::ui::testing::ok());
    scripted.answer(velto::ui::core_bridge::fn::cart_note, std::optional<QString>());
    scripted.answer(velto::ui::core_bridge::fn::cart_kitchen_note, std::optional<QString>());
    scripted.answer(velto::ui::core_bridge::fn::cart_deal_suggestions, QList<cb::DealSuggestion>{});
    scripted.answer(velto::ui::core_bridge::fn::cart_applied_deals, QList<cb::AppliedDealView>{});
    scripted.answer(velto::ui::core_bridge::fn::take_deal_notices, QList<QString>{});
    scripted.answer(velto::ui::core_bridge::fn::take_staff_drink_notices, QList<QString>{});
    shared = std::make_unique<velto::ui::frame::SharedState>();
    shared->set_core(core);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/sell.qml")));
    root.reset(component.create());
    if (!root) {
      error = component.errorString();
      return;
    }
    root->setProperty("shared", QVariant::fromValue<QObject*>(shared.get()));
    root->setProperty("pictures", pictures().urls);
    if (!root->property("scroller").value<QQuickItem*>()) {
      // The menu is in once its grid holds every item.
      settle([&] {
        QQuickItem* grid = find_any(root.get(), QStringLiteral("menu-grid"));
        return grid != nullptr && grid->property("count").toInt() == kItems;
      });
      root->setProperty("scroller", QVariant::fromValue<QObject*>(find_any(root.get(), QStringLiteral("menu-grid"))));
    }
  }
  ~Scene() {
    root.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
};

// The pictures shown under `item`: its visible Images decoded (status Ready) with one of the
// menu's pictures as their source.
int pictures_shown(QQuickItem* item) {
  if (item == nullptr || !item->isVisible()) return 0;
  int shown = 0;
  if (item->inherits("QQuickImage") && item->property("status").toInt() == 1 &&
      pictures().urls.contains(item->property("source").toUrl().toString())) {
    ++shown;
  }
  for (QQuickItem* child : item->childItems()) shown += pictures_shown(child);
  return shown;
}

enum class Shows { pictures, text };

void scroll(benchmark::State& state, const char* qml, Shows shows) {
  Scene scene(qml);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  auto* scroller = scene.root ? scene.root->property("scroller").value<QQuickItem*>() : nullptr;
  if (window == nullptr || scroller == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no grid") : scene.error));
    return;
  }
  if (shows == Shows::pictures) {
    // The first screen's pictures decoded and drawn before the scroll: a grid whose tiles show
    // none would measure tiles without their pictures.
    RenderCount drawn(window);
    const auto in_view = [&] {
      drawn.next(100);
      return pictures_shown(scroller) >= kPicturesInView;
    };
    settle(in_view, 10000);
    drawn.next();
    if (pictures_shown(scroller) < kPicturesInView) {
      state.SkipWithError("the tiles show no pictures");
      return;
    }
  }
  FrameTimer timer(window, scroller, kStep);
  const int warm_up = int(window->height() / kStep) + 1;  // a screen of steps
  const std::vector<double> counted = run_frames(state, timer, warm_up, kCountedFrames);
  frame_counters(state, counted);
  state.counters["tiles"] = scroller->property("count").toDouble();
  if (shows == Shows::pictures) {
    const int shown = pictures_shown(scroller);
    state.counters["pictures"] = shown;
    if (shown == 0) state.SkipWithError("the tiles showed no pictures by the scroll's end");
  }
}

void BM_ScrollSellGrid(benchmark::State& state) { scroll(state, kSell, Shows::pictures); }
BENCHMARK(BM_ScrollSellGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainGrid(benchmark::State& state) {
  static const std::string qml = plain_grid(kTextCell);
  scroll(state, qml.c_str(), Shows::text);
}
BENCHMARK(BM_ScrollPlainGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainImageGrid(benchmark::State& state) {
  static const std::string qml = plain_grid(kImageCell);
  scroll(state, qml.c_str(), Shows::pictures);
}
BENCHMARK(BM_ScrollPlainImageGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollStaticTiles(benchmark::State& state) { scroll(state, kStaticTiles, Shows::pictures); }
BENCHMARK(BM_ScrollStaticTiles)->Iterations(1)->Unit(benchmark::kMillisecond);

// A tap on the first tile's item, to the rendered frame after its tile shows the new count; each
// iteration adds one more.
void BM_QuickAddTapToCountFrame(benchmark::State& state) {
  Scene scene(kSell);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  QQuickItem* screen = find_any(scene.root.get(), QStringLiteral("screen-sell"));
  QObject* sell = screen ? screen->property("sell").value<QObject*>() : nullptr;
  const QString item = QStringLiteral("i0");
  settle([&] { return find_any(scene.root.get(), QStringLiteral("tile-") + item) != nullptr; });
  QQuickItem* tile = find_any(scene.root.get(), QStringLiteral("tile-") + item);
  if (window == nullptr || sell == nullptr || tile == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no tile") : scene.error));
    return;
  }
  RenderCount frames(window);
  qint64 qty = 0;
  for (auto _ : state) {
    ++qty;
    scene.scripted.answer(velto::ui::core_bridge::fn::cart_change, view_with(item, qty));
    scene.scripted.answer(velto::ui::core_bridge::fn::cart_lines, lines_with(item, qty));
    QMetaObject::invokeMethod(sell, "tapItem", Q_ARG(QString, item), Q_ARG(QPointF, QPointF(100, 100)));
    if (!settle([&] { return tile->property("inCart").toLongLong() == qty; })) {
      state.SkipWithError("the count did not show");
      return;
    }
    frames.next();
  }
}
BENCHMARK(BM_QuickAddTapToCountFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor under a tap: the first tile's count raised by setting it directly (no call, no
// reload), each time to the rendered frame. The frame's own render is most of a tap; the tap is
// measured against this beside its one call.
void BM_CountFrameAlone(benchmark::State& state) {
  Scene scene(kSell);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  const QString item = QStringLiteral("i0");
  settle([&] { return find_any(scene.root.get(), QStringLiteral("tile-") + item) != nullptr; });
  QQuickItem* tile = find_any(scene.root.get(), QStringLiteral("tile-") + item);
  if (window == nullptr || tile == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no tile") : scene.error));
    return;
  }
  RenderCount frames(window);
  qint64 qty = 0;
  for (auto _ : state) {
    tile->setProperty("inCart", ++qty);
    frames.next();
  }
}
BENCHMARK(BM_CountFrameAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The tap and its floor in fixed numbers, for counting instructions under callgrind: a run of 100
// less a run of 10, over 90, is one tap's (or one count's frame), without the screen's making.
BENCHMARK(BM_QuickAddTapToCountFrame)->Name("BM_QuickAddTapCounted")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickAddTapToCountFrame)->Name("BM_QuickAddTapCounted")->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountFrameAlone)->Name("BM_CountFrameCounted")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountFrameAlone)->Name("BM_CountFrameCounted")->Iterations(100)->Unit(benchmark::kMillisecond);

// Baseline: the one call a quick add rests on, awaited with nothing on screen.
void BM_CartChangeAlone(benchmark::State& state) {
  Scene scene(plain_grid(kTextCell).c_str());
  qint64 qty = 0;
  cb::CartChangeInput add;
  add.kind = cb::CoreEnums::CartChangeKind::AddItem;
  add.item_id = QStringLiteral("i0");
  add.name = QStringLiteral("Flat white 0");
  add.unit_price_minor = 2500;
  for (auto _ : state) {
    ++qty;
    scene.scripted.answer(velto::ui::core_bridge::fn::cart_change, view_with(QStringLiteral("i0"), qty));
    auto changed = api::cart_change(scene.core, std::nullopt, add);
    settle([&] { return changed.isFinished(); });
    benchmark::DoNotOptimize(changed.result());
  }
}
BENCHMARK(BM_CartChangeAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef VELTO_CORE_LIBRARY_PATH
// A tap's one call through the real core, on a walk-in cart of 40 lines of the generated catalog:
// the first line's quantity set to 2 and back, each answered with the whole cart.
void BM_TapChangeRealCore(benchmark::State& state) {
  cb::VeltoCore::stop();
  cb::CoreBridge::instance().reset_for_testing();
  velto::ui::testing::RealCore real;
  if (!real.start().valid() || !real.sign_in() ||
      !real.serve_catalog(velto::testing::generate_catalog(velto::testing::plain_menu(40)))) {
    state.SkipWithError(qPrintable(real.last_error()));
    return;
  }
  auto items = api::list_menu_items(real.core());
  settle([&] { return items.isFinished(); });
  if (!items.result().ok() || items.result().value().size() < 40) {
    state.SkipWithError("the catalog");
    return;
  }
  for (const auto& item : items.result().value().mid(0, 40)) {
    auto added = api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor);
    settle([&] { return added.isFinished(); });
  }
  auto lines = api::cart_lines(real.core(), std::nullopt);
  settle([&] { return lines.isFinished(); });
  state.counters["lines"] = lines.result().ok() ? double(lines.result().value().size()) : 0;
  if (!lines.result().ok() || lines.result().value().isEmpty()) {
    state.SkipWithError("the cart");
    return;
  }
  cb::CartChangeInput change;
  change.kind = cb::CoreEnums::CartChangeKind::SetQty;
  change.line_key = lines.result().value().first().key;
  change.started_at = QStringLiteral("2026-12-29T09:30:00.000Z");
  qint64 qty = 1;
  for (auto _ : state) {
    change.qty = qty = 3 - qty;
    auto changed = api::cart_change(real.core(), std::nullopt, change);
    settle([&] { return changed.isFinished(); });
    if (!changed.result().ok()) {
      state.SkipWithError("the change");
      return;
    }
    benchmark::DoNotOptimize(changed.result());
  }
}
BENCHMARK(BM_TapChangeRealCore)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
#endif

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
