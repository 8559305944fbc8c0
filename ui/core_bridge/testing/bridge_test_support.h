// Test support of the bridge client: waiting for a port reply on the event loop, and the core's
// texts as "<key>".
#pragma once

#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

namespace velto::ui::core_bridge::testing {

// The result of `future` once the GUI thread has handled its reply; nullopt when it was dropped
// (cancelled) or did not come within 30 s.
template <class T>
std::optional<T> wait(QFuture<T> future) {
  QElapsedTimer timer;
  timer.start();
  while (!future.isFinished() && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!future.isFinished() || future.isCanceled() || future.resultCount() == 0) return std::nullopt;
  return future.result();
}

inline QString key_text(const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); }

}  // namespace velto::ui::core_bridge::testing
