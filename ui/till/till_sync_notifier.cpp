/*
 * Turns the core's status of the run at till opening into the strip's text, tone and header
 * visibility. Ticks, pulses and shell changes call read, which stores the status, lets
 * rearm_header settle visibility and its one timer, and then emits changed. The texts are not
 * stored: the getters word them from the status whenever they are asked. A retry overrides the
 * stored state as running until sync_now answers, and then reads again. The free functions hold
 * the rules without object state and take the time as an argument.
 */
#include "till/till_sync_notifier.h"

#include <QRegularExpression>

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "frame/instant.h"
#include "frame/timer_source.h"
#include "frame/calls.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::TillOpenSyncView;

namespace {
// Shared by the visibility test and the timer's delay: with a delay shorter than the window the
// timer would fire while the strip still shows, and would have to be armed again.
constexpr qint64 kHeaderMs = 60'000;
}

QDateTime parse_stamp(const QString& stamp) {
  // Fractions beyond milliseconds (the core may write microseconds) are cut to three digits.
  static const QRegularExpression fraction(QStringLiteral("^([^.]*T[0-9:]+)\\.([0-9]+)(.*)$"));
  QString text = stamp.trimmed();
  // "2026-03-01T09:59:00.500123Z" splits at the point and after the digits and is joined again as
  // "2026-03-01T09:59:00.500Z"; ".5" is padded to ".500". Text without a fraction does not match
  // and goes on as it is.
  if (const auto m = fraction.match(text); m.hasMatch()) {
    text = m.captured(1) + QLatin1Char('.') + m.captured(2).left(3).leftJustified(3, QLatin1Char('0')) + m.captured(3);
  }
  QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
  // Without a zone it is not a stamp of the core's.
  if (!t.isValid() || t.timeSpec() == Qt::LocalTime) return {};
  // The result keeps its own offset. msecsTo compares instants, so 11:59:30+02:00 and 09:59:30Z
  // count as the same moment.
  return t;
}

bool till_sync_shows_in_header(const TillOpenSyncView& status, const QDateTime& now) {
  if (!status.run_started) return false;
  // Asked before the stamp is looked at, so a stale run that finished an hour ago still shows.
  if (status.state != QLatin1String("done")) return true;
  if (!status.finished_at) return false;
  const QDateTime finished = parse_stamp(*status.finished_at);
  if (!finished.isValid()) return false;
  // Strictly less: 59,999 ms after the finish still shows, 60,000 ms does not. A finish ahead of
  // now gives a negative span and shows.
  return finished.msecsTo(now) < kHeaderMs;
}

QString till_sync_text_key(const TillOpenSyncView& status, bool retrying) {
  if (retrying || status.state == QLatin1String("running")) return QStringLiteral("sync.running");
  if (status.state == QLatin1String("stale")) {
    const QString reason = status.reason.value_or(QString());
    if (reason == QLatin1String("offline")) return QStringLiteral("sync.stale_offline");
    if (reason == QLatin1String("checksum_mismatch")) return QStringLiteral("sync.stale_checksum");
    return QStringLiteral("sync.stale_error");
  }
  return QStringLiteral("sync.done");
}

// The line is worded when read: a change of language words it again in the new one.
TillSyncNotifier::TillSyncNotifier(QObject* parent) : QObject(parent) {
  connect(Texts::instance(), &Texts::revisionChanged, this, &TillSyncNotifier::changed);
}

TillSyncNotifier::TillSyncNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, frame::TimerSource* timers,
                             WallClock now, QObject* parent)
    : QObject(parent), core_(std::move(core)), timers_(timers), now_(std::move(now)) {
  connect(Texts::instance(), &Texts::revisionChanged, this, &TillSyncNotifier::changed);
  set_shared(shared);
  // set_shared returns early for null, as shared_ is null already, so the first read is queued
  // here; with a shared state set_shared has queued it.
  if (!shared) frame::defer(this, [this] { read(); });
}

void TillSyncNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  watch();
  emit sharedChanged();
  if (shared_) frame::defer(this, [this] { read(); });
}

void TillSyncNotifier::set_shell(QObject* shell) {
  if (shell_ == shell) return;
  shell_ = shell;
  watch();
  emit sharedChanged();
}

