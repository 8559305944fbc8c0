// The customer sheet's search over 5,000 customers through the real libvelto_core.so on a temporary
// store: "Customer 1" typed key by key (10 keys) into the search field, each key timed to the end of the
// frame that shows its matches (the core's search_customers runs on the GUI thread per key), beside
// the same field over a plain list filtered in QML. p50, p99 and max in milliseconds and as a share
// of the 16.7 ms budget of a 60 Hz frame; the first round of keys warms up. And the same searches
// called alone, to tell the core's share from the screen's.
// And a 40-line cash sale's receipt preview opened to its first frame (`order_receipt_view` read,
// the receipt sheet made and drawn), 30 times after one warm-up, beside `order_receipt_view` alone;
// with the same sheet made from the receipt in hand, and a plain column of as many Texts as the
// paper has rows, made to its first frame: the floor of any sheet of these rows.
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

#include "checkout/receipt_paper.h"
#include "checkout/receipt_paper_notifier.h"
#include "core_bridge/gen/stubs.h"
#include "frame/timer_source.h"
#include "frame/providers.h"
#include "frame/start_up.h"
#include "frame_timing.h"
#include "real_core.h"
#include "testing/generated_catalog.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)

namespace {

namespace api = velto::ui::core_bridge::api;
namespace cb = velto::ui::core_bridge;
using velto::ui::testing::RealCore;
using namespace velto::bench_ui;

constexpr int kCustomers = 5000;
constexpr int kRounds = 20;
const QString kTyped = QStringLiteral("Customer 1");  // 10 keys

QString name_of(int i) { return QStringLiteral("Customer %1").arg(i, 4, 10, QLatin1Char('0')); }

const char* const kSheet = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
Window {
    id: win
    width: 540; height: 800; visible: true
    color: Theme.surface
    property SharedState shared: null
    property var names: []
    Loader {
        anchors.fill: parent
        active: win.shared !== null
        sourceComponent: CustomerSheetView { shared: win.shared }
    }
})";
// Baseline: the same field over a plain list of the first 8 names holding the text.
const char* const kPlain = R"(
import QtQuick
import Velto.DesignSystem
Window {
    id: win
    width: 540; height: 800; visible: true
    color: Theme.surface
    property var shared: null
    property var names: []
    property var matches: []
    Column {
        x: 20; y: 20
        width: parent.width - 40
        spacing: 8
        VeltoField {
            objectName: "customer-search"
            width: parent.width
            kind: "search"
            onEdited: text => {
                const q = text.toLowerCase()
                const out = []
                for (let i = 0; i < win.names.length && out.length < 8; ++i)
                    if (win.names[i].toLowerCase().indexOf(q) >= 0)
                        out.push(win.names[i])
                win.matches = out
            }
        }
        Repeater {
            model: win.matches
            Rectangle {
                required property string modelData
                width: parent.width; height: 56; radius: 12
                color: Theme.surfaceMuted
                Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: parent.modelData; font: VeltoType.body; color: Theme.text }
            }
        }
    }
})";

// The real core with its customers, made once for the whole program.
struct Store {
  RealCore real;
  QString error;
  Store() {
    if (!real.start().valid()) {
      error = QStringLiteral("the core did not start");
      return;
    }
    if (!real.sign_in("teller", R"([{"resource":"customers","action":"create","granted":true},)"
                                R"({"resource":"customers","action":"attach","granted":true},)"
                                R"({"resource":"tills","action":"create","granted":true},)"
                                R"({"resource":"payments","action":"create","granted":true},)"
                                R"({"resource":"orders","action":"create","granted":true}])")) {
      error = real.last_error();
      return;
    }
    for (int i = 0; i < kCustomers; ++i) {
      const auto made = api::create_customer(real.core(), name_of(i),
                                             QStringLiteral("0100%1").arg(1000000 + i, 7, 10, QLatin1Char('0')));
      if (!made.ok()) {
        error = QStringLiteral("customer %1 was refused").arg(i);
        return;
      }
    }
  }
};
Store& store() {
  static Store s;
  return s;
}

