// How the synchronisation run when a till opened stands (sync_on_till_open_status): running, stale
// with its reason, or done, with the commands still waiting and a retry. One model shared by the
// sell header's strip and the open-till screen's; it reads on the sync tick, a shell change and
// the connectivity pulse, never on a poll.
//
// | strip text   | when                                                                      |
// |--------------|---------------------------------------------------------------------------|
// | sync.running | the state is "running", or a retry runs                                    |
// | sync.stale_* | "stale": offline (with the finished-at, else started-at stamp, else "—"),   |
// |              | checksum_mismatch, any other reason                                         |
// | sync.done    | any other state                                                           |
//
// The sell header shows the strip only once a run on till open started (a till id), and then while
// it is not done or for 60 s after it finished (a future finish counts as within them; a stamp that
// does not read as a time does not). One single-shot timer to that deadline hides it; no poll.
//
// Guarantees: one retry at a time (sync_now once however often it is pressed); a read that fails
// keeps the status before. GUI thread only.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::till {

using WallClock = std::function<QDateTime()>;

// An RFC 3339 stamp as a time (fractions of any length, "Z" or an offset); invalid when it is not one.
QDateTime parse_stamp(const QString& stamp);
// Whether the sell header shows the strip for `status` at `now`.
bool till_sync_shows_in_header(const core_bridge::TillOpenSyncView& status, const QDateTime& now);
// The strip's text key for `status` (running while `retrying`).
QString till_sync_text_key(const core_bridge::TillOpenSyncView& status, bool retrying);

class TillSyncNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state: its core, the sync tick and the connectivity pulse that read again.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The shell whose changes read the status again.
  Q_PROPERTY(QObject* shell READ shell WRITE set_shell NOTIFY sharedChanged)
  // The status of the run on till open was read at least once.
  Q_PROPERTY(bool hasStatus READ has_status NOTIFY changed)
  // A retry (sync_now) is in flight.
  Q_PROPERTY(bool retrying READ retrying NOTIFY changed)
  // The run is under way: its state is "running", or a retry runs.
  Q_PROPERTY(bool running READ running NOTIFY changed)
  // The run stopped short ("stale") and no retry runs: the strip warns with its reason.
  Q_PROPERTY(bool stale READ stale NOTIFY changed)
  // The sell header shows the strip: a run started, and it is not done or finished under 60 s ago.
  Q_PROPERTY(bool showsInHeader READ shows_in_header NOTIFY changed)
  // The status line in the language in force, and the waiting commands' line (empty when none).
  Q_PROPERTY(QString text READ text NOTIFY changed)
  // The "sync.pending_count" text with the count of commands still queued; "" when none.
  Q_PROPERTY(QString pendingText READ pending_text NOTIFY changed)
  // "accent", "warning" or "success".
  Q_PROPERTY(QString tone READ tone NOTIFY changed)

 public:
  explicit TillSyncNotifier(QObject* parent = nullptr);
  // `timers` and `now` may be empty: the frame's Qt timers and the system's time.
  TillSyncNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, frame::TimerSource* timers, WallClock now,
                QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QObject* shell() const { return shell_; }
  void set_shell(QObject* shell);
  const std::optional<core_bridge::TillOpenSyncView>& status() const { return status_; }
  bool has_status() const { return status_.has_value(); }
  bool retrying() const { return retrying_; }
  bool running() const;
  bool stale() const;
  bool shows_in_header() const { return shows_in_header_; }
  QString text() const;
  QString pending_text() const;
  QString tone() const;

  Q_INVOKABLE void read();
  Q_INVOKABLE void retry();

 signals:
  void changed();
  void sharedChanged();

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  QString tr(const QString& key) const;
  void rearm_header();
  void watch();

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QPointer<QObject> shell_;
  frame::TimerSource* timers_ = nullptr;
  std::unique_ptr<frame::TimerSource> own_timers_;
  WallClock now_;
  QList<QMetaObject::Connection> watches_;
  std::optional<core_bridge::TillOpenSyncView> status_;
  bool retrying_ = false;
  bool shows_in_header_ = false;
  std::uint64_t deadline_ = 0;
};

}  // namespace velto::ui::till
