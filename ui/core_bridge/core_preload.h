// The core library loaded ahead, for the program's own start: `preload_core_library` starts loading
// the library at a path on a thread of its own, so the dynamic loader's work (the core and every
// library it needs) runs beside the rest of the start (the fonts, the engine, the first screen's
// QML) instead of on the GUI thread when the boot first starts a core. CoreBridge::init waits for
// that load, then loads (now at once), checks and takes the library as before: a library that does
// not load is reported there, as without a preload. A loaded core is never unloaded, so the
// reference the preload takes is kept.
//
// While the loader maps and relocates the libraries it holds its own lock: a thread started or a
// library opened meanwhile, on any thread, waits for it. A thread the start needs beside the
// core's is best started before it.
//
// The first call only (later ones do nothing); GUI thread, before the first init. `after` runs on
// the preload's thread once the library is loaded (the program loads Qt's image-format plugins
// there); with an application object the thread is joined as it goes.
#pragma once

#include <QString>

#include <functional>

namespace velto::ui::core_bridge {

void preload_core_library(const QString& path, std::function<void()> after = {});

// Waits for a preload under way (none: returns at once). CoreBridge::init calls it.
void wait_for_core_preload();

}  // namespace velto::ui::core_bridge
