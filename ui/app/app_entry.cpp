#include "app_entry.h"

#include <QtGlobal>

#include "frame/start_up.h"

extern "C" Q_DECL_EXPORT bool velto_app_start_up(void) { return velto::ui::frame::start_up(); }
