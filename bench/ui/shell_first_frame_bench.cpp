// The role shell's first frame after a teller signs in: the shell made in the app's window (its tabs,
// top bar, outbox pill and the sell tab's page stack built) and drawn once, beside the gallery's
// chrome page (the kit's shell scaffold around a page of six bills in the data table, the same
// window size) made and drawn the same way. Each iteration makes the screen, renders its first
// frame (polish, sync, render and the read-back of the window) and destroys it; the components are
// compiled once, before the timing, as the app's are by its first start. 1280x800 and 390x844.
//
// Runs on the offscreen platform with the software scene graph, like the UI's tests.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "demo_bills_model.h"
#include "frame/start_up.h"
#include "shell/outbox_notifier.h"
#include "shell/role_shell_notifier.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Velto_OrderPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FloorPlugin)
Q_IMPORT_QML_PLUGIN(Velto_TillPlugin)
Q_IMPORT_QML_PLUGIN(Velto_QueuePlugin)
Q_IMPORT_QML_PLUGIN(Velto_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Velto_ShellPlugin)

namespace {

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

// The window both screens are drawn in: the kit's shell (theme, overlays) around a loader.
const char* const kWindow = R"(
import QtQuick
import Velto.DesignSystem
Window {
    property alias host: host
    VeltoShell { id: host; anchors.fill: parent }
}
)";

// The role shell as the app shows it once the core's route is the teller's: the sign-in's session
// in the model, the outbox state read.
const char* const kRoleShell = R"(
import QtQuick
import Velto.Shell
RoleShell {
    anchors.fill: parent
    model: RoleShellNotifier { teller: true }
    outbox: OutboxNotifier {}
    personName: "Sara Adel"
}
)";

// The gallery's chrome page, from the gallery's own file.
const char* const kGalleryChrome = R"(
import QtQuick
import "file:)" VELTO_GALLERY_DIR R"(" as Gallery
Gallery.ScreensPage { anchors.fill: parent; screen: "chrome-tablet" }
)";

void first_frames(benchmark::State& state, const char* screen_qml) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent window_component(&engine);
  window_component.setData(kWindow, QUrl());
  std::unique_ptr<QObject> root(window_component.create());
  must(root != nullptr, qPrintable(window_component.errorString()));
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  window->resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto* host = root->property("host").value<QQuickItem*>();
  QQmlComponent screen(&engine);
  screen.setData(screen_qml, QUrl::fromLocalFile(QStringLiteral("/shell_first_frame_bench.qml")));
  must(screen.isReady(), qPrintable(screen.errorString()));
  window->grabWindow();  // the window's own first frame, not counted
  for (auto _ : state) {
    std::unique_ptr<QObject> made(screen.beginCreate(engine.rootContext()));
    auto* item = qobject_cast<QQuickItem*>(made.get());
    item->setParentItem(host);
    screen.completeCreate();
    const QImage frame = window->grabWindow();
    benchmark::DoNotOptimize(frame.constBits());
    state.PauseTiming();
    made.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->grabWindow();  // the empty window drawn again, so each iteration starts alike
    state.ResumeTiming();
  }
}

void BM_RoleShellFirstFrame(benchmark::State& state) { first_frames(state, kRoleShell); }
BENCHMARK(BM_RoleShellFirstFrame)->Args({1280, 800})->Args({390, 844})->Unit(benchmark::kMillisecond);

// Baseline: the gallery's chrome page.
void BM_GalleryChromeFirstFrame(benchmark::State& state) { first_frames(state, kGalleryChrome); }
BENCHMARK(BM_GalleryChromeFirstFrame)->Args({1280, 800})->Args({390, 844})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  velto::ui::use_bundled_fonts_only();
  QGuiApplication app(argc, argv);
  velto::ui::frame::start_up();
  qmlRegisterType<velto::ui::DemoBillsModel>("Velto.Demo", 1, 0, "DemoBillsModel");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
