/*
 * Gives QML the notifiers belonging to a shared state, or null when it passes no state.
 */
#include "queue/queue_scope.h"

namespace velto::ui::queue {

IncomingNotifier* QueueScope::incoming(frame::SharedState* shared) const {
  return shared ? IncomingNotifier::of(*shared) : nullptr;
}

KdsNotifier* QueueScope::kitchen(frame::SharedState* shared) const { return shared ? KdsNotifier::of(*shared) : nullptr; }

}  // namespace velto::ui::queue
