/*
 * Holds work back until mark reports the frame, then starts it from a single-shot timer tied to
 * context.
 */
#include "first_frame.h"

#include <QTimer>

#include <utility>

namespace velto::runner {

void FirstFrame::mark() {
  if (seen_) return;
  // Set before emitting, so a slot that calls after_shown gets its timer at once.
  seen_ = true;
  emit shown();
}

void FirstFrame::after_shown(std::chrono::milliseconds delay, QObject* context, std::function<void()> work) const {
  if (seen_) {
    QTimer::singleShot(delay, context, std::move(work));
    return;
  }
  connect(
      this, &FirstFrame::shown, context, [delay, context, work = std::move(work)] { QTimer::singleShot(delay, context, work); },
      Qt::SingleShotConnection);
}

}  // namespace velto::runner
