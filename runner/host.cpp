#include "host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLibrary>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include "windows/theme_follower.h"
#endif

#include "app/app_entry.h"
#include "first_frame.h"
#include "frame/window_shot.h"
#ifndef _WIN32
#include "stop_signals.h"
#endif

namespace velto::runner {

namespace host {

void print_errors(const QList<QQmlError>& errors) {
  for (const QQmlError& error : errors) std::fprintf(stderr, "velto: %s\n", qPrintable(error.toString()));
}

void after_first_frame(QQuickWindow& window, std::function<void(QQuickWindow&)> then) {
  auto done = std::make_shared<bool>(false);
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&window, then = std::move(then), done] {
        if (*done) return;
        *done = true;
        then(window);
      },
      Qt::QueuedConnection);
}

// The library a module's qmldir names on its "plugin" line, in `module_dir`; empty when the qmldir
// is missing or names none.
QString plugin_library(const QString& module_dir) {
  QFile qmldir(QDir(module_dir).filePath(QStringLiteral("qmldir")));
  if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  while (!qmldir.atEnd()) {
    QList<QByteArray> words = qmldir.readLine().simplified().split(' ');
    if (!words.isEmpty() && words[0] == "optional") words.removeFirst();  // "optional plugin app"
    if (words.size() >= 2 && words[0] == "plugin") return QDir(module_dir).filePath(QString::fromUtf8(words[1]));
  }
  return {};
}

// Runs the app's start-up from its own library. A module without a plugin has nothing to start
// (making its root then says what is wrong); a plugin without the entry is an error. `fonts_ready`
// is set to the entry that waits for the fonts the start-up loads meanwhile (none: nothing to wait for).
bool start_app(const QString& data_dir, VeltoAppFontsReady& fonts_ready) {
  fonts_ready = nullptr;
  const QString module_dir = QDir(data_dir).filePath(QStringLiteral("qml/Velto/App"));
  const QString name = plugin_library(module_dir);
  if (name.isEmpty()) return true;
  QLibrary library(name);  // the engine loads the same library for the import; never unloaded
  auto start_up = reinterpret_cast<VeltoAppStartUp>(library.resolve(VELTO_APP_START_UP_SYMBOL));
  if (start_up == nullptr) {
    std::fprintf(stderr, "velto: the UI program Velto.App in %s cannot start: %s\n",
                 qPrintable(QDir::toNativeSeparators(module_dir)), qPrintable(library.errorString()));
    return false;
  }
  fonts_ready = reinterpret_cast<VeltoAppFontsReady>(library.resolve(VELTO_APP_FONTS_READY_SYMBOL));
  (void)start_up();  // a font that failed is named by the start-up itself
  return true;
}

}  // namespace host

QRect first_window_rect(const QRect& available) {
  const QRect wanted(10, 10, 1280, 720);
  if (available.isEmpty() || available.contains(wanted)) return wanted;
  const QSize size = wanted.size().boundedTo(available.size());
  const int x = std::clamp(wanted.x(), available.left(), available.left() + available.width() - size.width());
  const int y = std::clamp(wanted.y(), available.top(), available.top() + available.height() - size.height());
  return {QPoint(x, y), size};
}

void save_frame_and_close(QQuickWindow& window, const QString& file) {
  if (!ui::frame::window_shot(window).save(file)) std::fprintf(stderr, "velto: could not write %s\n", qPrintable(file));
  window.close();
}

int run_host(const QStringList& arguments, const NativeServiceMakers& makers, const HostOptions& options) {
  VeltoAppFontsReady fonts_ready = nullptr;
  if (!host::start_app(options.data_dir, fonts_ready)) return 1;
  QQuickView view;
  view.setTitle(QStringLiteral("velto"));
  QQmlEngine& engine = *view.engine();
  engine.addImportPath(QDir(options.data_dir).filePath(QStringLiteral("qml")));
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QObject::connect(&engine, &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit,
                   Qt::QueuedConnection);
  QObject::connect(&engine, &QQmlEngine::exit, QCoreApplication::instance(), &QCoreApplication::exit,
                   Qt::QueuedConnection);

  register_native_services(engine, makers);

  // The component is the view's from here on (a child of it), as one made by setSource would be.
  auto* component = new QQmlComponent(&engine, &view);
  const QUrl root_url = QUrl::fromLocalFile(QDir(options.data_dir).filePath(QStringLiteral("velto-root.qml")));
  component->setData("import Velto.App\nVeltoApp {}\n", root_url);
  if (component->isError()) {
    host::print_errors(component->errors());
    return 1;
  }
  // The window, the engine and the root's types were made beside the fonts; its texts need them.
  if (fonts_ready != nullptr) (void)fonts_ready();
  std::unique_ptr<QObject> root(component->createWithInitialProperties({{QStringLiteral("arguments"), arguments}}));
  if (!root) {
    host::print_errors(component->errors());
    return 1;
  }
  auto* item = qobject_cast<QQuickItem*>(root.get());
  if (item == nullptr) {
    std::fprintf(stderr, "velto: VeltoApp is a %s, not an item a window can show\n", root->metaObject()->className());
    return 1;
  }
  root.release();
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.setContent(root_url, component, item);

  int scene_graph_failed = 0;
  QObject::connect(&view, &QQuickWindow::sceneGraphError, &view,
                   [&scene_graph_failed](QQuickWindow::SceneGraphError, const QString& message) {
                     std::fprintf(stderr, "velto: the window cannot draw: %s\n", qPrintable(message));
                     scene_graph_failed = 1;
                     QCoreApplication::exit(1);
                   });
  if (options.first_frame) host::after_first_frame(view, options.first_frame);
  if (options.first_frame_shown != nullptr)
    host::after_first_frame(view, [shown = options.first_frame_shown](QQuickWindow&) { shown->mark(); });
  // A service manager's stop, a shutdown or `kill`: the window closes, and the program ends as
  // when a person closes it (the core's tasks ended, its store closed, exit status 0; a store that
  // could not be closed in time fails the status).
#ifndef _WIN32
  if (options.stop_signals != nullptr) {
    QObject::connect(options.stop_signals, &StopSignals::requested, &view, [&view] { view.close(); });
  }
#endif

  // An offscreen window is shown on no screen, so nothing of it is cut: it keeps the first place.
  const QScreen* screen = view.screen();
  const bool on_screen = screen != nullptr && QGuiApplication::platformName() != QLatin1String("offscreen");
  view.setGeometry(first_window_rect(on_screen ? screen->availableGeometry() : QRect()));
  view.show();
#ifdef _WIN32
  const windows::ThemeFollower title_bar(view);
#endif
  const int code = QCoreApplication::exec();
  return scene_graph_failed != 0 ? 1 : code;
}

}  // namespace velto::runner
