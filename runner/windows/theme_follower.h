// Windows only, the one place where the Windows files meet Qt (reviewed, not compiled on the
// project's machines, which have no Qt for Windows): the host window's title bar gets the system's
// theme once the window exists, and again whenever the system's colours change, through a native
// event filter on the application. Qt's own handling covers the rest of the window's messages
// (DPI changes, sizing, focus, font changes).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWindow>

#include "title_bar_theme.h"

namespace velto::runner::windows {

class ThemeFollower final : public QAbstractNativeEventFilter {
 public:
  explicit ThemeFollower(QWindow& window) : window_(window) {
    apply_title_bar_theme(reinterpret_cast<void*>(window_.winId()));
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~ThemeFollower() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    void* target = nullptr;
    if (type == "windows_generic_MSG" && is_theme_change(message, &target) &&
        target == reinterpret_cast<void*>(window_.winId()))
      apply_title_bar_theme(target);
    return false;  // Qt still sees the message
  }

 private:
  QWindow& window_;
};

}  // namespace velto::runner::windows
