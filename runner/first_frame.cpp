#include "first_frame.h"

#include <QTimer>

#include <memory>
#include <utility>

namespace velto::runner {

void FirstFrame::mark() {
  if (seen_) return;
  seen_ = true;
  emit shown();
}

void FirstFrame::after_shown(std::chrono::milliseconds delay, QObject* context, std::function<void()> work) const {
  if (seen_) {
    QTimer::singleShot(delay, context, std::move(work));
    return;
  }
  // One connection a context, dropped as the frame is told, so the work is never started twice.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(this, &FirstFrame::shown, context, [delay, context, work = std::move(work), connection] {
    QObject::disconnect(*connection);
    QTimer::singleShot(delay, context, work);
  });
}

}  // namespace velto::runner
