// The UI program's entries for its host, exported by the app's library (libapp.so), which the host
// program resolves and calls once each, after its QGuiApplication exists:
//   `velto_app_start_up`, first: starts loading the bundled fonts on a thread of their own and the
//   core library on another, Qt's image-format plugins after it (core_bridge/core_preload.h), and
//   runs the rest of the program's start-up (frame/start_up.h);
//   `velto_app_fonts_ready`, before the app's root is made (its types compiled): starts the
//   compile of the sign-in screen and of the role shell ahead in the engine of the host's window
//   (a QQuickView), then waits for the fonts and answers whether every one loaded.
#pragma once

#define VELTO_APP_START_UP_SYMBOL "velto_app_start_up"
#define VELTO_APP_FONTS_READY_SYMBOL "velto_app_fonts_ready"

extern "C" {
typedef bool (*VeltoAppStartUp)(void);
typedef bool (*VeltoAppFontsReady)(void);
}
