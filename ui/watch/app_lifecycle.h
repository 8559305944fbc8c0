// The application's lifecycle as the watchers see it: paused (the window hidden or the program
// suspended, never merely inactive) and resumed (active again after a pause). A desktop window
// that only loses focus is neither, so no watcher re-arms or probes on every focus change.
//
// LifecycleObserver follows QGuiApplication's state and calls `on_change` with each paused and
// resumed; it calls nothing without a QGuiApplication. GUI thread only.
#pragma once

#include <QObject>
#include <functional>

namespace velto::ui::watch {

enum class AppLifecycle { paused, resumed };

class LifecycleObserver : public QObject {
  Q_OBJECT
 public:
  LifecycleObserver(std::function<void(AppLifecycle)> on_change, QObject* parent = nullptr);
  // Stops following the application.
  void detach();

 private:
  void follow(Qt::ApplicationState state);
  std::function<void(AppLifecycle)> on_change_;
  bool paused_ = false;
  QMetaObject::Connection connection_;
};

}  // namespace velto::ui::watch
