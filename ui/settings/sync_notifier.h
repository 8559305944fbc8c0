// The sync health of this terminal: its outbox (the commands queued for the service) and its sync
// status, and the repairs the sync screen offers. One per ready scope; it keeps no timer (the
// screens say when to read again).
//
// | act      | core calls                                            | afterwards                          |
// |----------|-------------------------------------------------------|-------------------------------------|
// | load     | list_outbox, then sync_status                         | outbox and status replaced          |
// | syncNow  | refresh_connectivity, sync_now, refresh_catalog       | load, shell refresh, catalog tick   |
// | syncFull | refresh_connectivity, sync_full                       | load, shell refresh, catalog tick   |
// | retryAll | retry_outbox                                          | load, shell refresh                 |
// | discard  | discard_outbox_item(id)                               | load, shell refresh                 |
// | recover  | retry_till_outbox(own till), nothing without one      | recovered, load, shell refresh      |
//
// The outbox split, in outbox order: held (held set), stuck (status "dead"), waiting (neither);
// blocked is the number held, else the status's blockedCount, else 0.
//
// Guarantees:
//   - Only the last load's answers count: a slower earlier load that ends later changes nothing.
//   - A failed outbox read keeps the list read before and marks it unknown (`outboxKnown` false):
//     the screen never calls an outbox it could not read "all sent". A failed status read keeps
//     the previous status.
//   - Push now and full sync share one guard: neither starts while the other runs; recover has its
//     own. Each of the three clears `recovered` when it starts.
//   - `recovered` is the number a recover put back: 0 without an own till (nothing is called), none
//     when the call failed (a failure is never shown as a count).
//   - No failure is shown: each goes to the connectivity refresh. GUI thread only.
#pragma once

#include <QAbstractListModel>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"

// The type behind its list property, for its own meta-object (ui/CMakeLists.txt).
#ifdef VELTO_OWN_SETTINGS
Q_MOC_INCLUDE("waiting_rows.h")
#endif

namespace velto::ui::settings {

class WaitingRows;

// The operation types of table bills (a waiter's view lists only these).
bool is_ticket_op(const QString& op_type);
// The text key of an operation type; empty for a type without one (shown by its own words).
QString outbox_op_key(const QString& op_type);

class SyncNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Made from QML (tests, the gallery): over the shared state's core.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The core's sync status (a syncStatusView) from the last good read; undefined before the first.
  Q_PROPERTY(QVariant status READ qml_status NOTIFY changed)
  // False when the last outbox read failed: the list shown is older and must not read "all sent".
  Q_PROPERTY(bool outboxKnown READ outbox_known NOTIFY changed)
  // True while a push now or a full sync runs; neither starts again meanwhile.
  Q_PROPERTY(bool pushing READ pushing NOTIFY changed)
  // True when a till's opening was refused for good (stuck), so what follows it is held.
  Q_PROPERTY(bool heldBehindOpen READ held_behind_open NOTIFY changed)
  // True when a till's closing is among the held commands and cannot go yet.
  Q_PROPERTY(bool heldBlocksClose READ held_blocks_close NOTIFY changed)
  // True while a recover of the own till's held commands runs.
  Q_PROPERTY(bool recovering READ recovering NOTIFY changed)
  // How many commands the last recover put back; undefined until one ends and after a failed one.
  Q_PROPERTY(QVariant recovered READ qml_recovered NOTIFY changed)
  // The signed-in teller's open till (empty: none), set by the scope from the shell's state.
  Q_PROPERTY(QString ownTillId READ own_till_id WRITE set_own_till_id NOTIFY changed)
  // The health card's figures, read once per change of this notifier or of the realtime flag:
  // {live, skew (the larger of the LAN peers' and the server's clock difference, in whole minutes,
  // sign dropped), peers}.
  Q_PROPERTY(QVariantMap health READ health NOTIFY changed)
  // The waiting commands as list rows (WaitingRows).
  Q_PROPERTY(QAbstractListModel* waitingRows READ waiting_rows CONSTANT)

