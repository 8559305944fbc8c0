// Start-up of the host: from the QGuiApplication to the first frame of the real `VeltoApp` (the run-
// time folder's Velto.App: the plugin loaded, the kit and the bridge client registered, the root made,
// the window shown and drawn), beside the same host and view showing a bare Rectangle as its root (a
// Velto.App of one QML file). Each iteration is a fresh process (forked before any Qt object exists),
// so every start pays what a till's start pays: the platform, the engine, the plugin, the first frame.
// The child times itself from just before its QGuiApplication to the first frame and hands the time
// back through a pipe; process creation and tear-down are not counted.
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "host.h"
#include "native/linux_services.h"

namespace {

// One start in a child process; the seconds to the first frame, or a negative number on failure.
double start_once(const QString& data_dir) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    const auto t0 = std::chrono::steady_clock::now();
    int argc = 1;
    char name[] = "velto";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    double seconds = -1;
    velto::runner::HostOptions options;
    options.data_dir = data_dir;
    options.first_frame = [&](QQuickWindow& window) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      window.close();
    };
    velto::runner::run_host({}, velto::runner::native::platform_services(), options);
    if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  double seconds = -1;
  if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds;
}

void run_starts(benchmark::State& state, const QString& data_dir) {
  for (auto _ : state) {
    const double seconds = start_once(data_dir);
    if (seconds < 0) {
      state.SkipWithError("the host did not reach its first frame");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartVeltoApp(benchmark::State& state) {
  run_starts(state, QStringLiteral(VELTO_RUNTIME_DIR "/data"));
}
BENCHMARK(BM_StartVeltoApp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

std::unique_ptr<QTemporaryDir> bare_folder;

void BM_StartBareRectangle(benchmark::State& state) {
  if (!bare_folder) {
    bare_folder = std::make_unique<QTemporaryDir>();
    const QString app = bare_folder->filePath(QStringLiteral("qml/Velto/App"));
    QDir().mkpath(app);
    QFile qmldir(app + QStringLiteral("/qmldir"));
    QFile root(app + QStringLiteral("/VeltoApp.qml"));
    if (!qmldir.open(QIODevice::WriteOnly) || !root.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the bare Velto.App");
      return;
    }
    qmldir.write("module Velto.App\nVeltoApp 1.0 VeltoApp.qml\n");
    root.write("import QtQuick\nRectangle { property var arguments: []; color: \"#f4f7f7\" }\n");
  }
  run_starts(state, bare_folder->path());
}
BENCHMARK(BM_StartBareRectangle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  setenv("QSG_RENDER_LOOP", "basic", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  bare_folder.reset();
  benchmark::Shutdown();
  return 0;
}