void type_frames(benchmark::State& state, const char* qml) {
  Store& s = store();
  if (!s.error.isEmpty()) {
    state.SkipWithError(qPrintable(s.error));
    return;
  }
  velto::ui::frame::SharedState shared;
  shared.set_core(s.real.core());
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(qml, QUrl(QStringLiteral("qrc:/bench/customers.qml")));
  std::unique_ptr<QObject> root(component.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(component.errorString()));
    return;
  }
  QStringList names;
  for (int i = 0; i < kCustomers; ++i) names.append(name_of(i));
  root->setProperty("names", names);
  root->setProperty("shared", QVariant::fromValue<QObject*>(&shared));
  settle([&] { return find_any_item(window->contentItem(), QStringLiteral("customer-search")) != nullptr; });
  QQuickItem* field = find_any_item(window->contentItem(), QStringLiteral("customer-search"));
  auto* input = field ? field->property("input").value<QQuickItem*>() : nullptr;
  if (input == nullptr) {
    state.SkipWithError("no search field");
    return;
  }
  RenderCount rendered(window);
  QElapsedTimer clock;
  std::vector<double> frames;
  for (auto _ : state) {
    for (int round = 0; round <= kRounds; ++round) {
      input->setProperty("text", QString());
      input->forceActiveFocus();
      rendered.next();
      for (const QChar c : kTyped) {
        const int before = rendered.count();
        clock.start();
        QTest::keyClick(window, c.toLatin1());
        window->requestUpdate();
        rendered.wait_past(before);
        if (round > 0) frames.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
    }
  }
  if (frames.empty()) {
    state.SkipWithError("no frames");
    return;
  }
  frame_counters(state, frames);
}

void BM_TypeIntoCustomerSearch(benchmark::State& state) { type_frames(state, kSheet); }
BENCHMARK(BM_TypeIntoCustomerSearch)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_TypeIntoPlainList(benchmark::State& state) { type_frames(state, kPlain); }
BENCHMARK(BM_TypeIntoPlainList)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where the time goes: the same searches called alone, prefix by prefix, with nothing on screen.
void BM_SearchCallsAlone(benchmark::State& state) {
  Store& s = store();
  if (!s.error.isEmpty()) {
    state.SkipWithError(qPrintable(s.error));
    return;
  }
  std::vector<double> calls;
  QElapsedTimer clock;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (int n = 1; n <= kTyped.size(); ++n) {
        clock.start();
        const auto found = api::search_customers(s.real.core(), kTyped.left(n));
        calls.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(found);
      }
    }
  }
  state.counters["p50_ms"] = percentile(calls, 0.5);
  state.counters["p99_ms"] = percentile(calls, 0.99);
}
BENCHMARK(BM_SearchCallsAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 40-line cash sale charged on the same core, for its receipt.
constexpr int kReceiptLines = 40;
constexpr int kOpenings = 30;
struct Sale {
  QString order_id, error;
  Sale() {
    Store& s = store();
    if (!s.error.isEmpty()) {
      error = s.error;
      return;
    }
    const cb::CoreHandle& core = s.real.core();
    if (!s.real.serve_catalog(velto::testing::generate_catalog(velto::testing::plain_menu(kReceiptLines)))) {
      error = s.real.last_error();
      return;
    }
    auto opened = api::open_till(core, 0, std::nullopt);
    settle([&] { return opened.isFinished(); });
    auto items = api::list_menu_items(core);
    settle([&] { return items.isFinished(); });
    const auto listed = items.result();
    if (!listed.ok() || listed.value().size() < kReceiptLines) {
      error = QStringLiteral("no menu");
      return;
    }
    for (int i = 0; i < kReceiptLines; ++i) {
      const auto& item = listed.value()[i];
      auto added = api::cart_add(core, std::nullopt, item.id, item.name, item.base_price_minor);
      settle([&] { return added.isFinished(); });
    }
    auto methods = api::available_payment_methods(core);
    auto totals = api::cart_totals(core, std::nullopt);
    settle([&] { return methods.isFinished() && totals.isFinished(); });
    cb::CheckoutInput input;
    for (const auto& m : methods.result().ok() ? methods.result().value() : QList<cb::PaymentMethodView>{}) {
      if (m.is_cash) input.payment_method_id = m.id;
    }
    if (input.payment_method_id.isEmpty() || !totals.result().ok()) {
      error = QStringLiteral("no cash method or totals");
      return;
    }
    input.amount_tendered_minor = totals.result().value().total_minor;
    auto charged = api::checkout(core, std::nullopt, input);
    settle([&] { return charged.isFinished(); });
    const auto receipt = charged.result();
    if (!receipt.ok() || receipt.value().lines.size() != kReceiptLines) {
      error = QStringLiteral("the sale was not charged");
      return;
    }
    order_id = receipt.value().local_order_id;
  }
};
Sale& sale() {
  static Sale s;
  return s;
}

// The receipt sheet as a sale's preview opens it: the receipt read, then the sheet made.
const char* const kReceipt = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
Window {
    id: win
    width: 540; height: 800; visible: true
    color: Theme.surface
    property SharedState shared: null
    property ReceiptPreview preview: null
    property var receipt: null
    property int rows: 0
    Loader {
        objectName: "receipt-loader"
        anchors.fill: parent
        active: win.receipt !== null
        sourceComponent: ReceiptSheet { receipt: win.receipt; preview: win.preview; shared: win.shared }
    }
})";
// The floor of any such sheet: a plain column of as many Texts as the paper has rows, made to its
// first frame.
const char* const kPlainSlip = R"(
import QtQuick
import Velto.DesignSystem
Window {
    id: win
    width: 540; height: 800; visible: true
    color: Theme.surface
    property var shared: null
    property var preview: null
    property var receipt: null
    property int rows: 0
    Loader {
        anchors.fill: parent
        active: win.receipt !== null
        sourceComponent: Column {
            x: 80; y: 20
            spacing: 2
            Repeater {
                model: win.rows
                Text { required property int index; text: "Row " + index + "  1x Item  45.00"; font: VeltoType.body; color: Theme.text }
            }
        }
    }
})";

