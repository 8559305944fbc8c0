// The UI program's entries for its host, exported by the app's library (libapp.so), which the host
// program resolves and calls once each, after its QGuiApplication exists:
//   `velto_app_start_up`, first: starts loading the core library on a thread of its own
//   (core_bridge/core_preload.h), Qt's image-format plugins on another and the bundled fonts on a
//   third, and runs the rest of the program's start-up (frame/start_up.h);
//   `velto_app_fonts_ready`, before the app's root is made: waits for the fonts and answers
//   whether every one loaded.
#pragma once

#define VELTO_APP_START_UP_SYMBOL "velto_app_start_up"
#define VELTO_APP_FONTS_READY_SYMBOL "velto_app_fonts_ready"

extern "C" {
typedef bool (*VeltoAppStartUp)(void);
typedef bool (*VeltoAppFontsReady)(void);
}
