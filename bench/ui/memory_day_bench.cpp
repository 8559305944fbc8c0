// A terminal's memory through a day of sales: the built velto of the run-time folder, as staff run
// it (a child process with a home of its own, offscreen, software scene graph, the bundled fonts),
// against the stand-in of the cloud service in this process, whose address its boot takes from a
// preloaded library (ui/testing/cloud_address_preload.cpp: the program runs unchanged). Worked by a
// script of steps (runner/drive.h) as a person works it: enrolled with the seed's code, the teller
// signed in (her till is open at the service), then 500 sales, each an espresso tapped on the menu
// and charged by card, its done card closed with "New sale", and after each sale three screen
// changes (the orders tab, the till tab, back to the sell tab).
//
// The program's resident memory (VmRSS of /proc/<pid>/status, with its anonymous and file-backed
// parts) is read after the sign-in and after every 100 sales, when the script prints its mark, and
// written to the standard error with the store's size on disk beside it. The limit is the goal of a
// day: after the first 100 sales, the terminal grows by no more than its store does (the pages of
// the store's file the program maps or caches). Counters: rss_<n>_mb for n = 0, 100, ..., 500;
// growth_mb (500 less 100), store_growth_mb (the store's file, 500 less 100), limit_mb (the
// resident memory at 100 and the store's growth), and growth_beyond_store_mb (growth_mb less
// store_growth_mb). The manual time is the 500 sales' wall time. VELTO_MEMORY_DAY_SALES sets
// another count of sales (a multiple of 100) for a shorter look.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "devcloud/dev_cloud.h"
#include "devcloud/terminal_process.h"

namespace {

constexpr int kStep = 100;
// A mark the script prints when a hundred sales are done.
const QString kMark = QStringLiteral("role-shell outbox.count");

int sales_of_the_day() {
  const int asked = std::atoi(std::getenv("VELTO_MEMORY_DAY_SALES") ? std::getenv("VELTO_MEMORY_DAY_SALES") : "500");
  return asked >= kStep ? asked / kStep * kStep : 500;
}

struct Resident {
  double rss_mb = 0, anon_mb = 0, file_mb = 0;
};

// The process's resident memory now; zeros when it cannot be read.
Resident resident_of(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  Resident r;
  if (!status.open(QIODevice::ReadOnly)) return r;
  const QString text = QString::fromLatin1(status.readAll());
  const auto kb = [&](const char* field) {
    const QRegularExpression re(QString::fromLatin1(field) + QStringLiteral(":\\s+(\\d+) kB"));
    return re.match(text).captured(1).toDouble() / 1024.0;
  };
  r.rss_mb = kb("VmRSS");
  r.anon_mb = kb("RssAnon");
  r.file_mb = kb("RssFile") + kb("RssShmem");
  return r;
}

double file_mb(const QString& path) {
  double total = 0;
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
    const QFileInfo info(path + suffix);
    if (info.exists()) total += static_cast<double>(info.size()) / (1024.0 * 1024.0);
  }
  return total;
}

QByteArray script(int sales) {
  QByteArray s =
      "size 1280 800\n"
      "wait setup-form\ntap setup-code\ntype 12345678\ntap setup-activate\nwait pin-pad\n"
      "tap pin-key-1\ntap pin-key-2\ntap pin-key-3\ntap pin-key-4\ntap teller-sign-in\nwait role-shell\n"
      "tap rail-tab-0\nwait screen-sell\ntap category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b\n"
      "print role-shell outbox.count\n";
  for (int i = 1; i <= sales; ++i) {
    s += "tap tile-d684ee2a-c550-5d76-8476-18f9409ef91d\n"
         "text cart-count 1\n"
         "tap cart-cta\n"
         "wait charge-sheet\n"
         "tap charge-method-55cbef53-26e9-5554-93ae-e885626f6816\n"
         "tap charge-charge\n"
         "wait done-card\n"
         "tap done-new-sale\n"
         "gone done-card\n"
         "tap rail-tab-3\nwait orders-list\n"
         "tap rail-tab-4\nwait screen-till\n"
         "tap rail-tab-0\nwait screen-sell\n";
    if (i % kStep == 0) s += "print role-shell outbox.count\n";
  }
  return s + "quit\n";
}

void BM_DayOfSales(benchmark::State& state) {
  const int sales = sales_of_the_day();
  for (auto _ : state) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    velto::devcloud::make_terminal_home(home);
    auto started = velto::devcloud::DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                                     .state_file = dir.filePath(QStringLiteral("devcloud.db")).toStdString(),
                                                     .log = [](const std::string&) {}});
    if (!started) return state.SkipWithError(("the stand-in did not start: " + started.error().display()).c_str());
    std::unique_ptr<velto::devcloud::DevCloud> cloud = std::move(*started);
    const QString steps = dir.filePath(QStringLiteral("steps.txt"));
    QFile file(steps);
    if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("the script could not be written");
    file.write(script(sales));
    file.close();

    QProcess velto;
    velto.setProcessEnvironment(velto::devcloud::terminal_environment(home, steps, cloud->base_url()));
    velto.setProcessChannelMode(QProcess::SeparateChannels);
    velto.start(QStringLiteral(VELTO_RUNTIME_DIR "/velto"), {});
    if (!velto.waitForStarted(30000)) return state.SkipWithError("velto did not start");

    const QString store = velto::devcloud::terminal_store(home);
    std::map<int, Resident> seen;
    std::map<int, double> store_mb;
    QElapsedTimer day;
    QString out;
    int marks = 0;
    while (marks <= sales / kStep && velto.state() != QProcess::NotRunning) {
      if (!velto.waitForReadyRead(1000)) continue;
      out += QString::fromUtf8(velto.readAllStandardOutput());
      qsizetype at = 0;
      while ((at = out.indexOf(kMark)) >= 0) {
        const qsizetype end = out.indexOf(QLatin1Char('\n'), at);
        if (end < 0) break;
        out.remove(0, end + 1);
        const int done = marks * kStep;
        if (marks == 0) day.start();
        seen[done] = resident_of(velto.processId());
        store_mb[done] = file_mb(store);
        std::fprintf(stderr, "memory_day: %3d sales: resident %.1f MB (anonymous %.1f, file %.1f), store %.2f MB\n", done,
                     seen[done].rss_mb, seen[done].anon_mb, seen[done].file_mb, store_mb[done]);
        ++marks;
      }
    }
    const double day_s = day.isValid() ? static_cast<double>(day.elapsed()) / 1000.0 : 0;
    if (!velto.waitForFinished(120000)) velto.kill();
    velto.waitForFinished();
    if (marks <= sales / kStep) {
      const std::string err = QString::fromUtf8(velto.readAllStandardError()).right(2000).toStdString();
      return state.SkipWithError(("the day stopped after " + std::to_string((marks - 1) * kStep) + " sales: " + err).c_str());
    }
    state.SetIterationTime(day_s);
    for (const auto& [n, r] : seen) state.counters["rss_" + std::to_string(n) + "_mb"] = r.rss_mb;
    const double growth = seen[sales].rss_mb - seen[kStep].rss_mb;
    const double store_growth = store_mb[sales] - store_mb[kStep];
    state.counters["growth_mb"] = growth;
    state.counters["store_growth_mb"] = store_growth;
    state.counters["limit_mb"] = seen[kStep].rss_mb + store_growth;
    state.counters["growth_beyond_store_mb"] = growth - store_growth;
    state.counters["anon_growth_mb"] = seen[sales].anon_mb - seen[kStep].anon_mb;
  }
}
BENCHMARK(BM_DayOfSales)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