void open_frames(benchmark::State& state, const char* qml, bool read_receipt) {
  Sale& sold = sale();
  if (!sold.error.isEmpty()) {
    state.SkipWithError(qPrintable(sold.error));
    return;
  }
  const cb::CoreHandle& core = store().real.core();
  velto::ui::frame::SharedState shared;
  shared.set_core(core);
  velto::ui::frame::ManualTimerSource timers;
  velto::ui::checkout::ReceiptPreview preview(core, nullptr, &timers);
  auto first = api::order_receipt_view(core, sold.order_id);
  settle([&] { return first.isFinished(); });
  if (!first.result().ok()) {
    state.SkipWithError("no receipt");
    return;
  }
  const QVariant held = QVariant::fromValue(first.result().value());
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(qml, QUrl(QStringLiteral("qrc:/bench/receipt.qml")));
  std::unique_ptr<QObject> root(component.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(component.errorString()));
    return;
  }
  velto::ui::checkout::ReceiptPaperNotifier paper;
  paper.set_receipt(held);
  root->setProperty("rows", int(paper.rows().size()));
  root->setProperty("shared", QVariant::fromValue<QObject*>(&shared));
  root->setProperty("preview", QVariant::fromValue<QObject*>(&preview));
  RenderCount rendered(window);
  rendered.next();
  QElapsedTimer clock;
  std::vector<double> opens;
  for (auto _ : state) {
    for (int round = 0; round <= kOpenings; ++round) {
      root->setProperty("receipt", QVariant());
      rendered.next();
      const int before = rendered.count();
      clock.start();
      QVariant receipt = held;
      if (read_receipt) {
        auto read = api::order_receipt_view(core, sold.order_id);
        settle([&] { return read.isFinished(); });
        receipt = QVariant::fromValue(read.result().value());
      }
      root->setProperty("receipt", receipt);
      window->requestUpdate();
      rendered.wait_past(before);
      if (round > 0) opens.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
  }
  state.counters["p50_ms"] = percentile(opens, 0.5);
  state.counters["p99_ms"] = percentile(opens, 0.99);
}

void BM_OpenReceiptPreview(benchmark::State& state) { open_frames(state, kReceipt, true); }
BENCHMARK(BM_OpenReceiptPreview)->Iterations(1)->Unit(benchmark::kMillisecond);
// The same sheet with the receipt already in hand: the frame alone.
void BM_ReceiptSheetFrameAlone(benchmark::State& state) { open_frames(state, kReceipt, false); }
BENCHMARK(BM_ReceiptSheetFrameAlone)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_PlainSlipFrame(benchmark::State& state) { open_frames(state, kPlainSlip, false); }
BENCHMARK(BM_PlainSlipFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrderReceiptViewAlone(benchmark::State& state) {
  Sale& sold = sale();
  if (!sold.error.isEmpty()) {
    state.SkipWithError(qPrintable(sold.error));
    return;
  }
  const cb::CoreHandle& core = store().real.core();
  std::vector<double> reads;
  QElapsedTimer clock;
  for (auto _ : state) {
    for (int round = 0; round < kOpenings; ++round) {
      clock.start();
      auto read = api::order_receipt_view(core, sold.order_id);
      settle([&] { return read.isFinished(); });
      reads.push_back(double(clock.nsecsElapsed()) / 1e6);
      benchmark::DoNotOptimize(read.result());
    }
  }
  state.counters["p50_ms"] = percentile(reads, 0.5);
  state.counters["p99_ms"] = percentile(reads, 0.99);
}
BENCHMARK(BM_OrderReceiptViewAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  qputenv("ASAN_OPTIONS", "detect_leaks=0");
  velto::ui::use_bundled_fonts_only();
  QGuiApplication app(argc, argv);
  velto::ui::frame::start_up();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
