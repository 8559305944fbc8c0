// The queue's state: the branch's open bills, the online orders, the floor's table labels, one
// notice per online order, the online orders whose command is under way, the chosen segment and
// the last failure. One notifier per ready scope (`of`): the shell's start and ticks read through
// it and show its `queueBadge`; the queue screen binds to it.
//
// Reads are numbered: an open-bill read applies its outcome only while no later one has started;
// a delivery read only while no later read started and no command returned an order since it
// started (a dropped read clears `loadingDelivery` only when it was the latest started). While an
// order's command runs its id is busy: a second accept or step does nothing, and a read keeps the
// order's current row (appended when the read lacks it).
//
// | failure of      | offline / transient                      | any other                       |
// |-----------------|------------------------------------------|---------------------------------|
// | open-bill read  | rows kept, no error                      | rows kept, `error` set          |
// | delivery read   | rows kept, `onlineStale`, no error       | rows kept, `error` set          |
// | floor read      | nothing changes                          | nothing changes                 |
// | accept / step   | `error` set                              | a 409: the order read again; its|
// |                 |                                          | notice unless it already stands |
// |                 |                                          | at the target; else `error`     |
// | prep time       | the order's notice (stays confirmed)     | the order's notice              |
// | decline, cancel | `error` set, `cancelEnded` false         | a 409: the notice, ended true;  |
// |                 |                                          | else `error`, ended false       |
// | accepting       | `error` set, settings kept               | `error` set, settings kept      |
// A 409 re-reads the one order (`delivery_order_detail`); when that read fails the whole list is
// read instead, and the notice stays. The notice of a conflict is the catalog's
// "queue.order_changed", never the server's words.
// Offline and transient failures also go to the connectivity refresh; an unauthenticated one with
// a session asks for the PIN again. Errors show the catalog's words, never a detail the server
// sent in English. A reply after the notifier is gone is dropped. While the bills segment is chosen
// and has rows, each bill's age is read again every minute on the scope's timers (none runs
// otherwise). GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"

// The types its properties hand to QML, for its own meta-object (ui/CMakeLists.txt).
#ifdef VELTO_OWN_QUEUE
Q_MOC_INCLUDE("delivery_orders_model.h")
Q_MOC_INCLUDE("open_bills_model.h")
#endif

namespace velto::ui::queue {

class DeliveryOrdersModel;
class OpenBillsModel;

class IncomingNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("one per scope: QueueScope.incoming(shared)")
  // "bills", "online", "kitchen", or "" until one is chosen.
  Q_PROPERTY(QString segment READ segment NOTIFY changed)
  // The bills that can be charged, ready first then oldest (fields above); one model for the scope.
  Q_PROPERTY(velto::ui::queue::OpenBillsModel* bills READ bills CONSTANT)
  // The online orders, "received" first then oldest (fields above); one model for the scope.
  Q_PROPERTY(velto::ui::queue::DeliveryOrdersModel* orders READ orders CONSTANT)
  // False until the first open-bill read has ended, well or not.
  Q_PROPERTY(bool ticketsLoaded READ tickets_loaded NOTIFY changed)
  // True while the latest online-order read is under way.
  Q_PROPERTY(bool loadingDelivery READ loading_delivery NOTIFY changed)
  // True when the last online-order read failed offline or on the network: the rows shown are old.
  Q_PROPERTY(bool onlineStale READ online_stale NOTIFY changed)
  // A UiText, or undefined.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  // Table id -> the table's label on the floor ("T4"); empty until the floor was read.
  Q_PROPERTY(QVariantMap tableLabels READ qml_table_labels NOTIFY changed)
  // True when the branch's floor has tables; false until it was read or when it has none.
  Q_PROPERTY(bool hasFloor READ has_floor NOTIFY changed)
  // The online orders whose accept, step or other command is under way.
  Q_PROPERTY(QStringList busyOrderIds READ busy_order_ids NOTIFY changed)
  // Order id -> UiText.
  Q_PROPERTY(QVariantMap notices READ qml_notices NOTIFY changed)
  // The count on the queue's tab: open bills marked ready plus online orders not yet accepted.
  Q_PROPERTY(int queueBadge READ queue_badge NOTIFY changed)
  // The branch's delivery settings (a deliverySettingsView), or undefined until one was read.
  Q_PROPERTY(QVariant deliverySettings READ qml_settings NOTIFY changed)
  // The ready-in minutes offered for an order about to be accepted; empty without settings.
  Q_PROPERTY(QVariantList prepChoices READ qml_prep_choices NOTIFY changed)
  // A decline, cancel or accepting change under way.
  Q_PROPERTY(bool isBusy READ is_busy NOTIFY changed)

