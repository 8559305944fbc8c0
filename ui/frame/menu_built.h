// The core's menu for the screens' quick calls. Those calls never build the menu on the GUI
// thread: while it is being built they answer none or an empty list, so a screen that needs their
// answer asks menu_built first and, when it is not, waits for the core's "menu" view.
#pragma once

#include <QObject>

#include <functional>

#include "core_bridge/core_bridge.h"

namespace velto::ui::frame {

class SharedState;

// Whether the core says the menu of the language in force is built; true also when it cannot say
// (a failed answer), so a screen then asks as it always did. When not, its build is under way.
bool menu_built(const core_bridge::CoreHandle& core);
// Runs `step` once, on the first move of `shared`'s menu tick after which menu_built holds (asked
// at each move), or 3 s later on the scope's timers at the latest (a build that failed publishes
// nothing: the screen then asks as it always did); never after `owner` is gone.
void after_menu_built(const core_bridge::CoreHandle& core, SharedState& shared, QObject* owner,
                      std::function<void()> step);
// `step` now when the menu is built, or without `shared` (a notifier outside a scope); otherwise
// after_menu_built. Returns whether it ran now.
bool when_menu_built(const core_bridge::CoreHandle& core, SharedState* shared, QObject* owner,
                     std::function<void()> step);

}  // namespace velto::ui::frame
