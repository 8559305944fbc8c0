// The host program's one window: a QQuickView titled "velto" at (10, 10), 1280 x 720
// device-independent pixels (Qt scales both for the screen), whose root is `VeltoApp` of the UI
// program `Velto.App`, loaded from data/qml (the folder "data" beside the executable in velto).
// On a screen whose free area cannot hold that (a 1280 x 800 tablet), the window is moved and
// shrunk as little as it takes to lie wholly on it (`first_window_rect`); an offscreen window,
// shown on no screen, keeps (10, 10) and 1280 x 720.
//
// run_host, in this order:
//   0. the app's start-up (ui/app/app_entry.h): `velto_app_start_up` of the library its qmldir
//      names, which sets the organisation and application names, loads the fonts and gives the
//      kit its texts (a module whose qmldir names no library has none to run);
//   1. the engine's import paths: data/qml, then the app's own resources;
//   2. the native services (native_registration.h);
//   3. the root from `import Velto.App` and `VeltoApp`, its `arguments` set as it is made;
//   4. the window shown, now that the root exists (a hidden Qt Quick window draws no frame, so
//      "after the first frame" is "after the root");
//   5. the event loop, until the window closes (or the app quits); a stop signal taken by
//      `stop_signals` (stop_signals.h) closes the window as a person does.
//
// Exit codes: 0 once the window closed; 1 when the app's library has no start-up, when the root
// cannot be made (no `Velto.App` in data/, a QML error, a root that is not an item) or the window
// cannot draw: the errors go to standard
// error and no window is shown. A QGuiApplication must exist; GUI thread only.
//
// `first_frame`, when set, runs once on the GUI thread after the window's first frame (main.cpp's
// VELTO_FIRST_FRAME_PNG writes the frame to a file with it; the start-up benchmark stops its clock).
// `first_frame_shown`, when set, is marked then too (first_frame.h): the native services' work
// that waits for the first frame starts from it.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

#include "native_registration.h"

class QQuickWindow;

namespace velto::runner {

class FirstFrame;
class StopSignals;

struct HostOptions {
  QString data_dir;  // the folder "data" beside the executable
  std::function<void(QQuickWindow&)> first_frame;
  FirstFrame* first_frame_shown = nullptr;
  StopSignals* stop_signals = nullptr;  // none: the signals keep their default action
};

// The window's first place on a screen whose free area is `available`: (10, 10) and 1280 x 720,
// or, where that reaches past the area, the same size cut to the area and moved back inside it.
QRect first_window_rect(const QRect& available);

int run_host(const QStringList& arguments, const NativeServiceMakers& makers, const HostOptions& options);

// The first frame into `file`, then the window closes: a `first_frame` for HostOptions.
void save_frame_and_close(QQuickWindow& window, const QString& file);

}  // namespace velto::runner
