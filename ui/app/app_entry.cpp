#include "app_entry.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QQmlComponent>
#include <QQuickView>
#include <QUrl>
#include <QWindow>
#include <QtGlobal>

#include "core_bridge/core_bridge.h"
#include "core_bridge/core_preload.h"
#include "frame/start_up.h"

extern "C" Q_DECL_EXPORT bool velto_app_start_up(void) {
  // The fonts load on a thread of their own from here, beside the core library the boot starts, on
  // another; the window, the engine and the first screen's QML are made meanwhile.
  //
  // The fonts' thread is started first: while the dynamic loader maps and relocates the core and the
  // libraries it needs it holds its lock, and a thread started meanwhile (by this thread or by Qt)
  // waits for it; started after the core, the fonts were loaded only once the core was, beside the
  // compile of the QML, not beside the core's load.
  velto::ui::frame::start_up_fonts_ahead();
  // Qt's image-format plugins, which Qt opens and makes the first time an image is read (the
  // sign-in screen's brand), are loaded on the core's thread right after it, so their loading
  // takes the loader's lock after the core's and is never between the core and the screens.
  velto::ui::core_bridge::preload_core_library(velto::ui::core_bridge::default_library_path(),
                                               [] { (void)QImageReader::supportedImageFormats(); });
  return true;
}

extern "C" Q_DECL_EXPORT bool velto_app_fonts_ready(void) {
  // The root's types are compiled by now and the root is made next: the sign-in screen and the
  // role shell, which the root and its route host load by their address when first shown
  // (AppLoginScreen.qml, Velto.Shell's HostedRoleShell.qml), are compiled ahead from here on the
  // type loader's thread, in that order, beside the making of the root, its first frame and the
  // boot, in the host's window's engine (kept by the window, so they stay cached). A teller signed
  // in overnight then finds the role shell compiled or nearly when the boot is done, where the
  // route host compiled it then, the GUI thread waiting.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (auto* view = qobject_cast<QQuickView*>(window)) {
      (void)new QQmlComponent(view->engine(), QUrl(QStringLiteral("qrc:/qt/qml/Velto/App/AppLoginScreen.qml")),
                              QQmlComponent::Asynchronous, view);
      (void)new QQmlComponent(view->engine(), QUrl(QStringLiteral("qrc:/qt/qml/Velto/Shell/qml/HostedRoleShell.qml")),
                              QQmlComponent::Asynchronous, view);
      break;
    }
  }
  return velto::ui::frame::fonts_ready();
}
