// The taps a person waits for, from the tap to the first frame that draws its result, through the
// real UI program (Velto.App of the run-time folder) over the real libvelto_core.so and the stand-in
// of the cloud service in this process (devcloud), offscreen, software scene graph, the product's
// own motion:
// - "Open till" on the till's form to the drawer home (`till-link-cash`);
// - "Exact" (which charges) of a counter sale of two espressos in cash, to the done card;
// - "Charge" of a counter sale split between cash (20.00) and card, to the done card;
// - a refund's "Refund" of one of the first sale's espressos to its status "Partly refunded" drawn
//   (offline, to its refund row's "Refund saved — it syncs when you're back online.");
// - a void's "Void sale" of the split sale to the sale panel's state "Voided" drawn.
// Online (`BM_TapsOnline`: the stand-in up throughout) and with the stand-in stopped
// (`BM_TapsOffline`: enrolled and signed in while it was up, then the stand-in gone before the till
// opens, so every tap meets a refused connection; as a queued sale is neither refunded nor voided,
// the stand-in comes back on the same port until both sales are taken, and goes again before the
// refund and the void). Each run is a process of its own (this program
// again, `--taps-part=online|offline`) with a fresh home, as the day's benchmark runs its parts.
//
// A tap is the driver's click once its button has stood still for 150 ms (the wait is not timed);
// its figure runs from the click to the end of the first frame from which the result is whole: the
// item holding it drawn with every ancestor at full opacity and scale 1, in the same place in the
// scene as in each frame after it for 300 ms (a result still fading, popping or sliding in is not
// yet read). Beside each tap, the time its calls spent in the core in the same span (the timed
// core, timed_core.cpp, in front of libvelto_core.so: a sync call's dispatch, a port call to its
// reply) and the span's wall time outside any call (`_idle_ms`: waits on timers, the event loop,
// the screens' own work); the calls that took the most in each tap go to the standard error, by
// function.
//
// Counters (ms): open_till_ms, charge_ms, split_ms, refund_ms, void_ms, each with _core_ms and
// _idle_ms; queued_online, the done cards (of two) drawn "Queued" while the stand-in was up;
// open_till_settle_ms, how long the window kept changing after "Open till" (from the click: once its
// result's watch ends, a picture every 15 ms up to 6 s after the click, the toast blanked; the last
// picture unlike the one before, or the result's frame when none changed after the watch). A
// result not whole within 20 s is no figure: the run fails, naming the taps whose result never
// came. With VELTO_TAPS_SHOTS naming a folder, the window as it stood when a result did not come
// goes there (<tap>.png); with VELTO_TIMED_CORE_TRACE set, each click's time and every call go to
// the standard error, for a timeline of the tap.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJSValue>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_parts.h"
#include "devcloud/dev_cloud.h"
#include "testing/temp_dir.h"
#include "timed_core.h"
#include "timed_core_reading.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace {

namespace dc = velto::devcloud;
namespace day = velto::devcloud::day;

constexpr char kFiguresMark[] = "taps-figures";
constexpr velto::bench::Parts kParts{"--taps-part=", kFiguresMark, 5 * 60 * 1000};
constexpr int kResultLimitMs = 20000;
const char* const kTaps[] = {"open_till", "charge", "split", "refund", "void"};

bool core_calls(DayBenchCoreCalls& out) { return velto::bench::timed_core_calls(VELTO_TIMED_CORE, out); }

// Visible and of some size, every ancestor visible and not fully transparent: begun to be drawn.
bool drawn(const QQuickItem* item) {
  if (item == nullptr || item->width() <= 0 || item->height() <= 0) return false;
  for (const QQuickItem* i = item; i != nullptr; i = i->parentItem()) {
    if (!i->isVisible() || i->opacity() <= 0) return false;
  }
  return true;
}

QQuickItem* find_drawn(QQuickItem* item, const QString& name) {
  if (item == nullptr || !item->isVisible()) return nullptr;
  if (item->objectName() == name && drawn(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_drawn(child, name)) return found;
  }
  return nullptr;
}

