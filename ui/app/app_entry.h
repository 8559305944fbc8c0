// The UI program's entry for its host: `velto_app_start_up`, exported by the app's library
// (libapp.so), which the host program resolves and calls once, after its QGuiApplication exists
// and before the app's root is made. It starts loading the core library on a thread of its own
// (core_bridge/core_preload.h) and Qt's image-format plugins on another, runs the program's
// start-up (frame/start_up.h) and answers whether every bundled font loaded.
#pragma once

#define VELTO_APP_START_UP_SYMBOL "velto_app_start_up"

extern "C" {
typedef bool (*VeltoAppStartUp)(void);
}
