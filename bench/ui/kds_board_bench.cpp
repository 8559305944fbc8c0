// The kitchen board at a busy hour: 60 tickets of 6 lines each on the fake core.
// - Scrolling it frame by frame in a 1280 x 800 window, beside a plain QML grid of the same cards
//   (a header and six Text lines each). A frame is timed from the window's update request (where
//   the scroll step is applied) to the end of its rendering; the first screen of steps warms up;
//   p50, p99 and max in milliseconds and as a share of the 16.7 ms budget of a 60 Hz frame.
// - A line tapped to the first frame that shows it bumped (the bump, the board's reload it brings
//   and the frame), beside the same bridge calls awaited alone (the bump, the list, the sync status
//   and the outbox), and beside the same change of the line drawn alone (its state set directly,
//   to the rendered frame): the floor of any tap.
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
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
#include "queue/kds_notifier.h"
#include "scripted_core.h"
#include "ui_test_support.h"
#include "viewport_watchers.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_QueuePlugin)

namespace {

namespace api = velto::ui::core_bridge::api;
using velto::ui::core_bridge::KdsLineView;
using velto::ui::core_bridge::KdsTicketView;
using namespace velto::bench_ui;

constexpr int kTickets = 60;
constexpr int kLines = 6;
constexpr double kStep = 32;  // pixels per frame: a brisk fling
constexpr int kCountedFrames = 600;
constexpr int kKdsList = velto::ui::core_bridge::fn::kds_board;

QList<KdsTicketView> board_tickets(bool first_bumped) {
  const char* const names[kLines] = {"Lentil soup", "Koshari", "Grilled chicken", "Falafel wrap", "Mint tea",
                                     "Rice pudding"};
  QList<KdsTicketView> out;
  for (int t = 0; t < kTickets; ++t) {
    KdsTicketView ticket;
    ticket.id = QStringLiteral("t%1").arg(t);
    ticket.created_at = QStringLiteral("2026-03-01T11:%1:00Z").arg(10 + t % 50, 2, 10, QLatin1Char('0'));
    ticket.status = QStringLiteral("firing");
    ticket.round_number = 1 + t % 3;
    ticket.source_type = QStringLiteral("order");
    ticket.table_label = QStringLiteral("T%1").arg(t + 1);
    for (int l = 0; l < kLines; ++l) {
      KdsLineView line;
      line.id = QStringLiteral("t%1-l%2").arg(t).arg(l);
      line.name = QString::fromLatin1(names[l]);
      line.qty = 1 + l % 3;
      line.bumped = (t == 0 && l == 0) ? first_bumped : l == 5;
      if (l % 2 == 0) line.modifiers = {QStringLiteral("No onion")};
      ticket.items.append(line);
    }
    out.append(ticket);
  }
  return out;
}

const char* const kBoard = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Queue
Window {
    id: win
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var notifier: null
    property Flickable scroller: null
    Loader {
        anchors.fill: parent
        active: win.notifier !== null
        sourceComponent: KdsBoard { shared: null; notifier: win.notifier; startUtcMs: Date.parse("2026-03-01T12:00:00Z") }
    }
})";

// A window of cards in a Grid of `columns` in a Flickable, as the board lays them: `cards`, the
// Grid's content; `declared`, what the window declares besides (a component of a card).
QByteArray card_grid(const QString& declared, int columns, const QString& cards) {
  return QStringLiteral(R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 1280; height: 800; visible: true
    color: Theme.ground
    property var notifier: null
    property Flickable scroller: flick
    %1
    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: cards.height + 48
        Grid {
            id: cards
            x: 24; y: 24
            columns: %2
            columnSpacing: 16; rowSpacing: 16
            %3
        }
    }
})")
      .arg(declared)
      .arg(columns)
      .arg(cards)
      .toUtf8();
}

