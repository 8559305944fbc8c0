// The core library loaded ahead, for the program's own start: `preload_core_library` starts loading
// the library at a path on a thread of its own, so the dynamic loader's work (the core and every
// library it needs) runs beside the rest of the start (the fonts, the engine, the first screen's
// QML) instead of on the GUI thread when the boot first starts a core. CoreBridge::init waits for
// that load, then loads (now at once), checks and takes the library as before: a library that does
// not load is reported there, as without a preload. A loaded core is never unloaded, so the
// reference the preload takes is kept.
//
// The first call only (later ones do nothing); GUI thread, before the first init.
#pragma once

#include <QString>

namespace velto::ui::core_bridge {

void preload_core_library(const QString& path);

// Waits for a preload under way (none: returns at once). CoreBridge::init calls it.
void wait_for_core_preload();

}  // namespace velto::ui::core_bridge
