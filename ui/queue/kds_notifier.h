// The kitchen display's state: the kitchen tickets with their lines, the stations, the lines and
// tickets whose bump is under way, the kitchen bumps the service refused, the core's online flag
// and the server's clock skew. One notifier per ready scope and station key (`of`); the board and
// the queue tab use the one without a station.
//
// | call           | does                                                                    |
// |----------------|-------------------------------------------------------------------------|
// | load           | kds_board (numbered: only the latest read started applies), then the     |
// |                | outbox figures; a failure before any success sets loadFailed, a later   |
// |                | one keeps the tickets; offline and transient go to the connectivity     |
// |                | refresh                                                                 |
// | loadOutbox     | sync_status's online flag and the "dead" bump_kitchen/unbump_kitchen    |
// |                | items of list_outbox (numbered); a failure changes nothing              |
// | setBumped      | kds_bump or kds_unbump of one line; a second tap while it runs, or a    |
// |                | tap on a voided line: nothing                                           |
// | bumpAll        | kds_bump of each open line in order (a voided line is not open),        |
// |                | skipping lines under their own bump; the first failure stops the rest   |
// | retryRefused   | retry_outbox (every dead item comes back, not only the kitchen's)       |
// | discardRefused | discard_outbox_item of each refused bump in order; the first failure    |
// |                | stops the rest                                                          |
//
// The board reads again when the scope's kitchen view changes and when the language does (the
// texts' revision: the core names the lines in the language in force). Every command ends by
// moving the scope's kitchen revision (`revision`), which makes every notifier of the scope load
// again; a failed command shows a danger toast with the error's text
// (an unauthenticated one with a session also asks for the PIN again). Busy marks last exactly as
// long as their call. A reply that comes after the notifier is gone is dropped. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "queue/kds_tickets_model.h"
#include "queue/queue_rules.h"

namespace velto::ui::queue {

class KdsNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("one per scope and station: QueueScope.kitchen(shared)")
  // The board's kitchen tickets with their lines (fields above); one model for the notifier's life.
  Q_PROPERTY(velto::ui::queue::KdsTicketsModel* tickets READ tickets CONSTANT)
  // The branch's kitchen stations (kdsStationView records) from the last good read; empty before.
  Q_PROPERTY(QVariantList stations READ qml_stations NOTIFY changed)
  // True once a board read has succeeded; it stays true through later failures.
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  // True when every read so far has failed (the board shows its failure); false once one succeeds.
  Q_PROPERTY(bool loadFailed READ load_failed NOTIFY changed)
  // The lines whose bump or unbump is under way; a tap on one does nothing meanwhile.
  Q_PROPERTY(QStringList busyLineIds READ busy_line_ids NOTIFY changed)
  // The tickets whose bump-all is under way.
  Q_PROPERTY(QStringList bumpingAllIds READ bumping_all_ids NOTIFY changed)
  // How many kitchen bumps the service refused for good (dead in the outbox), for the banner.
  Q_PROPERTY(int refusedCount READ refused_count NOTIFY changed)
  // The core's online flag as last read with the outbox; true until read, a failed read keeps it.
  Q_PROPERTY(bool online READ online NOTIFY changed)
  // How far the service's clock runs ahead of this terminal's, in minutes (negative behind); 0 unknown.
  Q_PROPERTY(int clockSkewMinutes READ clock_skew_minutes NOTIFY skewChanged)
  // The tickets whose status is "firing" (the queue tab's kitchen count).
  Q_PROPERTY(int firingCount READ firing_count NOTIFY changed)

 public:
  // Listens to the scope's kitchen revision and kitchen tick (load) and connectivity pulse
  // (loadOutbox); loads nothing itself.
  KdsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, std::optional<QString> station,
              QObject* parent = nullptr);
  // The scope's notifier of `station`, made on the first ask (a child of the shared state).
  static KdsNotifier* of(frame::SharedState& shared, const std::optional<QString>& station = std::nullopt);
  // The scope's kitchen revision: every bump, bump-all, retry and discard moves it.
  static frame::TickNotifier* revision(frame::SharedState& shared);

  KdsTicketsModel* tickets() const { return tickets_; }
  const QList<core_bridge::KdsStationView>& stations() const { return stations_; }
  QVariantList qml_stations() const;
  bool loaded() const { return loaded_; }
  bool load_failed() const { return load_failed_; }
  QStringList busy_line_ids() const { return busy_lines_.values(); }
  QStringList bumping_all_ids() const { return bumping_all_.values(); }
  bool line_busy(const QString& id) const { return busy_lines_.contains(id); }
  bool bumping_all(const QString& id) const { return bumping_all_.contains(id); }
  const QList<core_bridge::OutboxItemView>& dead_bumps() const { return dead_bumps_; }
  int refused_count() const { return static_cast<int>(dead_bumps_.size()); }
  bool online() const { return online_; }
  int clock_skew_minutes() const { return skew_; }
  int firing_count() const;
  // The card a cook last worked on (a line tapped, Bump all) keeps its place on the board until
  // no card was touched for kSettleMs; the first load after that gives the core's order again.
  static constexpr std::int64_t kSettleMs = 4000;
  QString pinned() const { return pinned_; }
  // The clock the settle time is read on (ms, only differences count); the default is steady.
  void set_clock(std::function<std::int64_t()> now_ms) { clock_ = std::move(now_ms); }
  // The age of a ticket created at `created_at`, at `now_utc_ms`, on the server's clock.
  Q_INVOKABLE int ageMinutes(const QString& created_at, double now_utc_ms) const;

  Q_INVOKABLE void load();
  Q_INVOKABLE void loadStations();
  Q_INVOKABLE void loadOutbox();
  Q_INVOKABLE void setBumped(const QString& line_id, bool bumped);
  Q_INVOKABLE void toggleLine(const QString& line_id);
  Q_INVOKABLE void bumpAll(const QString& ticket_id);
  Q_INVOKABLE void retryRefused();
  Q_INVOKABLE void discardRefused();

 signals:
  void changed();
  // Only when the skew read gives another figure: every card's age binds to it.
  void skewChanged();

 private:
  std::optional<BoardLine> line_of(const QString& id) const;
  void bump_next(const QString& ticket_id, QStringList lines);
  void discard_next(QList<core_bridge::OutboxItemView> items);
  void fail(const core_bridge::VeltoError& error);
  void changed_by_command();
  void set_line_busy(const QString& line_id, bool busy);
  void set_bumping_all(const QString& ticket_id, bool bumping);
  void touch(const QString& ticket_id);

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  std::optional<QString> station_;
  KdsTicketsModel* tickets_;
  QList<core_bridge::KdsStationView> stations_;
  bool loaded_ = false;
  bool load_failed_ = false;
  QSet<QString> busy_lines_;
  QSet<QString> bumping_all_;
  QList<core_bridge::OutboxItemView> dead_bumps_;
  bool online_ = true;
  int skew_ = 0;
  quint64 loads_ = 0;    // the number of the last ticket read started
  quint64 outboxes_ = 0; // the number of the last outbox read started
  QString pinned_;        // the ticket last touched, while it keeps its place
  std::int64_t touched_at_ = 0;
  std::function<std::int64_t()> clock_;
};

}  // namespace velto::ui::queue