// Baseline: the same cards as plain Rectangles of Text in a Grid in a Flickable.
const QByteArray kPlain = card_grid({}, 4, QStringLiteral(R"(
            Repeater {
                model: 60
                Rectangle {
                    required property int index
                    width: 292; height: 64 + 6 * 48 + 16
                    radius: 14
                    color: Theme.surface
                    border.color: Theme.border
                    Text { x: 16; y: 20; text: "T" + (parent.index + 1) + "  #" + parent.index; font: VeltoType.title; color: Theme.text }
                    Column {
                        x: 16; y: 64
                        Repeater {
                            model: 6
                            Text {
                                required property int index
                                height: 48
                                verticalAlignment: Text.AlignVCenter
                                text: (1 + index % 3) + "x  Dish " + index
                                font: VeltoType.body
                                color: Theme.text
                            }
                        }
                    }
                }
            })"));

// The fake core answering the board's reads, and a board (or the plain grid) over it.
struct Scene {
  velto::ui::testing::ScriptedCore scripted;
  velto::ui::core_bridge::CoreHandle core;
  std::unique_ptr<velto::ui::frame::SharedState> shared;
  velto::ui::queue::KdsNotifier* notifier = nullptr;
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QString error;

  explicit Scene(const char* qml) {
    velto::ui::core_bridge::VeltoCore::stop();
    velto::ui::core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    velto::ui::core_bridge::SyncStatusView online;
    online.online = true;
    scripted.answer(velto::ui::core_bridge::fn::sync_status, online);
    scripted.answer(velto::ui::core_bridge::fn::list_outbox, QList<velto::ui::core_bridge::OutboxItemView>{});
    scripted.answer(velto::ui::core_bridge::fn::clock_skew_minutes, qint32{0});
    scripted.answer(kKdsList, velto::ui::testing::kds_board_of(board_tickets(false)));
    scripted.reply_to(velto::ui::core_bridge::fn::kds_bump, velto::ui::testing::ok());
    scripted.reply_to(velto::ui::core_bridge::fn::kds_unbump, velto::ui::testing::ok());
    shared = std::make_unique<velto::ui::frame::SharedState>();
    shared->set_core(core);
    notifier = velto::ui::queue::KdsNotifier::of(*shared);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/board.qml")));
    root.reset(component.create());
    if (!root) {
      error = component.errorString();
      return;
    }
    root->setProperty("notifier", QVariant::fromValue<QObject*>(notifier));
    settle([&] { return notifier->loaded() && notifier->tickets()->rows().size() == kTickets; });
    if (!root->property("scroller").value<QQuickItem*>()) {
      settle([&] { return find_any(root.get(), QStringLiteral("kds-grid")) != nullptr; });
      root->setProperty("scroller", QVariant::fromValue<QObject*>(find_any(root.get(), QStringLiteral("kds-grid"))));
    }
  }
  ~Scene() {
    root.reset();
    velto::ui::core_bridge::VeltoCore::stop();
    velto::ui::core_bridge::CoreBridge::instance().reset_for_testing();
  }
};

void scroll(benchmark::State& state, const char* qml) {
  Scene scene(qml);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  auto* scroller = scene.root ? scene.root->property("scroller").value<QQuickItem*>() : nullptr;
  if (window == nullptr || scroller == nullptr) {
    state.SkipWithError(qPrintable(scene.error.isEmpty() ? QStringLiteral("no board") : scene.error));
    return;
  }
  FrameTimer timer(window, scroller, kStep);
  const int warm_up = int(window->height() / kStep) + 1;  // a screen of steps
  const std::vector<double> counted = run_frames(state, timer, warm_up, kCountedFrames);
  frame_counters(state, counted);
  // The items under the scrolled content that have it walked item by item on each frame.
  state.counters["watchers"] = double(velto::ui::viewport_watchers(scroller->property("contentItem").value<QQuickItem*>()).size());
}

void BM_ScrollKdsBoard(benchmark::State& state) { scroll(state, kBoard); }
BENCHMARK(BM_ScrollKdsBoard)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainCards(benchmark::State& state) { scroll(state, kPlain.constData()); }
BENCHMARK(BM_ScrollPlainCards)->Iterations(1)->Unit(benchmark::kMillisecond);

// The board's first card as it is drawn (bench/ui/plain_page.h: its texts, rectangles and marks
// copied as Qt's own items), and the board's column count; empty when the board did not show.
struct PlainCard {
  PlainPage page;
  int columns = 0;
};
PlainCard plain_card() {
  Scene scene(kBoard);
  QQuickItem* board = scene.root ? find_any(scene.root.get(), QStringLiteral("kds-board")) : nullptr;
  QQuickItem* card = nullptr;
  settle([&] { return (card = scene.root ? find_any(scene.root.get(), QStringLiteral("kds-card-t0")) : nullptr) != nullptr; });
  if (board == nullptr || card == nullptr) return {};
  settle_motion();
  return {plain_page_of(card), board->property("columns").toInt()};
}

// Baseline: the same cards as the board draws them, sixty copies of its first card's plain page in
// a Grid of the board's columns in a Flickable, those out of view not drawn, scrolled the same way.
void BM_ScrollPlainBoardCards(benchmark::State& state) {
  const PlainCard card = plain_card();
  if (card.columns < 1 || card.page.texts == 0) {
    state.SkipWithError("the board's first card never showed");
    return;
  }
  QString body = card.page.qml;
  body.remove(QStringLiteral("import QtQuick\n"));
  // Only the cards in view are drawn, as a list draws only its rows in view.
  const QByteArray qml = card_grid(QStringLiteral("component Card: ") + body, card.columns, QStringLiteral(R"(
            Repeater {
                model: %1
                Card { opacity: cards.y + y + height > flick.contentY && cards.y + y < flick.contentY + flick.height ? 1 : 0 }
            })").arg(kTickets));
  scroll(state, qml.constData());
  state.counters["texts"] = card.page.texts;
  state.counters["rects"] = card.page.rects + card.page.marks;
}
BENCHMARK(BM_ScrollPlainBoardCards)->Iterations(1)->Unit(benchmark::kMillisecond);

// A tap on the first line, then to the rendered frame after the line shows its new state; each
// iteration flips it (a bump, then an unbump).
void BM_TapToBumpedFrame(benchmark::State& state) {
  Scene scene(kBoard);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  const QString line_id = QStringLiteral("t0-l0");
  settle([&] { return find_any(scene.root.get(), QStringLiteral("kds-line-") + line_id) != nullptr; });
  QQuickItem* line = find_any(scene.root.get(), QStringLiteral("kds-line-") + line_id);
  if (line == nullptr) {
    state.SkipWithError("no line row");
    return;
  }
  RenderCount frames(window);
  bool bumped = false;
  for (auto _ : state) {
    bumped = !bumped;
    scene.scripted.answer(kKdsList, velto::ui::testing::kds_board_of(board_tickets(bumped)));
    scene.notifier->toggleLine(line_id);
    settle([&] { return line->property("bumped").toBool() == bumped; });
    frames.next();
  }
}
BENCHMARK(BM_TapToBumpedFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor under a tap: the same line drawn bumped and open again by setting its row's state
// directly (no call, no reload), each time to the rendered frame. The frame's own render is most of
// a tap; this is what the tap is measured against beside the bridge calls.
void BM_BumpedFrameAlone(benchmark::State& state) {
  Scene scene(kBoard);
  auto* window = qobject_cast<QQuickWindow*>(scene.root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(scene.error));
    return;
  }
  settle([&] { return find_any(scene.root.get(), QStringLiteral("kds-line-t0-l0")) != nullptr; });
  QQuickItem* line = find_any(scene.root.get(), QStringLiteral("kds-line-t0-l0"));
  if (line == nullptr) {
    state.SkipWithError("no line row");
    return;
  }
  RenderCount frames(window);
  bool bumped = false;
  for (auto _ : state) {
    bumped = !bumped;
    line->setProperty("bumped", bumped);
    frames.next();
  }
}
BENCHMARK(BM_BumpedFrameAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the bridge calls a bump makes, awaited one after the other with nothing on screen.
void BM_BumpBridgeCallsAlone(benchmark::State& state) {
  Scene scene(kPlain.constData());
  bool bumped = false;
  for (auto _ : state) {
    bumped = !bumped;
    scene.scripted.answer(kKdsList, velto::ui::testing::kds_board_of(board_tickets(bumped)));
    auto step = bumped ? api::kds_bump(scene.core, QStringLiteral("t0-l0")) : api::kds_unbump(scene.core, QStringLiteral("t0-l0"));
    settle([&] { return step.isFinished(); });
    auto list = api::kds_board(scene.core, std::nullopt);
    auto status = api::sync_status(scene.core);
    benchmark::DoNotOptimize(status);
    auto outbox = api::list_outbox(scene.core);
    settle([&] { return list.isFinished() && outbox.isFinished(); });
    benchmark::DoNotOptimize(list.result());
  }
}
BENCHMARK(BM_BumpBridgeCallsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
