// What the outbox pill and the banners show: how far the queued commands have reached the cloud,
// whether the session is paused, the clock skew and the data-freshness notice. Read from the core's
// sync status and clock skew (two sync calls) on every connectivity pulse, on the ticket, delivery,
// kitchen, floor, sync and drawer ticks, on a change of the shell state and every 10 s.
//
// | Sync status                    | state   | count         |
// |--------------------------------|---------|---------------|
// | dead items (dead_count > 0)    | stuck   | dead_count    |  (even offline)
// | not online                     | offline | pending_count |
// | pending_count < 1              | synced  | 0             |
// | otherwise                      | queued  | pending_count |
//
// Guarantees:
//   - A failed read keeps the snapshot as it was (background work shows no error).
//   - The clock banner shows only when the skew is more than 4 minutes either way.
//   - GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"

namespace velto::ui::frame {
class SharedState;
class TimerSource;
}  // namespace velto::ui::frame

namespace velto::ui::shell {

enum class OutboxState { synced, queued, offline, stuck };

struct OutboxSnapshot {
  OutboxState state = OutboxState::synced;
  int count = 0;
  bool online = true;
  bool auth_paused = false;
  int clock_skew_minutes = 0;
  std::optional<QString> freshness_key;
  bool operator==(const OutboxSnapshot&) const = default;
};

OutboxSnapshot outbox_snapshot_from(const core_bridge::SyncStatusView& status, int clock_skew_minutes);
QString outbox_state_name(OutboxState state);
// The pill's text key: "chrome.online", "chrome.queued", "chrome.offline", "chrome.stuck".
QString outbox_label_key(OutboxState state);
bool shows_clock_banner(int clock_skew_minutes);

class OutboxNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Creatable for the screens' tests, which set the snapshot's fields themselves.
  Q_PROPERTY(QString state READ state WRITE set_state NOTIFY changed)
  // The pill's text key: "chrome.online", "chrome.queued", "chrome.offline" or "chrome.stuck".
  Q_PROPERTY(QString labelKey READ label_key NOTIFY changed)
  // The commands the pill counts: dead ones when stuck, else those pending; 0 when synced.
  Q_PROPERTY(int count READ count WRITE set_count NOTIFY changed)
  // The core last found the cloud reachable (true until told otherwise).
  Q_PROPERTY(bool online READ online WRITE set_online NOTIFY changed)
  // The outbox drain is paused after an expired sign-in: nothing is sent until the user signs in again.
  Q_PROPERTY(bool authPaused READ auth_paused WRITE set_auth_paused NOTIFY changed)
  // The server's clock minus this terminal's, in whole minutes (0: in step).
  Q_PROPERTY(int clockSkewMinutes READ clock_skew_minutes WRITE set_clock_skew_minutes NOTIFY changed)
  // The skew is more than 4 minutes either way: the clock banner shows.
  Q_PROPERTY(bool clockBanner READ clock_banner NOTIFY changed)
  // The data-freshness notice's text key; "" when the data is fresh enough to say nothing.
  Q_PROPERTY(QString freshnessKey READ freshness_key WRITE set_freshness_key NOTIFY changed)
 public:
  explicit OutboxNotifier(QObject* parent = nullptr);
  // The product's: reads `core`, moved by `shared`'s pulse and ticks and by `timers` every 10 s.
  OutboxNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, frame::TimerSource* timers,
                 QObject* parent = nullptr);

  const OutboxSnapshot& snapshot() const { return snapshot_; }
  QString state() const { return outbox_state_name(snapshot_.state); }
  QString label_key() const { return outbox_label_key(snapshot_.state); }
  int count() const { return snapshot_.count; }
  bool online() const { return snapshot_.online; }
  bool auth_paused() const { return snapshot_.auth_paused; }
  int clock_skew_minutes() const { return snapshot_.clock_skew_minutes; }
  bool clock_banner() const { return shows_clock_banner(snapshot_.clock_skew_minutes); }
  QString freshness_key() const { return snapshot_.freshness_key.value_or(QString()); }

  void set_state(const QString& name);
  void set_count(int count);
  void set_online(bool online);
  void set_auth_paused(bool paused);
  void set_clock_skew_minutes(int minutes);
  void set_freshness_key(const QString& key);

  // Re-reads the summary; a failed read keeps the snapshot.
  Q_INVOKABLE void refresh();

 signals:
  void changed();

 private:
  void publish(OutboxSnapshot next);
  void schedule_poll();

  std::optional<core_bridge::CoreHandle> core_;
  frame::TimerSource* timers_ = nullptr;
  OutboxSnapshot snapshot_;
};

}  // namespace velto::ui::shell
