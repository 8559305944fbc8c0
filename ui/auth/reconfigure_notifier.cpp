/*
 * Keeps the reconfiguration panel in step with the core by polling its readiness and running two
 * asynchronous acts, push and start. Polled reads and a push's reply both end in set_readiness,
 * where the stored readiness is replaced. pushing_ and busy_ keep the acts from overlapping, while
 * the tick looks at busy_ alone. Replies come back through a QPointer guard, since the object may
 * be gone by then.
 */
#include "auth/reconfigure_notifier.h"

#include <utility>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::auth {

using core_bridge::ReconfigureBlockerView;
using core_bridge::ReconfigureReadinessView;
using core_bridge::Reply;
using core_bridge::UiText;
namespace api = core_bridge::api;

ReconfigureNotifier::ReconfigureNotifier(frame::TimerSource* timers, QObject* parent)
    : QObject(parent), timers_(timers != nullptr ? timers : new frame::QtTimerSource(this)) {
  schedule();
}

void ReconfigureNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit sharedChanged();
  // The scope's core came: read at once.
  if (shared_) read();
}

QString ReconfigureNotifier::blockerKey(const ReconfigureBlockerView& blocker) {
  return QStringLiteral("blocker-") + blocker.kind + QLatin1Char('-') + blocker.till_id.value_or(QString());
}

QString ReconfigureNotifier::blockerTone(const ReconfigureBlockerView& blocker) {
  return blocker.kind == QLatin1String("dead") ? QStringLiteral("danger") : QStringLiteral("warning");
}

QString ReconfigureNotifier::blockerGlyph(const ReconfigureBlockerView& blocker) {
  return blocker.kind == QLatin1String("till_open") ? QStringLiteral("lock") : QStringLiteral("exclamationmark.circle");
}

void ReconfigureNotifier::set_readiness(ReconfigureReadinessView readiness) {
  // An equal answer stops here, so a poll that finds nothing new does not make bindings evaluate
  // again every 2 s.
  if (readiness == readiness_) return;
  readiness_ = std::move(readiness);
  emit changed();
}

void ReconfigureNotifier::read() {
  Reply<ReconfigureReadinessView> readiness = api::reconfigure_readiness(core());
  // A read that fails keeps what was shown (the call itself cannot fail in the core).
  if (readiness.ok()) set_readiness(readiness.value());
}

// Each tick arms the next one after its read. It re-arms while busy too, so polling resumes by
// itself after a refused start; if the timer source is destroyed, the chain ends at the null
// check.
void ReconfigureNotifier::schedule() {
  if (!timers_) return;
  timers_->start(this, kPoll, [this] {
    if (!busy_) read();
    schedule();
  });
}

void ReconfigureNotifier::push() {
  if (pushing_ || busy_) return;
  pushing_ = true;
  error_.reset();
  emit changed();
  frame::when(api::reconfigure_push_now(core()),
              [guard = QPointer<ReconfigureNotifier>(this)](Reply<ReconfigureReadinessView> reply) {
        if (!guard) return;
        // A failed push only frees the flag: the shown readiness stays and error_ remains empty.
        guard->pushing_ = false;
        emit guard->changed();
        if (reply.ok()) guard->set_readiness(reply.value());
      });
}

void ReconfigureNotifier::start() {
  if (pushing_ || busy_ || !readiness_.ready) return;
  busy_ = true;
  error_.reset();
  emit changed();
  frame::when(api::start_reconfigure(core()),
              [guard = QPointer<ReconfigureNotifier>(this)](Reply<core_bridge::Unit> reply) {
        if (!guard) return;
        if (!reply.ok()) {
          guard->busy_ = false;
          guard->error_ = reply.error() ? UiText::of_error(*reply.error()) : UiText::of_key(QStringLiteral("err.generic"));
          emit guard->changed();
          guard->read();
          return;
        }
        // The reset outlives the panel: read it before the sheet closes.
        QPointer<frame::SharedState> shared = guard->shared_;
        // busy_ stays true after success, so later ticks skip their read and push and start return
        // at once.
        emit guard->started();
        if (shared) shared->device_reset()->reset();
      });
}

}  // namespace velto::ui::auth
