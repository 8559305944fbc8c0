// Start-up of the host: from the QGuiApplication to the first frame of the real `VeltoApp` (the run-
// time folder's Velto.App: the plugin loaded, the kit and the bridge client registered, the root made,
// the window shown and drawn), beside the same host and view showing a bare Rectangle as its root (a
// Velto.App of one QML file). Each iteration is a fresh process (forked before any Qt object exists),
// so every start pays what a till's start pays: the platform, the engine, the plugin, the first frame.
// The child times itself from just before its QGuiApplication to the first frame and hands the time
// back through a pipe; process creation and tear-down are not counted.
//
// Then the start of a terminal not yet enrolled to the first frame that shows the device set-up form
// in full (the core loaded from the run-time folder and started on its store, the boot done, the
// splash faded out: what a person can use), warm: HOME and the XDG folders point at one temporary
// folder kept for every iteration, whose store and caches the first, unmeasured start made. Beside it,
// the gallery's first page: a fresh `velto_gallery --first-frame-seconds`, which times itself the same
// way (from just before its QGuiApplication to its first frame) in the same environment, fontconfig
// pointed at the bundled fonts only as the UI's tests do.
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "host.h"
#include "native/linux_services.h"

namespace {

// The folder HOME and the XDG folders point at for the set-up form's starts and the gallery's: made
// once, kept for every iteration, so every start after the first finds its store and caches.
std::unique_ptr<QTemporaryDir> home_folder;

// In a child, before its QGuiApplication: the home folders in the one temporary folder, fontconfig
// at the bundled fonts only, and the core beside the host as velto finds it (the benchmark's own
// folder holds none).
void use_warm_home() {
  const std::string home = home_folder->path().toStdString();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("FONTCONFIG_FILE", VELTO_FONTS_CONF, 1);
  setenv("VELTO_CORE_LIBRARY", VELTO_RUNTIME_DIR "/libvelto_core.so", 1);
}

// Shown as a person sees it (runner/drive.cpp): visible, with a size, and fully opaque up to the root.
bool shown(const QQuickItem* item) {
  if (!item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
  for (const QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    if (p->opacity() < 1.0) return false;
  }
  return true;
}

bool shows(const QQuickItem* item, const QString& name) {
  if (item == nullptr) return false;
  if (item->objectName() == name && shown(item)) return true;
  for (const QQuickItem* child : item->childItems()) {
    if (shows(child, name)) return true;
  }
  return false;
}

// From the window's first frame on: `then` at the first frame swapped with the item named `name`
// shown; nothing when none is shown within 30 s (the window closes, the time stays unset).
void when_shown(QQuickWindow& window, const QString& name, const std::function<void()>& then) {
  if (shows(window.contentItem(), name)) {
    then();
    return;
  }
  auto done = std::make_shared<bool>(false);
  QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, name, then, done] {
    if (*done || !shows(window.contentItem(), name)) return;
    *done = true;
    then();
  });
  QTimer::singleShot(30000, &window, [&window, name, done] {
    if (*done) return;
    *done = true;
    std::fprintf(stderr, "startup_bench: no %s shown within 30 s\n", qPrintable(name));
    window.close();
  });
}

enum class Until { kFirstFrame, kSetUpFormShown };

// Runs `child` in a forked process, handing it the write end of a pipe (it must end with _exit);
// what it wrote, or nothing when the fork failed or the child did not end with 0.
std::optional<std::string> in_child(const std::function<void(int out)>& child) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(fds[0]);
    child(fds[1]);
    _exit(2);
  }
  close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// One start in a child process; the seconds to the first frame (or to the set-up form shown in full),
// or a negative number on failure.
double start_once(const QString& data_dir, Until until) {
  const auto out = in_child([&](int out_fd) {
    if (until == Until::kSetUpFormShown) use_warm_home();
    const auto t0 = std::chrono::steady_clock::now();
    int argc = 1;
    char name[] = "velto";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    double seconds = -1;
    const auto stop = [&](QQuickWindow& window) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      window.close();
    };
    velto::runner::HostOptions options;
    options.data_dir = data_dir;
    if (until == Until::kFirstFrame) {
      options.first_frame = stop;
    } else {
      options.first_frame = [&](QQuickWindow& window) {
        when_shown(window, QStringLiteral("setup-form"), [&stop, shown_in = &window] { stop(*shown_in); });
      };
    }
    velto::runner::run_host({}, velto::runner::native::platform_services(), options);
    if (write(out_fd, &seconds, sizeof seconds) != sizeof seconds) _exit(2);
    _exit(0);
  });
  double seconds = -1;
  if (out && out->size() == sizeof seconds) std::memcpy(&seconds, out->data(), sizeof seconds);
  return seconds;
}

// One `velto_gallery --first-frame-seconds` in the warm home; the seconds it prints, or a negative
// number when it failed.
double gallery_once() {
  const auto out = in_child([](int out_fd) {
    use_warm_home();
    if (dup2(out_fd, STDOUT_FILENO) < 0) _exit(2);
    close(out_fd);
    execl(VELTO_GALLERY, "velto_gallery", "--first-frame-seconds", static_cast<char*>(nullptr));
    _exit(127);
  });
  if (!out) return -1;
  char* end = nullptr;
  const double seconds = std::strtod(out->c_str(), &end);
  return end != out->c_str() && seconds > 0 ? seconds : -1;
}

// The warm home, made by one unmeasured run of `once` the first time it is asked for.
bool warm(bool& warmed, const std::function<double()>& once) {
  if (!home_folder) home_folder = std::make_unique<QTemporaryDir>();
  if (!home_folder->isValid()) return false;
  if (!warmed) warmed = once() >= 0;
  return warmed;
}

void run_starts(benchmark::State& state, const std::function<double()>& once) {
  for (auto _ : state) {
    const double seconds = once();
    if (seconds < 0) {
      state.SkipWithError("the start did not reach its frame");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartVeltoApp(benchmark::State& state) {
  run_starts(state, [] { return start_once(QStringLiteral(VELTO_RUNTIME_DIR "/data"), Until::kFirstFrame); });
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
  run_starts(state, [] { return start_once(bare_folder->path(), Until::kFirstFrame); });
}
BENCHMARK(BM_StartBareRectangle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartToSetUpForm(benchmark::State& state) {
  static bool warmed = false;
  const auto once = [] { return start_once(QStringLiteral(VELTO_RUNTIME_DIR "/data"), Until::kSetUpFormShown); };
  if (!warm(warmed, once)) {
    state.SkipWithError("the first start did not show the set-up form");
    return;
  }
  run_starts(state, once);
}
BENCHMARK(BM_StartToSetUpForm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Baseline: the gallery's first page, a fresh process in the same home and environment.
void BM_StartGalleryFirstPage(benchmark::State& state) {
  static bool warmed = false;
  if (!warm(warmed, gallery_once)) {
    state.SkipWithError("the gallery did not reach its first frame");
    return;
  }
  run_starts(state, gallery_once);
}
BENCHMARK(BM_StartGalleryFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  setenv("QSG_RENDER_LOOP", "basic", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  bare_folder.reset();
  home_folder.reset();
  benchmark::Shutdown();
  return 0;
}
