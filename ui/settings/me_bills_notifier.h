// A waiter's own open bills for the me page: the open tickets (list_open_tickets) opened by the
// signed-in person's display name, in the core's order. One per ready scope; the page reads it on
// its first frame, on every ticket tick and on a pull.
//
// Guarantees:
//   - Reads are numbered: only the last one started counts, whichever answer comes first.
//   - A failed read keeps the bills read before (the failure goes to the connectivity refresh).
//   - Without a session, or for a bill without an opener's name, nothing matches; names match
//     exactly (letter case counts). GUI thread only.
//   - A bill's title: its guest's name, else its reference, else its table's label on the scope's
//     floor (a bill not yet sent has no reference), else "queue.no_table"; never the bill's id.
#pragma once

#include <QFuture>
#include <QJSValue>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstdint>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"

namespace velto::ui::settings {

class MeBillsNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Made from QML (tests, the gallery): over the shared state's core.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The signed-in person's open bills (ticketView records) from the last good read, in the core's order.
  Q_PROPERTY(QVariantList bills READ qml_bills NOTIFY changed)
  // How many of those bills there are; 0 without a session or before the first read.
  Q_PROPERTY(int count READ count NOTIFY changed)
  // The session's currency code, read with the bills ("" without a session).
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // Each bill's title, in the bills' order; moves with the bills and with the scope's floor.
  Q_PROPERTY(QStringList titles READ titles NOTIFY titlesChanged)
 public:
  explicit MeBillsNotifier(QObject* parent = nullptr);
  MeBillsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent = nullptr);

  const QList<core_bridge::TicketView>& bills() const { return bills_; }
  int count() const { return static_cast<int>(bills_.size()); }
  const QString& currency() const { return currency_; }
  // The highest round over a bill's lines (0 without lines).
  Q_INVOKABLE int roundOf(const QVariant& bill) const;
  QVariantList qml_bills() const;
  const QStringList& titles() const { return titles_; }

  Q_INVOKABLE void load() { read(); }
  // The same; the future finishes once the answer was taken (or dropped).
  QFuture<void> read();
  // A pull's re-read: the bills and `sync` (a SyncNotifier, may be null) read again together;
  // `done` is called once both have finished.
  Q_INVOKABLE void rereadWith(QObject* sync, const QJSValue& done);

 signals:
  void changed();
  void titlesChanged();
  void sharedChanged();

 public:
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);

 private:
  void follow(frame::SharedState* shared);
  void retitle();
  core_bridge::CoreHandle scope_core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  std::array<QMetaObject::Connection, 2> links_;  // the followed state's ticket tick and floor
  QList<core_bridge::TicketView> bills_;
  QStringList titles_;
  QString currency_;
  std::uint64_t reads_ = 0;
};

}  // namespace velto::ui::settings