// Drawn as it will stay: every ancestor at full opacity and scale 1 (no fade or pop under way).
bool whole(const QQuickItem* item) {
  if (!drawn(item)) return false;
  for (const QQuickItem* i = item; i != nullptr; i = i->parentItem()) {
    if (i->opacity() < 0.999 || !qFuzzyCompare(i->scale(), 1.0)) return false;
  }
  return true;
}

// The drawn text item holding `words` under `item` (a status pill's word in the orders table or
// the sale panel: "Partly refunded", "Voided"), or null.
QQuickItem* text_drawn(QQuickItem* item, const QString& words) {
  if (item == nullptr || !item->isVisible() || item->opacity() <= 0) return nullptr;
  if (item->inherits("QQuickText") && item->width() > 0 && item->height() > 0 && item->property("text").toString().contains(words))
    return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = text_drawn(child, words)) return found;
  }
  return nullptr;
}

// The sale panel's state pill's word drawn (a voided, failed or queued sale), wherever the pill sits
// under the panel's state part.
QQuickItem* panel_state(dc::Terminal& t, const QString& word) {
  return text_drawn(find_drawn(t.view().contentItem(), QStringLiteral("sale-state")), word);
}

struct Tap {
  double ms = kResultLimitMs;
  double core_ms = 0;
  double idle_ms = 0;
  bool drawn = false;
  double settle_ms = 0;  // with `settle`: from the click to the window's last change
};

// How long a result stays whole and in place before its first such frame is taken as the figure.
constexpr qint64 kStillNs = 300'000'000;

// The button `name` clicked where the driver taps it (once it stood still), then the frames watched
// until the item `result` finds is whole and stays in place; the calls of the span read from the
// timed core.
Tap timed_tap(dc::Terminal& t, const char* label, const QString& name, const std::function<QQuickItem*()>& result,
             bool settle = false) {
  Tap out;
  const std::optional<QPoint> at = t.still_at({}, name);
  if (!at) {
    std::fprintf(stderr, "taps bench: %s: no %s to tap\n", label, qPrintable(name));
    return out;
  }
  auto before = std::make_unique<DayBenchCoreCalls>();
  auto after = std::make_unique<DayBenchCoreCalls>();
  core_calls(*before);
  QElapsedTimer clock;
  qint64 at_ns = -1;
  QRectF at_rect;
  const QMetaObject::Connection frames =
      QObject::connect(&t.view(), &QQuickWindow::afterRendering, &t.view(), [&] {
        QQuickItem* item = result();
        if (item == nullptr || !whole(item)) {
          at_ns = -1;
          return;
        }
        const QRectF rect = item->mapRectToScene(item->boundingRect());
        if (at_ns < 0 || rect != at_rect) {
          at_ns = clock.nsecsElapsed();
          at_rect = rect;
          core_calls(*after);  // the calls of the span up to this frame, not the watch after it
        }
      }, Qt::DirectConnection);
  clock.start();
  if (qEnvironmentVariableIsSet("VELTO_TIMED_CORE_TRACE")) {
    std::fprintf(stderr, "taps bench: %s clicked at %.3f\n", label,
                 double(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()) / 1e3);
  }
  QTest::mouseClick(&t.view(), Qt::LeftButton, {}, *at);
  (void)dc::wait_for([&] { return at_ns >= 0 && clock.nsecsElapsed() - at_ns >= kStillNs; }, kResultLimitMs);
  QObject::disconnect(frames);
  out.drawn = at_ns >= 0;
  if (!out.drawn) core_calls(*after);
  if (!out.drawn && qEnvironmentVariableIsSet("VELTO_TAPS_SHOTS")) {
    const QString shot = qEnvironmentVariable("VELTO_TAPS_SHOTS") + QStringLiteral("/") + QString::fromLatin1(label);
    t.view().grabWindow().save(shot + QStringLiteral(".png"));
  }
  if (out.drawn) out.ms = double(at_ns) / 1e6;
  if (settle && out.drawn) out.settle_ms = std::max(out.ms, t.last_change_ms(6000, 15, &clock));
  out.core_ms = double(after->sync_ns + after->port_ns - before->sync_ns - before->port_ns) / 1e6;
  out.idle_ms = out.ms - double(after->busy_ns - before->busy_ns) / 1e6;
  std::vector<int> numbers;
  for (int n = 0; n <= DAY_BENCH_MAX_FUNCTION; ++n) {
    if (after->calls_of[n] > before->calls_of[n]) numbers.push_back(n);
  }
  std::ranges::sort(numbers, [&](int a, int b) { return after->ns_of[a] - before->ns_of[a] > after->ns_of[b] - before->ns_of[b]; });
  std::fprintf(stderr, "taps bench: %s: %.1f ms%s, %.1f ms in the core, %.1f ms outside any call; the most time:\n", label,
               out.ms, out.drawn ? "" : " (not drawn)", out.core_ms, out.idle_ms);
  for (std::size_t i = 0; i < numbers.size() && i < 6; ++i) {
    const int n = numbers[i];
    std::fprintf(stderr, "  %-36s %4lld calls %9.2f ms\n", std::string(velto::bench::api_function_name(n)).c_str(),
                 static_cast<long long>(after->calls_of[n] - before->calls_of[n]),
                 double(after->ns_of[n] - before->ns_of[n]) / 1e6);
  }
  return out;
}

