// What the memory benchmarks share: the built velto of the run-time folder run as staff run it (a
// child process with a home of its own, offscreen, software scene graph, the bundled fonts) against
// the stand-in of the cloud service in the benchmark's process, worked by a script of steps
// (runner/drive.h) that prints a mark whenever the benchmark is to look; at each mark the program's
// resident memory (VmRSS of /proc/<pid>/status, with its anonymous and file-backed parts) and the
// store's size on disk. Header only: each benchmark is one file of its own beside it.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "devcloud/dev_cloud.h"
#include "ui/tests/system/terminal_process.h"

namespace velto::bench {

// The line a script prints to ask for a look, and the step that prints it.
inline const QString kMemoryMark = QStringLiteral("role-shell outbox.count");
inline constexpr char kMarkStep[] = "print role-shell outbox.count\n";
// Enrolled with the seed's code, the teller signed in (her till open at the service), the sell tab
// on the hot drinks, and the first mark.
inline constexpr char kSignedInSteps[] =
    "size 1280 800\n"
    "wait setup-form\ntap setup-code\ntype 12345678\ntap setup-activate\nwait pin-pad\n"
    "tap pin-key-1\ntap pin-key-2\ntap pin-key-3\ntap pin-key-4\ntap teller-sign-in\nwait role-shell\n"
    "tap rail-tab-0\nwait screen-sell\ntap category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b\n"
    "print role-shell outbox.count\n";

struct Resident {
  double rss_mb = 0, anon_mb = 0, file_mb = 0;
};

// The process's resident memory now; zeros when it cannot be read.
inline Resident resident_of(qint64 pid) {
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

// The store's files on disk (the database, its -wal and -shm), in MB.
inline double store_file_mb(const QString& path) {
  double total = 0;
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
    const QFileInfo info(path + suffix);
    if (info.exists()) total += static_cast<double>(info.size()) / (1024.0 * 1024.0);
  }
  return total;
}

// How a run ended: the marks seen (the first one 0), the seconds from the first mark to the last,
// and, when it stopped early, why (the drive's own words where it printed any, else the end of its
// standard error, and the exit status).
struct MarkedRun {
  int marks = 0;
  double since_first_s = 0;
  std::string stopped;
};

// Runs the built velto with `steps` until it printed `marks` marks or ended; at each mark
// `at_mark(mark, resident, store_mb)`.
inline MarkedRun run_marked(const QByteArray& steps, int marks,
                            const std::function<void(int, const Resident&, double)>& at_mark) {
  MarkedRun run;
  QTemporaryDir dir;
  const QString home = dir.filePath(QStringLiteral("home"));
  devcloud::make_terminal_home(home);
  auto started = devcloud::DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                            .state_file = dir.filePath(QStringLiteral("devcloud.db")).toStdString(),
                                            .log = [](const std::string&) {}});
  if (!started) {
    run.stopped = "the stand-in did not start: " + started.error().display();
    return run;
  }
  std::unique_ptr<devcloud::DevCloud> cloud = std::move(*started);
  const QString script = dir.filePath(QStringLiteral("steps.txt"));
  QFile file(script);
  if (!file.open(QIODevice::WriteOnly)) {
    run.stopped = "the script could not be written";
    return run;
  }
  file.write(steps);
  file.close();

  QProcess velto;
  velto.setProcessEnvironment(devcloud::terminal_environment(home, script, cloud->base_url()));
  velto.setProcessChannelMode(QProcess::SeparateChannels);
  velto.start(QStringLiteral(VELTO_RUNTIME_DIR "/velto"), {});
  if (!velto.waitForStarted(30000)) {
    run.stopped = "velto did not start";
    return run;
  }
  const QString store = devcloud::terminal_store(home);
  QElapsedTimer since_first;
  QString out;
  QByteArray err;
  while (run.marks < marks && velto.state() != QProcess::NotRunning) {
    // The standard error drained as it comes: a long run's warnings are not kept in the pipe.
    err += velto.readAllStandardError();
    if (err.size() > 64 * 1024) err = err.right(16 * 1024);
    if (!velto.waitForReadyRead(1000)) continue;
    out += QString::fromUtf8(velto.readAllStandardOutput());
    qsizetype at = 0;
    while ((at = out.indexOf(kMemoryMark)) >= 0) {
      const qsizetype end = out.indexOf(QLatin1Char('\n'), at);
      if (end < 0) break;
      out.remove(0, end + 1);
      if (run.marks == 0) since_first.start();
      at_mark(run.marks, resident_of(velto.processId()), store_file_mb(store));
      ++run.marks;
    }
  }
  run.since_first_s = since_first.isValid() ? static_cast<double>(since_first.elapsed()) / 1000.0 : 0;
  if (!velto.waitForFinished(120000)) velto.kill();
  velto.waitForFinished();
  err += velto.readAllStandardError();
  if (run.marks < marks) {
    const QString text = QString::fromUtf8(err);
    const qsizetype failed = text.lastIndexOf(QStringLiteral("velto drive:"));
    const QString why = failed >= 0 ? text.mid(failed, 600) : text.right(2000);
    run.stopped = "exit status " + std::to_string(velto.exitCode()) + ": " + why.toStdString();
  }
  return run;
}

}  // namespace velto::bench
