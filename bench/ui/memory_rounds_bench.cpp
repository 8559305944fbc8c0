// A terminal's memory over an evening of rounds through every screen and sheet: the built velto of
// the run-time folder as staff run it (a child process with a home of its own, offscreen, software
// scene graph, the bundled fonts) against the stand-in of the cloud service in this process, its
// address handed to the boot by a preloaded library (ui/testing/cloud_address_preload.cpp), worked
// by a script of steps (runner/drive.h). Enrolled with the seed's code and the teller signed in (her
// till open at the service), it works the same round again and again, what staff do all evening:
//
//   sell      the sell tab, the hot drinks
//   sheets    the cappuccino's item sheet opened and closed; an espresso in the cart, the charge
//             sheet opened and closed
//   charge    the espresso charged by card, its done card closed with "New sale"
//   floor     the floor as a list, both sections, then as a plan, both sections
//   queue     the queue's online orders, kitchen board and bills
//   orders    the orders tab, a search typed and cleared, the first sale's panel opened and closed
//   till      the till tab: cash in / out and back, the past tills and back, the cash spot's report
//             (the manager's PIN, then the report sheet) and "Done"
//   person    the person sheet opened and put away
//   settings  the settings, from the person sheet
//   language  Arabic from the person sheet, then English again
//
// The program's resident memory (VmRSS of /proc/<pid>/status, with its anonymous and file-backed
// parts) is read after the sign-in and after every round, when the script prints its mark, and
// written to the standard error with the store's size on disk beside it. The goal: flat after the
// first round, every screen and sheet having been made once (within a few MB beyond the store's
// growth, one sale and one spot look a round). Counters: rss_round_<n>_mb for every round,
// rss_signed_in_mb, rss_first_round_mb and rss_last_round_mb, growth_after_first_mb (the last round
// less the first), growth_per_round_mb (that over the rounds since the first), the same for the
// anonymous part (anon_growth_after_first_mb), late_growth_per_round_mb (over the second half of the
// rounds alone), store_growth_mb (the store's file, the last round less the first) and
// growth_beyond_store_mb. The manual time is the rounds' wall time.
//
// VELTO_MEMORY_ROUNDS sets the count of rounds (default 30, about seven minutes: a round takes about
// 14 s; an hour is about 250: VELTO_MEMORY_ROUNDS=250 build/release/bench/ui/memory_rounds_bench).
// VELTO_MEMORY_ROUND_PARTS names the parts of a round to work, comma-separated (default all of
// them, in the order above), to find which part grows the memory: VELTO_MEMORY_ROUND_PARTS=floor.
// A round whose step failed (the script's "velto drive: line N: ..." and exit status 3) fails the
// benchmark with that message: it is never a figure.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "terminal_memory.h"