// Drops the connections of both sources and makes them anew, so a replaced shared state or shell
// no longer triggers read.
void TillSyncNotifier::watch() {
  for (const auto& c : watches_) disconnect(c);
  watches_.clear();
  if (shared_) {
    watches_ << connect(shared_->ticks()->sync(), &frame::TickNotifier::changed, this, &TillSyncNotifier::read);
    watches_ << connect(shared_->connectivity_pulse(), &frame::TickNotifier::changed, this, &TillSyncNotifier::read);
  }
  // The shell is a plain QObject here, so its signal is looked up by name; a shell without
  // changed() is simply not watched.
  if (shell_ && shell_->metaObject()->indexOfSignal("changed()") >= 0) {
    watches_ << connect(shell_, SIGNAL(changed()), this, SLOT(read()));
  }
}

bool TillSyncNotifier::running() const {
  return retrying_ || (status_ && status_->state == QLatin1String("running"));
}

bool TillSyncNotifier::stale() const { return !running() && status_ && status_->state == QLatin1String("stale"); }

QString TillSyncNotifier::tr(const QString& key) const {
  const Reply<QString> r = api::tr(core(), key);
  return r.ok() ? r.value() : key;
}

QString TillSyncNotifier::text() const {
  if (!status_) return {};
  const QString key = till_sync_text_key(*status_, retrying_);
  QString out = tr(key);
  if (key == QLatin1String("sync.stale_offline")) {
    const std::optional<QString> stamp = status_->finished_at ? status_->finished_at : status_->started_at;
    QString time = QStringLiteral("\u2014");
    if (stamp) {
      const Reply<QString> shown = api::format_stamp(core(), *stamp);
      time = isolate(shown.ok() ? shown.value() : *stamp);
    }
    out.replace(QLatin1String("{time}"), time);
  }
  return out;
}

QString TillSyncNotifier::pending_text() const {
  if (!status_ || status_->pending_count == 0) return {};
  return tr(QStringLiteral("sync.pending_count"))
      .replace(QLatin1String("{count}"), ltr(QString::number(status_->pending_count)));
}

QString TillSyncNotifier::tone() const {
  if (running()) return QStringLiteral("accent");
  if (stale()) return QStringLiteral("warning");
  return QStringLiteral("success");
}

void TillSyncNotifier::read() {
  const Reply<TillOpenSyncView> r = api::sync_on_till_open_status(core());
  // Leaves before rearm_header, so the armed timer and the visibility stand along with the old
  // status.
  if (!r.ok()) return;
  status_ = r.value();
  // Before the signal, so that listeners find the visibility that belongs to the new status.
  rearm_header();
  emit changed();
}

void TillSyncNotifier::rearm_header() {
  if (!timers_) {
    own_timers_ = std::make_unique<frame::QtTimerSource>();
    timers_ = own_timers_.get();
  }
  // Zero means that no timer is armed. Cancelling first keeps it at one timer however often read
  // runs.
  if (deadline_) timers_->cancel(std::exchange(deadline_, 0));
  const QDateTime now = now_ ? now_() : frame::system_utc_now();
  shows_in_header_ = status_ && till_sync_shows_in_header(*status_, now);
  if (!shows_in_header_ || status_->state != QLatin1String("done")) return;
  // Done within its 60 s: hide it when they are over (a finish in the future waits its full 60 s).
  const qint64 left = std::min(kHeaderMs, kHeaderMs - parse_stamp(*status_->finished_at).msecsTo(now));
  deadline_ = timers_->start(this, std::chrono::milliseconds(std::max<qint64>(left, 0)), [this] {
    deadline_ = 0;
    rearm_header();
    emit changed();
  });
}

void TillSyncNotifier::retry() {
  if (retrying_) return;
  retrying_ = true;
  emit changed();
  frame::when(api::sync_now(core()), this, [this](Reply<core_bridge::SyncStatusView>) {
    // Cleared before read, so the signal from there already shows the real state. The second
    // signal is needed when read fails, since it then emits none.
    retrying_ = false;
    read();
    emit changed();
  });
}

}  // namespace velto::ui::till
