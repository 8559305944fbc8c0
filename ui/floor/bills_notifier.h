// The waiter's open bills over the scope's shared state: the live tickets, mine, then the others,
// drawn again on each change of the scope's facts, and a new takeaway bill on the walk-in cart
// (through the scope's `frame::OrderDesk`). It re-reads the open tickets on the scope's ticket tick
// and redraws its elapsed times on a 60-second timer of the frame's timer source (`BillWatch`). GUI
// thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "floor/bill_watch.h"
#include "frame/providers.h"
#include "frame/scope_facts.h"

namespace velto::ui::floor {

class BillsNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state the lists are read from.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // Rows [{id, title, detail, minor, status ({label, tone, glyph}, or undefined), tone}].
  Q_PROPERTY(QVariantList mine READ mine NOTIFY changed)
  // The rows of the live bills other waiters opened (or all, when my name is blank), as mine.
  Q_PROPERTY(QVariantList others READ others NOTIFY changed)
  // The lists' lengths, and one row by its place in mine then others: a list row reads its own
  // row, not a copy of the whole list.
  Q_PROPERTY(int mineCount READ mine_count NOTIFY changed)
  // How many rows others holds.
  Q_PROPERTY(int othersCount READ others_count NOTIFY changed)
  // The scope has a floor (any section or table): rows can name tables.
  Q_PROPERTY(bool hasFloor READ has_floor NOTIFY changed)
  // The scope's currency code (ISO 4217, "SAR"); "" before sign-in.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
 public:
  explicit BillsNotifier(QObject* parent = nullptr);
  frame::SharedState* shared() const { return watch_.shared(); }
  void set_shared(frame::SharedState* shared);
  const QVariantList& mine() const { return mine_; }
  const QVariantList& others() const { return others_; }
  int mine_count() const { return static_cast<int>(mine_.size()); }
  int others_count() const { return static_cast<int>(others_.size()); }
  // The row at `index` of mine followed by others; undefined outside them.
  Q_INVOKABLE QVariant rowAt(int index) const;
  bool has_floor() const { return shared() && shared()->facts()->has_floor(); }
  QString currency() const { return shared() ? shared()->facts()->currency() : QString(); }

  Q_INVOKABLE void start();
  Q_INVOKABLE void reload();
  // A new takeaway bill: the walk-in cart on no ticket, named by the trimmed text, with the customer.
  Q_INVOKABLE void startNewBill(const QString& name, const QVariant& customer_id);

 signals:
  void sharedChanged();
  void changed();

 private:
  void read();
  QVariantMap row_of(const core_bridge::TicketView& ticket) const;

  BillWatch watch_;
  QVariantList mine_;
  QVariantList others_;
  // What the last `changed` said, besides the rows.
  bool said_ = false;
  bool said_floor_ = false;
  QString said_currency_;
};

}  // namespace velto::ui::floor