namespace {

namespace vb = velto::bench;

// The parts of a round, in their order.
const QStringList kParts{QStringLiteral("sell"),   QStringLiteral("sheets"), QStringLiteral("charge"),
                         QStringLiteral("floor"),  QStringLiteral("queue"),  QStringLiteral("orders"),
                         QStringLiteral("till"),   QStringLiteral("person"), QStringLiteral("settings"),
                         QStringLiteral("language")};

int rounds_of_the_evening() {
  const char* asked = std::getenv("VELTO_MEMORY_ROUNDS");
  const int n = asked != nullptr ? std::atoi(asked) : 30;
  return n >= 2 ? n : 30;
}

// The parts asked for, in the round's order; empty when one named is no part.
QStringList parts_asked(QString& unknown) {
  const QString asked = qEnvironmentVariable("VELTO_MEMORY_ROUND_PARTS");
  if (asked.trimmed().isEmpty()) return kParts;
  const QStringList named = asked.split(u',', Qt::SkipEmptyParts);
  for (const QString& part : named) {
    if (!kParts.contains(part.trimmed())) {
      unknown = part;
      return {};
    }
  }
  QStringList out;
  for (const QString& part : kParts) {
    for (const QString& n : named) {
      if (n.trimmed() == part) out << part;
    }
  }
  return out;
}

// The seed's hot drinks, their cappuccino (sized: its item sheet) and espresso, the card, the
// floor's two sections.
constexpr const char* kHotDrinks = "category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b";
constexpr const char* kCappuccino = "tile-6636404b-4395-55c3-92fe-28bcc4f26790";
constexpr const char* kEspresso = "tile-d684ee2a-c550-5d76-8476-18f9409ef91d";
constexpr const char* kCard = "charge-method-55cbef53-26e9-5554-93ae-e885626f6816";
constexpr const char* kIndoor = "floor-section-017c9dc5-82b1-5564-bfde-b04d57a4c1b7";
constexpr const char* kTerrace = "floor-section-e8e56375-0225-58b8-bf8f-79b6b355b6df";

// The steps of one part of a round (`parts` the round's). The teller's tabs: sell 0, floor 1, queue
// 2, orders 3, till 4. The sheets leave the espresso in the cart for the charge; without the charge
// they charge it themselves, so that every round starts on an empty cart.
QByteArray steps_of(const QString& part, const QStringList& parts) {
  const QByteArray sell = QByteArray("tap rail-tab-0\nwait screen-sell\ntap ") + kHotDrinks + "\n";
  const QByteArray espresso = QByteArray("tap ") + kEspresso + "\ntext cart-count 1\n";
  const QByteArray charge = QByteArray("tap cart-cta\nwait charge-sheet\ntap ") + kCard +
                            "\ntap charge-charge\nwait done-card\ntap done-new-sale\ngone done-card\n";
  if (part == QLatin1StringView("sell")) return sell;
  if (part == QLatin1StringView("sheets")) {
    return sell + "tap " + kCappuccino + "\nwait item-sheet\ntap item-close\ngone item-sheet\n" + espresso +
           "tap cart-cta\nwait charge-sheet\ntap charge-close\ngone charge-sheet\n" +
           (parts.contains(QStringLiteral("charge")) ? QByteArray() : charge);
  }
  if (part == QLatin1StringView("charge")) return sell + (parts.contains(QStringLiteral("sheets")) ? QByteArray() : espresso) + charge;
  if (part == QLatin1StringView("floor")) {
    return QByteArray("tap rail-tab-1\nwait screen-floor\ntap floor-view-list\nwait floor-list\ntap ") + kTerrace + "\ntap " +
           kIndoor + "\ntap floor-view-plan\nwait floor-canvas\ntap " + kTerrace + "\ntap " + kIndoor + "\n";
  }
  if (part == QLatin1StringView("queue")) {
    return "tap rail-tab-2\nwait screen-queue\ntap queue-segment-online\nwait queue-online\n"
           "tap queue-segment-kitchen\nwait kds-board\ntap queue-segment-bills\nwait queue-bills\n";
  }
  if (part == QLatin1StringView("orders")) {
    return "tap rail-tab-3\nwait orders-list\nwait orders-row-*\ntap orders-search\ntype 1\ntext orders-search 1\nkey Backspace\n"
           "wait orders-row-*\ntap orders-row-*\nwait sale-lines\ntap sale-close\ngone sale-lines\n";
  }
  if (part == QLatin1StringView("till")) {
    return "tap rail-tab-4\nwait screen-till\ntap till-link-cash\nwait screen-cash\ntap header-back\nwait till-link-cash\n"
           "tap till-link-history\nwait screen-till-history\ntap header-back\nwait till-link-history\n"
           "tap till-header-spot\nwait manager-pin-sheet\ntap manager-pin\ntype 5678\ntap manager-pin-approve\n"
           "wait till-report-sheet\ntap till-report-done\ngone till-report-sheet\n";
  }
  if (part == QLatin1StringView("person")) return "tap rail-person\nwait person-sheet\nkey Escape\ngone person-sheet\n";
  if (part == QLatin1StringView("settings")) return "tap rail-person\ntap person-settings\nwait screen-settings\n";
  // language
  return "tap rail-person\ntap language-ar\nkey Escape\ngone person-sheet\n"
         "tap rail-person\ntap language-en\nkey Escape\ngone person-sheet\n";
}

QByteArray script(int rounds, const QStringList& parts) {
  QByteArray s = vb::kSignedInSteps;
  QByteArray round;
  for (const QString& part : parts) round += "# " + part.toLatin1() + "\n" + steps_of(part, parts);
  for (int i = 1; i <= rounds; ++i) s += round + vb::kMarkStep;
  return s + "quit\n";
}

void BM_RoundsOfTheEvening(benchmark::State& state) {
  const int rounds = rounds_of_the_evening();
  QString unknown;
  const QStringList parts = parts_asked(unknown);
  if (parts.isEmpty()) {
    return state.SkipWithError(("VELTO_MEMORY_ROUND_PARTS names no part \"" + unknown.toStdString() + "\"; the parts: " +
                                kParts.join(u',').toStdString())
                                   .c_str());
  }
  for (auto _ : state) {
    std::map<int, vb::Resident> seen;  // by round; 0 the sign-in
    std::map<int, double> store_mb;
    QElapsedTimer round_clock;
    std::fprintf(stderr, "memory_rounds: %d rounds of %s\n", rounds, parts.join(u',').toLatin1().constData());
    const vb::MarkedRun run = vb::run_marked(script(rounds, parts), rounds + 1, [&](int round, const vb::Resident& r, double store) {
      seen[round] = r;
      store_mb[round] = store;
      const double round_s = round_clock.isValid() ? static_cast<double>(round_clock.restart()) / 1000.0 : 0;
      if (round == 0) round_clock.start();
      std::fprintf(stderr, "memory_rounds: %s: resident %.1f MB (anonymous %.1f, file %.1f), store %.2f MB, %.1f s\n",
                   round == 0 ? "signed in" : ("round " + std::to_string(round)).c_str(), r.rss_mb, r.anon_mb,
                   r.file_mb, store, round_s);
    });
    if (!run.stopped.empty()) {
      // The drive's own words name the step that failed.
      return state.SkipWithError(("round " + std::to_string(run.marks) + " did not end (" + run.stopped + ")").c_str());
    }
    const double evening_s = run.since_first_s;
    state.SetIterationTime(evening_s);
    state.counters["rss_signed_in_mb"] = seen[0].rss_mb;
    for (int n = 1; n <= rounds; ++n) state.counters["rss_round_" + std::to_string(n) + "_mb"] = seen[n].rss_mb;
    state.counters["rss_first_round_mb"] = seen[1].rss_mb;
    state.counters["rss_last_round_mb"] = seen[rounds].rss_mb;
    const double growth = seen[rounds].rss_mb - seen[1].rss_mb;
    const double store_growth = store_mb[rounds] - store_mb[1];
    const int half = 1 + (rounds - 1) / 2;
    state.counters["growth_after_first_mb"] = growth;
    state.counters["growth_per_round_mb"] = growth / (rounds - 1);
    state.counters["late_growth_per_round_mb"] = (seen[rounds].rss_mb - seen[half].rss_mb) / (rounds - half);
    state.counters["anon_growth_after_first_mb"] = seen[rounds].anon_mb - seen[1].anon_mb;
    state.counters["store_growth_mb"] = store_growth;
    state.counters["growth_beyond_store_mb"] = growth - store_growth;
    state.counters["round_s"] = evening_s / rounds;
  }
}
BENCHMARK(BM_RoundsOfTheEvening)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
