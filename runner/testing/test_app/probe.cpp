/*
 * Reports on standard output what the root item finds at start, then has its window close once a
 * frame has been shown, hooking that up later if the root has no window yet.
 */
#include "probe.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <cstdio>

namespace velto::runner::testing {

namespace probe {

void close_after_first_frame(QQuickWindow* window) {
  // Queued, so the window closes from the event loop and not in the middle of its own frameSwapped
  // signal.
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] { window->close(); }, Qt::QueuedConnection);
}

}  // namespace probe

void Probe::start(QQuickItem* root, const QStringList& arguments) {
  bool exposed = false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) exposed = exposed || window->isExposed() || window->isVisible();
  std::printf("exposed before root: %s\n", exposed ? "yes" : "no");
  std::printf("arguments: %d\n", int(arguments.size()));
  for (const QString& text : arguments) std::printf("argument: %s\n", text.toUtf8().constData());
  // Standard output to a pipe is buffered; the flush hands the report over now.
  std::fflush(stdout);
  if (root->window() != nullptr) {
    probe::close_after_first_frame(root->window());
    return;
  }
  // The signal also comes with null, when the item leaves a window.
  QObject::connect(root, &QQuickItem::windowChanged, root, [](QQuickWindow* window) {
    if (window != nullptr) probe::close_after_first_frame(window);
  });
}

}  // namespace velto::runner::testing

// The start-up entry every Velto.App library has (ui/app/app_entry.h); this one sets up nothing.
extern "C" Q_DECL_EXPORT bool velto_app_start_up(void) { return true; }