 public:
  // `refresh_shell`: the shell's re-read after an action (may be empty).
  explicit SyncNotifier(QObject* parent = nullptr);
  SyncNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, std::function<void()> refresh_shell,
               QObject* parent = nullptr);

  const QList<core_bridge::OutboxItemView>& outbox() const { return outbox_; }
  const std::optional<core_bridge::SyncStatusView>& status() const { return status_; }
  bool outbox_known() const { return outbox_known_; }
  bool pushing() const { return pushing_; }
  bool recovering() const { return recovering_; }
  const std::optional<quint32>& recovered() const { return recovered_; }
  const QString& own_till_id() const { return own_till_id_; }
  void set_own_till_id(const QString& id);
  QVariantMap health() const { return health_; }
  // The text key of an operation type; empty for one without (shown by its own words).
  Q_INVOKABLE QString opKey(const QString& opType) const { return outbox_op_key(opType); }
  Q_INVOKABLE QString formatStamp(const QString& stamp) const;

  QList<core_bridge::OutboxItemView> held(bool tickets_only = false) const;
  QList<core_bridge::OutboxItemView> stuck(bool tickets_only = false) const;
  QList<core_bridge::OutboxItemView> waiting(bool tickets_only = false) const;
  int blocked(bool tickets_only = false) const;
  bool held_behind_open() const;
  bool held_blocks_close() const;
  // Nothing waiting, stuck or blocked, as far as a successful read knows.
  bool all_clear(bool tickets_only = false) const;

  Q_INVOKABLE QVariantList heldItems(bool ticketsOnly) const { return to_qml(held(ticketsOnly)); }
  Q_INVOKABLE QVariantList stuckItems(bool ticketsOnly) const { return to_qml(stuck(ticketsOnly)); }
  // The first `limit` waiting (all when below 0).
  Q_INVOKABLE QVariantList waitingItems(bool ticketsOnly, int limit = -1) const {
    return to_qml(limit < 0 ? waiting(ticketsOnly) : waiting(ticketsOnly).mid(0, limit));
  }
  Q_INVOKABLE int waitingCount(bool ticketsOnly) const { return static_cast<int>(waiting(ticketsOnly).size()); }
  WaitingRows* waiting_rows() const { return waiting_rows_; }
  Q_INVOKABLE int blockedCount(bool ticketsOnly) const { return blocked(ticketsOnly); }
  Q_INVOKABLE bool allClear(bool ticketsOnly) const { return all_clear(ticketsOnly); }

  QFuture<void> load();
  Q_INVOKABLE void reload() { load(); }
  Q_INVOKABLE void syncNow() { push(false); }
  Q_INVOKABLE void syncFull() { push(true); }
  Q_INVOKABLE void retryAll();
  Q_INVOKABLE void discard(const QString& id);
  // Revives the own till's dead commands (those a failed opening holds back) and replays once.
  Q_INVOKABLE void recover();

 signals:
  void changed();
  void sharedChanged();

 public:
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);

 private:
  // Connects to the shared state's connectivity flag and sync ticks.
  void follow_shared();
  core_bridge::CoreHandle scope_core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  static QVariantList to_qml(const QList<core_bridge::OutboxItemView>& items);
  QVariant qml_status() const { return status_ ? QVariant::fromValue(*status_) : QVariant(); }
  QVariant qml_recovered() const { return recovered_ ? QVariant(*recovered_) : QVariant(); }
  void push(bool full);
  template <class T>
  void report_of(const core_bridge::Reply<T>& reply) const {
    if (reply.error()) report_error(*reply.error());
  }
  void report_error(const core_bridge::VeltoError& error) const;
  // load, then the shell's refresh (and the catalog tick when `catalog`).
  void after_action(bool catalog);
  void read_health();
  // The health card's figures as `health` gives them.
  static QVariantMap health_of(bool live, qint64 skew, int peers);

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  std::function<void()> refresh_shell_;
  QList<core_bridge::OutboxItemView> outbox_;
  std::optional<core_bridge::SyncStatusView> status_;
  bool outbox_known_ = false;  // no read has answered yet, or the last one failed
  bool pushing_ = false;
  bool recovering_ = false;
  std::optional<quint32> recovered_;
  QString own_till_id_;
  std::uint64_t loads_ = 0;
  // Nothing live, no clock difference, no peers until the first read (a notifier made without a
  // core or shared state answers so, as its card's every field needs a value).
  QVariantMap health_ = health_of(false, 0, 0);
  WaitingRows* waiting_rows_ = nullptr;
};

}  // namespace velto::ui::settings