// The shown sale rows' ids, newest first, as the orders tab's model holds them.
QStringList sale_ids(dc::Terminal& t) {
  QStringList ids;
  auto* rows = qobject_cast<QAbstractItemModel*>(t.property_of(QStringLiteral("orders-list"), "model").value<QObject*>());
  if (rows == nullptr) return ids;
  const int role = rows->roleNames().key("saleId", -1);
  for (int r = 0; r < rows->rowCount(); ++r) ids << rows->data(rows->index(r, 0), role).toString();
  return ids;
}

// `count` espressos in the walk-in cart and the charge sheet open on them.
bool espressos_on_the_sheet(dc::Terminal& t, int count) {
  if (!day::open_tab(t, QStringLiteral("sell")) || !t.wait(QStringLiteral("screen-sell"))) return false;
  if (!t.tap(QStringLiteral("category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b"))) return false;
  for (int n = 1; n <= count; ++n) {
    if (!day::add_to_cart(t, day::kEspresso, n)) return false;
  }
  return t.tap(QStringLiteral("cart-cta")) && t.wait(QStringLiteral("charge-sheet"));
}

// A part: the taps online, or with the stand-in stopped once the teller signed in. Figures on one
// line of the standard output.
int work_part(int argc, char** argv, const std::string& part) {
  velto::bench::use_timed_terminal(VELTO_TIMED_CORE);
  QGuiApplication app(argc, argv);
  if (!dc::start_ui_program()) return 1;
  const bool offline = part == "offline";
  if (!offline && part != "online") {
    std::fprintf(stderr, "taps bench: no part %s\n", part.c_str());
    return 1;
  }
  velto::testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string());
  QDir().mkpath(home + QStringLiteral("/data"));
  // A port below the kernel's ephemeral range: once the stand-in stops, the core's connects to
  // a port in that range may be given it as their own source port (a connection to itself) and
  // hold it, so the stand-in could not come back on it.
  auto start_cloud = [&](int at) {
    return dc::DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                .state_file = dir.file("devcloud.db"),
                                .port = at,
                                .open_till = false,
                                .log = [](const std::string&) {}});
  };
  auto started = start_cloud(20000 + int(QCoreApplication::applicationPid() % 10000));
  for (int at = 20000; !started && at < 32000; at += 97) started = start_cloud(at);
  if (!started) {
    std::fprintf(stderr, "taps bench: the stand-in did not start: %s\n", started.error().display().c_str());
    return 1;
  }
  std::unique_ptr<dc::DevCloud> cloud = std::move(*started);
  const int port = cloud->port();
  std::map<std::string, Tap> taps;
  int queued_online = 0;  // online done cards drawn "Queued"
  const auto fail = [&](const char* why) {
    std::fprintf(stderr, "taps bench: %s: %s\n", part.c_str(), why);
    return 1;
  };
  {
    dc::Terminal t(home, cloud->base_url());
    if (!t.enrol_and_enter(QStringLiteral("1234")) || !t.wait(QStringLiteral("role-shell"))) return fail("not signed in");
    if (!t.wait(QStringLiteral("open-till-button"))) return fail("no till form");
    if (offline) {
      cloud.reset();
      // The core learns of it at its next exchange: the connectivity refresh the form offers.
      (void)t.settled();
    }

    taps["open_till"] = timed_tap(t, "open till", QStringLiteral("open-till-button"),
                                  [&] { return find_drawn(t.view().contentItem(), QStringLiteral("till-link-cash")); },
                                  !offline);

    // The counter sale in cash, exact.
    // "Exact" tenders the amount due and charges.
    if (!espressos_on_the_sheet(t, 2) || !t.tap(day::kCash)) return fail("no cash sale");
    // Online, a done card drawn "Queued" is a wrong word: the sale is being sent.
    bool queued_drawn = false;
    const QMetaObject::Connection queued_frames =
        QObject::connect(&t.view(), &QQuickWindow::afterRendering, &t.view(), [&] {
          queued_drawn = queued_drawn || day::queued(find_drawn(t.view().contentItem(), QStringLiteral("done-card")));
        }, Qt::DirectConnection);
    const auto count_queued = [&] {
      queued_online += !offline && queued_drawn ? 1 : 0;
      queued_drawn = false;
    };
    taps["charge"] = timed_tap(t, "charge", QStringLiteral("charge-exact"),
                               [&] { return find_drawn(t.view().contentItem(), QStringLiteral("done-card")); });
    // Online, the sale is taken by the service before it is refunded (its lines are offered then).
    if (!offline && !t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !day::queued(c); }))
      return fail("the cash sale stayed queued");
    count_queued();
    if (!t.tap(QStringLiteral("done-new-sale")) || !t.gone(QStringLiteral("done-card"))) return fail("no new sale");

    // The counter sale split: 20.00 in cash, the rest by card.
    if (!espressos_on_the_sheet(t, 1) || !t.tap(QStringLiteral("charge-split")) ||
        !t.fill(QStringLiteral("charge-split-") + day::kCashId, QStringLiteral("20")) ||
        !t.wait_until(QStringLiteral("charge-split-remaining"), [](QQuickItem* r) { return r->property("even").toBool(); }))
      return fail("no split sale");
    taps["split"] = timed_tap(t, "split", QStringLiteral("charge-charge"),
                              [&] { return find_drawn(t.view().contentItem(), QStringLiteral("done-card")); });
    if (!offline && !t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !day::queued(c); }))
      return fail("the split sale stayed queued");
    count_queued();
    QObject::disconnect(queued_frames);
    if (!t.tap(QStringLiteral("done-new-sale")) || !t.gone(QStringLiteral("done-card"))) return fail("no new sale");

    // Offline, both sales wait in the outbox, and a queued sale is neither refunded nor voided:
    // the stand-in comes back until they are taken, then goes again before the refund and the void.
    if (offline) {
      auto back = start_cloud(port);
      if (!back) {
        std::fprintf(stderr, "taps bench: %s\n", back.error().display().c_str());
        return fail("the stand-in did not come back");
      }
      cloud = std::move(*back);
      QElapsedTimer drained;
      drained.start();
      const bool taken = dc::wait_for([&] { return t.property_of(QStringLiteral("role-shell"), "outbox.count").toInt() == 0; }, 150000);
      std::fprintf(stderr, "taps bench: the outbox %s after %.1f s (%d left)\n", taken ? "drained" : "still full", double(drained.elapsed()) / 1e3,
                   t.property_of(QStringLiteral("role-shell"), "outbox.count").toInt());
      if (!taken)
        return fail("the sales were not taken once the stand-in came back");
      cloud.reset();
    }

    // The first sale: one espresso refunded for the customer.
    if (!day::open_tab(t, QStringLiteral("orders")) || !t.wait(QStringLiteral("orders-list"))) return fail("no orders tab");
    QStringList ids;
    (void)dc::wait_for([&] { return (ids = sale_ids(t)).size() == 2; });
    if (ids.size() != 2) return fail("the orders tab does not list both sales");
    if (!t.tap(QStringLiteral("orders-row-") + ids[1]) || !t.wait(QStringLiteral("sale-refund"))) return fail("no sale panel");
    if (!t.tap(QStringLiteral("sale-refund")) || !t.wait(QStringLiteral("refund-sheet"))) return fail("no refund sheet");
    const QString step = t.wait_prefixed(QStringLiteral("refund-step-"));
    if (!step.isEmpty() && (!t.tap(step, QStringLiteral("stepper-plus")) ||
                            !t.wait_until(step, [](QQuickItem* s) { return s->property("value").toInt() == 1; })))
      return fail("no refund line");
    if (!t.tap(QStringLiteral("refund-reason-customer"))) return fail("no refund reason");
    if (QQuickItem* confirm = t.find(QStringLiteral("refund-confirm"))) day::scroll_into_view(confirm);
    // Offline the refund is kept to send later: the sale shows it queued, its refund row says so.
    const QString refunded = offline ? QStringLiteral("Refund saved \u2014 it syncs when you're back online.")
                                     : QStringLiteral("Partly refunded");
    taps["refund"] = timed_tap(t, "refund", QStringLiteral("refund-confirm"),
                               [&] { return text_drawn(t.view().contentItem(), refunded); });
    if (!t.gone(QStringLiteral("refund-sheet"))) return fail("the refund sheet stayed");

    // The split sale voided by mistake.
    if (!t.tap(QStringLiteral("orders-row-") + ids[0]) || !t.wait(QStringLiteral("sale-void"))) return fail("no split sale panel");
    if (!t.tap(QStringLiteral("sale-void")) || !t.wait(QStringLiteral("void-sheet"))) return fail("no void sheet");
    if (!t.tap(QStringLiteral("void-reason-mistake"))) return fail("no void reason");
    taps["void"] = timed_tap(t, "void", QStringLiteral("void-confirm"),
                             [&] { return panel_state(t, QStringLiteral("Voided")); });
  }
  std::string line = std::string(kFiguresMark) + " queued_online=" + std::to_string(queued_online);
  if (!offline) line += " open_till_settle_ms=" + std::to_string(taps["open_till"].settle_ms);
  for (const char* name : kTaps) {
    const Tap& tap = taps[name];
    line += " " + std::string(name) + "_ms=" + std::to_string(tap.ms) + " " + name + "_core_ms=" + std::to_string(tap.core_ms) +
            " " + name + "_idle_ms=" + std::to_string(tap.idle_ms) + " " + name + "_missing=" + (tap.drawn ? "0" : "1");
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return 0;
}

void taps(benchmark::State& state, const char* part) {
  for (auto _ : state) {
    std::map<std::string, double> figures;
    if (const std::string error = velto::bench::run_part(kParts, part, figures); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    // A result that never came is no figure: the run says which, and gives none.
    std::string missing;
    double total = 0;
    for (const char* name : kTaps) {
      total += figures[std::string(name) + "_ms"];
      if (figures[std::string(name) + "_missing"] != 0) missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    if (!missing.empty()) {
      state.SkipWithError(("no whole result within " + std::to_string(kResultLimitMs / 1000) + " s: " + missing).c_str());
      return;
    }
    state.SetIterationTime(total / 1e3);
    for (const auto& [name, value] : figures) {
      if (!name.ends_with("_missing")) state.counters[name] = value;
    }
  }
}

void BM_TapsOnline(benchmark::State& state) { taps(state, "online"); }
void BM_TapsOffline(benchmark::State& state) { taps(state, "offline"); }
// A part takes some seconds: three of each.
BENCHMARK(BM_TapsOnline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_TapsOffline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return velto::bench::parts_main(argc, argv, kParts, work_part); }
