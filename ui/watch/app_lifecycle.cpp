/*
 * Turns Qt's application states into paused and resumed calls, with paused_ as the memory that
 * lets a resume through only after a pause.
 */
#include "watch/app_lifecycle.h"

#include <QGuiApplication>

namespace velto::ui::watch {

LifecycleObserver::LifecycleObserver(std::function<void(AppLifecycle)> on_change, QObject* parent)
    : QObject(parent), on_change_(std::move(on_change)) {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connection_ = connect(app, &QGuiApplication::applicationStateChanged, this, &LifecycleObserver::follow);
  }
}

void LifecycleObserver::detach() { disconnect(connection_); }

void LifecycleObserver::follow(Qt::ApplicationState state) {
  if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
    // Hidden followed by Suspended is one pause: the second state finds paused_ set and calls
    // nothing.
    if (!paused_) on_change_(AppLifecycle::paused);
    paused_ = true;
  } else if (state == Qt::ApplicationActive && paused_) {
    paused_ = false;
    on_change_(AppLifecycle::resumed);
  }
}

}  // namespace velto::ui::watch