 public:
  IncomingNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent = nullptr);
  // The scope's one notifier, made on the first ask (a child of the shared state).
  static IncomingNotifier* of(frame::SharedState& shared);

  QString segment() const { return segment_; }
  OpenBillsModel* bills() const { return bills_; }
  DeliveryOrdersModel* orders() const { return orders_; }
  const QList<core_bridge::TicketView>& open_tickets() const { return open_tickets_; }
  const QList<core_bridge::DeliveryOrderView>& delivery_orders() const { return delivery_; }
  bool tickets_loaded() const { return tickets_loaded_; }
  bool loading_delivery() const { return loading_delivery_; }
  bool online_stale() const { return online_stale_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  const QHash<QString, QString>& table_labels() const { return labels_; }
  QVariantMap qml_table_labels() const;
  bool has_floor() const { return has_floor_; }
  QStringList busy_order_ids() const { return busy_; }
  const QHash<QString, core_bridge::UiText>& notices() const { return notices_; }
  QVariantMap qml_notices() const;
  int queue_badge() const;
  const std::optional<core_bridge::DeliverySettingsView>& delivery_settings() const { return settings_; }
  QVariant qml_settings() const { return settings_ ? QVariant::fromValue(*settings_) : QVariant(); }
  QVariantList qml_prep_choices() const;
  bool is_busy() const { return is_busy_; }

  // The segment (empty keeps the current one), the error cleared; then the three reads.
  Q_INVOKABLE void enter(const QString& segment);
  // The three reads again.
  Q_INVOKABLE void reload();
  // Another segment clears the error; the same one changes nothing.
  Q_INVOKABLE void setSegment(const QString& segment);
  Q_INVOKABLE void loadOpenTickets();
  Q_INVOKABLE void loadDeliveryOrders();
  // After a sale from an online order: the orders read again, then the till's figures re-read
  // (the drawer tick), so they count the sale; `saleReread` tells the read has ended, whatever
  // became of it (the shell refreshes then).
  Q_INVOKABLE void reloadAfterSale();
  Q_INVOKABLE void loadFloorLabels();
  // The order to "confirmed"; then, when `ready_in` (minutes, below 0 for none) is past the
  // branch's default, the extra minutes beyond it.
  Q_INVOKABLE void acceptDelivery(const QString& order_id, int ready_in = -1);
  // The order to `target`.
  Q_INVOKABLE void stepDelivery(const QString& order_id, const QString& target);
  // Turns a just-arrived order down with the (trimmed) reason; its stock always goes back.
  Q_INVOKABLE void declineDelivery(const QString& order_id, const QString& reason);
  // Cancels an accepted order: the trimmed reason (none when blank) and whether stock goes back.
  Q_INVOKABLE void cancelDelivery(const QString& order_id, const QString& reason, bool restore_inventory);
  // One channel's intake to the next mode: auto -> open -> closed -> auto.
  Q_INVOKABLE void cycleAccepting(const QString& channel, const QString& mode);
  // Reads one order for its details; `orderRead` hands it over.
  Q_INVOKABLE void readOrder(const QString& order_id);
  Q_INVOKABLE void clearNotice(const QString& order_id);
  // The error's and an order's notice's words in the language in force ("" when none).
  Q_INVOKABLE QString errorText() const;
  Q_INVOKABLE QString noticeText(const QString& order_id) const;
  Q_INVOKABLE void clearError();

 signals:
  void changed();
  // A decline or cancel ended: `closed` when the sheet may close (done, or a 409 shown as notice).
  void cancelEnded(const QString& orderId, bool closed);
  // The details of one order (`readOrder`): a deliveryOrderView, or undefined with the failure.
  void orderRead(const QString& orderId, const QVariant& order, const QVariant& failure);
  // The read after a sale (`reloadAfterSale`) has ended.
  void saleReread();

 private:
  void run_step(const QString& order_id, const QString& target, int ready_in, bool accept);
  void finish_accept(const QString& order_id, const core_bridge::DeliveryOrderView& confirmed, int ready_in);
  // A 409: the order read again, its notice unless it stands at `target`; then `done`.
  void resolve_conflict(const QString& order_id, const std::optional<QString>& target, std::function<void()> done);
  void run_cancel(const QString& order_id, const std::optional<QString>& reason, bool restore,
                  const std::optional<QString>& toast);
  void load_settings();
  // The delivery read; `after` runs once it ended, whatever became of it.
  void read_delivery(std::function<void()> after);
  QList<core_bridge::DeliveryOrderView> holding_busy(const QList<core_bridge::DeliveryOrderView>& read) const;
  void replace(const core_bridge::DeliveryOrderView& order);
  void set_busy(const QString& id, bool on);
  core_bridge::UiText fail(const core_bridge::VeltoError& error);
  void report(const core_bridge::VeltoError& error) const;
  void set_delivery(QList<core_bridge::DeliveryOrderView> rows);
  void set_tickets(QList<core_bridge::TicketView> rows);
  // While the bills show with rows, their ages are read again each minute; otherwise no timer runs.
  void arm_retime();

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  OpenBillsModel* bills_;
  DeliveryOrdersModel* orders_;
  QString segment_;
  std::uint64_t retime_timer_ = 0;
  QList<core_bridge::TicketView> open_tickets_;
  QList<core_bridge::DeliveryOrderView> delivery_;
  bool tickets_loaded_ = false;
  bool loading_delivery_ = false;
  bool online_stale_ = false;
  std::optional<core_bridge::UiText> error_;
  QHash<QString, QString> labels_;
  bool has_floor_ = false;
  QStringList busy_;  // in the order the commands started
  QHash<QString, core_bridge::UiText> notices_;
  std::optional<core_bridge::DeliverySettingsView> settings_;
  bool is_busy_ = false;
  quint64 ticket_seq_ = 0;
  quint64 delivery_seq_ = 0;     // moved by every delivery read and every order a command returns
  quint64 delivery_latest_ = 0;  // the number of the latest delivery read started
};

// The catalog's text of a failure: the core's own words for offline, network and refusal
// failures, "err.generic" for any other (never a detail the server sent in English).
core_bridge::UiText shown_error(const core_bridge::VeltoError& error);

}  // namespace velto::ui::queue
